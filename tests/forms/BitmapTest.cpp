/*
 * Tests loading a bitmap from a file or a named resource, drawing it at its own size and
 * stretched, the errors raised for missing or broken sources, and drawing into a bitmap through
 * its own canvas. Each drawing test paints into a DibSurface and checks single pixels against the
 * four colours of a 2 x 2 picture.
 */
#include "forms/Bitmap.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using Forms::Bitmap;
using Forms::ImageError;
using FormsTest::DibSurface;

namespace {

// The test bitmap, 2 x 2: red, green on top; blue, white below.
const COLORREF kTopLeft = RGB(255, 0, 0), kTopRight = RGB(0, 255, 0);
const COLORREF kBottomLeft = RGB(0, 0, 255), kBottomRight = RGB(255, 255, 255);

// Writes the picture into the temporary folder and returns its path.
std::wstring TestBitmapFile(const FormsTest::TempFolder& folder)
{
    // A 24-bit file whose rows are stored bottom-up and padded to four bytes.
    const unsigned char bmp[] = {
        'B', 'M', 70,  0,   0,    0,    0, 0, 0,    0,    54, 0, 0, 0,                    // file header
        40,  0,   0,   0,   2,    0,    0, 0, 2,    0,    0,  0, 1, 0, 24, 0, 0, 0, 0, 0, // info header
        16,  0,   0,   0,   0x13, 0x0B, 0, 0, 0x13, 0x0B, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
        255, 0,   0,   255, 255,  255,  0, 0, // bottom row: blue, white
        0,   0,   255, 0,   255,  0,    0, 0, // top row: red, green
    };
    const std::wstring path = folder.File(L"Back1.bmp");
    FormsTest::WriteBytes(path, bmp, sizeof bmp);
    return path;
}

// Checks that each source pixel covers a scale x scale block placed from left, top. For example,
// with scale 4 at 8, 8 the top-right quarter spans x 12 to 15 and y 8 to 11.
void ExpectTestPicture(const DibSurface& surface, int left, int top, int scale)
{
    const struct
    {
        int x, y;
        COLORREF color;
    } quarters[] = {{0, 0, kTopLeft}, {1, 0, kTopRight}, {0, 1, kBottomLeft}, {1, 1, kBottomRight}};
    for (const auto& q : quarters) {
        for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
                EXPECT_EQ(surface.Pixel(left + q.x * scale + dx, top + q.y * scale + dy), q.color)
                    << "quarter " << q.x << "," << q.y;
            }
        }
    }
}

TEST(BitmapTest, LoadsABmpFileAndDrawsItAtItsSizeAndStretched)
{
    FormsTest::TempFolder folder;
    Bitmap bitmap;
    bitmap.LoadFromFile(TestBitmapFile(folder));
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 2);

    DibSurface surface(20, 20);
    // The fill colour matches none of the picture's, so pixels outside the drawn areas can be told
    // apart.
    surface.Fill(RGB(1, 1, 1));
    {
        Forms::Canvas canvas(surface.Dc());
        canvas.Draw(1, 1, bitmap);
        // The 8 x 8 rectangle makes each source pixel 4 x 4.
        canvas.StretchDraw(RECT{8, 8, 16, 16}, bitmap);
    }
    ExpectTestPicture(surface, 1, 1, 1);
    ExpectTestPicture(surface, 8, 8, 4);
    // Column 3 lies just right of the 2 x 2 copy at 1, 1. The rectangle's right and bottom edges
    // at 16 are outside it, so 16, 16 keeps the fill.
    EXPECT_EQ(surface.Pixel(3, 1), RGB(1, 1, 1));
    EXPECT_EQ(surface.Pixel(16, 16), RGB(1, 1, 1));
}

TEST(BitmapTest, LoadsANamedBitmapResourceWithoutRegardToCase)
{
    Bitmap bitmap;
    // The name is given in lower case, so the lookup must ignore case.
    bitmap.LoadFromResourceName(nullptr, L"formsdata_test_bitmap");
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 2);
    DibSurface surface(4, 4);
    Forms::Canvas(surface.Dc()).Draw(0, 0, bitmap);
    ExpectTestPicture(surface, 0, 0, 1);
}

TEST(BitmapTest, MissingOrBrokenSourcesRaiseAnErrorNamingThem)
{
    FormsTest::TempFolder folder;
    const std::wstring notABitmap = folder.File(L"Back2.bmp");
    FormsTest::WriteText(notABitmap, "this is no bitmap");
    struct Case
    {
        std::wstring name;
        bool resource;
    };
    // Two resource names and two files. Whichever fails, the error must name the source and the
    // bitmap must stay empty.
    for (const Case& c : {Case{L"FORMSDATA_TEST_NO_BITMAP", true}, Case{L"FORMSDATA_TEST_PNG", true},
                          Case{folder.File(L"Missing.bmp"), false}, Case{notABitmap, false}}) {
        Bitmap bitmap;
        try {
            if (c.resource) {
                bitmap.LoadFromResourceName(nullptr, c.name);
            } else {
                bitmap.LoadFromFile(c.name);
            }
            // Reached only when loading did not throw.
            ADD_FAILURE() << "no error";
        } catch (const ImageError& error) {
            EXPECT_NE(error.Message().find(c.name), std::wstring::npos);
        }
        EXPECT_TRUE(bitmap.Empty());
    }
}

TEST(BitmapTest, ItsCanvasDrawsIntoTheBitmap)
{
    Bitmap bitmap;
    bitmap.SetSize(6, 4);
    ASSERT_EQ(bitmap.Width(), 6);
    ASSERT_EQ(bitmap.Height(), 4);
    bitmap.GetCanvas().SetBrushColor(RGB(30, 60, 90));
    bitmap.GetCanvas().FillRect(RECT{0, 0, 3, 4});

    DibSurface surface(10, 10);
    surface.Fill(RGB(255, 255, 255));
    Forms::Canvas(surface.Dc()).Draw(2, 2, bitmap); // drawn while its canvas holds it
    EXPECT_EQ(surface.Pixel(2, 2), RGB(30, 60, 90));
    // Bitmap columns 0 to 2 were filled. So 2, 2 and 4, 5 (bitmap 0, 0 and 2, 3) show the brush
    // colour, 5, 2 (bitmap 3, 0) shows the unpainted black, and 8, 2 lies past the six columns.
    EXPECT_EQ(surface.Pixel(4, 5), RGB(30, 60, 90));
    EXPECT_EQ(surface.Pixel(5, 2), RGB(0, 0, 0)) << "a new bitmap is black";
    EXPECT_EQ(surface.Pixel(8, 2), RGB(255, 255, 255));

    // After the canvas is released the bitmap can be selected elsewhere, e.g. by a menu.
    bitmap.ReleaseCanvas();
    Orvel::Common::UniqueHdc other(::CreateCompatibleDC(nullptr));
    const HGDIOBJ old = ::SelectObject(other.get(), bitmap.Handle());
    EXPECT_NE(old, nullptr);
    ::SelectObject(other.get(), old);
    surface.Fill(RGB(255, 255, 255));
    Forms::Canvas(surface.Dc()).Draw(0, 0, bitmap);
    EXPECT_EQ(surface.Pixel(0, 0), RGB(30, 60, 90));

    // Size zero empties the bitmap.
    bitmap.SetSize(0, 0);
    EXPECT_TRUE(bitmap.Empty());
}

} // namespace
