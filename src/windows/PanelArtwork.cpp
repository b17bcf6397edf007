#include "windows/PanelArtwork.h"

#include "app/ConfigItems.h"
#include "forms/Canvas.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <optional>

namespace {
struct GroupBackgroundSource
{
    const wchar_t* Caption;
    const wchar_t* Resource;
};

// Index order is the order of the background menu and of the stored index.
constexpr GroupBackgroundSource kGroupBackgrounds[PanelRules::kGroupBackgroundCount] = {
    {L"Green", L"gradient_green_light"},  {L"Purple", L"gradient_purple_light"},
    {L"Red", L"gradient_red_light"},      {L"Gray", L"gradient_black_light"},
    {L"Blue", L"gradient_blue_light"},    {L"Jade", L"gradient_jade_light"},
    {L"Orange", L"gradient_orange_light"}};

constexpr const wchar_t* kFrameResources[PanelRules::kFrameImageCount] = {
    L"PngTopLeft", L"PngTopRight",   L"PngLeft",        L"PngRight",      L"PngTop",
    L"PngBottom",  L"PngBottomLeft", L"PngBottomRight", L"PngReflection", L"transparent40percent"};

constexpr const wchar_t* kPanelBackgroundResource = L"gradient_black_dark";
// The glyphs are blended onto about the colour of the darkened top band.
constexpr COLORREF kGlyphBackground = RGB(40, 40, 40);
// The side of a background swatch in the group menu, the size of a menu check mark.
constexpr int kMenuSwatchSize = 16;
// The corners of the rounded rectangle drawn over a group's frame.
constexpr int kFrameCornerSize = 5;
} // namespace

void MakeGlyph(Forms::Bitmap& glyph, const Forms::PngImage& png, COLORREF background)
{
    glyph.SetSize(png.Width(), png.Height());
    Forms::Canvas& canvas = glyph.GetCanvas();
    canvas.SetBrushColor(background);
    const RECT all{0, 0, png.Width(), png.Height()};
    canvas.FillRect(all);
    png.Draw(canvas.Handle(), all);
    // A bitmap can be selected in one device context only; the button draws it in its own.
    glyph.ReleaseCanvas();
}

PanelArtwork::PanelArtwork()
{
    for (int i = 0; i < PanelRules::kGroupBackgroundCount; ++i) {
        mBackgroundBitmaps[i].LoadFromResourceName(nullptr, kGroupBackgrounds[i].Resource);
        mBackgroundNames[i] = kGroupBackgrounds[i].Caption;
        Forms::Bitmap& swatch = mBackgroundMenuSwatches[i];
        swatch.SetSize(kMenuSwatchSize, kMenuSwatchSize);
        mBackgroundBitmaps[i].Draw(swatch.GetCanvas().Handle(), RECT{0, 0, kMenuSwatchSize, kMenuSwatchSize});
        // A bitmap can be selected in one device context only; the menu draws it in its own.
        swatch.ReleaseCanvas();
    }
    for (int i = 0; i < PanelRules::kFrameImageCount; ++i)
        mFramePngs[i].LoadFromResourceName(nullptr, kFrameResources[i]);

    Forms::PngImage png;
    png.LoadFromResourceName(nullptr, L"GlyphStick");
    MakeGlyph(mGlyphStick, png, kGlyphBackground);
    png.LoadFromResourceName(nullptr, L"GlyphAdd");
    MakeGlyph(mGlyphAdd, png, kGlyphBackground);
    png.LoadFromResourceName(nullptr, L"GlyphAdMenu");
    MakeGlyph(mGlyphAdMenu, png, kGlyphBackground);
}

Forms::Bitmap& PanelArtwork::GroupBackground(int storedIndex)
{
    return mBackgroundBitmaps[PanelRules::GroupBackgroundIndex(storedIndex)];
}

const std::wstring& PanelArtwork::GroupBackgroundName(int index) const
{
    return mBackgroundNames.at(static_cast<std::size_t>(index));
}

Forms::Bitmap& PanelArtwork::GroupBackgroundSwatch(int index)
{
    return mBackgroundMenuSwatches.at(static_cast<std::size_t>(index));
}

Forms::Bitmap& PanelArtwork::Glyph(PanelGlyph glyph)
{
    switch (glyph) {
    case PanelGlyph::Stick:
        return mGlyphStick;
    case PanelGlyph::Add:
        return mGlyphAdd;
    case PanelGlyph::AdMenu:
        break;
    }
    return mGlyphAdMenu;
}

void PanelArtwork::DrawFrame(Forms::Canvas& canvas, const RECT& rect, bool withReflection)
{
    PanelRules::FrameSizes sizes{};
    for (int i = 0; i < PanelRules::kFrameImageCount; ++i)
        sizes[i] = SIZE{mFramePngs[i].Width(), mFramePngs[i].Height()};
    for (const PanelRules::DecorationPiece& piece : PanelRules::DecorationPlan(rect, sizes, withReflection))
        canvas.StretchDraw(piece.Rect, mFramePngs[piece.Image]);
    canvas.SetPenStyle(Forms::PenStyle::Clear);
    canvas.RoundRect(rect, kFrameCornerSize, kFrameCornerSize);
}

void PanelArtwork::DrawTopBand(Forms::Canvas& canvas, int clientWidth, const RECT& clip)
{
    if (const std::optional<RECT> band = PanelRules::TopBandPart(clientWidth, clip))
        canvas.StretchDraw(*band, mFramePngs[PanelRules::FrameDarkBand]);
}

bool PanelArtwork::LoadPanelBackgroundFile(const std::wstring& path)
{
    if (!Orvel::Common::FileExists(path))
        return false;
    try {
        mBackgroundBitmap.LoadFromFile(path);
    } catch (const Forms::ImageError&) {
        // A picture that cannot be read is passed over like a missing one.
        LOG_ERR("TMainForm::FormShow", L"Unreadable background: " << path);
        return false;
    }
    mBackgroundFile = path;
    return true;
}

void PanelArtwork::ChoosePanelBackground(const std::wstring& dataPath, ConfigItems* config)
{
    const int last = config != nullptr ? config->mLastBackgroundImageIndex.mValue : -1;
    const std::optional<int> chosen =
        PanelRules::ChooseBackground(last, [this, &dataPath](const std::wstring& fileName) {
            return LoadPanelBackgroundFile(Orvel::Common::JoinPath(dataPath, fileName));
        });
    if (chosen) {
        if (config != nullptr)
            config->mLastBackgroundImageIndex.mValue = *chosen;
        LOG_INF("TMainForm::FormShow", L"Background: " << mBackgroundFile);
    } else {
        mBackgroundFile.clear();
        mBackgroundBitmap.LoadFromResourceName(nullptr, kPanelBackgroundResource);
    }
}

Forms::Bitmap& PanelArtwork::PanelBackground()
{
    return mBackgroundBitmap;
}

const std::wstring& PanelArtwork::PanelBackgroundFile() const
{
    return mBackgroundFile;
}
