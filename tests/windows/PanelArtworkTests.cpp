// The panel's pictures on their own: which bitmap a group's stored background index
// names, where the panel background comes from, and the dark top band.

#include "windows/PanelArtwork.h"

#include "app/ConfigItems.h"
#include "forms/Canvas.h"

#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace PanelTest;

TEST(PanelArtwork, StoredBackgroundIndexesNameTheirGradientsAndWrapRoundTheSeven)
{
    PanelArtwork artwork;
    struct Case
    {
        const wchar_t* name;
        int width;
        int height;
    };
    const Case gradients[] = {{L"Green", 31, 436}, {L"Purple", 21, 547}, {L"Red", 25, 547},
                              {L"Gray", 32, 404},  {L"Blue", 48, 634},   {L"Jade", 16, 583},
                              {L"Orange", 19, 580}};
    for (int i = 0; i < 7; ++i) {
        const Case& c = gradients[i];
        EXPECT_EQ(artwork.GroupBackgroundName(i), c.name) << i;
        EXPECT_EQ(artwork.GroupBackground(i).Width(), c.width) << i;
        EXPECT_EQ(artwork.GroupBackground(i).Height(), c.height) << i;
        // A stored index of 7 or more names the same picture as its remainder.
        EXPECT_EQ(&artwork.GroupBackground(i + 7), &artwork.GroupBackground(i)) << i;
        EXPECT_EQ(&artwork.GroupBackground(i + 700), &artwork.GroupBackground(i)) << i;
        // The menu shows a small swatch, not the tall gradient.
        EXPECT_EQ(artwork.GroupBackgroundSwatch(i).Width(), 16) << i;
        EXPECT_EQ(artwork.GroupBackgroundSwatch(i).Height(), 16) << i;
    }
    for (PanelGlyph glyph : {PanelGlyph::Stick, PanelGlyph::Add, PanelGlyph::AdMenu})
        EXPECT_GT(artwork.Glyph(glyph).Width(), 0);
    EXPECT_NE(&artwork.Glyph(PanelGlyph::Stick), &artwork.Glyph(PanelGlyph::Add));
    EXPECT_NE(&artwork.Glyph(PanelGlyph::Add), &artwork.Glyph(PanelGlyph::AdMenu));
}

TEST(PanelArtwork, PanelBackgroundComesFromTheDataFolderAfterTheOneUsedLast)
{
    const std::wstring folder = MakeTempFolder(L"art");
    WriteBmp(folder + L"\\Back.bmp", 4, 3, RGB(10, 200, 30));
    WriteBmp(folder + L"\\Back1.bmp", 5, 3, RGB(10, 200, 30));
    {
        // Without a configuration the search starts at Back.bmp.
        PanelArtwork artwork;
        artwork.ChoosePanelBackground(folder, nullptr);
        EXPECT_EQ(artwork.PanelBackgroundFile(), folder + L"\\Back.bmp");
        EXPECT_EQ(artwork.PanelBackground().Width(), 4);
    }
    {
        // After Back.bmp comes Back1.bmp, and the configuration remembers it.
        ConfigItems config;
        config.mLastBackgroundImageIndex.mValue = 0;
        PanelArtwork artwork;
        artwork.ChoosePanelBackground(folder, &config);
        EXPECT_EQ(artwork.PanelBackgroundFile(), folder + L"\\Back1.bmp");
        EXPECT_EQ(artwork.PanelBackground().Width(), 5);
        EXPECT_EQ(config.mLastBackgroundImageIndex.mValue, 1);

        // A folder without pictures: the built-in gradient, and the index stays.
        const std::wstring empty = MakeTempFolder(L"art");
        artwork.ChoosePanelBackground(empty, &config);
        EXPECT_TRUE(artwork.PanelBackgroundFile().empty());
        EXPECT_EQ(artwork.PanelBackground().Width(), 7);
        EXPECT_EQ(artwork.PanelBackground().Height(), 696);
        EXPECT_EQ(config.mLastBackgroundImageIndex.mValue, 1);
        RemoveTree(empty);
    }
    RemoveTree(folder);
}

TEST(PanelArtwork, TopBandDarkensOnlyTheTop28RowsInsideTheClip)
{
    PanelArtwork artwork;
    DibSurface surface(100, 60);
    const RECT all{0, 0, 100, 60};
    ::FillRect(surface.Dc(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    {
        Forms::Canvas canvas(surface.Dc());
        artwork.DrawTopBand(canvas, 100, RECT{0, 20, 100, 60});
    }
    EXPECT_EQ(surface.Pixel(50, 10), RGB(255, 255, 255)) << "above the clip";
    EXPECT_NEAR(GetRValue(surface.Pixel(50, 25)), 255 * 60 / 100, 4) << "the band lets 60 % through";
    EXPECT_EQ(surface.Pixel(50, 28), RGB(255, 255, 255)) << "below the band";
}
