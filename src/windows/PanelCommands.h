#pragma once
// The panel's commands: its four popup menus (a shortcut's, a group's, the empty panel's
// and the advertisements'), the buttons and labels of its top band, their texts, and the
// handlers behind all of them. A handler finds what it acts on in the menu's context,
// does the work through the model or the view, and leaves what concerns the window
// (popping a menu up, adding or deleting a group, the edge window's callbacks) to it.

#include "forms/Menus.h"
#include "forms/StdCtrls.h"
#include "toolkit/Dpi.h"
#include "windows/AdItem.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

class ICultureManager;
class LinkGroupView;
class LinkItemModel;
class PanelArtwork;

// What a popup menu was opened for; the menu's commands act on it and on nothing else.
struct PanelMenuContext
{
    // The group whose menu is open; null when there is none, or it was deleted since.
    LinkGroupView* mGroupView = nullptr;
    // For the shortcut menu: which shortcut of that group.
    std::optional<std::size_t> mLinkIndex;
    // Where the menu opened, in the panel's client coordinates.
    POINT mPoint{0, 0};
};

// The culture manager's text for the key, or the fallback when there is none (or no
// culture manager).
std::wstring CultureText(ICultureManager* culture, const wchar_t* key, const wchar_t* fallback);

// The controls of the top band.
enum class TopRowControl
{
    AdMenuButton,
    LinkLabel,
    ProductNameLabel,
    StickButton,
    AddButton
};

// Where a top-band control goes for the client width, in pixels at the scaling: the
// designed 96-DPI place and size scaled, the right-hand ones kept their scaled distance
// from the right edge. A label's width is its caption's once it has one.
RECT TopRowBounds(TopRowControl control, int clientWidth, Orvel::Common::DpiScale scale);

// Where the band's note (the type-to-find text, what Ctrl+Z would undo) goes: between the
// left-hand controls (ending at `leftEnd`, in pixels) and the right-hand ones, a scaled gap
// from each, never left of the designed 320-unit mark; empty when there is no room.
RECT BandNoteBounds(int clientWidth, int leftEnd, bool siteItemsShown, Orvel::Common::DpiScale scale);
// The font of the band's link labels at the scaling.
Forms::FontSpec TopRowLinkFont(Orvel::Common::DpiScale scale);

class PanelCommands
{
public:
    // What the commands ask of the panel window, which implements it.
    class Window
    {
    public:
        // Shows a popup menu at a point in the window's client coordinates.
        virtual void PopupAt(Forms::PopupMenu& menu, POINT clientPoint) = 0;
        // Whether the view is one of the panel's groups still (a menu can outlive it).
        virtual bool HasGroupView(const LinkGroupView* view) const = 0;
        // Makes a new empty group and its view, placed one cascade step further.
        virtual void AddGroup() = 0;
        // Removes the group's view, the group from the list and its folder.
        virtual void DeleteGroup(LinkGroupView* view) = 0;
        // Opens advertisement `index` in the browser; nothing when there is no such entry.
        virtual void OpenAdLink(int index) = 0;
        virtual void OpenProductPage() = 0;
        // The edge window's callbacks; nothing happens for one it left unset.
        virtual void StickChanged(bool stick) = 0;
        virtual void RequestExitApplication() = 0;
        // Returns false when there is no options dialog to show.
        virtual bool ShowOptionsDialog(bool aboutPage) = 0;
        // A command added or removed shortcuts of a group.
        virtual void ShortcutsChanged() = 0;

    protected:
        ~Window() = default;
    };

    // Creates the top band's controls on `parent` with the artwork's glyphs, and the
    // menus; both must outlive the commands.
    PanelCommands(Forms::Control& parent, PanelArtwork& artwork, Window& window);
    PanelCommands(const PanelCommands&) = delete;
    PanelCommands& operator=(const PanelCommands&) = delete;

    // Pops up the menu for shortcut `index` of the group, for the group, or for the empty
    // panel, at a point in client coordinates.
    void ShowLinkItemMenu(LinkGroupView* view, int index, POINT point);
    void ShowGroupMenu(LinkGroupView* view, POINT point);
    void ShowPanelMenu(POINT point);
    // The shortcut menu's Delete on a shortcut chosen without opening the menu (the
    // Delete key): the same command, for a menu context of that shortcut.
    void DeleteLink(LinkGroupView* view, int index, POINT point);

    // Sets the menus', buttons' and labels' texts from the culture manager (null: English).
    void ApplyTexts(ICultureManager* culture);
    // Puts the top band's controls in place for the window's client width.
    void PlaceTopRow(int clientWidth);
    // Sizes the band's controls, their fonts and labels for the scaling (the artwork's
    // glyphs are made for it first) and places them for the client width.
    void SetScale(Orvel::Common::DpiScale scale, int clientWidth);

    // Shows or hides everything that opens the maker's site: the product name link, the
    // advertisement button, its menu's items and the advertisement link. Hidden, nothing
    // of them can be reached and nothing is left of them on the band.
    void ShowSiteItems(bool shown);
    bool SiteItemsShown() const { return mSiteItemsShown; }

    // Fills the advertisement menu, one item per entry (null: no items).
    void BuildAdMenu(const AdItemList* ads);
    // Shows advertisement `index` of the list in the link label.
    void ShowAdLink(const AdItem& ad, std::size_t index);
    void HideAdLink();
    // BandNoteBounds for the band as it is now.
    RECT NoteBounds(int clientWidth) const;

private:
    friend class PanelTestAccess;

    void CreateTopRow(PanelArtwork& artwork);
    void BuildMenus(PanelArtwork& artwork);
    // Sets the group menu's checks from the group's settings.
    void UpdateGroupMenuChecks(LinkGroupView* view);
    // The group the menu was opened for, when it is still there.
    LinkGroupView* ContextGroup(const PanelMenuContext& context) const;
    // The shortcut the shortcut menu was opened for, when it is still there.
    LinkItemModel* ContextLink() const;

    // ---- commands
    void mMenuItemOpenFileLocationClick(Forms::MenuItem& sender);
    void mMenuItemShowToolTipClick(Forms::MenuItem& sender);
    void mMenuItemLinkItemOpenPropertiesClick(Forms::MenuItem& sender);
    void mMenuItemDeleteLinkItemClick(Forms::MenuItem& sender);
    void MenuItemChangeIconStyleClick(Forms::MenuItem& sender);
    void OnGroupBackgroundMenuItemClick(Forms::MenuItem& sender);
    void mMenuItemDeleteGroupClick(Forms::MenuItem& sender);
    void mMenuItemOptionsClick(Forms::MenuItem& sender);
    void mMenuItemAboutClick(Forms::MenuItem& sender);
    void mMenuItemExitApplicationClick(Forms::MenuItem& sender);
    void mBtnStickClick(Forms::Control& sender);
    void mBtnAddClick(Forms::Control& sender);
    void mLbLinkClick(Forms::Control& sender);
    void mBtnShowAdMenuClick(Forms::Control& sender);
    void mLbProductNameClick(Forms::Control& sender);
    void OnAdMenuItemClick(int index);

    Window& mWindow;
    PanelArtwork& mArtwork;
    Orvel::Common::DpiScale mScale;
    bool mSiteItemsShown = true;
    // The advertisements the menu lists while the site items show.
    const AdItemList* mAds = nullptr;
    // Whether an advertisement may show in the link label (not on the first run's day).
    bool mAdLinkAllowed = true;
    // Whether the link label's width is its caption's (an advertisement was shown in it).
    bool mLinkLabelFitted = false;

    // ---- the top band
    Forms::SpeedButton mBtnStick;
    Forms::SpeedButton mBtnAdd;
    Forms::Label mLbLink;
    Forms::SpeedButton mBtnShowAdMenu;
    Forms::Label mLbProductName;

    // ---- the menus, and what the shortcut and group menus were last opened for
    Forms::PopupMenu mPopupMenuLinkItem;
    PanelMenuContext mLinkItemMenuContext;
    Forms::MenuItem* mMenuItemOpenFileLocation = nullptr;
    Forms::MenuItem* mMenuItemShowToolTip = nullptr;
    Forms::MenuItem* mMenuItemLinkItemOpenProperties = nullptr;
    Forms::MenuItem* mMenuItemDeleteLinkItem = nullptr;

    Forms::PopupMenu mPopupMenuLinkGroup;
    PanelMenuContext mGroupMenuContext;
    Forms::MenuItem* mMenuItemGroupIconStyle = nullptr;
    Forms::MenuItem* mMenuItemIconStyleLarge = nullptr;
    Forms::MenuItem* mMenuItemIconStyleLargeWithText = nullptr;
    Forms::MenuItem* mMenuItemIconStyleSmall = nullptr;
    Forms::MenuItem* mMenuItemGroupBackground = nullptr;
    Forms::MenuItem* mMenuItemDeleteGroup = nullptr;

    Forms::PopupMenu mPopupMenuTilebayView;
    Forms::MenuItem* mMenuItemOptions = nullptr;
    Forms::MenuItem* mMenuItemAbout = nullptr;
    Forms::MenuItem* mMenuItemExitApplication = nullptr;

    Forms::PopupMenu mPopupMenuAd;
};
