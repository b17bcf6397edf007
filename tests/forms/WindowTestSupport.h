#pragma once
// Helpers of the window tests: pumping messages for a while and real pointer input.

#include "forms/Application.h"
#include "forms/Form.h"

#include <windows.h>

#include <boost/function.hpp>

#include <initializer_list>
#include <string>
#include <vector>

namespace FormsTest {

// Dispatches messages until the condition holds or the time is up; returns the condition.
inline bool PumpUntil(const boost::function<bool()>& condition, DWORD timeoutMs = 3000)
{
    DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (condition && condition()) {
            return true;
        }
        if (::GetTickCount() - start >= timeoutMs) {
            return condition && condition();
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD ms)
{
    PumpUntil(boost::function<bool()>(), ms);
}

// Real input through the system: the pointer moves and buttons change as if by the user.
inline void MoveMouseTo(int x, int y)
{
    ::SetCursorPos(x, y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (x * 65535 + ::GetSystemMetrics(SM_CXSCREEN) / 2) / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = (y * 65535 + ::GetSystemMetrics(SM_CYSCREEN) / 2) / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof(input));
    PumpFor(60);
}

inline void MouseButton(DWORD flag)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    ::SendInput(1, &input, sizeof(input));
    PumpFor(60);
}

inline void LeftDown()
{
    MouseButton(MOUSEEVENTF_LEFTDOWN);
}
inline void LeftUp()
{
    MouseButton(MOUSEEVENTF_LEFTUP);
}
inline void RightDown()
{
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
}
inline void RightUp()
{
    MouseButton(MOUSEEVENTF_RIGHTUP);
}

// Real key presses, each key down then up.
inline void PressKeys(std::initializer_list<WORD> keys)
{
    for (WORD key : keys) {
        INPUT input[2]{};
        input[0].type = INPUT_KEYBOARD;
        input[0].ki.wVk = key;
        input[1].type = INPUT_KEYBOARD;
        input[1].ki.wVk = key;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, input, sizeof(INPUT));
    }
}

// Holds the keys down in order and lets them go in reverse: a chord like Ctrl+Z.
inline void PressChord(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> input;
    for (WORD key : keys) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        input.push_back(down);
    }
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
        INPUT up{};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *it;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        input.push_back(up);
    }
    ::SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// A form laid out for the tests: no border, at a known screen place and size.
class TestForm : public Forms::Form
{
public:
    TestForm(int left, int top, int width, int height)
    {
        SetBorderStyle(Forms::BorderStyle::None);
        SetBounds(left, top, width, height);
        SetCaption(L"Test form");
    }
};

} // namespace FormsTest
