#include "windows/UpdateCheck.h"

#include "toolkit/Log.h"
#include "windows/SiteAddress.h"
#include "windows/WebPage.h"

#include <windows.h>

#include <utility>

bool UpdateCheckCountdown::Tick(bool panelHidden)
{
    if (mFired)
        return false;
    // The countdown keeps going below zero until a tick finds the panel hidden.
    --mCountdown;
    if (mCountdown < 0 && panelHidden) {
        mFired = true;
        return true;
    }
    return false;
}

bool IsUpdateCheckDay(int todayDaySerial, int firstRunDaySerial)
{
    long long d = static_cast<long long>(todayDaySerial) - firstRunDaySerial;
    if (d < 0)
        d = -d;
    return d % 30 == 29;
}

std::wstring BuildUpdateUrl(const std::wstring& siteAddress, const std::wstring& versionText)
{
    return JoinSiteUrl(siteAddress, L"Pellora/CheckUpdate.php?v=" + versionText);
}

bool TryCheckUpdate(const UpdateCheckInput& input, IUpdateCheckUi& ui)
{
    if (!IsUpdateCheckDay(input.TodayDaySerial, input.FirstRunDaySerial))
        return false;
    ui.ShowTip(input.TipText, kUpdateTipX, kUpdateTipY);
    ui.OpenUrl(BuildUpdateUrl(input.SiteAddress, input.VersionText));
    return true;
}

namespace {
// The message box has no position of its own and centres itself while it handles
// WM_INITDIALOG: a hook on the thread's messages moves it right after that, before
// it is first seen.
thread_local HHOOK tTipHook = nullptr;
thread_local POINT tTipPosition{};

LRESULT CALLBACK MoveTipHook(int code, WPARAM wParam, LPARAM lParam)
{
    const HHOOK hook = tTipHook;
    if (code == HC_ACTION && hook != nullptr) {
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (message->message == WM_INITDIALOG) {
            SetWindowPos(message->hwnd, nullptr, tTipPosition.x, tTipPosition.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            tTipHook = nullptr;
            const LRESULT next = CallNextHookEx(hook, code, wParam, lParam);
            UnhookWindowsHookEx(hook);
            return next;
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
}

ShellUpdateCheckUi::ShellUpdateCheckUi(std::wstring caption)
    : mCaption(std::move(caption))
{}

void ShellUpdateCheckUi::ShowTip(const std::wstring& text, int x, int y)
{
    tTipPosition = POINT{x, y};
    tTipHook = SetWindowsHookExW(WH_CALLWNDPROCRET, MoveTipHook, nullptr, GetCurrentThreadId());
    MessageBoxW(nullptr, text.c_str(), mCaption.c_str(), MB_OK | MB_TASKMODAL);
    if (tTipHook != nullptr) {
        // The box never reached its first message: take the hook away all the same.
        UnhookWindowsHookEx(tTipHook);
        tTipHook = nullptr;
    }
}

void ShellUpdateCheckUi::OpenUrl(const std::wstring& url)
{
    OpenWebPage(url, WebPageAction::OpenWithDefaultShow);
}
