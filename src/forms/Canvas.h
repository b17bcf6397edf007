#pragma once
// A drawing surface over a device context it does not own, with a brush, a pen and a font
// that are made into GDI objects only when a drawing call needs them. The device
// context's own state (selected objects, colours, background mode) is restored when the
// canvas ends.

#include "forms/Graphic.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <string>

namespace Forms {

enum class BrushStyle
{
    Solid,
    Clear
};
enum class PenStyle
{
    Solid,
    Dash,
    Dot,
    Clear
};

namespace FontStyle {
constexpr unsigned Bold = 1;
constexpr unsigned Italic = 2;
constexpr unsigned Underline = 4;
constexpr unsigned StrikeOut = 8;
} // namespace FontStyle

// Formats of Canvas::TextRect; combine with '|'.
namespace TextFormat {
constexpr UINT Left = DT_LEFT;
constexpr UINT Center = DT_CENTER;
constexpr UINT Right = DT_RIGHT;
constexpr UINT Top = DT_TOP;
constexpr UINT VerticalCenter = DT_VCENTER; // with SingleLine only
constexpr UINT Bottom = DT_BOTTOM;          // with SingleLine only
constexpr UINT SingleLine = DT_SINGLELINE;
constexpr UINT WordBreak = DT_WORDBREAK;
constexpr UINT EndEllipsis = DT_END_ELLIPSIS;
constexpr UINT NoPrefix = DT_NOPREFIX; // '&' is shown, not taken as an accelerator mark
constexpr UINT NoClip = DT_NOCLIP;
} // namespace TextFormat

class Canvas
{
public:
    // Starts with a solid white brush, a solid black pen one pixel wide, and the font and
    // text colour that the device context has now.
    explicit Canvas(HDC dc);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Handle() const { return mDc; }

    COLORREF BrushColor() const { return mBrushColor; }
    void SetBrushColor(COLORREF color);
    BrushStyle GetBrushStyle() const { return mBrushStyle; }
    // A clear brush fills nothing and draws text without a background.
    void SetBrushStyle(BrushStyle style);

    COLORREF PenColor() const { return mPenColor; }
    void SetPenColor(COLORREF color);
    PenStyle GetPenStyle() const { return mPenStyle; }
    void SetPenStyle(PenStyle style);
    void SetPenWidth(int width);

    std::wstring FontName() const { return mFont.lfFaceName; }
    void SetFontName(const std::wstring& name);
    // The font height as in LOGFONT: negative is the character height in pixels,
    // positive the cell height.
    int FontHeight() const { return mFont.lfHeight; }
    void SetFontHeight(int height);
    // The height from a size in points at the device context's vertical resolution.
    void SetFontSize(int points);
    COLORREF FontColor() const { return mFontColor; }
    void SetFontColor(COLORREF color);
    unsigned GetFontStyle() const;
    // A combination of FontStyle flags.
    void SetFontStyle(unsigned style);
    // Takes the face, height and style of an existing font.
    void SetFont(HFONT font);

    // Fills the rectangle with the brush (nothing with a clear brush).
    void FillRect(const RECT& rect);
    // Outlines with the pen and fills with the brush; the corners are rounded with an
    // ellipse of the given size.
    void RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight);
    void Rectangle(const RECT& rect);

    void TextOut(int x, int y, const std::wstring& text);
    // Draws text in the rectangle with TextFormat flags, in the font and font colour,
    // on the brush colour unless the brush is clear. The rectangle clips the text unless
    // NoClip is given.
    void TextRect(const RECT& rect, const std::wstring& text, UINT format);
    SIZE TextExtent(const std::wstring& text);

    // The graphic at its own size with its top-left corner at (x, y).
    void Draw(int x, int y, const Graphic& graphic);
    // The graphic stretched into the rectangle.
    void StretchDraw(const RECT& rect, const Graphic& graphic);

    // The part of the surface that drawing can reach now (the update region of a paint,
    // a selected clip region), in logical coordinates.
    RECT ClipRect() const;

private:
    void RequireBrush();
    void RequirePen();
    void RequireFont();
    void ApplyTextColors();

    HDC mDc;
    // Ends first (see the destructor), before the owners of our brush, pen and font.
    Orvel::Common::UniqueSavedDc mSavedState;

    COLORREF mBrushColor = RGB(255, 255, 255);
    BrushStyle mBrushStyle = BrushStyle::Solid;
    Orvel::Common::UniqueBrush mBrush;
    bool mBrushChanged = true;

    COLORREF mPenColor = RGB(0, 0, 0);
    PenStyle mPenStyle = PenStyle::Solid;
    int mPenWidth = 1;
    Orvel::Common::UniquePen mPen;
    bool mPenChanged = true;

    LOGFONTW mFont{};
    COLORREF mFontColor = RGB(0, 0, 0);
    Orvel::Common::UniqueFont mFontHandle;
    bool mFontChanged = false; // the context's own font is used until something changes
};

} // namespace Forms
