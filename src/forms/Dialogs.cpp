#include "forms/Dialogs.h"

#include "forms/Application.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <commdlg.h>

#include <cstring>
#include <cwchar>
#include <utility>

namespace Forms {

using Orvel::Common::UniqueModule;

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
    return Orvel::Common::JoinPath(std::wstring(folder, length), fileName);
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

// The message box being placed on this thread. The box has no position of its own and
// centres itself while it handles WM_INITDIALOG: the hook moves it right after that, before
// it is first seen.
struct BoxPlacement
{
    POINT Where{0, 0};
    BoxFit Fit = BoxFit::Exact;
    bool Done = false;
};

thread_local BoxPlacement* tPlacement = nullptr;

bool IsDialogWindow(HWND window)
{
    wchar_t name[16] = {};
    return ::GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0;
}

POINT FitOnMonitor(POINT where, const RECT& box)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!::GetMonitorInfoW(::MonitorFromPoint(where, MONITOR_DEFAULTTONEAREST), &info)) {
        return where;
    }
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    POINT p = where;
    if (p.x + w > info.rcWork.right)
        p.x = info.rcWork.right - w;
    if (p.y + h > info.rcWork.bottom)
        p.y = info.rcWork.bottom - h;
    if (p.x < info.rcWork.left)
        p.x = info.rcWork.left;
    if (p.y < info.rcWork.top)
        p.y = info.rcWork.top;
    return p;
}

LRESULT CALLBACK PlaceBoxHook(int code, WPARAM wParam, LPARAM lParam)
{
    BoxPlacement* placement = tPlacement;
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && placement != nullptr && !placement->Done && message->message == WM_INITDIALOG &&
        IsDialogWindow(message->hwnd)) {
        placement->Done = true;
        RECT r{};
        ::GetWindowRect(message->hwnd, &r);
        const POINT p =
            placement->Fit == BoxFit::OnMonitor ? FitOnMonitor(placement->Where, r) : placement->Where;
        ::SetWindowPos(message->hwnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int MessageBoxAt(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type, POINT where,
                 BoxFit fit)
{
    // A box shown from inside this one (a timer's, say) places itself and then hands the
    // hook back to this one.
    BoxPlacement placement{where, fit, false};
    BoxPlacement* const outer = std::exchange(tPlacement, &placement);
    Orvel::Common::UniqueHook hook(
        ::SetWindowsHookExW(WH_CALLWNDPROCRET, &PlaceBoxHook, nullptr, ::GetCurrentThreadId()));
    const int result = ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
    hook.reset();
    tPlacement = outer;
    return result;
}

void ShowMessage(const std::wstring& text)
{
    const std::wstring title = Application::Instance().Title();
    ::MessageBoxW(::GetActiveWindow(), text.c_str(), title.c_str(), MB_OK);
}

void ShowMessagePos(const std::wstring& text, int x, int y)
{
    MessageBoxAt(::GetActiveWindow(), text, Application::Instance().Title(), MB_OK, POINT{x, y},
                 BoxFit::OnMonitor);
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
