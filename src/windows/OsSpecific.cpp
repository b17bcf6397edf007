/*
 * Picks the strategy for the running Windows version and routes the non-client messages through
 * it. ChooseOsStrategy maps a version to a kind, and SelectOsSpecific turns the kind into one of
 * two strategy objects that the caller owns. RouteStrategyMessage, or its two halves for windows
 * with hooks, runs PreProcessMessage, then the default processing, then PostProcessMessage,
 * copying the strategy's parameter changes back between the steps.
 */
#include "windows/OsSpecific.h"

#include "forms/WindowsVersion.h"

#include "windows/VistaOrLaterSpecific.h"
#include "windows/WinXPSpecific.h"

OsStrategyKind ChooseOsStrategy(const OsVersion& version)
{
    // Each case: 5.1 and 5.2 give WinXP, 6.0 and 10.0 give VistaOrLater, and 5.0 passes neither
    // test and reaches None.
    if (version.PlatformId != VER_PLATFORM_WIN32_NT)
        return OsStrategyKind::None;
    if (version.Major == 5 && version.Minor > 0)
        return OsStrategyKind::WinXP;
    if (version.Major >= 6)
        return OsStrategyKind::VistaOrLater;
    return OsStrategyKind::None;
}

OsVersion CurrentOsVersion()
{
    const std::optional<OSVERSIONINFOW> info = Forms::WindowsVersion();
    // With no version reported the fields stay zero, and a zero platform id makes ChooseOsStrategy
    // answer None.
    if (!info)
        return OsVersion{};
    return OsVersion{info->dwPlatformId, info->dwMajorVersion, info->dwMinorVersion};
}

IOsSpecific* SelectOsSpecific(OsStrategyKind kind, WinXPSpecific& xp, VistaOrLaterSpecific& vista)
{
    switch (kind) {
    case OsStrategyKind::WinXP:
        return &xp;
    case OsStrategyKind::VistaOrLater:
        return &vista;
    case OsStrategyKind::None:
        break;
    }
    return nullptr;
}

bool IsStrategyMessage(UINT msg)
{
    return msg == WM_NCCALCSIZE || msg == WM_NCHITTEST || msg == WM_NCPAINT || msg == WM_NCACTIVATE;
}

bool PreProcessStrategyMessage(IOsSpecific* strategy, HWND window, UINT msg, WPARAM& wParam, LPARAM& lParam,
                               LRESULT& result)
{
    if (strategy == nullptr)
        return false;
    OsMessage record{window, msg, wParam, lParam};
    const bool handled = strategy->PreProcessMessage(record, result);
    // Only the parameters come back from the record; a change the strategy makes to its window or
    // message number is not passed on.
    wParam = record.WParam;
    lParam = record.LParam;
    return handled;
}

void PostProcessStrategyMessage(IOsSpecific* strategy, HWND window, UINT msg, WPARAM& wParam, LPARAM& lParam,
                                LRESULT& result)
{
    if (strategy == nullptr)
        return;
    OsMessage record{window, msg, wParam, lParam};
    strategy->PostProcessMessage(record, result);
    wParam = record.WParam;
    lParam = record.LParam;
}

LRESULT RouteStrategyMessage(IOsSpecific* strategy, HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                             const DefaultMessageProc& defaultProc)
{
    // Starts at zero, so a strategy that finishes a message without setting result answers 0.
    LRESULT result = 0;
    if (PreProcessStrategyMessage(strategy, window, msg, wParam, lParam, result))
        return result;
    result = defaultProc(msg, wParam, lParam);
    PostProcessStrategyMessage(strategy, window, msg, wParam, lParam, result);
    return result;
}
