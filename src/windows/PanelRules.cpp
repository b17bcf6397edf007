/*
 * Computes the panel window's layout and choice values from their arguments alone: background file
 * names and a wrap-around search for one that loads, rectangles for each frame piece around a
 * group, the visible part of the top band, menu check states and pointer-distance tests. Only the
 * background search calls out, through the caller's load function. Everything else reads its
 * inputs and the header's constants and returns values, so each result can be checked with plain
 * rectangles and points.
 */
#include "windows/PanelRules.h"

#include "model/LinkGroupModel.h"

#include <cstdlib>

namespace PanelRules {

std::wstring BackgroundFileName(int number)
{
    // Number 0 has no digit: 0 gives Back.bmp and 7 gives Back7.bmp. No range check is made here.
    return number == 0 ? std::wstring(L"Back.bmp") : L"Back" + std::to_wstring(number) + L".bmp";
}

std::optional<int> ChooseBackground(int lastIndex, const boost::function<bool(const std::wstring&)>& load)
{
    if (!load)
        return std::nullopt;
    // A stored index outside 0..20 (a hand-edited file) starts the search at Back.bmp
    // instead of asking for names like Back-4.bmp.
    const int s = (lastIndex < 0 || lastIndex >= kBackgroundCount) ? -1 : lastIndex;
    // Tries each of the 21 numbers once, the one after s first and s itself last. A lastIndex of 5
    // tries 6..20 and then 0..5; s = -1 tries 0..20 in order.
    for (int i = s + 1; i <= s + kBackgroundCount; ++i) {
        const int n = i % kBackgroundCount;
        if (load(BackgroundFileName(n)))
            return n;
    }
    return std::nullopt;
}

int GroupBackgroundIndex(int storedIndex)
{
    // C++ % keeps the dividend's sign, so -1 % 7 is -1 and adding 7 gives 6. An index of -8 also
    // gives -1 and then 6.
    const int m = storedIndex % kGroupBackgroundCount;
    return m < 0 ? m + kGroupBackgroundCount : m;
}

FrameSizes ShippedFrameSizes()
{
    FrameSizes sizes{};
    sizes[FrameTopLeft] = SIZE{15, 15};
    sizes[FrameTopRight] = SIZE{15, 15};
    sizes[FrameLeft] = SIZE{5, 1};
    sizes[FrameRight] = SIZE{5, 1};
    sizes[FrameTop] = SIZE{1, 4};
    sizes[FrameBottom] = SIZE{1, 6};
    sizes[FrameBottomLeft] = SIZE{15, 15};
    sizes[FrameBottomRight] = SIZE{15, 15};
    sizes[FrameReflection] = SIZE{1, 56};
    sizes[FrameDarkBand] = SIZE{16, 16};
    return sizes;
}

RECT DecorationRect(const RECT& r, const FrameSizes& sizes, FrameImage image)
{
    const int L = r.left;
    const int T = r.top;
    const int R = r.right;
    const int B = r.bottom;
    const SIZE s = sizes[image];
    // The side edges run from the bottom of the top-left corner for the group's height
    // less 23 pixels, where the bottom corners take over.
    const int sideTop = T - 2 + sizes[FrameTopLeft].cy;
    // With r = {100,50,300,250} and the shipped 15-pixel corners, sideTop is 63, sideBottom is 240
    // and bottomCornerTop is 240, so the sides end where the bottom corners begin. In general both
    // come to B - 10 only while both corner heights are 15.
    const int sideBottom = sideTop + (B - T) - 23;
    const int bottomCornerTop = B + 5 - sizes[FrameBottomLeft].cy;
    switch (image) {
    case FrameTopLeft:
        return RECT{L - 3, T - 2, L - 3 + s.cx, T - 2 + s.cy};
    case FrameTopRight:
        return RECT{R - 12, T - 2, R - 12 + s.cx, T - 2 + s.cy};
    case FrameLeft:
        return RECT{L - 3, sideTop, L - 3 + s.cx, sideBottom};
    case FrameRight:
        return RECT{R - 2, sideTop, R - 2 + s.cx, sideBottom};
    case FrameTop:
        // The top and bottom edges run from L+12 to R-12, leaving the ends to the corner images.
        // The top edge's lower side stays at T+2 whatever its height.
        return RECT{L + 12, T + 2 - s.cy, R - 12, T + 2};
    case FrameBottom:
        return RECT{L + 12, B - 1, R - 12, B - 1 + s.cy};
    case FrameBottomLeft:
        return RECT{L - 3, bottomCornerTop, L - 3 + s.cx, B + 5};
    case FrameBottomRight:
        return RECT{R - 12, bottomCornerTop, R - 12 + s.cx, B + 5};
    case FrameReflection:
        return RECT{L, B, R - 1, B + s.cy};
    // FrameDarkBand, and any other value, gets an empty rectangle at the origin.
    default:
        return RECT{0, 0, 0, 0};
    }
}

std::vector<DecorationPiece> DecorationPlan(const RECT& r, const FrameSizes& sizes, bool withReflection)
{
    static constexpr FrameImage kOrder[] = {FrameTop,     FrameLeft,     FrameRight,      FrameBottom,
                                            FrameTopLeft, FrameTopRight, FrameBottomLeft, FrameBottomRight};
    std::vector<DecorationPiece> plan;
    // Put first so that, drawn in plan order, every frame piece covers the reflection.
    if (withReflection)
        plan.push_back(DecorationPiece{FrameReflection, DecorationRect(r, sizes, FrameReflection)});
    // The corners come after the edges, so they are drawn over the edge ends.
    for (FrameImage image : kOrder)
        plan.push_back(DecorationPiece{image, DecorationRect(r, sizes, image)});
    return plan;
}

std::optional<RECT> TopBandPart(int clientWidth, const RECT& clipRect)
{
    const RECT band{0, 0, clientWidth, kTopBandHeight};
    RECT part;
    // IntersectRect returns zero for an empty intersection, for example for a clip rectangle
    // wholly below y = 28.
    if (!::IntersectRect(&part, &band, &clipRect))
        return std::nullopt;
    return part;
}

GroupMenuChecks GroupMenuChecksFor(const LinkGroupSettings& settings)
{
    GroupMenuChecks checks;
    // Exactly one of the three icon-style checks is true for any settings. IsTitleVisible matters
    // only for a large icon.
    checks.Large = settings.IsLarge && !settings.IsTitleVisible;
    checks.LargeWithText = settings.IsLarge && settings.IsTitleVisible;
    checks.Small = !settings.IsLarge;
    // The background the group shows, also for an index stored out of range.
    checks.Background = GroupBackgroundIndex(settings.BackgroundIndex);
    return checks;
}

IconStylePair IconStyleSettings(GroupGeometry::IconStyle style)
{
    switch (style) {
    case GroupGeometry::IconStyle::Large:
        return IconStylePair{true, false};
    case GroupGeometry::IconStyle::LargeWithText:
        return IconStylePair{true, true};
    case GroupGeometry::IconStyle::Small:
        return IconStylePair{false, true};
    }
    // Reached only for a value outside the three enumerators, which gets the plain large style.
    return IconStylePair{true, false};
}

bool IsDragStart(POINT press, POINT point)
{
    // For a press at (10,10), a point at (15,10) starts a drag but (14,14) does not.
    // IsClickAtPress accepts only 9..11 in both directions, so a release at (13,10) is neither a
    // drag nor a click.
    return std::abs(point.x - press.x) > kDragThreshold || std::abs(point.y - press.y) > kDragThreshold;
}

bool IsClickAtPress(POINT press, POINT point)
{
    return std::abs(point.x - press.x) <= kClickTolerance && std::abs(point.y - press.y) <= kClickTolerance;
}

} // namespace PanelRules
