// The panel at the scalings of 100 %, 125 % and 150 %: the top band's places as plain
// rectangles, the frame plan, the glyphs and frames drawn into a DIB, and the whole window
// told of a new scaling by WM_DPICHANGED (Wine never sends it: every monitor there has the
// same DPI).

#include "windows/FormMain.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "forms/Canvas.h"
#include "windows/AdItem.h"
#include "windows/PanelArtwork.h"
#include "windows/PanelCommands.h"

#include "PanelTestSupport.h"
#include "helpers/PanelTestAccess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace PanelTest;
using Orvel::Common::DpiScale;

namespace {
// Formats a RECT as {l,t,r,b} for failure messages.
std::string Show(const RECT& r)
{
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

// EqualRect returns nonzero when all four sides match. The tests use it as EXPECT_TRUE(a == b) and
// print the rect themselves with Show.
bool operator==(const RECT& a, const RECT& b)
{
    return ::EqualRect(&a, &b) != FALSE;
}

// The order matches the Case fields below and the vector TopRow() returns. Indices 1 and 2 are the
// two labels, which later checks pick out by index.
constexpr TopRowControl kTopRow[] = {TopRowControl::AdMenuButton, TopRowControl::LinkLabel,
                                     TopRowControl::ProductNameLabel, TopRowControl::StickButton,
                                     TopRowControl::AddButton};
} // namespace

// The expected places show the two halves of the rule. The link label's left of 28 becomes 35 at
// 120 DPI and 42 at 144, that is 28 times 1.25 and 1.5. The product name's left is 200, 250 and
// 300 pixels from the right edge of the 1000-wide client.
TEST(PanelTopRow, PlacesAreTheDesignedOnesScaledAndKeptFromTheRightEdge)
{
    struct Case
    {
        int dpi;
        RECT adMenu, link, productName, stick, add;
    };
    // A client 1000 pixels wide.
    const Case cases[] = {
        {96, {2, 2, 23, 24}, {28, 5, 145, 21}, {800, 5, 887, 21}, {945, 2, 968, 26}, {970, 2, 993, 26}},
        {120, {3, 3, 29, 31}, {35, 6, 181, 26}, {750, 6, 859, 26}, {931, 3, 960, 33}, {962, 3, 991, 33}},
        {144, {3, 3, 35, 36}, {42, 8, 218, 32}, {700, 8, 831, 32}, {917, 3, 952, 39}, {955, 3, 990, 39}},
    };
    for (const Case& c : cases) {
        const DpiScale scale(c.dpi);
        // Same order as kTopRow, so expected[i] belongs to kTopRow[i].
        const RECT expected[] = {c.adMenu, c.link, c.productName, c.stick, c.add};
        for (std::size_t i = 0; i < std::size(kTopRow); ++i) {
            const RECT actual = TopRowBounds(kTopRow[i], 1000, scale);
            EXPECT_TRUE(actual == expected[i]) << c.dpi << " DPI, control " << i << ": " << Show(actual);
        }
        // Every control lies inside the darkened band.
        for (TopRowControl control : kTopRow)
            EXPECT_LE(TopRowBounds(control, 1000, scale).bottom, scale.Px(PanelRules::kTopBandHeight))
                << c.dpi;
        // The link font's design height of -13 is scaled through Px like any length.
        EXPECT_EQ(TopRowLinkFont(scale).Height, scale.Px(-13)) << c.dpi;
    }
}

TEST(PanelFramePlan, EveryDistanceIsScaledFromTheNearerEdgeOfTheGroup)
{
    const PanelRules::FrameSizes sizes = PanelRules::ShippedFrameSizes();
    // At 96 DPI, ScaledDecorationPlan must reproduce DecorationPlan exactly, with and without the
    // reflection.
    const RECT group{100, 100, 400, 300};
    // At 96 DPI the plan is the designed one, piece for piece.
    for (bool reflection : {false, true}) {
        const auto designed = PanelRules::DecorationPlan(group, sizes, reflection);
        const auto at96 = ScaledDecorationPlan(group, sizes, reflection, DpiScale(96));
        ASSERT_EQ(at96.size(), designed.size());
        for (std::size_t i = 0; i < designed.size(); ++i) {
            EXPECT_EQ(at96[i].Image, designed[i].Image);
            EXPECT_TRUE(at96[i].Rect == designed[i].Rect) << i;
        }
    }
    struct Case
    {
        PanelRules::FrameImage image;
        RECT expected;
    };
    // At 150 %: the 15-pixel corners are 23 wide, 5 left of the group (3 at 96 DPI) and 3
    // above it (2); the reflection runs 84 pixels (56) below.
    const Case cases[] = {
        {PanelRules::FrameTopLeft, {95, 97, 118, 120}},
        {PanelRules::FrameTopRight, {382, 97, 405, 120}},
        {PanelRules::FrameTop, {118, 97, 382, 103}},
        {PanelRules::FrameBottomLeft, {95, 285, 118, 308}},
        {PanelRules::FrameReflection, {100, 300, 398, 384}},
    };
    // Pieces are found by image rather than by index, so these checks do not depend on the plan's
    // order.
    const auto plan = ScaledDecorationPlan(group, sizes, true, DpiScale(144));
    for (const Case& c : cases) {
        const auto piece = std::find_if(plan.begin(), plan.end(), [&c](const PanelRules::DecorationPiece& p) {
            return p.Image == c.image;
        });
        // ASSERT stops this test before piece, if it equals end(), is dereferenced.
        ASSERT_NE(piece, plan.end()) << c.image;
        EXPECT_TRUE(piece->Rect == c.expected) << c.image << ": " << Show(piece->Rect);
    }
}

namespace {
// The bounding box of the pixels of the surface that are not `background`.
RECT PaintedBox(const DibSurface& surface, COLORREF background)
{
    // Starts inverted, with left at the width and right at 0, so the first painted pixel sets
    // every side. If no pixel differs, the box stays inverted and is empty.
    RECT box{surface.Width(), surface.Height(), 0, 0};
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            if (surface.Pixel(x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// PaintedBox treats this colour as unpainted when measuring the plus sign.
constexpr COLORREF kGlyphBackground = RGB(40, 40, 40);
} // namespace

TEST(PanelArtworkScale, GlyphsAndSwatchesAreMadeAtTheScaledSizeAndKeepTheirShape)
{
    PanelArtwork artwork;
    struct Sizes
    {
        SIZE stick, add, swatch;
        RECT addDrawn;
    };
    std::vector<Sizes> measured;
    // 96, then 144, then 96 again, so the last pass checks that returning to 100 % restores the
    // shipped glyphs.
    for (int dpi : {96, 144, 96}) {
        artwork.SetScale(DpiScale(dpi));
        EXPECT_EQ(artwork.Scale().Dpi(), dpi);
        Sizes s{};
        s.stick = SIZE{artwork.Glyph(PanelGlyph::Stick).Width(), artwork.Glyph(PanelGlyph::Stick).Height()};
        s.add = SIZE{artwork.Glyph(PanelGlyph::Add).Width(), artwork.Glyph(PanelGlyph::Add).Height()};
        s.swatch = SIZE{artwork.GroupBackgroundSwatch(3).Width(), artwork.GroupBackgroundSwatch(3).Height()};
        // The glyph drawn as the button draws it: its bottom-left pixel is the colour left out.
        Forms::Bitmap& add = artwork.Glyph(PanelGlyph::Add);
        DibSurface surface(add.Width(), add.Height());
        add.Draw(surface.Dc(), RECT{0, 0, add.Width(), add.Height()});
        EXPECT_EQ(surface.Pixel(0, add.Height() - 1), kGlyphBackground) << dpi;
        s.addDrawn = PaintedBox(surface, kGlyphBackground);
        measured.push_back(s);
    }
    // At 96 DPI the stick glyph is 64 by 16, four 16-pixel states in a row.
    EXPECT_EQ(measured[0].stick.cx, 64);
    EXPECT_EQ(measured[0].stick.cy, 16);
    EXPECT_EQ(measured[0].add.cx, 16);
    EXPECT_EQ(measured[0].swatch.cx, 16);
    // Four 24-pixel states side by side at 150 %.
    EXPECT_EQ(measured[1].stick.cx, 96);
    EXPECT_EQ(measured[1].stick.cy, 24);
    EXPECT_EQ(measured[1].add.cx, 24);
    EXPECT_EQ(measured[1].add.cy, 24);
    EXPECT_EQ(measured[1].swatch.cx, 24);
    EXPECT_EQ(measured[1].swatch.cy, 24);
    // The drawn plus sign is half as large again (to a pixel of the filter's edge).
    const RECT small = measured[0].addDrawn;
    const RECT large = measured[1].addDrawn;
    ASSERT_GT(small.right - small.left, 0);
    // Allowed 1.5 pixels either way: the plus sign at 150 % should measure 1.5 times its 96 DPI
    // width and height, and its left offset should scale the same way.
    EXPECT_NEAR(large.right - large.left, (small.right - small.left) * 3 / 2.0, 1.5) << Show(large);
    EXPECT_NEAR(large.bottom - large.top, (small.bottom - small.top) * 3 / 2.0, 1.5) << Show(large);
    EXPECT_NEAR(large.left, small.left * 3 / 2.0, 1.5) << Show(large);
    // Back at 96 DPI every glyph is the shipped one again.
    EXPECT_EQ(measured[2].stick.cx, 64);
    // Compared exactly: the glyph drawn after coming back from 144 DPI matches the first 96 DPI
    // drawing pixel for pixel.
    EXPECT_TRUE(measured[2].addDrawn == small) << Show(measured[2].addDrawn);
}

// ResamplePng takes the picture as 4 cells side by side and makes each cell the given size, so the
// width is 4 times cx. The cases are 16 to 64, 32 to 128 and 8 to 32.
TEST(PanelArtworkScale, ResamplingAveragesByAreaAndCopiesAtTheSameSize)
{
    Forms::PngImage png;
    png.LoadFromResourceName(nullptr, L"GlyphStick");
    // The same size: every pixel as decoded.
    const Forms::PixelImage same = ResamplePng(png, 4, SIZE{16, 16});
    ASSERT_EQ(same.Width, 64);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(same.At(x, y), png.Pixel(x, y)) << x << "," << y;
    // Twice the size: each source pixel becomes a 2 x 2 block of itself, in its own cell.
    const Forms::PixelImage twice = ResamplePng(png, 4, SIZE{32, 32});
    ASSERT_EQ(twice.Width, 128);
    ASSERT_EQ(twice.Height, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(twice.At(x, y), png.Pixel(x / 2, y / 2)) << x << "," << y;
    // Half the size: the average of each 2 x 2 block, channel by channel.
    const Forms::PixelImage half = ResamplePng(png, 4, SIZE{8, 8});
    ASSERT_EQ(half.Width, 32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            for (int shift : {0, 8, 16, 24}) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += (png.Pixel(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
                const int actual = static_cast<int>((half.At(x, y) >> shift) & 0xFF);
                ASSERT_NEAR(actual, sum / 4.0, 0.51) << x << "," << y << " shift " << shift;
            }
    // A zero-width cell gives an empty image.
    EXPECT_TRUE(ResamplePng(png, 4, SIZE{0, 16}).Empty());
}

TEST(PanelArtworkScale, FrameIsDrawnWithScaledMarginsAndCorners)
{
    PanelArtwork artwork;
    const RECT group{60, 60, 260, 200};
    std::vector<RECT> boxes;
    for (int dpi : {96, 144}) {
        artwork.SetScale(DpiScale(dpi));
        // A light background, on which the frame's shadow shows.
        DibSurface surface(360, 300);
        const RECT all{0, 0, 360, 300};
        ::FillRect(surface.Dc(), &all, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
        // Read from the corner, far from the group, so the colour is exactly what the brush left
        // on this surface.
        const COLORREF light = surface.Pixel(0, 0);
        {
            Forms::Canvas canvas(surface.Dc());
            artwork.DrawFrame(canvas, group, false);
        }
        // The white inside is the group's.
        EXPECT_EQ(surface.Pixel(160, 130), RGB(255, 255, 255)) << dpi;
        boxes.push_back(PaintedBox(surface, light));
    }
    const RECT at96 = boxes[0];
    const RECT at144 = boxes[1];
    // The shadow reaches half as far again beyond each side of the group.
    const auto halfAgain = [](int scaled, int designed) { return std::abs(scaled * 2 - designed * 3) <= 2; };
    EXPECT_TRUE(halfAgain(group.left - at144.left, group.left - at96.left))
        << Show(at96) << " " << Show(at144);
    EXPECT_TRUE(halfAgain(group.top - at144.top, group.top - at96.top)) << Show(at96) << " " << Show(at144);
    EXPECT_TRUE(halfAgain(at144.right - group.right, at96.right - group.right))
        << Show(at96) << " " << Show(at144);
    EXPECT_TRUE(halfAgain(at144.bottom - group.bottom, at96.bottom - group.bottom))
        << Show(at96) << " " << Show(at144);
    // halfAgain alone would also pass if the shadow reached 0 pixels at both scalings, so this
    // check requires real growth.
    EXPECT_GT(group.left - at144.left, group.left - at96.left);
}

TEST(PanelArtworkScale, TopBandIsAsTallAsTheScaledButtons)
{
    PanelArtwork artwork;
    artwork.SetScale(DpiScale(144));
    DibSurface surface(100, 60);
    const RECT all{0, 0, 100, 60};
    ::FillRect(surface.Dc(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    {
        Forms::Canvas canvas(surface.Dc());
        artwork.DrawTopBand(canvas, 100, all);
    }
    // At 150 % the 28-row band spans 42 rows. Row 41 is its last, darkened from white to about 60
    // %, that is 153 give or take 4, and row 42 stays white.
    EXPECT_NEAR(GetRValue(surface.Pixel(50, 41)), 255 * 60 / 100, 4) << "the band's last row at 150 %";
    EXPECT_EQ(surface.Pixel(50, 42), RGB(255, 255, 255)) << "below the band";
}

namespace {
// Builds a shown main form over a fresh temp folder, with settings loaded from that folder and
// English US texts and ads, and then pumps messages so it settles at 96 DPI.
class PanelScale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        mRoot = MakeTempFolder(L"pds");
        mSettings.SetFolder(mRoot);
        mSettings.SetConfigItemList(&mConfig.mItems);
        mSettings.Load();
        mCulture.DetectCulture(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
        LoadCultureTexts(mCulture, L"CultureText");
        LoadLinkAds(mCulture, mAds);
        mForm = std::make_unique<TMainForm>(mSettings, mConfig, mCulture, mAds, mRoot);
        mForm->mSiteAddress = L"https://pellora.app/";
        // Both hooks are no-ops, so no test opens a real menu or address.
        mForm->mPopupMenuAt = [](Forms::PopupMenu&, POINT) {};
        mForm->mOpenUrl = [](const std::wstring&) {};
        mForm->AfterConstruction();
        // The same 1000 by 640 bounds are sent back in the last DpiChanged of the first test,
        // which then expects the starting layout to the pixel.
        mForm->SetBounds(0, 0, 1000, 640);
        mForm->Show();
        mForm->SelectLinkAd(0);
        PumpFor(50);
    }
    void TearDown() override
    {
        // The form was built over mRoot, so it is destroyed before the folder is removed.
        mForm.reset();
        RemoveTree(mRoot);
    }

    // What the system sends when the window lands on a display of another scaling.
    void SendDpiChanged(int dpi, const RECT& suggested)
    {
        // WM_DPICHANGED carries the new DPI in both words of wParam and a pointer to the suggested
        // window rect in lParam, so r must outlive the synchronous SendMessage.
        RECT r = suggested;
        ::SendMessageW(mForm->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
    }

    std::vector<RECT> TopRow() const
    {
        // Returned in kTopRow order.
        const PanelTestAccess panel(*mForm);
        return {panel.AdMenuButton().BoundsRect(), panel.LinkLabel().BoundsRect(),
                panel.ProductNameLabel().BoundsRect(), panel.StickButton().BoundsRect(),
                panel.AddButton().BoundsRect()};
    }

    std::wstring mRoot;
    ConfigItems mConfig;
    // The settings' callback always answers this fixed 1280 by 800 rectangle.
    UserSettings mSettings{[] { return RECT{0, 0, 1280, 800}; }};
    CultureManager mCulture;
    AdItemList mAds;
    std::unique_ptr<TMainForm> mForm;
};
} // namespace

TEST_F(PanelScale, ADpiChangeTakesTheSuggestedBoundsAndScalesTheBandFontsAndPictures)
{
    TMainForm& form = *mForm;
    const PanelTestAccess panel(form);
    ASSERT_EQ(form.Scale().Dpi(), 96);
    const std::vector<RECT> before = TopRow();
    // At 96 DPI the band is as designed.
    for (std::size_t i : {0u, 3u, 4u})
        EXPECT_TRUE(before[i] == TopRowBounds(kTopRow[i], form.ClientWidth(), DpiScale(96))) << i;

    struct Case
    {
        int dpi;
        RECT suggested;
    };
    // 144 DPI comes first and then 120, so the second change starts from an already scaled form
    // and not from 96.
    for (const Case& c : {Case{144, RECT{40, 30, 1240, 780}}, Case{120, RECT{20, 10, 1070, 730}}}) {
        const DpiScale scale(c.dpi);
        SendDpiChanged(c.dpi, c.suggested);
        EXPECT_EQ(form.Scale().Dpi(), c.dpi);
        // The form takes the suggested rect as its bounds exactly.
        EXPECT_TRUE(form.BoundsRect() == c.suggested) << c.dpi << ": " << Show(form.BoundsRect());

        const std::vector<RECT> row = TopRow();
        for (std::size_t i = 0; i < row.size(); ++i) {
            const RECT expected = TopRowBounds(kTopRow[i], form.ClientWidth(), scale);
            const bool label =
                kTopRow[i] == TopRowControl::LinkLabel || kTopRow[i] == TopRowControl::ProductNameLabel;
            // A label is as wide as its caption in the scaled font.
            EXPECT_EQ(row[i].left, expected.left) << c.dpi << " control " << i;
            EXPECT_EQ(row[i].top, expected.top) << c.dpi << " control " << i;
            EXPECT_EQ(row[i].bottom, expected.bottom) << c.dpi << " control " << i;
            // Label right edges depend on the caption's measured width, so only non-labels are
            // held to the designed right side.
            if (!label) {
                EXPECT_EQ(row[i].right, expected.right) << c.dpi << " control " << i;
            }
        }
        // The captions' widths grow with their fonts.
        EXPECT_GT(row[2].right - row[2].left, before[2].right - before[2].left) << c.dpi;
        EXPECT_GT(row[1].right - row[1].left, before[1].right - before[1].left) << c.dpi;

        EXPECT_EQ(form.Font().Height, scale.Px(-11)) << c.dpi;
        EXPECT_EQ(panel.LinkLabel().Font().Height, scale.Px(-13)) << c.dpi;
        EXPECT_EQ(panel.ProductNameLabel().Font().Height, scale.Px(-13)) << c.dpi;
        // Four states of Px(16) each, which is 96 pixels at 144 DPI.
        EXPECT_EQ(panel.Artwork().Glyph(PanelGlyph::Stick).Width(), 4 * scale.Px(16)) << c.dpi;
        EXPECT_EQ(panel.Artwork().Glyph(PanelGlyph::AdMenu).Height(), scale.Px(16)) << c.dpi;
        EXPECT_EQ(panel.Artwork().Scale(), scale);
        // The group menu's swatches follow (the menu keeps the same bitmaps).
        EXPECT_EQ(panel.BackgroundItems().Items(0).Bitmap, &panel.Artwork().GroupBackgroundSwatch(0));
        EXPECT_EQ(panel.Artwork().GroupBackgroundSwatch(0).Width(), scale.Px(16)) << c.dpi;
    }

    // Back on a 100 % display: everything as it was, to the pixel.
    SendDpiChanged(96, RECT{0, 0, 1000, 640});
    EXPECT_EQ(form.Scale().Dpi(), 96);
    EXPECT_EQ(form.Font().Height, -11);
    const std::vector<RECT> after = TopRow();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(after[i] == before[i]) << i << ": " << Show(after[i]) << " was " << Show(before[i]);
    EXPECT_EQ(panel.Artwork().Glyph(PanelGlyph::Stick).Width(), 64);
}

TEST_F(PanelScale, PaintAtTheNewScalingDarkensATallerBand)
{
    TMainForm& form = *mForm;
    SendDpiChanged(144, RECT{0, 0, 1000, 640});
    DibSurface surface(form.ClientWidth(), form.ClientHeight());
    // WM_PRINTCLIENT with PRF_CLIENT paints the client area into the DIB.
    form.Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.Dc()), PRF_CLIENT);
    const int x = form.ClientWidth() - 5;
    // The band now ends after 42 rows instead of 28.
    EXPECT_LT(GetRValue(surface.Pixel(x, 41)), GetRValue(surface.Pixel(x, 42)));
    // Row 30 was outside the 28-row band at 96 DPI and now darkens like row 20.
    EXPECT_NEAR(GetRValue(surface.Pixel(x, 30)), GetRValue(surface.Pixel(x, 20)), 2);
}

TEST(BandNotePlace, LiesInTheBandClearOfEveryControlAtEveryScaling)
{
    const TopRowControl controls[] = {TopRowControl::AdMenuButton, TopRowControl::LinkLabel,
                                      TopRowControl::ProductNameLabel, TopRowControl::StickButton,
                                      TopRowControl::AddButton};
    for (int dpi : {96, 120, 144}) {
        const DpiScale scale(dpi);
        // Scaled client widths keep the layout comparable across the three scalings.
        for (int width : {scale.Px(1000), scale.Px(1284), scale.Px(700)}) {
            for (bool site : {true, false}) {
                SCOPED_TRACE(std::to_string(dpi) + " dpi, width " + std::to_string(width) +
                             (site ? " site" : ""));
                const int linkEnd = TopRowBounds(TopRowControl::LinkLabel, width, scale).right;
                const RECT note = BandNoteBounds(width, linkEnd, site, scale);
                ASSERT_GT(note.right, note.left);
                EXPECT_GE(note.top, 0);
                EXPECT_LE(note.bottom, scale.Px(PanelRules::kTopBandHeight));
                for (TopRowControl control : controls) {
                    // Without a site the product name is hidden, so the note may cover its place.
                    if (!site && control == TopRowControl::ProductNameLabel)
                        continue;
                    const RECT b = TopRowBounds(control, width, scale);
                    RECT overlap;
                    EXPECT_FALSE(::IntersectRect(&overlap, &note, &b)) << static_cast<int>(control);
                }
                // The note takes the room left by a hidden product name.
                if (!site) {
                    EXPECT_GT(note.right, TopRowBounds(TopRowControl::ProductNameLabel, width, scale).left);
                }
            }
        }
    }
    // An advertisement that reaches far pushes the note right; one that reaches past the
    // right-hand controls leaves no room at all.
    const DpiScale base(96);
    // At 96 DPI an advertisement ending at 500 puts the note's left at 512, 12 pixels after it.
    EXPECT_EQ(BandNoteBounds(1000, 500, true, base).left, 512);
    // Ending at 900 leaves no gap before the right-hand controls, so the rect is empty.
    const RECT none = BandNoteBounds(1000, 900, true, base);
    EXPECT_TRUE(::IsRectEmpty(&none));
}
