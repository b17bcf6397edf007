#pragma once
// Where the edge button and the panel go on the monitors there are now. The button hangs
// from the top of the desktop at the x the user dragged it to; when a monitor went away
// or the resolution dropped, that x may lie off every screen, and with the button the
// panel, the options and Exit would be out of reach. These rules, free of windows, bring
// both back where the user can grab them, and leave everything alone that is still
// reachable.

#include "forms/Screen.h"
#include "toolkit/Dpi.h"

#include <windows.h>

#include <optional>
#include <vector>

namespace EdgePlacement {
// These sizes are designed at 96 DPI and grow with the scaling of the monitor judged.
// A button or panel is reachable when at least this many pixels of it, across, lie on one
// monitor (for the button: over all its visible rows).
inline constexpr int kGrabWidth = 20;
// A panel is reachable when it also shows at least this many rows on that monitor.
inline constexpr int kGrabHeight = 20;
// A panel shrunk to fit a small monitor keeps at least this many rows.
inline constexpr int kMinPanelHeight = 100;
// A panel too small to use after a damaged file gets at least this width.
inline constexpr int kMinPanelWidth = 200;

// The visible height clamped into 1..button height: a larger one would show the button
// hanging loose below the top, a smaller one would show nothing to point at.
int ClampVisibleHeight(int visibleHeight, int buttonHeight);

// The top of the desktop (the highest monitor's top); 0 without monitors.
int DesktopTop(const std::vector<Forms::Monitor>& monitors);

// The button's colour from its setting: a stored value that is no plain red-green-blue
// colour (negative, or with bits above the blue byte) gives the default yellow.
inline constexpr int kDefaultButtonColor = 0x00FFFF;
bool IsPlainColor(int value);

struct Placement
{
    // The button's window position and the visible height it shows.
    int EdgeLeft = 0;
    int EdgeTop = 0;
    int VisibleHeight = 1;
    // The button had to be brought back onto a monitor.
    bool EdgeMoved = false;
    // Index of the monitor the button is on; none without monitors.
    std::optional<std::size_t> EdgeMonitor;
    // The panel's bounds; its top is the one it had (the slide moves it).
    RECT Panel{};
    // The panel had to be brought onto the button's monitor.
    bool PanelMoved = false;
    // Something was lost and is back: the panel slides down to show where.
    bool SlideDown() const { return EdgeMoved || PanelMoved; }
};

// Places the button (stored x `edgeLeft`, its size, the stored visible height) and the
// panel (its bounds as they are) on the monitors. The button stays where it is while a
// grab-able part of it (kGrabWidth across and all its visible rows) lies on a monitor;
// otherwise it goes onto the monitor at the top of the desktop that is nearest to it,
// as little as possible. The panel is judged where it shows, right under the button:
// while a kGrabWidth x kGrabHeight part of it lies on a monitor it stays; otherwise, and
// whenever the button had to be brought back, it goes onto the button's monitor's work
// area, shrunk to fit it. Every size is in pixels; `dpi` is the scaling of the monitors
// judged, by which the reachability sizes above grow.
Placement Place(const std::vector<Forms::Monitor>& monitors, int edgeLeft, int edgeWidth, int edgeHeight,
                int visibleHeight, const RECT& panel, int dpi = Orvel::Common::kBaseDpi);

// The bounds of a panel whose size follows the work area (the user never resized it):
// the default size, in pixels at `dpi`, of the work area of the monitor it shows on right
// under the button's visible rows at `showTop` (of the monitors at that height the one
// holding most of it across, else the nearest), its left moved only as far as needed to
// keep it inside that work area, its top kept (the slide moves it). The panel as it is
// without monitors.
RECT FollowWorkArea(const std::vector<Forms::Monitor>& monitors, int showTop, const RECT& panel, int dpi);
}
