// The bench's yardstick: the least a Win32 program can do to show a window of the
// panel's size. It fills the window once and writes when that first paint ended (Unix
// milliseconds, wall clock) to a file, then stays until it is closed.
//   bare_window.exe <width> <height> <left> <top> <time file>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring gTimeFile;
bool gPainted = false;

// Wall clock in Unix milliseconds. The precise clock is looked up at run time since the
// project builds for Windows 7, which lacks it.
std::int64_t UnixMilliseconds()
{
    using PreciseClock = VOID(WINAPI*)(LPFILETIME);
    static const auto precise = reinterpret_cast<PreciseClock>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now{};
    if (precise != nullptr)
        precise(&now);
    else
        ::GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks = (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // 100-ns ticks since 1601 to milliseconds since 1970.
    return (ticks - 116444736000000000LL) / 10000;
}

void WriteTime(std::int64_t milliseconds)
{
    // Written under another name and renamed, so a reader never sees half a number.
    const std::wstring part = gTimeFile + L".part";
    FILE* file = _wfopen(part.c_str(), L"wb");
    if (file == nullptr)
        return;
    std::fprintf(file, "%lld\n", static_cast<long long>(milliseconds));
    std::fclose(file);
    ::MoveFileExW(part.c_str(), gTimeFile.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the paint below fills everything
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        HBRUSH brush = ::CreateSolidBrush(RGB(40, 44, 52));
        ::FillRect(dc, &paint.rcPaint, brush);
        ::DeleteObject(brush);
        ::EndPaint(window, &paint);
        if (!gPainted) {
            gPainted = true;
            WriteTime(UnixMilliseconds());
        }
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 6) {
        std::fwprintf(stderr, L"usage: bare_window <width> <height> <left> <top> <time file>\n");
        return 2;
    }
    const int width = _wtoi(argv[1]);
    const int height = _wtoi(argv[2]);
    const int left = _wtoi(argv[3]);
    const int top = _wtoi(argv[4]);
    gTimeFile = argv[5];

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"BareWindow";
    if (::RegisterClassExW(&windowClass) == 0)
        return 1;
    HWND window =
        ::CreateWindowExW(WS_EX_TOOLWINDOW, L"BareWindow", L"Bare window", WS_POPUP | WS_VISIBLE, left, top,
                          width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr)
        return 1;

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
