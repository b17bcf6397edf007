#pragma once

#include "windows/IOsSpecific.h"

#include <optional>

// On Vista and later the panel looks frameless yet stays resizable from its left,
// right and bottom edges, and every drop is offered as a link.
class VistaOrLaterSpecific final : public IOsSpecific
{
public:
    void AdjustDropEffect(DWORD& effect) override;
    bool PreProcessMessage(OsMessage& message, LRESULT& result) override;
    void PostProcessMessage(OsMessage& message, LRESULT& result) override;
};

// Width of the invisible sizing band inside the window rectangle.
inline constexpr int kResizeBandWidth = 6;

// The sizing hit test of the frameless panel: the window rectangle shrunk by the
// band width on every side; a point on or beyond its right, bottom or left edge is
// a sizing border. There is no top border, so the panel cannot be sized from above.
// Returns no value when the default hit test should decide.
std::optional<LRESULT> PanelSizingHitTest(const RECT& windowRect, POINT screenPoint);

// The screen point packed into a WM_NCHITTEST lParam (signed 16-bit halves, so
// monitors left of or above the primary one give negative coordinates).
POINT PointFromHitTestLParam(LPARAM lParam);

// Lets the client rectangle cover the sizing frame of width frameInset on all four
// sides, leaving one pixel at the top.
void ExtendClientOverFrame(RECT& clientRect, int frameInset);
