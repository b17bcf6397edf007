// Where the edge button and the panel go on one or two monitors: what is reachable stays,
// what is not comes back onto the nearest monitor at the top of the desktop.

#include "windows/FormEdgePlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A monitor with the given bounds and taskBar rows of task bar along its bottom: MonitorAt(0, 0,
// 1280, 800) has the work area {0, 0, 1280, 770}.
Forms::Monitor MonitorAt(int left, int top, int width, int height, int taskBar = 30)
{
    Forms::Monitor m;
    m.Bounds = RECT{left, top, left + width, top + height};
    m.WorkArea = RECT{left, top, left + width, top + height - taskBar};
    return m;
}

const Forms::Monitor kPrimary = MonitorAt(0, 0, 1280, 800);
// Beside the primary, tops level.
const Forms::Monitor kRight = MonitorAt(1280, 0, 1280, 800);
// Beside the primary, 200 pixels lower: its top is not the desktop's top.
const Forms::Monitor kRightLower = MonitorAt(1280, 200, 1280, 800);
// Beside the primary, 300 pixels higher: the desktop's top is -300.
const Forms::Monitor kRightHigher = MonitorAt(1280, -300, 1280, 1024);
// Above the primary.
const Forms::Monitor kAbove = MonitorAt(0, -800, 1280, 800);
// Left of the primary.
const Forms::Monitor kLeft = MonitorAt(-1920, 0, 1920, 1080);

// The button's size at 96 DPI, as the edge window has it.
constexpr int kWidth = 100;
constexpr int kHeight = 77;

// StoredX is the button's stored left, VisibleHeight the rows asked to hang below the desktop's
// top; Left, Top and Moved are the placement expected.
struct EdgeCase
{
    const char* Name;
    std::vector<Forms::Monitor> Monitors;
    int StoredX;
    int VisibleHeight;
    int Left;
    int Top;
    bool Moved;
};

TEST(EdgePlacement, TheButtonStaysWhileTwentyPixelsOfItShowAndComesBackOtherwise)
{
    // Top is the visible rows less the height: 5 - 77 = -72. The button stays while 20 of its
    // columns show: at 1260 it keeps 1280 - 1260 = 20, at 1261 only 19, so it goes to 1280 - 100 =
    // 1180; at -80 it keeps 20 on the left. Heights clamp to 1..77: 500 gives top 0, 0 or less
    // gives -76. The desktop's top is the highest monitor's, -300 - 72 = -372; a lower monitor's
    // top is out of reach, so the button returns to the primary. With no monitors nothing moves.
    const std::vector<EdgeCase> cases = {
        {"on screen", {kPrimary}, 333, 5, 333, -72, false},
        {"20 pixels at the right edge", {kPrimary}, 1260, 5, 1260, -72, false},
        {"19 pixels at the right edge", {kPrimary}, 1261, 5, 1180, -72, true},
        {"20 pixels at the left edge", {kPrimary}, -80, 5, -80, -72, false},
        {"19 pixels at the left edge", {kPrimary}, -81, 5, 0, -72, true},
        {"far right of a removed monitor", {kPrimary}, 5000, 5, 1180, -72, true},
        {"far left", {kPrimary}, -7000, 5, 0, -72, true},
        {"taller than the button", {kPrimary}, 333, 500, 333, 0, false},
        {"no rows", {kPrimary}, 333, 0, 333, -76, false},
        {"negative rows", {kPrimary}, 333, -20, 333, -76, false},
        {"on the right monitor", {kPrimary, kRight}, 2000, 5, 2000, -72, false},
        {"across both monitors", {kPrimary, kRight}, 1270, 5, 1270, -72, false},
        {"past the right monitor", {kPrimary, kRight}, 3000, 5, 2460, -72, true},
        {"over a lower monitor", {kPrimary, kRightLower}, 2000, 5, 1180, -72, true},
        {"past a lower monitor", {kPrimary, kRightLower}, 9000, 5, 1180, -72, true},
        {"on a higher monitor", {kPrimary, kRightHigher}, 2000, 5, 2000, -372, false},
        {"on the primary below a higher monitor's top", {kPrimary, kRightHigher}, 333, 5, 1280, -372, true},
        {"on a monitor above the primary", {kPrimary, kAbove}, 333, 5, 333, -872, false},
        {"on a monitor left of the primary", {kLeft, kPrimary}, -1000, 5, -1000, -72, false},
        {"left of every monitor", {kLeft, kPrimary}, -5000, 5, -1920, -72, true},
        {"no monitor known", {}, 5000, 5, 5000, -72, false},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const EdgePlacement::Placement p = EdgePlacement::Place(c.Monitors, c.StoredX, kWidth, kHeight,
                                                                c.VisibleHeight, RECT{50, -430, 650, -10});
        EXPECT_EQ(p.EdgeLeft, c.Left);
        EXPECT_EQ(p.EdgeTop, c.Top);
        EXPECT_EQ(p.EdgeMoved, c.Moved);
        // The visible height handed back is the clamped one.
        EXPECT_EQ(p.VisibleHeight, EdgePlacement::ClampVisibleHeight(c.VisibleHeight, kHeight));
    }
}

struct PanelCase
{
    const char* Name;
    std::vector<Forms::Monitor> Monitors;
    int StoredX;
    RECT Panel;
    RECT Expected;
    bool PanelMoved;
    bool SlideDown;
};

TEST(EdgePlacement, ThePanelComesOntoTheButtonsMonitorWhenItOrTheButtonWasLost)
{
    // A panel showing fewer than 20 columns goes to the button's monitor keeping its width and
    // top: 1280 - 600 = 680. Too large, it shrinks to the work area: width 1280, height 770 - 5 =
    // 765, so bottom -1010 + 765 = -245. An empty panel grows to 200 x 100 at its corner. A button
    // brought from 3000 to 2460 on the right monitor takes the panel to 1280; a reachable panel on
    // another monitor stays.
    const std::vector<PanelCase> cases = {
        {"both on screen", {kPrimary}, 333, {50, -430, 650, -10}, {50, -430, 650, -10}, false, false},
        {"panel off to the right",
         {kPrimary},
         333,
         {3000, -430, 3600, -10},
         {680, -430, 1280, -10},
         true,
         true},
        {"panel shows 19 columns",
         {kPrimary},
         333,
         {1261, -430, 1861, -10},
         {680, -430, 1280, -10},
         true,
         true},
        {"panel shows 20 columns",
         {kPrimary},
         333,
         {1260, -430, 1860, -10},
         {1260, -430, 1860, -10},
         false,
         false},
        {"button lost, panel fits",
         {kPrimary},
         5000,
         {50, -430, 650, -10},
         {50, -430, 650, -10},
         false,
         true},
        {"panel larger than the monitor",
         {kPrimary},
         5000,
         {3000, -1010, 4600, -10},
         {0, -1010, 1280, -245},
         true,
         true},
        {"corrupt empty panel", {kPrimary}, 333, {10, 0, 10, 0}, {10, 0, 210, 100}, true, true},
        {"button brought to the right monitor takes the panel along",
         {kPrimary, kRight},
         3000,
         {50, -430, 650, -10},
         {1280, -430, 1880, -10},
         true,
         true},
        {"panel on the other monitor than the button stays",
         {kPrimary, kRight},
         333,
         {1500, -430, 2100, -10},
         {1500, -430, 2100, -10},
         false,
         false},
        {"panel reaching down onto a lower monitor stays",
         {kPrimary, kRightLower},
         333,
         {1500, -430, 2100, -10},
         {1500, -430, 2100, -10},
         false,
         false},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const EdgePlacement::Placement p =
            EdgePlacement::Place(c.Monitors, c.StoredX, kWidth, kHeight, 5, c.Panel);
        EXPECT_EQ(p.Panel.left, c.Expected.left);
        EXPECT_EQ(p.Panel.top, c.Expected.top);
        EXPECT_EQ(p.Panel.right, c.Expected.right);
        EXPECT_EQ(p.Panel.bottom, c.Expected.bottom);
        EXPECT_EQ(p.PanelMoved, c.PanelMoved);
        // In every row SlideDown is true exactly when the button or the panel moved.
        EXPECT_EQ(p.SlideDown(), c.SlideDown);
    }
}

TEST(EdgePlacement, OnlyPlainRedGreenBlueValuesAreColours)
{
    // Plain colours are 0 through 0xFFFFFF; a set top byte or a negative value is no colour.
    EXPECT_TRUE(EdgePlacement::IsPlainColor(0));
    EXPECT_TRUE(EdgePlacement::IsPlainColor(65535));
    EXPECT_TRUE(EdgePlacement::IsPlainColor(0xFFFFFF));
    EXPECT_FALSE(EdgePlacement::IsPlainColor(0x1000000));
    EXPECT_FALSE(EdgePlacement::IsPlainColor(-1));
    // As a COLORREF, laid out 0x00BBGGRR, 65535 is full red and full green.
    EXPECT_EQ(EdgePlacement::kDefaultButtonColor, 65535);
}

// The reachability sizes grow with the scaling; the button's and panel's pixel sizes are
// what the window passes at that scaling (the button 125 x 96 and 6 visible rows at 120,
// 150 x 116 and 8 at 144).
TEST(EdgePlacement, ReachabilityIsMeasuredInPixelsOfTheMonitorsScaling)
{
    struct Case
    {
        const char* Name;
        int Dpi;
        int StoredX;
        RECT Panel;
        int EdgeLeft;
        bool EdgeMoved;
        RECT ExpectedPanel;
    };
    const RECT panel96{50, -430, 650, -10};
    const RECT panel120{50, -535, 800, -10};
    const RECT panel144{50, -640, 950, -10};
    // The 20-column rule scales: 25 at 120 DPI, 30 at 144. At 120, 1280 - 1255 = 25 stays while
    // 1256 goes to 1280 - 125 = 1155; at 144 the return is 1280 - 150 = 1130, and -120 keeps -120
    // + 150 = 30 columns. A 900-wide panel showing 29 columns stays at 96 but goes to 1280 - 900 =
    // 380 at 144, and an empty panel grows to 300 x 150 there.
    const std::vector<Case> cases = {
        {"96: 20 columns of the button stay", 96, 1260, panel96, 1260, false, panel96},
        {"96: 19 columns come back", 96, 1261, panel96, 1180, true, panel96},
        {"120: 25 columns of the button stay", 120, 1255, panel120, 1255, false, panel120},
        {"120: 24 columns come back", 120, 1256, panel120, 1155, true, panel120},
        {"144: 30 columns of the button stay", 144, 1250, panel144, 1250, false, panel144},
        {"144: 29 columns come back", 144, 1251, panel144, 1130, true, panel144},
        {"144: 30 columns at the left edge stay", 144, -120, panel144, -120, false, panel144},
        {"144: 29 columns at the left edge come back", 144, -121, panel144, 0, true, panel144},
        {"96: a panel showing 29 columns is reachable",
         96,
         333,
         {1251, -640, 2151, -10},
         333,
         false,
         {1251, -640, 2151, -10}},
        {"144: a panel showing 30 columns stays",
         144,
         333,
         {1250, -640, 2150, -10},
         333,
         false,
         {1250, -640, 2150, -10}},
        {"144: a panel showing 29 columns comes back",
         144,
         333,
         {1251, -640, 2151, -10},
         333,
         false,
         {380, -640, 1280, -10}},
        {"96: a damaged empty panel grows to 200 x 100",
         96,
         333,
         {10, 0, 10, 0},
         333,
         false,
         {10, 0, 210, 100}},
        {"144: a damaged empty panel grows to 300 x 150",
         144,
         333,
         {10, 0, 10, 0},
         333,
         false,
         {10, 0, 310, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Orvel::Common::DpiScale scale(c.Dpi);
        // The sizes passed are the 96-DPI ones in this scaling's pixels, as the window passes
        // them, with the DPI given last.
        const EdgePlacement::Placement p = EdgePlacement::Place(
            {kPrimary}, c.StoredX, scale.Px(kWidth), scale.Px(kHeight), scale.Px(5), c.Panel, c.Dpi);
        EXPECT_EQ(p.EdgeLeft, c.EdgeLeft);
        // Still the visible rows less the height, in scaled pixels: at 144, 8 - 116 = -108.
        EXPECT_EQ(p.EdgeTop, scale.Px(5) - scale.Px(kHeight));
        EXPECT_EQ(p.EdgeMoved, c.EdgeMoved);
        EXPECT_EQ(p.Panel.left, c.ExpectedPanel.left);
        EXPECT_EQ(p.Panel.top, c.ExpectedPanel.top);
        EXPECT_EQ(p.Panel.right, c.ExpectedPanel.right);
        EXPECT_EQ(p.Panel.bottom, c.ExpectedPanel.bottom);
    }
}

// A panel the user never resized takes the default size of its monitor's work area: the
// work area less 40 x 30 at 96 DPI, less the same 96-DPI units at other scalings.
TEST(EdgePlacement, APanelOfTheDefaultSizeFollowsTheWorkAreaOfItsMonitor)
{
    struct Case
    {
        const char* Name;
        std::vector<Forms::Monitor> Monitors;
        int Dpi;
        RECT Panel;
        RECT Expected;
    };
    const RECT panel{50, -430, 650, -10};
    // At 96 the work area 1280 x 770 less 40 x 30 gives 1240 x 740; from left 50 it would end at
    // 1290, so it moves to 40, and the bottom is -430 + 740 = 310. At 120, 984 x 586 units make
    // 1230 x 733 pixels; at 144, 813 x 483 make 1220 x 725, both fitting from left 50. The panel
    // takes the monitor holding most of it: 320 columns on the right one beat 280 on the primary.
    // With no monitors it is unchanged.
    const std::vector<Case> cases = {
        {"96: work area less 40 x 30, kept inside it", {kPrimary}, 96, panel, {40, -430, 1280, 310}},
        // 1280 x 770 pixels are 1024 x 616 units at 120, 853 x 513 at 144.
        {"120", {kPrimary}, 120, panel, {50, -430, 1280, 303}},
        {"144", {kPrimary}, 144, panel, {50, -430, 1270, 295}},
        {"a smaller monitor", {MonitorAt(0, 0, 1024, 768)}, 96, panel, {40, -430, 1024, 278}},
        {"on the right monitor", {kPrimary, kRight}, 96, {1500, -430, 2100, -10}, {1320, -430, 2560, 310}},
        {"mostly on the right monitor",
         {kPrimary, kRight},
         96,
         {1000, -430, 1600, -10},
         {1280, -430, 2520, 310}},
        {"mostly on the left monitor", {kLeft, kPrimary}, 96, {-300, -430, 200, -10}, {-1880, -430, 0, 590}},
        {"over a lower monitor it shows on the top one",
         {kPrimary, kRightLower},
         96,
         {1500, -430, 2100, -10},
         {40, -430, 1280, 310}},
        {"no monitor known", {}, 96, panel, panel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The scaled five visible rows, as the window passes them.
        const int showTop = Orvel::Common::DpiScale(c.Dpi).Px(5);
        const RECT r = EdgePlacement::FollowWorkArea(c.Monitors, showTop, c.Panel, c.Dpi);
        EXPECT_EQ(r.left, c.Expected.left);
        EXPECT_EQ(r.top, c.Expected.top);
        EXPECT_EQ(r.right, c.Expected.right);
        EXPECT_EQ(r.bottom, c.Expected.bottom);
    }
}
}
