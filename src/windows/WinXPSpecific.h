#pragma once

#include "windows/IOsSpecific.h"

// Windows XP keeps the panel's normal frame and the proposed drop effects.
class WinXPSpecific final : public IOsSpecific
{
public:
    void AdjustDropEffect(DWORD& effect) override;
    bool PreProcessMessage(OsMessage& message, LRESULT& result) override;
    void PostProcessMessage(OsMessage& message, LRESULT& result) override;
};
