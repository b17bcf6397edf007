#pragma once

// A real model in a private temporary folder, a panel view with its drag state holder,
// group views wired to a recording stand-in for the panel window's callbacks, and a
// launch seam so that no program is started.

#include "model/LinkItemModel.h"
#include "model/TilebayModel.h"
#include "views/DragDropManager.h"
#include "views/IconAtlas.h"
#include "views/LinkGroupView.h"
#include "views/TilebayView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ViewTest {

// What the panel window was asked to do.
struct Recorder
{
    std::vector<std::wstring> events;
    std::vector<LinkItemModel::ShellRequest> launches;
    int repaints = 0; // whole-view and rectangle requests
    std::vector<RECT> repaintRects;
    int invalidations = 0;
    int updates = 0;
};

class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A group folder `name` holding one shortcut per item name (each to its own small
    // text file), listed in that order, with the given settings saved.
    LinkGroupModel* AddGroup(const std::wstring& name, int x, int y, int column, bool large, bool title,
                             const std::vector<std::wstring>& items);
    // A group view for the group, wired like the panel window wires it, appended to the
    // panel and laid out.
    LinkGroupView* AddView(LinkGroupModel* group);
    // What the panel window does for a press at `from`, moves through `via` and a release
    // at the last point.
    void Drag(POINT from, const std::vector<POINT>& via);
    void Hover(POINT p);
    void Click(POINT p);

    // Item file names of a group in model order, and as config.txt lists them.
    static std::vector<std::wstring> Names(const LinkGroupModel* group);
    static std::vector<std::wstring> ConfigNames(const LinkGroupModel* group);
    static bool FileExists(const std::wstring& path);
    // A shortcut made outside any group, to drop.
    std::wstring MakeLooseLink(const std::wstring& name);

    std::wstring mRoot;
    std::wstring mData;
    TilebayModel mModel;
    IconAtlas mAtlas;
    TilebayView mPanel;
    DragDropManager mDrag;
    std::vector<std::unique_ptr<LinkGroupView>> mViews;
    Recorder mRec;
    bool mLeftDown = false;
    LinkItemModel::Launcher mOldLauncher;
};

} // namespace ViewTest
