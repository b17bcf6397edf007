#include "forms/KeyState.h"

#include <windows.h>

namespace Forms {

namespace {

// GetKeyState sets this bit while the key is down; the low bit only toggles.
constexpr unsigned short kKeyDownBit = 0x8000;

} // namespace

bool IsKeyDown(int virtualKey)
{
    return (static_cast<unsigned short>(::GetKeyState(virtualKey)) & kKeyDownBit) != 0;
}

bool IsLeftButtonDown()
{
    return IsKeyDown(VK_LBUTTON);
}

} // namespace Forms
