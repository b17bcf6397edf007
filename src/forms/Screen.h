#pragma once
// The monitors of the desktop and the pointer shape shown over every window of the program.

#include "forms/Control.h"

#include <windows.h>

#include <vector>

namespace Forms {

struct Monitor
{
    RECT Bounds{};
    RECT WorkArea{};
    bool Primary = false;
    int Left() const { return Bounds.left; }
    int Top() const { return Bounds.top; }
    int Width() const { return Bounds.right - Bounds.left; }
    int Height() const { return Bounds.bottom - Bounds.top; }
};

class Screen
{
public:
    // The monitors in the order the system enumerates them.
    static std::vector<Monitor> Monitors();
    static int MonitorCount();
    // The monitor with that index; throws std::out_of_range for a bad index.
    static Monitor MonitorAt(int index);
    // The primary monitor's size and work area (the desktop without the task bar).
    static int Width();
    static int Height();
    static RECT WorkAreaRect();

    // A shape that, when not Default, wins over every window's own cursor (an hourglass
    // while a command runs). Setting it changes the pointer at once.
    static Forms::Cursor CurrentCursor();
    static void SetCursor(Forms::Cursor cursor);
};

} // namespace Forms
