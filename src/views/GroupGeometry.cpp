#include "views/GroupGeometry.h"

#include <algorithm>

namespace GroupGeometry {

IconStyle StyleOf(bool isLarge, bool isTitleVisible)
{
    if (!isLarge)
        return IconStyle::Small;
    return isTitleVisible ? IconStyle::LargeWithText : IconStyle::Large;
}

CellSize CellSizeFor(IconStyle style)
{
    switch (style) {
    case IconStyle::Small:
        return CellSize{120, 24};
    case IconStyle::LargeWithText:
        return CellSize{70, 80};
    case IconStyle::Large:
        break;
    }
    return CellSize{60, 48};
}

POINT IconOffset(IconStyle style, CellSize cell)
{
    switch (style) {
    case IconStyle::Small:
        return POINT{(cell.height - 16) / 2, (cell.height - 16) / 2};
    case IconStyle::LargeWithText:
        return POINT{(cell.width - 32) / 2, 14};
    case IconStyle::Large:
        break;
    }
    return POINT{(cell.width - 32) / 2, (cell.height - 32) / 2};
}

int IconSize(IconStyle style)
{
    return style == IconStyle::Small ? 16 : 32;
}

RECT ContentRect(const RECT& g)
{
    const int dy = FrameInset + FrameExtraY;
    return RECT{g.left + FrameInset, g.top + dy, g.right - FrameInset, g.bottom - dy};
}

POINT ItemAreaOrigin(const RECT& g)
{
    const RECT c = ContentRect(g);
    return POINT{c.left + MarginX, c.top + TopExtra + MarginY};
}

RECT PaintRect(const RECT& g)
{
    return RECT{g.left, g.top, g.right, g.bottom + DecorationBelow};
}

int RowCount(int itemCount, int columns)
{
    if (columns < 1)
        columns = 1;
    if (itemCount < 0)
        itemCount = 0;
    return std::max(1, (itemCount + columns - 1) / columns);
}

Grid ComputeGrid(const RECT& g, CellSize cell, int itemCount)
{
    const int usable = Width(ContentRect(g)) - 2 * MarginX;
    int columns = cell.width > 0 ? usable / cell.width : 1;
    if (columns < 1)
        columns = 1;
    return Grid{columns, RowCount(itemCount, columns)};
}

RECT RectForGrid(const RECT& g, CellSize cell, int columns, int rows)
{
    const RECT c = ContentRect(g);
    RECT r{c.left, c.top, c.left + columns * cell.width + 2 * MarginX,
           c.top + rows * cell.height + TopExtra + 2 * MarginY};
    const int dy = FrameInset + FrameExtraY;
    return RECT{r.left - FrameInset, r.top - dy, r.right + FrameInset, r.bottom + dy};
}

RECT PreferredRect(const RECT& g, CellSize cell, int columnSetting, int itemCount)
{
    const int columns = columnSetting > 0 ? columnSetting : DefaultColumns;
    return RectForGrid(g, cell, columns, RowCount(itemCount, columns));
}

void LayoutItems(const RECT& g, CellSize cell, std::vector<RECT>& itemRects)
{
    const int count = static_cast<int>(itemRects.size());
    const Grid grid = ComputeGrid(g, cell, count);
    for (int k = 0; k < count; ++k) {
        const int i = k / grid.columns;
        const int j = k % grid.columns;
        itemRects[k] = RECT{j * cell.width, i * cell.height, (j + 1) * cell.width, (i + 1) * cell.height};
    }
}

RECT CellRect(const RECT& g, const RECT& itemRect)
{
    const POINT o = ItemAreaOrigin(g);
    return Offset(itemRect, o.x, o.y);
}

RECT PaintCellRect(const RECT& g, const RECT& itemRect, CellSize cell)
{
    const POINT o = ItemAreaOrigin(g);
    const int x = o.x + itemRect.left;
    const int y = o.y + itemRect.top;
    return RECT{x, y, x + cell.width, y + cell.height};
}

int LinkIndexByPos(const RECT& g, const std::vector<RECT>& itemRects, CellSize cell, POINT p,
                   bool& insertAfter)
{
    const POINT o = ItemAreaOrigin(g);
    const int count = static_cast<int>(itemRects.size());
    for (int k = 0; k < count; ++k) {
        const RECT c = Offset(itemRects[k], o.x, o.y);
        if (Contains(c, p)) {
            insertAfter = p.x - c.left >= cell.width / 2;
            return k;
        }
    }
    if (Contains(ContentRect(g), p)) {
        insertAfter = true;
        return count;
    }
    return -1;
}

RECT MovedRect(const RECT& s, int dx, int dy)
{
    RECT r = Offset(s, dx, dy);
    const int rx = r.left % SnapStep;
    const int ry = r.top % SnapStep;
    return Offset(r, -rx, -ry);
}

RECT ResizedRect(const RECT& s, int dx, int dy)
{
    return RECT{s.left, s.top, SnapToGrid(s.right + dx), SnapToGrid(s.bottom + dy)};
}

DragZone ZoneAt(const RECT& g, POINT p)
{
    if (p.y - g.top < MoveBandHeight)
        return DragZone::MoveBand;
    if (g.bottom - p.y < ResizeCornerSize && g.right - p.x < ResizeCornerSize)
        return DragZone::ResizeCorner;
    return DragZone::Items;
}

POINT ToolTipPoint(const RECT& g, const RECT& itemRect)
{
    return POINT{ContentRect(g).left + MarginX + itemRect.left, g.top - ToolTipAbove};
}

RECT MarkerRect(const RECT& cell, bool insertAfter)
{
    const int edge = insertAfter ? cell.right : cell.left;
    return RECT{edge - MarkerWidth, cell.top, edge, cell.bottom};
}

RECT CaptionRect(IconStyle style, const RECT& cell, CellSize size)
{
    const POINT io = IconOffset(style, size);
    switch (style) {
    case IconStyle::Small:
        return RECT{cell.left + 3 * io.x + 16, cell.top + io.y + 2, cell.right, cell.bottom};
    case IconStyle::LargeWithText:
        return RECT{cell.left + 8, cell.top + 48, cell.right - 8, cell.bottom};
    case IconStyle::Large:
        break;
    }
    return RECT{cell.left, cell.top, cell.left, cell.top};
}

RECT DragImageRect(POINT p, SIZE s)
{
    return RECT{p.x - s.cx / 2, p.y - s.cy / 2, p.x + s.cx / 2, p.y + s.cy / 2};
}

} // namespace GroupGeometry
