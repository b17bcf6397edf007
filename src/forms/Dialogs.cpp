#include "forms/Dialogs.h"

#include "forms/Application.h"
#include "forms/Handles.h"
#include "toolkit/Log.h"

#include <commdlg.h>

#include <cstring>

namespace Forms {

namespace {

using ChooseColorFunction = BOOL(WINAPI*)(LPCHOOSECOLORW);

} // namespace

std::wstring SystemLibraryPath(const wchar_t* fileName)
{
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return std::wstring(fileName);
    }
    std::wstring path(folder, length);
    if (path.back() != L'\\') {
        path += L'\\';
    }
    return path + fileName;
}

// The common dialogs' library is loaded only while a dialog is open: most runs never show
// one, and the start does not pay for it. Loaded by its full path in the system folder, so
// a file of that name beside the program is never picked up.
bool ColorDialog::Execute(HWND owner)
{
    UniqueModule library(::LoadLibraryW(SystemLibraryPath(L"comdlg32.dll").c_str()));
    if (!library) {
        LOG_ERR("ColorDialog::Execute", L"Cannot load comdlg32.dll, error " << ::GetLastError());
        return false;
    }
    auto chooseColor = reinterpret_cast<ChooseColorFunction>(
        reinterpret_cast<void*>(::GetProcAddress(library.get(), "ChooseColorW")));
    if (chooseColor == nullptr) {
        LOG_ERR("ColorDialog::Execute", L"comdlg32.dll has no ChooseColorW");
        return false;
    }
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = owner != nullptr ? owner : ::GetActiveWindow();
    cc.rgbResult = Color;
    cc.lpCustColors = CustomColors.data();
    cc.Flags = CC_RGBINIT | (FullOpen ? CC_FULLOPEN : 0u) | (AnyColor ? CC_ANYCOLOR : 0u);
    if (!chooseColor(&cc)) {
        return false;
    }
    Color = cc.rgbResult;
    return true;
}

namespace {

// Where the next message box goes; read by the hook when the box activates.
struct BoxPlacement
{
    bool Active = false;
    POINT Where{0, 0};
    HHOOK Hook = nullptr;
};

BoxPlacement gPlacement;

LRESULT CALLBACK PlaceBoxHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && gPlacement.Active) {
        gPlacement.Active = false;
        HWND box = reinterpret_cast<HWND>(wParam);
        RECT r;
        ::GetWindowRect(box, &r);
        int x = gPlacement.Where.x;
        int y = gPlacement.Where.y;
        // Keep the whole box on the monitor of the point.
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (::GetMonitorInfoW(::MonitorFromPoint(gPlacement.Where, MONITOR_DEFAULTTONEAREST), &info)) {
            int w = r.right - r.left;
            int h = r.bottom - r.top;
            if (x + w > info.rcWork.right)
                x = info.rcWork.right - w;
            if (y + h > info.rcWork.bottom)
                y = info.rcWork.bottom - h;
            if (x < info.rcWork.left)
                x = info.rcWork.left;
            if (y < info.rcWork.top)
                y = info.rcWork.top;
        }
        ::SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return ::CallNextHookEx(gPlacement.Hook, code, wParam, lParam);
}

void MessageBoxAt(const std::wstring& text, const POINT* where)
{
    std::wstring title = Application::Instance().Title();
    HWND owner = ::GetActiveWindow();
    if (where == nullptr) {
        ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK);
        return;
    }
    gPlacement.Active = true;
    gPlacement.Where = *where;
    gPlacement.Hook = ::SetWindowsHookExW(WH_CBT, &PlaceBoxHook, nullptr, ::GetCurrentThreadId());
    ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK);
    if (gPlacement.Hook != nullptr) {
        ::UnhookWindowsHookEx(gPlacement.Hook);
    }
    gPlacement = BoxPlacement{};
}

} // namespace

void ShowMessage(const std::wstring& text)
{
    MessageBoxAt(text, nullptr);
}

void ShowMessagePos(const std::wstring& text, int x, int y)
{
    POINT p{x, y};
    MessageBoxAt(text, &p);
}

namespace Clipboard {

namespace {

// Another program may hold the clipboard for a moment.
bool OpenWithRetry()
{
    HWND owner = Application::Instance().Handle();
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::OpenClipboard(owner)) {
            return true;
        }
        ::Sleep(20);
    }
    return false;
}

} // namespace

bool SetText(const std::wstring& text)
{
    if (!OpenWithRetry()) {
        return false;
    }
    bool done = false;
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = ::GlobalLock(memory)) {
            std::memcpy(p, text.c_str(), bytes);
            ::GlobalUnlock(memory);
            ::EmptyClipboard();
            done = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!done) {
            ::GlobalFree(memory); // the clipboard owns it only after a successful set
        }
    }
    ::CloseClipboard();
    return done;
}

std::optional<std::wstring> GetText()
{
    if (!OpenWithRetry()) {
        return std::nullopt;
    }
    std::optional<std::wstring> result;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
            size_t max = ::GlobalSize(data) / sizeof(wchar_t);
            size_t n = 0;
            while (n < max && p[n] != L'\0') {
                ++n;
            }
            result = std::wstring(p, n);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return result;
}

} // namespace Clipboard

} // namespace Forms
