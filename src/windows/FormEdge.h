#pragma once
// The edge-button window: the small button hanging from the top edge of the screen and
// the program's main form, so closing it ends the program. It owns the user settings,
// the configuration table, the localized texts, the OS strategies, the advertisement list
// and the slide animation, wires the panel window to them when it is first shown, and
// drives the slide, the top-most and the update timers.

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/UserSettings.h"
#include "forms/DropTarget.h"
#include "forms/Form.h"
#include "forms/Screen.h"
#include "forms/Timer.h"
#include "windows/AdItem.h"
#include "windows/SlideAnimationManager.h"
#include "windows/SlideWindows.h"
#include "windows/UpdateCheck.h"
#include "windows/VistaOrLaterSpecific.h"
#include "windows/WinXPSpecific.h"

#include <windows.h>
#include <ole2.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <boost/function.hpp>

#include <memory>
#include <string>
#include <vector>

class IOsSpecific;
class TMainForm;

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

class TEdgeForm : public Forms::Form, public Forms::DropTarget
{
public:
    // `dataFolder` empty: the documents folder + "\Pellora".
    explicit TEdgeForm(std::wstring dataFolder = std::wstring());
    // Writes the last lines of the run and closes the log.
    ~TEdgeForm() override;

    // ---- form components
    Forms::Timer mSlideAnimationTimer;
    Forms::Timer mCheckWindowTopMostTimer;
    Forms::Timer mCheckUpdateTimer;

    // ---- state and owned services
    SlideAnimationManager mSlideAnimationManager;
    POINT mMouseDownPos{0, 0};
    POINT mLastDragPos{0, 0};
    // A left press on the button is under way; only it can become a drag.
    bool mIsPressed = false;
    bool mIsDragging = false;
    std::wstring mDataFolder;
    ConfigItems mConfigItems;
    UserSettings mUserSettings;
    WinXPSpecific mXpSpecific;
    VistaOrLaterSpecific mVistaSpecific;
    IOsSpecific* mOsSpecific = nullptr;
    CultureManager mCultureManager;
    AdItemList mAdItems;
    Microsoft::WRL::ComPtr<IDataObject> mDragData;

    // The panel window this button drives; null: the program's MainForm at FormShow.
    TMainForm* mPanel = nullptr;
    UpdateCheckCountdown mUpdateCheckCountdown;

    // ---- seams for tests; each defaults to the real system call
    boost::function<POINT()> mCursorPos;
    boost::function<bool()> mIsLeftButtonDown;
    boost::function<int()> mToday;
    std::unique_ptr<IUpdateCheckUi> mUpdateCheckUi;
    boost::function<void(bool enable)> mUpdateRunEntry;
    boost::function<std::vector<Forms::Monitor>()> mMonitors;

    // ---- operations
    // Places the button at x `left` (the stored x at start) and its visible height on the
    // monitors there are now, and the panel with it; brings back what would be out of
    // reach and then slides the panel down on the button's monitor. True when it did.
    bool ApplyEdgePosition(int left);
    // The current button place and panel bounds into the user settings, then Save.
    void SaveSettings();
    // Paints the button in the colour of its setting.
    void ApplyButtonColor();
    void ChangeStick(bool stick);
    void OnSlaveRequestToHide(void* sender, void* arg);
    void OnRequestExitApplication();
    void OnUserSettingsFloatingButtonVisibleHeight(IUserSettings* sender, void* arg);
    void OnAutoStartEnabledChanged(IUserSettings* sender, void* arg);
    void TryCheckUpdate();
    void UpdateRegistryForAutoStart(bool enable);
    // The panel's Options and About commands: a dialog made for this one use.
    void ShowOptionsDialog(bool aboutPage);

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
    void ApplicationEvents1Deactivate();
    void mSlideAnimationTimerTimer(Forms::Timer& sender);
    void mCheckWindowTopMostTimerTimer(Forms::Timer& sender);
    void mCheckUpdateTimerTimer(Forms::Timer& sender);

    // ---- drop target (IDropTarget through Forms::DropTarget): something dragged over the
    // button brings the panel out
    void OnDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD& effect) override;
    void OnDragOver(DWORD keyState, POINTL point, DWORD& effect) override;
    void OnDragLeave() override;
    void OnDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD& effect) override;
    void AdjustDragImageEffect(DWORD& effect) override;
    void OnDragFailed() override;

    // The panel this button drives, or null before there is one.
    TMainForm* Panel() const;

private:
    // A shown window lies above the button in the z-order.
    bool IsBelowAVisibleWindow();
    // Ends the drop registration and forgets a drag under way.
    void RevokeDropTarget();
    void OnPanelShow();
    void OnPanelClose();
    void StorePlaces();
    void EndDrag();
    bool OnDisplayChange(Forms::Message& message);
    bool OnSettingChange(Forms::Message& message);
    bool OnCaptureChanged(Forms::Message& message);
    std::wstring SiteAddress() const;

    ControlSlideEdge mSlideEdge;
    std::unique_ptr<ControlSlidePanel> mSlidePanel;
    bool mPanelWired = false;
};

extern TEdgeForm* EdgeForm;
