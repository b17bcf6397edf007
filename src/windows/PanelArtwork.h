#pragma once
// The panel's pictures: the seven group backgrounds with their menu swatches, the frame
// drawn around each group, the dark top band, the glyphs of the top band's buttons, and
// the panel background, which the first show picks from the Back*.bmp files of the data
// folder. The swatches, glyphs, frame and band are designed at 96 DPI and made again at
// the panel's scaling, resampled with an area filter so that they stay smooth and sharp.

#include "forms/Bitmap.h"
#include "forms/PixelImage.h"
#include "forms/PngImage.h"
#include "toolkit/Dpi.h"
#include "toolkit/Handles.h"
#include "windows/PanelRules.h"

#include <windows.h>

#include <array>
#include <string>
#include <vector>

class ConfigItems;

namespace Forms {
class Canvas;
}

// The glyphs of the top band's buttons.
enum class PanelGlyph
{
    Stick,
    Add,
    AdMenu
};

// Premultiplied 32-bit pixels kept in a DIB section and blended by their alpha, like a
// PNG image: the frame pieces at a scaling other than 96 DPI.
class PixelGraphic : public Forms::Graphic
{
public:
    PixelGraphic() = default;
    // Takes the pixels; an empty image empties the graphic.
    void Assign(const Forms::PixelImage& image);

    int Width() const override { return mWidth; }
    int Height() const override { return mHeight; }
    void Draw(HDC dc, const RECT& rect) const override;

private:
    Orvel::Common::UniqueBitmap mBitmap;
    int mWidth = 0;
    int mHeight = 0;
};

// The PNG's premultiplied pixels resampled to `cells` side-by-side cells of cellSize each,
// every cell of the source (its width divided by `cells`) to one cell of the result. Each
// result pixel averages the source pixels it covers, by the area covered: no pixel is
// dropped or doubled, so a glyph keeps its weight at 120 % and 150 %. A cell size equal
// to the source's copies the pixels unchanged.
Forms::PixelImage ResamplePng(const Forms::PngImage& png, int cells, SIZE cellSize);

// Where each frame piece goes around the rectangle (in pixels) at the scaling: the
// 96-DPI plan for pieces of the given 96-DPI sizes, with every distance scaled. Each edge of a piece keeps its scaled distance
// from the nearer edge of the group, so a corner hugs its corner and an edge runs between
// its corners whatever the group's size. At 96 DPI it is PanelRules::DecorationPlan.
std::vector<PanelRules::DecorationPiece> ScaledDecorationPlan(const RECT& rect,
                                                              const PanelRules::FrameSizes& sizes,
                                                              bool withReflection,
                                                              Orvel::Common::DpiScale scale);

class PanelArtwork
{
public:
    // Loads every picture from the program's resources; a missing one throws (the program
    // cannot start without its images).
    PanelArtwork();
    PanelArtwork(const PanelArtwork&) = delete;
    PanelArtwork& operator=(const PanelArtwork&) = delete;

    // The background a group's stored index names; any index is mapped into the seven.
    Forms::Bitmap& GroupBackground(int storedIndex);
    // Background `index` (0 to 6) as the background menu shows it: its caption and swatch.
    const std::wstring& GroupBackgroundName(int index) const;
    Forms::Bitmap& GroupBackgroundSwatch(int index);
    Forms::Bitmap& Glyph(PanelGlyph glyph);

    // Makes the swatches, the glyphs and the frame pieces again for the scaling (the
    // bitmaps stay the same objects, so buttons and menu items keep theirs). At 96 DPI
    // every picture is the shipped one, pixel for pixel.
    void SetScale(Orvel::Common::DpiScale scale);
    Orvel::Common::DpiScale Scale() const { return mScale; }

    // Paints a group's frame around the rectangle, and the reflection below it when asked.
    void DrawFrame(Forms::Canvas& canvas, const RECT& rect, bool withReflection);
    // Darkens the part of the top band that lies inside the clip rectangle.
    void DrawTopBand(Forms::Canvas& canvas, int clientWidth, const RECT& clip);

    // Loads the panel background: the first readable Back*.bmp of the data folder after
    // the one the configuration names as used last (which it then names), else the
    // built-in gradient. `config` may be null: the search starts at Back.bmp.
    void ChoosePanelBackground(const std::wstring& dataPath, ConfigItems* config);
    Forms::Bitmap& PanelBackground();
    // The file the panel background came from; empty for the built-in gradient.
    const std::wstring& PanelBackgroundFile() const;

private:
    bool LoadPanelBackgroundFile(const std::wstring& path);
    void MakeSwatches();
    void MakeGlyphs();
    // The frame piece drawn at the scaling: the shipped image at 96 DPI, else its resampled copy.
    const Forms::Graphic& FramePiece(int image) const;

    Orvel::Common::DpiScale mScale;

    std::array<std::wstring, PanelRules::kGroupBackgroundCount> mBackgroundNames;
    std::array<Forms::Bitmap, PanelRules::kGroupBackgroundCount> mBackgroundBitmaps;
    // Small swatches of the group backgrounds for the background submenu: a menu item
    // shows its bitmap at full size, and the gradients are hundreds of pixels tall.
    std::array<Forms::Bitmap, PanelRules::kGroupBackgroundCount> mBackgroundMenuSwatches;
    std::array<Forms::PngImage, PanelRules::kFrameImageCount> mFramePngs;
    std::array<PixelGraphic, PanelRules::kFrameImageCount> mScaledFrames;
    // The glyphs as shipped (RGBA), made into the buttons' bitmaps at each scaling.
    Forms::PngImage mGlyphStickPng;
    Forms::PngImage mGlyphAddPng;
    Forms::PngImage mGlyphAdMenuPng;
    Forms::Bitmap mGlyphStick;
    Forms::Bitmap mGlyphAdd;
    Forms::Bitmap mGlyphAdMenu;
    Forms::Bitmap mBackgroundBitmap;
    std::wstring mBackgroundFile;
};

// Makes a glyph bitmap from an RGBA picture: blended onto `background`, which then is the
// colour the speed button leaves out (its bottom-left pixel must be transparent).
void MakeGlyph(Forms::Bitmap& glyph, const Forms::Graphic& picture, COLORREF background);

// The number of side-by-side glyphs (button states) in a glyph picture.
int GlyphCount(PanelGlyph glyph);
