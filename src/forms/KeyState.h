#pragma once
// Whether a key or a mouse button is held down at the time of the call, read from the
// system's key state rather than from a message.

namespace Forms {

// True while the key or button with that virtual-key code (VK_CONTROL, VK_LBUTTON, ...) is
// down: the high bit of its key state.
bool IsKeyDown(int virtualKey);

// True while the left mouse button is down.
bool IsLeftButtonDown();

} // namespace Forms
