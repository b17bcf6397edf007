#include "windows/FormEdge.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/DaySerial.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "forms/Dpi.h"
#include "forms/KeyState.h"
#include "toolkit/Event.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "windows/AutoStart.h"
#include "windows/FormEdgePlacement.h"
#include "windows/FormMain.h"
#include "windows/FormOptions.h"
#include "windows/SiteAddress.h"

#include <boost/bind/bind.hpp>

#include <cstdlib>
#include <utility>

using namespace boost::placeholders;

namespace EdgePointer {
bool IsClick(POINT mouseDown, POINT cursor, int tolerance)
{
    return std::abs(cursor.x - mouseDown.x) <= tolerance && std::abs(cursor.y - mouseDown.y) <= tolerance;
}

int DragStep(POINT press, POINT cursor, POINT& lastDragPos, bool& isDragging, int threshold)
{
    if (isDragging) {
        const int dx = cursor.x - lastDragPos.x;
        lastDragPos = cursor;
        return dx;
    }
    if (std::abs(cursor.x - press.x) > threshold || std::abs(cursor.y - press.y) > threshold) {
        isDragging = true;
        lastDragPos = cursor;
    }
    return 0;
}
}

namespace EdgeButton {
Metrics ScaledMetrics(Orvel::Common::DpiScale scale)
{
    Metrics m;
    m.ClientWidth = scale.Px(kClientWidth);
    m.ClientHeight = scale.Px(kClientHeight);
    m.FontHeight = scale.Px(kFontHeight);
    m.CornerEllipse = scale.Px(kCornerEllipse);
    m.DragThreshold = scale.Px(EdgePointer::kDragThreshold);
    m.ClickTolerance = scale.Px(EdgePointer::kClickTolerance);
    return m;
}
}

namespace EdgeTopMost {
bool IsFullScreenProgram(const ForegroundFacts& facts, const RECT& monitor)
{
    if (!facts.Exists || facts.OwnProcess || facts.Shell || !facts.Visible || facts.Minimized ||
        facts.HasCaption)
        return false;
    if (monitor.right <= monitor.left || monitor.bottom <= monitor.top)
        return false;
    return facts.Bounds.left <= monitor.left && facts.Bounds.top <= monitor.top &&
           facts.Bounds.right >= monitor.right && facts.Bounds.bottom >= monitor.bottom;
}

std::optional<RECT> ButtonMonitor(const std::vector<Forms::Monitor>& monitors, const RECT& button)
{
    std::optional<RECT> best;
    long long bestArea = 0;
    for (const Forms::Monitor& m : monitors) {
        RECT part{};
        if (!::IntersectRect(&part, &m.Bounds, &button))
            continue;
        const long long area =
            static_cast<long long>(part.right - part.left) * static_cast<long long>(part.bottom - part.top);
        if (area > bestArea) {
            best = m.Bounds;
            bestArea = area;
        }
    }
    return best;
}

ForegroundFacts ReadForegroundFacts(HWND window)
{
    ForegroundFacts facts;
    if (window == nullptr || !::IsWindow(window))
        return facts;
    facts.Exists = true;
    facts.Window = window;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    facts.OwnProcess = process == ::GetCurrentProcessId();
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    const std::wstring name(className);
    facts.Shell = window == ::GetDesktopWindow() || window == ::GetShellWindow() || name == L"Progman" ||
                  name == L"WorkerW" || name == L"Shell_TrayWnd" || name == L"Shell_SecondaryTrayWnd";
    facts.Visible = ::IsWindowVisible(window) != FALSE;
    facts.Minimized = ::IsIconic(window) != FALSE;
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
    facts.HasCaption = (style & WS_CAPTION) == WS_CAPTION;
    ::GetWindowRect(window, &facts.Bounds);
    return facts;
}
}

namespace {
using EdgeSettingsDelegate = Orvel::Lang::delegate2<TEdgeForm, TEdgeForm, IUserSettings*, void*>;
using EdgePanelDelegate = Orvel::Lang::delegate2<TEdgeForm, TEdgeForm, void*, void*>;

// Of the button (EdgeButton's sizes) only the lowest rows hang into the screen.
constexpr const wchar_t* kCaption = L"Pellora";
constexpr const wchar_t* kFontName = L"Tahoma";
// Half see-through at rest, opaque under the pointer.
constexpr BYTE kRestingAlpha = 180;
constexpr BYTE kPointedAlpha = 255;

// Timer periods in milliseconds: one slide step, the check that the button is still on
// top, and one step of the update check's countdown.
constexpr UINT kSlideStepMs = 10;
constexpr UINT kTopMostCheckMs = 1000;
constexpr UINT kUpdateCheckStepMs = 60000;

// The y stored with the button's place: only x is read back.
constexpr int kStoredButtonY = 500;
} // namespace

// ======================================================================== construction

TEdgeForm::TEdgeForm(Forms::Application& application, IUserSettings& userSettings, ConfigItems& configItems,
                     ICultureManager& cultureManager, const AdItemList& adItems, IOsSpecific* osSpecific,
                     std::wstring dataFolder)
    : mApplication(application)
    , mUserSettings(userSettings)
    , mConfigItems(configItems)
    , mCultureManager(cultureManager)
    , mAdItems(adItems)
    , mDataFolder(std::move(dataFolder))
    , mSlideEdge(*this, mSlideAnimationTimer)
    , mDropTarget(osSpecific, boost::bind(&TEdgeForm::BringPanelOutForDrag, this))
{
    TRACE_FUNC("TEdgeForm::TEdgeForm");
    SetCaption(kCaption);
    SetBorderStyle(Forms::BorderStyle::None);
    SetPosition(Forms::Position::Designed);
    SetColor(Forms::Colors::Yellow);
    mDpi = Forms::SystemDpi();
    ApplyButtonMetrics();
    SetAlphaBlend(true);
    SetAlphaBlendValue(kRestingAlpha);

    mSlideAnimationTimer.SetEnabled(false);
    mSlideAnimationTimer.SetInterval(kSlideStepMs);
    mCheckWindowTopMostTimer.SetEnabled(false);
    mCheckWindowTopMostTimer.SetInterval(kTopMostCheckMs);
    mCheckUpdateTimer.SetInterval(kUpdateCheckStepMs);
    mCheckUpdateTimer.SetEnabled(true);
    mSlideAnimationTimer.OnTimer = boost::bind(&TEdgeForm::mSlideAnimationTimerTimer, this, _1);
    mCheckWindowTopMostTimer.OnTimer = boost::bind(&TEdgeForm::mCheckWindowTopMostTimerTimer, this, _1);
    mCheckUpdateTimer.OnTimer = boost::bind(&TEdgeForm::mCheckUpdateTimerTimer, this, _1);

    mCursorPos = [] {
        POINT p{0, 0};
        ::GetCursorPos(&p);
        return p;
    };
    mIsLeftButtonDown = &Forms::IsLeftButtonDown;
    mToday = &TodayDaySerial;
    mUpdateRunEntry = &::UpdateRegistryForAutoStart;
    mUpdateCheckUi = std::make_unique<ShellUpdateCheckUi>(application.Title());
    mMonitors = &Forms::Screen::Monitors;
    mForegroundWindow = [] { return EdgeTopMost::ReadForegroundFacts(::GetForegroundWindow()); };
    mActivatePanel = [](HWND panel) {
        // Windows lets a program that handles its hot key take the foreground.
        ::SetForegroundWindow(panel);
        ::SetFocus(panel);
        const bool focused = ::GetFocus() == panel && ::GetForegroundWindow() == panel;
        LOG_INF("TEdgeForm::OnHotKey",
                (focused ? L"The panel has the keyboard" : L"The panel could not take the keyboard"));
    };

    // The culture whose texts both windows show.
    LOG_INF("TEdgeForm::TEdgeForm", L"User Culture: " << mCultureManager.GetCultureName());
    ApplyButtonColor();

    application.OnDeactivate = boost::bind(&TEdgeForm::ApplicationEvents1Deactivate, this);
    mUserSettings.FloatingButtonVisibleHeightChanged.Subscribe(
        EdgeSettingsDelegate(this, &TEdgeForm::OnUserSettingsFloatingButtonVisibleHeight));
    mUserSettings.AutoStartEnabledChanged.Subscribe(
        EdgeSettingsDelegate(this, &TEdgeForm::OnAutoStartEnabledChanged));

    OnCreate = boost::bind(&TEdgeForm::FormCreate, this, _1);
    OnShow = boost::bind(&TEdgeForm::FormShow, this, _1);
    OnClick = boost::bind(&TEdgeForm::FormClick, this, _1);
    OnCloseQuery = boost::bind(&TEdgeForm::FormCloseQuery, this, _1, _2);
    OnClose = boost::bind(&TEdgeForm::FormClose, this, _1, _2);
    OnDestroy = boost::bind(&TEdgeForm::FormDestroy, this, _1);
    OnMouseDown = boost::bind(&TEdgeForm::FormMouseDown, this, _1, _2, _3, _4, _5);
    OnMouseMove = boost::bind(&TEdgeForm::FormMouseMove, this, _1, _2, _3, _4);
    OnMouseUp = boost::bind(&TEdgeForm::FormMouseUp, this, _1, _2, _3, _4, _5);
    OnMouseEnter = boost::bind(&TEdgeForm::FormMouseEnter, this, _1);
    OnMouseLeave = boost::bind(&TEdgeForm::FormMouseLeave, this, _1);
    OnDpiChanged = boost::bind(&TEdgeForm::FormDpiChanged, this, _1, _2, _3);

    // A monitor removed, a resolution or a task bar changed: the button may be out of reach.
    HookMessage(WM_DISPLAYCHANGE, boost::bind(&TEdgeForm::OnDisplayChange, this, _1));
    HookMessage(WM_SETTINGCHANGE, boost::bind(&TEdgeForm::OnSettingChange, this, _1));
    HookMessage(WM_CAPTURECHANGED, boost::bind(&TEdgeForm::OnCaptureChanged, this, _1));
    HookMessage(WM_HOTKEY, boost::bind(&TEdgeForm::OnHotKey, this, _1));
}

TEdgeForm::~TEdgeForm()
{
    TRACE_FUNC("~TEdgeForm::TEdgeForm");
    // Ended while the window it names exists.
    mHotKey.Unregister();
    // The window goes while every member its handlers use still exists.
    if (HandleAllocated())
        DestroyHandle();
    mDropTarget.Revoke();
    OnDestroy = {};
    mApplication.OnDeactivate = {};
    // The settings outlive the window.
    mUserSettings.FloatingButtonVisibleHeightChanged.Unsubscribe(
        EdgeSettingsDelegate(this, &TEdgeForm::OnUserSettingsFloatingButtonVisibleHeight));
    mUserSettings.AutoStartEnabledChanged.Unsubscribe(
        EdgeSettingsDelegate(this, &TEdgeForm::OnAutoStartEnabledChanged));
    mSlideAnimationTimer.SetEnabled(false);
    mCheckWindowTopMostTimer.SetEnabled(false);
    mCheckUpdateTimer.SetEnabled(false);
}

void TEdgeForm::AttachPanel(TMainForm& panel)
{
    mPanel = &panel;
    panel.mRequestToHide.Subscribe(EdgePanelDelegate(this, &TEdgeForm::OnSlaveRequestToHide));
    panel.mOnStickChanged = boost::bind(&TEdgeForm::ChangeStick, this, _1);
    panel.mOnRequestExitApplication = boost::bind(&TEdgeForm::OnRequestExitApplication, this);
    panel.mOnShow = boost::bind(&TEdgeForm::OnPanelShow, this);
    panel.mOnRequestClose = boost::bind(&TEdgeForm::OnPanelClose, this);
    panel.mOnBoundsChanged = boost::bind(&TEdgeForm::OnPanelBoundsChanged, this);
    panel.mShowOptionsDialog = boost::bind(&TEdgeForm::ShowOptionsDialog, this, _1);
    mSlidePanel =
        std::make_unique<ControlSlidePanel>(panel, boost::bind(&TMainForm::SelectLinkAd, &panel, _1));
}

// ======================================================================== form events

void TEdgeForm::FormCreate(Forms::Control&)
{
    TRACE_FUNC("TEdgeForm::FormCreate");
    // Without the drag-image object (Wine has only a stub) drops still work, imageless.
    mDropTarget.Register(Handle());

    // No task-bar entry: a tool window.
    const LONG exStyle = ::GetWindowLongW(Handle(), GWL_EXSTYLE);
    ::SetWindowLongW(Handle(), GWL_EXSTYLE,
                     static_cast<LONG>((static_cast<DWORD>(exStyle) & ~static_cast<DWORD>(WS_EX_APPWINDOW)) |
                                       WS_EX_TOOLWINDOW));

    mSlideAnimationTimer.SetEnabled(false);
    SetAlphaBlendValue(kRestingAlpha);

    // The window may have come up on a display scaled otherwise than the system.
    const int dpi = Forms::WindowDpi(Handle());
    if (dpi != mDpi) {
        mDpi = dpi;
        ApplyButtonMetrics();
    }

    ApplyHotKey(mUserSettings.GetHotKey());
}

bool TEdgeForm::ApplyHotKey(const Forms::HotKey& hotKey, DWORD* error)
{
    TRACE_FUNC("TEdgeForm::ApplyHotKey");
    if (error != nullptr)
        *error = ERROR_SUCCESS;
    mWantedHotKey = hotKey;
    if (hotKey.Key == 0) {
        if (mHotKey.IsRegistered())
            LOG_INF("TEdgeForm::ApplyHotKey", L"Hot key " << Forms::HotKeyText(mRegisteredHotKey) << L" off");
        mHotKey.Unregister();
        mRegisteredHotKey = Forms::HotKey{};
        return true;
    }
    if (mHotKey.IsRegistered() && hotKey == mRegisteredHotKey)
        return true;
    if (!HandleAllocated()) {
        // The window's creation registers the setting's combination.
        return true;
    }
    Forms::GlobalHotKey candidate;
    const int id = mHotKey.IsRegistered() && mHotKeyId == 1 ? 2 : 1;
    DWORD code = ERROR_SUCCESS;
    if (!candidate.Register(Handle(), id, hotKey, &code)) {
        LOG_ERR("TEdgeForm::ApplyHotKey", L"The hot key "
                                              << Forms::HotKeyText(hotKey) << L" cannot be registered (error "
                                              << code << L"): another program holds it or it is not usable");
        if (error != nullptr)
            *error = code;
        return false;
    }
    // The old registration ends as the new one takes its place.
    mHotKey = std::move(candidate);
    mHotKeyId = id;
    mRegisteredHotKey = hotKey;
    LOG_INF("TEdgeForm::ApplyHotKey", L"Hot key " << Forms::HotKeyText(hotKey));
    return true;
}

bool TEdgeForm::OnHotKey(Forms::Message& message)
{
    if (!mHotKey.IsRegistered() || message.WParam != static_cast<WPARAM>(mHotKeyId))
        return false;
    TRACE_FUNC_USER("TEdgeForm::OnHotKey");
    const SlideState state = mSlideAnimationManager.GetState();
    if (state == SlideState::Hidden) {
        // Out as by a click on the button, and ready for the keyboard.
        mSlideAnimationManager.OnEdgeClick();
        if (mPanel != nullptr) {
            mPanel->BringToFront();
            if (mActivatePanel)
                mActivatePanel(mPanel->Handle());
        }
    } else if (!mIsDragging) {
        // Shown or on its way: as a second click on the button.
        mSlideAnimationManager.OnEdgeClick();
    }
    return true;
}

void TEdgeForm::ApplyButtonMetrics()
{
    const EdgeButton::Metrics metrics = EdgeButton::ScaledMetrics(Scale());
    Forms::FontSpec font;
    font.Name = kFontName;
    font.Height = metrics.FontHeight;
    SetFont(font);
    SetClientSize(metrics.ClientWidth, metrics.ClientHeight);
    if (HandleAllocated() && Visible())
        ApplyButtonShape();
}

void TEdgeForm::ApplyButtonShape()
{
    // A rounded region leaves out its last column and row: one more of each keeps the
    // whole client area, so all the visible rows at the screen's top edge show.
    const int ellipse = EdgeButton::ScaledMetrics(Scale()).CornerEllipse;
    const RECT client = ClientRect();
    Orvel::Common::UniqueRegion region(
        ::CreateRoundRectRgn(client.left, client.top, client.right + 1, client.bottom + 1, ellipse, ellipse));
    // The window owns the region once it is set.
    if (region && ::SetWindowRgn(Handle(), region.get(), TRUE) != 0)
        region.release();
}

void TEdgeForm::FormDpiChanged(Forms::Control&, int dpi, const RECT&)
{
    TRACE_FUNC("TEdgeForm::FormDpiChanged");
    // The system's suggested bounds would move the button off the top edge: it keeps its
    // x and hangs from the top as before, at the sizes of the new scaling.
    const Orvel::Common::DpiScale before = Scale();
    mDpi = Orvel::Common::DpiScale(dpi).Dpi();
    if (Scale() == before)
        return;
    LOG_INF("TEdgeForm::FormDpiChanged", L"DPI " << before.Dpi() << L" -> " << mDpi);
    ApplyButtonMetrics();
    // The panel keeps its size in 96-DPI units: the same size at the new scaling. Taken
    // from the size it had at the old one, not from its bounds now: the panel may have
    // been resized for the new scaling by its own message already.
    if (mPanel != nullptr && mPanelPlaced) {
        const RECT bounds = mPanel->BoundsRect();
        const int width = Scale().Px(before.Units(mPanelSizeGiven.cx));
        const int height = Scale().Px(before.Units(mPanelSizeGiven.cy));
        SetPanelBounds(RECT{bounds.left, bounds.top, bounds.left + width, bounds.top + height});
    }
    ApplyEdgePosition(Left());
}

void TEdgeForm::SetPanelBounds(const RECT& bounds)
{
    mPanel->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    // As the panel took it: a window may keep a size of its own.
    mPanelSizeGiven = SIZE{mPanel->Width(), mPanel->Height()};
    // A hidden panel stays wholly out of sight whatever its height was before.
    mSlideAnimationManager.OnPanelResized();
}

bool TEdgeForm::ApplyEdgePosition(int left)
{
    TMainForm* panel = mPanel;
    const std::vector<Forms::Monitor> monitors = mMonitors ? mMonitors() : std::vector<Forms::Monitor>();
    const Orvel::Common::DpiScale scale = Scale();
    // The setting is in 96-DPI units, the rules work in pixels.
    const int visibleHeight = scale.Px(mUserSettings.GetFloatingButtonVisibleHeight());
    RECT panelBounds = panel != nullptr ? panel->BoundsRect() : RECT{0, 0, 0, 0};
    if (panel != nullptr && mPanelPlaced && !mUserSettings.IsMainFormWindowSizeSetByUser()) {
        // A size the user never chose follows the work area of the panel's monitor.
        const int showTop =
            EdgePlacement::DesktopTop(monitors) + EdgePlacement::ClampVisibleHeight(visibleHeight, Height());
        const RECT followed = EdgePlacement::FollowWorkArea(monitors, showTop, panelBounds, scale.Dpi());
        if (!::EqualRect(&followed, &panelBounds)) {
            LOG_INF("TEdgeForm::ApplyEdgePosition", L"The panel follows the work area: "
                                                        << followed.right - followed.left << L" x "
                                                        << followed.bottom - followed.top);
            SetPanelBounds(followed);
            panelBounds = panel->BoundsRect();
        }
    }
    const EdgePlacement::Placement place =
        EdgePlacement::Place(monitors, left, Width(), Height(), visibleHeight, panelBounds, scale.Dpi());
    if (place.VisibleHeight != visibleHeight)
        LOG_INF("TEdgeForm::ApplyEdgePosition",
                L"Visible height " << visibleHeight << L" shown as " << place.VisibleHeight);
    SetBounds(place.EdgeLeft, place.EdgeTop, Width(), Height());
    if (place.EdgeMoved)
        LOG_INF("TEdgeForm::ApplyEdgePosition",
                L"The button at x " << left << L" was off the screens; now at x " << place.EdgeLeft);
    const bool panelMoved = panel != nullptr && place.PanelMoved;
    if (panelMoved) {
        LOG_INF("TEdgeForm::ApplyEdgePosition",
                L"The panel moves onto the button's monitor at x " << place.Panel.left);
        SetPanelBounds(place.Panel);
    }
    if (!place.EdgeMoved && !panelMoved)
        return false;
    // Show where everything went.
    if (mPanelPlaced)
        mSlideAnimationManager.SlideDownFromAbove();
    return true;
}

void TEdgeForm::ApplyButtonColor()
{
    const int value = mConfigItems.mFloatingButtonColor.mValue;
    COLORREF color = static_cast<COLORREF>(value);
    if (!EdgePlacement::IsPlainColor(value)) {
        LOG_ERR("TEdgeForm::ApplyButtonColor",
                L"The button colour " << value << L" is no colour; yellow is used");
        color = static_cast<COLORREF>(EdgePlacement::kDefaultButtonColor);
    }
    if (color == Color())
        return;
    SetColor(color);
    // The face is the erased background (the window paints unbuffered): erase it anew.
    if (HandleAllocated())
        InvalidateRect(ClientRect(), true);
}

void TEdgeForm::StorePlaces()
{
    mUserSettings.SetStartButtonPos(Left(), kStoredButtonY);
    if (mPanel != nullptr && mPanelPlaced) {
        mUserSettings.SetMainFormWindowPos(mPanel->Left(), mPanel->Top());
        // The size in 96-DPI units: the same panel at any scaling.
        const Orvel::Common::DpiScale scale = Scale();
        mUserSettings.SetMainFormWindowSize(scale.Units(mPanel->Width()), scale.Units(mPanel->Height()));
    }
}

void TEdgeForm::OnPanelBoundsChanged()
{
    TRACE_FUNC("TEdgeForm::OnPanelBoundsChanged");
    // Only the user's move or resize ends here, so a size other than the one given is his.
    if (mPanel != nullptr && mPanelPlaced && !mUserSettings.IsMainFormWindowSizeSetByUser() &&
        (mPanel->Width() != mPanelSizeGiven.cx || mPanel->Height() != mPanelSizeGiven.cy)) {
        LOG_INF("TEdgeForm::OnPanelBoundsChanged", L"The user resized the panel to "
                                                       << mPanel->Width() << L" x " << mPanel->Height()
                                                       << L": it keeps that size");
        mUserSettings.SetMainFormWindowSizeSetByUser(true);
    }
    if (mPanel != nullptr)
        mPanelSizeGiven = SIZE{mPanel->Width(), mPanel->Height()};
    SaveSettings();
}

void TEdgeForm::SaveSettings()
{
    TRACE_FUNC("TEdgeForm::SaveSettings");
    StorePlaces();
    mUserSettings.Save();
}

bool TEdgeForm::OnDisplayChange(Forms::Message&)
{
    TRACE_FUNC("TEdgeForm::OnDisplayChange");
    ApplyEdgePosition(Left());
    return false;
}

bool TEdgeForm::OnSettingChange(Forms::Message& message)
{
    if (message.WParam == SPI_SETWORKAREA) {
        TRACE_FUNC("TEdgeForm::OnSettingChange");
        ApplyEdgePosition(Left());
    }
    return false;
}

void TEdgeForm::ShowPanelAtStoredPlace()
{
    mPanelPlaced = true;
    const auto pos = mUserSettings.GetMainFormWindowPos();
    // The stored size is in 96-DPI units; the position is a place on the desktop.
    const auto size = mUserSettings.GetMainFormWindowSize();
    // The frame is recomputed at once, through the panel's OS strategy.
    ::SetWindowPos(mPanel->Handle(), nullptr, pos.first, pos.second, Scale().Px(size.first),
                   Scale().Px(size.second), SWP_FRAMECHANGED | SWP_NOACTIVATE);
    mPanelSizeGiven = SIZE{mPanel->Width(), mPanel->Height()};
    // Owned by the application window, the panel has no task-bar entry of its own.
    ::SetWindowLongPtrW(mPanel->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(mApplication.Handle()));
    mPanel->Show();
}

void TEdgeForm::FormShow(Forms::Control&)
{
    TRACE_FUNC("TEdgeForm::FormShow");
    if (mPanel != nullptr && !mPanelPlaced)
        ShowPanelAtStoredPlace();

    UpdateRegistryForAutoStart(mUserSettings.IsAutoStartEnabled());

    SetFormStyle(Forms::FormStyle::StayOnTop);

    // The slide starts as Shown: the first tick slides the panel up out of sight, unless
    // the button or the panel had to be brought back onto a screen: then the panel
    // slides down on the button's monitor.
    mSlideAnimationManager.SetWindows(&mSlideEdge, mSlidePanel.get());
    if (!ApplyEdgePosition(mUserSettings.GetStartButtonPos().first))
        mSlideAnimationManager.OnEdgeShown();
    mCheckWindowTopMostTimer.SetEnabled(true);
    ApplyButtonShape();
}

void TEdgeForm::FormMouseDown(Forms::Control&, Forms::MouseButton button, Forms::ShiftState, int, int)
{
    TRACE_FUNC_USER("TEdgeForm::FormMouseDown");
    mMouseDownPos = mCursorPos();
    if (button != Forms::MouseButton::Left)
        return;
    // A drag left over from a press whose release went elsewhere ends here.
    EndDrag();
    mIsPressed = true;
    mLastDragPos = mMouseDownPos;
}

void TEdgeForm::FormMouseMove(Forms::Control&, Forms::ShiftState, int, int)
{
    if (!mIsPressed)
        return;
    if (!mIsLeftButtonDown()) {
        // The release went elsewhere: the drag ends here.
        EndDrag();
        return;
    }
    // Only sideways: the button keeps hanging from the top edge.
    const int dx = EdgePointer::DragStep(mMouseDownPos, mCursorPos(), mLastDragPos, mIsDragging,
                                         EdgeButton::ScaledMetrics(Scale()).DragThreshold);
    if (dx != 0)
        SetLeft(Left() + dx);
}

void TEdgeForm::FormMouseUp(Forms::Control&, Forms::MouseButton button, Forms::ShiftState, int, int)
{
    TRACE_FUNC_USER("TEdgeForm::FormMouseUp");
    if (button == Forms::MouseButton::Left)
        EndDrag();
}

void TEdgeForm::EndDrag()
{
    const bool dragged = mIsDragging;
    mIsPressed = false;
    mIsDragging = false;
    // The new place is on disk at once, not only when the program closes.
    if (dragged)
        SaveSettings();
}

bool TEdgeForm::OnCaptureChanged(Forms::Message& message)
{
    // Another window took the pointer mid-drag (a menu, another program): the drag ends
    // here. A release of our own gives the capture to no window and ends it in FormMouseUp.
    const HWND taker = reinterpret_cast<HWND>(message.LParam);
    if (taker != nullptr && taker != mHandle)
        EndDrag();
    return false;
}

void TEdgeForm::FormClick(Forms::Control&)
{
    TRACE_FUNC_USER("TEdgeForm::FormClick");
    if (!EdgePointer::IsClick(mMouseDownPos, mCursorPos(), EdgeButton::ScaledMetrics(Scale()).ClickTolerance))
        return;
    // No move-by-mouse system command here: the button is already up, so on Windows it
    // would end at once, and window systems that do not end it would make the button
    // follow the pointer.
    mSlideAnimationManager.OnEdgeClick();
    if (mPanel != nullptr)
        mPanel->BringToFront();
}

void TEdgeForm::FormMouseEnter(Forms::Control&)
{
    TRACE_FUNC_TIMER("TEdgeForm::FormMouseEnter");
    SetAlphaBlendValue(kPointedAlpha);
}

void TEdgeForm::FormMouseLeave(Forms::Control&)
{
    TRACE_FUNC_TIMER("TEdgeForm::FormMouseLeave");
    SetAlphaBlendValue(kRestingAlpha);
}

void TEdgeForm::ApplicationEvents1Deactivate()
{
    TRACE_FUNC("TEdgeForm::ApplicationEvents1Deactivate");
    mSlideAnimationManager.OnApplicationDeactivate();
}

void TEdgeForm::FormCloseQuery(Forms::Control&, bool& canClose)
{
    TRACE_FUNC("TEdgeForm::FormCloseQuery");
    SaveSettings();
    canClose = true;
}

void TEdgeForm::FormClose(Forms::Control&, Forms::CloseAction&)
{
    TRACE_FUNC("TEdgeForm::FormClose");
}

void TEdgeForm::FormDestroy(Forms::Control&)
{
    TRACE_FUNC("TEdgeForm::FormDestroy");
    mDropTarget.Revoke();
}

// ======================================================================== timers

void TEdgeForm::mSlideAnimationTimerTimer(Forms::Timer&)
{
    TRACE_FUNC_TIMER("TEdgeForm::mSlideAnimationTimerTimer");
    mSlideAnimationManager.OnSlideTimerTick(mToday(), mAdItems.size());
}

bool TEdgeForm::IsBelowAVisibleWindow()
{
    // Hidden windows above (tooltips wait there, top-most) cover nothing. With the button
    // first, as nearly always, this is one question to the system.
    for (HWND above = ::GetWindow(Handle(), GW_HWNDPREV); above != nullptr;
         above = ::GetWindow(above, GW_HWNDPREV)) {
        if (::IsWindowVisible(above))
            return true;
    }
    return false;
}

void TEdgeForm::mCheckWindowTopMostTimerTimer(Forms::Timer&)
{
    // Back above windows that became top-most after this one. A tick asks first, since it
    // runs every second for as long as the program does, mostly with nothing to do; one
    // move to the top of the top-most band is enough to come back above the others.
    if (!HandleAllocated())
        return;
    // Not over a program shown full screen on the button's monitor.
    bool fullScreen = false;
    HWND fullScreenWindow = nullptr;
    if (mForegroundWindow) {
        const std::optional<RECT> monitor =
            EdgeTopMost::ButtonMonitor(mMonitors ? mMonitors() : std::vector<Forms::Monitor>(), BoundsRect());
        const EdgeTopMost::ForegroundFacts facts = mForegroundWindow();
        fullScreen = monitor && EdgeTopMost::IsFullScreenProgram(facts, *monitor);
        fullScreenWindow = facts.Window;
    }
    if (fullScreen != mTopMostPaused) {
        mTopMostPaused = fullScreen;
        LOG_INF("TEdgeForm::mCheckWindowTopMostTimerTimer",
                (fullScreen
                     ? L"A program shows full screen on the button's monitor: the button stays behind it"
                     : L"No program shows full screen on the button's monitor: the button stays on top"));
        if (fullScreen) {
            // A full-screen program that is not top-most itself (most video players and
            // presentations) would still lie under a top-most button: the button leaves the
            // top-most band and goes right behind it. The form style stays, so the first tick
            // after the program leaves brings the button back on top.
            ::SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (fullScreenWindow != nullptr && fullScreenWindow != Handle())
                ::SetWindowPos(Handle(), fullScreenWindow, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            return;
        }
        // Back from a pause: on top again whatever lies above.
        SetFormStyle(Forms::FormStyle::StayOnTop);
        return;
    }
    if (fullScreen || !IsBelowAVisibleWindow())
        return;
    SetFormStyle(Forms::FormStyle::StayOnTop);
}

void TEdgeForm::mCheckUpdateTimerTimer(Forms::Timer&)
{
    if (mUpdateCheckCountdown.Tick(mSlideAnimationManager.GetState() == SlideState::Hidden)) {
        mCheckUpdateTimer.SetEnabled(false);
        TryCheckUpdate();
    }
}

std::wstring TEdgeForm::SiteAddress() const
{
    return ReadSiteAddress(mDataFolder);
}

void TEdgeForm::TryCheckUpdate()
{
    TRACE_FUNC("TEdgeForm::TryCheckUpdate");
    if (!mUpdateCheckUi)
        return;
    UpdateCheckInput input;
    input.TodayDaySerial = mToday();
    input.FirstRunDaySerial = mUserSettings.GetFirstRunDate();
    input.TipText = mCultureManager.GetText(L"App_DoYouWantToCheckUpdate");
    input.SiteAddress = SiteAddress();
    input.VersionText = ProgramVersionText();
    ::TryCheckUpdate(input, *mUpdateCheckUi);
}

void TEdgeForm::UpdateRegistryForAutoStart(bool enable)
{
    TRACE_FUNC("TEdgeForm::UpdateRegistryForAutoStart");
    // Stand-in values for a settings file that could not be read say nothing of the
    // user's wish: the Run entry stays as it is.
    if (!ShouldUpdateRunEntry(mUserSettings))
        return;
    if (mUpdateRunEntry)
        mUpdateRunEntry(enable);
}

// ======================================================================== panel and settings

void TEdgeForm::ChangeStick(bool stick)
{
    TRACE_FUNC("TEdgeForm::ChangeStick");
    mSlideAnimationManager.SetAutoHideEnabled(!stick);
}

void TEdgeForm::OnSlaveRequestToHide(void*, void*)
{
    TRACE_FUNC("TEdgeForm::OnSlaveRequestToHide");
    mSlideAnimationManager.OnPanelRequestToHide();
}

void TEdgeForm::OnRequestExitApplication()
{
    TRACE_FUNC("TEdgeForm::OnRequestExitApplication");
    Close();
}

void TEdgeForm::OnPanelShow() {}

void TEdgeForm::OnPanelClose()
{
    TRACE_FUNC("TEdgeForm::OnPanelClose");
    // Closing the panel only takes it up out of sight; the button brings it back.
    mSlideAnimationManager.OnPanelClose();
}

void TEdgeForm::OnUserSettingsFloatingButtonVisibleHeight(IUserSettings* sender, void*)
{
    TRACE_FUNC("TEdgeForm::OnUserSettingsFloatingButtonVisibleHeight");
    if (sender == nullptr)
        return;
    const std::vector<Forms::Monitor> monitors = mMonitors ? mMonitors() : std::vector<Forms::Monitor>();
    SetTop(EdgePlacement::DesktopTop(monitors) +
           EdgePlacement::ClampVisibleHeight(Scale().Px(sender->GetFloatingButtonVisibleHeight()), Height()) -
           Height());
    // Every save passes here: the colour chosen in the options dialog shows at once, and
    // so does the hot key.
    ApplyButtonColor();
    // A combination refused once is not asked for again at every save.
    if (sender->GetHotKey() != mWantedHotKey)
        ApplyHotKey(sender->GetHotKey());
}

void TEdgeForm::OnAutoStartEnabledChanged(IUserSettings* sender, void*)
{
    TRACE_FUNC("TEdgeForm::OnAutoStartEnabledChanged");
    if (sender != nullptr)
        UpdateRegistryForAutoStart(sender->IsAutoStartEnabled());
}

void TEdgeForm::ShowOptionsDialog(bool aboutPage)
{
    TOptionsForm form;
    form.mUserSettings = &mUserSettings;
    form.mCultureManager = &mCultureManager;
    form.mShowAbout = aboutPage;
    form.mButtonColor = &mConfigItems.mFloatingButtonColor;
    form.mSaveSettings = boost::bind(&TEdgeForm::SaveSettings, this);
    form.mApplyHotKey = [this](const Forms::HotKey& hotKey) { return ApplyHotKey(hotKey); };
    form.ShowModal();
}

// ======================================================================== drop target

void TEdgeForm::BringPanelOutForDrag()
{
    if (mPanel != nullptr) {
        // Raised above other windows, without staying top-most.
        mPanel->SetFormStyle(Forms::FormStyle::StayOnTop);
        mPanel->SetFormStyle(Forms::FormStyle::Normal);
    }
    mSlideAnimationManager.OnEdgeDragEnter();
}
