#pragma once
// What the panel window's tests and test host look at behind the window: the parts it
// owns, the state of a press, and the menus' items and contexts. TMainForm and
// PanelCommands name this class their friend; the program itself never uses it.

#include "windows/FormMain.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PanelTestAccess
{
public:
    explicit PanelTestAccess(TMainForm& panel)
        : mPanel(panel)
    {}

    // ---- the window's parts
    TilebayModel& Model() const { return mPanel.mModel; }
    TilebayView& View() const { return mPanel.mView; }
    const std::vector<std::unique_ptr<LinkGroupView>>& GroupViews() const { return mPanel.mGroupViews; }
    PanelArtwork& Artwork() const { return mPanel.mArtwork; }
    PanelDropTarget& DropTarget() const { return mPanel.mDropTarget; }
    DragDropManager& DragDrop() const { return mPanel.mDragDropManager; }
    IconLoader* Loader() const { return mPanel.mIconLoader.get(); }
    POINT Cascade() const { return POINT{mPanel.mCascadeX, mPanel.mCascadeY}; }
    POINT MouseDown() const { return POINT{mPanel.mMouseDownX, mPanel.mMouseDownY}; }
    bool IsPressed() const { return mPanel.mIsPressed; }
    bool IsDragging() const { return mPanel.mIsDragging; }

    // ---- the keyboard: a key as the window's key-down handler gets it (with the
    // modifiers named here rather than read from the keyboard), typed text as WM_CHAR
    // delivers it, and where the keyboard is
    bool Key(UINT key, bool shift = false, bool ctrl = false) const
    {
        Forms::ShiftState state;
        state.Shift = shift;
        state.Ctrl = ctrl;
        bool handled = false;
        mPanel.FormKeyDown(mPanel, key, state, handled);
        return handled;
    }
    void Type(const std::wstring& text) const
    {
        for (wchar_t c : text)
            ::SendMessageW(mPanel.Handle(), WM_CHAR, c, 0);
    }
    const PanelKeyboard::Filter& Filter() const { return mPanel.mFilter; }
    // The view and shortcut Enter would launch; null when there is none.
    LinkGroupView* Focused(std::optional<int>& item) const { return mPanel.FocusedView(item); }

    // ---- the commands: what the menus were opened for, their menus, items and controls
    const PanelMenuContext& LinkItemMenuContext() const { return Commands().mLinkItemMenuContext; }
    const PanelMenuContext& GroupMenuContext() const { return Commands().mGroupMenuContext; }

    Forms::PopupMenu& LinkItemMenu() const { return Commands().mPopupMenuLinkItem; }
    Forms::PopupMenu& GroupMenu() const { return Commands().mPopupMenuLinkGroup; }
    Forms::PopupMenu& AdMenu() const { return Commands().mPopupMenuAd; }

    Forms::MenuItem& OpenFileLocationItem() const { return *Commands().mMenuItemOpenFileLocation; }
    Forms::MenuItem& ShowToolTipItem() const { return *Commands().mMenuItemShowToolTip; }
    Forms::MenuItem& PropertiesItem() const { return *Commands().mMenuItemLinkItemOpenProperties; }
    Forms::MenuItem& DeleteLinkItem() const { return *Commands().mMenuItemDeleteLinkItem; }
    Forms::MenuItem& IconStyleLargeItem() const { return *Commands().mMenuItemIconStyleLarge; }
    Forms::MenuItem& IconStyleLargeWithTextItem() const
    {
        return *Commands().mMenuItemIconStyleLargeWithText;
    }
    Forms::MenuItem& IconStyleSmallItem() const { return *Commands().mMenuItemIconStyleSmall; }
    Forms::MenuItem& BackgroundItems() const { return *Commands().mMenuItemGroupBackground; }
    Forms::MenuItem& DeleteGroupItem() const { return *Commands().mMenuItemDeleteGroup; }
    Forms::MenuItem& OptionsItem() const { return *Commands().mMenuItemOptions; }
    Forms::MenuItem& AboutItem() const { return *Commands().mMenuItemAbout; }
    Forms::MenuItem& ExitItem() const { return *Commands().mMenuItemExitApplication; }

    Forms::SpeedButton& StickButton() const { return Commands().mBtnStick; }
    Forms::SpeedButton& AddButton() const { return Commands().mBtnAdd; }
    Forms::SpeedButton& AdMenuButton() const { return Commands().mBtnShowAdMenu; }
    Forms::Label& LinkLabel() const { return Commands().mLbLink; }
    Forms::Label& ProductNameLabel() const { return Commands().mLbProductName; }

private:
    PanelCommands& Commands() const { return mPanel.mCommands; }

    TMainForm& mPanel;
};
