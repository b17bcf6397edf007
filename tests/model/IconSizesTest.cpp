// Which of an icon's own images is taken for a size, how the sizes are read from an icon
// directory, how an image is shrunk, and which requested sizes are refused.

#include "ModelTestSupport.h"

#include "model/IconSizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

Forms::PixelImage Solid(int size, std::uint32_t colour)
{
    Forms::PixelImage image;
    image.Width = image.Height = size;
    image.Pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), colour);
    return image;
}

void Set(Forms::PixelImage& image, int x, int y, std::uint32_t colour)
{
    image.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                 static_cast<std::size_t>(x)] = colour;
}

// An icon directory listing the widths: an .ico file's (16-byte entries) or a group
// resource's (14-byte entries).
std::vector<std::uint8_t> Directory(const std::vector<int>& widths, bool group, std::uint8_t type = 1)
{
    std::vector<std::uint8_t> bytes = {0, 0, type, 0, static_cast<std::uint8_t>(widths.size()), 0};
    for (int width : widths) {
        const std::uint8_t edge = static_cast<std::uint8_t>(width == 256 ? 0 : width);
        std::vector<std::uint8_t> entry(group ? 14 : 16, 0);
        entry[0] = edge;
        entry[1] = edge;
        entry[4] = 1;  // planes
        entry[6] = 32; // bits
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

} // namespace

TEST(IconSizes, TheExactImageElseTheNearestLargerElseTheLargestIsTaken)
{
    struct Case
    {
        std::vector<int> available;
        int wanted;
        int taken;
    };
    const Case cases[] = {
        {{16, 32, 48}, 16, 16},
        {{16, 32, 48}, 20, 32},
        {{16, 32, 48}, 24, 32},
        {{48, 16, 32}, 40, 48},
        {{16, 32, 48}, 48, 48},
        {{16, 32, 48}, 64, 48},
        {{16, 32, 48}, 8, 16},
        {{256, 16}, 40, 256},
        {{20, 24, 40}, 32, 40},
        {{32}, 16, 32},
        {{}, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(c.taken, IconSizes::PickImage(c.available, c.wanted));
    }
}

TEST(IconSizes, TheSizesAreReadFromAnIconFileOrAGroupResource)
{
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group);
        const std::vector<std::uint8_t> bytes = Directory({48, 16, 256, 32, 16}, group);
        EXPECT_EQ((std::vector<int>{16, 32, 48, 256}),
                  IconSizes::DirectorySizes(bytes.data(), bytes.size(), group))
            << "sorted, once each, 0 read as 256";
        // Cut short by one byte, a cursor directory, or none at all: nothing is told.
        EXPECT_TRUE(IconSizes::DirectorySizes(bytes.data(), bytes.size() - 1, group).empty());
        const std::vector<std::uint8_t> cursor = Directory({32}, group, 2);
        EXPECT_TRUE(IconSizes::DirectorySizes(cursor.data(), cursor.size(), group).empty());
        const std::vector<std::uint8_t> none = Directory({}, group);
        EXPECT_TRUE(IconSizes::DirectorySizes(none.data(), none.size(), group).empty());
        EXPECT_TRUE(IconSizes::DirectorySizes(nullptr, 0, group).empty());
    }
    // A group read as a file's directory is too short for its count.
    const std::vector<std::uint8_t> groupBytes = Directory({16, 32, 48}, true);
    EXPECT_TRUE(IconSizes::DirectorySizes(groupBytes.data(), groupBytes.size(), false).empty());
}

TEST(IconSizes, ShrinkingAveragesTheAreaEachPixelCovers)
{
    // A 48-pixel image with a 6-pixel mark in its top-right corner, shrunk to 40: the mark
    // is 5 pixels with sharp edges.
    Forms::PixelImage marked = Solid(48, 0xFFE030C0u);
    for (int y = 0; y < 6; ++y) {
        for (int x = 42; x < 48; ++x) {
            Set(marked, x, y, 0xFF2040A0u);
        }
    }
    const Forms::PixelImage small = IconSizes::ShrinkTo(marked, 40);
    ASSERT_EQ(40, small.Width);
    ASSERT_EQ(40, small.Height);
    ASSERT_EQ(1600u, small.Pixels.size());
    int marks = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inMark = x >= 35 && y < 5;
            EXPECT_EQ(inMark ? 0xFF2040A0u : 0xFFE030C0u, small.At(x, y)) << x << "," << y;
            marks += inMark ? 1 : 0;
        }
    }
    EXPECT_EQ(25, marks);

    // Black and white pixels in turn become greys, none black or white, their mean the
    // mean of the original.
    Forms::PixelImage checker = Solid(32, 0xFF000000u);
    for (int y = 0; y < 32; ++y) {
        for (int x = (y % 2); x < 32; x += 2) {
            Set(checker, x, y, 0xFFFFFFFFu);
        }
    }
    for (const int size : {16, 20, 24}) {
        const Forms::PixelImage grey = IconSizes::ShrinkTo(checker, size);
        double sum = 0;
        for (std::uint32_t pixel : grey.Pixels) {
            ASSERT_EQ(0xFFu, pixel >> 24);
            ASSERT_GT(pixel & 0xFF, 64u) << size;
            ASSERT_LT(pixel & 0xFF, 192u) << size;
            sum += pixel & 0xFF;
        }
        EXPECT_NEAR(127.5, sum / static_cast<double>(grey.Pixels.size()), 2.0) << size;
    }

    // Premultiplied: half of a pixel transparent gives half alpha and half colour, and no
    // colour above its alpha.
    Forms::PixelImage edge = Solid(2, 0);
    Set(edge, 1, 0, 0xFFFF0000u);
    Set(edge, 1, 1, 0xFFFF0000u);
    const Forms::PixelImage half = IconSizes::ShrinkTo(edge, 1);
    ASSERT_EQ(1u, half.Pixels.size());
    EXPECT_EQ(0x80800000u, half.Pixels[0]);
}

TEST(IconSizes, AnImageNotLargerThanTheSizeIsLeftAsItIs)
{
    const Forms::PixelImage image = Solid(32, 0xFF102030u);
    for (const int size : {32, 48, 0, -1}) {
        const Forms::PixelImage same = IconSizes::ShrinkTo(image, size);
        EXPECT_EQ(32, same.Width);
        EXPECT_EQ(image.Pixels, same.Pixels);
    }
    EXPECT_TRUE(IconSizes::ShrinkTo(Forms::PixelImage{}, 16).Empty());
}

TEST(IconSizes, SizesOutOfRangeBecomeTheDefaultsLoggedOncePerValue)
{
    struct Case
    {
        int large;
        int small;
        int saneLarge;
        int saneSmall;
    };
    const Case cases[] = {
        {8, 256, 8, 256}, {48, 24, 48, 24}, {7, 16, 32, 16},       {32, 257, 32, 16},
        {0, -16, 32, 16}, {7, 7, 32, 16},   {1 << 30, 20, 32, 20},
    };
    ModelTest::CapturedLog log;
    std::set<int> logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.large) + "/" + std::to_string(c.small));
        LookRequest request;
        request.Path = L"C:\\g\\a.lnk";
        request.LargeSize = c.large;
        request.SmallSize = c.small;
        const LookRequest sane = IconSizes::Sane(request, logged);
        EXPECT_EQ(c.saneLarge, sane.LargeSize);
        EXPECT_EQ(c.saneSmall, sane.SmallSize);
        EXPECT_EQ(request.Path, sane.Path);
    }
    // 7, 257, 0, -16 and 1 << 30, each once.
    const std::wstring text = log.Text();
    EXPECT_EQ(5, std::count(text.begin(), text.end(), L'\n')) << text;
    EXPECT_EQ((std::set<int>{7, 257, 0, -16, 1 << 30}), logged);
}
