#pragma once

// Where everything of a group lies on the panel: cell sizes per icon style, the frame
// and margins, the preferred rectangle, the grid and the hit test of a point. Plain
// arithmetic on panel client pixels, free of device contexts, so that painting and
// hit testing read the same numbers and tests can check them with plain rectangles.
// Every point-in-rectangle test is half-open: left <= x < right, top <= y < bottom.

#include "toolkit/Dpi.h"

#include <windows.h>

#include <vector>

namespace GroupGeometry {

// The sizes of a group as designed at 96 DPI (100 %). A display at another scaling draws
// each of them as DpiScale::Px(size): read them through Metrics, never directly.
inline constexpr int MarginX = 14;    // content edge to grid, left and right
inline constexpr int MarginY = 14;    // above and below the grid
inline constexpr int TopExtra = 5;    // further space above the grid
inline constexpr int FrameInset = 5;  // group rectangle to content rectangle
inline constexpr int FrameExtraY = 2; // further vertical inset of the content
inline constexpr int CornerSize = 5;  // rounding ellipse of the content rectangle
// The panel draws each group's reflection below the group, so the group repaints
// that strip too.
inline constexpr int DecorationBelow = 56;
// A group whose column setting is 0 or less shows this many columns.
inline constexpr int DefaultColumns = 5;

// Pointer interaction.
inline constexpr int MoveBandHeight = 30;   // a press this close to the top moves the group
inline constexpr int ResizeCornerSize = 20; // a press in this bottom-right square resizes it
// Moves and resizes snap to this grid of stored (96-DPI) units, so stored places stay
// multiples of 8 at any scaling; at 150 % the grid is 12 pixels.
inline constexpr int SnapStep = 8;
inline constexpr int DragImageSize = 32; // the dragged shortcut's icon
inline constexpr int ToolTipAbove = 35;  // tooltips sit this far above the group
inline constexpr int MarkerWidth = 6;    // insertion marker during a shortcut drag
inline constexpr int LargeIconSize = 32;
inline constexpr int SmallIconSize = 16;
inline constexpr int HighlightBorder = 2; // the grey edge of the hover highlight

// Every size above in pixels at one display scaling, rounded as DpiScale::Px rounds.
// Places inside a group are measured from its top-left corner, each distance rounded
// once (the grid starts 19 right of and 26 below the corner at 100 %), so a group on
// the 8-unit grid shows them exactly at the scaled 100 % places. A group's width and
// height add up the rounded cells and margins, so that the cells always tile the grid
// exactly; they may differ by a pixel from the scaled 100 % size.
struct Metrics
{
    constexpr Metrics()
        : Metrics(Orvel::Common::DpiScale{})
    {}
    constexpr explicit Metrics(Orvel::Common::DpiScale s)
        : scale(s)
        , gridLeft(s.Px(FrameInset + MarginX))
        , gridTop(s.Px(FrameInset + FrameExtraY + TopExtra + MarginY))
        , gridRight(s.Px(MarginX + FrameInset))
        , gridBottom(s.Px(MarginY + FrameInset + FrameExtraY))
        , frameInset(s.Px(FrameInset))
        , frameInsetY(s.Px(FrameInset + FrameExtraY))
        , cornerSize(s.Px(CornerSize))
        , decorationBelow(s.Px(DecorationBelow))
        , moveBandHeight(s.Px(MoveBandHeight))
        , resizeCornerSize(s.Px(ResizeCornerSize))
        , dragImageSize(s.Px(DragImageSize))
        , toolTipAbove(s.Px(ToolTipAbove))
        , markerWidth(s.Px(MarkerWidth))
        , largeIcon(s.Px(LargeIconSize))
        , smallIcon(s.Px(SmallIconSize))
        , highlightBorder(s.Px(HighlightBorder))
    {}

    constexpr int Px(int units) const { return scale.Px(units); }

    Orvel::Common::DpiScale scale;
    // From the group's edges to the grid of cells.
    int gridLeft;
    int gridTop;
    int gridRight;
    int gridBottom;
    int frameInset;
    int frameInsetY; // group top to content top, and content bottom to group bottom
    int cornerSize;
    int decorationBelow;
    int moveBandHeight;
    int resizeCornerSize;
    int dragImageSize;
    int toolTipAbove;
    int markerWidth;
    int largeIcon;
    int smallIcon;
    int highlightBorder;
};

enum class IconStyle
{
    Large,
    LargeWithText,
    Small
};

struct CellSize
{
    int width;
    int height;
};

struct Grid
{
    int columns;
    int rows;
};

enum class DragZone
{
    MoveBand,
    ResizeCorner,
    Items
};

// Rectangle helpers (half-open).
constexpr int Width(const RECT& r)
{
    return r.right - r.left;
}
constexpr int Height(const RECT& r)
{
    return r.bottom - r.top;
}
constexpr bool Contains(const RECT& r, POINT p)
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}
constexpr bool Intersects(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom && a.left < a.right &&
           a.top < a.bottom && b.left < b.right && b.top < b.bottom;
}
constexpr RECT Offset(const RECT& r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
constexpr bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Small icons always show their caption, so the caption flag matters only for large icons.
IconStyle StyleOf(bool isLarge, bool isTitleVisible);
CellSize CellSizeFor(const Metrics& m, IconStyle style);
// Where the icon sits inside its cell (halves truncate).
POINT IconOffset(const Metrics& m, IconStyle style, CellSize cell);
// Icon edge length drawn for a style: 32 for large icons, 16 for small ones at 100 %.
int IconSize(const Metrics& m, IconStyle style);

// The group rectangle shrunk by the frame: 5 left and right, 7 top and bottom at 100 %.
RECT ContentRect(const Metrics& m, const RECT& groupRect);
// The top-left of cell 0: content left + 14, content top + 19 at 100 %.
POINT ItemAreaOrigin(const Metrics& m, const RECT& groupRect);
// The group rectangle with room for the decoration drawn below it.
RECT PaintRect(const Metrics& m, const RECT& groupRect);

// Item count divided by columns, rounded up, at least 1 (columns below 1 count as 1).
int RowCount(int itemCount, int columns);
// The grid that fits the group's current width (not its column setting).
Grid ComputeGrid(const Metrics& m, const RECT& groupRect, CellSize cell, int itemCount);
// The group rectangle that holds exactly this grid; left and top stay.
RECT RectForGrid(const Metrics& m, const RECT& groupRect, CellSize cell, int columns, int rows);
// The rectangle a group wants for its column setting and item count.
RECT PreferredRect(const Metrics& m, const RECT& groupRect, CellSize cell, int columnSetting, int itemCount);
// Lays the cells out row by row in the grid that fits the group's width; the cells
// are relative to the item area origin. Fills the given rectangles in place.
void LayoutItems(const Metrics& m, const RECT& groupRect, CellSize cell, std::vector<RECT>& itemRects);
// A laid-out cell moved to panel coordinates (what the hit test uses).
RECT CellRect(const Metrics& m, const RECT& groupRect, const RECT& itemRect);
// The cell as painted: from the cell's top-left, one full cell size.
RECT PaintCellRect(const Metrics& m, const RECT& groupRect, const RECT& itemRect, CellSize cell);

// The item under p and whether p is on its right half. Returns the item index; the
// item count when p is inside the content rectangle but on no cell (the place after
// the last item, flag set true); -1 outside the content rectangle (flag untouched).
int LinkIndexByPos(const Metrics& m, const RECT& groupRect, const std::vector<RECT>& itemRects, CellSize cell,
                   POINT p, bool& insertAfter);

// Drops the remainder of a division by 8, the remainder taking the sign of the value:
// 21 gives 16, -13 gives -8. In stored (96-DPI) units.
constexpr int SnapToGrid(int value)
{
    return value - value % SnapStep;
}
// A pixel coordinate snapped to the grid of stored units: turned into units, snapped,
// and back into pixels.
int SnapPixel(const Metrics& m, int pixels);
// The group rectangle dragged by (dx, dy) and snapped; its size stays.
RECT MovedRect(const Metrics& m, const RECT& startRect, int dx, int dy);
// The group rectangle with its bottom-right corner dragged by (dx, dy) and snapped.
RECT ResizedRect(const Metrics& m, const RECT& startRect, int dx, int dy);
// What a press at p starts: the top band moves, the bottom-right corner resizes.
DragZone ZoneAt(const Metrics& m, const RECT& groupRect, POINT p);

// Where a group is shown inside a panel too small for its stored place: moved left and
// up just enough to lie inside the bounds; a group larger than the bounds has its left
// or top edge at theirs. A group that starts left of or above the bounds is left there
// (the user put it so), as are its size and any group when the bounds are empty (a
// panel not yet laid out).
RECT PulledInside(const RECT& groupRect, const RECT& bounds);

// Tooltip anchor: above the group, at the hovered item's left edge.
POINT ToolTipPoint(const Metrics& m, const RECT& groupRect, const RECT& itemRect);
// The insertion marker drawn just left of the cell's left or right edge.
RECT MarkerRect(const Metrics& m, const RECT& cell, bool insertAfter);
// Caption rectangle of a cell, empty for the Large style.
RECT CaptionRect(const Metrics& m, IconStyle style, const RECT& cell, CellSize size);
// The square of the dragged icon centred on p.
RECT DragImageRect(POINT p, SIZE size);

// The same at 100 % (96 DPI), for callers outside the views that draw at that scaling.
inline POINT IconOffset(IconStyle style, CellSize cell)
{
    return IconOffset(Metrics{}, style, cell);
}
inline int IconSize(IconStyle style)
{
    return IconSize(Metrics{}, style);
}
inline RECT PaintCellRect(const RECT& groupRect, const RECT& itemRect, CellSize cell)
{
    return PaintCellRect(Metrics{}, groupRect, itemRect, cell);
}
inline RECT CaptionRect(IconStyle style, const RECT& cell, CellSize size)
{
    return CaptionRect(Metrics{}, style, cell, size);
}

} // namespace GroupGeometry
