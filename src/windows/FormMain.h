#pragma once
// The panel window: shows every group of shortcuts, forwards painting, the pointer and
// shell drops to the view root, draws each group's frame, and carries the commands of its
// menus, buttons and labels. Its collaborators come through its constructor; the edge
// window binds its callbacks and shows it the first time.

#include "forms/Bitmap.h"
#include "forms/Form.h"
#include "forms/Menus.h"
#include "forms/PngImage.h"
#include "forms/StdCtrls.h"
#include "model/IconLoader.h"
#include "model/TilebayModel.h"
#include "toolkit/Event.h"
#include "views/DragDropManager.h"
#include "views/IconAtlas.h"
#include "views/StretchedBackgrounds.h"
#include "views/TilebayView.h"
#include "windows/AdItem.h"
#include "windows/PanelDropTarget.h"
#include "windows/PanelRules.h"

#include <windows.h>

#include <boost/function.hpp>

#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class ConfigItems;
class ICultureManager;
class IElementView;
class IOsSpecific;
class IUserSettings;
class LinkGroupModel;
class LinkGroupView;

class TMainForm : public Forms::Form
{
public:
    // None of the collaborators is owned: each is made before the panel and outlives it.
    // `folder` is the data folder; `osSpecific` may be null (default frame handling).
    TMainForm(IUserSettings& userSettings, ConfigItems& configItems, ICultureManager& cultureManager,
              AdItemList& adItems, std::wstring folder, IOsSpecific* osSpecific = nullptr);
    ~TMainForm() override;

    // ---- collaborators handed to the constructor (none owned)
    IOsSpecific* mOsSpecific = nullptr; // may stay null: default frame handling
    IUserSettings* mUserSettings = nullptr;
    ConfigItems* mConfigItems = nullptr;
    ICultureManager* mCultureManager = nullptr;
    AdItemList* mAdItems = nullptr;
    // The data folder (documents folder + product folder); the model lives in its "Data".
    std::wstring mFolder;
    // The icon cache file; empty: the user's local application data. Set before the first
    // show (tests keep theirs apart).
    std::wstring mIconCacheFile;
    // The maker's site address for the advertisement and product pages; empty reads
    // the [App] SiteAddress of Settings.ini (or the build's default) at the first show.
    std::wstring mSiteAddress;

    // ---- callbacks set by the edge window; an empty one is not called
    boost::function<void(bool stick)> mOnStickChanged;
    boost::function<void()> mOnRequestExitApplication;
    boost::function<void()> mOnShow;
    // Closing the panel (Alt+F4, its system menu) calls this instead of hiding the window,
    // which nothing would bring back; empty: the panel closes (hides) as any form does.
    boost::function<void()> mOnRequestClose;
    // Called when the user ends moving or resizing the panel, so the new bounds are kept.
    boost::function<void()> mOnBoundsChanged;
    // Fired with (this window, null) by every click without movement on the panel.
    Orvel::Lang::OrvelEvent<void*, void*> mRequestToHide;
    // Shows the options dialog (on its About page when the flag is set) with the user
    // settings and the culture manager; empty: the commands only log.
    boost::function<void(bool aboutPage)> mShowOptionsDialog;

    // ---- operations for other windows and views
    // Shows advertisement n (modulo the list's count) in the link label; nothing for an
    // empty list.
    void SelectLinkAd(int n);
    // Opens advertisement `index` in the browser; nothing when there is no such entry.
    void OpenAdLink(int index);
    // Paints a group's frame (and, when enabled, its reflection) around the rectangle.
    void DecorateRect(Forms::Canvas* canvas, RECT& rect);
    LinkGroupView* CreateGroupView(LinkGroupModel* group);
    void BuildAdMenu();

    // ---- seams for tests: how a popup menu opens and a web page is shown
    boost::function<void(Forms::PopupMenu& menu, POINT screenPoint)> mPopupMenuAt;
    boost::function<void(const std::wstring& url)> mOpenUrl;

    // ---- owned parts
    TilebayModel mModel;
    TilebayView mView;
    DragDropManager mDragDropManager;
    PanelDropTarget mDropTarget;
    Forms::Bitmap mBackgroundBitmap;
    std::array<std::wstring, PanelRules::kGroupBackgroundCount> mBackgroundNames;
    std::array<Forms::Bitmap, PanelRules::kGroupBackgroundCount> mBackgroundBitmaps;
    // Small swatches of the group backgrounds for the background submenu: a menu item
    // shows its bitmap at full size, and the gradients are hundreds of pixels tall.
    std::array<Forms::Bitmap, PanelRules::kGroupBackgroundCount> mBackgroundMenuSwatches;
    std::array<Forms::PngImage, PanelRules::kFrameImageCount> mFramePngs;
    // Every shortcut image of the panel, shared by the group views; before them, so that
    // it outlives every view that draws from it.
    IconAtlas mIconAtlas;
    // The groups' backgrounds stretched to their sizes, one copy per picture and size.
    StretchedBackgrounds mGroupBackgrounds;
    // The group views, in creation order; the view root lists them in paint order.
    std::vector<std::unique_ptr<LinkGroupView>> mGroupViews;
    // Reads icons and names off the window's thread; made at the first show, ended before
    // the window goes.
    std::unique_ptr<IconLoader> mIconLoader;
    int mCascadeX = PanelRules::kCascadeStep;
    int mCascadeY = PanelRules::kCascadeStep;
    int mMouseDownX = 0;
    int mMouseDownY = 0;
    // Which background file FormShow loaded; empty for the built-in gradient.
    std::wstring mBackgroundFile;

    // ---- form components
    Forms::SpeedButton mBtnStick;
    Forms::SpeedButton mBtnAdd;
    Forms::Label mLbLink;
    Forms::SpeedButton mBtnShowAdMenu;
    Forms::Label mLbProductName;
    Forms::Bitmap mGlyphStick;
    Forms::Bitmap mGlyphAdd;
    Forms::Bitmap mGlyphAdMenu;

    Forms::PopupMenu mPopupMenuLinkItem;
    Forms::MenuItem* mMenuItemOpenFileLocation = nullptr;
    Forms::MenuItem* mMenuItemShowToolTip = nullptr;
    Forms::MenuItem* mMenuItemLinkItemOpenProperties = nullptr;
    Forms::MenuItem* mMenuItemDeleteLinkItem = nullptr;

    Forms::PopupMenu mPopupMenuLinkGroup;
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

    // ---- form events
    void FormCreate(Forms::Control& sender);
    void FormShow(Forms::Control& sender);
    void FormDestroy(Forms::Control& sender);
    void FormPaint(Forms::Control& sender);
    void FormResize(Forms::Control& sender);
    void FormClick(Forms::Control& sender);
    void FormContextPopup(Forms::Control& sender, POINT mousePos, bool& handled);
    void FormMouseDown(Forms::Control& sender, Forms::MouseButton button, Forms::ShiftState shift, int x,
                       int y);
    void FormMouseMove(Forms::Control& sender, Forms::ShiftState shift, int x, int y);
    void FormMouseUp(Forms::Control& sender, Forms::MouseButton button, Forms::ShiftState shift, int x,
                     int y);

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

    // ---- callbacks bound into the views
    void OnViewRequestRepaint(IElementView* view, bool erase);
    void OnLinkItemContextMenu(LinkGroupView* view, int index, POINT point);
    void OnGroupContextMenu(LinkGroupView* view, POINT point);
    void OnShowToolTip(LinkGroupView* view, std::wstring& text, POINT point);
    void OnHideToolTip();
    void OnTilebayContextMenu(TilebayView* view, POINT point);
    void OnLooksWanted(const std::vector<LookRequest>& requests);

    // Prepares the shortcut and group menus for a view (what their callbacks do before
    // the menu pops up).
    void PrepareLinkItemMenu(LinkGroupView* view, int index);
    void PrepareGroupMenu(LinkGroupView* view);
    // Sets the group menu's checks from the group's settings.
    void UpdateGroupMenuChecks(LinkGroupView* view);
    // Applies the culture manager's texts to the menus, buttons and labels.
    void ApplyCultureTexts();

    // Whether a press is under way and whether it has become a drag (there is one panel).
    static bool mIsPressed;
    static bool mIsDragging;

private:
    void LoadImages();
    void BuildMenus();
    void CreateComponents();
    void ChoosePanelBackground(const std::wstring& dataPath);
    void PopupAt(Forms::PopupMenu& menu, POINT clientPoint);
    bool OnWmEraseBkgnd(Forms::Message& message);
    bool OnWmClose(Forms::Message& message);
    bool OnWmExitSizeMove(Forms::Message& message);
    bool OnWmCaptureChanged(Forms::Message& message);
    // Ends a press and any drag it became: the view drops what it drags at `point`.
    void EndPress(POINT point);
    bool OnNonClientBefore(Forms::Message& message);
    void OnNonClientAfter(Forms::Message& message);
    LinkGroupView* MenuView(const Forms::PopupMenu& menu) const;
    // Hands the looks the loader announced to their items and repaints their cells.
    bool OnLooksArrived(Forms::Message& message);
    // Logs, once each, the first paint that shows the groups and the paint that shows the
    // last icon it was waiting for (the start-up figures are measured from these lines).
    void NoteFirstPaints();

    bool mViewsReady = false;
    bool mPanelPaintLogged = false;
    bool mIconsShownLogged = false;
    // Shortcuts (case-blind paths) the first full paint is waiting for, and how the
    // looks of those that arrived were found.
    std::unordered_set<std::wstring> mFirstPaintWaiting;
    std::size_t mFirstPaintShortcuts = 0;
    std::size_t mFirstPaintFromCache = 0;
    std::size_t mFirstPaintRead = 0;
    bool OwnsView(const LinkGroupView* view) const;
    std::wstring Text(const wchar_t* key, const wchar_t* fallback) const;
};

// Makes a glyph bitmap from an RGBA picture: blended onto `background`, which then is the
// colour the speed button leaves out (its bottom-left pixel must be transparent).
void MakeGlyph(Forms::Bitmap& glyph, const Forms::PngImage& png, COLORREF background);
