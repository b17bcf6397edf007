/*
 * Reports the monitors and the primary screen size from the system, and keeps one pointer shape
 * shared by the whole program.
 */
#include "forms/Screen.h"

#include <stdexcept>

namespace Forms {

namespace {

// Program-wide state read by CurrentCursor. It is only changed by Screen::SetCursor.
Forms::Cursor gScreenCursor = Forms::Cursor::Default;

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto* list = reinterpret_cast<std::vector<Monitor>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A monitor whose info cannot be read is skipped, and TRUE keeps the enumeration going.
    if (::GetMonitorInfoW(monitor, &info)) {
        Monitor m;
        m.Bounds = info.rcMonitor;
        m.WorkArea = info.rcWork;
        m.Primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        list->push_back(m);
    }
    return TRUE;
}

} // namespace

std::vector<Monitor> Screen::Monitors()
{
    std::vector<Monitor> list;
    ::EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&list));
    return list;
}

int Screen::MonitorCount()
{
    return static_cast<int>(Monitors().size());
}

Monitor Screen::MonitorAt(int index)
{
    // The monitors are enumerated again on each call, so an index refers to the current
    // configuration.
    std::vector<Monitor> list = Monitors();
    if (index < 0 || index >= static_cast<int>(list.size())) {
        throw std::out_of_range("monitor index out of range");
    }
    return list[static_cast<size_t>(index)];
}

int Screen::Width()
{
    return ::GetSystemMetrics(SM_CXSCREEN);
}

int Screen::Height()
{
    return ::GetSystemMetrics(SM_CYSCREEN);
}

RECT Screen::WorkAreaRect()
{
    // The whole primary screen is the fallback if the work area query fails.
    RECT r{0, 0, Width(), Height()};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

Forms::Cursor Screen::CurrentCursor()
{
    return gScreenCursor;
}

void Screen::SetCursor(Forms::Cursor cursor)
{
    gScreenCursor = cursor;
    if (cursor != Forms::Cursor::Default) {
        ::SetCursor(LoadStockCursor(cursor));
    } else {
        // Let the window under the pointer choose its shape again.
        POINT p;
        ::GetCursorPos(&p);
        HWND window = ::WindowFromPoint(p);
        // Only windows owned by the calling thread are asked. They get a hit test, then
        // WM_SETCURSOR with that hit code, so they reapply their own cursor.
        if (window != nullptr && ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
            LRESULT hit = ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
            ::SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                           MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
        }
    }
}

} // namespace Forms
