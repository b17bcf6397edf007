#pragma once

#include <windows.h>

// One window message as the strategies see it. A strategy may change wParam and
// lParam; the caller hands the changed values on to the default processing.
struct OsMessage
{
    HWND Window = nullptr;
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

// What the program does differently on Windows XP and on Vista and later: the
// panel's non-client area and the drop effect offered to the shell.
class IOsSpecific
{
public:
    virtual ~IOsSpecific() = default;

    // May change the drop effect (DROPEFFECT_* bits) in place.
    virtual void AdjustDropEffect(DWORD& effect) = 0;

    // Runs before the default processing. Returning true means the message is
    // handled: neither the default processing nor PostProcessMessage runs.
    virtual bool PreProcessMessage(OsMessage& message, LRESULT& result) = 0;

    // Runs after the default processing; may change the record and the result.
    virtual void PostProcessMessage(OsMessage& message, LRESULT& result) = 0;
};
