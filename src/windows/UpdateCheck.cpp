/*
 * Decides when the update tip runs and carries it out. A countdown lets the first check happen
 * from the eleventh timer tick and only while the panel is hidden. The day rule picks every 30th
 * day counted from the first run. TryCheckUpdate then shows the tip and opens the built address
 * through an IUpdateCheckUi. The shell-backed UI shows a positioned message box and opens the page
 * through OpenWebPage.
 */
#include "windows/UpdateCheck.h"

#include "forms/Dialogs.h"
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
    // Starting from 10, the eleventh tick reaches -1. If the panel is shown then, later ticks go
    // on to -2, -3 and so on until one finds it hidden.
    if (mCountdown < 0 && panelHidden) {
        mFired = true;
        return true;
    }
    return false;
}

bool IsUpdateCheckDay(int todayDaySerial, int firstRunDaySerial)
{
    // Widened to long long so that subtracting two int serials cannot overflow before the sign is
    // dropped. For a first run on 100, today 129 gives 29, a check day, and today 71 gives -29,
    // which also becomes 29.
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
    // Tested before the day rule, so a placeholder address logs on every call, not only on update
    // days.
    if (IsPlaceholderSiteAddress(input.SiteAddress)) {
        LOG_INF("TryCheckUpdate", L"No update check: the site address "
                                      << input.SiteAddress << L" is a placeholder, not the product's site");
        return false;
    }
    if (!IsUpdateCheckDay(input.TodayDaySerial, input.FirstRunDaySerial))
        return false;
    // The tip comes first and is modal, so the page opens only after the user closes it.
    ui.ShowTip(input.TipText, kUpdateTipX, kUpdateTipY);
    ui.OpenUrl(BuildUpdateUrl(input.SiteAddress, input.VersionText));
    return true;
}

ShellUpdateCheckUi::ShellUpdateCheckUi(std::wstring caption)
    : mCaption(std::move(caption))
{}

void ShellUpdateCheckUi::ShowTip(const std::wstring& text, int x, int y)
{
    Forms::MessageBoxAt(nullptr, text, mCaption, MB_OK | MB_TASKMODAL, POINT{x, y}, Forms::BoxFit::Exact);
}

void ShellUpdateCheckUi::OpenUrl(const std::wstring& url)
{
    OpenWebPage(url, WebPageAction::OpenWithDefaultShow);
}
