/*
 * Drives timers from WM_TIMER messages sent to one shared message-only window. Each Timer takes a
 * fresh identifier and registers itself in a map under it, and Update starts or kills the system
 * timer as Enabled and Interval change. The window procedure maps each tick's identifier back to
 * its object and calls OnTimer.
 */
#include "forms/Timer.h"

#include "forms/Application.h"

#include <map>
#include <stdexcept>

namespace Forms {

namespace {

// Identifier to live timer: the constructor adds an entry and the destructor removes it.
std::map<UINT_PTR, Timer*>& LiveTimers()
{
    static std::map<UINT_PTR, Timer*> timers;
    return timers;
}

UINT_PTR gNextTimerId = 1;

} // namespace

// All timers share one hidden message-only window; the timer identifier finds the object.
HWND Timer::Window()
{
    // Built once on first use; a failed creation stays null, so every later call throws.
    static HWND window = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &Timer::WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PelloraTimer";
        ::RegisterClassExW(&wc);
        return ::CreateWindowExW(0, L"PelloraTimer", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    }();
    if (window == nullptr) {
        throw std::runtime_error("the timer window cannot be created");
    }
    return window;
}

LRESULT CALLBACK Timer::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_TIMER) {
        return ::DefWindowProcW(window, msg, wParam, lParam);
    }
    auto it = LiveTimers().find(static_cast<UINT_PTR>(wParam));
    // Killing the system timer here keeps an identifier with no running object from ticking again.
    if (it == LiveTimers().end() || !it->second->mRunning) {
        // A tick queued before the timer stopped or went away.
        ::KillTimer(window, wParam);
        return 0;
    }
    Timer* timer = it->second;
    try {
        if (timer->OnTimer) {
            timer->OnTimer(*timer);
        }
    } catch (...) {
        // A handler's exception goes to the application handler rather than unwinding through the
        // system's message dispatch.
        Application::Instance().HandleException(std::current_exception());
    }
    return 0;
}

Timer::Timer()
    : mId(gNextTimerId++)
{
    LiveTimers()[mId] = this;
    // With the defaults (enabled, 1000 ms) a new timer starts at once.
    Update();
}

Timer::~Timer()
{
    if (mRunning) {
        ::KillTimer(Window(), mId);
    }
    LiveTimers().erase(mId);
}

void Timer::SetEnabled(bool enabled)
{
    if (enabled == mEnabled) {
        return;
    }
    mEnabled = enabled;
    Update();
}

void Timer::SetInterval(UINT milliseconds)
{
    if (milliseconds == mInterval) {
        return;
    }
    mInterval = milliseconds;
    if (mRunning) {
        ::KillTimer(Window(), mId);
        mRunning = false;
    }
    Update();
}

void Timer::Update()
{
    bool run = mEnabled && mInterval > 0;
    if (run && !mRunning) {
        mRunning = ::SetTimer(Window(), mId, mInterval, nullptr) != 0;
    } else if (!run && mRunning) {
        ::KillTimer(Window(), mId);
        mRunning = false;
    }
}

} // namespace Forms
