#pragma once
// The panel's pictures: the seven group backgrounds with their menu swatches, the frame
// drawn around each group, the dark top band, the glyphs of the top band's buttons, and
// the panel background, which the first show picks from the Back*.bmp files of the data
// folder.

#include "forms/Bitmap.h"
#include "forms/PngImage.h"
#include "windows/PanelRules.h"

#include <windows.h>

#include <array>
#include <string>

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

    std::array<std::wstring, PanelRules::kGroupBackgroundCount> mBackgroundNames;
    std::array<Forms::Bitmap, PanelRules::kGroupBackgroundCount> mBackgroundBitmaps;
    // Small swatches of the group backgrounds for the background submenu: a menu item
    // shows its bitmap at full size, and the gradients are hundreds of pixels tall.
    std::array<Forms::Bitmap, PanelRules::kGroupBackgroundCount> mBackgroundMenuSwatches;
    std::array<Forms::PngImage, PanelRules::kFrameImageCount> mFramePngs;
    Forms::Bitmap mGlyphStick;
    Forms::Bitmap mGlyphAdd;
    Forms::Bitmap mGlyphAdMenu;
    Forms::Bitmap mBackgroundBitmap;
    std::wstring mBackgroundFile;
};

// Makes a glyph bitmap from an RGBA picture: blended onto `background`, which then is the
// colour the speed button leaves out (its bottom-left pixel must be transparent).
void MakeGlyph(Forms::Bitmap& glyph, const Forms::PngImage& png, COLORREF background);
