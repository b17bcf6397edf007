// Icons made here from known pixels, drawn into plain pixels and read back exactly.

#include "forms/IconPixels.h"
#include "toolkit/Handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using Forms::PixelImage;
using Orvel::Common::UniqueBitmap;
using Orvel::Common::UniqueIcon;

namespace {

// All test icons are 16 by 16. MaskBitmap's 2-byte rows depend on this.
constexpr int kSize = 16;

// A top-down 32-bit colour bitmap holding exactly these pixels (0xAARRGGBB, straight alpha).
UniqueBitmap ColourBitmap(const std::vector<std::uint32_t>& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kSize;
    // A negative height makes the rows top-down, so pixels[y * 16 + x] is the pixel at (x, y).
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap) {
        // Copies pixels.size() values, so callers pass exactly kSize * kSize of them.
        std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
    }
    return bitmap;
}

// A 1-bit mask bitmap: bit set (transparent) where `set` says so. Rows are padded to 16 bits.
UniqueBitmap MaskBitmap(int height, bool (*set)(int x, int y))
{
    // Two bytes per row hold 16 one-bit pixels and keep each row word-aligned, as CreateBitmap
    // expects.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(height) * 2, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (set(x, y)) {
                // Leftmost pixel in the top bit. For example, x = 9 sets byte 1 with 0x80 >> 1,
                // which is 0x40.
                rows[static_cast<std::size_t>(y) * 2 + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    // height is 2 * kSize for a monochrome icon, whose single bitmap holds the AND mask above the
    // XOR bits.
    return UniqueBitmap(::CreateBitmap(kSize, height, 1, 1, rows.data()));
}

UniqueIcon MakeIcon(HBITMAP colour, HBITMAP mask)
{
    ICONINFO info{};
    info.fIcon = TRUE;
    // A null colour bitmap makes the icon monochrome, with both halves taken from the mask.
    info.hbmColor = colour;
    info.hbmMask = mask;
    return UniqueIcon(::CreateIconIndirect(&info));
}

// In 0xAARRGGBB form, fully opaque.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// Left half opaque red, top right quarter half-transparent green, the rest transparent.
std::uint32_t AlphaIconPixel(int x, int y)
{
    if (x < kSize / 2) {
        return kRed;
    }
    return y < kSize / 2 ? 0x8000FF00u : 0u;
}

bool NothingMasked(int, int)
{
    return false;
}

// The mask of the icon without alpha: set (transparent) on the right half.
bool RightHalf(int x, int)
{
    return x >= kSize / 2;
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue. For example, Channel(0x8000FF00, 8) is 0xFF.
int Channel(std::uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

} // namespace

TEST(IconPixels, AnIconWithAlphaKeepsItAndComesOutPremultiplied)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            pixels.push_back(AlphaIconPixel(x, y));
        }
    }
    UniqueBitmap colour = ColourBitmap(pixels);
    UniqueBitmap mask = MaskBitmap(kSize, &NothingMasked);
    UniqueIcon icon = MakeIcon(colour.get(), mask.get());
    ASSERT_TRUE(icon);

    const std::optional<PixelImage> image = Forms::IconToPixels(icon.get(), kSize);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->Width, kSize);
    ASSERT_EQ(image->Height, kSize);
    ASSERT_FALSE(image->Empty());
    EXPECT_EQ(image->At(0, 0), kRed);
    EXPECT_EQ(image->At(kSize / 2 - 1, kSize - 1), kRed);
    EXPECT_EQ(image->At(kSize - 1, kSize - 1), 0u) << "transparent stays transparent, colour and all";
    EXPECT_EQ(image->At(kSize / 2, kSize / 2), 0u);
    // Green 255 at alpha 128 premultiplies to 128 (within GDI's rounding).
    const std::uint32_t half = image->At(kSize - 1, 0);
    EXPECT_NEAR(Channel(half, 24), 128, 1);
    EXPECT_NEAR(Channel(half, 8), 128, 1);
    EXPECT_EQ(Channel(half, 16), 0);
    EXPECT_EQ(Channel(half, 0), 0);
}

// Every alpha is zero, so opacity must come from the mask. Unmasked pixels must come back as kBlue
// with full alpha, and masked ones as 0 even though their colour is red.
TEST(IconPixels, AnIconWithoutAlphaTakesItFromItsMask)
{
    // Colour with alpha 0 everywhere: blue, and red under the mask's set half (which a
    // wrong reading would show).
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            pixels.push_back(RightHalf(x, y) ? 0x00FF0000u : 0x000000FFu);
        }
    }
    UniqueBitmap colour = ColourBitmap(pixels);
    UniqueBitmap mask = MaskBitmap(kSize, &RightHalf);
    UniqueIcon icon = MakeIcon(colour.get(), mask.get());
    ASSERT_TRUE(icon);

    const std::optional<PixelImage> image = Forms::IconToPixels(icon.get(), kSize);
    ASSERT_TRUE(image.has_value());
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            ASSERT_EQ(image->At(x, y), RightHalf(x, y) ? 0u : kBlue) << x << "," << y;
        }
    }
}

TEST(IconPixels, AMonochromeIconIsOpaqueWhereItsAndMaskIsClear)
{
    // Upper half the AND mask (set above the diagonal), lower half the XOR bits (white on
    // the left quarter).
    UniqueBitmap mask = MaskBitmap(kSize * 2, [](int x, int y) { return y < kSize ? x > y : x < kSize / 4; });
    UniqueIcon icon = MakeIcon(nullptr, mask.get());
    ASSERT_TRUE(icon);
    const std::optional<PixelImage> image = Forms::IconToPixels(icon.get(), kSize);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->At(kSize - 1, 0), 0u);
    EXPECT_EQ(image->At(0, kSize - 1), 0xFFFFFFFFu);
    EXPECT_EQ(image->At(kSize - 1, kSize - 1), 0xFF000000u);
}

TEST(IconPixels, TheIconIsScaledToTheSizeAskedFor)
{
    std::vector<std::uint32_t> pixels(kSize * kSize, kRed);
    UniqueBitmap colour = ColourBitmap(pixels);
    UniqueBitmap mask = MaskBitmap(kSize, &NothingMasked);
    UniqueIcon icon = MakeIcon(colour.get(), mask.get());
    // A 16-pixel icon asked for at 32 gives 32 * 32 = 1024 pixels, still red at both corners.
    const std::optional<PixelImage> image = Forms::IconToPixels(icon.get(), 32);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->Width, 32);
    EXPECT_EQ(image->Pixels.size(), 32u * 32u);
    EXPECT_EQ(image->At(0, 0), kRed);
    EXPECT_EQ(image->At(31, 31), kRed);
}

TEST(IconPixels, NoIconGivesNothing)
{
    EXPECT_FALSE(Forms::IconToPixels(nullptr, 32).has_value());
    UniqueIcon icon(::CopyIcon(::LoadIconW(nullptr, IDI_APPLICATION)));
    // A real icon at size 0 also gives nothing.
    EXPECT_FALSE(Forms::IconToPixels(icon.get(), 0).has_value());
}

TEST(IconPixels, CompositeOverBlendsPremultipliedPixels)
{
    struct Case
    {
        const char* name;
        std::uint32_t under;
        std::uint32_t top;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"opaque covers", kBlue, kRed, kRed},
        {"transparent shows what is under", kBlue, 0u, kBlue},
        {"over nothing is the overlay", 0u, 0x80800000u, 0x80800000u},
        // 128 + 255 * 127 / 255 = 255 alpha; blue 255 * 127 / 255 = 127 shows through.
        {"half over opaque", kBlue, 0x80800000u, 0xFF80007Fu},
        {"half over half", 0x80000080u, 0x80008000u, 0xC0008040u},
    };
    for (const Case& c : cases) {
        PixelImage base{1, 1, {c.under}};
        const PixelImage top{1, 1, {c.top}};
        Forms::CompositeOver(base, top);
        EXPECT_EQ(base.At(0, 0), c.expected) << c.name;
    }
}

TEST(IconPixels, CompositeOverCutsOffWhatLiesOutsideTheBase)
{
    // The top image is laid at the origin, and only its cells inside the 2 by 1 base count. (0, 0)
    // becomes red, and (1, 0) keeps blue under the top's transparent pixel.
    PixelImage base{2, 1, {kBlue, kBlue}};
    const PixelImage top{3, 2, {kRed, 0u, kRed, kRed, kRed, kRed}};
    Forms::CompositeOver(base, top);
    EXPECT_EQ(base.Pixels, (std::vector<std::uint32_t>{kRed, kBlue}));

    PixelImage wide{3, 2, {0u, 0u, 0u, 0u, 0u, 0u}};
    const PixelImage small{1, 1, {kRed}};
    // A smaller top touches only the base pixels it covers, here (0, 0).
    Forms::CompositeOver(wide, small);
    EXPECT_EQ(wide.Pixels, (std::vector<std::uint32_t>{kRed, 0u, 0u, 0u, 0u, 0u}));
}
