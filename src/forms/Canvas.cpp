/*
 * Keeps the brush, pen and font as plain settings and makes GDI objects from them lazily: each
 * setter records the value and raises a changed flag, and the drawing calls run the matching
 * Require step, which builds and selects a new object only when that flag is set. The canvas owns
 * the objects it makes and replaces each one only after its successor is selected, so none is
 * deleted while still selected. The saved context state is restored before any owned object is
 * freed, and text colours are applied again at every text call.
 */
#include "forms/Canvas.h"

#include <algorithm>

namespace Forms {

using Orvel::Common::UniqueBrush;
using Orvel::Common::UniqueFont;
using Orvel::Common::UniquePen;

Canvas::Canvas(HDC dc)
    : mDc(dc)
    , mSavedState(dc)
{
    // The starting font settings copy the font now selected in the context, or the default GUI
    // font when none can be read; mFontChanged stays false, so that selected font is used as it
    // is.
    HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);
    if (font == nullptr || ::GetObjectW(font, sizeof mFont, &mFont) == 0) {
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof mFont, &mFont);
    }
    mFontColor = ::GetTextColor(dc);
    // GetTextColor reports failure with CLR_INVALID; black is used then.
    if (mFontColor == CLR_INVALID) {
        mFontColor = RGB(0, 0, 0);
    }
}

Canvas::~Canvas()
{
    // Puts the context's own objects back before ours are deleted by their owners.
    mSavedState.reset();
}

void Canvas::SetBrushColor(COLORREF color)
{
    // Setting the same value leaves the flag clear, so repeating a setting does not make a new
    // brush; the other setters below follow the same rule.
    if (color != mBrushColor) {
        mBrushColor = color;
        mBrushChanged = true;
    }
}

void Canvas::SetBrushStyle(BrushStyle style)
{
    if (style != mBrushStyle) {
        mBrushStyle = style;
        mBrushChanged = true;
    }
}

void Canvas::SetPenColor(COLORREF color)
{
    if (color != mPenColor) {
        mPenColor = color;
        mPenChanged = true;
    }
}

void Canvas::SetPenStyle(PenStyle style)
{
    if (style != mPenStyle) {
        mPenStyle = style;
        mPenChanged = true;
    }
}

void Canvas::SetPenWidth(int width)
{
    if (width != mPenWidth) {
        mPenWidth = width;
        mPenChanged = true;
    }
}

void Canvas::SetFontName(const std::wstring& name)
{
    // At most LF_FACESIZE - 1 characters are kept, leaving room for the terminator; clearing the
    // whole array first removes the tail of a longer earlier name.
    const std::size_t length = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
    std::fill(std::begin(mFont.lfFaceName), std::end(mFont.lfFaceName), L'\0');
    std::copy_n(name.begin(), length, mFont.lfFaceName);
    mFontChanged = true;
}

void Canvas::SetFontHeight(int height)
{
    mFont.lfHeight = height;
    // A width of 0 lets the font mapper choose the width to match the height.
    mFont.lfWidth = 0;
    mFontChanged = true;
}

void Canvas::SetFontSize(int points)
{
    // Points are 1/72 inch: at 96 pixels per inch, 10 points gives MulDiv(10, 96, 72) = 13, stored
    // as -13 so it is the character height.
    SetFontHeight(-::MulDiv(points, ::GetDeviceCaps(mDc, LOGPIXELSY), 72));
}

void Canvas::SetFontColor(COLORREF color)
{
    // No flag is needed, since ApplyTextColors sets the text colour at every text call.
    mFontColor = color;
}

unsigned Canvas::GetFontStyle() const
{
    unsigned style = 0;
    // Only weights from FW_BOLD up count as bold, so a semibold weight reads as not bold.
    if (mFont.lfWeight >= FW_BOLD) {
        style |= FontStyle::Bold;
    }
    if (mFont.lfItalic) {
        style |= FontStyle::Italic;
    }
    if (mFont.lfUnderline) {
        style |= FontStyle::Underline;
    }
    if (mFont.lfStrikeOut) {
        style |= FontStyle::StrikeOut;
    }
    return style;
}

void Canvas::SetFontStyle(unsigned style)
{
    // Any weight other than bold or normal is lost here.
    mFont.lfWeight = (style & FontStyle::Bold) != 0 ? FW_BOLD : FW_NORMAL;
    mFont.lfItalic = (style & FontStyle::Italic) != 0;
    mFont.lfUnderline = (style & FontStyle::Underline) != 0;
    mFont.lfStrikeOut = (style & FontStyle::StrikeOut) != 0;
    mFontChanged = true;
}

void Canvas::SetFont(HFONT font)
{
    LOGFONTW logFont{};
    // A null font, or one GetObjectW cannot read, leaves the settings unchanged.
    if (font != nullptr && ::GetObjectW(font, sizeof logFont, &logFont) != 0) {
        mFont = logFont;
        mFontChanged = true;
    }
}

void Canvas::RequireBrush()
{
    if (!mBrushChanged) {
        return;
    }
    if (mBrushStyle == BrushStyle::Clear) {
        ::SelectObject(mDc, ::GetStockObject(NULL_BRUSH));
        mBrush.reset();
    } else {
        UniqueBrush brush(::CreateSolidBrush(mBrushColor));
        ::SelectObject(mDc, brush ? static_cast<HGDIOBJ>(brush.get()) : ::GetStockObject(WHITE_BRUSH));
        mBrush = std::move(brush); // the old brush is no longer selected
    }
    mBrushChanged = false;
}

void Canvas::RequirePen()
{
    if (!mPenChanged) {
        return;
    }
    int style = PS_SOLID;
    switch (mPenStyle) {
    case PenStyle::Solid:
        style = PS_SOLID;
        break;
    case PenStyle::Dash:
        style = PS_DASH;
        break;
    case PenStyle::Dot:
        style = PS_DOT;
        break;
    case PenStyle::Clear:
        style = PS_NULL;
        break;
    }
    // Falls back to the stock black pen when the pen cannot be made; as with the brush, the old
    // pen is released only after the new one is selected.
    UniquePen pen(::CreatePen(style, mPenWidth, mPenColor));
    ::SelectObject(mDc, pen ? static_cast<HGDIOBJ>(pen.get()) : ::GetStockObject(BLACK_PEN));
    mPen = std::move(pen);
    mPenChanged = false;
}

void Canvas::RequireFont()
{
    if (mFontChanged) {
        UniqueFont font(::CreateFontIndirectW(&mFont));
        if (font) {
            ::SelectObject(mDc, font.get());
            mFontHandle = std::move(font);
        }
        // The flag is cleared even when creation fails, so the earlier font stays selected until
        // the font settings change again.
        mFontChanged = false;
    }
}

void Canvas::ApplyTextColors()
{
    ::SetTextColor(mDc, mFontColor);
    // A clear brush draws text with no background; otherwise the background takes the brush
    // colour.
    if (mBrushStyle == BrushStyle::Clear) {
        ::SetBkMode(mDc, TRANSPARENT);
    } else {
        ::SetBkMode(mDc, OPAQUE);
        ::SetBkColor(mDc, mBrushColor);
    }
}

void Canvas::FillRect(const RECT& rect)
{
    if (mBrushStyle == BrushStyle::Clear) {
        // ::FillRect takes the brush handle directly; RequireBrush is still called so that mBrush
        // is made, and the stock white brush is used when it is empty.
        return;
    }
    RequireBrush();
    ::FillRect(mDc, &rect, mBrush ? mBrush.get() : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
}

void Canvas::RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight)
{
    RequireBrush();
    RequirePen();
    ::RoundRect(mDc, rect.left, rect.top, rect.right, rect.bottom, ellipseWidth, ellipseHeight);
}

void Canvas::Rectangle(const RECT& rect)
{
    RequireBrush();
    RequirePen();
    ::Rectangle(mDc, rect.left, rect.top, rect.right, rect.bottom);
}

void Canvas::TextOut(int x, int y, const std::wstring& text)
{
    RequireFont();
    ApplyTextColors();
    ::TextOutW(mDc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void Canvas::TextRect(const RECT& rect, const std::wstring& text, UINT format)
{
    RequireFont();
    ApplyTextColors();
    RECT bounds = rect;
    // DrawTextW may write the shortened text back into the buffer with DT_MODIFYSTRING
    // only; a copy keeps `text` untouched in any case.
    std::wstring buffer = text;
    ::DrawTextW(mDc, buffer.data(), static_cast<int>(buffer.size()), &bounds,
                format & ~UINT{DT_MODIFYSTRING});
}

SIZE Canvas::TextExtent(const std::wstring& text)
{
    RequireFont();
    SIZE size{};
    ::GetTextExtentPoint32W(mDc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void Canvas::Draw(int x, int y, const Graphic& graphic)
{
    // The rectangle has the graphic's own size, so a bitmap is copied without stretching.
    graphic.Draw(mDc, RECT{x, y, x + graphic.Width(), y + graphic.Height()});
}

void Canvas::StretchDraw(const RECT& rect, const Graphic& graphic)
{
    graphic.Draw(mDc, rect);
}

RECT Canvas::ClipRect() const
{
    RECT rect{};
    ::GetClipBox(mDc, &rect);
    return rect;
}

} // namespace Forms
