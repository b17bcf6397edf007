#pragma once
// What scaling a window or the system runs at. The calls that answer per window came with
// Windows 10 (1607); on older systems every window runs at the system's DPI, which the
// screen's device context tells.

#include "toolkit/Dpi.h"

#include <windows.h>

namespace Forms {

// The DPI the desktop was set to at logon (96 at 100 %, 144 at 150 %).
int SystemDpi();
// The DPI of the monitor the window is on; the system DPI for a null window or on systems
// without per-monitor scaling.
int WindowDpi(HWND window);
inline Orvel::Common::DpiScale WindowScale(HWND window)
{
    return Orvel::Common::DpiScale(WindowDpi(window));
}

} // namespace Forms
