/*
 * Makes the panel frameless but resizable on Vista and later. The pre-processing hook answers
 * WM_NCHITTEST with sizing codes from PanelSizingHitTest, swallows WM_NCPAINT and alters
 * WM_NCACTIVATE. The post-processing hook grows the client rectangle over the frame after
 * WM_NCCALCSIZE. Drop effects are overwritten with a link.
 */
#include "windows/VistaOrLaterSpecific.h"

#include <ole2.h>

std::optional<LRESULT> PanelSizingHitTest(const RECT& windowRect, POINT p)
{
    RECT r = windowRect;
    InflateRect(&r, -kResizeBandWidth, -kResizeBandWidth);
    // Corners are tested before single edges, so a point past both the right and bottom lines gets
    // the diagonal code. A window spanning 0..300 by 0..200 shrinks to 6..294 by 6..194, and the
    // point (296, 198) gives HTBOTTOMRIGHT.
    if (p.x >= r.right && p.y >= r.bottom)
        return HTBOTTOMRIGHT;
    if (p.x <= r.left && p.y >= r.bottom)
        return HTBOTTOMLEFT;
    if (p.x >= r.right)
        return HTRIGHT;
    if (p.y >= r.bottom)
        return HTBOTTOM;
    if (p.x <= r.left)
        return HTLEFT;
    return std::nullopt;
}

POINT PointFromHitTestLParam(LPARAM lParam)
{
    // Each half is read as a signed 16-bit value, so a low word of 0xFFF0 becomes x = -16.
    const auto bits = static_cast<DWORD_PTR>(lParam);
    return POINT{static_cast<SHORT>(LOWORD(bits)), static_cast<SHORT>(HIWORD(bits))};
}

void ExtendClientOverFrame(RECT& clientRect, int frameInset)
{
    clientRect.left -= frameInset;
    clientRect.top -= frameInset;
    clientRect.right += frameInset;
    clientRect.bottom += frameInset;
    // With an inset of 3, a client rectangle of 10,10,110,110 becomes 7,8,113,113.
    clientRect.top += 1;
}

void VistaOrLaterSpecific::AdjustDropEffect(DWORD& effect)
{
    effect = DROPEFFECT_LINK;
}

bool VistaOrLaterSpecific::PreProcessMessage(OsMessage& message, LRESULT& result)
{
    switch (message.Msg) {
    case WM_NCHITTEST: {
        RECT windowRect{};
        if (!GetWindowRect(message.Window, &windowRect))
            return false;
        const auto hit = PanelSizingHitTest(windowRect, PointFromHitTestLParam(message.LParam));
        if (!hit)
            return false;
        // Returning true hands the sizing code back as the message's answer.
        result = *hit;
        return true;
    }
    case WM_NCPAINT:
        // The non-client area is never painted.
        return true;
    case WM_NCACTIVATE:
        // lParam -1 keeps the default handling from repainting the frame.
        message.LParam = -1;
        // Returns false so the default handling still runs with the altered lParam. The result is
        // 1 when wParam is 0, which is the deactivating form.
        result = message.WParam == 0 ? 1 : 0;
        return false;
    default:
        return false;
    }
}

void VistaOrLaterSpecific::PostProcessMessage(OsMessage& message, LRESULT&)
{
    // Only the form with wParam TRUE carries an NCCALCSIZE_PARAMS pointer, whose rgrc[0] is the
    // proposed client rectangle. A zero lParam is passed over as well.
    if (message.Msg != WM_NCCALCSIZE || message.WParam != TRUE || message.LParam == 0)
        return;
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam);
    ExtendClientOverFrame(params->rgrc[0], GetSystemMetrics(SM_CXFRAME) - 1);
}
