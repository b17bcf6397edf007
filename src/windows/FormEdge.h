#pragma once
// The edge-button window: the small button hanging from the top edge of the screen and
// the program's main form, so closing it ends the program. It drives the panel window: a
// click slides the panel in or out, something dragged over the button brings it out, and
// the panel's requests (hide, stick, exit, close, moved, options) come back here. It keeps
// its own place and the panel's in the user settings and runs the slide, the top-most and
// the update timers, and holds the hot key that shows and hides the panel from any
// program. What it works with is made before it and handed to its constructor.

#include "forms/Form.h"
#include "forms/HotKey.h"
#include "forms/Screen.h"
#include "forms/Timer.h"
#include "toolkit/Dpi.h"
#include "windows/AdItem.h"
#include "windows/EdgeDropTarget.h"
#include "windows/SlideAnimationManager.h"
#include "windows/SlideWindows.h"
#include "windows/UpdateCheck.h"

#include <windows.h>

#include <boost/function.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ConfigItems;
class ICultureManager;
class IOsSpecific;
class IUserSettings;
class TMainForm;

namespace Forms {
class Application;
}

// The button's pointer rules, free of windows so they can be checked with plain points.
namespace EdgePointer {
// A drag starts once the pointer is more than this far from the press point, in x or y.
inline constexpr int kDragThreshold = 4;
// A release this close to the press point, in x and in y, is a click.
inline constexpr int kClickTolerance = 2;

// True when a release at `cursor` after a press at `mouseDown` is a click, not a drag;
// `tolerance` is kClickTolerance in pixels at the button's scaling.
bool IsClick(POINT mouseDown, POINT cursor, int tolerance = kClickTolerance);

// One pointer move with the left button down after a press at `press`. While dragging,
// returns how far the button moves sideways (the x change since the last drag point) and
// takes the cursor as the new drag point. Otherwise starts a drag once the cursor is past
// the threshold (kDragThreshold in pixels at the button's scaling) from the press, so a
// click that jitters by a pixel or two stays a click (that move itself shifts nothing),
// and returns 0.
int DragStep(POINT press, POINT cursor, POINT& lastDragPos, bool& isDragging, int threshold = kDragThreshold);
}

// The button's sizes, designed at 96 DPI and drawn larger on a display scaled up.
namespace EdgeButton {
inline constexpr int kClientWidth = 100;
inline constexpr int kClientHeight = 77;
inline constexpr int kFontHeight = -11;
// The width and height of the ellipse that rounds the button's corners.
inline constexpr int kCornerEllipse = 3;

// Every size of the button in pixels at one scaling.
struct Metrics
{
    int ClientWidth = 0;
    int ClientHeight = 0;
    int FontHeight = 0;
    int CornerEllipse = 0;
    int DragThreshold = 0;
    int ClickTolerance = 0;
};
Metrics ScaledMetrics(Orvel::Common::DpiScale scale);
}

// When the button stops putting itself back on top: while another program shows full
// screen on its monitor (a video, a game, a presentation), the button would sit over it.
namespace EdgeTopMost {
// What the rule needs to know of the foreground window.
struct ForegroundFacts
{
    bool Exists = false;
    // A window of this program.
    bool OwnProcess = false;
    // The desktop, the shell's desktop window or a task bar: they cover a monitor without
    // being a program shown full screen.
    bool Shell = false;
    bool Visible = false;
    bool Minimized = false;
    // A title bar: a maximized window, which may cover a monitor without a task bar, is
    // no full-screen one.
    bool HasCaption = false;
    RECT Bounds{};
    // The window itself: a button that pauses goes right behind it.
    HWND Window = nullptr;
};

// True when the foreground window is another program's visible, untitled window that
// covers all of `monitor` (the bounds of the button's monitor).
bool IsFullScreenProgram(const ForegroundFacts& facts, const RECT& monitor);

// The bounds of the monitor holding most of `button`; none when no monitor holds any.
std::optional<RECT> ButtonMonitor(const std::vector<Forms::Monitor>& monitors, const RECT& button);

// The facts of a real window (null: none).
ForegroundFacts ReadForegroundFacts(HWND window);
}

class TEdgeForm : public Forms::Form
{
public:
    // None of the parts is owned: each is made before the window and outlives it. The
    // user settings are loaded, the culture's texts and the advertisements read;
    // `osSpecific` may be null (systems before XP); `dataFolder` holds Settings.ini.
    TEdgeForm(Forms::Application& application, IUserSettings& userSettings, ConfigItems& configItems,
              ICultureManager& cultureManager, const AdItemList& adItems, IOsSpecific* osSpecific,
              std::wstring dataFolder);
    ~TEdgeForm() override;

    // Makes `panel` the panel this button drives: its requests come here and the slide
    // moves it. Called once, when both windows exist; the panel then shows, at its stored
    // place, with the button's first show. The panel goes before the button.
    void AttachPanel(TMainForm& panel);

    // The current button place and panel bounds into the user settings, then Save.
    void SaveSettings();

    // Registers `hotKey` in place of the current hot key (Key 0: none, the current one
    // ends). When the system refuses it (another program holds it) or it is not usable,
    // the current one stays registered, the log gets a line, and false comes back with
    // the system's error in `error`. Asking again for the registered one changes nothing.
    bool ApplyHotKey(const Forms::HotKey& hotKey, DWORD* error = nullptr);
    // The combination registered now; Key 0 when none is.
    Forms::HotKey RegisteredHotKey() const { return mRegisteredHotKey; }
    // The id WM_HOTKEY carries for the registered hot key.
    int HotKeyId() const { return mHotKeyId; }

    // ---- form components (tests watch them run and tick them by hand)
    Forms::Timer mSlideAnimationTimer;
    Forms::Timer mCheckWindowTopMostTimer;
    Forms::Timer mCheckUpdateTimer;

    // ---- seams for tests; each defaults to the real system call
    boost::function<POINT()> mCursorPos;
    boost::function<bool()> mIsLeftButtonDown;
    boost::function<int()> mToday;
    std::unique_ptr<IUpdateCheckUi> mUpdateCheckUi;
    boost::function<void(bool enable)> mUpdateRunEntry;
    boost::function<std::vector<Forms::Monitor>()> mMonitors;
    boost::function<EdgeTopMost::ForegroundFacts()> mForegroundWindow;
    // Gives the panel the keyboard when the hot key brings it out.
    boost::function<void(HWND panel)> mActivatePanel;

    // ---- state for tests to read
    const SlideAnimationManager& SlideAnimation() const { return mSlideAnimationManager; }
    bool IsDragging() const { return mIsDragging; }
    // The scaling the button is drawn at.
    Orvel::Common::DpiScale Scale() const { return Orvel::Common::DpiScale(mDpi); }
    // The top-most tick leaves the button where it is: a full-screen program is in front.
    bool IsTopMostPaused() const { return mTopMostPaused; }
    EdgeDropTarget& DropTarget() { return mDropTarget; }

private:
    // ---- form events
    void FormCreate(Forms::Control& sender);
    void FormShow(Forms::Control& sender);
    void FormClick(Forms::Control& sender);
    void FormCloseQuery(Forms::Control& sender, bool& canClose);
    void FormClose(Forms::Control& sender, Forms::CloseAction& action);
    void FormDestroy(Forms::Control& sender);
    void FormMouseDown(Forms::Control& sender, Forms::MouseButton button, Forms::ShiftState shift, int x,
                       int y);
    void FormMouseMove(Forms::Control& sender, Forms::ShiftState shift, int x, int y);
    void FormMouseUp(Forms::Control& sender, Forms::MouseButton button, Forms::ShiftState shift, int x,
                     int y);
    void FormMouseEnter(Forms::Control& sender);
    void FormMouseLeave(Forms::Control& sender);
    // The whole program lost activation to another one.
    void ApplicationEvents1Deactivate();
    void mSlideAnimationTimerTimer(Forms::Timer& sender);
    void mCheckWindowTopMostTimerTimer(Forms::Timer& sender);
    void mCheckUpdateTimerTimer(Forms::Timer& sender);
    bool OnDisplayChange(Forms::Message& message);
    bool OnSettingChange(Forms::Message& message);
    bool OnCaptureChanged(Forms::Message& message);
    // The hot key: the panel slides out with the keyboard, or back up when it is out.
    bool OnHotKey(Forms::Message& message);
    // Moved onto a display of another scaling.
    void FormDpiChanged(Forms::Control& sender, int dpi, const RECT& suggested);

    // ---- the panel's requests
    void ChangeStick(bool stick);
    void OnSlaveRequestToHide(void* sender, void* arg);
    void OnRequestExitApplication();
    void OnPanelShow();
    void OnPanelClose();
    // The user moved or resized the panel by its border.
    void OnPanelBoundsChanged();
    // The panel's Options and About commands: a dialog made for this one use.
    void ShowOptionsDialog(bool aboutPage);

    // ---- the user settings' events
    void OnUserSettingsFloatingButtonVisibleHeight(IUserSettings* sender, void* arg);
    void OnAutoStartEnabledChanged(IUserSettings* sender, void* arg);

    // ---- operations
    // Places the button at x `left` (the stored x at start) and its visible height on the
    // monitors there are now, and the panel with it; brings back what would be out of
    // reach and then slides the panel down on the button's monitor. True when it did.
    bool ApplyEdgePosition(int left);
    // Paints the button in the colour of its setting.
    void ApplyButtonColor();
    // Sizes the button, its font and its rounded shape for its scaling.
    void ApplyButtonMetrics();
    void ApplyButtonShape();
    // Gives the panel new bounds, in pixels, and remembers the size it was given.
    void SetPanelBounds(const RECT& bounds);
    // Puts the panel at its stored bounds, under the application window, and shows it.
    void ShowPanelAtStoredPlace();
    // Something dragged over the button: the panel comes up front and slides out.
    void BringPanelOutForDrag();
    void TryCheckUpdate();
    void UpdateRegistryForAutoStart(bool enable);
    // A shown window lies above the button in the z-order.
    bool IsBelowAVisibleWindow();
    void StorePlaces();
    void EndDrag();
    std::wstring SiteAddress() const;

    // ---- the parts, made before the window (none owned)
    Forms::Application& mApplication;
    IUserSettings& mUserSettings;
    ConfigItems& mConfigItems;
    ICultureManager& mCultureManager;
    const AdItemList& mAdItems;
    std::wstring mDataFolder;

    // ---- the panel and the slide
    SlideAnimationManager mSlideAnimationManager;
    ControlSlideEdge mSlideEdge;
    std::unique_ptr<ControlSlidePanel> mSlidePanel;
    // The panel this button drives; null until AttachPanel.
    TMainForm* mPanel = nullptr;
    // The first show has put the panel at its stored place: its bounds are worth storing.
    bool mPanelPlaced = false;
    // The size, in pixels, this button last gave the panel: another one after the user's
    // move or resize means the user resized it.
    SIZE mPanelSizeGiven{0, 0};
    // The DPI of the button's display: the system's until the window exists, then its own.
    int mDpi = Orvel::Common::kBaseDpi;
    bool mTopMostPaused = false;
    EdgeDropTarget mDropTarget;

    // ---- the pointer
    POINT mMouseDownPos{0, 0};
    POINT mLastDragPos{0, 0};
    // A left press on the button is under way; only it can become a drag.
    bool mIsPressed = false;
    bool mIsDragging = false;

    UpdateCheckCountdown mUpdateCheckCountdown;

    // ---- the hot key
    Forms::GlobalHotKey mHotKey;
    Forms::HotKey mRegisteredHotKey;
    // The combination last asked for, registered or refused.
    Forms::HotKey mWantedHotKey;
    // A new combination is registered, under the other of two ids, before the old one
    // ends, so that a refused one leaves the old one in place.
    int mHotKeyId = 1;
};
