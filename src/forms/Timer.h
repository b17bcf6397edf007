#pragma once
// A window-message timer: OnTimer runs on the user-interface thread every Interval
// milliseconds while Enabled, from whatever message loop runs (modal ones too).

#include <windows.h>

#include <boost/function.hpp>

namespace Forms {

class Timer
{
public:
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool Enabled() const { return mEnabled; }
    // Enabling a running timer changes nothing (its next tick stays where it was);
    // disabling stops it at once: no tick already due is delivered afterwards.
    void SetEnabled(bool enabled);
    UINT Interval() const { return mInterval; }
    // Restarts a running timer with the new interval; 0 stops it.
    void SetInterval(UINT milliseconds);

    boost::function<void(Timer& sender)> OnTimer;

private:
    void Update();
    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static HWND Window();

    bool mEnabled = true;
    UINT mInterval = 1000;
    UINT_PTR mId;
    bool mRunning = false;
};

} // namespace Forms
