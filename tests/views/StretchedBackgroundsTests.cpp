#include "DibSurface.h"

#include "forms/Graphic.h"
#include "toolkit/Handles.h"
#include "views/StretchedBackgrounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture whose top half is one colour and bottom half another, at any size it is drawn;
// it counts how often it is drawn (each draw is a stretch).
class TwoBands : public Forms::Graphic
{
public:
    TwoBands(COLORREF top, COLORREF bottom)
        : mTop(top)
        , mBottom(bottom)
    {}
    int Width() const override { return 30; }
    int Height() const override { return 400; }
    void Draw(HDC dc, const RECT& rect) const override
    {
        ++mDraws;
        const int middle = rect.top + (rect.bottom - rect.top) / 2;
        Orvel::Common::UniqueBrush top(::CreateSolidBrush(mTop));
        Orvel::Common::UniqueBrush bottom(::CreateSolidBrush(mBottom));
        const RECT upper{rect.left, rect.top, rect.right, middle};
        const RECT lower{rect.left, middle, rect.right, rect.bottom};
        ::FillRect(dc, &upper, top.get());
        ::FillRect(dc, &lower, bottom.get());
    }
    mutable int mDraws = 0;

private:
    COLORREF mTop;
    COLORREF mBottom;
};

const COLORREF kRed = RGB(200, 0, 0);
const COLORREF kBlue = RGB(0, 0, 200);
const COLORREF kGreen = RGB(0, 160, 0);

// Whether the rectangle shows the picture stretched over it: the top half red, the
// bottom half blue, right to its edges.
bool ShowsBands(const DibSurface& surface, const RECT& r)
{
    const int middle = r.top + (r.bottom - r.top) / 2;
    return surface.Count(RECT{r.left, r.top, r.right, middle}, kRed) ==
               (r.right - r.left) * (middle - r.top) &&
           surface.Count(RECT{r.left, middle, r.right, r.bottom}, kBlue) ==
               (r.right - r.left) * (r.bottom - middle);
}

} // namespace

TEST(StretchedBackgrounds, GroupsOfOneSizeAndPictureShareOneStretchedCopy)
{
    TwoBands picture(kRed, kBlue);
    StretchedBackgrounds backgrounds;
    DibSurface surface(700, 300);
    surface.Fill(kGreen);
    const std::vector<RECT> groups = {{10, 10, 210, 250}, {250, 20, 450, 260}, {480, 5, 680, 245}};
    for (int pass = 0; pass < 3; ++pass)
        for (const RECT& g : groups)
            backgrounds.Draw(surface.dc(), g, &picture);
    EXPECT_EQ(picture.mDraws, 1) << "stretched once for three groups and three paints";
    EXPECT_EQ(backgrounds.CopyCount(), 1u);
    for (const RECT& g : groups)
        EXPECT_TRUE(ShowsBands(surface, g));
    // Nothing outside the groups was touched.
    EXPECT_EQ(surface.At(230, 150), kGreen);
}

TEST(StretchedBackgrounds, CopiesStayUnderTheLimitAndAnEvictedSizeIsStretchedAgainRight)
{
    TwoBands picture(kRed, kBlue);
    // Room for one 100 x 100 copy (40,000 bytes), not two.
    StretchedBackgrounds backgrounds(60000);
    DibSurface surface(400, 200);
    const RECT small{0, 0, 100, 100};
    const RECT wide{150, 0, 250, 100};
    const RECT tall{300, 0, 360, 150};
    backgrounds.Draw(surface.dc(), small, &picture);
    backgrounds.Draw(surface.dc(), RECT{150, 0, 240, 100}, &picture); // 90 x 100: the first goes
    EXPECT_EQ(backgrounds.CopyCount(), 1u);
    EXPECT_LE(backgrounds.Bytes(), 60000u);

    surface.Fill(kGreen);
    backgrounds.Draw(surface.dc(), small, &picture);
    backgrounds.Draw(surface.dc(), wide, &picture);
    backgrounds.Draw(surface.dc(), tall, &picture);
    EXPECT_LE(backgrounds.Bytes(), 60000u);
    EXPECT_TRUE(ShowsBands(surface, small));
    EXPECT_TRUE(ShowsBands(surface, wide));
    EXPECT_TRUE(ShowsBands(surface, tall));

    // Different pictures of one size are different copies.
    TwoBands other(kBlue, kRed);
    StretchedBackgrounds roomy;
    roomy.Draw(surface.dc(), small, &picture);
    roomy.Draw(surface.dc(), small, &other);
    EXPECT_EQ(roomy.CopyCount(), 2u);
    EXPECT_EQ(surface.At(50, 10), kBlue) << "the second picture's own copy";
}

TEST(StretchedBackgrounds, AGroupLargerThanTheLimitIsStretchedInPlaceAndNotKept)
{
    TwoBands picture(kRed, kBlue);
    StretchedBackgrounds backgrounds(10000);
    DibSurface surface(300, 300);
    surface.Fill(kGreen);
    const RECT big{20, 20, 220, 280};
    backgrounds.Draw(surface.dc(), big, &picture);
    backgrounds.Draw(surface.dc(), big, &picture);
    EXPECT_EQ(backgrounds.CopyCount(), 0u);
    EXPECT_EQ(backgrounds.Bytes(), 0u);
    EXPECT_EQ(picture.mDraws, 2);
    EXPECT_TRUE(ShowsBands(surface, big));
    // No picture, or an empty rectangle, draws nothing.
    backgrounds.Draw(surface.dc(), RECT{0, 0, 10, 10}, nullptr);
    backgrounds.Draw(surface.dc(), RECT{5, 5, 5, 50}, &picture);
    EXPECT_EQ(surface.At(2, 2), kGreen);
    EXPECT_EQ(picture.mDraws, 2);
}
