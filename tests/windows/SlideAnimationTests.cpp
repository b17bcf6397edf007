/*
 * Tests SlideAnimationManager against a fake panel and a fake edge button, which record every call
 * as plain fields. Tests drive the manager either by calling Step directly or through
 * OnSlideTimerTick, whose timer starts and stops show up as the edge's TimerRunning flag. The
 * expected numbers follow one pattern: the panel is 1020 tall and ends hidden at -1030, slides up
 * 200 per step and down 800, and lands with its top at the button's bottom. A table covers which
 * triggers start a slide in each state.
 */
#include "windows/SlideAnimationManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The panel and edge button as plain numbers, with a record of what was done to them.
struct FakePanel : ISlidePanel
{
    int Top = 0;
    // With this height, every test expects the hidden top to be -1030.
    int Height = 1020;
    bool Enabled = true;
    bool Visible = true;
    // Keeps each SetEnabled in order, so tests can count how often a slide disables the panel.
    std::vector<bool> EnabledCalls;
    std::vector<int> SelectedAds;

    int GetTop() const override { return Top; }
    void SetTop(int top) override { Top = top; }
    int GetHeight() const override { return Height; }
    void SetEnabled(bool enabled) override
    {
        Enabled = enabled;
        EnabledCalls.push_back(enabled);
    }
    bool IsVisible() const override { return Visible; }
    void SelectLinkAd(int index) override { SelectedAds.push_back(index); }
};

struct FakeEdge : ISlideEdge
{
    // A shown panel's top lands here.
    int Bottom = 5;
    bool TimerRunning = false;
    int Starts = 0;

    int GetBottom() const override { return Bottom; }
    void StartSlideTimer() override
    {
        TimerRunning = true;
        ++Starts;
    }
    void StopSlideTimer() override { TimerRunning = false; }
};

struct SlideTest : ::testing::Test
{
    FakePanel Panel;
    FakeEdge Edge;
    SlideAnimationManager Manager;

    // Every fixture test drives the fakes, which must outlive the manager's use of them.
    void SetUp() override { Manager.SetWindows(&Edge, &Panel); }

    // Slides the panel out of sight from its start-up state.
    void HideFirst()
    {
        // The manager starts Shown, so these Steps hide the panel from Top 0: 200 up per step
        // until -1030, when Step returns true.
        while (!Manager.Step()) {
        }
        ASSERT_EQ(Manager.GetState(), SlideState::Hidden);
    }
};

struct StepExpectation
{
    int Top;
    bool Ended;
    SlideState State;
};

TEST_F(SlideTest, SlidesDownEightHundredPerTickAndStopsUnderTheButton)
{
    HideFirst();
    Panel.Top = -1030;
    // Drops the hide's own disable, so only the showing slide's calls remain.
    Panel.EnabledCalls.clear();
    // -1030 + 800 = -230. Then 5 - (-230) = 235 is less than 800, so the next step lands on the
    // button's bottom and ends.
    const std::vector<StepExpectation> ticks = {
        {-230, false, SlideState::Showing},
        {5, true, SlideState::Shown},
    };
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Manager.Step(), ticks[i].Ended);
        EXPECT_EQ(Panel.Top, ticks[i].Top);
        EXPECT_EQ(Manager.GetState(), ticks[i].State);
    }
    // Disabled at the slide's first step and enabled again when it lands.
    EXPECT_EQ(Panel.EnabledCalls, (std::vector<bool>{false, true}));
}

TEST_F(SlideTest, SlidesUpTwoHundredPerTickAndEndsTenPixelsAboveTheScreen)
{
    Panel.Top = 5;
    // Five full steps from 5 reach -995. The sixth stops at -1030 instead of -1195.
    const std::vector<StepExpectation> ticks = {
        {-195, false, SlideState::Hiding}, {-395, false, SlideState::Hiding},
        {-595, false, SlideState::Hiding}, {-795, false, SlideState::Hiding},
        {-995, false, SlideState::Hiding}, {-1030, true, SlideState::Hidden},
    };
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Manager.Step(), ticks[i].Ended);
        EXPECT_EQ(Panel.Top, ticks[i].Top);
        EXPECT_EQ(Manager.GetState(), ticks[i].State);
    }
    // Disabled once, at the first step (each disabling repaints the panel); the last step
    // does not touch it, so it stays disabled.
    EXPECT_EQ(Panel.EnabledCalls, std::vector<bool>{false});
    EXPECT_FALSE(Panel.Enabled);
}

TEST_F(SlideTest, AlreadyHiddenPanelEndsInOneTickWithoutBeingDisabled)
{
    // Already at the hidden place: one Step ends the slide and never calls SetEnabled.
    Panel.Top = -1030;
    EXPECT_TRUE(Manager.Step());
    EXPECT_EQ(Panel.Top, -1030);
    EXPECT_EQ(Manager.GetState(), SlideState::Hidden);
    EXPECT_TRUE(Panel.EnabledCalls.empty());
    EXPECT_TRUE(Panel.Enabled);
}

TEST_F(SlideTest, ShowingEndsExactlyUnderTheButtonWhereverItIs)
{
    HideFirst();
    Panel.Top = -1030;
    // The button sits at -72 with height 77, so its bottom is at 5.
    Edge.Bottom = -72 + 77; // visible height 5, button height 77
    Manager.Step();
    // Changing the bottom mid-slide moves the landing place to 300.
    Edge.Bottom = 300; // the button's bottom read again on every step
    while (!Manager.Step()) {
    }
    EXPECT_EQ(Panel.Top, 300);
    EXPECT_TRUE(Panel.Enabled);
}

TEST_F(SlideTest, BoundariesOfBothDirections)
{
    // b - top == 800 is one more full step; 799 is the last.
    HideFirst();
    // A distance of exactly 800: the step reaches 5 but reports no end; the next Step reports it.
    Panel.Top = 5 - 800;
    EXPECT_FALSE(Manager.Step());
    EXPECT_EQ(Panel.Top, 5);
    EXPECT_TRUE(Manager.Step());
    EXPECT_EQ(Panel.Top, 5);

    // top - t == 200 is one more full step.
    Panel.Top = -1030 + 200;
    // -830 moves exactly 200 to -1030, and the end is reported on the following Step.
    EXPECT_FALSE(Manager.Step());
    EXPECT_EQ(Panel.Top, -1030);
    EXPECT_TRUE(Manager.Step());
    EXPECT_EQ(Manager.GetState(), SlideState::Hidden);
}

TEST_F(SlideTest, TickStopsTheTimerAndSelectsTheDaysAdvertisementAfterAHide)
{
    Panel.Top = 5;
    Manager.OnEdgeShown();
    ASSERT_TRUE(Edge.TimerRunning);
    for (int i = 0; i < 5; ++i) {
        // Five ticks bring the panel from 5 to -995, so the timer keeps running. The arguments
        // 40709 and 3 are passed unchanged each time.
        Manager.OnSlideTimerTick(40709, 3);
        EXPECT_TRUE(Edge.TimerRunning);
    }
    EXPECT_TRUE(Panel.SelectedAds.empty());
    Manager.OnSlideTimerTick(40709, 3);
    EXPECT_FALSE(Edge.TimerRunning);
    // The sixth tick ends the hide, stops the timer and selects index 2 for these arguments.
    EXPECT_EQ(Panel.SelectedAds, (std::vector<int>{2}));

    // The slide down ends too, but chooses no advertisement.
    Manager.OnEdgeClick();
    // Two ticks: -1030 to -230, then onto the button at 5.
    Manager.OnSlideTimerTick(40710, 3);
    Manager.OnSlideTimerTick(40710, 3);
    EXPECT_EQ(Manager.GetState(), SlideState::Shown);
    EXPECT_FALSE(Edge.TimerRunning);
    EXPECT_EQ(Panel.SelectedAds, (std::vector<int>{2}));
}

TEST_F(SlideTest, EmptyAdvertisementListChoosesNothing)
{
    Panel.Top = -1030;
    // A count of 0 still lets the one-step hide finish, but no index is selected.
    Manager.OnSlideTimerTick(40709, 0);
    EXPECT_EQ(Manager.GetState(), SlideState::Hidden);
    EXPECT_TRUE(Panel.SelectedAds.empty());
}

// Which triggers start a slide in which state, with auto-hide on or off.
struct TriggerCase
{
    const char* Name;
    // The manager method the case calls, through a pointer to member.
    void (SlideAnimationManager::*Trigger)();
    bool Hidden; // the panel's state: Hidden, else Shown
    bool AutoHide;
    bool Visible;
    // Whether the trigger is expected to start the slide timer.
    bool Starts;
};

TEST_F(SlideTest, TriggersStartASlideOnlyWhenTheyShould)
{
    using M = SlideAnimationManager;
    // Auto-hide off keeps deactivation and hide requests from hiding the panel, while a click or a
    // close still slides it. Triggers that would move a panel toward the state it is already in
    // start nothing, except clicks, which toggle.
    const std::vector<TriggerCase> cases = {
        {"show", &M::OnEdgeShown, false, true, true, true},
        {"click shown", &M::OnEdgeClick, false, true, true, true},
        {"click hidden", &M::OnEdgeClick, true, true, true, true},
        {"click stuck", &M::OnEdgeClick, false, false, true, true},
        {"deactivate", &M::OnApplicationDeactivate, false, true, true, true},
        {"deactivate stuck", &M::OnApplicationDeactivate, false, false, true, false},
        {"deactivate invisible", &M::OnApplicationDeactivate, false, true, false, false},
        {"deactivate hidden", &M::OnApplicationDeactivate, true, true, true, false},
        {"request", &M::OnPanelRequestToHide, false, true, true, true},
        {"request stuck", &M::OnPanelRequestToHide, false, false, true, false},
        {"request hidden", &M::OnPanelRequestToHide, true, true, true, false},
        {"drag enter hidden", &M::OnEdgeDragEnter, true, true, true, true},
        {"drag enter stuck", &M::OnEdgeDragEnter, true, false, true, false},
        {"drag enter shown", &M::OnEdgeDragEnter, false, true, true, false},
        {"close shown", &M::OnPanelClose, false, true, true, true},
        {"close shown and stuck", &M::OnPanelClose, false, false, true, true},
        {"close hidden", &M::OnPanelClose, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FakePanel panel;
        FakeEdge edge;
        SlideAnimationManager manager;
        manager.SetWindows(&edge, &panel);
        // One Step from the hidden place makes the manager Hidden without starting the timer.
        if (c.Hidden) {
            panel.Top = -1030;
            ASSERT_TRUE(manager.Step());
            ASSERT_EQ(manager.GetState(), SlideState::Hidden);
        }
        manager.SetAutoHideEnabled(c.AutoHide);
        panel.Visible = c.Visible;
        (manager.*c.Trigger)();
        // A fresh manager and fakes per case, so no timer state carries over between cases.
        EXPECT_EQ(edge.TimerRunning, c.Starts);
    }
}

TEST_F(SlideTest, StickingDoesNotStopASlideThatHasBegun)
{
    Panel.Top = 5;
    Manager.OnPanelRequestToHide();
    Manager.OnSlideTimerTick(1, 1);
    // Turning auto-hide off after the first tick must not halt the hide already under way.
    Manager.SetAutoHideEnabled(false);
    while (Edge.TimerRunning)
        Manager.OnSlideTimerTick(1, 1);
    EXPECT_EQ(Manager.GetState(), SlideState::Hidden);
    EXPECT_EQ(Panel.Top, -1030);
}

TEST_F(SlideTest, ATriggerDuringASlideKeepsItsDirection)
{
    Panel.Top = 5;
    Manager.OnEdgeClick();
    Manager.OnSlideTimerTick(1, 1);
    ASSERT_EQ(Manager.GetState(), SlideState::Hiding);
    Manager.OnEdgeClick();
    Manager.OnSlideTimerTick(1, 1);
    // 5 goes to -195, then to -395: the second click does not reverse the slide.
    EXPECT_EQ(Panel.Top, -395);
    EXPECT_EQ(Manager.GetState(), SlideState::Hiding);
}

TEST_F(SlideTest, ClosingAShowingPanelTurnsItRoundAndItEndsHidden)
{
    HideFirst();
    Panel.EnabledCalls.clear();
    Manager.OnEdgeClick();
    Manager.OnSlideTimerTick(1, 1);
    ASSERT_EQ(Manager.GetState(), SlideState::Showing);
    // -1030 + 800 after one tick down.
    ASSERT_EQ(Panel.Top, -230);
    // The close takes effect at once, reversing the direction without waiting for a tick.
    Manager.OnPanelClose();
    EXPECT_EQ(Manager.GetState(), SlideState::Hiding);
    while (Edge.TimerRunning)
        Manager.OnSlideTimerTick(1, 1);
    EXPECT_EQ(Manager.GetState(), SlideState::Hidden);
    EXPECT_EQ(Panel.Top, -1030);
    // Turning round is still the one slide: the panel was disabled once.
    EXPECT_EQ(Panel.EnabledCalls, std::vector<bool>{false});
}

TEST_F(SlideTest, EachSlideDisablesThePanelOnceAtItsFirstStep)
{
    Panel.Top = 5;
    // A do-while ticks at least once, and keeps ticking until the manager stops the timer.
    auto slide = [this] {
        do
            Manager.OnSlideTimerTick(1, 1);
        while (Edge.TimerRunning);
    };
    Manager.OnEdgeShown();
    slide(); // up, from start-up
    EXPECT_EQ(Panel.EnabledCalls, std::vector<bool>{false});
    Manager.OnEdgeClick();
    slide(); // down
    // The down slide adds a disable at its first step and an enable when it lands.
    EXPECT_EQ(Panel.EnabledCalls, (std::vector<bool>{false, false, true}));
    Manager.OnEdgeClick();
    slide(); // up again: a new slide disables the panel again
    EXPECT_EQ(Panel.EnabledCalls, (std::vector<bool>{false, false, true, false}));
    EXPECT_FALSE(Panel.Enabled);
}

TEST_F(SlideTest, SlidingDownFromAboveShowsThePanelFromAnyState)
{
    for (const bool hiddenFirst : {false, true}) {
        SCOPED_TRACE(hiddenFirst ? "hidden" : "shown at start-up");
        FakePanel panel;
        // SlideDownFromAbove first moves the panel to its hidden place, whatever its top was.
        panel.Top = 3000; // wherever it was, off the screens
        FakeEdge edge;
        edge.Bottom = 17;
        SlideAnimationManager manager;
        manager.SetWindows(&edge, &panel);
        if (hiddenFirst) {
            while (!manager.Step()) {
            }
        }
        manager.SlideDownFromAbove();
        EXPECT_EQ(panel.Top, -1030);
        EXPECT_TRUE(edge.TimerRunning);
        manager.OnSlideTimerTick(1, 1);
        EXPECT_EQ(panel.Top, -230);
        manager.OnSlideTimerTick(1, 1);
        // -230 is 247 above 17, less than 800, so the second tick lands on the button's bottom.
        EXPECT_EQ(panel.Top, 17);
        EXPECT_EQ(manager.GetState(), SlideState::Shown);
        EXPECT_TRUE(panel.Enabled);
        EXPECT_FALSE(edge.TimerRunning);
    }
}

TEST(SlideAnimation, StartsShownWithAutoHideOn)
{
    SlideAnimationManager manager;
    EXPECT_EQ(manager.GetState(), SlideState::Shown);
    EXPECT_TRUE(manager.IsAutoHideEnabled());
}

// A hidden panel grown taller keeps every row out of sight; while shown or sliding the
// slide itself decides where the panel goes.
TEST_F(SlideTest, AResizedHiddenPanelMovesToItsNewHiddenPlaceOnly)
{
    Panel.Top = 5;
    Manager.OnPanelResized();
    // A shown panel keeps its top when resized.
    EXPECT_EQ(Panel.Top, 5) << "shown";

    HideFirst();
    Panel.Height = 300;
    Manager.OnPanelResized();
    // The expected hidden top is 10 above the panel's height: -(300 + 10).
    EXPECT_EQ(Panel.Top, -310);
    Panel.Height = 1500;
    Manager.OnPanelResized();
    EXPECT_EQ(Panel.Top, -1510);
    EXPECT_FALSE(Edge.TimerRunning);

    // Mid-slide down: the slide ends under the button whatever the height.
    Manager.OnEdgeClick();
    // From -1510, one 800 step gives -710, still sliding down.
    EXPECT_FALSE(Manager.Step());
    ASSERT_EQ(Manager.GetState(), SlideState::Showing);
    const int top = Panel.Top;
    Panel.Height = 900;
    Manager.OnPanelResized();
    // A resize in mid-slide leaves the top alone; the slide still ends under the button.
    EXPECT_EQ(Panel.Top, top);
}
}
