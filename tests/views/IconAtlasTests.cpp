#include "DibSurface.h"
#include "TestImages.h"

#include "views/IconAtlas.h"
#include "views/PlaceholderImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const COLORREF kUnder = RGB(40, 90, 160);

// How many pixels of the image, drawn with its top-left at (left, top), differ from
// the image blended over kUnder.
int WrongPixels(const DibSurface& surface, const Forms::PixelImage& image, int left, int top)
{
    int wrong = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (!TestImages::Near(surface.At(left + x, top + y), TestImages::Over(image.At(x, y), kUnder)))
                ++wrong;
    return wrong;
}

} // namespace

TEST(IconAtlas, GrowsPastItsFirstSizeAndStillDrawsEveryImageRight)
{
    // Room for two 32-pixel images at first; twenty of two sizes make it grow several times.
    IconAtlas atlas(64, 32);
    ASSERT_EQ(atlas.Height(), 32);
    std::vector<std::shared_ptr<const Forms::PixelImage>> images;
    for (int i = 0; i < 20; ++i)
        images.push_back(TestImages::Pattern(i % 3 == 2 ? 16 : 32, i));

    DibSurface surface(20 * 34, 34);
    surface.Fill(kUnder);
    for (int i = 0; i < 20; ++i) {
        const int size = images[i]->Width;
        EXPECT_TRUE(atlas.Draw(surface.dc(), images[i], RECT{i * 34, 0, i * 34 + size, size})) << i;
    }
    EXPECT_GT(atlas.Height(), 32);
    EXPECT_EQ(atlas.ImageCount(), 20);
    // Drawn again after all the growing: the early images survived every copy.
    surface.Fill(kUnder);
    for (int i = 0; i < 20; ++i) {
        const int size = images[i]->Width;
        atlas.Draw(surface.dc(), images[i], RECT{i * 34, 0, i * 34 + size, size});
        EXPECT_EQ(WrongPixels(surface, *images[i], i * 34, 0), 0) << "image " << i;
    }
}

TEST(IconAtlas, EachImageIsCopiedOnceAndDrawingTwiceGivesTheSamePixels)
{
    IconAtlas atlas;
    const auto image = TestImages::Pattern(32, 7);
    DibSurface surface(80, 40);
    surface.Fill(kUnder);
    atlas.Draw(surface.dc(), image, RECT{0, 0, 32, 32});
    atlas.Draw(surface.dc(), image, RECT{40, 0, 72, 32});
    EXPECT_EQ(atlas.ImageCount(), 1);
    EXPECT_EQ(WrongPixels(surface, *image, 0, 0), 0);
    EXPECT_EQ(WrongPixels(surface, *image, 40, 0), 0);
    EXPECT_EQ(surface.At(32, 5), kUnder) << "nothing beside the target";
}

TEST(IconAtlas, NullOrMalformedImagesDrawNothing)
{
    IconAtlas atlas;
    DibSurface surface(40, 40);
    surface.Fill(kUnder);
    auto malformed = std::make_shared<Forms::PixelImage>();
    malformed->Width = 32;
    malformed->Height = 32;
    malformed->Pixels.resize(10); // fewer pixels than the size says
    EXPECT_FALSE(atlas.Draw(surface.dc(), nullptr, RECT{0, 0, 32, 32}));
    EXPECT_FALSE(atlas.Draw(surface.dc(), malformed, RECT{0, 0, 32, 32}));
    EXPECT_EQ(surface.CountNot(RECT{0, 0, 40, 40}, kUnder), 0);
    EXPECT_EQ(atlas.ImageCount(), 0);
}

TEST(IconAtlas, AnImageIsKeptWhileItsSlotLivesAndItsRoomIsReusedAfterPruning)
{
    IconAtlas atlas(32, 32); // room for exactly one 32-pixel image
    auto first = TestImages::Pattern(32, 1);
    const std::weak_ptr<const Forms::PixelImage> watch = first;
    DibSurface surface(40, 40);
    atlas.Draw(surface.dc(), first, RECT{0, 0, 32, 32});
    first.reset(); // the item let go of it
    // The atlas still holds it, so no new image can take its address while its slot lives.
    EXPECT_FALSE(watch.expired());
    atlas.Prune();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(atlas.ImageCount(), 0);

    const auto second = TestImages::Pattern(32, 2);
    surface.Fill(kUnder);
    atlas.Draw(surface.dc(), second, RECT{0, 0, 32, 32});
    EXPECT_EQ(atlas.Height(), 32) << "the freed room was reused";
    EXPECT_EQ(WrongPixels(surface, *second, 0, 0), 0) << "the new image shows its own pixels";
}

TEST(IconAtlas, AFullAtlasDropsImagesNobodyHoldsBeforeItGrows)
{
    IconAtlas atlas(32, 32);
    DibSurface surface(40, 40);
    atlas.Draw(surface.dc(), TestImages::Pattern(32, 1), RECT{0, 0, 32, 32}); // a temporary: nobody holds it
    const auto kept = TestImages::Pattern(32, 2);
    atlas.Draw(surface.dc(), kept, RECT{0, 0, 32, 32});
    EXPECT_EQ(atlas.Height(), 32);
    EXPECT_EQ(atlas.ImageCount(), 1);
    const auto another = TestImages::Pattern(32, 3);
    atlas.Draw(surface.dc(), another, RECT{0, 0, 32, 32}); // both held: it has to grow
    EXPECT_GT(atlas.Height(), 32);
    surface.Fill(kUnder);
    atlas.Draw(surface.dc(), kept, RECT{0, 0, 32, 32});
    EXPECT_EQ(WrongPixels(surface, *kept, 0, 0), 0);
}

TEST(PlaceholderImage, AQuietRoundedSquareOfPremultipliedLightPixels)
{
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const Forms::PixelImage image = PlaceholderImage::Make(size);
        ASSERT_FALSE(image.Empty());
        EXPECT_EQ(image.At(0, 0), 0u) << "the margin is empty";
        EXPECT_LT(image.At(size / 8, size / 8) >> 24, image.At(size / 2, size / 8) >> 24)
            << "the corner is rounded off";
        const std::uint32_t centre = image.At(size / 2, size / 2);
        const unsigned alpha = centre >> 24;
        EXPECT_GT(alpha, 0u);
        EXPECT_LT(alpha, 128u) << "quiet: the background shows through";
        EXPECT_GT(image.At(size / 2, size / 8) >> 24, alpha) << "the edge is a little stronger than the fill";
        for (std::uint32_t p : image.Pixels) {
            const unsigned a = p >> 24;
            ASSERT_TRUE(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a)
                << std::hex << p;
        }
    }
    EXPECT_EQ(PlaceholderImage::OfSize(32), PlaceholderImage::OfSize(32)) << "made once";
}

TEST(IconAtlas, AnImageOfTheSquaresSizeIsCopiedOneToOneAndAnotherSizeIsStretchedOverIt)
{
    // Icons of every scaling share the atlas: 32, 48 and 24 pixels side by side.
    IconAtlas atlas;
    const auto large = TestImages::Pattern(48, 3);
    const auto small = TestImages::Pattern(24, 4);
    const auto old = TestImages::Pattern(32, 5);
    DibSurface surface(200, 60);
    surface.Fill(kUnder);
    EXPECT_TRUE(atlas.Draw(surface.dc(), old, RECT{0, 0, 32, 32}));
    EXPECT_TRUE(atlas.Draw(surface.dc(), large, RECT{40, 0, 88, 48}));
    EXPECT_TRUE(atlas.Draw(surface.dc(), small, RECT{100, 0, 124, 24}));
    EXPECT_EQ(WrongPixels(surface, *large, 40, 0), 0);
    EXPECT_EQ(WrongPixels(surface, *small, 100, 0), 0);
    EXPECT_EQ(WrongPixels(surface, *old, 0, 0), 0);

    // A 32-pixel image of two opaque halves stretched over a 48-pixel square: the halves
    // cover it to its edges and nothing beside it.
    auto halves = std::make_shared<Forms::PixelImage>();
    halves->Width = halves->Height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            halves->Pixels.push_back(x < 16 ? TestImages::Argb(255, 255, 0, 0)
                                            : TestImages::Argb(255, 0, 0, 255));
    surface.Fill(kUnder);
    EXPECT_TRUE(atlas.Draw(surface.dc(), halves, RECT{130, 4, 178, 52}));
    EXPECT_EQ(surface.Count(RECT{130, 4, 153, 52}, RGB(255, 0, 0)), 23 * 48);
    EXPECT_EQ(surface.Count(RECT{155, 4, 178, 52}, RGB(0, 0, 255)), 23 * 48);
    EXPECT_EQ(surface.At(178, 20), kUnder);
    EXPECT_EQ(surface.At(130, 52), kUnder);
}
