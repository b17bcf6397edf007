#pragma once
// The panel as a screen reader sees it: the groups in reading order, each a list named by
// its place ("Group 2"), each shortcut a list item named as its caption names it, with
// "Open" as its default action. Read live from the views on every question.

#include "forms/ListPaneAccessible.h"
#include "views/PanelKeyboard.h"

#include <boost/function.hpp>

#include <string>
#include <vector>

class LinkGroupView;
class TilebayView;

class PanelAccessSource : public Forms::IListPaneSource
{
public:
    struct Texts
    {
        std::wstring Pane = L"Shortcuts";
        // "%d" stands for the group's place in reading order, from 1.
        std::wstring Group = L"Group %d";
        std::wstring Open = L"Open";
    };

    // `window` maps the views' panel coordinates to the screen.
    PanelAccessSource(HWND window, TilebayView& view);

    void SetTexts(Texts texts) { mTexts = std::move(texts); }
    // Where the keyboard is, in the views' own group indexes; empty: nowhere.
    boost::function<std::optional<PanelKeyboard::Focus>()> mFocus;

    // The name a shortcut shows: its caption's text, or its file name while the caption
    // has not been read (never the disk here).
    static std::wstring ShortcutName(const LinkGroupView& group, int item);
    // The groups as the keyboard and the filter need them, in the views' order.
    static std::vector<PanelKeyboard::GroupFacts> GroupFacts(const TilebayView& view);

    std::wstring PaneName() override { return mTexts.Pane; }
    int ListCount() override;
    Forms::AccessibleEntry List(int list) override;
    int EntryCount(int list) override;
    Forms::AccessibleEntry Entry(int list, int entry) override;
    bool DoDefaultAction(int list, int entry) override;
    std::optional<Forms::AccessibleFocus> Focus() override;

    // A list of the reader's (reading order) as the views' group index, and back.
    int GroupOfList(int list) const;
    int ListOfGroup(int group) const;

private:
    LinkGroupView* Group(int list) const;
    RECT ToScreen(RECT r) const;

    HWND mWindow;
    TilebayView& mView;
    Texts mTexts;
};
