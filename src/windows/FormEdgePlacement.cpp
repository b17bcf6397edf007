/*
 * Works out, from monitor rectangles alone, where the edge button and its panel go. Place first
 * puts the button's top so that only its clamped visible height shows at the desktop's top. It
 * then looks for a monitor that holds a grab-able strip of those rows, and otherwise moves the
 * button onto the nearest monitor that starts at the desktop's top. Next it judges the panel where
 * it would show, and when the panel is lost or the button moved, it refits the panel into that
 * monitor's work area. FollowWorkArea chooses the monitor at the panel's showing height and
 * returns the default size for its work area. All rectangles are half-open.
 */
#include "windows/FormEdgePlacement.h"

#include "app/UserSettings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace EdgePlacement {
namespace {
int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

RECT Intersection(const RECT& a, const RECT& b)
{
    // An empty overlap has its right or bottom clamped up to its left or top, so Width and Height
    // never go negative. For example, {0,0,10,10} and {20,0,30,10} give left 20 and right 10,
    // which becomes 20, so the width is 0.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Keeps a span of `size` starting at `start` inside [low, high); a span larger than the
// room starts at `low`.
int KeepInside(int start, int size, int low, int high)
{
    // Example with room [0,1000): a start of 950 and size 100 becomes 900. A span of 1200 gives a
    // start of -200, which the second test lifts to 0, so the span sticks out on the right.
    if (start > high - size)
        start = high - size;
    if (start < low)
        start = low;
    return start;
}

// The horizontal gap between [left, right) and the monitor; 0 when they overlap.
long long Gap(int left, int right, const RECT& monitor)
{
    // The subtraction is done in long long so that monitors far apart cannot overflow int. For
    // example, the span [-500,-400) against a monitor whose left is 0 gives 400.
    if (right <= monitor.left)
        return static_cast<long long>(monitor.left) - right;
    if (left >= monitor.right)
        return static_cast<long long>(left) - monitor.right;
    return 0;
}

// The monitor holding the widest part of `strip` with all its rows; none when no monitor
// holds at least `minWidth` x `minHeight` of it.
std::optional<std::size_t> HoldingMonitor(const std::vector<Forms::Monitor>& monitors, const RECT& strip,
                                          int minWidth, int minHeight)
{
    std::optional<std::size_t> best;
    int bestWidth = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const RECT part = Intersection(strip, monitors[i].Bounds);
        // The strict comparison against bestWidth, which starts at 0, means a part with no width
        // never wins, and on a tie the earlier monitor is kept.
        if (Width(part) >= minWidth && Height(part) >= minHeight && Width(part) > bestWidth) {
            best = i;
            bestWidth = Width(part);
        }
    }
    return best;
}
}

int ClampVisibleHeight(int visibleHeight, int buttonHeight)
{
    // Examples: 0 becomes 1, and 500 with a 77-pixel button becomes 77. A button height of 0 or
    // less still allows 1.
    return std::max(1, std::min(visibleHeight, std::max(1, buttonHeight)));
}

int DesktopTop(const std::vector<Forms::Monitor>& monitors)
{
    if (monitors.empty())
        return 0;
    // Monitors above the primary have negative tops, so the minimum over every monitor gives the
    // highest row of the desktop.
    int top = INT_MAX;
    for (const Forms::Monitor& m : monitors)
        top = std::min(top, static_cast<int>(m.Bounds.top));
    return top;
}

bool IsPlainColor(int value)
{
    return value >= 0 && value <= 0xFFFFFF;
}

Placement Place(const std::vector<Forms::Monitor>& monitors, int edgeLeft, int edgeWidth, int edgeHeight,
                int visibleHeight, const RECT& panel, int dpi)
{
    const Orvel::Common::DpiScale scale(dpi);
    Placement result;
    const int desktopTop = DesktopTop(monitors);
    result.VisibleHeight = ClampVisibleHeight(visibleHeight, edgeHeight);
    result.EdgeLeft = edgeLeft;
    // With the desktop top at 0, 10 visible rows and a 77-pixel button, the top is -67, so only
    // the bottom 10 rows show on screen.
    result.EdgeTop = desktopTop + result.VisibleHeight - edgeHeight;
    result.Panel = panel;
    if (monitors.empty())
        return result;

    // The rows of the button that show at the top of the desktop.
    const RECT strip{edgeLeft, desktopTop, edgeLeft + edgeWidth, desktopTop + result.VisibleHeight};
    // A button narrower than the scaled grab width only has to be held across its whole width; at
    // least 1 is needed even for an empty button.
    const int grabWidth = std::min(scale.Px(kGrabWidth), std::max(1, edgeWidth));
    result.EdgeMonitor = HoldingMonitor(monitors, strip, grabWidth, result.VisibleHeight);
    if (!result.EdgeMonitor) {
        // Onto the nearest monitor whose top rows are the desktop's top rows.
        long long bestGap = -1;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const RECT& bounds = monitors[i].Bounds;
            // Only monitors that begin at or above the desktop's top and reach past the visible
            // rows can take the button. A monitor with no width is skipped.
            if (bounds.top > desktopTop || bounds.bottom < desktopTop + result.VisibleHeight ||
                Width(bounds) <= 0)
                continue;
            const long long gap = Gap(strip.left, strip.right, bounds);
            // -1 marks that nothing has been found yet. On equal gaps the earlier monitor stays.
            if (bestGap < 0 || gap < bestGap) {
                bestGap = gap;
                result.EdgeMonitor = i;
            }
        }
        if (!result.EdgeMonitor)
            return result; // cannot happen: the highest monitor always qualifies
        const RECT& bounds = monitors[*result.EdgeMonitor].Bounds;
        // The button moves only as far as it must. On a monitor spanning [0,1920), a 100-pixel
        // button stored at 2500 lands at 1820.
        result.EdgeLeft = KeepInside(edgeLeft, edgeWidth, bounds.left, bounds.right);
        result.EdgeMoved = true;
    }

    // The panel where it shows: right under the button's visible rows.
    const int showTop = desktopTop + result.VisibleHeight;
    const RECT shown{panel.left, showTop, panel.left + Width(panel), showTop + Height(panel)};
    // When the button stayed where it was and the panel still shows a grab-able part, the panel is
    // returned as it was given, with PanelMoved false.
    if (!result.EdgeMoved && HoldingMonitor(monitors, shown, scale.Px(kGrabWidth), scale.Px(kGrabHeight)))
        return result;

    const RECT& work = monitors[*result.EdgeMonitor].WorkArea;
    const int roomWidth = std::max(1, Width(work));
    // The rows from where the panel shows down to the bottom of the work area; at least 1 even
    // when showTop lies below that bottom.
    const int roomHeight = std::max(1, static_cast<int>(work.bottom) - showTop);
    // The width is raised to the scaled minimum but never beyond the room. At 96 DPI with 1000
    // pixels of room, a 50-pixel panel becomes 200. A 3000-pixel panel on a 1920-pixel work area
    // becomes 1920.
    const int width =
        std::min(std::max(Width(panel), std::min(scale.Px(kMinPanelWidth), roomWidth)), roomWidth);
    // The height is cut to the room, but not below the scaled minimum, which is itself capped at
    // the monitor's height. At 96 DPI, 800 rows with 600 of room give 600, while 50 of room gives
    // 100, so the panel can then reach below the work area.
    const int height =
        std::max(std::min(Height(panel), roomHeight),
                 std::min(scale.Px(kMinPanelHeight), Height(monitors[*result.EdgeMonitor].Bounds)));
    const int left = KeepInside(panel.left, width, work.left, work.right);
    const RECT moved{left, panel.top, left + width, panel.top + height};
    // PanelMoved reports a change only when the refitted rectangle differs from the one passed in.
    result.PanelMoved = !EqualRect(&moved, &panel);
    result.Panel = moved;
    return result;
}

RECT FollowWorkArea(const std::vector<Forms::Monitor>& monitors, int showTop, const RECT& panel, int dpi)
{
    // Monitors at the height where the panel shows; all of them when none is.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // A monitor counts when its vertical span contains showTop, the row where the panel shows
        // under the button.
        if (monitors[i].Bounds.top <= showTop && showTop < monitors[i].Bounds.bottom)
            candidates.push_back(i);
    }
    if (candidates.empty()) {
        for (std::size_t i = 0; i < monitors.size(); ++i)
            candidates.push_back(i);
    }
    std::optional<std::size_t> best;
    long long bestOverlap = 0;
    long long bestGap = 0;
    for (std::size_t i : candidates) {
        const RECT& bounds = monitors[i].Bounds;
        const long long overlap =
            std::max<long long>(0, static_cast<long long>(std::min(panel.right, bounds.right)) -
                                       std::max(panel.left, bounds.left));
        const long long gap = Gap(panel.left, panel.right, bounds);
        // The most horizontal overlap wins. Any overlap means a gap of 0, so the gap only decides
        // between monitors that the panel does not reach; on equal values the earlier monitor
        // stays.
        if (!best || overlap > bestOverlap || (overlap == bestOverlap && gap < bestGap)) {
            best = i;
            bestOverlap = overlap;
            bestGap = gap;
        }
    }
    if (!best)
        return panel;

    const RECT& work = monitors[*best].WorkArea;
    const Orvel::Common::DpiScale scale(dpi);
    const std::pair<int, int> units = DefaultMainFormWindowSize(work, dpi);
    // The size from DefaultMainFormWindowSize is passed through the scale's Px before use.
    const int width = scale.Px(units.first);
    const int height = scale.Px(units.second);
    const int left = KeepInside(panel.left, width, work.left, work.right);
    return RECT{left, panel.top, left + width, panel.top + height};
}
}
