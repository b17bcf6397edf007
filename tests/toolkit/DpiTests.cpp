/*
 * Checks DpiScale, which converts sizes given at 96 dpi into pixels for another dpi and back. A
 * table fixes the rounding of Px at common scalings. A sweep shows that Units undoes Px at every
 * scaling of at least 96 dpi. Further tests cover a failed dpi query and rectangles and points.
 */
#include "toolkit/Dpi.h"

#include <gtest/gtest.h>

using Orvel::Common::DpiScale;

namespace {

struct PxCase
{
    int dpi;
    int units;
    int pixels;
};

// 100 %, 125 %, 150 %, 200 %: halves round away from zero, so a negative font height
// scales like its positive mirror.
constexpr PxCase kPxCases[] = {
    {96, 0, 0},    {96, 77, 77},    {96, -11, -11}, {120, 1, 1},   {120, 2, 3},     {120, 14, 18},
    {120, 77, 96}, {120, -11, -14}, {144, 1, 2},    {144, 5, 8},   {144, 11, 17},   {144, -11, -17},
    {144, 60, 90}, {144, 77, 116},  {192, 77, 154}, {192, -3, -6}, {144, -13, -20},
};

TEST(DpiScale, ScalesA96DpiSizeToThePixelsOfItsDisplay)
{
    // At 120 dpi the factor is 1.25, so 14 becomes 17.5 and rounds to 18, while -11 becomes -13.75
    // and rounds to -14.
    for (const PxCase& c : kPxCases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.units << " units");
        EXPECT_EQ(c.pixels, DpiScale(c.dpi).Px(c.units));
    }
}

TEST(DpiScale, PixelsGoBackToTheSameUnitsAtEveryScalingOfAtLeast96)
{
    for (int dpi : {96, 110, 120, 144, 168, 192, 288}) {
        const DpiScale scale(dpi);
        for (int v = -400; v <= 400; ++v) {
            ASSERT_EQ(v, scale.Units(scale.Px(v))) << dpi << " dpi, " << v;
        }
    }
}

TEST(DpiScale, AFailedQueryCountsAs96)
{
    for (int dpi : {0, -144}) {
        EXPECT_TRUE(DpiScale(dpi).IsBase()) << dpi;
        EXPECT_EQ(37, DpiScale(dpi).Px(37)) << dpi;
    }
}

TEST(DpiScale, RectanglesAndPointsScaleEveryCoordinate)
{
    const DpiScale scale(144);
    // At 144 dpi, 41 becomes 61.5 and rounds to 62; Units takes 62 back to 41.33, which rounds to
    // 41.
    const RECT r = scale.Px(RECT{10, -20, 30, 41});
    EXPECT_EQ(15, r.left);
    EXPECT_EQ(-30, r.top);
    EXPECT_EQ(45, r.right);
    EXPECT_EQ(62, r.bottom);
    const RECT back = scale.Units(r);
    EXPECT_EQ(10, back.left);
    EXPECT_EQ(-20, back.top);
    EXPECT_EQ(30, back.right);
    EXPECT_EQ(41, back.bottom);
    const POINT p = scale.Units(POINT{150, -75});
    EXPECT_EQ(100, p.x);
    EXPECT_EQ(-50, p.y);
}

} // namespace
