/*
 * Loads the panel's pictures from resources and remakes the ones that depend on scale when the
 * scaling changes. The constructor loads the backgrounds, frame pieces and glyph PNGs, then builds
 * the menu swatches and button glyphs at the current scale. SetScale rebuilds those and resamples
 * each frame piece with ResamplePng; PixelGraphic holds the result for alpha-blended drawing.
 * DrawFrame and DrawTopBand paint through FramePiece, which picks the shipped or the resampled
 * piece, and ScaledDecorationPlan places the pieces. ChoosePanelBackground tries data-folder files
 * through PanelRules::ChooseBackground and falls back to a built-in resource.
 */
#include "windows/PanelArtwork.h"

#include "app/ConfigItems.h"
#include "forms/Canvas.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {
// A group background's menu caption and the resource name its bitmap is loaded from.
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

// Indexed by the frame image numbers that the decoration plan and PanelRules::FrameDarkBand hand
// to FramePiece, so the order here decides which picture each piece shows.
constexpr const wchar_t* kFrameResources[PanelRules::kFrameImageCount] = {
    L"PngTopLeft", L"PngTopRight",   L"PngLeft",        L"PngRight",      L"PngTop",
    L"PngBottom",  L"PngBottomLeft", L"PngBottomRight", L"PngReflection", L"transparent40percent"};

// Loaded when no file of the data folder can be used as the panel background.
constexpr const wchar_t* kPanelBackgroundResource = L"gradient_black_dark";
// The glyphs are blended onto about the colour of the darkened top band.
constexpr COLORREF kGlyphBackground = RGB(40, 40, 40);
// The side of a background swatch in the group menu, the size of a menu check mark.
constexpr int kMenuSwatchSize = 16;
// The corners of the rounded rectangle drawn over a group's frame.
constexpr int kFrameCornerSize = 5;
} // namespace

void PixelGraphic::Assign(const Forms::PixelImage& image)
{
    // Emptied first, so an empty image or a failed bitmap creation leaves the graphic empty rather
    // than holding the old pixels.
    mBitmap.reset();
    mWidth = 0;
    mHeight = 0;
    if (image.Empty())
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.Width;
    // A negative height makes the rows run top-down, so the image's first row of pixels is the top
    // row.
    info.bmiHeader.biHeight = -image.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Orvel::Common::UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr)
        return;
    std::copy(image.Pixels.begin(), image.Pixels.end(), static_cast<std::uint32_t*>(bits));
    ::GdiFlush();
    mBitmap = std::move(bitmap);
    mWidth = image.Width;
    mHeight = image.Height;
}

void PixelGraphic::Draw(HDC dc, const RECT& rect) const
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A graphic with no bitmap, or a rectangle with no area, draws nothing.
    if (!mBitmap || width <= 0 || height <= 0)
        return;
    Orvel::Common::UniqueHdc memory(::CreateCompatibleDC(dc));
    if (!memory)
        return;
    const Orvel::Common::ScopedSelectObject select(memory.get(), mBitmap.get());
    // Constant alpha 255 with AC_SRC_ALPHA blends by each pixel's own premultiplied alpha, and the
    // whole bitmap is stretched onto the rectangle.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, rect.left, rect.top, width, height, memory.get(), 0, 0, mWidth, mHeight, blend);
}

namespace {
// How much of source pixel `s` the result pixel spanning [from, to) covers, in source
// pixels (0 to 1).
double Coverage(int s, double from, double to)
{
    // Example: source pixel 2 spans [2, 3); a result pixel spanning [1.5, 2.75) covers min(2.75,
    // 3) - max(1.5, 2) = 0.75 of it.
    return std::max(0.0, std::min(to, s + 1.0) - std::max(from, static_cast<double>(s)));
}
} // namespace

Forms::PixelImage ResamplePng(const Forms::PngImage& png, int cells, SIZE cellSize)
{
    Forms::PixelImage result;
    // A cells value below one is taken as one. The source cell width is truncated, so a source 65
    // pixels wide split into 4 cells uses 16 columns per cell and drops the last column.
    cells = std::max(cells, 1);
    const int sourceCellWidth = png.Width() / cells;
    const int sourceHeight = png.Height();
    if (sourceCellWidth <= 0 || sourceHeight <= 0 || cellSize.cx <= 0 || cellSize.cy <= 0)
        return result;
    result.Width = cellSize.cx * cells;
    result.Height = cellSize.cy;
    result.Pixels.assign(static_cast<std::size_t>(result.Width) * result.Height, 0u);
    // Each result pixel spans stepX by stepY source pixels: a 16-pixel cell resampled to 20 pixels
    // gives stepX 0.8.
    const double stepX = static_cast<double>(sourceCellWidth) / cellSize.cx;
    const double stepY = static_cast<double>(sourceHeight) / cellSize.cy;
    for (int y = 0; y < cellSize.cy; ++y) {
        const double top = y * stepY;
        const double bottom = top + stepY;
        for (int cell = 0; cell < cells; ++cell) {
            for (int x = 0; x < cellSize.cx; ++x) {
                const double left = x * stepX;
                const double right = left + stepX;
                // Premultiplied channels average correctly by area: a transparent pixel
                // adds nothing to the colour.
                double sum[4] = {0, 0, 0, 0};
                // The loops start at the first source pixel the span touches and stop before the
                // first one at or past its end, or at the source's edge.
                for (int sy = static_cast<int>(top); sy < sourceHeight && sy < bottom; ++sy) {
                    const double wy = Coverage(sy, top, bottom);
                    for (int sx = static_cast<int>(left); sx < sourceCellWidth && sx < right; ++sx) {
                        // Continuing the 0.8 example, result pixel 1 spans [0.8, 1.6) and takes
                        // 0.2 of source pixel 0 and 0.6 of pixel 1.
                        const double w = wy * Coverage(sx, left, right);
                        // Each cell reads only its own slice of the source, so neighbouring button
                        // states never bleed into each other.
                        const std::uint32_t p = png.Pixel(cell * sourceCellWidth + sx, sy);
                        for (int c = 0; c < 4; ++c)
                            sum[c] += w * ((p >> (8 * c)) & 0xFF);
                    }
                }
                // Dividing by the span's area turns the weighted sum into an average; the 0.2 and
                // 0.6 weights above add up to the 0.8 width.
                const double area = stepX * stepY;
                std::uint32_t out = 0;
                for (int c = 0; c < 4; ++c) {
                    // Each channel is rounded to the nearest integer and clamped to a byte, then
                    // packed back into its own position.
                    const int v = static_cast<int>(sum[c] / area + 0.5);
                    out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << (8 * c);
                }
                // Rows are Width pixels long, and a cell's pixels start cell times the cell width
                // into the row.
                result.Pixels[static_cast<std::size_t>(y) * result.Width + cell * cellSize.cx + x] = out;
            }
        }
    }
    return result;
}

void MakeGlyph(Forms::Bitmap& glyph, const Forms::Graphic& picture, COLORREF background)
{
    glyph.SetSize(picture.Width(), picture.Height());
    Forms::Canvas& canvas = glyph.GetCanvas();
    canvas.SetBrushColor(background);
    const RECT all{0, 0, picture.Width(), picture.Height()};
    // The background is filled first so that the picture's transparent parts blend onto it.
    canvas.FillRect(all);
    picture.Draw(canvas.Handle(), all);
    // A bitmap can be selected in one device context only; the button draws it in its own.
    glyph.ReleaseCanvas();
}

int GlyphCount(PanelGlyph glyph)
{
    // The stick glyph holds four states side by side: up, disabled, pressed and down.
    return glyph == PanelGlyph::Stick ? 4 : 1;
}

// The swatches and glyphs are made at the default scale here. The scaled frame pieces stay empty
// until SetScale is given a non-base scale, and until then FramePiece uses the shipped PNGs.
PanelArtwork::PanelArtwork()
{
    for (int i = 0; i < PanelRules::kGroupBackgroundCount; ++i) {
        mBackgroundBitmaps[i].LoadFromResourceName(nullptr, kGroupBackgrounds[i].Resource);
        mBackgroundNames[i] = kGroupBackgrounds[i].Caption;
    }
    for (int i = 0; i < PanelRules::kFrameImageCount; ++i)
        mFramePngs[i].LoadFromResourceName(nullptr, kFrameResources[i]);
    mGlyphStickPng.LoadFromResourceName(nullptr, L"GlyphStick");
    mGlyphAddPng.LoadFromResourceName(nullptr, L"GlyphAdd");
    mGlyphAdMenuPng.LoadFromResourceName(nullptr, L"GlyphAdMenu");
    MakeSwatches();
    MakeGlyphs();
}

void PanelArtwork::SetScale(Orvel::Common::DpiScale scale)
{
    // An unchanged scale returns early, so callers may set it repeatedly without rebuilding
    // anything.
    if (scale == mScale)
        return;
    mScale = scale;
    MakeSwatches();
    MakeGlyphs();
    for (int i = 0; i < PanelRules::kFrameImageCount; ++i) {
        const Forms::PngImage& png = mFramePngs[i];
        // At the base scale the resampled copy is emptied, which makes FramePiece fall back to the
        // shipped PNG.
        mScaledFrames[i].Assign(mScale.IsBase()
                                    ? Forms::PixelImage()
                                    : ResamplePng(png, 1, mScale.Px(SIZE{png.Width(), png.Height()})));
    }
}

void PanelArtwork::MakeSwatches()
{
    const int side = mScale.Px(kMenuSwatchSize);
    for (int i = 0; i < PanelRules::kGroupBackgroundCount; ++i) {
        Forms::Bitmap& swatch = mBackgroundMenuSwatches[i];
        swatch.SetSize(side, side);
        // The whole gradient is drawn shrunk into the square swatch.
        mBackgroundBitmaps[i].Draw(swatch.GetCanvas().Handle(), RECT{0, 0, side, side});
        // A bitmap can be selected in one device context only; the menu draws it in its own.
        swatch.ReleaseCanvas();
    }
}

void PanelArtwork::MakeGlyphs()
{
    const struct
    {
        PanelGlyph Glyph;
        const Forms::PngImage& Png;
        Forms::Bitmap& Bitmap;
    } glyphs[] = {{PanelGlyph::Stick, mGlyphStickPng, mGlyphStick},
                  {PanelGlyph::Add, mGlyphAddPng, mGlyphAdd},
                  {PanelGlyph::AdMenu, mGlyphAdMenuPng, mGlyphAdMenu}};
    for (const auto& g : glyphs) {
        // At the base scale the shipped PNG itself becomes the glyph, with no resampling.
        if (mScale.IsBase()) {
            MakeGlyph(g.Bitmap, g.Png, kGlyphBackground);
            continue;
        }
        const int count = GlyphCount(g.Glyph);
        // The cell is one state's width, the PNG's width divided by the state count, then scaled;
        // the stick's four states are resampled as four separate cells.
        const SIZE cell = mScale.Px(SIZE{g.Png.Width() / count, g.Png.Height()});
        // A temporary: MakeGlyph draws it into the button's bitmap, which keeps the result.
        PixelGraphic scaled;
        scaled.Assign(ResamplePng(g.Png, count, cell));
        MakeGlyph(g.Bitmap, scaled, kGlyphBackground);
    }
}

const Forms::Graphic& PanelArtwork::FramePiece(int image) const
{
    const PixelGraphic& scaled = mScaledFrames[static_cast<std::size_t>(image)];
    // An empty resampled piece, as when ResamplePng was given a size of no area, also falls back
    // to the shipped PNG.
    if (mScale.IsBase() || scaled.Empty())
        return mFramePngs[static_cast<std::size_t>(image)];
    return scaled;
}

std::vector<PanelRules::DecorationPiece> ScaledDecorationPlan(const RECT& rect,
                                                              const PanelRules::FrameSizes& sizes,
                                                              bool withReflection,
                                                              Orvel::Common::DpiScale scale)
{
    if (scale.IsBase())
        return PanelRules::DecorationPlan(rect, sizes, withReflection);
    // The plan for the group's size in 96-DPI units, at the origin.
    const int width = scale.Units(rect.right - rect.left);
    const int height = scale.Units(rect.bottom - rect.top);
    std::vector<PanelRules::DecorationPiece> plan =
        PanelRules::DecorationPlan(RECT{0, 0, width, height}, sizes, withReflection);
    // A coordinate in the first half of the plan keeps its distance from the left edge, and the
    // rest keep theirs from the right edge. With width 100, x 95 becomes rect.right plus the
    // scaled -5.
    const auto mapX = [&](int x) {
        return 2 * x <= width ? rect.left + scale.Px(x) : rect.right + scale.Px(x - width);
    };
    const auto mapY = [&](int y) {
        return 2 * y <= height ? rect.top + scale.Px(y) : rect.bottom + scale.Px(y - height);
    };
    for (PanelRules::DecorationPiece& piece : plan) {
        RECT& r = piece.Rect;
        r = RECT{mapX(r.left), mapY(r.top), mapX(r.right), mapY(r.bottom)};
    }
    return plan;
}

Forms::Bitmap& PanelArtwork::GroupBackground(int storedIndex)
{
    return mBackgroundBitmaps[PanelRules::GroupBackgroundIndex(storedIndex)];
}

const std::wstring& PanelArtwork::GroupBackgroundName(int index) const
{
    // at throws std::out_of_range for an index outside the seven backgrounds.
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
        // AdMenu, like any value not listed, gives the AdMenu glyph.
        break;
    }
    return mGlyphAdMenu;
}

void PanelArtwork::DrawFrame(Forms::Canvas& canvas, const RECT& rect, bool withReflection)
{
    // The sizes are those of the shipped PNGs, the 96-DPI sizes ScaledDecorationPlan expects,
    // whatever the current scale.
    PanelRules::FrameSizes sizes{};
    for (int i = 0; i < PanelRules::kFrameImageCount; ++i)
        sizes[i] = SIZE{mFramePngs[i].Width(), mFramePngs[i].Height()};
    for (const PanelRules::DecorationPiece& piece : ScaledDecorationPlan(rect, sizes, withReflection, mScale))
        canvas.StretchDraw(piece.Rect, FramePiece(piece.Image));
    // With the pen cleared, the rounded rectangle is drawn with no outline.
    canvas.SetPenStyle(Forms::PenStyle::Clear);
    const int corner = mScale.Px(kFrameCornerSize);
    canvas.RoundRect(rect, corner, corner);
}

void PanelArtwork::DrawTopBand(Forms::Canvas& canvas, int clientWidth, const RECT& clip)
{
    // The band is as tall as the buttons it lies behind at the scaling.
    const RECT band{0, 0, clientWidth, mScale.Px(PanelRules::kTopBandHeight)};
    RECT part;
    // Nothing is drawn when the clip rectangle misses the band.
    if (::IntersectRect(&part, &band, &clip))
        canvas.StretchDraw(part, FramePiece(PanelRules::FrameDarkBand));
}

bool PanelArtwork::LoadPanelBackgroundFile(const std::wstring& path)
{
    // A missing file is refused without logging; only an unreadable one is logged.
    if (!Orvel::Common::FileExists(path))
        return false;
    try {
        mBackgroundBitmap.LoadFromFile(path);
    } catch (const Forms::ImageError&) {
        // A picture that cannot be read is passed over like a missing one.
        LOG_ERR("TMainForm::FormShow", L"Unreadable background: " << path);
        return false;
    }
    // The path is recorded only after a successful load, so a failed try leaves the previous one.
    mBackgroundFile = path;
    return true;
}

void PanelArtwork::ChoosePanelBackground(const std::wstring& dataPath, ConfigItems* config)
{
    // With no configuration, the last index is taken as -1.
    const int last = config != nullptr ? config->mLastBackgroundImageIndex.mValue : -1;
    const std::optional<int> chosen =
        PanelRules::ChooseBackground(last, [this, &dataPath](const std::wstring& fileName) {
            return LoadPanelBackgroundFile(Orvel::Common::JoinPath(dataPath, fileName));
        });
    if (chosen) {
        // The configuration is updated only when a file was chosen.
        if (config != nullptr)
            config->mLastBackgroundImageIndex.mValue = *chosen;
        LOG_INF("TMainForm::FormShow", L"Background: " << mBackgroundFile);
    } else {
        // Cleared so that a file recorded by an earlier call is not reported for the built-in
        // gradient.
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
