// The edge button with a real panel window, real timers and a real Settings.ini in a
// folder of its own, both made from the parts the entry point makes. The pointer position
// and button state come through the window's seams, the mouse messages themselves go
// through the form library.

#include "windows/FormEdge.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/Startup.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "forms/IniFile.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "windows/FormMain.h"
#include "windows/OsSpecific.h"
#include "windows/VistaOrLaterSpecific.h"
#include "windows/WinXPSpecific.h"

#include "helpers/PanelTestAccess.h"
#include "LogLines.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
bool PumpUntil(const boost::function<bool()>& done, DWORD timeoutMs = 5000)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done())
            return true;
        if (::GetTickCount() - start >= timeoutMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms)
{
    PumpUntil([] { return false; }, ms);
}

// One tick of a timer, without waiting for it.
void Tick(Forms::Timer& timer)
{
    timer.OnTimer(timer);
}

// The parts the entry point makes before the windows, made the same way.
struct Parts
{
    explicit Parts(const std::wstring& folder)
    {
        Settings.SetFolder(folder);
        Settings.SetConfigItemList(&Config.mItems);
        Settings.Load();
        OsSpecific = SelectOsSpecific(ChooseOsStrategy(CurrentOsVersion()), Xp, Vista);
        Culture.DetectCulture();
        LoadCultureTexts(Culture, L"CultureText");
        LoadLinkAds(Culture, Ads);
    }

    ConfigItems Config;
    UserSettings Settings;
    WinXPSpecific Xp;
    VistaOrLaterSpecific Vista;
    IOsSpecific* OsSpecific = nullptr;
    CultureManager Culture;
    AdItemList Ads;
};

// Day serial of the first run written into the fixture's Settings.ini.
constexpr int kFirstRun = 40000;

class UpdateUiSpy : public IUpdateCheckUi
{
public:
    std::vector<std::wstring>* Tips;
    std::vector<std::wstring>* Urls;
    UpdateUiSpy(std::vector<std::wstring>* tips, std::vector<std::wstring>* urls)
        : Tips(tips)
        , Urls(urls)
    {}
    void ShowTip(const std::wstring& text, int, int) override { Tips->push_back(text); }
    void OpenUrl(const std::wstring& url) override { Urls->push_back(url); }
};

class EdgeWindow : public ::testing::Test
{
protected:
    std::filesystem::path Folder;
    std::unique_ptr<Parts> Made;
    std::optional<Startup::QueuedActivation> Activation;
    std::unique_ptr<TEdgeForm> Edge;
    std::unique_ptr<TMainForm> Panel;
    POINT Cursor{0, 0};
    bool LeftDown = false;
    std::vector<bool> RunEntryCalls;
    std::vector<std::wstring> Tips;
    std::vector<std::wstring> Urls;
    int Today = kFirstRun + 3;
    // When set, the monitors the button sees instead of the real ones.
    std::optional<std::vector<Forms::Monitor>> Monitors;

    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        Folder = std::filesystem::path(temp) / L"PelloraEdgeTest";
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        WriteSettings(333, 5);
    }

    // The fixture's Settings.ini with the button's x, its visible height and, when given,
    // the text of its colour; without `panelSize` the panel has no stored size (a first
    // start: the size follows the work area).
    void WriteSettings(int startX, int visibleHeight, const std::string& color = std::string(),
                       bool panelSize = true)
    {
        std::ofstream ini(Folder / L"Settings.ini", std::ios::binary | std::ios::trunc);
        ini << "[EdgeForm]\r\nVisbleHeight=" << visibleHeight << "\r\n"
            << "[StartButtonForm]\r\nStartButtonPos=" << PackPoint(startX, 500) << "\r\n"
            << (color.empty() ? std::string() : "Color=" + color + "\r\n")
            << "[MainForm]\r\nWindowPos=" << PackPoint(50, 40) << "\r\n"
            << (panelSize ? "WindowSize=" + std::to_string(PackPoint(600, 420)) + "\r\n" : std::string())
            << "IsAutoStartEnabled=1\r\n"
            << "[App]\r\nFirstRunDate=" << kFirstRun << "\r\nSiteAddress=https://updates.pellora.app/\r\n";
    }

    // As the program ends: the panel, the button, then the parts.
    void TearDown() override
    {
        Panel.reset();
        Edge.reset();
        Activation.reset();
        Made.reset();
        std::filesystem::remove_all(Folder);
    }

    // Builds both windows the way the entry point does and shows the button.
    void Start()
    {
        Create();
        Edge->Show();
    }

    // Both windows as Start makes them, the button not yet shown.
    void Create()
    {
        Forms::Application& application = Forms::Application::Instance();
        application.Initialize();
        Made = std::make_unique<Parts>(Folder.wstring());
        Activation.emplace(application);
        Edge = std::make_unique<TEdgeForm>(application, Made->Settings, Made->Config, Made->Culture,
                                           Made->Ads, Made->OsSpecific, Folder.wstring());
        Edge->mCursorPos = [this] { return Cursor; };
        Edge->mIsLeftButtonDown = [this] { return LeftDown; };
        Edge->mToday = [this] { return Today; };
        Edge->mUpdateRunEntry = [this](bool enable) { RunEntryCalls.push_back(enable); };
        Edge->mUpdateCheckUi = std::make_unique<UpdateUiSpy>(&Tips, &Urls);
        if (Monitors)
            Edge->mMonitors = [this] { return *Monitors; };
        Edge->AfterConstruction();
        Panel = std::make_unique<TMainForm>(Made->Settings, Made->Config, Made->Culture, Made->Ads,
                                            Folder.wstring(), Made->OsSpecific);
        Panel->AfterConstruction();
        Edge->AttachPanel(*Panel);
    }

    bool SlideEnds()
    {
        return PumpUntil([this] { return !Edge->mSlideAnimationTimer.Enabled(); });
    }

    int HiddenTop() const { return -Panel->Height() - 10; }

    // A press and a release on the button, the pointer at the given screen points.
    void PressAndRelease(POINT press, POINT release)
    {
        Cursor = press;
        LeftDown = true;
        Edge->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 70));
        Cursor = release;
        LeftDown = false;
        Edge->Perform(WM_LBUTTONUP, 0, MAKELPARAM(50, 70));
    }

    // A press, moves with the button down to each x (y 2), and a release.
    void Drag(int pressX, const std::vector<int>& xs)
    {
        Cursor = {pressX, 2};
        LeftDown = true;
        Edge->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 74));
        for (int x : xs) {
            Cursor = {x, 2};
            Edge->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 74));
        }
        LeftDown = false;
        Edge->Perform(WM_LBUTTONUP, 0, MAKELPARAM(50, 74));
    }

    std::wstring IniValue(const wchar_t* section, const wchar_t* key)
    {
        Forms::IniFile ini((Folder / L"Settings.ini").wstring());
        return ini.ReadString(section, key, L"<missing>");
    }
};

TEST(EdgePointerRules, AClickIsAReleaseWithinTwoPixelsOfThePress)
{
    struct Case
    {
        POINT Release;
        bool Click;
    };
    const POINT press{400, 3};
    const std::vector<Case> cases = {
        {{400, 3}, true},  {{402, 1}, true},  {{398, 5}, true},  {{403, 3}, false},
        {{400, 6}, false}, {{397, 3}, false}, {{400, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Release.x << "," << c.Release.y);
        EXPECT_EQ(EdgePointer::IsClick(press, c.Release), c.Click);
    }
}

TEST(EdgePointerRules, ADragStartsPastFourPixelsFromThePressAndMovesOnlyByX)
{
    const POINT press{400, 3};
    POINT last = press;
    bool dragging = false;
    // Within 4 pixels of the press: nothing starts.
    EXPECT_EQ(EdgePointer::DragStep(press, {404, -1}, last, dragging), 0);
    EXPECT_FALSE(dragging);
    // Past it: the drag starts, this move itself shifts nothing.
    EXPECT_EQ(EdgePointer::DragStep(press, {405, 3}, last, dragging), 0);
    EXPECT_TRUE(dragging);
    EXPECT_EQ(last.x, 405);
    // While dragging every x change counts, y changes do not.
    EXPECT_EQ(EdgePointer::DragStep(press, {406, 3}, last, dragging), 1);
    EXPECT_EQ(EdgePointer::DragStep(press, {426, 40}, last, dragging), 20);
    EXPECT_EQ(EdgePointer::DragStep(press, {416, 40}, last, dragging), -10);
    EXPECT_EQ(last.x, 416);
    EXPECT_EQ(last.y, 40);
}

TEST(EdgePointerRules, AJitteringClickIsNoDragWhereverTheLastDragEnded)
{
    // The last drag ended far away; a new press jitters by up to 4 pixels.
    struct Case
    {
        POINT Move;
        bool Drags;
    };
    const POINT press{700, 2};
    const std::vector<Case> cases = {
        {{701, 2}, false}, {{702, 4}, false}, {{696, 6}, false}, {{704, -2}, false},
        {{705, 2}, true},  {{700, 7}, true},  {{695, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Move.x << "," << c.Move.y);
        POINT last{100, 40};
        bool dragging = false;
        EXPECT_EQ(EdgePointer::DragStep(press, c.Move, last, dragging), 0);
        EXPECT_EQ(dragging, c.Drags);
    }
}

TEST_F(EdgeWindow, StartsHangingFromTheTopWithFiveRowsAndWiresThePanel)
{
    Start();
    EXPECT_EQ(Edge->Width(), 100);
    EXPECT_EQ(Edge->Height(), 77);
    EXPECT_EQ(Edge->Top(), -72);
    EXPECT_EQ(Edge->Left(), 333);
    RECT onScreen{};
    ::GetWindowRect(Edge->Handle(), &onScreen);
    EXPECT_EQ(onScreen.top, -72);
    EXPECT_EQ(onScreen.bottom, 5);

    const LONG exStyle = ::GetWindowLongW(Edge->Handle(), GWL_EXSTYLE);
    EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0);
    EXPECT_NE(exStyle & WS_EX_TOPMOST, 0);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(Edge->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 180);

    // Rounded corners: the corner pixel is cut away, the middle is not.
    Orvel::Common::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(::GetWindowRgn(Edge->Handle(), region.get()), ERROR);
    EXPECT_FALSE(::PtInRegion(region.get(), 0, 0));
    EXPECT_FALSE(::PtInRegion(region.get(), 99, 76));
    EXPECT_TRUE(::PtInRegion(region.get(), 50, 38));
    // The lowest row and the last column are kept whole but for the corners: the five
    // rows at the top of the screen all show.
    for (int y = 72; y < 77; ++y)
        EXPECT_TRUE(::PtInRegion(region.get(), 50, y)) << "row " << y;
    EXPECT_TRUE(::PtInRegion(region.get(), 99, 38));

    EXPECT_NE(Made->OsSpecific, nullptr); // this system is Vista or later
    ASSERT_FALSE(Made->Ads.empty());
    // The panel's commands that no other test here runs reach the button too.
    EXPECT_TRUE(Panel->mShowOptionsDialog);
    EXPECT_TRUE(Panel->mOnShow);
    EXPECT_EQ(::GetWindow(Panel->Handle(), GW_OWNER), Forms::Application::Instance().Handle());
    EXPECT_TRUE(Panel->Visible());
    EXPECT_EQ(Panel->Left(), 50);
    EXPECT_EQ(Panel->Width(), 600);
    EXPECT_EQ(Panel->Height(), 420);
    EXPECT_EQ(RunEntryCalls, std::vector<bool>{true});
    EXPECT_TRUE(Edge->mCheckWindowTopMostTimer.Enabled());
    EXPECT_TRUE(Edge->mCheckUpdateTimer.Enabled());

    // Right after start-up the panel slides up out of sight and shows the day's ad.
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
    EXPECT_EQ(Panel->Top(), HiddenTop());
    EXPECT_FALSE(Panel->Enabled());
    const std::size_t ad = static_cast<std::size_t>(Today) % Made->Ads.size();
    EXPECT_EQ(PanelTestAccess(*Panel).LinkLabel().Caption(), Made->Ads[ad].Text);
}

TEST_F(EdgeWindow, TheButtonLeavesNoHandlerInThePartsThatOutliveIt)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    Forms::Application& application = Forms::Application::Instance();
    EXPECT_TRUE(application.OnDeactivate);
    EXPECT_FALSE(Made->Settings.FloatingButtonVisibleHeightChanged.mDelegates.empty());
    EXPECT_FALSE(Made->Settings.AutoStartEnabledChanged.mDelegates.empty());

    Panel.reset();
    Edge.reset();
    EXPECT_FALSE(application.OnDeactivate);
    EXPECT_TRUE(Made->Settings.FloatingButtonVisibleHeightChanged.mDelegates.empty());
    EXPECT_TRUE(Made->Settings.AutoStartEnabledChanged.mDelegates.empty());
}

TEST_F(EdgeWindow, AClickTogglesThePanelAndASlipOfThreePixelsDoesNot)
{
    Start();
    ASSERT_TRUE(SlideEnds());

    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
    EXPECT_EQ(Panel->Top(), 5); // right under the button's lowest row
    EXPECT_TRUE(Panel->Enabled());

    PressAndRelease({380, 2}, {383, 2});
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    PressAndRelease({380, 2}, {380, 5});
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    EXPECT_EQ(Panel->Top(), 5);

    PressAndRelease({380, 2}, {381, 0});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
    EXPECT_EQ(Panel->Top(), HiddenTop());
}

TEST_F(EdgeWindow, ThePanelsHideRequestAndDeactivationHideItUnlessItIsStuck)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());

    // Stuck through the panel's stick callback: neither trigger hides it.
    Panel->mOnStickChanged(true);
    Panel->mRequestToHide.Fire(Panel.get(), nullptr);
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    ::SendMessageW(Forms::Application::Instance().Handle(), WM_ACTIVATEAPP, FALSE, 0);
    PumpFor(100);
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    EXPECT_EQ(Panel->Top(), 5);

    Panel->mOnStickChanged(false);
    Panel->mRequestToHide.Fire(Panel.get(), nullptr);
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Panel->Top(), HiddenTop());

    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    // Losing activation to another program goes through the application window's queue.
    ::SendMessageW(Forms::Application::Instance().Handle(), WM_ACTIVATEAPP, FALSE, 0);
    ASSERT_TRUE(PumpUntil([this] { return Edge->mSlideAnimationTimer.Enabled(); }, 2000));
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
}

TEST_F(EdgeWindow, AStuckPanelStillHidesOnTheButtonsClick)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    Panel->mOnStickChanged(true);
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
}

TEST_F(EdgeWindow, DraggingMovesTheButtonOnlySideways)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    const int left = Edge->Left();
    Cursor = {380, 2};
    LeftDown = true;
    Edge->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(47, 74));
    // The first move past the threshold starts the drag without moving.
    Cursor = {390, 3};
    Edge->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(57, 75));
    EXPECT_EQ(Edge->Left(), left);
    Cursor = {450, 40};
    Edge->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(57, 75));
    EXPECT_EQ(Edge->Left(), left + 60);
    Cursor = {430, 60};
    Edge->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(57, 75));
    EXPECT_EQ(Edge->Left(), left + 40);
    EXPECT_EQ(Edge->Top(), -72);
    LeftDown = false;
    Edge->Perform(WM_LBUTTONUP, 0, MAKELPARAM(57, 75));
    EXPECT_FALSE(Edge->IsDragging());
    // A drag is not a click.
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    // Moves without the button do nothing.
    Cursor = {600, 2};
    Edge->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(57, 75));
    EXPECT_EQ(Edge->Left(), left + 40);

    // Closing stores x with y 500, the panel's bounds, and saves.
    Panel->SetBounds(70, HiddenTop(), 640, 420);
    EXPECT_TRUE(Edge->CloseQuery());
    EXPECT_EQ(IniValue(L"StartButtonForm", L"StartButtonPos"), std::to_wstring(PackPoint(left + 40, 500)));
    EXPECT_EQ(IniValue(L"MainForm", L"WindowPos"), std::to_wstring(PackPoint(70, HiddenTop())));
    EXPECT_EQ(IniValue(L"MainForm", L"WindowSize"), std::to_wstring(PackPoint(640, 420)));
    // Both saves, at the drag's end and at closing, told the Run entry to follow the setting.
    EXPECT_EQ(RunEntryCalls, (std::vector<bool>{true, true, true}));
}

TEST_F(EdgeWindow, PointingMakesTheButtonOpaque)
{
    Start();
    Edge->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(50, 74));
    BYTE alpha = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(Edge->Handle(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 255);
    Edge->Perform(WM_MOUSELEAVE, 0, 0);
    ASSERT_TRUE(::GetLayeredWindowAttributes(Edge->Handle(), nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 180);
}

TEST_F(EdgeWindow, SavingANewHeightMovesTheButtonAtOnceAndUpdatesTheRunEntry)
{
    Start();
    Made->Settings.SetFloatingButtonVisibleHeight(30);
    Made->Settings.SetAutoStartEnabled(false);
    Made->Settings.Save();
    EXPECT_EQ(Edge->Top(), 30 - 77);
    EXPECT_EQ(RunEntryCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(IniValue(L"EdgeForm", L"VisbleHeight"), L"30");

    // The slide then ends under the moved button.
    ASSERT_TRUE(SlideEnds());
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Panel->Top(), 30);
}

TEST_F(EdgeWindow, ADragOverTheButtonBringsAHiddenPanelOutUnlessItIsStuck)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    EdgeDropTarget& dropTarget = Edge->DropTarget();
    IDropTarget* target = nullptr;
    ASSERT_EQ(dropTarget.QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&target)), S_OK);
    ASSERT_EQ(target, static_cast<IDropTarget*>(&dropTarget));
    IUnknown* unknown = nullptr;
    EXPECT_EQ(dropTarget.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(target));
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(dropTarget.QueryInterface(IID_IDataObject, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    unknown->Release();

    Panel->mOnStickChanged(true);
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(nullptr, 0, POINTL{380, 2}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    EXPECT_EQ(target->DragLeave(), S_OK);

    Panel->mOnStickChanged(false);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(nullptr, 0, POINTL{380, 2}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
    EXPECT_EQ(Panel->Top(), 5);

    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->Drop(nullptr, 0, POINTL{380, 2}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    target->Release();
}

TEST_F(EdgeWindow, TheUpdateCheckWaitsElevenTicksAndAHiddenPanelAndRunsOnce)
{
    Today = kFirstRun + 29;
    Start();
    ASSERT_TRUE(SlideEnds());
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());

    for (int tick = 1; tick <= 12; ++tick)
        Tick(Edge->mCheckUpdateTimer);
    EXPECT_TRUE(Tips.empty()) << "the panel is out";
    EXPECT_TRUE(Edge->mCheckUpdateTimer.Enabled());

    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    Tick(Edge->mCheckUpdateTimer);
    ASSERT_EQ(Tips.size(), 1u);
    EXPECT_EQ(Tips[0], Made->Culture.GetText(L"App_DoYouWantToCheckUpdate"));
    ASSERT_EQ(Urls.size(), 1u);
    EXPECT_EQ(Urls[0], L"https://updates.pellora.app/Pellora/CheckUpdate.php?v=" + ProgramVersionText());
    EXPECT_FALSE(Edge->mCheckUpdateTimer.Enabled());

    Tick(Edge->mCheckUpdateTimer);
    EXPECT_EQ(Tips.size(), 1u);
}

TEST_F(EdgeWindow, NoUpdateTipOnOtherDays)
{
    Today = kFirstRun + 28;
    Start();
    ASSERT_TRUE(SlideEnds());
    for (int tick = 1; tick <= 11; ++tick)
        Tick(Edge->mCheckUpdateTimer);
    EXPECT_TRUE(Tips.empty());
    EXPECT_TRUE(Urls.empty());
    // The check ran (and found no update day): the timer stays stopped.
    EXPECT_FALSE(Edge->mCheckUpdateTimer.Enabled());
}

TEST_F(EdgeWindow, ExitThroughThePanelClosesTheButton)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    bool queried = false;
    const Forms::CloseQueryEvent closeQuery = Edge->OnCloseQuery;
    Edge->OnCloseQuery = [&](Forms::Control& sender, bool& canClose) {
        queried = true;
        closeQuery(sender, canClose);
    };
    Edge->SetLeft(222);
    Panel->mOnRequestExitApplication();
    EXPECT_TRUE(queried);
    EXPECT_FALSE(Edge->Visible());
    EXPECT_EQ(IniValue(L"StartButtonForm", L"StartButtonPos"), std::to_wstring(PackPoint(222, 500)));
}

Forms::Monitor MonitorAt(int left, int top, int width, int height)
{
    Forms::Monitor m;
    m.Bounds = RECT{left, top, left + width, top + height};
    m.WorkArea = RECT{left, top, left + width, top + height - 30};
    return m;
}

TEST_F(EdgeWindow, AClickThatJittersAfterAnEarlierDragStillTogglesAndLeavesTheButton)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    // An earlier drag ends 60 pixels to the right of where the next press lands.
    Drag(380, {390, 440});
    ASSERT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    const int left = Edge->Left();

    Cursor = {380, 2};
    LeftDown = true;
    Edge->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 74));
    for (const POINT jitter : {POINT{381, 2}, POINT{382, 3}, POINT{381, 2}}) {
        Cursor = jitter;
        Edge->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 74));
    }
    EXPECT_FALSE(Edge->IsDragging());
    LeftDown = false;
    Edge->Perform(WM_LBUTTONUP, 0, MAKELPARAM(50, 74));
    EXPECT_EQ(Edge->Left(), left);
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
}

TEST_F(EdgeWindow, MovesWithoutAPressOnTheButtonDoNotDragIt)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    const int left = Edge->Left();
    // The button went down somewhere else and the pointer comes over the button.
    LeftDown = true;
    for (int x : {380, 390, 450}) {
        Cursor = {x, 2};
        Edge->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 74));
    }
    EXPECT_EQ(Edge->Left(), left);
    EXPECT_FALSE(Edge->IsDragging());
}

TEST_F(EdgeWindow, TheEndOfADragSavesTheButtonsPlaceAndThePanelsBounds)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    const std::wstring before = IniValue(L"StartButtonForm", L"StartButtonPos");
    Panel->SetBounds(70, HiddenTop(), 640, 420);

    // Not on every move: only the release writes.
    Cursor = {380, 2};
    LeftDown = true;
    Edge->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 74));
    for (int x : {390, 420, 450}) {
        Cursor = {x, 2};
        Edge->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 74));
    }
    EXPECT_EQ(IniValue(L"StartButtonForm", L"StartButtonPos"), before);
    LeftDown = false;
    Edge->Perform(WM_LBUTTONUP, 0, MAKELPARAM(50, 74));
    EXPECT_EQ(Edge->Left(), 333 + 60);
    EXPECT_EQ(IniValue(L"StartButtonForm", L"StartButtonPos"), std::to_wstring(PackPoint(393, 500)));
    EXPECT_EQ(IniValue(L"MainForm", L"WindowPos"), std::to_wstring(PackPoint(70, HiddenTop())));
    EXPECT_EQ(IniValue(L"MainForm", L"WindowSize"), std::to_wstring(PackPoint(640, 420)));

    // A plain click writes nothing.
    Edge->SetLeft(500);
    PressAndRelease({550, 2}, {550, 2});
    EXPECT_EQ(IniValue(L"StartButtonForm", L"StartButtonPos"), std::to_wstring(PackPoint(393, 500)));
}

TEST_F(EdgeWindow, AMoveOrResizeOfThePanelSavesItsBoundsAndTheButtonsPlace)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    Edge->SetLeft(250);
    Panel->SetBounds(80, 5, 700, 450);
    Panel->Perform(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(IniValue(L"MainForm", L"WindowPos"), std::to_wstring(PackPoint(80, 5)));
    EXPECT_EQ(IniValue(L"MainForm", L"WindowSize"), std::to_wstring(PackPoint(700, 450)));
    EXPECT_EQ(IniValue(L"StartButtonForm", L"StartButtonPos"), std::to_wstring(PackPoint(250, 500)));
}

TEST_F(EdgeWindow, ClosingTheShownPanelSlidesItUpAndTheButtonBringsItBack)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    // Stuck panels slide up too: the user asked for it to go.
    Panel->mOnStickChanged(true);

    // Alt+F4 reaches the window as the system menu's close command.
    ::SendMessageW(Panel->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
    EXPECT_EQ(Panel->Top(), HiddenTop());
    EXPECT_TRUE(Panel->Visible()) << "a hidden window would never come back";
    EXPECT_TRUE(Edge->Visible());

    // Closing it while hidden does not bring it out.
    ::SendMessageW(Panel->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());

    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
    EXPECT_EQ(Panel->Top(), 5);
    EXPECT_TRUE(Panel->Visible());
}

TEST_F(EdgeWindow, AButtonStoredOffEveryScreenComesBackAndThePanelSlidesDownUnderIt)
{
    Monitors = std::vector<Forms::Monitor>{MonitorAt(0, 0, 1280, 800)};
    WriteSettings(4000, 5);
    Start();
    EXPECT_EQ(Edge->Left(), 1180);
    EXPECT_EQ(Edge->Top(), -72);
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
    EXPECT_EQ(Panel->Top(), 5);
    EXPECT_EQ(Panel->Left(), 50) << "the panel fits on the monitor where it was";
    EXPECT_TRUE(Panel->Enabled());

    // The next save keeps the new place.
    Edge->SaveSettings();
    EXPECT_EQ(IniValue(L"StartButtonForm", L"StartButtonPos"), std::to_wstring(PackPoint(1180, 500)));
}

TEST_F(EdgeWindow, AButtonPartlyOnTheScreenStaysAndATallVisibleHeightIsClamped)
{
    Monitors = std::vector<Forms::Monitor>{MonitorAt(0, 0, 1280, 800)};
    WriteSettings(1250, 300);
    Start();
    EXPECT_EQ(Edge->Left(), 1250);
    EXPECT_EQ(Edge->Top(), 0);
    // An ordinary start: the panel slides up out of sight, under the whole button.
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
    PressAndRelease({1260, 40}, {1260, 40});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Panel->Top(), 77);
}

TEST_F(EdgeWindow, ADisplayChangeBringsTheButtonAndThePanelOntoTheMonitorsLeft)
{
    Monitors = std::vector<Forms::Monitor>{MonitorAt(0, 0, 1280, 800), MonitorAt(1280, 0, 1920, 1080)};
    Start();
    ASSERT_TRUE(SlideEnds());
    // The user keeps both windows on the second monitor.
    Edge->SetLeft(2000);
    Panel->SetLeft(1600);

    // A work-area change on the same monitors moves nothing.
    ::SendMessageW(Edge->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(Edge->Left(), 2000);
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());

    // The second monitor is unplugged.
    Monitors->pop_back();
    ::SendMessageW(Edge->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
    EXPECT_EQ(Edge->Left(), 1180);
    EXPECT_EQ(Panel->Left(), 1280 - 600);
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
    EXPECT_EQ(Panel->Top(), 5);

    // Other setting changes are no display change.
    Edge->SetLeft(5000);
    ::SendMessageW(Edge->Handle(), WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0);
    EXPECT_EQ(Edge->Left(), 5000);
    ::SendMessageW(Edge->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(Edge->Left(), 1180);
}

// The colour the button's face is painted in, read back from its background paint into a
// bitmap (the window is not double-buffered: the system's erase paints the face).
COLORREF PaintedColor(Forms::Form& control)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, control.Width(), control.Height());
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    control.PaintBackground(dc, control.ClientRect());
    const COLORREF color = ::GetPixel(dc, 50, 40);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return color;
}

TEST_F(EdgeWindow, TheButtonIsPaintedInItsStoredColourAndFollowsASave)
{
    struct Case
    {
        const char* Stored;
        COLORREF Painted;
    };
    const std::vector<Case> cases = {
        {"255", RGB(255, 0, 0)},        {"65535", RGB(255, 255, 0)}, {"-5", RGB(255, 255, 0)},
        {"16777216", RGB(255, 255, 0)}, {"green", RGB(255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        TearDown();
        SetUp();
        WriteSettings(333, 5, c.Stored);
        Start();
        EXPECT_EQ(Edge->Color(), c.Painted);
        EXPECT_EQ(PaintedColor(*Edge), c.Painted);
    }

    // A colour stored by the options dialog shows with its save.
    Made->Config.mFloatingButtonColor.mValue = static_cast<int>(RGB(20, 140, 60));
    Edge->SaveSettings();
    EXPECT_EQ(PaintedColor(*Edge), RGB(20, 140, 60));
    // And the window on the screen is repainted in it, not only its next paint.
    ::UpdateWindow(Edge->Handle());
    HDC windowDc = ::GetDC(Edge->Handle());
    EXPECT_EQ(::GetPixel(windowDc, 50, 74), RGB(20, 140, 60));
    ::ReleaseDC(Edge->Handle(), windowDc);
    EXPECT_EQ(IniValue(L"StartButtonForm", L"Color"), std::to_wstring(RGB(20, 140, 60)));
}
}

namespace {
TEST_F(EdgeWindow, OnlyTheLeftButtonPressesThePanelAndAnotherWindowTakingThePointerEndsThePress)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    int menus = 0;
    Panel->mPopupMenuAt = [&menus](Forms::PopupMenu&, POINT) { ++menus; };

    // A right click alone is no press.
    Panel->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 300));
    EXPECT_FALSE(PanelTestAccess(*Panel).IsPressed());
    Panel->Perform(WM_RBUTTONUP, 0, MAKELPARAM(300, 300));

    // A right click during a left press does not end it.
    Panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
    EXPECT_TRUE(PanelTestAccess(*Panel).IsPressed());
    Panel->Perform(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(300, 300));
    Panel->Perform(WM_RBUTTONUP, MK_LBUTTON, MAKELPARAM(300, 300));
    EXPECT_TRUE(PanelTestAccess(*Panel).IsPressed());
    EXPECT_GE(menus, 1) << "the right clicks did not reach the panel";

    // Another window takes the pointer: the press is over.
    ::SetCapture(Edge->Handle());
    EXPECT_FALSE(PanelTestAccess(*Panel).IsPressed());
    ::ReleaseCapture();
}
}

namespace {
// A plain window made after the button, away from it; "STATIC" needs no class of its own.
Orvel::Common::UniqueWindow MakeLaterWindow(bool topMost, bool visible)
{
    HWND window =
        ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | (topMost ? WS_EX_TOPMOST : 0), L"STATIC",
                          L"later", WS_POPUP, 700, 300, 80, 60, nullptr, nullptr, nullptr, nullptr);
    if (window != nullptr && visible)
        ::ShowWindow(window, SW_SHOWNOACTIVATE);
    return Orvel::Common::UniqueWindow(window);
}

// True when `lower` comes after `upper` in the z-order of top-level windows.
bool IsAbove(HWND upper, HWND lower)
{
    for (HWND next = ::GetWindow(upper, GW_HWNDNEXT); next != nullptr;
         next = ::GetWindow(next, GW_HWNDNEXT)) {
        if (next == lower)
            return true;
    }
    return false;
}
} // namespace

TEST_F(EdgeWindow, TheTopMostTickBringsTheButtonBackAboveALaterTopMostWindow)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    // The test ticks by hand.
    Edge->mCheckWindowTopMostTimer.SetEnabled(false);
    Orvel::Common::UniqueWindow later = MakeLaterWindow(true, true);
    ASSERT_NE(later.get(), nullptr);
    ASSERT_TRUE(IsAbove(later.get(), Edge->Handle())) << "a later top-most window starts above the button";

    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_TRUE(IsAbove(Edge->Handle(), later.get()));
    EXPECT_NE(::GetWindowLongW(Edge->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(::GetWindowLongW(later.get(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0)
        << "the other window stays top-most";
    for (HWND above = ::GetWindow(Edge->Handle(), GW_HWNDPREV); above != nullptr;
         above = ::GetWindow(above, GW_HWNDPREV))
        EXPECT_FALSE(::IsWindowVisible(above)) << "a shown window is still above the button";

    // It also comes back the second time, as the other window is raised again.
    ::SetWindowPos(later.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(IsAbove(later.get(), Edge->Handle()));
    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_TRUE(IsAbove(Edge->Handle(), later.get()));
}

TEST_F(EdgeWindow, ATopMostTickMovesNothingWhenNoShownWindowIsAboveTheButton)
{
    struct Case
    {
        const char* name;
        bool makeWindow;
        bool topMost;
        bool visible;
    };
    const Case cases[] = {
        {"nothing made after the button", false, false, false},
        {"a hidden top-most window above it", true, true, false},
        {"a shown normal window, below the top-most band", true, false, true},
    };
    Start();
    ASSERT_TRUE(SlideEnds());
    Edge->mCheckWindowTopMostTimer.SetEnabled(false);
    int moves = 0;
    Edge->HookMessage(WM_WINDOWPOSCHANGING, [&moves](Forms::Message&) {
        ++moves;
        return false;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvel::Common::UniqueWindow later;
        if (c.makeWindow) {
            later = MakeLaterWindow(c.topMost, c.visible);
            ASSERT_NE(later.get(), nullptr);
        }
        const HWND aboveBefore = ::GetWindow(Edge->Handle(), GW_HWNDPREV);
        const HWND belowBefore = ::GetWindow(Edge->Handle(), GW_HWNDNEXT);
        moves = 0;
        Tick(Edge->mCheckWindowTopMostTimer);
        PumpFor(50);
        EXPECT_EQ(moves, 0);
        EXPECT_EQ(::GetWindow(Edge->Handle(), GW_HWNDPREV), aboveBefore);
        EXPECT_EQ(::GetWindow(Edge->Handle(), GW_HWNDNEXT), belowBefore);
        EXPECT_NE(::GetWindowLongW(Edge->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    }
}

TEST_F(EdgeWindow, TheStartSlideDoesNotRepaintThePanelAtEveryStep)
{
    Create();
    // Paints that draw something, with the panel's top at the time (Wine also sends one
    // with an empty update rectangle after a move that shrinks the panel's visible part).
    std::vector<int> paintTops;
    std::string trace;
    Panel->HookMessage(WM_PAINT, [this, &paintTops, &trace](Forms::Message&) {
        RECT update{};
        if (::GetUpdateRect(Panel->Handle(), &update, FALSE) && !::IsRectEmpty(&update))
            paintTops.push_back(Panel->Top());
        trace += " top " + std::to_string(Panel->Top()) + " rect " + std::to_string(update.left) + "," +
                 std::to_string(update.top) + "-" + std::to_string(update.right) + "," +
                 std::to_string(update.bottom) + (Panel->Enabled() ? " enabled;" : " disabled;");
        return false;
    });
    const boost::function<void(Forms::Timer&)> tick = Edge->mSlideAnimationTimer.OnTimer;
    Edge->mSlideAnimationTimer.OnTimer = [this, &trace, tick](Forms::Timer& timer) {
        trace += " tick from " + std::to_string(Panel->Top()) + ";";
        tick(timer);
    };
    Edge->Show();
    ASSERT_TRUE(SlideEnds());
    PumpFor(200);

    // The 420-pixel panel at y 40 slides up in two steps to its hidden place. The first
    // paint shows it; a moved window keeps its content, so of the steps at most the one
    // that disables the panel repaints it.
    ASSERT_FALSE(paintTops.empty());
    EXPECT_EQ(paintTops.front(), 40);
    EXPECT_LE(paintTops.size(), 2u) << trace;
}

// ======================================================================== scaling

TEST(EdgeButtonMetrics, EverySizeOfTheButtonGrowsWithTheScaling)
{
    struct Case
    {
        int Dpi;
        EdgeButton::Metrics Expected;
    };
    // Rounded to the nearest pixel, halves away from zero.
    const std::vector<Case> cases = {
        {96, {100, 77, -11, 3, 4, 2}},
        {120, {125, 96, -14, 4, 5, 3}},
        {144, {150, 116, -17, 5, 6, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Dpi);
        const EdgeButton::Metrics m = EdgeButton::ScaledMetrics(Orvel::Common::DpiScale(c.Dpi));
        EXPECT_EQ(m.ClientWidth, c.Expected.ClientWidth);
        EXPECT_EQ(m.ClientHeight, c.Expected.ClientHeight);
        EXPECT_EQ(m.FontHeight, c.Expected.FontHeight);
        EXPECT_EQ(m.CornerEllipse, c.Expected.CornerEllipse);
        EXPECT_EQ(m.DragThreshold, c.Expected.DragThreshold);
        EXPECT_EQ(m.ClickTolerance, c.Expected.ClickTolerance);
    }
}

TEST(EdgePointerRules, TheClickAndDragDistancesAreThoseOfTheScaling)
{
    const POINT press{400, 3};
    const EdgeButton::Metrics at144 = EdgeButton::ScaledMetrics(Orvel::Common::DpiScale(144));
    EXPECT_TRUE(EdgePointer::IsClick(press, {403, 0}, at144.ClickTolerance));
    EXPECT_FALSE(EdgePointer::IsClick(press, {404, 3}, at144.ClickTolerance));
    POINT last = press;
    bool dragging = false;
    EdgePointer::DragStep(press, {406, 3}, last, dragging, at144.DragThreshold);
    EXPECT_FALSE(dragging);
    EdgePointer::DragStep(press, {407, 3}, last, dragging, at144.DragThreshold);
    EXPECT_TRUE(dragging);
}

namespace {
// The message a window gets when it lands on a display of another scaling.
void SendDpiChanged(HWND window, int dpi)
{
    RECT suggested{0, 0, 10, 10};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}
}

TEST_F(EdgeWindow, OnADisplayOfAnotherScalingTheButtonAndThePanelAreScaledAndTheFileKeepsItsNumbers)
{
    struct Case
    {
        int Dpi;
        int Width;
        int Height;
        int VisibleRows;
        int PanelWidth;
        int PanelHeight;
    };
    const std::vector<Case> cases = {
        {120, 125, 96, 6, 750, 525},
        {144, 150, 116, 8, 900, 630},
        {96, 100, 77, 5, 600, 420},
    };
    Monitors = std::vector<Forms::Monitor>{MonitorAt(0, 0, 1280, 800)};
    Start();
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->Scale().Dpi(), 96);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Dpi);
        SendDpiChanged(Edge->Handle(), c.Dpi);
        EXPECT_EQ(Edge->Scale().Dpi(), c.Dpi);
        // Resized and hanging from the top at its x, the system's suggestion ignored.
        EXPECT_EQ(Edge->Width(), c.Width);
        EXPECT_EQ(Edge->Height(), c.Height);
        EXPECT_EQ(Edge->Left(), 333);
        EXPECT_EQ(Edge->Top(), c.VisibleRows - c.Height);
        EXPECT_EQ(Edge->Font().Height, EdgeButton::ScaledMetrics(Edge->Scale()).FontHeight);
        Orvel::Common::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(::GetWindowRgn(Edge->Handle(), region.get()), ERROR);
        EXPECT_TRUE(::PtInRegion(region.get(), c.Width - 1, c.Height / 2)) << "the shape is the new size";
        EXPECT_TRUE(::PtInRegion(region.get(), c.Width / 2, c.Height - 1));
        EXPECT_FALSE(::PtInRegion(region.get(), 0, 0));

        // The panel keeps its size in 96-DPI units and stays out of sight.
        EXPECT_EQ(Panel->Width(), c.PanelWidth);
        EXPECT_EQ(Panel->Height(), c.PanelHeight);
        EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
        EXPECT_EQ(Panel->Top(), HiddenTop());
        EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());

        // It comes out right under the button's visible rows and goes again.
        PressAndRelease({380, 2}, {380, 2});
        ASSERT_TRUE(SlideEnds());
        EXPECT_EQ(Panel->Top(), c.VisibleRows);
        PressAndRelease({380, 2}, {380, 2});
        ASSERT_TRUE(SlideEnds());

        // The settings file holds the same numbers at every scaling.
        Edge->SaveSettings();
        EXPECT_EQ(IniValue(L"EdgeForm", L"VisbleHeight"), L"5");
        EXPECT_EQ(IniValue(L"MainForm", L"WindowSize"), std::to_wstring(PackPoint(600, 420)));
        EXPECT_EQ(IniValue(L"StartButtonForm", L"StartButtonPos"), std::to_wstring(PackPoint(333, 500)));
    }
}

TEST_F(EdgeWindow, APanelScaledByItsOwnDpiMessageFirstIsNotScaledTwice)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    // Both windows land on a display at 150 %; the panel hears of it first and takes the
    // system's suggested size.
    Panel->SetBounds(Panel->Left(), Panel->Top(), 900, 630);
    SendDpiChanged(Edge->Handle(), 144);
    EXPECT_EQ(Panel->Width(), 900);
    EXPECT_EQ(Panel->Height(), 630);
    EXPECT_EQ(Panel->Top(), HiddenTop()) << "no row of the taller panel shows";
    Edge->SaveSettings();
    EXPECT_EQ(IniValue(L"MainForm", L"WindowSize"), std::to_wstring(PackPoint(600, 420)));
}

TEST_F(EdgeWindow, AtALargerScalingAClickMayJitterMoreAndADragStartsFurther)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    SendDpiChanged(Edge->Handle(), 144);
    // Three pixels off is still a click at 144 DPI.
    PressAndRelease({380, 2}, {383, 5});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);

    const int left = Edge->Left();
    Drag(380, {386, 390, 420});
    EXPECT_EQ(Edge->Left(), left + 30) << "the drag starts past 6 pixels, at 390";
}

TEST_F(EdgeWindow, AStoredPanelSizeIsIn96DpiUnits)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    SendDpiChanged(Edge->Handle(), 144);
    // The user resizes the panel by its border at 150 %.
    Panel->SetBounds(80, Panel->Top(), 903, 601);
    Panel->Perform(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(IniValue(L"MainForm", L"WindowSize"), std::to_wstring(PackPoint(602, 401)));
    EXPECT_EQ(IniValue(L"MainForm", L"WindowPos"), std::to_wstring(PackPoint(80, Panel->Top())))
        << "a position is a place on the desktop, in pixels";
}

// ======================================================================== the work area

namespace {
// A monitor at the origin without a task bar: its work area is all of it. No larger than
// the test's screen, since the system keeps a window from growing much past the screen.
Forms::Monitor WholeMonitor(int width, int height)
{
    Forms::Monitor m;
    m.Bounds = RECT{0, 0, width, height};
    m.WorkArea = m.Bounds;
    return m;
}
}

TEST_F(EdgeWindow, APanelOfTheDefaultSizeFollowsTheWorkAreaAndAUserSizedOneDoesNot)
{
    Monitors = std::vector<Forms::Monitor>{MonitorAt(0, 0, 1280, 800)};
    WriteSettings(333, 5, std::string(), false);
    Start();
    ASSERT_TRUE(SlideEnds());
    EXPECT_FALSE(Made->Settings.IsMainFormWindowSizeSetByUser());
    // The work area less 40 x 30, moved inside it.
    EXPECT_EQ(Panel->Width(), 1240);
    EXPECT_EQ(Panel->Height(), 740);
    EXPECT_EQ(Panel->Left(), 40);

    struct Step
    {
        const char* Name;
        Forms::Monitor Monitor;
        UINT Message;
        WPARAM WParam;
        int Width;
        int Height;
    };
    const std::vector<Step> steps = {
        {"a smaller display", MonitorAt(0, 0, 1024, 768), WM_DISPLAYCHANGE, 32, 984, 708},
        {"a larger work area", WholeMonitor(1280, 800), WM_SETTINGCHANGE, SPI_SETWORKAREA, 1240, 770},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        Monitors = std::vector<Forms::Monitor>{s.Monitor};
        ::SendMessageW(Edge->Handle(), s.Message, s.WParam, 0);
        EXPECT_EQ(Panel->Width(), s.Width);
        EXPECT_EQ(Panel->Height(), s.Height);
        // Still out of sight: no row of a taller panel shows.
        EXPECT_EQ(Panel->Top(), HiddenTop());
        EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled()) << "nothing was lost: no slide";
        EXPECT_EQ(Edge->Left(), 333);
    }
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Panel->Top(), 5);
    Edge->SaveSettings();
    EXPECT_EQ(IniValue(L"MainForm", L"IsWindowSizeSetByUser"), L"0");

    // A move without a resize leaves it following.
    Panel->SetLeft(30);
    Panel->Perform(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(Made->Settings.IsMainFormWindowSizeSetByUser());

    // The user resizes it by its border: from now on it keeps that size.
    Panel->SetBounds(30, 5, 800, 500);
    Panel->Perform(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_TRUE(Made->Settings.IsMainFormWindowSizeSetByUser());
    EXPECT_EQ(IniValue(L"MainForm", L"IsWindowSizeSetByUser"), L"1");
    EXPECT_EQ(IniValue(L"MainForm", L"WindowSize"), std::to_wstring(PackPoint(800, 500)));
    for (const Forms::Monitor& monitor : {MonitorAt(0, 0, 1024, 768), WholeMonitor(1280, 800)}) {
        Monitors = std::vector<Forms::Monitor>{monitor};
        ::SendMessageW(Edge->Handle(), WM_DISPLAYCHANGE, 32, 0);
        EXPECT_EQ(Panel->Width(), 800);
        EXPECT_EQ(Panel->Height(), 500);
    }
}

TEST_F(EdgeWindow, AStoredPanelSizeFromAnEarlierVersionIsTheUsersAndOnlyShrinksToFit)
{
    Monitors = std::vector<Forms::Monitor>{MonitorAt(0, 0, 1280, 800)};
    Start();
    ASSERT_TRUE(SlideEnds());
    EXPECT_TRUE(Made->Settings.IsMainFormWindowSizeSetByUser());
    for (const Forms::Monitor& monitor : {MonitorAt(0, 0, 1024, 768), WholeMonitor(1280, 800)}) {
        Monitors = std::vector<Forms::Monitor>{monitor};
        ::SendMessageW(Edge->Handle(), WM_DISPLAYCHANGE, 32, 0);
        EXPECT_EQ(Panel->Width(), 600);
        EXPECT_EQ(Panel->Height(), 420);
    }
    // Out of reach on a display too small for it: brought back and shrunk to fit, as it
    // always was.
    Panel->SetLeft(600);
    Monitors = std::vector<Forms::Monitor>{MonitorAt(0, 0, 500, 400)};
    ::SendMessageW(Edge->Handle(), WM_DISPLAYCHANGE, 32, 0);
    EXPECT_EQ(Panel->Width(), 500);
    EXPECT_EQ(Panel->Height(), 370 - 5);
    Edge->SaveSettings();
    EXPECT_EQ(IniValue(L"MainForm", L"IsWindowSizeSetByUser"), L"1");
}

// ======================================================================== full screen

TEST(EdgeTopMostRules, OnlyAnotherProgramsUntitledWindowCoveringTheButtonsMonitorIsFullScreen)
{
    const RECT monitor{0, 0, 1280, 800};
    EdgeTopMost::ForegroundFacts video;
    video.Exists = true;
    video.Visible = true;
    video.Bounds = monitor;
    struct Case
    {
        const char* Name;
        EdgeTopMost::ForegroundFacts Facts;
        RECT Monitor;
        bool FullScreen;
    };
    std::vector<Case> cases;
    cases.push_back({"a video covering the monitor", video, monitor, true});
    auto with = [&video](auto change) {
        EdgeTopMost::ForegroundFacts f = video;
        change(f);
        return f;
    };
    cases.push_back({"reaching past every side", with([](auto& f) {
                         f.Bounds = RECT{-8, -8, 1288, 808};
                     }),
                     monitor, true});
    cases.push_back({"no foreground window", EdgeTopMost::ForegroundFacts{}, monitor, false});
    cases.push_back({"a window of this program", with([](auto& f) { f.OwnProcess = true; }), monitor, false});
    cases.push_back({"the desktop", with([](auto& f) { f.Shell = true; }), monitor, false});
    cases.push_back(
        {"a maximized titled window", with([](auto& f) { f.HasCaption = true; }), monitor, false});
    cases.push_back({"minimized", with([](auto& f) { f.Minimized = true; }), monitor, false});
    cases.push_back({"hidden", with([](auto& f) { f.Visible = false; }), monitor, false});
    cases.push_back({"the work area only", with([](auto& f) {
                         f.Bounds = RECT{0, 0, 1280, 770};
                     }),
                     monitor, false});
    cases.push_back({"one column short", with([](auto& f) {
                         f.Bounds = RECT{1, 0, 1280, 800};
                     }),
                     monitor, false});
    cases.push_back({"full screen on the other monitor", with([](auto& f) {
                         f.Bounds = RECT{1280, 0, 2560, 800};
                     }),
                     monitor, false});
    cases.push_back({"the button's monitor unknown", video, RECT{0, 0, 0, 0}, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(EdgeTopMost::IsFullScreenProgram(c.Facts, c.Monitor), c.FullScreen);
    }
}

TEST(EdgeTopMostRules, TheButtonsMonitorIsTheOneHoldingMostOfIt)
{
    const std::vector<Forms::Monitor> monitors = {MonitorAt(0, 0, 1280, 800), MonitorAt(1280, 0, 1920, 1080)};
    const auto monitor = [&monitors](RECT button) { return EdgeTopMost::ButtonMonitor(monitors, button); };
    EXPECT_EQ(monitor(RECT{333, -72, 433, 5})->left, 0);
    EXPECT_EQ(monitor(RECT{1250, -72, 1350, 5})->left, 1280) << "70 of its columns are on the right one";
    EXPECT_EQ(monitor(RECT{1220, -72, 1320, 5})->left, 0);
    EXPECT_FALSE(monitor(RECT{5000, -72, 5100, 5}).has_value());
    EXPECT_FALSE(monitor(RECT{333, -77, 433, 0}).has_value()) << "no visible row";
}

namespace {
// A borderless window of this program over the whole primary screen, brought to the front.
Orvel::Common::UniqueWindow MakeFullScreenWindow()
{
    HWND window =
        ::CreateWindowExW(0, L"STATIC", L"full screen", WS_POPUP, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                          ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
    if (window != nullptr) {
        ::ShowWindow(window, SW_SHOW);
        ::SetForegroundWindow(window);
    }
    return Orvel::Common::UniqueWindow(window);
}

} // namespace

TEST(EdgeTopMostFacts, AreReadFromARealWindow)
{
    Orvel::Common::UniqueWindow full = MakeFullScreenWindow();
    ASSERT_NE(full.get(), nullptr);
    const EdgeTopMost::ForegroundFacts facts = EdgeTopMost::ReadForegroundFacts(full.get());
    EXPECT_TRUE(facts.Exists);
    EXPECT_TRUE(facts.OwnProcess);
    EXPECT_FALSE(facts.Shell);
    EXPECT_TRUE(facts.Visible);
    EXPECT_FALSE(facts.Minimized);
    EXPECT_FALSE(facts.HasCaption);
    EXPECT_EQ(facts.Bounds.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(facts.Bounds.bottom, ::GetSystemMetrics(SM_CYSCREEN));

    Orvel::Common::UniqueWindow titled(::CreateWindowExW(0, L"STATIC", L"titled", WS_OVERLAPPEDWINDOW, 0, 0,
                                                         300, 200, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(EdgeTopMost::ReadForegroundFacts(titled.get()).HasCaption);
    EXPECT_FALSE(EdgeTopMost::ReadForegroundFacts(titled.get()).Visible);
    EXPECT_TRUE(EdgeTopMost::ReadForegroundFacts(::GetDesktopWindow()).Shell);
    EXPECT_FALSE(EdgeTopMost::ReadForegroundFacts(nullptr).Exists);
}

// A real full-screen window of this test program stands for another program's: the seam
// passes on the real window's facts with only the process changed.
TEST_F(EdgeWindow, TheTopMostTickLeavesTheButtonBehindAFullScreenProgramAndComesBackAfterIt)
{
    Monitors = std::vector<Forms::Monitor>{
        MonitorAt(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))};
    Start();
    ASSERT_TRUE(SlideEnds());
    Edge->mCheckWindowTopMostTimer.SetEnabled(false);
    HWND foreground = nullptr;
    Edge->mForegroundWindow = [&foreground] {
        EdgeTopMost::ForegroundFacts facts = EdgeTopMost::ReadForegroundFacts(foreground);
        facts.OwnProcess = false;
        return facts;
    };
    WindowsTest::LogLines log;

    Orvel::Common::UniqueWindow full = MakeFullScreenWindow();
    ASSERT_NE(full.get(), nullptr);
    foreground = full.get();
    // Above the button, as a full-screen program makes itself.
    ::SetWindowPos(full.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(IsAbove(full.get(), Edge->Handle()));
    for (int tick = 0; tick < 3; ++tick) {
        Tick(Edge->mCheckWindowTopMostTimer);
        EXPECT_TRUE(IsAbove(full.get(), Edge->Handle()));
    }
    EXPECT_TRUE(Edge->IsTopMostPaused());
    EXPECT_EQ(log.Count(L"full screen on the button's monitor: the button stays behind it"), 1) << log.Text();

    // No longer full screen: the next tick puts the button back on top, once more logged.
    ::SetWindowPos(full.get(), nullptr, 100, 100, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_TRUE(IsAbove(Edge->Handle(), full.get()));
    EXPECT_FALSE(Edge->IsTopMostPaused());
    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_EQ(log.Count(L"the button stays on top"), 1) << log.Text();

    // Full screen again, then the program goes away.
    ::SetWindowPos(full.get(), HWND_TOPMOST, 0, 0, ::GetSystemMetrics(SM_CXSCREEN),
                   ::GetSystemMetrics(SM_CYSCREEN), SWP_NOACTIVATE);
    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_TRUE(IsAbove(full.get(), Edge->Handle()));
    full.reset();
    foreground = nullptr;
    Orvel::Common::UniqueWindow later = MakeLaterWindow(true, true);
    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_TRUE(IsAbove(Edge->Handle(), later.get()));
    EXPECT_EQ(log.Count(L"the button stays behind it"), 2);
    EXPECT_EQ(log.Count(L"the button stays on top"), 2);
}

// Most full-screen programs (a video player, a presentation) are not top-most themselves:
// the button must step out of the top-most band to lie behind one.
TEST_F(EdgeWindow, APausedButtonGoesBehindAFullScreenProgramThatIsNotTopMost)
{
    Monitors = std::vector<Forms::Monitor>{
        MonitorAt(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN))};
    Start();
    ASSERT_TRUE(SlideEnds());
    Edge->mCheckWindowTopMostTimer.SetEnabled(false);
    HWND foreground = nullptr;
    Edge->mForegroundWindow = [&foreground] {
        EdgeTopMost::ForegroundFacts facts = EdgeTopMost::ReadForegroundFacts(foreground);
        facts.OwnProcess = false;
        return facts;
    };

    Orvel::Common::UniqueWindow full = MakeFullScreenWindow();
    ASSERT_NE(full.get(), nullptr);
    foreground = full.get();
    ASSERT_TRUE(IsAbove(Edge->Handle(), full.get())) << "a top-most button starts above any plain window";
    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_TRUE(Edge->IsTopMostPaused());
    EXPECT_TRUE(IsAbove(full.get(), Edge->Handle()));
    EXPECT_EQ(0, ::GetWindowLongW(Edge->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_TRUE(IsAbove(full.get(), Edge->Handle())) << "a later tick leaves it behind";

    // The program leaves full screen: the button is top-most and on top again.
    ::SetWindowPos(full.get(), nullptr, 100, 100, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
    Tick(Edge->mCheckWindowTopMostTimer);
    EXPECT_FALSE(Edge->IsTopMostPaused());
    EXPECT_NE(0, ::GetWindowLongW(Edge->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsAbove(Edge->Handle(), full.get()));
}

// ======================================================================== the update site

TEST_F(EdgeWindow, NoUpdateCheckRunsWhileTheSiteIsAPlaceholder)
{
    for (const char* address : {"", "https://www.example.com/", "https://updates.example.org/"}) {
        SCOPED_TRACE(address);
        TearDown();
        SetUp();
        WriteSettings(333, 5);
        {
            std::ifstream in(Folder / L"Settings.ini", std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string real = "https://updates.pellora.app/";
            text.replace(text.find(real), real.size(), address);
            in.close();
            std::ofstream(Folder / L"Settings.ini", std::ios::binary | std::ios::trunc) << text;
        }
        Today = kFirstRun + 29; // an update day
        WindowsTest::LogLines log;
        Start();
        ASSERT_TRUE(SlideEnds());
        for (int tick = 1; tick <= 11; ++tick)
            Tick(Edge->mCheckUpdateTimer);
        EXPECT_TRUE(Tips.empty());
        EXPECT_TRUE(Urls.empty());
        EXPECT_FALSE(Edge->mCheckUpdateTimer.Enabled()) << "the check ran, once";
        Tick(Edge->mCheckUpdateTimer);
        EXPECT_EQ(log.Count(L"is a placeholder"), 1) << log.Text();
    }
}

namespace {
// A window of its own that holds combinations as another program would.
Orvel::Common::UniqueWindow MakeHolderWindow()
{
    return Orvel::Common::UniqueWindow(::CreateWindowExW(0, L"STATIC", L"holder", WS_POPUP, 0, 0, 10, 10,
                                                         nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                                         nullptr));
}

void SendHotKey(TEdgeForm& edge, int id)
{
    ::SendMessageW(edge.Handle(), WM_HOTKEY, static_cast<WPARAM>(id),
                   MAKELPARAM(MOD_CONTROL | MOD_ALT, VK_SPACE));
}
} // namespace

TEST_F(EdgeWindow, TheHotKeySlidesThePanelOutWithTheKeyboardAndBackUp)
{
    std::vector<HWND> activated;
    Create();
    Edge->mActivatePanel = [&activated](HWND panel) { activated.push_back(panel); };
    Edge->Show();
    ASSERT_TRUE(SlideEnds());
    ASSERT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
    // Registered for real with the window: no other window can take the combination.
    EXPECT_EQ(Edge->RegisteredHotKey(), kDefaultHotKey);
    Orvel::Common::UniqueWindow holder = MakeHolderWindow();
    ASSERT_TRUE(holder);
    Forms::GlobalHotKey probe;
    EXPECT_FALSE(probe.Register(holder.get(), 9, kDefaultHotKey));

    // Another id is no hot key of the button's.
    SendHotKey(*Edge, Edge->HotKeyId() + 7);
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    EXPECT_TRUE(activated.empty());

    SendHotKey(*Edge, Edge->HotKeyId());
    EXPECT_TRUE(Edge->mSlideAnimationTimer.Enabled());
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
    EXPECT_EQ(Panel->Top(), 5);
    EXPECT_EQ(activated, std::vector<HWND>{Panel->Handle()});

    SendHotKey(*Edge, Edge->HotKeyId());
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Hidden);
    EXPECT_EQ(Panel->Top(), HiddenTop());
    // Going up takes nothing from the program in front.
    EXPECT_EQ(activated.size(), 1u);
}

TEST_F(EdgeWindow, TheHotKeyLeavesAShownPanelWhileTheButtonIsDragged)
{
    Start();
    ASSERT_TRUE(SlideEnds());
    SendHotKey(*Edge, Edge->HotKeyId());
    ASSERT_TRUE(SlideEnds());
    ASSERT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);

    // A press and moves past the threshold, no release yet.
    Cursor = {380, 2};
    LeftDown = true;
    Edge->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 74));
    Cursor = {400, 2};
    Edge->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 74));
    ASSERT_TRUE(Edge->IsDragging());
    SendHotKey(*Edge, Edge->HotKeyId());
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
    LeftDown = false;
    Edge->Perform(WM_LBUTTONUP, 0, MAKELPARAM(50, 74));
}

TEST_F(EdgeWindow, ACombinationHeldElsewhereIsRefusedAndLoggedAndTheOldOneStays)
{
    const Forms::HotKey held{true, false, true, false, VK_F9};
    Orvel::Common::UniqueWindow holder = MakeHolderWindow();
    ASSERT_TRUE(holder);
    Forms::GlobalHotKey other;
    ASSERT_TRUE(other.Register(holder.get(), 1, held));
    Start();
    ASSERT_EQ(Edge->RegisteredHotKey(), kDefaultHotKey);

    WindowsTest::LogLines log;
    DWORD error = 0;
    EXPECT_FALSE(Edge->ApplyHotKey(held, &error));
    EXPECT_NE(error, 0u);
    EXPECT_EQ(log.Count(L"ERR"), 1) << log.Text();
    EXPECT_EQ(log.Count(L"Ctrl+Shift+F9"), 1) << log.Text();
    EXPECT_EQ(log.Count(std::to_wstring(error)), 1) << log.Text();
    // The old combination still works.
    EXPECT_EQ(Edge->RegisteredHotKey(), kDefaultHotKey);
    SendHotKey(*Edge, Edge->HotKeyId());
    EXPECT_TRUE(Edge->mSlideAnimationTimer.Enabled());
    Forms::GlobalHotKey probe;
    EXPECT_FALSE(probe.Register(holder.get(), 2, kDefaultHotKey));

    // Once the other holder lets go, the combination moves and the old one is free.
    other.Unregister();
    EXPECT_TRUE(Edge->ApplyHotKey(held));
    EXPECT_EQ(Edge->RegisteredHotKey(), held);
    EXPECT_TRUE(probe.Register(holder.get(), 2, kDefaultHotKey));
    probe.Unregister();
    // Asking again for the same one changes nothing.
    const int id = Edge->HotKeyId();
    EXPECT_TRUE(Edge->ApplyHotKey(held));
    EXPECT_EQ(Edge->HotKeyId(), id);
}

TEST_F(EdgeWindow, ASavedHotKeyIsRegisteredAtOnceAndNoneEndsIt)
{
    Orvel::Common::UniqueWindow holder = MakeHolderWindow();
    ASSERT_TRUE(holder);
    const Forms::HotKey altF8{false, true, false, false, VK_F8};
    Start();
    ASSERT_TRUE(SlideEnds());
    Made->Settings.SetHotKey(altF8);
    Made->Settings.Save();
    EXPECT_EQ(Edge->RegisteredHotKey(), altF8);
    EXPECT_EQ(IniValue(L"MainForm", L"HotKey"), L"Alt+F8");
    Forms::GlobalHotKey probe;
    EXPECT_TRUE(probe.Register(holder.get(), 1, kDefaultHotKey));
    EXPECT_FALSE(probe.Register(holder.get(), 1, altF8));

    Made->Settings.SetHotKey(Forms::HotKey{});
    Made->Settings.Save();
    EXPECT_EQ(Edge->RegisteredHotKey().Key, 0u);
    EXPECT_EQ(IniValue(L"MainForm", L"HotKey"), L"");
    EXPECT_TRUE(probe.Register(holder.get(), 1, altF8));
    probe.Unregister();
    // Without a hot key, its message does nothing.
    SendHotKey(*Edge, Edge->HotKeyId());
    EXPECT_FALSE(Edge->mSlideAnimationTimer.Enabled());
}

TEST_F(EdgeWindow, AHotKeyRefusedAtStartIsLoggedOnceAndTheButtonStillWorks)
{
    Orvel::Common::UniqueWindow holder = MakeHolderWindow();
    ASSERT_TRUE(holder);
    Forms::GlobalHotKey other;
    ASSERT_TRUE(other.Register(holder.get(), 1, kDefaultHotKey));
    WindowsTest::LogLines log;
    Start();
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->RegisteredHotKey().Key, 0u);
    EXPECT_EQ(log.Count(L"Ctrl+Alt+Space cannot be registered"), 1) << log.Text();
    // Saves of other values do not ask again.
    Made->Settings.Save();
    Made->Settings.Save();
    EXPECT_EQ(log.Count(L"Ctrl+Alt+Space cannot be registered"), 1) << log.Text();
    PressAndRelease({380, 2}, {380, 2});
    ASSERT_TRUE(SlideEnds());
    EXPECT_EQ(Edge->SlideAnimation().GetState(), SlideState::Shown);
}
