/*
 * Builds each view test's world: a real model loaded from a fresh temporary folder, and a panel
 * plus group views whose window callbacks only count or log into mRec. SetUp must run before any
 * helper, since AddGroup and MakeLooseLink write under mRoot and AddView needs the loaded model.
 * Drag, Hover and Click stand in for the panel window's mouse handling. TearDown detaches the
 * views and deletes the folder.
 */
#include "ViewTestSupport.h"

#include "forms/IniFile.h"
#include "model/ShellUtil.h"

#include <boost/bind/bind.hpp>

#include <filesystem>
#include <fstream>

namespace ViewTest {

namespace fs = std::filesystem;

void ViewFixture::SetUp()
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // The process id plus a serial gives each fixture its own folder. For example, the second
    // fixture in process 4120 uses "pellora-views-4120-2".
    static int serial = 0;
    mRoot = std::wstring(temp) + L"pellora-views-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++serial);
    // Clears whatever a former run with the same process id and serial left behind.
    fs::remove_all(mRoot);
    mData = mRoot + L"\\Data";
    fs::create_directories(mData);
    {
        // An existing, empty group list: no starting data is seeded.
        Forms::IniFile groups(mData + L"\\groups.txt");
        groups.WriteInteger(L"Group", L"Count", 0);
    }
    mModel.SetFolder(mData);
    mModel.Load();

    // The previous launcher is kept so TearDown can restore it. Until then, a launch request is
    // only recorded.
    mOldLauncher = LinkItemModel::SetLauncher(
        [this](const LinkItemModel::ShellRequest& request) { mRec.launches.push_back(request); });

    mPanel.SetDragDropManager(&mDrag);
    mPanel.mIsBuffered = false;
    mPanel.SetRect(RECT{0, 0, 1280, 800});
    mPanel.mOnRequestRepaint = [this](IElementView*, bool) { ++mRec.repaints; };
    mPanel.mOnInvalidateRect = [this](const RECT&) { ++mRec.invalidations; };
    mPanel.mOnUpdateWindow = [this]() { ++mRec.updates; };
    mPanel.mOnContextMenu = [this](TilebayView*, POINT p) {
        mRec.events.push_back(L"panel menu " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    };
}

void ViewFixture::TearDown()
{
    LinkItemModel::SetLauncher(mOldLauncher);
    // mChildren holds raw pointers to views owned by mViews, so it is emptied before those views
    // are destroyed.
    mPanel.mChildren.clear();
    mViews.clear();
    mModel.mGroups.clear();
    std::error_code ignored;
    fs::remove_all(mRoot, ignored);
    ::CoUninitialize();
}

std::wstring ViewFixture::MakeLooseLink(const std::wstring& name)
{
    const std::wstring targets = mRoot + L"\\targets";
    fs::create_directories(targets);
    const std::wstring target = targets + L"\\" + name + L".txt";
    std::ofstream(fs::path(target)) << "x";
    const std::wstring link = mRoot + L"\\" + name + L".lnk";
    // A negative result fails the test, but the link path is still returned.
    EXPECT_GE(CreateLinkFromPath(link, target), 0) << "link " << std::string(name.begin(), name.end());
    return link;
}

LinkGroupModel* ViewFixture::AddGroup(const std::wstring& name, int x, int y, int column, bool large,
                                      bool title, const std::vector<std::wstring>& items)
{
    LinkGroupModel* group = mModel.AddGroup(name);
    EXPECT_NE(group, nullptr);
    if (group == nullptr)
        return nullptr;
    group->mSettings.X = x;
    group->mSettings.Y = y;
    group->mSettings.Column = column;
    group->mSettings.IsLarge = large;
    group->mSettings.IsTitleVisible = title;
    group->mSettings.BackgroundIndex = 0;
    group->mSettings.Save();
    for (const std::wstring& item : items) {
        const std::wstring loose = MakeLooseLink(item);
        const std::wstring link = group->mPath + L"\\" + item + L".lnk";
        // copy_file with default options throws if the link already exists, so item names within
        // one group must differ.
        fs::copy_file(loose, link);
        // Inserting at mLinks.size() appends, which keeps the order of `items`.
        group->InsertLink(link, static_cast<int>(group->mLinks.size()));
    }
    return group;
}

LinkGroupView* ViewFixture::AddView(LinkGroupModel* group)
{
    auto view = std::make_unique<LinkGroupView>();
    LinkGroupView* v = view.get();
    v->mIsBuffered = false;
    v->mModel = group;
    v->mOnRequestRepaint = [this](IElementView*, bool) { ++mRec.repaints; };
    v->mOnRequestRepaintRect = [this](IElementView*, const RECT& r) {
        ++mRec.repaints;
        mRec.repaintRects.push_back(r);
    };
    v->mAtlas = &mAtlas;
    v->mOnGroupContextMenu = [this](LinkGroupView* g, POINT p) {
        // Logs the text after the last backslash of the group path, then the point, such as "group
        // menu g 150,100".
        mRec.events.push_back(L"group menu " + g->mModel->mPath.substr(g->mModel->mPath.rfind(L'\\') + 1) +
                              L" " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    };
    v->mOnLinkItemContextMenu = [this](LinkGroupView*, int index, POINT p) {
        mRec.events.push_back(L"item menu " + std::to_wstring(index) + L" " + std::to_wstring(p.x) + L"," +
                              std::to_wstring(p.y));
    };
    v->mOnShowToolTip = [this](LinkGroupView*, std::wstring& text, POINT p) {
        mRec.events.push_back(L"tip " + text + L" " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    };
    v->mOnHideToolTip = [this]() { mRec.events.push_back(L"hide tip"); };
    v->mIsLeftButtonDown = [this]() { return mLeftDown; };
    v->LoadModel();
    v->SetDragDropManager(&mDrag);
    mViews.push_back(std::move(view));
    mPanel.mChildren.push_back(v);
    mPanel.UpdateLayout();
    return v;
}

void ViewFixture::Drag(POINT from, const std::vector<POINT>& via)
{
    // The panel window raises the group under the press and moves its model last.
    if (auto* raised = dynamic_cast<LinkGroupView*>(mPanel.BringGroupToFront(from.x, from.y))) {
        mModel.MoveGroupToEnd(raised->mModel);
    }
    mLeftDown = true;
    mPanel.BeginDrag(from);
    for (const POINT& p : via)
        mPanel.DragMove(DragRecord{p, nullptr});
    mLeftDown = false;
    // The release is at the last `via` point, or at `from` when there are no moves. After that,
    // the drag holder is cleared.
    mPanel.EndDrag(DragRecord{via.empty() ? from : via.back(), nullptr});
    mDrag.Reset();
}

void ViewFixture::Hover(POINT p)
{
    mPanel.MouseMove(MouseRecord{nullptr, p});
}

void ViewFixture::Click(POINT p)
{
    mPanel.Click(MouseRecord{nullptr, p});
}

std::vector<std::wstring> ViewFixture::Names(const LinkGroupModel* group)
{
    std::vector<std::wstring> names;
    for (const auto& item : group->mLinks)
        names.push_back(fs::path(item->GetPath()).filename().wstring());
    return names;
}

std::vector<std::wstring> ViewFixture::ConfigNames(const LinkGroupModel* group)
{
    Forms::IniFile config(group->mPath + L"\\config.txt");
    std::vector<std::wstring> names;
    // A count of -1 means config.txt has no Link Count. In that case the result is the single
    // entry "<no config>" instead of an empty list.
    const int count = config.ReadInteger(L"Link", L"Count", -1);
    for (int i = 0; i < count; ++i)
        names.push_back(config.ReadString(L"Link", std::to_wstring(i), L""));
    if (count < 0)
        names.push_back(L"<no config>");
    return names;
}

bool ViewFixture::FileExists(const std::wstring& path)
{
    std::error_code ignored;
    // A missing or unreadable path gives false rather than throwing.
    return fs::is_regular_file(path, ignored);
}

} // namespace ViewTest
