/*
 * Pins down the pure layout arithmetic of a link group at the base metrics: which style and cell
 * size two flags pick, how big a group's preferred rectangle is, how many columns a width holds,
 * where items, markers and captions sit, how a point maps to an insertion index, and how moves and
 * resizes snap to an 8-pixel grid. Item rectangles from LayoutItems are relative to the item area,
 * and CellRect shifts them back into group coordinates. Contains, Intersects and the point lookup
 * treat right and bottom edges as outside. Each test is a table whose expected numbers follow from
 * these rules.
 */
#include "views/GroupGeometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace GroupGeometry;

namespace {

// The sizes at 100 %.
const Metrics kBase{};

// The vector's size tells LayoutItems how many items to place; every rectangle starts zeroed and
// is filled for the group at 100 % metrics.
std::vector<RECT> LaidOut(const RECT& group, CellSize cell, int count)
{
    std::vector<RECT> rects(count, RECT{0, 0, 0, 0});
    LayoutItems(kBase, group, cell, rects);
    return rects;
}

::testing::AssertionResult RectIs(const RECT& actual, int l, int t, int r, int b)
{
    // All four edges must match; on a mismatch the message prints both rectangles, so a failing
    // table row can be read at once.
    if (actual.left == l && actual.top == t && actual.right == r && actual.bottom == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.left << ", " << actual.top << ", " << actual.right << ", " << actual.bottom
           << "), expected (" << l << ", " << t << ", " << r << ", " << b << ")";
}

// Cell sizes of the three styles, shared by the tables below; the first test fixes them at 60×48,
// 70×80 and 120×24.
const CellSize kLarge = CellSizeFor(kBase, IconStyle::Large);
const CellSize kLargeText = CellSizeFor(kBase, IconStyle::LargeWithText);
const CellSize kSmall = CellSizeFor(kBase, IconStyle::Small);

} // namespace

TEST(GroupGeometry, StyleAndCellSizeFollowTheTwoFlags)
{
    struct Case
    {
        bool large, title;
        IconStyle style;
        int w, h;
    };
    // A group that isn't large is Small whether or not the title flag is set; only large plus
    // title gives LargeWithText.
    const Case cases[] = {
        {true, false, IconStyle::Large, 60, 48},
        {true, true, IconStyle::LargeWithText, 70, 80},
        {false, false, IconStyle::Small, 120, 24},
        {false, true, IconStyle::Small, 120, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "large " << c.large << " title " << c.title);
        EXPECT_EQ(StyleOf(c.large, c.title), c.style);
        EXPECT_EQ(CellSizeFor(kBase, c.style).width, c.w);
        EXPECT_EQ(CellSizeFor(kBase, c.style).height, c.h);
    }
}

TEST(GroupGeometry, IconOffsetsPerStyle)
{
    struct Case
    {
        IconStyle style;
        int x, y;
    };
    // For the two large styles x is the cell width less 32, halved: (60 − 32) / 2 = 14 and (70 −
    // 32) / 2 = 19.
    const Case cases[] = {
        {IconStyle::Large, 14, 8}, {IconStyle::LargeWithText, 19, 14}, {IconStyle::Small, 4, 4}};
    for (const auto& c : cases) {
        const POINT p = IconOffset(kBase, c.style, CellSizeFor(kBase, c.style));
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(GroupGeometry, PreferredRectFollowsColumnsItemsAndStyle)
{
    struct Case
    {
        const char* what;
        RECT group;
        CellSize cell;
        int column;
        int items;
        RECT expected;
    };
    // Width is columns × cell width + 38 and height is rows × cell height + 47, with at least one
    // row. For example 5 × 60 + 38 = 338 and 2 × 48 + 47 = 143 give (100, 50, 438, 193), and with
    // no items one row still gives 95. A column setting of zero or below counts as 5, and only the
    // left and top of the input rect are read.
    const Case cases[] = {
        {"large, 5 columns, 7 items", {100, 50, 0, 0}, kLarge, 5, 7, {100, 50, 438, 193}},
        {"large, 5 columns, no items", {100, 50, 0, 0}, kLarge, 5, 0, {100, 50, 438, 145}},
        {"column 0 is 5 columns", {100, 50, 0, 0}, kLarge, 0, 7, {100, 50, 438, 193}},
        {"column -3 is 5 columns", {100, 50, 0, 0}, kLarge, -3, 7, {100, 50, 438, 193}},
        {"small, 1 column, 3 items", {0, 0, 0, 0}, kSmall, 1, 3, {0, 0, 158, 119}},
        {"smallest large", {0, 0, 0, 0}, kLarge, 1, 1, {0, 0, 98, 95}},
        {"smallest large with text", {0, 0, 0, 0}, kLargeText, 1, 0, {0, 0, 108, 127}},
        {"smallest small", {0, 0, 0, 0}, kSmall, 1, 1, {0, 0, 158, 71}},
        {"one row more per further row", {0, 0, 0, 0}, kLargeText, 1, 3, {0, 0, 108, 287}},
        {"negative position keeps its corner", {-40, -16, 5, 5}, kLarge, 2, 3, {-40, -16, 118, 127}},
        {"stale right and bottom are ignored", {10, 20, 999, 999}, kLarge, 3, 6, {10, 20, 228, 163}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT r = PreferredRect(kBase, c.group, c.cell, c.column, c.items);
        EXPECT_TRUE(RectIs(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom));
    }
}

TEST(GroupGeometry, RowCountRoundsUpAndIsAtLeastOne)
{
    struct Case
    {
        int items, columns, rows;
    };
    // Rows are items divided by columns, rounded up and never below one: 7 items in 3 columns need
    // 3 rows, and 0 items still give 1.
    const Case cases[] = {{0, 5, 1}, {1, 5, 1}, {5, 5, 1}, {6, 5, 2}, {7, 3, 3}, {10, 1, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(RowCount(c.items, c.columns), c.rows) << c.items << "/" << c.columns;
}

TEST(GroupGeometry, ContentItemOriginAndPaintRect)
{
    // This is the large 5-column, 7-item group at (100, 50). The content rect is inset 5 pixels
    // left and right and 7 top and bottom, and the paint rect reaches 56 below the group's bottom.
    const RECT g{100, 50, 438, 193};
    EXPECT_TRUE(RectIs(ContentRect(kBase, g), 105, 57, 433, 186));
    const POINT o = ItemAreaOrigin(kBase, g);
    EXPECT_EQ(o.x, 119); // 19 right of the group's left
    EXPECT_EQ(o.y, 76);  // 26 below its top
    EXPECT_TRUE(RectIs(PaintRect(kBase, g), 100, 50, 438, 249));
}

TEST(GroupGeometry, GridTakesColumnsFromTheWidth)
{
    struct Case
    {
        const char* what;
        int width;
        CellSize cell;
        int items;
        int columns, rows;
    };
    // Columns are (width − 38) / cell width, rounded down and at least one: 218 → 3; 217 → 179 /
    // 60 = 2, so 7 items need 4 rows; 256 → 218 / 60 = 3.
    const Case cases[] = {
        {"exactly three large cells", 3 * 60 + 38, kLarge, 7, 3, 3},
        {"one pixel short of three", 3 * 60 + 37, kLarge, 7, 2, 4},
        {"too narrow for one cell", 20, kLarge, 4, 1, 4},
        {"narrower than the frame", 0, kSmall, 2, 1, 2},
        {"the corner dragged to 256", 256, kLarge, 4, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Grid grid = ComputeGrid(kBase, RECT{0, 0, c.width, 100}, c.cell, c.items);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
    }
}

TEST(GroupGeometry, LayoutSevenItemsInThreeColumnsWhateverTheSetting)
{
    // The width fits three columns; the column setting plays no part in the layout.
    const RECT g{0, 0, 3 * 60 + 38, 400};
    // Item k sits at column k % 3 and row k / 3 in item-area coordinates, which is why the first
    // cell starts at (0, 0) and not at the item area origin.
    const auto rects = LaidOut(g, kLarge, 7);
    const int expectedRow[] = {0, 0, 0, 1, 1, 1, 2};
    const int expectedCol[] = {0, 1, 2, 0, 1, 2, 0};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(RectIs(rects[k], expectedCol[k] * 60, expectedRow[k] * 48, (expectedCol[k] + 1) * 60,
                           (expectedRow[k] + 1) * 48));
    }
}

TEST(GroupGeometry, LayoutOnATooNarrowRectStillUsesOneColumn)
{
    // 30 pixels is less than the 38-pixel frame allowance, so the column count drops to its floor
    // of one and the three 120×24 cells stack.
    const auto rects = LaidOut(RECT{0, 0, 30, 30}, kSmall, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(RectIs(rects[k], 0, k * 24, 120, (k + 1) * 24)) << k;
}

TEST(GroupGeometry, LinkIndexByPosTable)
{
    // A Large group at (0, 0): 5 columns, 7 items, laid out at its preferred size.
    const RECT g = PreferredRect(kBase, RECT{0, 0, 0, 0}, kLarge, 5, 7);
    ASSERT_TRUE(RectIs(g, 0, 0, 338, 143));
    const auto rects = LaidOut(g, kLarge, 7);
    // Cell 0 in group coordinates is its layout rect shifted by the item area origin (19, 26).
    ASSERT_TRUE(RectIs(CellRect(kBase, g, rects[0]), 19, 26, 79, 74));

    struct Case
    {
        const char* what;
        POINT p;
        int index;
        bool after;
        bool flagTouched;
    };
    // Cell 0 spans x 19–78, so its halves split at 49: the left half answers "before" (false) and
    // the right half "after" (true). A point inside the content rect (5, 7, 333, 136) but on no
    // item, even an empty cell or a margin, answers the item count 7 with "after" set. A point
    // outside the content rect answers −1 and leaves the flag as it was.
    const Case cases[] = {
        {"cell 0 top-left", {19, 26}, 0, false, true},
        {"cell 0, last pixel of the left half", {48, 30}, 0, false, true},
        {"cell 0, first pixel of the right half", {49, 30}, 0, true, true},
        {"cell 0 bottom-right pixel", {78, 73}, 0, true, true},
        {"cell 1 starts at the right edge of cell 0", {79, 30}, 1, false, true},
        {"second row, cell 5", {20, 74}, 5, false, true},
        {"cell 6, right half", {130, 100}, 6, true, true},
        {"empty cell of the last row", {200, 100}, 7, true, true},
        {"margin left of cell 0", {10, 30}, 7, true, true},
        {"margin above the grid", {30, 20}, 7, true, true},
        {"margin below the grid", {30, 130}, 7, true, true},
        {"left frame", {4, 60}, -1, false, false},
        {"top band above the content", {60, 6}, -1, false, false},
        {"bottom band", {60, 136}, -1, false, false},
        {"right edge of the content is outside", {333, 60}, -1, false, false},
        {"last content column is inside", {332, 60}, 7, true, true},
        {"outside the group", {-5, -5}, -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Running each case from both starting values shows whether the call wrote the flag or
        // left it untouched.
        for (bool initial : {false, true}) {
            bool flag = initial;
            EXPECT_EQ(LinkIndexByPos(kBase, g, rects, kLarge, c.p, flag), c.index);
            EXPECT_EQ(flag, c.flagTouched ? c.after : initial);
        }
    }
}

TEST(GroupGeometry, LinkIndexByPosWithNoItemsAnswersThePlaceAfterTheLast)
{
    // Small, one column and no items at (8, 8) gives (8, 8, 166, 79); (40, 40) lies in its
    // content, so the answer is the count 0 with "after" set.
    const RECT g = PreferredRect(kBase, RECT{8, 8, 0, 0}, kSmall, 1, 0);
    std::vector<RECT> none;
    bool after = false;
    EXPECT_EQ(LinkIndexByPos(kBase, g, none, kSmall, POINT{40, 40}, after), 0);
    EXPECT_TRUE(after);
}

TEST(GroupGeometry, SnapDropsTheRemainderTowardZero)
{
    struct Case
    {
        int value, snapped;
    };
    // Snapping keeps multiples of 8 and drops the rest toward zero, so negative values move up:
    // −13 → −8 and −17 → −16, while 263 → 256.
    const Case cases[] = {{0, 0},  {7, 0},   {8, 8},    {21, 16},   {113, 112}, {71, 64},  {-1, 0},
                          {-7, 0}, {-8, -8}, {-13, -8}, {-16, -16}, {-17, -16}, {263, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapToGrid(c.value), c.snapped) << c.value;
}

TEST(GroupGeometry, MovedAndResizedRects)
{
    struct Case
    {
        const char* what;
        RECT start;
        int dx, dy;
        bool resize;
        RECT expected;
    };
    // A move adds the offset to left and top, snaps them, and keeps the width and height: 100 + 13
    // = 113 → 112 and 50 + 21 = 71 → 64. A resize keeps the top-left and snaps the moved right and
    // bottom: 338 − 75 = 263 → 256 and 143 + 10 = 153 → 152.
    const Case cases[] = {
        {"move (100, 50) by (+13, +21)", {100, 50, 438, 193}, 13, 21, false, {112, 64, 450, 207}},
        {"move into negative space", {0, 0, 98, 95}, -13, -21, false, {-8, -16, 90, 79}},
        {"move keeps the size of an odd rect", {3, 5, 104, 106}, 0, 0, false, {0, 0, 101, 101}},
        {"resize corner to 263", {0, 0, 338, 143}, -75, 10, true, {0, 0, 256, 152}},
        {"resize into negative space", {-40, -40, 0, 0}, -13, -3, true, {-40, -40, -8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT r =
            c.resize ? ResizedRect(kBase, c.start, c.dx, c.dy) : MovedRect(kBase, c.start, c.dx, c.dy);
        EXPECT_TRUE(RectIs(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom));
    }
}

TEST(GroupGeometry, DragZoneBandCornerAndItems)
{
    const RECT g{100, 50, 438, 193};
    struct Case
    {
        POINT p;
        DragZone zone;
    };
    // The move band is the top 30 pixels (y 50–79 here). The resize corner is the last 19 pixels
    // in both directions, x 419–437 and y 174–192; one pixel left of it or above it is already on
    // the items.
    const Case cases[] = {
        {{200, 50}, DragZone::MoveBand},      {{200, 79}, DragZone::MoveBand}, // 29 below the top
        {{200, 80}, DragZone::Items},                                          // 30 below
        {{419, 174}, DragZone::ResizeCorner}, {{437, 192}, DragZone::ResizeCorner},
        {{418, 174}, DragZone::Items},        {{419, 173}, DragZone::Items},
        {{437, 60}, DragZone::MoveBand},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoneAt(kBase, g, c.p), c.zone) << c.p.x << "," << c.p.y;
}

TEST(GroupGeometry, MarkerCaptionTooltipAndDragImage)
{
    const RECT cell{119, 76, 179, 124};
    // The "before" marker is the 6 pixels left of the cell, and the "after" marker is the cell's
    // own last 6 pixels.
    EXPECT_TRUE(RectIs(MarkerRect(kBase, cell, false), 113, 76, 119, 124));
    EXPECT_TRUE(RectIs(MarkerRect(kBase, cell, true), 173, 76, 179, 124));

    const RECT smallCell{19, 26, 139, 50};
    // A Small caption starts 28 right of and 6 below the cell's top-left and runs to the cell's
    // right and bottom. A LargeWithText caption is inset 8 at each side and starts 48 below the
    // cell top. Large gets an empty caption.
    EXPECT_TRUE(RectIs(CaptionRect(kBase, IconStyle::Small, smallCell, kSmall), 47, 32, 139, 50));
    const RECT textCell{19, 26, 89, 106};
    EXPECT_TRUE(RectIs(CaptionRect(kBase, IconStyle::LargeWithText, textCell, kLargeText), 27, 74, 81, 106));
    const RECT none = CaptionRect(kBase, IconStyle::Large, cell, kLarge);
    EXPECT_EQ(Width(none), 0);

    // The tip's x is the group's left plus 5 plus 14 plus the item's left; its y comes out 15 for
    // this group.
    const POINT tip = ToolTipPoint(kBase, RECT{100, 50, 438, 193}, RECT{120, 48, 180, 96});
    EXPECT_EQ(tip.x, 100 + 5 + 14 + 120);
    EXPECT_EQ(tip.y, 15);

    // The drag image is centred on the point: 50 − 16 = 34 to 50 + 16 = 66.
    EXPECT_TRUE(RectIs(DragImageRect(POINT{50, 60}, SIZE{32, 32}), 34, 44, 66, 76));
}

TEST(GroupGeometry, HalfOpenContainsAndIntersects)
{
    // Right and bottom edges are excluded, so rects that only share an edge don't intersect, and
    // an empty rect intersects nothing.
    const RECT r{10, 20, 30, 40};
    EXPECT_TRUE(Contains(r, POINT{10, 20}));
    EXPECT_FALSE(Contains(r, POINT{30, 25}));
    EXPECT_FALSE(Contains(r, POINT{15, 40}));
    EXPECT_TRUE(Intersects(r, RECT{29, 39, 50, 50}));
    EXPECT_FALSE(Intersects(r, RECT{30, 20, 50, 40}));
    EXPECT_FALSE(Intersects(r, RECT{15, 25, 15, 30})); // empty
}
