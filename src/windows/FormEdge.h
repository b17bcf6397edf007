#pragma once
// The edge-button window: the small button hanging from the top edge of the screen and
// the program's main form, so closing it ends the program. It drives the panel window: a
// click slides the panel in or out, something dragged over the button brings it out, and
// the panel's requests (hide, stick, exit, close, moved, options) come back here. It keeps
// its own place and the panel's in the user settings and runs the slide, the top-most and
// the update timers. What it works with is made before it and handed to its constructor.

#include "forms/Form.h"
#include "forms/Screen.h"
#include "forms/Timer.h"
#include "windows/AdItem.h"
#include "windows/EdgeDropTarget.h"
#include "windows/SlideAnimationManager.h"
#include "windows/SlideWindows.h"
#include "windows/UpdateCheck.h"

#include <windows.h>

#include <boost/function.hpp>

#include <memory>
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

// True when a release at `cursor` after a press at `mouseDown` is a click, not a drag.
bool IsClick(POINT mouseDown, POINT cursor);

// One pointer move with the left button down after a press at `press`. While dragging,
// returns how far the button moves sideways (the x change since the last drag point) and
// takes the cursor as the new drag point. Otherwise starts a drag once the cursor is past
// the threshold from the press, so a click that jitters by a pixel or two stays a click
// (that move itself shifts nothing), and returns 0.
int DragStep(POINT press, POINT cursor, POINT& lastDragPos, bool& isDragging);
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

    // ---- state for tests to read
    const SlideAnimationManager& SlideAnimation() const { return mSlideAnimationManager; }
    bool IsDragging() const { return mIsDragging; }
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

    // ---- the panel's requests
    void ChangeStick(bool stick);
    void OnSlaveRequestToHide(void* sender, void* arg);
    void OnRequestExitApplication();
    void OnPanelShow();
    void OnPanelClose();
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
    EdgeDropTarget mDropTarget;

    // ---- the pointer
    POINT mMouseDownPos{0, 0};
    POINT mLastDragPos{0, 0};
    // A left press on the button is under way; only it can become a drag.
    bool mIsPressed = false;
    bool mIsDragging = false;

    UpdateCheckCountdown mUpdateCheckCountdown;
};
