#pragma once
// The panel window: shows every group of shortcuts, forwards painting, the pointer and
// shell drops to the view root, turns a press that moves into a drag, and hands the views
// the icons its loader reads. Its pictures are PanelArtwork's; its menus, buttons and
// labels, with the commands behind them, are PanelCommands'. Its collaborators come
// through its constructor; the edge window binds its callbacks and shows it the first time.

#include "forms/Form.h"
#include "forms/ListPaneAccessible.h"
#include "forms/Menus.h"
#include "model/IconLoader.h"
#include "model/TilebayModel.h"
#include "toolkit/Event.h"
#include "views/DragDropManager.h"
#include "views/IconAtlas.h"
#include "views/PanelKeyboard.h"
#include "views/StretchedBackgrounds.h"
#include "views/TilebayView.h"
#include "windows/AdItem.h"
#include "windows/PanelAccessSource.h"
#include "windows/PanelArtwork.h"
#include "windows/PanelCommands.h"
#include "windows/PanelDropTarget.h"
#include "windows/PanelRules.h"

#include <windows.h>

#include <boost/function.hpp>

#include <memory>
#include <optional>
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

class TMainForm : public Forms::Form, private PanelCommands::Window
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
    // While it is a placeholder, the items that would open it are hidden.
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
    // Paints a group's frame (and, when enabled, its reflection) around the rectangle.
    void DecorateRect(Forms::Canvas* canvas, RECT& rect);
    // The scaling the panel draws at: its display's when the window was made, then the
    // one each WM_DPICHANGED names.
    Orvel::Common::DpiScale Scale() const { return mScale; }
    // Gives the panel the keyboard (type to find, the focus keys, Ctrl+Z). The edge
    // window's show path (a click on the button or the hot key starts the slide) ends in
    // the slide's end, which enables the panel (WM_ENABLE calls it); a click on the edge
    // button also brings the panel to the foreground. Nothing while the panel is out of
    // sight.
    void TakeKeyboard();
    // The note the top band shows: the typed text while the filter is active, else what
    // Ctrl+Z would take back; empty for none.
    std::wstring BandNote() const;

    // ---- seams for tests: how a popup menu opens and a web page is shown
    boost::function<void(Forms::PopupMenu& menu, POINT screenPoint)> mPopupMenuAt;
    boost::function<void(const std::wstring& url)> mOpenUrl;

private:
    friend class PanelTestAccess;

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
    bool OnWmEraseBkgnd(Forms::Message& message);
    bool OnWmClose(Forms::Message& message);
    bool OnWmExitSizeMove(Forms::Message& message);
    bool OnWmCaptureChanged(Forms::Message& message);
    void FormDpiChanged(Forms::Control& sender, int dpi, const RECT& suggested);
    void FormKeyDown(Forms::Control& sender, UINT key, Forms::ShiftState shift, bool& handled);
    void FormKeyPress(Forms::Control& sender, wchar_t character, bool& handled);
    bool OnWmGetObject(Forms::Message& message);
    // The slide that shows the panel enables it at its end: the panel then takes the
    // keyboard.
    bool OnWmEnable(Forms::Message& message);
    bool OnNonClientBefore(Forms::Message& message);
    void OnNonClientAfter(Forms::Message& message);
    // Ends a press and any drag it became: the view drops what it drags at `point`.
    void EndPress(POINT point);

    // ---- callbacks bound into the views
    void OnViewRequestRepaint(IElementView* view, bool erase);
    void OnLinkItemContextMenu(LinkGroupView* view, int index, POINT point);
    void OnGroupContextMenu(LinkGroupView* view, POINT point);
    void OnShowToolTip(LinkGroupView* view, std::wstring& text, POINT point);
    void OnHideToolTip();
    void OnTilebayContextMenu(TilebayView* view, POINT point);
    void OnLooksWanted(const std::vector<LookRequest>& requests);

    // ---- what the commands ask of the window
    void PopupAt(Forms::PopupMenu& menu, POINT clientPoint) override;
    bool HasGroupView(const LinkGroupView* view) const override;
    void AddGroup() override;
    void DeleteGroup(LinkGroupView* view) override;
    void OpenAdLink(int index) override;
    void OpenProductPage() override;
    // The site address and the way to open a page: the test seams when set, else the
    // build's default address and the shell.
    std::wstring SiteAddressInUse() const;
    UrlOpener UrlOpenerInUse() const;
    void StickChanged(bool stick) override;
    void RequestExitApplication() override;
    bool ShowOptionsDialog(bool aboutPage) override;
    void ShortcutsChanged() override { GroupsChanged(); }

    LinkGroupView* CreateGroupView(LinkGroupModel* group);

    // ---- the keyboard
    // Takes back the model's last gesture, gives a restored group its view again, reloads
    // the groups and repaints.
    void UndoLastGesture();
    // The group views in the view root's order: the keyboard's and the filter's group
    // indexes.
    std::vector<LinkGroupView*> KeyboardGroups() const;
    // Where Enter, Delete and the menu key act: the highlighted match while the filter is
    // active, else the focus the keys moved; nullopt for none or a group gone since.
    std::optional<PanelKeyboard::Focus> KeyboardFocus() const;
    LinkGroupView* FocusedView(std::optional<int>& item) const;
    // Reads the candidates again after the groups or their shortcuts changed.
    void RefreshFilter();
    // Hands the views their focus mark and dimming, repaints what changed and tells a
    // screen reader where the focus went.
    void ShowKeyboardState();
    void LaunchFocused();
    void ShowFocusedMenu();
    void DeleteFocused();
    // The groups or shortcuts changed: the filter, the focus and a screen reader hear of it.
    void GroupsChanged();
    void PaintBandNote(Forms::Canvas& canvas, const RECT& clip);
    RECT BandNoteRect() const;
    // Draws everything at the scaling from now on: the font, the band's controls and
    // glyphs, the frames, the swatches, and the views' layout; then repaints.
    void ApplyScale(Orvel::Common::DpiScale scale);
    // Applies the culture manager's texts to the menus, buttons, labels and the view root.
    void ApplyCultureTexts();
    // Hands the looks the loader announced to their items and repaints their cells.
    bool OnLooksArrived(Forms::Message& message);
    // Logs, once each, the first paint that shows the groups and the paint that shows the
    // last icon it was waiting for (the start-up figures are measured from these lines).
    void NoteFirstPaints();

    Orvel::Common::DpiScale mScale;

    // ---- owned parts
    TilebayModel mModel;
    TilebayView mView;
    DragDropManager mDragDropManager;
    PanelDropTarget mDropTarget;
    // Before the views and the commands, which draw its pictures.
    PanelArtwork mArtwork;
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
    // The menus, the top band's buttons and labels, and the commands behind them.
    PanelCommands mCommands;
    // Type to find, and where the focus keys are (a view of the root and one of its
    // shortcuts, or the group itself).
    PanelKeyboard::Filter mFilter;
    LinkGroupView* mFocusView = nullptr;
    std::optional<int> mFocusItem;
    // The band note last painted, to repaint the band only when it changes.
    std::wstring mShownNote;
    // What a screen reader reads; made with the window.
    std::unique_ptr<PanelAccessSource> mAccessSource;
    std::unique_ptr<Forms::ListPaneAccessibleHost> mAccessHost;

    // Where the next new group goes, relative to where it would be placed.
    int mCascadeX = PanelRules::kCascadeStep;
    int mCascadeY = PanelRules::kCascadeStep;
    // The last press of a button, in client coordinates (a release moves it too).
    int mMouseDownX = 0;
    int mMouseDownY = 0;
    // Whether the left button's press on the panel is under way and whether it has
    // become a drag (never a drag without a press).
    bool mIsPressed = false;
    bool mIsDragging = false;

    bool mViewsReady = false;
    bool mPanelPaintLogged = false;
    bool mIconsShownLogged = false;
    // Shortcuts (case-blind paths) the first full paint is waiting for, and how the
    // looks of those that arrived were found.
    std::unordered_set<std::wstring> mFirstPaintWaiting;
    std::size_t mFirstPaintShortcuts = 0;
    std::size_t mFirstPaintFromCache = 0;
    std::size_t mFirstPaintRead = 0;
};
