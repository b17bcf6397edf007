// The slide animation driving real windows with the real 10-ms timer.

#include "windows/SlideWindows.h"

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Timer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {
// Dispatches messages until done() holds or timeoutMs passes. The final done() call lets a slide
// that ended during the last pass still count as success.
bool PumpUntil(const boost::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (GetTickCount() - start >= timeoutMs)
            return done();
        // Sleeps up to 5 ms unless input arrives, so the 10-ms timer's messages are picked up
        // promptly.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

class PlainForm : public Forms::Form
{
public:
    PlainForm(int left, int top, int width, int height)
    {
        // Without a border, the window rectangle equals the bounds the test sets.
        SetBorderStyle(Forms::BorderStyle::None);
        SetBounds(left, top, width, height);
    }
};

TEST(SlideWindows, PanelSlidesUpAndDownUnderTheEdgeButtonOnTheTimer)
{
    Forms::Application::Instance().Initialize();
    // The button's bottom is at -72 + 77 = 5, where the shown panel's top lands.
    PlainForm edge(300, -72, 100, 77); // five rows show
    // Height 420 gives the hidden top of -430 expected below.
    PlainForm panel(100, 5, 600, 420);
    edge.Show();
    panel.Show();

    Forms::Timer timer;
    timer.SetInterval(10);
    // Starts disabled; the manager enables it through ControlSlideEdge, and its disabled state
    // afterwards marks the end of a slide.
    timer.SetEnabled(false);
    std::vector<int> ads;
    SlideAnimationManager manager;
    // Records each advertisement index the manager selects.
    ControlSlidePanel slidePanel(panel, [&ads](int index) { ads.push_back(index); });
    ControlSlideEdge slideEdge(edge, timer);
    manager.SetWindows(&slideEdge, &slidePanel);
    int ticks = 0;
    timer.OnTimer = [&](Forms::Timer&) {
        ++ticks;
        manager.OnSlideTimerTick(40709, 3);
    };

    manager.OnEdgeShown();
    ASSERT_TRUE(PumpUntil([&] { return !timer.Enabled(); }, 5000)) << "the hiding slide never ended";
    EXPECT_EQ(ticks, 3); // 5 -> -195 -> -395 -> -430
    EXPECT_EQ(manager.GetState(), SlideState::Hidden);
    EXPECT_EQ(panel.Top(), -430);
    RECT onScreen{};
    GetWindowRect(panel.Handle(), &onScreen);
    // Checks the real window moved, not only the form's stored top.
    EXPECT_EQ(onScreen.top, -430);
    EXPECT_FALSE(panel.Enabled());
    EXPECT_FALSE(IsWindowEnabled(panel.Handle()));
    EXPECT_EQ(ads, (std::vector<int>{2}));

    ticks = 0;
    manager.OnEdgeClick();
    ASSERT_TRUE(PumpUntil([&] { return !timer.Enabled(); }, 5000)) << "the showing slide never ended";
    EXPECT_EQ(ticks, 1); // 5 - (-430) < 800: one step lands it
    EXPECT_EQ(manager.GetState(), SlideState::Shown);
    EXPECT_EQ(panel.Top(), 5);
    EXPECT_TRUE(IsWindowEnabled(panel.Handle()));
    EXPECT_EQ(ads, (std::vector<int>{2}));

    // Stuck: a plain click on the panel does not start the timer.
    manager.SetAutoHideEnabled(false);
    manager.OnPanelRequestToHide();
    EXPECT_FALSE(timer.Enabled());

    // The handler captures manager, ticks and ads, which are destroyed before the timer itself.
    timer.OnTimer = {};
}
}
