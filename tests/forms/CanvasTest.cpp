/*
 * Tests Canvas drawing on an in-memory DibSurface. Each test fills the surface with white paper
 * and lets a Canvas paint inside a scope. It then reads back single pixels, or the bounding box of
 * all non-paper pixels, and compares them with what the brush, pen, font and text flags should
 * produce. The tests cover solid and clear brushes, a clear pen, pen outlines, text alignment and
 * end ellipsis, text colour and opaque background, the clip rectangle, and font properties. The
 * last test checks that the device context gets its selected objects and text state back once the
 * Canvas is gone.
 */
#include "forms/Canvas.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using Forms::BrushStyle;
using Forms::Canvas;
using Forms::PenStyle;
using FormsTest::DibSurface;
namespace TextFormat = Forms::TextFormat;

namespace {

// Every test paints over this colour, and InkBounds counts as ink any pixel that differs from it.
constexpr COLORREF kPaper = RGB(255, 255, 255);

// The smallest rectangle holding every pixel that differs from `background`; empty when
// none does.
RECT InkBounds(const DibSurface& surface, COLORREF background)
{
    // The bounds start inverted, so the first differing pixel sets all four edges. If no pixel
    // differs, right stays at or below left and IsEmpty reports it. For example, ink only in x
    // 2..7 and y 3..8 of a 20x20 surface gives {2, 3, 8, 9}.
    RECT bounds{surface.Width(), surface.Height(), 0, 0};
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            if (surface.Pixel(x, y) != background) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                // The +1 keeps right and bottom exclusive, matching RECT and FillRect, so a filled
                // RECT and its InkBounds compare equal.
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
        }
    }
    return bounds;
}

bool IsEmpty(const RECT& r)
{
    // A zero or negative width or height counts as empty, which is what InkBounds returns when
    // nothing was drawn.
    return r.right <= r.left || r.bottom <= r.top;
}

void UseTestFont(Canvas& canvas)
{
    canvas.SetFontName(L"Tahoma");
    // A negative height asks GDI for a character height of 13 logical units, excluding internal
    // leading. A fixed font keeps the text-width expectations independent of the default font.
    canvas.SetFontHeight(-13);
}

TEST(CanvasTest, FillsWithTheBrushAndNotWithAClearOne)
{
    DibSurface surface(20, 20);
    surface.Fill(kPaper);
    {
        // The inner block ends the Canvas's life before any pixel is read; the other tests follow
        // the same pattern.
        Canvas canvas(surface.Dc());
        canvas.SetBrushColor(RGB(10, 20, 30));
        canvas.FillRect(RECT{2, 3, 8, 9});
        // After the switch to a clear brush, the second FillRect must leave its whole area as
        // paper, so the ink's right edge stays at 8 rather than 20.
        canvas.SetBrushStyle(BrushStyle::Clear);
        canvas.FillRect(RECT{10, 10, 20, 20});
    }
    EXPECT_EQ(surface.Pixel(2, 3), RGB(10, 20, 30));
    EXPECT_EQ(surface.Pixel(7, 8), RGB(10, 20, 30));
    // FillRect {2, 3, 8, 9} covers x 2..7 and y 3..8 only.
    EXPECT_EQ(surface.Pixel(8, 8), kPaper) << "right and bottom are exclusive";
    EXPECT_EQ(surface.Pixel(7, 9), kPaper);
    EXPECT_EQ(InkBounds(surface, kPaper).right, 8) << "the clear brush filled nothing";
}

TEST(CanvasTest, RoundRectWithAClearPenFillsOnlyTheRoundedInside)
{
    DibSurface surface(40, 40);
    surface.Fill(kPaper);
    {
        Canvas canvas(surface.Dc());
        canvas.SetBrushColor(RGB(0, 128, 0));
        // With no outline drawn, every green pixel comes from the brush, and the corner checks see
        // only the rounding of the fill.
        canvas.SetPenStyle(PenStyle::Clear);
        canvas.RoundRect(RECT{5, 5, 35, 35}, 12, 12);
    }
    EXPECT_EQ(surface.Pixel(20, 20), RGB(0, 128, 0));
    EXPECT_EQ(surface.Pixel(5, 20), RGB(0, 128, 0)) << "the left edge is filled";
    EXPECT_EQ(surface.Pixel(5, 5), kPaper) << "the corner is rounded off";
    // (33, 33) lies in the bottom-right corner that the 12x12 rounding cuts away.
    EXPECT_EQ(surface.Pixel(33, 33), kPaper);
    const RECT ink = InkBounds(surface, kPaper);
    EXPECT_GE(ink.left, 5);
    // The bound is 35 and not 34 because InkBounds' right is exclusive, like the RoundRect
    // rectangle.
    EXPECT_LE(ink.right, 35);
}

TEST(CanvasTest, RectangleIsOutlinedWithThePen)
{
    DibSurface surface(20, 20);
    surface.Fill(kPaper);
    {
        Canvas canvas(surface.Dc());
        canvas.SetPenColor(RGB(200, 0, 0));
        canvas.SetBrushColor(RGB(0, 0, 200));
        canvas.Rectangle(RECT{2, 2, 12, 12});
    }
    EXPECT_EQ(surface.Pixel(2, 6), RGB(200, 0, 0));
    EXPECT_EQ(surface.Pixel(11, 6), RGB(200, 0, 0));
    EXPECT_EQ(surface.Pixel(6, 6), RGB(0, 0, 200));
}

TEST(CanvasTest, EndEllipsisKeepsALongLineInsideItsRectangle)
{
    const std::wstring text = L"A caption far too long for its cell";
    const RECT cell{10, 5, 70, 25};
    // The same text is drawn once plain and once with EndEllipsis, each on a fresh surface. The
    // plain pass proves the text really is wider than the 60-pixel cell. NoClip lets that pass
    // spill out so its width can be measured.
    for (const bool ellipsis : {false, true}) {
        DibSurface surface(400, 30);
        surface.Fill(kPaper);
        {
            Canvas canvas(surface.Dc());
            UseTestFont(canvas);
            canvas.SetBrushStyle(BrushStyle::Clear);
            canvas.TextRect(cell, text,
                            TextFormat::Left | TextFormat::SingleLine | TextFormat::NoClip |
                                (ellipsis ? TextFormat::EndEllipsis : 0));
        }
        const RECT ink = InkBounds(surface, kPaper);
        ASSERT_FALSE(IsEmpty(ink));
        EXPECT_GE(ink.left, cell.left);
        if (ellipsis) {
            EXPECT_LE(ink.right, cell.right) << "shortened to fit";
        } else {
            // The threshold is cell.right + 50 = 120, so the full line must reach at least 50
            // pixels beyond the cell at the 13-unit test font.
            EXPECT_GT(ink.right, cell.right + 50) << "the unshortened line runs past the cell";
        }
    }
}

TEST(CanvasTest, CentredTextSitsInTheMiddleOfItsRectangle)
{
    DibSurface surface(200, 100);
    surface.Fill(kPaper);
    const RECT box{20, 10, 180, 90};
    {
        Canvas canvas(surface.Dc());
        UseTestFont(canvas);
        canvas.SetBrushStyle(BrushStyle::Clear);
        canvas.TextRect(box, L"HHHH",
                        TextFormat::Center | TextFormat::VerticalCenter | TextFormat::SingleLine);
    }
    const RECT ink = InkBounds(surface, kPaper);
    ASSERT_FALSE(IsEmpty(ink));
    // The box centre is ((20+180)/2, (10+90)/2) = (100, 50). The tolerances absorb side bearings
    // and the gap between glyph ink and the line cell. That gap is larger vertically, so y gets
    // 4.0 against 2.5 for x.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, (box.left + box.right) / 2.0, 2.5);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (box.top + box.bottom) / 2.0, 4.0);
}

TEST(CanvasTest, TextUsesTheFontColourAndTheBrushAsBackgroundUnlessClear)
{
    for (const bool clear : {true, false}) {
        DibSurface surface(120, 30);
        surface.Fill(kPaper);
        {
            Canvas canvas(surface.Dc());
            UseTestFont(canvas);
            canvas.SetFontColor(RGB(255, 0, 0));
            canvas.SetBrushColor(RGB(0, 0, 255));
            // A clear brush draws text with a transparent background and a solid one paints the
            // brush colour behind it. The pixel scan tells the two apart.
            canvas.SetBrushStyle(clear ? BrushStyle::Clear : BrushStyle::Solid);
            canvas.TextRect(RECT{0, 0, 120, 30}, L"Wide", TextFormat::Left | TextFormat::SingleLine);
        }
        bool sawRed = false;
        bool sawBlue = false;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 120; ++x) {
                const COLORREF c = surface.Pixel(x, y);
                // Pure red appears in glyph stems either way. Pure blue can only come from the
                // opaque background, which is why sawBlue must equal !clear.
                sawRed |= c == RGB(255, 0, 0);
                sawBlue |= c == RGB(0, 0, 255);
                if (clear && c != kPaper) {
                    // Smoothed edges mix red into white, never anything else.
                    EXPECT_EQ(GetRValue(c), 255) << x << "," << y;
                    // With red at 255 and green equal to blue, each inked pixel is a blend of red
                    // and white only.
                    EXPECT_EQ(GetGValue(c), GetBValue(c));
                }
            }
        }
        EXPECT_TRUE(sawRed);
        EXPECT_EQ(sawBlue, !clear) << "an opaque text background has the brush colour";
    }
}

TEST(CanvasTest, ClipRectFollowsTheClipRegion)
{
    DibSurface surface(50, 40);
    Canvas canvas(surface.Dc());
    // With no clip region set, ClipRect reports the whole 50x40 surface.
    EXPECT_EQ(canvas.ClipRect(), (RECT{0, 0, 50, 40}));
    ::IntersectClipRect(surface.Dc(), 3, 4, 20, 30);
    // The clip was set directly on the device context after the Canvas was made, and ClipRect
    // still reports it.
    EXPECT_EQ(canvas.ClipRect(), (RECT{3, 4, 20, 30}));
    surface.Fill(kPaper);
    canvas.SetBrushColor(RGB(0, 0, 0));
    canvas.FillRect(RECT{0, 0, 50, 40});
    // A fill over the whole surface is cut to the clip, so the ink is exactly the clip rectangle.
    EXPECT_EQ(InkBounds(surface, kPaper), (RECT{3, 4, 20, 30}));
}

TEST(CanvasTest, FontPropertiesAndSizeInPoints)
{
    DibSurface surface(10, 10);
    Canvas canvas(surface.Dc());
    canvas.SetFontName(L"Verdana");
    canvas.SetFontStyle(Forms::FontStyle::Bold | Forms::FontStyle::Underline);
    canvas.SetFontSize(16);
    EXPECT_EQ(canvas.FontName(), L"Verdana");
    EXPECT_EQ(canvas.GetFontStyle(), Forms::FontStyle::Bold | Forms::FontStyle::Underline);
    // Point size converts to a negative pixel height by -MulDiv(size, dpi, 72). At 96 dpi this
    // gives -MulDiv(16, 96, 72) = -21.
    EXPECT_EQ(canvas.FontHeight(), -::MulDiv(16, ::GetDeviceCaps(surface.Dc(), LOGPIXELSY), 72));
    canvas.SetFontName(std::wstring(100, L'x'));
    // LF_FACESIZE is 32 including the terminator, so a 100-character name keeps 31 characters.
    EXPECT_EQ(canvas.FontName().size(), static_cast<std::size_t>(LF_FACESIZE - 1)) << "a long name is cut";
}

TEST(CanvasTest, TheDeviceContextGetsItsOwnStateBack)
{
    DibSurface surface(20, 20);
    HDC dc = surface.Dc();
    // The brush, pen, font and text state from before the Canvas exists are recorded and must all
    // be back once it is destroyed.
    const HGDIOBJ brush = ::GetCurrentObject(dc, OBJ_BRUSH);
    const HGDIOBJ pen = ::GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);
    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SetBkMode(dc, OPAQUE);
    {
        Canvas canvas(dc);
        canvas.SetBrushColor(RGB(9, 9, 9));
        canvas.SetPenColor(RGB(8, 8, 8));
        canvas.SetFontHeight(-20);
        canvas.SetFontColor(RGB(7, 7, 7));
        canvas.SetBrushStyle(BrushStyle::Clear);
        canvas.Rectangle(RECT{0, 0, 5, 5});
        canvas.TextOut(0, 0, L"x");
        // While the Canvas lives, its own font is selected, so the later equality is not met
        // merely because nothing ever changed.
        EXPECT_NE(::GetCurrentObject(dc, OBJ_FONT), font);
    }
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), font);
    EXPECT_EQ(::GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(::GetBkMode(dc), OPAQUE);
}

} // namespace
