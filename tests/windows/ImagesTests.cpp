// The image resources the panel loads: every name present, of the right kind and size,
// and with the colours its drawing relies on.

#include "forms/Bitmap.h"
#include "forms/PngImage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A colour as three separate channels; the defaulted == compares r, g and b member by member, so
// gtest can compare whole colours.
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so failed comparisons print the colour
// as a triple instead of raw bytes.
void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixels of a bitmap resource, read back through GDI as top-down 32-bit rows.
struct BitmapPixels
{
    int width = 0;
    int height = 0;
    // The depth the resource is stored with, not the 32 bits it is read back at.
    int bitsPerPixel = 0;
    std::vector<std::uint32_t> pixels;

    // Pixels are row-major, so the index is y * width + x. Each read-back value holds blue in its
    // low byte, so 0x00F5FFE6 gives (245, 255, 230). There is no bounds check, so the caller must
    // keep x < width and y < height.
    Rgb At(int x, int y) const
    {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)};
    }
};

// Returns false if the named bitmap is missing, is not a DIB section, or if fewer rows than height
// are copied. On the last failure, out still holds the sizes and whatever was copied.
bool LoadBitmapPixels(const wchar_t* name, BitmapPixels& out)
{
    // LR_CREATEDIBSECTION keeps the stored format, so GetObjectW can fill a whole DIBSECTION and
    // report the stored bit depth.
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr)
        return false;
    DIBSECTION section = {};
    // Comparing the returned size with sizeof(section) tells a DIB section from a plain bitmap,
    // which fills only the smaller BITMAP part.
    const bool ok = GetObjectW(bitmap, sizeof(section), &section) == sizeof(section);
    if (ok) {
        out.width = section.dsBm.bmWidth;
        out.height = section.dsBm.bmHeight;
        out.bitsPerPixel = section.dsBm.bmBitsPixel;
        // Thirty-two-bit rows need no padding, so width * height values exactly hold what
        // GetDIBits writes.
        out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = out.width;
        // A negative height asks for top-down rows, so row 0 is the top of the image, as At and
        // the gradient test expect.
        info.bmiHeader.biHeight = -out.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC dc = GetDC(nullptr);
        const int lines = GetDIBits(dc, bitmap, 0, out.height, out.pixels.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        // The bitmap is deleted on both paths, after its bits have been copied out.
        DeleteObject(bitmap);
        return lines == out.height;
    }
    DeleteObject(bitmap);
    return false;
}

struct GradientCase
{
    const wchar_t* name;
    int width, height;
    Rgb top, bottom;
};

// Only the resource name is printed, so each instantiated case is labelled by name.
void PrintTo(const GradientCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::wstring(c.name));
}

class GradientBitmap : public testing::TestWithParam<GradientCase>
{};

TEST_P(GradientBitmap, IsAVerticalGradientOfTheGivenSizeAndColours)
{
    const GradientCase& c = GetParam();
    BitmapPixels bitmap;
    ASSERT_TRUE(LoadBitmapPixels(c.name, bitmap));
    // The EXPECTs report every size mismatch with its values. The ASSERTs further down then stop
    // the test before At could read out of range.
    EXPECT_EQ(c.width, bitmap.width);
    EXPECT_EQ(c.height, bitmap.height);
    // GetDIBits converts the pixels to 32 bits, but the stored depth must still be 24.
    EXPECT_EQ(24, bitmap.bitsPerPixel);
    ASSERT_EQ(c.height, bitmap.height);
    ASSERT_EQ(c.width, bitmap.width);

    EXPECT_EQ(c.top, bitmap.At(0, 0));
    // The bottom row is height - 1, the last row because rows are top-down.
    EXPECT_EQ(c.bottom, bitmap.At(0, c.height - 1));

    // Every row is one colour, and each channel moves steadily from top to bottom.
    const int directions[3] = {c.bottom.r - c.top.r, c.bottom.g - c.top.g, c.bottom.b - c.top.b};
    for (int y = 0; y < bitmap.height; ++y) {
        const Rgb row = bitmap.At(0, y);
        for (int x = 1; x < bitmap.width; ++x)
            ASSERT_EQ(row, bitmap.At(x, y)) << "row " << y << " column " << x;
        // Row 0 has no row above it to step from.
        if (y == 0)
            continue;
        const Rgb above = bitmap.At(0, y - 1);
        const int steps[3] = {row.r - above.r, row.g - above.g, row.b - above.b};
        for (int channel = 0; channel < 3; ++channel) {
            // The product is never negative only if this row's step is zero or has the sign of the
            // overall change. For green_light, red goes 245 to 218 (direction -27): a step of -1
            // passes, a step of +1 fails. A channel with no overall change passes here but is
            // still held to zero or one step below.
            ASSERT_GE(steps[channel] * directions[channel], 0) << "row " << y << " channel " << channel;
            // Each channel moves at most one unit per row; green_light's red changes by only 27
            // over 436 rows, so most rows repeat it.
            ASSERT_LE(std::abs(steps[channel]), 1) << "row " << y << " channel " << channel;
        }
    }
    // Halfway down the colour is halfway between (within rounding).
    const Rgb middle = bitmap.At(0, (c.height - 1) / 2);
    // For green_light the middle row is (436 - 1) / 2 = 217. Red must lie within 1 of (245 + 218)
    // / 2 = 231.5, so 231 or 232 passes.
    EXPECT_NEAR((c.top.r + c.bottom.r) / 2.0, middle.r, 1.0);
    EXPECT_NEAR((c.top.g + c.bottom.g) / 2.0, middle.g, 1.0);
    EXPECT_NEAR((c.top.b + c.bottom.b) / 2.0, middle.b, 1.0);
}

// Loads the same resource through the form library and checks it reports the same size as the
// table.
TEST_P(GradientBitmap, LoadsAsTheFormLibrarysBitmap)
{
    Forms::Bitmap bitmap;
    ASSERT_NO_THROW(bitmap.LoadFromResourceName(nullptr, GetParam().name));
    EXPECT_EQ(GetParam().width, bitmap.Width());
    EXPECT_EQ(GetParam().height, bitmap.Height());
}

// Each case gives the name, width, height, and the expected top and bottom colours. In black_dark
// the colour gets lighter downward, from 64 to 126.
INSTANTIATE_TEST_SUITE_P(
    Backgrounds, GradientBitmap,
    testing::Values(GradientCase{L"gradient_green_light", 31, 436, {245, 255, 230}, {218, 253, 167}},
                    GradientCase{L"gradient_purple_light", 21, 547, {240, 234, 249}, {201, 181, 232}},
                    GradientCase{L"gradient_red_light", 25, 547, {255, 229, 229}, {255, 163, 162}},
                    GradientCase{L"gradient_black_light", 32, 404, {236, 236, 236}, {188, 188, 188}},
                    GradientCase{L"gradient_blue_light", 48, 634, {225, 232, 245}, {155, 182, 228}},
                    GradientCase{L"gradient_jade_light", 16, 583, {228, 249, 255}, {159, 234, 255}},
                    GradientCase{L"gradient_orange_light", 19, 580, {255, 235, 218}, {255, 190, 134}},
                    GradientCase{L"gradient_black_dark", 7, 696, {64, 64, 64}, {126, 126, 126}}));

// ---------------------------------------------------------------- PNG resources

struct PngCase
{
    const wchar_t* name;
    // Unsigned 32-bit, so the values compare directly with the header fields BigEndian32 reads.
    std::uint32_t width, height;
};

void PrintTo(const PngCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::wstring(c.name));
}

// PNG stores integers with the most significant byte first, so the bytes 00 00 00 0D read as 13.
std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Copies the raw RT_RCDATA bytes into the vector. Returns false if the resource is not found or
// cannot be locked; its length comes from SizeofResource.
bool ReadRcData(const wchar_t* name, std::vector<std::uint8_t>& bytes)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, name, RT_RCDATA);
    if (info == nullptr)
        return false;
    HGLOBAL loaded = LoadResource(module, info);
    // LockResource is called only when LoadResource succeeded; otherwise data stays null and the
    // function fails.
    const auto* data = static_cast<const std::uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (data == nullptr)
        return false;
    bytes.assign(data, data + SizeofResource(module, info));
    return true;
}

class PngResource : public testing::TestWithParam<PngCase>
{};

TEST_P(PngResource, IsAnRgbaPngOfTheGivenSize)
{
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(ReadRcData(GetParam().name, png));
    // 33 = 8 signature + 4 length + 4 type + 13 IHDR data + 4 CRC. This also keeps the reads up to
    // png[25] in range.
    ASSERT_GE(png.size(), 33u);
    const std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    // The first chunk must be IHDR, whose data is 13 bytes. Its length is at offset 8 and its type
    // at 12, with width at 16 and height at 20.
    EXPECT_EQ(13u, BigEndian32(&png[8]));
    EXPECT_EQ(0, std::memcmp(&png[12], "IHDR", 4));
    EXPECT_EQ(GetParam().width, BigEndian32(&png[16]));
    EXPECT_EQ(GetParam().height, BigEndian32(&png[20]));
    EXPECT_EQ(8, png[24]); // bits per channel
    EXPECT_EQ(6, png[25]); // colour type: RGB with alpha
}

// Requires at least one pixel with alpha below 255, taking the alpha from the top byte of Pixel.
TEST_P(PngResource, DecodesWithTransparency)
{
    Forms::PngImage png;
    ASSERT_NO_THROW(png.LoadFromResourceName(nullptr, GetParam().name));
    EXPECT_EQ(static_cast<int>(GetParam().width), png.Width());
    EXPECT_EQ(static_cast<int>(GetParam().height), png.Height());
    bool translucent = false;
    for (int y = 0; y < png.Height(); ++y) {
        for (int x = 0; x < png.Width(); ++x)
            translucent = translucent || (png.Pixel(x, y) >> 24) < 255;
    }
    EXPECT_TRUE(translucent) << "every pixel opaque";
}

// The edge pieces are one pixel thick in one direction, such as 5 by 1 or 1 by 6. The corners are
// 15 by 15.
INSTANTIATE_TEST_SUITE_P(Frames, PngResource,
                         testing::Values(PngCase{L"PngTopLeft", 15, 15}, PngCase{L"PngTopRight", 15, 15},
                                         PngCase{L"PngLeft", 5, 1}, PngCase{L"PngRight", 5, 1},
                                         PngCase{L"PngTop", 1, 4}, PngCase{L"PngBottom", 1, 6},
                                         PngCase{L"PngBottomLeft", 15, 15},
                                         PngCase{L"PngBottomRight", 15, 15}, PngCase{L"PngReflection", 1, 56},
                                         PngCase{L"transparent40percent", 16, 16},
                                         PngCase{L"GlyphStick", 64, 16}, PngCase{L"GlyphAdd", 16, 16},
                                         PngCase{L"GlyphAdMenu", 16, 16}));

// Premultiplied 0xAARRGGBB pixels as the decoder keeps them.
int Alpha(std::uint32_t pixel)
{
    return static_cast<int>(pixel >> 24);
}

// The decoder's red is premultiplied, so callers divide it by alpha to get the straight value.
int Red(std::uint32_t pixel)
{
    return static_cast<int>((pixel >> 16) & 0xFF);
}

// Collects the pixels row by row, top row first, which is the reading order the edge tables use.
// Any exception from LoadFromResourceName is not caught here and reaches the calling test.
std::vector<std::uint32_t> DecodedPixels(const wchar_t* name, int& width, int& height)
{
    Forms::PngImage png;
    png.LoadFromResourceName(nullptr, name);
    width = png.Width();
    height = png.Height();
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(png.Pixel(x, y));
    }
    return pixels;
}

TEST(FrameImages, EdgesCarryTheShadowAlphas)
{
    struct Case
    {
        const wchar_t* name;
        std::vector<int> alphas; // in reading order
        std::vector<int> greys;  // straight (not premultiplied) red channel
    };
    const Case cases[] = {
        {L"PngTop", {7, 21, 42, 70}, {0, 0, 0, 0}},
        {L"PngBottom", {147, 105, 70, 42, 20, 6}, {0, 0, 0, 0, 0, 0}},
        {L"PngLeft", {8, 23, 45, 75, 128}, {0, 0, 0, 0, 60}},
        {L"PngRight", {128, 75, 45, 23, 8}, {60, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = DecodedPixels(c.name, width, height);
        // The ASSERT ends the test when the sizes differ, so the index loop never reads past the
        // expected vectors.
        ASSERT_EQ(c.alphas.size(), pixels.size()) << testing::PrintToString(std::wstring(c.name));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(c.alphas[i], Alpha(pixels[i]))
                << testing::PrintToString(std::wstring(c.name)) << " " << i;
            // Undoes the premultiplication: a red of 30 at alpha 128 gives 255 * 30 / 128 ≈ 59.8,
            // within 2.5 of 60.
            const double straight = 255.0 * Red(pixels[i]) / Alpha(pixels[i]);
            EXPECT_NEAR(c.greys[i], straight, 2.5)
                << testing::PrintToString(std::wstring(c.name)) << " " << i;
        }
    }
}

// Each corner must have an opaque white pixel on the inner side and a fully transparent pixel at
// the mirrored outer point. Its darkest black shadow must fall within a set range.
TEST(FrameImages, CornersAreWhiteInsideAndFadeOutside)
{
    struct Case
    {
        const wchar_t* name;
        int insideX, insideY; // a pixel deep inside the group
        int maxShadow;
    };
    const Case cases[] = {
        {L"PngTopLeft", 14, 14, 75},
        {L"PngTopRight", 0, 14, 75},
        {L"PngBottomLeft", 14, 0, 148},
        {L"PngBottomRight", 0, 0, 148},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = DecodedPixels(c.name, width, height);
        ASSERT_EQ(15, width);
        ASSERT_EQ(15, height);
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
        EXPECT_EQ(0xFFFFFFFFu, at(c.insideX, c.insideY)) << testing::PrintToString(std::wstring(c.name));
        // Mirroring through the centre of a 15-pixel square maps (14, 14) to (0, 0), the outermost
        // corner.
        EXPECT_EQ(0, Alpha(at(14 - c.insideX, 14 - c.insideY)))
            << testing::PrintToString(std::wstring(c.name));
        int strongest = 0;
        for (std::uint32_t p : pixels) {
            // Only pixels with zero colour count; white pixels are skipped, and fully transparent
            // pixels have alpha 0 and cannot raise the maximum.
            if ((p & 0x00FFFFFF) == 0) // black shadow
                strongest = std::max(strongest, Alpha(p));
        }
        EXPECT_LE(strongest, c.maxShadow) << testing::PrintToString(std::wstring(c.name));
        // With maxShadow 75 the strongest alpha must be 38 to 75; with 148 it must be 75 to 148.
        EXPECT_GT(strongest, c.maxShadow / 2) << testing::PrintToString(std::wstring(c.name));
    }
}

TEST(FrameImages, ReflectionAndDarkening)
{
    int width = 0, height = 0;
    const std::vector<std::uint32_t> reflection = DecodedPixels(L"PngReflection", width, height);
    // 56 = 1 × 56, one column of pixels.
    ASSERT_EQ(56u, reflection.size());
    EXPECT_EQ(69, Alpha(reflection.front()));
    EXPECT_EQ(2, Alpha(reflection.back()));
    // Straight red at the top must be about 255, so the reflection starts white.
    EXPECT_NEAR(255.0, 255.0 * Red(reflection.front()) / Alpha(reflection.front()), 2.5);
    // Each alpha is at most the one above it, so the reflection only fades downward.
    for (std::size_t i = 1; i < reflection.size(); ++i)
        EXPECT_LE(Alpha(reflection[i]), Alpha(reflection[i - 1])) << i;

    const std::vector<std::uint32_t> dark = DecodedPixels(L"transparent40percent", width, height);
    // 16 × 16 = 256 pixels.
    ASSERT_EQ(256u, dark.size());
    for (std::uint32_t p : dark)
        ASSERT_EQ(102u << 24, p);
}

TEST(ImageResources, BackgroundsAreBitmapsAndFramesAreRawData)
{
    // The form library loads the backgrounds as bitmap resources and decodes the frames
    // from raw data; a name under the other type would not be found.
    HMODULE module = GetModuleHandleW(nullptr);
    // Each name is looked up under both types, so a resource stored under the wrong type fails
    // here as well as in the loading tests.
    EXPECT_NE(nullptr, FindResourceW(module, L"gradient_black_dark", RT_BITMAP));
    EXPECT_EQ(nullptr, FindResourceW(module, L"gradient_black_dark", RT_RCDATA));
    EXPECT_NE(nullptr, FindResourceW(module, L"PngReflection", RT_RCDATA));
    EXPECT_EQ(nullptr, FindResourceW(module, L"PngReflection", RT_BITMAP));
}

} // namespace
