/*
 * Turns a group rectangle, one display scaling's Metrics and an icon style into every derived
 * place: cell and icon sizes, the grid tiled inside the margins, panel-pixel cells, hit tests and
 * snapped drag results. The functions hold no state, so painting and hit testing agree only when
 * both pass the same Metrics.
 */
#include "views/GroupGeometry.h"

#include <algorithm>

namespace GroupGeometry {

IconStyle StyleOf(bool isLarge, bool isTitleVisible)
{
    if (!isLarge)
        return IconStyle::Small;
    return isTitleVisible ? IconStyle::LargeWithText : IconStyle::Large;
}

CellSize CellSizeFor(const Metrics& m, IconStyle style)
{
    switch (style) {
    case IconStyle::Small:
        return CellSize{m.Px(120), m.Px(24)};
    case IconStyle::LargeWithText:
        return CellSize{m.Px(70), m.Px(80)};
    case IconStyle::Large:
        break;
    }
    return CellSize{m.Px(60), m.Px(48)};
}

POINT IconOffset(const Metrics& m, IconStyle style, CellSize cell)
{
    const int icon = IconSize(m, style);
    switch (style) {
    case IconStyle::Small:
        // Small icons sit at the left, inset on both axes by the vertical margin: a 24-high cell
        // with a 16 icon gives (4, 4) at 100 %.
        return POINT{(cell.height - icon) / 2, (cell.height - icon) / 2};
    case IconStyle::LargeWithText:
        return POINT{(cell.width - icon) / 2, m.Px(14)};
    case IconStyle::Large:
        break;
    }
    return POINT{(cell.width - icon) / 2, (cell.height - icon) / 2};
}

int IconSize(const Metrics& m, IconStyle style)
{
    return style == IconStyle::Small ? m.smallIcon : m.largeIcon;
}

RECT ContentRect(const Metrics& m, const RECT& g)
{
    return RECT{g.left + m.frameInset, g.top + m.frameInsetY, g.right - m.frameInset,
                g.bottom - m.frameInsetY};
}

POINT ItemAreaOrigin(const Metrics& m, const RECT& g)
{
    return POINT{g.left + m.gridLeft, g.top + m.gridTop};
}

RECT PaintRect(const Metrics& m, const RECT& g)
{
    return RECT{g.left, g.top, g.right, g.bottom + m.decorationBelow};
}

int RowCount(int itemCount, int columns)
{
    if (columns < 1)
        columns = 1;
    if (itemCount < 0)
        itemCount = 0;
    // 0 items still give 1 row; 7 items in 5 columns give (7 + 4) / 5 = 2.
    return std::max(1, (itemCount + columns - 1) / columns);
}

Grid ComputeGrid(const Metrics& m, const RECT& g, CellSize cell, int itemCount)
{
    // At 100 %, a 388-wide group leaves 388 - 19 - 19 = 350 pixels, so 70-wide cells give 5
    // columns.
    const int usable = Width(g) - m.gridLeft - m.gridRight;
    int columns = cell.width > 0 ? usable / cell.width : 1;
    if (columns < 1)
        columns = 1;
    return Grid{columns, RowCount(itemCount, columns)};
}

// At 100 %, 5 columns by 2 rows of 70 by 80 cells give 19 + 350 + 19 = 388 wide and 26 + 160 + 21
// = 207 high.
RECT RectForGrid(const Metrics& m, const RECT& g, CellSize cell, int columns, int rows)
{
    // Built outwards from the cells, so that ComputeGrid finds exactly this grid again.
    return RECT{g.left, g.top, g.left + m.gridLeft + columns * cell.width + m.gridRight,
                g.top + m.gridTop + rows * cell.height + m.gridBottom};
}

RECT PreferredRect(const Metrics& m, const RECT& g, CellSize cell, int columnSetting, int itemCount)
{
    const int columns = columnSetting > 0 ? columnSetting : DefaultColumns;
    return RectForGrid(m, g, cell, columns, RowCount(itemCount, columns));
}

void LayoutItems(const Metrics& m, const RECT& g, CellSize cell, std::vector<RECT>& itemRects)
{
    const int count = static_cast<int>(itemRects.size());
    const Grid grid = ComputeGrid(m, g, cell, count);
    for (int k = 0; k < count; ++k) {
        // Row-major: with 5 columns, item 7 is row 1, column 2, and a 70 by 80 cell becomes {140,
        // 80, 210, 160}.
        const int i = k / grid.columns;
        const int j = k % grid.columns;
        itemRects[k] = RECT{j * cell.width, i * cell.height, (j + 1) * cell.width, (i + 1) * cell.height};
    }
}

RECT CellRect(const Metrics& m, const RECT& g, const RECT& itemRect)
{
    const POINT o = ItemAreaOrigin(m, g);
    return Offset(itemRect, o.x, o.y);
}

RECT PaintCellRect(const Metrics& m, const RECT& g, const RECT& itemRect, CellSize cell)
{
    const POINT o = ItemAreaOrigin(m, g);
    const int x = o.x + itemRect.left;
    const int y = o.y + itemRect.top;
    return RECT{x, y, x + cell.width, y + cell.height};
}

int LinkIndexByPos(const Metrics& m, const RECT& g, const std::vector<RECT>& itemRects, CellSize cell,
                   POINT p, bool& insertAfter)
{
    const POINT o = ItemAreaOrigin(m, g);
    const int count = static_cast<int>(itemRects.size());
    // The first cell holding p wins; in a 70-wide cell, p counts as after it from 35 pixels in.
    for (int k = 0; k < count; ++k) {
        const RECT c = Offset(itemRects[k], o.x, o.y);
        if (Contains(c, p)) {
            insertAfter = p.x - c.left >= cell.width / 2;
            return k;
        }
    }
    if (Contains(ContentRect(m, g), p)) {
        insertAfter = true;
        return count;
    }
    return -1;
}

int SnapPixel(const Metrics& m, int pixels)
{
    // At 100 %, 21 snaps to 16 and -13 to -8: values snap toward zero.
    return m.Px(SnapToGrid(m.scale.Units(pixels)));
}

RECT MovedRect(const Metrics& m, const RECT& s, int dx, int dy)
{
    const int left = SnapPixel(m, s.left + dx);
    const int top = SnapPixel(m, s.top + dy);
    return RECT{left, top, left + Width(s), top + Height(s)};
}

RECT ResizedRect(const Metrics& m, const RECT& s, int dx, int dy)
{
    return RECT{s.left, s.top, SnapPixel(m, s.right + dx), SnapPixel(m, s.bottom + dy)};
}

DragZone ZoneAt(const Metrics& m, const RECT& g, POINT p)
{
    // The move band is checked first, so where it overlaps the resize corner on a short group, a
    // press moves the group.
    if (p.y - g.top < m.moveBandHeight)
        return DragZone::MoveBand;
    if (g.bottom - p.y < m.resizeCornerSize && g.right - p.x < m.resizeCornerSize)
        return DragZone::ResizeCorner;
    return DragZone::Items;
}

RECT PulledInside(const RECT& g, const RECT& bounds)
{
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return g;
    // Only ever left and up, and never past the bounds' left and top edges.
    const int left = std::min<int>(g.left, std::max<int>(bounds.left, bounds.right - Width(g)));
    const int top = std::min<int>(g.top, std::max<int>(bounds.top, bounds.bottom - Height(g)));
    // Bounds {0, 0, 500, 400} and group {450, 100, 650, 300}: left = min(450, max(0, 300)) = 300
    // and top stays 100, a move of 150 left.
    return Offset(g, left - g.left, top - g.top);
}

POINT ToolTipPoint(const Metrics& m, const RECT& g, const RECT& itemRect)
{
    return POINT{g.left + m.gridLeft + itemRect.left, g.top - m.toolTipAbove};
}

RECT MarkerRect(const Metrics& m, const RECT& cell, bool insertAfter)
{
    // After, the marker lies inside the cell at its right edge; before, it lies just outside the
    // cell's left edge.
    const int edge = insertAfter ? cell.right : cell.left;
    return RECT{edge - m.markerWidth, cell.top, edge, cell.bottom};
}

RECT CaptionRect(const Metrics& m, IconStyle style, const RECT& cell, CellSize size)
{
    const POINT io = IconOffset(m, style, size);
    switch (style) {
    // At 100 % a 24-high Small cell has io (4, 4), so the caption starts 28 right of and 6 below
    // the cell's corner.
    case IconStyle::Small:
        // As far right of the icon as the icon is from the cell's left edge, twice over.
        return RECT{cell.left + 3 * io.x + m.smallIcon, cell.top + io.y + m.Px(2), cell.right, cell.bottom};
    // The caption begins 48 down, 2 below a 32-pixel icon placed 14 down at 100 %.
    case IconStyle::LargeWithText:
        return RECT{cell.left + m.Px(8), cell.top + m.Px(48), cell.right - m.Px(8), cell.bottom};
    case IconStyle::Large:
        break;
    }
    return RECT{cell.left, cell.top, cell.left, cell.top};
}

RECT DragImageRect(POINT p, SIZE s)
{
    // Halves truncate: an odd size of 33 gives a 32-wide square.
    return RECT{p.x - s.cx / 2, p.y - s.cy / 2, p.x + s.cx / 2, p.y + s.cy / 2};
}

} // namespace GroupGeometry
