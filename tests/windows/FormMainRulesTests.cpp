// The panel window's rules that need no window: the background search, the frame pieces
// around a group, the group menu checks, the pointer thresholds and the drop's link name.

#include "model/LinkGroupModel.h"
#include "windows/PanelRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {
// Turns a RECT into the vector {left, top, right, bottom}, so EXPECT_EQ can compare all four
// numbers at once and print them on failure.
std::vector<int> Rect(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Runs the background search over a set of present file numbers, recording what was asked.
struct BackgroundFolder
{
    // File numbers that count as existing; 0 stands for Back.bmp and n for BackN.bmp.
    std::set<int> present;
    // Each name the search handed to the predicate during the latest Choose, in the order it was
    // asked.
    std::vector<std::wstring> asked;

    // The predicate answers true only when the name equals BackgroundFileName(n) for some n in
    // present. Choose returns whatever ChooseBackground returns for lastIndex.
    std::optional<int> Choose(int lastIndex)
    {
        // Cleared on every call so that asked holds one search only; the second Choose in
        // StartsAfterTheLastOneAndWrapsRoundToBackBmp counts its own 16 names.
        asked.clear();
        return PanelRules::ChooseBackground(lastIndex, [this](const std::wstring& name) {
            asked.push_back(name);
            for (int n : present)
                if (PanelRules::BackgroundFileName(n) == name)
                    return true;
            return false;
        });
    }
};
} // namespace

// Number 0 has no digits in its name, and 1 to 20 append the number.
TEST(PanelBackgroundRule, FileNamesRunFromBackBmpToBack20Bmp)
{
    EXPECT_EQ(PanelRules::BackgroundFileName(0), L"Back.bmp");
    EXPECT_EQ(PanelRules::BackgroundFileName(1), L"Back1.bmp");
    EXPECT_EQ(PanelRules::BackgroundFileName(20), L"Back20.bmp");
}

// With nothing present every answer is false. From 7 the order is 8 to 20, then 0 to 7, which is
// 21 names. The set check shows that no name is asked twice.
TEST(PanelBackgroundRule, NoFileChoosesNothingAfterTryingAllTwentyOneNames)
{
    BackgroundFolder folder;
    EXPECT_FALSE(folder.Choose(7).has_value());
    ASSERT_EQ(folder.asked.size(), 21u);
    // Starts after the last one used and tries it last.
    EXPECT_EQ(folder.asked.front(), L"Back8.bmp");
    EXPECT_EQ(folder.asked.back(), L"Back7.bmp");
    EXPECT_EQ(std::set<std::wstring>(folder.asked.begin(), folder.asked.end()).size(), 21u);
}

// Choose(3) asks 4 (absent), then 5 (present), and stops at two names. Choose(5) asks 6 to 20,
// which is 15 names, and then Back.bmp as the 16th, which is present.
TEST(PanelBackgroundRule, StartsAfterTheLastOneAndWrapsRoundToBackBmp)
{
    BackgroundFolder folder;
    folder.present = {0, 2, 5};
    EXPECT_EQ(folder.Choose(3), 5);
    EXPECT_EQ(folder.asked, (std::vector<std::wstring>{L"Back4.bmp", L"Back5.bmp"}));
    // The next start tries 6..20 and then comes back to Back.bmp.
    EXPECT_EQ(folder.Choose(5), 0);
    EXPECT_EQ(folder.asked.size(), 16u);
    EXPECT_EQ(folder.asked.back(), L"Back.bmp");
}

// With only 9 present and 9 last used, the search runs 10 to 20 and 0 to 8 in vain and finds 9 on
// the 21st and last try.
TEST(PanelBackgroundRule, TheOnlyPictureIsChosenAgainAndAgain)
{
    BackgroundFolder folder;
    folder.present = {9};
    EXPECT_EQ(folder.Choose(9), 9);
    EXPECT_EQ(folder.asked.size(), 21u);
}

// The stored values lie outside 0 to 20 and include both ends of int's range. With 0 and 20
// present, Back.bmp must be the first name asked and also the one chosen.
TEST(PanelBackgroundRule, StoredIndexOutsideTheRangeStartsAtBackBmp)
{
    struct Case
    {
        int stored;
    };
    for (Case c :
         {Case{21}, Case{22}, Case{1000}, Case{-1}, Case{-5}, Case{-2147483647 - 1}, Case{2147483647}}) {
        BackgroundFolder folder;
        folder.present = {0, 20};
        EXPECT_EQ(folder.Choose(c.stored), 0) << c.stored;
        ASSERT_FALSE(folder.asked.empty());
        EXPECT_EQ(folder.asked.front(), L"Back.bmp") << c.stored;
    }
}

TEST(PanelBackgroundRule, AnUnreadablePictureIsPassedOver)
{
    // The loader answers false for a present file it cannot read: the search goes on.
    std::vector<std::wstring> asked;
    // Calls ChooseBackground directly. The loader stands for the whole check: any name other than
    // Back3.bmp answers false, whether the file is absent or unreadable.
    const auto chosen = PanelRules::ChooseBackground(0, [&asked](const std::wstring& name) {
        asked.push_back(name);
        return name == L"Back3.bmp";
    });
    // From last index 0 the search asks Back1, then Back2, then Back3, so three names and the
    // result 3.
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(asked.size(), 3u);
}

// The result always lies in 0 to 6, even for negative input. For example, -1 gives 6 and -8 gives
// 6, because -8 = -2 * 7 + 6. INT_MIN is -INT_MAX - 1, so its residue is 6 - (INT_MAX % 7).
TEST(PanelGroupBackground, IndexMapsIntoZeroToSixByTrueModulo)
{
    const std::pair<int, int> cases[] = {{0, 0},
                                         {6, 6},
                                         {7, 0},
                                         {9, 2},
                                         {-1, 6},
                                         {-7, 0},
                                         {-8, 6},
                                         {2147483647, 2147483647 % 7},
                                         {-2147483647 - 1, 6 - (2147483647 % 7)}};
    // Beyond the exact value, each case also checks the 0 to 6 bounds.
    for (auto [stored, expected] : cases) {
        const int b = PanelRules::GroupBackgroundIndex(stored);
        EXPECT_EQ(b, expected) << stored;
        EXPECT_GE(b, 0);
        EXPECT_LT(b, 7);
    }
}

// The group is 100 by 60. Read from the expected rects, the shipped corners are 15 by 15 and sit 3
// left of and 2 above the group. The top edge fills the 22 to 98 gap between the corners, and the
// reflection starts at the group's bottom and runs 56 rows, one pixel narrower than the group.
TEST(PanelDecoration, PiecesAroundAGroupAt10_20Of100By60)
{
    const RECT r{10, 20, 110, 80};
    const PanelRules::FrameSizes sizes = PanelRules::ShippedFrameSizes();
    using PanelRules::DecorationRect;
    struct Case
    {
        PanelRules::FrameImage image;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {PanelRules::FrameTopLeft, {7, 18, 22, 33}},       {PanelRules::FrameTopRight, {98, 18, 113, 33}},
        {PanelRules::FrameLeft, {7, 33, 12, 70}},          {PanelRules::FrameRight, {108, 33, 113, 70}},
        {PanelRules::FrameTop, {22, 18, 98, 22}},          {PanelRules::FrameBottom, {22, 79, 98, 85}},
        {PanelRules::FrameBottomLeft, {7, 70, 22, 85}},    {PanelRules::FrameBottomRight, {98, 70, 113, 85}},
        {PanelRules::FrameReflection, {10, 80, 109, 136}},
    };
    // Streaming c.image prints the enum value, so a failure names the piece.
    for (const Case& c : cases)
        EXPECT_EQ(Rect(DecorationRect(r, sizes, c.image)), c.expected) << c.image;
}

// Same group origin rule: the 20 by 20 top-left keeps its 3-left, 2-above offset, and the left
// edge now starts at 18, where that corner ends. The 6-tall top edge ends 2 below the group top,
// as the shipped 4-tall one does, and reaches up to -4. The 20-tall bottom-left still ends 5 below
// the group, and the reflection takes the 30 rows given to it.
TEST(PanelDecoration, PiecesFollowTheImagesOwnSizes)
{
    // Larger corners push the side edges down and the bottom corners up.
    PanelRules::FrameSizes sizes = PanelRules::ShippedFrameSizes();
    sizes[PanelRules::FrameTopLeft] = SIZE{20, 20};
    sizes[PanelRules::FrameBottomLeft] = SIZE{20, 20};
    sizes[PanelRules::FrameTop] = SIZE{1, 6};
    sizes[PanelRules::FrameReflection] = SIZE{1, 30};
    const RECT r{0, 0, 200, 100};
    EXPECT_EQ(Rect(PanelRules::DecorationRect(r, sizes, PanelRules::FrameTopLeft)),
              (std::vector<int>{-3, -2, 17, 18}));
    EXPECT_EQ(Rect(PanelRules::DecorationRect(r, sizes, PanelRules::FrameLeft)),
              (std::vector<int>{-3, 18, 2, 95}));
    EXPECT_EQ(Rect(PanelRules::DecorationRect(r, sizes, PanelRules::FrameTop)),
              (std::vector<int>{12, -4, 188, 2}));
    EXPECT_EQ(Rect(PanelRules::DecorationRect(r, sizes, PanelRules::FrameBottomLeft)),
              (std::vector<int>{-3, 85, 17, 105}));
    EXPECT_EQ(Rect(PanelRules::DecorationRect(r, sizes, PanelRules::FrameReflection)),
              (std::vector<int>{0, 100, 199, 130}));
}

// Without the reflection the plan holds the four edges and then the four corners in the order of
// frameOrder. With it, exactly one piece is put in front, with the same rect DecorationRect gives
// for FrameReflection.
TEST(PanelDecoration, ReflectionComesFirstAndOnlyWhenEnabled)
{
    const RECT r{10, 20, 110, 80};
    const auto sizes = PanelRules::ShippedFrameSizes();
    const std::vector<PanelRules::FrameImage> frameOrder = {
        PanelRules::FrameTop,        PanelRules::FrameLeft,       PanelRules::FrameRight,
        PanelRules::FrameBottom,     PanelRules::FrameTopLeft,    PanelRules::FrameTopRight,
        PanelRules::FrameBottomLeft, PanelRules::FrameBottomRight};

    const auto without = PanelRules::DecorationPlan(r, sizes, false);
    std::vector<PanelRules::FrameImage> order;
    for (const auto& piece : without)
        order.push_back(piece.Image);
    EXPECT_EQ(order, frameOrder);

    const auto with = PanelRules::DecorationPlan(r, sizes, true);
    ASSERT_EQ(with.size(), 9u);
    EXPECT_EQ(with.front().Image, PanelRules::FrameReflection);
    EXPECT_EQ(Rect(with.front().Rect), (std::vector<int>{10, 80, 109, 136}));
    // Everything else is unchanged.
    for (std::size_t i = 0; i < without.size(); ++i) {
        EXPECT_EQ(with[i + 1].Image, without[i].Image);
        EXPECT_EQ(Rect(with[i + 1].Rect), Rect(without[i].Rect));
    }
}

// TopBandPart intersects the band {0, 0, width, 28} with the clip. A clip starting at row 28, or
// at the band's right end x = 800, leaves nothing, so the result is empty.
TEST(PanelTopBand, DarkBandIsTheTop28RowsCutToTheClip)
{
    EXPECT_EQ(Rect(*PanelRules::TopBandPart(800, RECT{0, 0, 800, 600})), (std::vector<int>{0, 0, 800, 28}));
    EXPECT_EQ(Rect(*PanelRules::TopBandPart(800, RECT{100, 20, 200, 300})),
              (std::vector<int>{100, 20, 200, 28}));
    EXPECT_FALSE(PanelRules::TopBandPart(800, RECT{0, 28, 800, 600}).has_value());
    EXPECT_FALSE(PanelRules::TopBandPart(800, RECT{800, 0, 900, 20}).has_value());
}

// The first three fields are the stored settings and the rest are the expected checks. The
// out-of-range backgrounds 9 and -1 are checked as 2 and 6, the values GroupBackgroundIndex gives
// them.
TEST(PanelGroupMenu, ChecksFollowTheGroupSettings)
{
    struct Case
    {
        bool isLarge;
        bool isTitleVisible;
        int background;
        bool large;
        bool largeWithText;
        bool small;
        int checkedBackground;
    };
    const Case cases[] = {
        {true, false, 0, true, false, false, 0},
        {true, true, 3, false, true, false, 3},
        {false, true, 6, false, false, true, 6},
        // Small icons always show captions: the caption flag does not matter.
        {false, false, 2, false, false, true, 2},
        // The background the group shows is checked, also for a stored index out of range.
        {true, false, 9, true, false, false, 2},
        {true, false, -1, true, false, false, 6},
    };
    for (const Case& c : cases) {
        LinkGroupSettings settings;
        settings.IsLarge = c.isLarge;
        settings.IsTitleVisible = c.isTitleVisible;
        settings.BackgroundIndex = c.background;
        const auto checks = PanelRules::GroupMenuChecksFor(settings);
        EXPECT_EQ(checks.Large, c.large);
        EXPECT_EQ(checks.LargeWithText, c.largeWithText);
        EXPECT_EQ(checks.Small, c.small);
        EXPECT_EQ(checks.Background, c.checkedBackground);
        // Exactly one of the three style items is checked in every case.
        EXPECT_EQ(int(checks.Large) + int(checks.LargeWithText) + int(checks.Small), 1);
    }
}

// IconStyleSettings gives the IsLarge and IsTitleVisible pair for a menu style, and
// GroupGeometry::StyleOf maps a pair back. The loop checks that this round trip returns each
// style.
TEST(PanelGroupMenu, IconStyleItemsSetTheSettingPair)
{
    using GroupGeometry::IconStyle;
    const auto large = PanelRules::IconStyleSettings(IconStyle::Large);
    const auto text = PanelRules::IconStyleSettings(IconStyle::LargeWithText);
    const auto small = PanelRules::IconStyleSettings(IconStyle::Small);
    EXPECT_TRUE(large.IsLarge);
    EXPECT_FALSE(large.IsTitleVisible);
    EXPECT_TRUE(text.IsLarge);
    EXPECT_TRUE(text.IsTitleVisible);
    EXPECT_FALSE(small.IsLarge);
    // From Small, "Large With Text" is one click away: the caption flag stays set.
    EXPECT_TRUE(small.IsTitleVisible);
    // Each pair reads back as its own style.
    for (IconStyle style : {IconStyle::Large, IconStyle::LargeWithText, IconStyle::Small}) {
        const auto pair = PanelRules::IconStyleSettings(style);
        EXPECT_EQ(GroupGeometry::StyleOf(pair.IsLarge, pair.IsTitleVisible), style);
    }
}

// The cases show that a drag starts once either axis moves 5 or more from the press, and a click
// needs both axes within 1. Offsets of 2 to 4 are neither a drag nor a click.
TEST(PanelPointer, DragStartsBeyondFourPixelsAndClicksStayWithinOne)
{
    struct Case
    {
        int dx;
        int dy;
        bool drag;
        bool click;
    };
    const Case cases[] = {
        {0, 0, false, true},   {1, 1, false, true},  {-1, 1, false, true},  {2, 0, false, false},
        {0, -2, false, false}, {4, 4, false, false}, {-4, 0, false, false}, {5, 0, true, false},
        {0, -5, true, false},  {5, 5, true, false},
    };
    const POINT press{100, 200};
    for (const Case& c : cases) {
        const POINT p{press.x + c.dx, press.y + c.dy};
        EXPECT_EQ(PanelRules::IsDragStart(press, p), c.drag) << c.dx << "," << c.dy;
        EXPECT_EQ(PanelRules::IsClickAtPress(press, p), c.click) << c.dx << "," << c.dy;
    }
}
