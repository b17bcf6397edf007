// The window-message timer: ticking, stopping, interval changes and handler faults.

#include "WindowTestSupport.h"

#include "forms/Application.h"
#include "forms/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace FormsTest;

namespace {

// The fixture collects messages reported through Application::OnException so tests can see handler
// failures. Initialize runs before any timer is made.
class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        Forms::Application::Instance().OnException = [this](const std::wstring& m) { mErrors.push_back(m); };
    }
    // The handler captures this, so it is cleared before the fixture is destroyed.
    void TearDown() override { Forms::Application::Instance().OnException = {}; }
    std::vector<std::wstring> mErrors;
};

TEST_F(TimerTest, EnabledTimerTicksRepeatedlyAndPassesItself)
{
    Forms::Timer timer;
    int ticks = 0;
    Forms::Timer* sender = nullptr;
    timer.OnTimer = [&](Forms::Timer& t) {
        ++ticks;
        sender = &t;
    };
    // Only the interval is set, so a new timer starts enabled. Ticks arrive only while messages
    // are pumped, and the pump gives up after 2000 ms.
    timer.SetInterval(20);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }, 2000));
    EXPECT_EQ(&timer, sender);
}

TEST_F(TimerTest, DisablingInTheHandlerStopsTheTicks)
{
    Forms::Timer timer;
    // Disabled before the interval is set, so no tick can start yet.
    timer.SetEnabled(false);
    timer.SetInterval(10);
    int ticks = 0;
    timer.OnTimer = [&](Forms::Timer& t) {
        if (++ticks == 2) {
            t.SetEnabled(false);
        }
    };
    PumpFor(100);
    EXPECT_EQ(0, ticks); // a disabled timer does not tick
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 2; }, 2000));
    // Pumping another 150 ms after the handler disables the timer shows that no third tick
    // follows.
    PumpFor(150);
    EXPECT_EQ(2, ticks);
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(TimerTest, IntervalZeroStopsAndANewIntervalRestarts)
{
    Forms::Timer timer;
    int ticks = 0;
    timer.OnTimer = [&](Forms::Timer&) { ++ticks; };
    // An interval of 0 must keep the timer from ticking, and a later non-zero interval starts it
    // again.
    timer.SetInterval(0);
    PumpFor(100);
    EXPECT_EQ(0, ticks);
    timer.SetInterval(15);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }, 2000));
}

TEST_F(TimerTest, ATimerDestroyedInItsOwnHandlerTicksNoMore)
{
    auto timer = std::make_unique<Forms::Timer>();
    int ticks = 0;
    timer->SetInterval(10);
    timer->OnTimer = [&](Forms::Timer&) {
        ++ticks;
        // Resetting the unique_ptr destroys the timer from inside its own handler, and no further
        // tick may reach the handler.
        timer.reset();
    };
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }, 2000));
    PumpFor(100);
    EXPECT_EQ(1, ticks);
}

TEST_F(TimerTest, AHandlerThatThrowsIsReportedAndTheTimerGoesOn)
{
    Forms::Timer timer;
    timer.SetInterval(10);
    int ticks = 0;
    timer.OnTimer = [&](Forms::Timer&) {
        ++ticks;
        // The exception must not escape the message loop. It is reported with its message through
        // OnException, and the timer keeps ticking.
        throw std::runtime_error("tick failed");
    };
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }, 2000));
    ASSERT_GE(mErrors.size(), 3u);
    EXPECT_EQ(L"tick failed", mErrors[0]);
}

TEST_F(TimerTest, TwoTimersTickIndependently)
{
    Forms::Timer fast;
    Forms::Timer stopped;
    int fastTicks = 0;
    int stoppedTicks = 0;
    fast.SetInterval(10);
    stopped.SetInterval(10);
    fast.OnTimer = [&](Forms::Timer&) { ++fastTicks; };
    stopped.OnTimer = [&](Forms::Timer&) { ++stoppedTicks; };
    // Disabling one timer must leave another timer with the same interval ticking.
    stopped.SetEnabled(false);
    ASSERT_TRUE(PumpUntil([&] { return fastTicks >= 3; }, 2000));
    EXPECT_EQ(0, stoppedTicks);
}

} // namespace
