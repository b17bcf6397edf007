/*
 * Leaves drop effects and window messages to their default handling on Windows XP.
 */
#include "windows/WinXPSpecific.h"

void WinXPSpecific::AdjustDropEffect(DWORD&) {}

bool WinXPSpecific::PreProcessMessage(OsMessage&, LRESULT&)
{
    return false;
}

void WinXPSpecific::PostProcessMessage(OsMessage&, LRESULT&) {}
