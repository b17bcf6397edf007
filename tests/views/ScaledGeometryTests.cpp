// The group geometry at 120 and 144 DPI next to the same figures at 96: every size drawn
// as the 96-DPI size scaled by 1.25 or 1.5 and rounded as DpiScale::Px rounds.

#include "views/GroupGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace GroupGeometry;
using Orvel::Common::DpiScale;

namespace {

::testing::AssertionResult RectIs(const RECT& actual, const RECT& expected)
{
    // SameRect decides the result; on failure the message prints both rectangles in (left, top,
    // right, bottom) order, so a failing EXPECT_TRUE(RectIs(...)) shows which edge differed.
    if (SameRect(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.left << ", " << actual.top << ", " << actual.right << ", " << actual.bottom
           << "), expected (" << expected.left << ", " << expected.top << ", " << expected.right << ", "
           << expected.bottom << ")";
}

// Lays out count items of one cell size inside the group and returns their item rectangles, which
// CellRect, PaintCellRect, LinkIndexByPos and ToolTipPoint then take as input.
std::vector<RECT> LaidOut(const Metrics& m, const RECT& group, CellSize cell, int count)
{
    // The vector's length tells LayoutItems how many items to place, and LayoutItems fills the
    // zeroed rectangles in place.
    std::vector<RECT> rects(count, RECT{0, 0, 0, 0});
    LayoutItems(m, group, cell, rects);
    return rects;
}

// One display scaling's figures for a Large group stored at (96, 48) with 5 columns and
// 7 items.
struct Scaled
{
    int dpi;
    // Cell width and height for Large, LargeWithText and Small, as CellSizeFor must return them at
    // this scale.
    CellSize large, largeText, small;
    int largeIcon, smallIcon;
    POINT largeOffset, textOffset, smallOffset;
    RECT group;     // the preferred rectangle
    RECT content;   // inside the frame
    POINT origin;   // top-left of cell 0
    int paintBelow; // bottom of the paint rectangle
    RECT cell6;     // second row, second column
    int bandEnd;    // first y that is not in the move band
    POINT corner;   // top-left pixel of the resize corner
    POINT tip;      // tooltip anchor over cell 6
    int markerLeft, markerAfterLeft;
    int markerWidth;
    int dragImage;
};

// The 96-DPI row is the base, and the other rows hold the same figures scaled by 1.25 and 1.5. For
// example, the Large cell of 60 by 48 becomes 75 by 60 and then 90 by 72. The group's width of 338
// at 96 is five cells of 60 plus margins of 19, against 508 at 144.
const Scaled kScales[] = {
    {
        .dpi = 96,
        .large = {60, 48},
        .largeText = {70, 80},
        .small = {120, 24},
        .largeIcon = 32,
        .smallIcon = 16,
        .largeOffset = {14, 8},
        .textOffset = {19, 14},
        .smallOffset = {4, 4},
        .group = {96, 48, 434, 191},
        .content = {101, 55, 429, 184},
        .origin = {115, 74},
        .paintBelow = 247,
        .cell6 = {175, 122, 235, 170},
        .bandEnd = 78,
        .corner = {415, 172},
        .tip = {175, 13},
        .markerLeft = 169,
        .markerAfterLeft = 229,
        .markerWidth = 6,
        .dragImage = 32,
    },
    {
        .dpi = 120,
        .large = {75, 60},
        .largeText = {88, 100}, // 87.5 rounds up
        .small = {150, 30},
        .largeIcon = 40,
        .smallIcon = 20,
        .largeOffset = {17, 10},
        .textOffset = {24, 18},
        .smallOffset = {5, 5},
        .group = {120, 60, 543, 239},
        .content = {126, 69, 537, 230},
        .origin = {144, 93},
        .paintBelow = 309,
        .cell6 = {219, 153, 294, 213},
        .bandEnd = 98,
        .corner = {519, 215},
        .tip = {219, 16},
        .markerLeft = 211,
        .markerAfterLeft = 286,
        .markerWidth = 8,
        .dragImage = 40,
    },
    {
        .dpi = 144,
        .large = {90, 72},
        .largeText = {105, 120},
        .small = {180, 36},
        .largeIcon = 48,
        .smallIcon = 24,
        .largeOffset = {21, 12},
        .textOffset = {28, 21},
        .smallOffset = {6, 6},
        .group = {144, 72, 652, 287}, // 5 cells of 90 and margins of 29 on either side
        .content = {152, 83, 644, 276},
        .origin = {173, 111},
        .paintBelow = 371,
        .cell6 = {263, 183, 353, 255},
        .bandEnd = 117,
        .corner = {623, 258},
        .tip = {263, 19},
        .markerLeft = 254,
        .markerAfterLeft = 344,
        .markerWidth = 9,
        .dragImage = 48,
    },
};

} // namespace

TEST(ScaledGeometry, CellsIconsAndOffsetsPerStyle)
{
    for (const Scaled& s : kScales) {
        SCOPED_TRACE(s.dpi);
        // Metrics derive every size from the scale alone, so one DpiScale per row is all the setup
        // a case needs.
        const Metrics m{DpiScale(s.dpi)};
        struct Style
        {
            IconStyle style;
            CellSize cell;
            int icon;
            POINT offset;
        };
        const Style styles[] = {{IconStyle::Large, s.large, s.largeIcon, s.largeOffset},
                                {IconStyle::LargeWithText, s.largeText, s.largeIcon, s.textOffset},
                                {IconStyle::Small, s.small, s.smallIcon, s.smallOffset}};
        for (const Style& st : styles) {
            const CellSize cell = CellSizeFor(m, st.style);
            EXPECT_EQ(cell.width, st.cell.width);
            EXPECT_EQ(cell.height, st.cell.height);
            EXPECT_EQ(IconSize(m, st.style), st.icon);
            // IconOffset takes the cell size, so it is given the cell CellSizeFor just returned; a
            // wrong cell then fails here as well as above.
            const POINT offset = IconOffset(m, st.style, cell);
            EXPECT_EQ(offset.x, st.offset.x);
            EXPECT_EQ(offset.y, st.offset.y);
        }
        // The marker is 6, 8 and 9 pixels wide, and the drag image matches the Large icon of 32,
        // 40 and 48.
        EXPECT_EQ(m.markerWidth, s.markerWidth);
        EXPECT_EQ(m.dragImageSize, s.dragImage);
    }
}

TEST(ScaledGeometry, GroupContentOriginAndCells)
{
    for (const Scaled& s : kScales) {
        SCOPED_TRACE(s.dpi);
        const Metrics m{DpiScale(s.dpi)};
        // The stored place of (96, 48) units turned into pixels, which is (144, 72) at 144 DPI.
        // Right and bottom stay 0 because PreferredRect derives the size from the cell, the 5
        // columns and the 7 items.
        const RECT place{m.Px(96), m.Px(48), 0, 0};
        const RECT g = PreferredRect(m, place, s.large, 5, 7);
        EXPECT_TRUE(RectIs(g, s.group));
        EXPECT_TRUE(RectIs(ContentRect(m, g), s.content));
        const POINT o = ItemAreaOrigin(m, g);
        EXPECT_EQ(o.x, s.origin.x);
        EXPECT_EQ(o.y, s.origin.y);
        // The paint rectangle keeps the group's left, top and right but ends lower, at 247 against
        // a bottom of 191 at 96 DPI.
        EXPECT_TRUE(RectIs(PaintRect(m, g), RECT{g.left, g.top, g.right, s.paintBelow}));

        // The width holds exactly the five columns it was made for, and cell 6 is in
        // the second row's second column.
        const Grid grid = ComputeGrid(m, g, s.large, 7);
        // Seven items in five columns make two rows: items 0 to 4, then 5 and 6.
        EXPECT_EQ(grid.columns, 5);
        EXPECT_EQ(grid.rows, 2);
        const auto rects = LaidOut(m, g, s.large, 7);
        // Cell 6 sits one cell right of and one cell below the origin: at 96 that is (115 + 60, 74
        // + 48) = (175, 122). Both the hit rectangle and the paint rectangle must agree with it.
        EXPECT_TRUE(RectIs(CellRect(m, g, rects[6]), s.cell6));
        EXPECT_TRUE(RectIs(PaintCellRect(m, g, rects[6], s.large), s.cell6));
    }
}

TEST(ScaledGeometry, HitTestAtTheScaledPlaces)
{
    for (const Scaled& s : kScales) {
        SCOPED_TRACE(s.dpi);
        const Metrics m{DpiScale(s.dpi)};
        const RECT g = s.group;
        const auto rects = LaidOut(m, g, s.large, 7);
        // This is cell 6's horizontal middle, 175 + 30 = 205 at 96. So x 204 inserts before the
        // item and x 205 inserts after it.
        const int half = s.cell6.left + s.large.width / 2;
        struct Case
        {
            const char* what;
            POINT p;
            int index;
            bool after;
        };
        // Index 7, one past the last item with after set, is what a point inside the content but
        // on no cell returns; -1 means outside the content.
        const Case cases[] = {
            {"cell 0 top-left", s.origin, 0, false},
            {"one left of cell 0 is the margin", {s.origin.x - 1, s.origin.y}, 7, true},
            {"cell 6 top-left", {s.cell6.left, s.cell6.top}, 6, false},
            {"cell 6, last pixel of the left half", {half - 1, s.cell6.top}, 6, false},
            {"cell 6, first pixel of the right half", {half, s.cell6.top}, 6, true},
            {"cell 6 bottom-right pixel", {s.cell6.right - 1, s.cell6.bottom - 1}, 6, true},
            {"below cell 6 is the margin", {s.cell6.left, s.cell6.bottom}, 7, true},
            {"last content column", {s.content.right - 1, s.content.top}, 7, true},
            {"right of the content", {s.content.right, s.content.top}, -1, false},
            {"above the content", {s.content.left, s.content.top - 1}, -1, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Starts as the opposite of the expected value, so a call that leaves it unwritten
            // fails the check below.
            bool after = !c.after;
            EXPECT_EQ(LinkIndexByPos(m, g, rects, s.large, c.p, after), c.index);
            // The flag is compared only for points inside the content; for a result of -1 its
            // value is not checked.
            if (c.index >= 0) {
                EXPECT_EQ(after, c.after);
            }
        }
    }
}

TEST(ScaledGeometry, MoveBandResizeCornerTooltipAndMarker)
{
    for (const Scaled& s : kScales) {
        SCOPED_TRACE(s.dpi);
        const Metrics m{DpiScale(s.dpi)};
        const RECT g = s.group;
        // Forty pixels in from the left edge, clear of the resize corner on the right.
        const int x = g.left + 40;
        EXPECT_EQ(ZoneAt(m, g, POINT{x, s.bandEnd - 1}), DragZone::MoveBand);
        EXPECT_EQ(ZoneAt(m, g, POINT{x, s.bandEnd}), DragZone::Items);
        // The corner's first pixel and the group's last pixel both belong to it. The square is 19,
        // 24 and 29 pixels at the three scales, e.g. 434 - 415 at 96.
        EXPECT_EQ(ZoneAt(m, g, s.corner), DragZone::ResizeCorner);
        EXPECT_EQ(ZoneAt(m, g, POINT{g.right - 1, g.bottom - 1}), DragZone::ResizeCorner);
        // One pixel left of or above the corner falls back to the item area.
        EXPECT_EQ(ZoneAt(m, g, POINT{s.corner.x - 1, s.corner.y}), DragZone::Items);
        EXPECT_EQ(ZoneAt(m, g, POINT{s.corner.x, s.corner.y - 1}), DragZone::Items);

        const auto rects = LaidOut(m, g, s.large, 7);
        const POINT tip = ToolTipPoint(m, g, rects[6]);
        EXPECT_EQ(tip.x, s.tip.x);
        EXPECT_EQ(tip.y, s.tip.y);
        // A marker before a cell ends at the cell's left edge, and one after it ends at the right
        // edge, each markerWidth wide: 175 - 169 and 235 - 229 are both 6 at 96.
        EXPECT_TRUE(RectIs(MarkerRect(m, s.cell6, false),
                           RECT{s.markerLeft, s.cell6.top, s.cell6.left, s.cell6.bottom}));
        EXPECT_TRUE(RectIs(MarkerRect(m, s.cell6, true),
                           RECT{s.markerAfterLeft, s.cell6.top, s.cell6.right, s.cell6.bottom}));
    }
}

TEST(ScaledGeometry, PlacesInsideAGroupAreTheScaled96DpiPlaces)
{
    // For a group on the 8-unit grid, every place measured from its top-left corner is
    // the 96-DPI place scaled and rounded; the far edges, which add up rounded cells,
    // stay within a pixel of it.
    const Scaled& base = kScales[0];
    // Px rounds halves up, as 115 x 1.5 = 172.5 gives the origin's 173. The group's far edges are
    // built from rounded cells and margins, so at 144 the right edge is 652 against 434 x 1.5 =
    // 651. The tooltip's y of 19 is likewise one off 13 x 1.5 rounded to 20.
    for (const Scaled& s : kScales) {
        SCOPED_TRACE(s.dpi);
        const DpiScale scale(s.dpi);
        EXPECT_EQ(s.origin.x, scale.Px(base.origin.x));
        EXPECT_EQ(s.origin.y, scale.Px(base.origin.y));
        EXPECT_TRUE(RectIs(s.cell6, scale.Px(base.cell6)));
        EXPECT_EQ(s.content.left, scale.Px(base.content.left));
        EXPECT_EQ(s.content.top, scale.Px(base.content.top));
        EXPECT_EQ(s.bandEnd, scale.Px(base.bandEnd));
        EXPECT_EQ(s.markerLeft, scale.Px(base.markerLeft));
        EXPECT_EQ(s.markerAfterLeft, scale.Px(base.markerAfterLeft));
        EXPECT_EQ(s.tip.x, scale.Px(base.tip.x));
        EXPECT_LE(std::abs(s.group.right - scale.Px(base.group.right)), 1);
        EXPECT_LE(std::abs(s.group.bottom - scale.Px(base.group.bottom)), 1);
        EXPECT_LE(std::abs(s.tip.y - scale.Px(base.tip.y)), 1);
    }
}

TEST(ScaledGeometry, MovesAndResizesSnapToTheGridOfStoredUnits)
{
    // Snapped in 96-DPI units: a place is always 8 units apart from the next, which is
    // 10 pixels at 120 and 12 at 144.
    struct Case
    {
        const char* what;
        int dpi;
        RECT start;
        int dx, dy;
        bool resize;
        RECT expected;
        POINT stored; // the expected place in units (moves only)
    };
    // For a move at 144 of (+13, +21) from (144, 72), the group reaches (157, 93), which is 104.67
    // and 62 units. It stores (104, 56), the multiples of 8 at or below those values, and is shown
    // at (156, 84). A move of (+11, +12) reaches 103.33 and 56 units, so only the vertical step
    // lands on a new place.
    const Case cases[] = {
        {"96: by (+13, +21)", 96, {96, 48, 434, 191}, 13, 21, false, {104, 64, 442, 207}, {104, 64}},
        {"120: by (+13, +21)", 120, {120, 60, 543, 239}, 13, 21, false, {130, 80, 553, 259}, {104, 64}},
        {"144: by (+13, +21)", 144, {144, 72, 652, 287}, 13, 21, false, {156, 84, 664, 299}, {104, 56}},
        {"144: by (-13, -21)", 144, {144, 72, 652, 287}, -13, -21, false, {120, 48, 628, 263}, {80, 32}},
        {"144: one pixel short of the next place",
         144,
         {144, 72, 652, 287},
         11,
         12,
         false,
         {144, 84, 652, 299},
         {96, 56}},
        {"144: from a place off the grid",
         144,
         {143, 70, 243, 170},
         0,
         0,
         false,
         {132, 60, 232, 160},
         {88, 40}},
        {"144: into negative space", 144, {0, 0, 100, 100}, -13, -20, false, {-12, -12, 88, 88}, {-8, -8}},
        {"96: resize", 96, {96, 48, 434, 191}, -75, 10, true, {96, 48, 352, 200}, {}},
        {"120: resize", 120, {120, 60, 543, 239}, -75, 10, true, {120, 60, 460, 240}, {}},
        {"144: resize", 144, {144, 72, 652, 287}, -75, 10, true, {144, 72, 576, 288}, {}},
        {"144: resize smaller", 144, {144, 72, 652, 287}, -95, -30, true, {144, 72, 552, 252}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Metrics m{DpiScale(c.dpi)};
        // Resizes snap the right and bottom edges instead. At 144, 652 - 75 = 577 pixels is 384.67
        // units, snapped to 384 and drawn at 576. Likewise 287 + 10 = 297 is 198 units, snapped to
        // 192 and drawn at 288.
        const RECT r = c.resize ? ResizedRect(m, c.start, c.dx, c.dy) : MovedRect(m, c.start, c.dx, c.dy);
        EXPECT_TRUE(RectIs(r, c.expected));
        if (!c.resize) {
            // Units turns the shown pixels back into the stored 96-DPI place.
            EXPECT_EQ(m.scale.Units(r.left), c.stored.x);
            EXPECT_EQ(m.scale.Units(r.top), c.stored.y);
        }
        // Moves are checked on the left and top edges and resizes on the right and bottom; each
        // edge must be a whole number of SnapStep units.
        EXPECT_EQ(m.scale.Units(c.resize ? r.right : r.left) % SnapStep, 0);
        EXPECT_EQ(m.scale.Units(c.resize ? r.bottom : r.top) % SnapStep, 0);
    }
}

TEST(ScaledGeometry, CaptionsOfBothCaptionedStyles)
{
    struct Case
    {
        int dpi;
        RECT smallCell, smallCaption;
        RECT textCell, textCaption;
    };
    const Case cases[] = {
        {96, {115, 74, 235, 98}, {143, 80, 235, 98}, {115, 74, 185, 154}, {123, 122, 177, 154}},
        {120, {144, 93, 294, 123}, {179, 101, 294, 123}, {144, 93, 232, 193}, {154, 153, 222, 193}},
        {144, {173, 111, 353, 147}, {215, 120, 353, 147}, {173, 111, 278, 231}, {185, 183, 266, 231}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const Metrics m{DpiScale(c.dpi)};
        // In Small style the caption keeps the cell's right and bottom and starts right of the
        // icon, 28 pixels in at 96. In LargeWithText it starts below the icon, keeps the cell's
        // bottom, and is inset on both sides by 8, 10 and 12 pixels at the three scales.
        EXPECT_TRUE(RectIs(CaptionRect(m, IconStyle::Small, c.smallCell, CellSizeFor(m, IconStyle::Small)),
                           c.smallCaption));
        EXPECT_TRUE(RectIs(
            CaptionRect(m, IconStyle::LargeWithText, c.textCell, CellSizeFor(m, IconStyle::LargeWithText)),
            c.textCaption));
    }
}

TEST(ScaledGeometry, PulledInsideASmallerPanel)
{
    const RECT panel{0, 0, 600, 400};
    struct Case
    {
        const char* what;
        RECT group;
        RECT expected;
    };
    // A group past the right or bottom edge slides back until that edge meets the panel's, keeping
    // its size, so 800 to 1000 becomes 400 to 600. A group larger than the panel goes to the
    // panel's left or top instead, and a negative left is not changed.
    const Case cases[] = {
        {"inside stays", {100, 100, 300, 200}, {100, 100, 300, 200}},
        {"touching the far edges stays", {400, 300, 600, 400}, {400, 300, 600, 400}},
        {"wholly right of the panel", {800, 50, 1000, 150}, {400, 50, 600, 150}},
        {"partly below", {100, 350, 300, 450}, {100, 300, 300, 400}},
        {"beyond both edges", {550, 390, 750, 490}, {400, 300, 600, 400}},
        {"wider than the panel: left edge at the panel's", {300, 0, 1000, 100}, {0, 0, 700, 100}},
        {"taller than the panel: top edge at the panel's", {0, 100, 100, 600}, {0, 0, 100, 500}},
        {"left of the panel is left there", {-24, 40, 176, 140}, {-24, 40, 176, 140}},
        {"left of the panel and too wide is left there", {-24, 40, 776, 140}, {-24, 40, 776, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(RectIs(PulledInside(c.group, panel), c.expected));
    }
    // A panel not laid out yet holds every group where it is.
    EXPECT_TRUE(RectIs(PulledInside(RECT{800, 50, 1000, 150}, RECT{0, 0, 0, 0}), RECT{800, 50, 1000, 150}));
}
