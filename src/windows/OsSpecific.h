#pragma once

#include "windows/IOsSpecific.h"

#include <boost/function.hpp>

class WinXPSpecific;
class VistaOrLaterSpecific;

enum class OsStrategyKind
{
    None,         // Windows 2000 and earlier, or not the NT family
    WinXP,        // 5.1 and 5.2: XP and Server 2003
    VistaOrLater, // 6.0 and above
};

struct OsVersion
{
    DWORD PlatformId = 0; // VER_PLATFORM_WIN32_NT for the NT family
    DWORD Major = 0;
    DWORD Minor = 0;
};

OsStrategyKind ChooseOsStrategy(const OsVersion& version);

// The version the running system reports.
OsVersion CurrentOsVersion();

// The strategy object for the kind, or null for None.
IOsSpecific* SelectOsSpecific(OsStrategyKind kind, WinXPSpecific& xp, VistaOrLaterSpecific& vista);

// True for WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT and WM_NCACTIVATE, the
// messages the panel routes through its strategy.
bool IsStrategyMessage(UINT msg);

// The two halves of the routing, for a window whose message hooks run before and
// after its default processing. A null strategy handles nothing and changes nothing.
// Before: true when the message is finished; wParam, lParam and result may change.
bool PreProcessStrategyMessage(IOsSpecific* strategy, HWND window, UINT msg, WPARAM& wParam, LPARAM& lParam,
                               LRESULT& result);
// After the default processing (which has set result); may change the values again.
void PostProcessStrategyMessage(IOsSpecific* strategy, HWND window, UINT msg, WPARAM& wParam, LPARAM& lParam,
                                LRESULT& result);

// The window's default processing of a message, given the values to process.
using DefaultMessageProc = boost::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

// Runs one non-client message through the strategy around the default processing:
// PreProcessMessage may finish it; otherwise the default processing sees the
// parameters as the strategy left them, and PostProcessMessage may adjust the
// result. A null strategy gives the default processing only.
LRESULT RouteStrategyMessage(IOsSpecific* strategy, HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                             const DefaultMessageProc& defaultProc);
