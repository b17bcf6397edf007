/*
 * Runs the panel window that shows the shortcut groups. The constructor binds the form's events
 * and hooks its messages, FormCreate sets up the handle-bound parts and the scale, and FormShow
 * loads the groups from the Data folder, gives each its own view under the root view, and starts
 * the icon worker. The worker's results come back through a posted private message. Presses, drags
 * and releases are tracked by mIsPressed and mIsDragging and passed on to the root view. Keys move
 * a focus between groups and shortcuts or type into a filter. Requests such as close, moved,
 * stick, exit and options go to callbacks that its owner binds, and are skipped while unbound.
 */
#include "windows/FormMain.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/DaySerial.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "forms/Canvas.h"
#include "forms/Dpi.h"
#include "forms/Encoding.h"
#include "forms/KeyState.h"
#include "forms/Screen.h"
#include "model/LinkItemModel.h"
#include "model/ShellUtil.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"
#include "views/LinkGroupView.h"
#include "windows/IOsSpecific.h"
#include "windows/OsSpecific.h"
#include "windows/SiteAddress.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;
using boost::placeholders::_4;
using boost::placeholders::_5;

namespace {
// Posted by the icon loader's worker when looks are ready to be collected.
constexpr UINT kLooksArrivedMessage = WM_APP + 40;
// The panel's font (the shortcut captions' and the no-group hint's) at 96 DPI, in pixels.
constexpr int kPanelFontHeight = -11;

// Built again for every scaling, so the caption font's height follows the DPI.
Forms::FontSpec PanelFont(Orvel::Common::DpiScale scale)
{
    Forms::FontSpec font;
    font.Name = L"Verdana";
    font.Height = scale.Px(kPanelFontHeight);
    font.Color = Forms::Colors::Gray;
    return font;
}

// The folder part of a path, case-blind: the group a shortcut's file belongs to.
std::wstring FolderKey(const std::wstring& path)
{
    // Example: a path of C:\Links\Tools\a.lnk gives the key of C:\Links\Tools. A name without a
    // slash gives the key of an empty string. OnLooksArrived compares these keys with each group's
    // mPath.
    const std::size_t slash = path.find_last_of(L"\\/");
    return Forms::CaseBlindKey(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}
} // namespace

// ======================================================================== creation

TMainForm::TMainForm(IUserSettings& userSettings, ConfigItems& configItems, ICultureManager& cultureManager,
                     AdItemList& adItems, std::wstring folder, IOsSpecific* osSpecific)
    : mOsSpecific(osSpecific)
    , mUserSettings(&userSettings)
    , mConfigItems(&configItems)
    , mCultureManager(&cultureManager)
    , mAdItems(&adItems)
    , mFolder(std::move(folder))
    , mDropTarget(mDragDropManager, mView, mOsSpecific)
    , mCommands(*this, mArtwork, *this)
{
    TRACE_FUNC("TMainForm::TMainForm");
    SetCaption(L"MainForm");
    SetColor(Forms::Colors::SkyBlue);
    SetDoubleBuffered(true);
    SetFont(PanelFont(mScale));
    SetBorderStyle(Forms::BorderStyle::Sizable);
    SetPosition(Forms::Position::Designed);
    // The designed client size. ApplyScale, the resize and the bounds the owner gives replace it
    // later.
    SetClientSize(1284, 762);

    OnCreate = boost::bind(&TMainForm::FormCreate, this, _1);
    OnShow = boost::bind(&TMainForm::FormShow, this, _1);
    OnDestroy = boost::bind(&TMainForm::FormDestroy, this, _1);
    OnPaint = boost::bind(&TMainForm::FormPaint, this, _1);
    OnResize = boost::bind(&TMainForm::FormResize, this, _1);
    OnClick = boost::bind(&TMainForm::FormClick, this, _1);
    OnContextPopup = boost::bind(&TMainForm::FormContextPopup, this, _1, _2, _3);
    OnMouseDown = boost::bind(&TMainForm::FormMouseDown, this, _1, _2, _3, _4, _5);
    OnMouseMove = boost::bind(&TMainForm::FormMouseMove, this, _1, _2, _3, _4);
    OnMouseUp = boost::bind(&TMainForm::FormMouseUp, this, _1, _2, _3, _4, _5);
    OnDpiChanged = boost::bind(&TMainForm::FormDpiChanged, this, _1, _2, _3);
    OnKeyDown = boost::bind(&TMainForm::FormKeyDown, this, _1, _2, _3, _4);
    OnKeyPress = boost::bind(&TMainForm::FormKeyPress, this, _1, _2, _3);

    HookMessage(WM_ERASEBKGND, boost::bind(&TMainForm::OnWmEraseBkgnd, this, _1));
    HookMessage(WM_CLOSE, boost::bind(&TMainForm::OnWmClose, this, _1));
    HookMessage(WM_EXITSIZEMOVE, boost::bind(&TMainForm::OnWmExitSizeMove, this, _1));
    HookMessage(WM_CAPTURECHANGED, boost::bind(&TMainForm::OnWmCaptureChanged, this, _1));
    HookMessage(WM_GETOBJECT, boost::bind(&TMainForm::OnWmGetObject, this, _1));
    HookMessage(WM_ENABLE, boost::bind(&TMainForm::OnWmEnable, this, _1));
    HookMessage(kLooksArrivedMessage, boost::bind(&TMainForm::OnLooksArrived, this, _1));
    // While mOsSpecific is set, these four non-client messages pass through its strategy both
    // before and after the default handling.
    for (UINT msg : {WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT, WM_NCACTIVATE})
        HookMessage(msg, boost::bind(&TMainForm::OnNonClientBefore, this, _1),
                    boost::bind(&TMainForm::OnNonClientAfter, this, _1));
}

TMainForm::~TMainForm()
{
    TRACE_FUNC("~TMainForm::TMainForm");
    // The worker ends first: it announces looks to the window and reads the items' files.
    mIconLoader.reset();
    // The window goes while every part its handlers use still exists.
    if (HandleAllocated())
        DestroyHandle();
    // The accessibility host is released before its source, because the host was built on a
    // reference to the source.
    mAccessHost.reset();
    mAccessSource.reset();
    mDropTarget.Revoke();
    // The paint, resize and destroy handlers are cleared so that nothing can call back into
    // members that are being torn down.
    OnDestroy = {};
    OnPaint = {};
    OnResize = {};
    // The root view holds raw pointers into mGroupViews. Clearing them here leaves no dangling
    // child when mGroupViews is destroyed.
    mView.mChildren.clear();
    mView.mHoverChild = nullptr;
}

void TMainForm::FormCreate(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormCreate");
    // The drop target and the accessibility objects need the window handle, so they are set up
    // here rather than in the constructor.
    mDropTarget.Register(Handle());
    mAccessSource = std::make_unique<PanelAccessSource>(Handle(), mView);
    // The source asks for the focus each time through this lambda, so it always reports the
    // current KeyboardFocus, including the filter's highlight.
    mAccessSource->mFocus = [this] { return KeyboardFocus(); };
    mAccessHost = std::make_unique<Forms::ListPaneAccessibleHost>(Handle(), *mAccessSource);
    // No caption (WS_CAPTION is WS_BORDER and WS_DLGFRAME); the sizing border stays. The frame is recomputed at once.
    const LONG style = ::GetWindowLongW(Handle(), GWL_STYLE);
    ::SetWindowLongW(Handle(), GWL_STYLE,
                     static_cast<LONG>(static_cast<DWORD>(style) & ~static_cast<DWORD>(WS_CAPTION)));
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
    // Everything was made at 96 DPI; the display the window is on may be scaled.
    ApplyScale(Forms::WindowScale(Handle()));
}

void TMainForm::FormDpiChanged(Forms::Control&, int dpi, const RECT& suggested)
{
    TRACE_FUNC("TMainForm::FormDpiChanged");
    LOG_INF("TMainForm::FormDpiChanged", L"Display scaling " << dpi << L" DPI");
    ApplyScale(Orvel::Common::DpiScale(dpi));
    // The new bounds last: the resize places the band's controls at the new scaling.
    SetBounds(suggested.left, suggested.top, suggested.right - suggested.left,
              suggested.bottom - suggested.top);
    Invalidate();
}

void TMainForm::ApplyScale(Orvel::Common::DpiScale scale)
{
    // The views lay the groups out and ask for icons at the scaling; the first call comes
    // with the window's creation, before the first show lays out any group.
    mView.SetScale(scale);
    // A call at the scaling already in use stops here, so the same DPI arriving again refreshes no
    // groups.
    if (scale == mScale)
        return;
    mScale = scale;
    SetFont(PanelFont(scale));
    // The commands get the client width so they can lay out the top row again at the new scale.
    mCommands.SetScale(scale, ClientWidth());
    for (const std::unique_ptr<LinkGroupView>& view : mGroupViews)
        view->Refresh();
    // Marking the content dirty and the background cache invalid makes the next paint render
    // everything at the new scale.
    mView.mIsContentDirty = true;
    mView.mBackgroundCache.mIsValid = false;
    // Without a handle there is nothing to invalidate; the first call comes from FormCreate, where
    // the handle exists.
    if (HandleAllocated())
        Invalidate();
}

void TMainForm::FormDestroy(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormDestroy");
    mDropTarget.Revoke();
    // A reader holding the pane hears nothing more from a window that is gone.
    mAccessHost.reset();
    // Nothing may be posted to the window once it is gone.
    mIconLoader.reset();
}

// ======================================================================== first show

void TMainForm::FormShow(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormShow");
    // The edge window always binds it; a panel shown on its own simply has no listener.
    if (mOnShow)
        mOnShow();

    // Groups live in the Data folder under mFolder; Load fills mModel.mGroups, which the loop
    // below turns into views.
    const std::wstring dataPath = Orvel::Common::JoinPath(mFolder, L"Data");
    mModel.SetFolder(dataPath);
    mModel.Load();

    // An address that is already set is kept, so the folder is read only when none is set.
    if (mSiteAddress.empty())
        mSiteAddress = ReadSiteAddress(mFolder);

    mArtwork.ChoosePanelBackground(dataPath, mConfigItems);
    // Nothing may send a user to the placeholder site.
    mCommands.ShowSiteItems(!IsPlaceholderSiteAddress(SiteAddressInUse()));
    // The view root covers the client area even when no resize came before the show.
    mView.SetRect(ClientRect());
    mView.mBackground = &mArtwork.PanelBackground();
    mView.mIsBuffered = false;
    mView.mBackgroundCache.mIsValid = false;

    mView.SetDragDropManager(&mDragDropManager);
    mView.mOnRequestRepaint = boost::bind(&TMainForm::OnViewRequestRepaint, this, _1, _2);
    mView.mOnContextMenu = boost::bind(&TMainForm::OnTilebayContextMenu, this, _1, _2);

    // Children are added in the model's group order, which is also the order they are drawn in and
    // the order the keyboard walks, since KeyboardGroups reads mChildren.
    for (const std::unique_ptr<LinkGroupModel>& group : mModel.mGroups) {
        LinkGroupView* view = CreateGroupView(group.get());
        mView.mChildren.push_back(view);
        mView.UpdateLayout();
    }

    // Icons and names come from the worker: the first paint asks for what it shows, in
    // the order the groups are drawn.
    if (!mIconLoader) {
        // An empty mIconCacheFile falls back to the cache's default path.
        const std::wstring cacheFile = mIconCacheFile.empty() ? IconCache::DefaultPath() : mIconCacheFile;
        // The worker's callback captures only the handle and posts to it. The loader is reset
        // before the window goes, in FormDestroy and in the destructor.
        const HWND window = Handle();
        mIconLoader = std::make_unique<IconLoader>(
            cacheFile, [window] { ::PostMessageW(window, kLooksArrivedMessage, 0, 0); });
    }
    // mViewsReady gates key handling, taking the keyboard on WM_ENABLE, and the first-paint log.
    mViewsReady = true;

    ApplyCultureTexts();
    mCommands.BuildAdMenu(mAdItems);

    if (mUserSettings != nullptr) {
        // A first-run date of -1, as well as today's day serial, hides the ad link.
        const int firstRun = mUserSettings->GetFirstRunDate();
        // Nothing is advertised on the day of the first run.
        if (firstRun == -1 || firstRun == TodayDaySerial())
            mCommands.HideAdLink();
    }
}

LinkGroupView* TMainForm::CreateGroupView(LinkGroupModel* group)
{
    auto view = std::make_unique<LinkGroupView>();
    view->mOnRequestRepaint = boost::bind(&TMainForm::OnViewRequestRepaint, this, _1, _2);
    // Only the given rectangle is invalidated, without erasing, so a single cell can repaint.
    view->mOnRequestRepaintRect = [this](IElementView*, const RECT& rect) {
        if (HandleAllocated())
            InvalidateRect(rect, false);
    };
    view->mOnPaintDecoration = boost::bind(&TMainForm::DecorateRect, this, _1, _2);
    view->mOnGroupContextMenu = boost::bind(&TMainForm::OnGroupContextMenu, this, _1, _2);
    view->mOnLinkItemContextMenu = boost::bind(&TMainForm::OnLinkItemContextMenu, this, _1, _2, _3);
    view->mOnShowToolTip = boost::bind(&TMainForm::OnShowToolTip, this, _1, _2, _3);
    view->mOnHideToolTip = boost::bind(&TMainForm::OnHideToolTip, this);
    view->mOnLooksWanted = boost::bind(&TMainForm::OnLooksWanted, this, _1);
    view->mOnPlaceBegin = [this](LinkGroupModel* model) { mModel.BeginGroupPlace(model); };
    // Ending a placement also runs GroupsChanged, so the filter, the focus and the accessible tree
    // follow the group's new place.
    view->mOnPlaceEnd = [this](LinkGroupModel* model) {
        mModel.EndGroupPlace(model);
        GroupsChanged();
    };
    // The raw pointer is captured because the unique_ptr moves into mGroupViews below. While a
    // filter is active, a view that is not among the keyboard groups is dimmed entirely; otherwise
    // an item is dimmed unless the filter matches it at its group's keyboard index.
    view->mIsDimmed = [this, raw = view.get()](int item) {
        if (!mFilter.IsActive())
            return false;
        const std::vector<LinkGroupView*> groups = KeyboardGroups();
        const auto at = std::find(groups.begin(), groups.end(), raw);
        return at == groups.end() || !mFilter.IsMatch(static_cast<int>(at - groups.begin()), item);
    };
    view->mAtlas = &mIconAtlas;
    view->mBackgrounds = &mGroupBackgrounds;
    view->mIsBuffered = false;
    view->mBackground = &mArtwork.GroupBackground(group->mSettings.BackgroundIndex);
    view->mModel = group;
    view->LoadModel();
    view->SetDragDropManager(&mDragDropManager);
    // The pointer stays valid for as long as its unique_ptr is held in mGroupViews; callers add it
    // to mView.mChildren.
    LinkGroupView* result = view.get();
    mGroupViews.push_back(std::move(view));
    return result;
}

void TMainForm::ApplyCultureTexts()
{
    mCommands.ApplyTexts(mCultureManager);
    // Each CultureText call carries the English text used as its default.
    mView.mNoGroupText = CultureText(mCultureManager, L"MainWindow_AddNewGroupTip",
                                     L"Please click the \"+\" button to create a new group.");
    // The accessible texts can be set only after FormCreate has made the source; before that, only
    // the commands and the hint get their texts.
    if (mAccessSource) {
        PanelAccessSource::Texts texts;
        texts.Pane = CultureText(mCultureManager, L"MainWindow_AccessPane", L"Shortcuts");
        texts.Group = CultureText(mCultureManager, L"MainWindow_AccessGroup", L"Group %d");
        texts.Open = CultureText(mCultureManager, L"MainWindow_AccessOpen", L"Open");
        mAccessSource->SetTexts(std::move(texts));
    }
}

// ======================================================================== painting

bool TMainForm::OnWmEraseBkgnd(Forms::Message& message)
{
    TRACE_FUNC("TMainForm::OnWmEraseBkgnd");
    // The view root paints every pixel: erasing first would only flicker.
    message.Result = 1;
    return true;
}

void TMainForm::DecorateRect(Forms::Canvas* canvas, RECT& rect)
{
    TRACE_FUNC("TMainForm::DecorateRect");
    // A null canvas draws nothing. The reflection is drawn only when settings exist and enable it.
    if (canvas == nullptr)
        return;
    const bool reflection = mUserSettings != nullptr && mUserSettings->IsDrawingReflectionEnabled();
    mArtwork.DrawFrame(*canvas, rect, reflection);
}

void TMainForm::FormPaint(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormPaint");
    Forms::Canvas& canvas = Canvas();
    const RECT clip = canvas.ClipRect();
    // The matches follow the groups as they are drawn now.
    if (mFilter.IsActive())
        RefreshFilter();
    {
        // Shortcut captions are drawn in the panel's font, whatever font the (buffer's)
        // device context starts with.
        Orvel::Common::ScopedSelectObject font(canvas.Handle(), FontHandle());
        mView.Paint(canvas.Handle(), clip);
    }
    // The top band is drawn after the views so it lies over them, and the note is drawn last, over
    // the band.
    mArtwork.DrawTopBand(canvas, ClientWidth(), clip);
    PaintBandNote(canvas, clip);
    NoteFirstPaints();
}

void TMainForm::NoteFirstPaints()
{
    // The first painted frame is logged once, after FormShow. The mView.Paint call just before
    // this has filled mFirstPaintWaiting through OnLooksWanted, so the count of icons still to
    // come is the number that this paint asked for.
    if (!mViewsReady || mPanelPaintLogged)
        return;
    mPanelPaintLogged = true;
    for (const std::unique_ptr<LinkGroupModel>& group : mModel.mGroups)
        mFirstPaintShortcuts += group->mLinks.size();
    LOG_INF("PanelPainted", L"Panel painted: " << mModel.mGroups.size() << L" groups, "
                                               << mFirstPaintShortcuts << L" shortcuts, "
                                               << mFirstPaintWaiting.size() << L" icons to come");
    // When the first paint asked for no icons, the all-icons line is written at once with zero
    // counts.
    if (mFirstPaintWaiting.empty()) {
        mIconsShownLogged = true;
        LOG_INF("IconsShown",
                L"All icons shown: " << mFirstPaintShortcuts << L" shortcuts, 0 from the cache, 0 read");
    }
}

void TMainForm::OnLooksWanted(const std::vector<LookRequest>& requests)
{
    if (!mIconLoader)
        return;
    // Only requests made before the first paint is logged are tracked. Later ones, such as those
    // after a scroll or a new group, are not counted.
    if (!mPanelPaintLogged)
        for (const LookRequest& request : requests)
            mFirstPaintWaiting.insert(Forms::CaseBlindKey(request.Path));
    mIconLoader->Request(requests);
}

bool TMainForm::OnLooksArrived(Forms::Message& message)
{
    // Result 0 is the answer in every case, including when the loader has gone or the batch is
    // empty.
    message.Result = 0;
    if (!mIconLoader)
        return true;
    // TakeResults drains the worker's finished batch, so one post can carry many results, and a
    // later post may find nothing left.
    std::vector<std::pair<std::wstring, ShortcutLook>> results = mIconLoader->TakeResults();
    if (results.empty())
        return true;
    // Results come in batches of a few to a few hundred; only the groups they belong to
    // are searched for their items.
    std::unordered_map<std::wstring, std::vector<const std::pair<std::wstring, ShortcutLook>*>> byFolder;
    // For example, 300 results from 3 folders give 3 buckets. Each group looks up only its own
    // folder's bucket and compares just those results with its links.
    for (const auto& result : results)
        byFolder[FolderKey(result.first)].push_back(&result);
    for (const std::unique_ptr<LinkGroupView>& view : mGroupViews) {
        if (view->mModel == nullptr)
            continue;
        const auto found = byFolder.find(Forms::CaseBlindKey(view->mModel->mPath));
        if (found == byFolder.end())
            continue;
        const std::vector<std::unique_ptr<LinkItemModel>>& links = view->mModel->mLinks;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const std::wstring& path = links[i]->GetPath();
            for (const auto* result : found->second) {
                // The paths are compared by ordinal with case ignored (TRUE), to match the
                // case-blind folder keys.
                if (::CompareStringOrdinal(path.c_str(), static_cast<int>(path.size()), result->first.c_str(),
                                           static_cast<int>(result->first.size()), TRUE) != CSTR_EQUAL)
                    continue;
                links[i]->SetLook(result->second);
                // Only the cell of that shortcut is repainted.
                view->RepaintLink(static_cast<int>(i));
            }
        }
    }

    if (mPanelPaintLogged && !mIconsShownLogged) {
        // A key is counted only on the erase that removes it, so a repeated result is not counted
        // twice. Each counted key goes to either the cache total or the read total.
        for (const auto& result : results)
            if (mFirstPaintWaiting.erase(Forms::CaseBlindKey(result.first)) != 0)
                ++(result.second.FromCache ? mFirstPaintFromCache : mFirstPaintRead);
        if (mFirstPaintWaiting.empty()) {
            // The cells are painted now (where the panel is on a screen), then the line is written.
            if (HandleAllocated())
                ::UpdateWindow(Handle());
            mIconsShownLogged = true;
            LOG_INF("IconsShown", L"All icons shown: " << mFirstPaintShortcuts << L" shortcuts, "
                                                       << mFirstPaintFromCache << L" from the cache, "
                                                       << mFirstPaintRead << L" read");
        }
    }
    return true;
}

void TMainForm::FormResize(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormResize");
    // The top row of commands is placed again for the new client width before the view root takes
    // the new client rectangle.
    mCommands.PlaceTopRow(ClientWidth());
    // The cached background is kept: the view renders it again only when the panel grows.
    mView.SetRect(ClientRect());
    mView.mIsContentDirty = true;
    Invalidate();
}

void TMainForm::OnViewRequestRepaint(IElementView* view, bool)
{
    if (view == nullptr || !HandleAllocated())
        return;
    InvalidateRect(view->GetPaintRect(), false);
    // A change of the views may change what Ctrl+Z would take back.
    if (BandNote() != mShownNote)
        InvalidateRect(BandNoteRect(), false);
}

// ======================================================================== mouse

void TMainForm::FormMouseDown(Forms::Control&, Forms::MouseButton button, Forms::ShiftState, int x, int y)
{
    TRACE_FUNC_USER("TMainForm::FormMouseDown");
    // The point is recorded for every button; it is the reference for the drag threshold and the
    // click test.
    mMouseDownX = x;
    mMouseDownY = y;
    if (button != Forms::MouseButton::Left)
        return;
    // A drag whose release never arrived must not carry on under this new press.
    if (mIsDragging)
        EndPress(POINT{x, y});
    // Only a left press can go on to become a drag.
    mIsPressed = true;
}

void TMainForm::FormMouseMove(Forms::Control&, Forms::ShiftState, int x, int y)
{
    // The button's real state is read from the system, so a release that reached another window is
    // still noticed.
    const bool down = Forms::IsLeftButtonDown();
    const POINT press{mMouseDownX, mMouseDownY};
    const POINT point{x, y};
    // A drag starts only for a pending left press that is not yet dragging, with the button still
    // held, once IsDragStart finds the pointer far enough from the press point.
    if (mIsPressed && !mIsDragging && down && PanelRules::IsDragStart(press, point)) {
        mIsDragging = true;
        // The group under the press point comes to the front of the view, and its model moves to
        // the end of the model's list.
        if (IElementView* front = mView.BringGroupToFront(press.x, press.y)) {
            if (auto* group = dynamic_cast<LinkGroupView*>(front);
                group != nullptr && group->mModel != nullptr)
                mModel.MoveGroupToEnd(group->mModel);
        }
        mView.BeginDrag(press);
        // The first drag move goes to the current point, so the group follows the pointer straight
        // away.
        mView.DragMove(DragRecord{point, Handle()});
    }
    if (mIsPressed && !down) {
        // The release went elsewhere: what was pressed or dragged ends here.
        EndPress(point);
    }
    // After EndPress in this same call, mIsDragging is false, so a lost release ends with a hover
    // move instead of a drag move.
    if (!mIsDragging || !down)
        mView.MouseMove(MouseRecord{Handle(), point});
    else
        mView.DragMove(DragRecord{point, Handle()});
}

void TMainForm::FormMouseUp(Forms::Control&, Forms::MouseButton button, Forms::ShiftState, int x, int y)
{
    TRACE_FUNC_USER("TMainForm::FormMouseUp");
    // The release point replaces the press point, so FormClick, which follows the release, tests
    // the cursor against where the button came up.
    mMouseDownX = x;
    mMouseDownY = y;
    // Only the left button's release ends a press: a right click during a drag does not
    // drop the group.
    if (button == Forms::MouseButton::Left)
        EndPress(POINT{x, y});
}

void TMainForm::EndPress(POINT point)
{
    const bool dragging = mIsDragging;
    // Both flags are cleared before EndDrag runs, so anything the drop sets off already sees the
    // press as ended.
    mIsDragging = false;
    mIsPressed = false;
    if (dragging)
        mView.EndDrag(DragRecord{point, Handle()});
    // The drag-drop manager is reset even when no drag ever started.
    mDragDropManager.Reset();
}

bool TMainForm::OnWmCaptureChanged(Forms::Message& message)
{
    // Another window took the pointer during a press (a menu, another program): the drag
    // ends where the pointer is, as if released there. (A release of our own gives the
    // capture to no window and ends the press in FormMouseUp.)
    const HWND taker = reinterpret_cast<HWND>(message.LParam);
    if (taker != nullptr && taker != Handle() && (mIsPressed || mIsDragging)) {
        POINT cursor{0, 0};
        ::GetCursorPos(&cursor);
        // EndPress works in client coordinates, so the screen cursor is converted first.
        EndPress(ScreenToClient(cursor));
    }
    // Returning false lets the default handling of the capture change go on.
    return false;
}

bool TMainForm::OnWmClose(Forms::Message& message)
{
    // Without a listener the close goes ahead as usual. With one, the close only becomes a
    // request, and Result 0 keeps the window open here.
    if (!mOnRequestClose)
        return false;
    TRACE_FUNC_USER("TMainForm::OnWmClose");
    mOnRequestClose();
    message.Result = 0;
    return true;
}

bool TMainForm::OnWmExitSizeMove(Forms::Message&)
{
    // Fires once a move or a resize by the border has ended, not at every step; default handling
    // continues.
    if (mOnBoundsChanged)
        mOnBoundsChanged();
    return false;
}

void TMainForm::FormClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::FormClick");
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    const POINT point = ScreenToClient(cursor);
    // A pointer that has moved away from the release point, as after a drag, is not a click.
    if (!PanelRules::IsClickAtPress(POINT{mMouseDownX, mMouseDownY}, point))
        return;
    // The hourglass stays on while the hide request and the view's click run, and RestoreCursor
    // puts the default back on every way out of this scope.
    Forms::Screen::SetCursor(Forms::Cursor::HourGlass);
    struct RestoreCursor
    {
        ~RestoreCursor() { Forms::Screen::SetCursor(Forms::Cursor::Default); }
    } restore;
    // The panel is asked to hide before the view handles the click.
    mRequestToHide.Fire(static_cast<void*>(this), nullptr);
    mView.Click(MouseRecord{Handle(), point});
}

void TMainForm::FormContextPopup(Forms::Control&, POINT mousePos, bool& handled)
{
    POINT p = mousePos;
    if (p.x == -1 && p.y == -1) {
        // The menu key: the menu of whatever lies under the pointer.
        ::GetCursorPos(&p);
        p = ScreenToClient(p);
    }
    mView.ShowContextMenu(p.x, p.y);
    // Marked as handled so that no default popup follows the view's menu.
    handled = true;
}

// ======================================================================== non-client

bool TMainForm::OnNonClientBefore(Forms::Message& message)
{
    if (mOsSpecific == nullptr)
        return false;
    // The result is copied out and back so the strategy can set it; its return value decides
    // whether the default handling is skipped.
    LRESULT result = message.Result;
    const bool finished = PreProcessStrategyMessage(mOsSpecific, message.Window, message.Msg, message.WParam,
                                                    message.LParam, result);
    message.Result = result;
    return finished;
}

void TMainForm::OnNonClientAfter(Forms::Message& message)
{
    if (mOsSpecific == nullptr)
        return;
    PostProcessStrategyMessage(mOsSpecific, message.Window, message.Msg, message.WParam, message.LParam,
                               message.Result);
}

// ======================================================================== views' callbacks

void TMainForm::OnLinkItemContextMenu(LinkGroupView* view, int index, POINT point)
{
    mCommands.ShowLinkItemMenu(view, index, point);
}

void TMainForm::OnGroupContextMenu(LinkGroupView* view, POINT point)
{
    mCommands.ShowGroupMenu(view, point);
}

void TMainForm::OnTilebayContextMenu(TilebayView*, POINT point)
{
    mCommands.ShowPanelMenu(point);
}

void TMainForm::OnShowToolTip(LinkGroupView*, std::wstring& text, POINT point)
{
    SetHint(text);
    Forms::Application::Instance().ActivateHint(ClientToScreen(point), text);
}

void TMainForm::OnHideToolTip()
{
    SetHint(std::wstring());
    Forms::Application::Instance().HideHint();
}

// ======================================================================== for the commands

void TMainForm::PopupAt(Forms::PopupMenu& menu, POINT clientPoint)
{
    const POINT at = ClientToScreen(clientPoint);
    // When a popup seam is bound, it replaces the modal popup at the same screen point.
    if (mPopupMenuAt)
        mPopupMenuAt(menu, at);
    else
        menu.Popup(at.x, at.y, Handle());
}

bool TMainForm::HasGroupView(const LinkGroupView* view) const
{
    // True only for a view that has a model and is one of the views held in mGroupViews.
    // GroupsChanged uses it to drop a focus that points at a removed view.
    return view != nullptr && view->mModel != nullptr &&
           std::any_of(mGroupViews.begin(), mGroupViews.end(),
                       [view](const std::unique_ptr<LinkGroupView>& v) { return v.get() == view; });
}

void TMainForm::AddGroup()
{
    LinkGroupModel* group = mModel.CreateGroup();
    if (group == nullptr) {
        LOG_ERR("TMainForm::mBtnAddClick", L"No new group in " << mModel.mFolder);
        return;
    }
    LinkGroupView* view = CreateGroupView(group);
    // Each added group is shifted by one more cascade step than the one before, starting from its
    // own default rectangle; the second added group is one step away and the third two. The
    // counters grow with every added group.
    const RECT r = GroupGeometry::Offset(view->GetRect(), mCascadeX, mCascadeY);
    view->SetRect(r);
    mCascadeX += PanelRules::kCascadeStep;
    mCascadeY += PanelRules::kCascadeStep;
    mView.mChildren.push_back(view);
    mView.UpdateLayout();
    // The new group keeps its place on the next start too.
    group->mSettings.Save();
    GroupsChanged();
    Invalidate();
}

void TMainForm::DeleteGroup(LinkGroupView* view)
{
    // The model pointer is taken first, because the view is destroyed before the model removes the
    // group.
    LinkGroupModel* group = view->mModel;
    // The view leaves the root view, and stops being the drag source, before its unique_ptr is
    // erased, so no paint or drag reaches a destroyed view.
    mView.RemoveGroupView(view);
    if (mDragDropManager.GetSource() == view)
        mDragDropManager.Reset();
    mGroupViews.erase(
        std::find_if(mGroupViews.begin(), mGroupViews.end(),
                     [view](const std::unique_ptr<LinkGroupView>& v) { return v.get() == view; }));
    if (mFocusView == view) {
        mFocusView = nullptr;
        mFocusItem.reset();
    }
    mModel.RemoveGroup(group);
    GroupsChanged();
    Invalidate();
}

void TMainForm::OpenProductPage()
{
    // With the placeholder address nothing opens, and only a log line is written.
    if (IsPlaceholderSiteAddress(SiteAddressInUse())) {
        LOG_INF("TMainForm::OpenProductPage", L"No site address configured");
        return;
    }
    UrlOpenerInUse()(JoinSiteUrl(SiteAddressInUse(), std::wstring(kAdProductName) + L"/"));
}

std::wstring TMainForm::SiteAddressInUse() const
{
    // An empty mSiteAddress falls back to the default address.
    return mSiteAddress.empty() ? std::wstring(kDefaultSiteAddress) : mSiteAddress;
}

UrlOpener TMainForm::UrlOpenerInUse() const
{
    // The mOpenUrl seam, when set, takes the place of the shell's opener.
    return mOpenUrl ? UrlOpener(mOpenUrl) : UrlOpener(&ShellOpenUrl);
}

void TMainForm::StickChanged(bool stick)
{
    if (mOnStickChanged)
        mOnStickChanged(stick);
}

void TMainForm::RequestExitApplication()
{
    if (mOnRequestExitApplication)
        mOnRequestExitApplication();
}

// The return value tells the caller whether a listener was there to show the dialog.
bool TMainForm::ShowOptionsDialog(bool aboutPage)
{
    if (!mShowOptionsDialog)
        return false;
    mShowOptionsDialog(aboutPage);
    return true;
}

// ======================================================================== advertisements

void TMainForm::SelectLinkAd(int n)
{
    if (mAdItems == nullptr)
        return;
    const std::optional<std::size_t> i = SelectLinkAdIndex(n, mAdItems->size());
    // When no index is selected, the current ad link stays as it is.
    if (!i)
        return;
    mCommands.ShowAdLink((*mAdItems)[*i], *i);
}

void TMainForm::OpenAdLink(int index)
{
    if (mAdItems == nullptr)
        return;
    if (IsPlaceholderSiteAddress(SiteAddressInUse())) {
        LOG_INF("TMainForm::OpenAdLink", L"No site address configured");
        return;
    }
    ::OpenAdLink(*mAdItems, index, SiteAddressInUse(), ProgramVersionText(), UrlOpenerInUse());
}

// ======================================================================== keyboard

namespace {
// The text with its one "%s" or "%d" replaced by the value.
std::wstring Fill(std::wstring text, const wchar_t* mark, const std::wstring& value)
{
    // Only the first mark is replaced, two characters long, as every mark is %s or %d. For
    // example, "Find: %s" with "ab" gives "Find: ab", and a text without the mark comes back
    // unchanged.
    const std::size_t at = text.find(mark);
    if (at != std::wstring::npos)
        text.replace(at, 2, value);
    return text;
}
} // namespace

void TMainForm::TakeKeyboard()
{
    // Only a window that exists, is visible and is enabled takes the keyboard.
    if (!HandleAllocated() || !::IsWindowVisible(Handle()) || !::IsWindowEnabled(Handle()))
        return;
    // A panel slid out of sight keeps its place above the screen: it takes nothing then.
    RECT window{0, 0, 0, 0};
    ::GetWindowRect(Handle(), &window);
    if (window.bottom <= 0)
        return;
    ::SetForegroundWindow(Handle());
    ::SetFocus(Handle());
}

bool TMainForm::OnWmEnable(Forms::Message& message)
{
    // A nonzero wParam means the window has just been enabled; once the views exist, the panel
    // takes the keyboard back.
    if (message.WParam != 0 && mViewsReady)
        TakeKeyboard();
    return false;
}

bool TMainForm::OnWmGetObject(Forms::Message& message)
{
    if (!mAccessHost)
        return false;
    // When the host gives no answer, the message goes on to default handling.
    const std::optional<LRESULT> result = mAccessHost->GetObject(message.WParam, message.LParam);
    if (!result)
        return false;
    message.Result = *result;
    return true;
}

std::vector<LinkGroupView*> TMainForm::KeyboardGroups() const
{
    std::vector<LinkGroupView*> groups;
    // The order of mChildren, which a drag changes by bringing a group to the front, so a focus's
    // group index is a place in this order, not a fixed identity.
    for (IElementView* child : mView.mChildren)
        if (auto* group = dynamic_cast<LinkGroupView*>(child))
            groups.push_back(group);
    return groups;
}

std::optional<PanelKeyboard::Focus> TMainForm::KeyboardFocus() const
{
    // While the filter is active, its highlighted match is the focus, whatever mFocusView holds.
    if (mFilter.IsActive())
        return mFilter.Highlighted();
    const std::vector<LinkGroupView*> groups = KeyboardGroups();
    const auto at = std::find(groups.begin(), groups.end(), mFocusView);
    // A focused view that is no longer among the root's children gives no focus.
    if (mFocusView == nullptr || at == groups.end())
        return std::nullopt;
    PanelKeyboard::Focus focus;
    focus.Group = static_cast<int>(at - groups.begin());
    // An item past the group's end is dropped, leaving the group focused without an item.
    if (mFocusItem && *mFocusItem < mFocusView->ItemCount())
        focus.Item = mFocusItem;
    return focus;
}

LinkGroupView* TMainForm::FocusedView(std::optional<int>& item) const
{
    const std::optional<PanelKeyboard::Focus> focus = KeyboardFocus();
    item.reset();
    if (!focus)
        return nullptr;
    const std::vector<LinkGroupView*> groups = KeyboardGroups();
    // A group index outside the current groups, as a stale filter match could give, yields no
    // view.
    if (focus->Group < 0 || focus->Group >= static_cast<int>(groups.size()))
        return nullptr;
    item = focus->Item;
    return groups[static_cast<std::size_t>(focus->Group)];
}

void TMainForm::RefreshFilter()
{
    const std::vector<LinkGroupView*> groups = KeyboardGroups();
    // The names are gathered per group in keyboard order, so the filter's group indices line up
    // with KeyboardGroups.
    std::vector<std::vector<std::wstring>> names;
    for (LinkGroupView* group : groups) {
        std::vector<std::wstring> list;
        for (int i = 0; i < group->ItemCount(); ++i)
            list.push_back(PanelAccessSource::ShortcutName(*group, i));
        names.push_back(std::move(list));
    }
    mFilter.Refresh(PanelKeyboard::CandidatesInReadingOrder(PanelAccessSource::GroupFacts(mView), names));
}

void TMainForm::ShowKeyboardState()
{
    std::optional<int> item;
    LinkGroupView* focused = FocusedView(item);
    for (LinkGroupView* group : KeyboardGroups()) {
        // Groups without the focused item get -1.
        const int index = group == focused && item ? *item : -1;
        // Every group is repainted while the filter dims some of its shortcuts, or its mark moved.
        if (group->mFocusIndex != index || mFilter.IsActive() || !mShownNote.empty()) {
            group->mFocusIndex = index;
            OnViewRequestRepaint(group, false);
        }
    }
    if (HandleAllocated()) {
        // The band note is invalidated every time, since it may show the filter's text.
        const RECT note = BandNoteRect();
        InvalidateRect(note, false);
    }
    // A non-null focused view means KeyboardFocus returned a focus, so it can be read again here.
    if (mAccessHost && focused != nullptr && mAccessSource) {
        const std::optional<PanelKeyboard::Focus> focus = KeyboardFocus();
        const int list = mAccessSource->ListOfGroup(focus->Group);
        // A group with no accessible list, where the index is negative, is not announced.
        if (list >= 0)
            mAccessHost->NotifyFocus(Forms::AccessibleFocus{list, focus->Item});
    }
}

void TMainForm::GroupsChanged()
{
    if (mFilter.IsActive())
        RefreshFilter();
    // A focus on a view that has gone is dropped with its item.
    if (mFocusView != nullptr && !HasGroupView(mFocusView)) {
        mFocusView = nullptr;
        mFocusItem.reset();
    }
    // An item past the end moves to the last one: item 5 in a group now holding 3 becomes 2, and
    // an empty group keeps no item.
    if (mFocusView != nullptr && mFocusItem && *mFocusItem >= mFocusView->ItemCount())
        mFocusItem =
            mFocusView->ItemCount() > 0 ? std::optional<int>(mFocusView->ItemCount() - 1) : std::nullopt;
    if (mAccessHost)
        mAccessHost->NotifyStructureChanged();
    ShowKeyboardState();
}

void TMainForm::UndoLastGesture()
{
    TRACE_FUNC_USER("TMainForm::UndoLastGesture");
    if (!mModel.CanUndo())
        return;
    const UndoOutcome outcome = mModel.Undo();
    LOG_INF("TMainForm::UndoLastGesture", L"Undone: " << static_cast<int>(outcome.Kind) << L" "
                                                      << outcome.Name
                                                      << (outcome.Succeeded ? L"" : L" (in part)"));
    // A group back from the bin gets its view; the views of groups that are no longer
    // listed go.
    for (const std::unique_ptr<LinkGroupModel>& group : mModel.mGroups) {
        const bool shown = std::any_of(
            mGroupViews.begin(), mGroupViews.end(),
            [&group](const std::unique_ptr<LinkGroupView>& v) { return v->mModel == group.get(); });
        if (!shown) {
            LinkGroupView* view = CreateGroupView(group.get());
            mView.mChildren.push_back(view);
        }
    }
    // The loop runs backwards, so erasing index i does not skip the view that moves into its
    // place.
    for (std::size_t i = mGroupViews.size(); i-- > 0;) {
        LinkGroupView* view = mGroupViews[i].get();
        const bool listed =
            std::any_of(mModel.mGroups.begin(), mModel.mGroups.end(),
                        [view](const std::unique_ptr<LinkGroupModel>& g) { return g.get() == view->mModel; });
        if (!listed) {
            mView.RemoveGroupView(view);
            if (mFocusView == view)
                mFocusView = nullptr;
            mGroupViews.erase(mGroupViews.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The place, the columns and the shortcuts of any group may have come back.
    for (const std::unique_ptr<LinkGroupView>& view : mGroupViews)
        view->Refresh();
    mView.UpdateLayout();
    mView.mIsContentDirty = true;
    GroupsChanged();
    Invalidate();
}

void TMainForm::LaunchFocused()
{
    std::optional<int> item;
    LinkGroupView* view = FocusedView(item);
    // The index is checked against the model's links as well, since the view's count and the model
    // may differ.
    if (view == nullptr || !item || view->mModel == nullptr ||
        *item >= static_cast<int>(view->mModel->mLinks.size()))
        return;
    TRACE_FUNC_USER("TMainForm::LaunchFocused");
    const LinkItemModel& link = *view->mModel->mLinks[static_cast<std::size_t>(*item)];
    // As a click on a shortcut: the panel is asked to hide (it stays when stuck), then
    // the shortcut opens.
    mRequestToHide.Fire(static_cast<void*>(this), nullptr);
    link.Open();
    // The filter is cleared after the launch, so the panel comes back unfiltered.
    mFilter.Clear();
    ShowKeyboardState();
}

void TMainForm::ShowFocusedMenu()
{
    std::optional<int> item;
    LinkGroupView* view = FocusedView(item);
    if (view == nullptr) {
        // With no focus, the panel menu opens at the middle of the client area.
        mCommands.ShowPanelMenu(POINT{ClientWidth() / 2, ClientHeight() / 2});
        return;
    }
    if (item) {
        const RECT cell = view->ItemCellRect(*item);
        // A shortcut's menu opens below the middle of its cell; a group's opens near its top-left
        // corner, at a scaled offset of 8.
        mCommands.ShowLinkItemMenu(view, *item, POINT{cell.left + (cell.right - cell.left) / 2, cell.bottom});
    } else {
        const RECT r = view->GetRect();
        mCommands.ShowGroupMenu(view, POINT{r.left + mScale.Px(8), r.top + mScale.Px(8)});
    }
}

void TMainForm::DeleteFocused()
{
    std::optional<int> item;
    LinkGroupView* view = FocusedView(item);
    if (view == nullptr || !item)
        return;
    // Exactly as the shortcut menu's Delete: the same command on the same context. The
    // focus stays at the place, on the shortcut that moved up into it.
    mFocusView = view;
    mFocusItem = item;
    mFilter.Clear();
    const RECT cell = view->ItemCellRect(*item);
    mCommands.DeleteLink(view, *item, POINT{cell.left, cell.top});
}

void TMainForm::FormKeyDown(Forms::Control&, UINT key, Forms::ShiftState shift, bool& handled)
{
    // Keys that arrive before FormShow has built the views are left unhandled.
    if (!mViewsReady)
        return;
    // Every key is taken as handled first, and the branches that do not use the key set it back to
    // false.
    handled = true;
    if (shift.Ctrl && !shift.Alt) {
        // Ctrl+Z during a drag, and any other Ctrl combination, is left unhandled.
        if (key == 'Z' && !mIsDragging)
            UndoLastGesture();
        else
            handled = false;
        return;
    }
    if (shift.Alt) {
        // Alt combinations pass on to the system.
        handled = false;
        return;
    }
    using PanelKeyboard::Move;
    std::optional<Move> move;
    switch (key) {
    case VK_TAB:
        move = shift.Shift ? Move::PreviousGroup : Move::NextGroup;
        break;
    case VK_LEFT:
        move = Move::Left;
        break;
    case VK_RIGHT:
        move = Move::Right;
        break;
    case VK_UP:
        move = Move::Up;
        break;
    case VK_DOWN:
        move = Move::Down;
        break;
    case VK_HOME:
        move = Move::First;
        break;
    case VK_END:
        move = Move::Last;
        break;
    case VK_RETURN:
        LaunchFocused();
        return;
    case VK_APPS:
        ShowFocusedMenu();
        return;
    case VK_F10:
        if (shift.Shift)
            ShowFocusedMenu();
        else
            handled = false;
        return;
    case VK_DELETE:
        DeleteFocused();
        return;
    case VK_BACK:
        if (mFilter.IsActive()) {
            mFilter.Backspace();
            RefreshFilter();
            ShowKeyboardState();
        }
        return;
    case VK_ESCAPE:
        if (mFilter.IsActive()) {
            mFilter.Clear();
            ShowKeyboardState();
        } else {
            // Nothing typed: Escape asks the panel to hide as a click on a shortcut does.
            mRequestToHide.Fire(static_cast<void*>(this), nullptr);
        }
        return;
    default:
        handled = false;
        return;
    }
    if (mFilter.IsActive()) {
        // The arrows walk the matches; Tab and the others leave the filter as it is.
        if (*move == Move::Right || *move == Move::Down)
            mFilter.Next();
        else if (*move == Move::Left || *move == Move::Up)
            mFilter.Previous();
        ShowKeyboardState();
        return;
    }
    // MoveFocus works on the group facts and the current focus. A result outside the current
    // groups clears the focus entirely.
    const std::vector<PanelKeyboard::GroupFacts> facts = PanelAccessSource::GroupFacts(mView);
    const std::optional<PanelKeyboard::Focus> next = PanelKeyboard::MoveFocus(KeyboardFocus(), *move, facts);
    const std::vector<LinkGroupView*> groups = KeyboardGroups();
    if (next && next->Group >= 0 && next->Group < static_cast<int>(groups.size())) {
        mFocusView = groups[static_cast<std::size_t>(next->Group)];
        mFocusItem = next->Item;
    } else {
        mFocusView = nullptr;
        mFocusItem.reset();
    }
    ShowKeyboardState();
}

void TMainForm::FormKeyPress(Forms::Control&, wchar_t character, bool& handled)
{
    // Control characters (Ctrl+Z's 26, Enter, Escape, Backspace, Tab) are keys, not text.
    if (!mViewsReady || character < L' ' || character == 0x7F)
        return;
    // Typed characters feed the filter and are not passed on.
    handled = true;
    mFilter.Type(character);
    RefreshFilter();
    ShowKeyboardState();
}

std::wstring TMainForm::BandNote() const
{
    // The filter's text comes before any undo note.
    if (mFilter.IsActive())
        return Fill(CultureText(mCultureManager, L"MainWindow_FindText", L"Find: %s"), L"%s", mFilter.Text());
    if (!mModel.CanUndo())
        return {};
    const UndoDescription& note = mModel.UndoNote();
    switch (note.Kind) {
    case UndoKind::ShortcutDeleted:
        return Fill(CultureText(mCultureManager, L"MainWindow_UndoDeleteShortcut",
                                L"Ctrl+Z: undo deleting \u201C%s\u201D"),
                    L"%s", note.Name);
    case UndoKind::GroupDeleted:
        return Fill(CultureText(mCultureManager, L"MainWindow_UndoDeleteGroup",
                                L"Ctrl+Z: undo deleting a group of %d shortcuts"),
                    L"%d", std::to_wstring(note.ShortcutCount));
    case UndoKind::ShortcutMovedToGroup:
    case UndoKind::ShortcutsReordered:
        return Fill(CultureText(mCultureManager, L"MainWindow_UndoMoveShortcut",
                                L"Ctrl+Z: undo moving \u201C%s\u201D"),
                    L"%s", note.Name);
    case UndoKind::GroupPlaced:
        return CultureText(mCultureManager, L"MainWindow_UndoPlaceGroup", L"Ctrl+Z: undo moving the group");
    case UndoKind::None:
        break;
    }
    return {};
}

RECT TMainForm::BandNoteRect() const
{
    return mCommands.NoteBounds(ClientWidth());
}

void TMainForm::PaintBandNote(Forms::Canvas& canvas, const RECT& clip)
{
    // The painted note is remembered even when the clip misses it, because OnViewRequestRepaint
    // compares against this to decide whether the band needs repainting.
    mShownNote = BandNote();
    const RECT note = BandNoteRect();
    RECT part;
    if (mShownNote.empty() || !::IntersectRect(&part, &note, &clip))
        return;
    const HDC dc = canvas.Handle();
    Orvel::Common::ScopedSelectObject font(dc, FontHandle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    // The single line is ended with an ellipsis when it is too long; DT_NOPREFIX keeps an & in a
    // shortcut name as a literal character.
    RECT r = note;
    ::DrawTextW(dc, mShownNote.c_str(), static_cast<int>(mShownNote.size()), &r,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
}
