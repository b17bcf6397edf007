/*
 * Pixel tests for painting one group and the whole panel into a memory DIB, read back pixel by
 * pixel. GroupPaint builds groups at the origin whose covering background is a SolidGraphic of
 * kBack. Its tests check the background shape, hover frame, insertion marker, captions,
 * placeholder and clipped paints. PanelPaint paints the panel itself to check background placement
 * and caching, the hint text, child order and the dragged image. SolidGraphic fills its rectangle
 * with one colour and keeps each rectangle it was drawn into, which lets a test count draws. Tests
 * that start a drag set mLeftDown and the drag type first and call mDrag.Reset() afterwards.
 */
#include "DibSurface.h"
#include "TestImages.h"
#include "ViewTestSupport.h"

#include "forms/Bitmap.h"
#include "forms/Graphic.h"
#include "views/PlaceholderImage.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

using ViewTest::ViewFixture;

namespace {

const COLORREF kBack = RGB(10, 200, 30); // group background
// Colour of the hover frame and of the insertion marker. The marker tests count it across the
// whole surface.
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kWhite = RGB(255, 255, 255);

// A one-colour picture of a given size that records where it was drawn.
class SolidGraphic : public Forms::Graphic
{
public:
    SolidGraphic(COLORREF colour, int width, int height)
        : mColour(colour)
        , mWidth(width)
        , mHeight(height)
    {}
    int Width() const override { return mWidth; }
    int Height() const override { return mHeight; }
    // Records the rectangle before filling it. The record is how the panel tests see whether a
    // cached picture was reused or drawn again.
    void Draw(HDC dc, const RECT& rect) const override
    {
        mDraws.push_back(rect);
        Orvel::Common::UniqueBrush brush(::CreateSolidBrush(mColour));
        ::FillRect(dc, &rect, brush.get());
    }
    // Mutable so that the const Draw can append to it.
    mutable std::vector<RECT> mDraws;

private:
    COLORREF mColour;
    int mWidth;
    int mHeight;
};

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

class GroupPaint : public ViewFixture
{
protected:
    // A group at (0, 0) with the given style and items, painted into a fresh surface.
    LinkGroupView* MakeGroup(bool large, bool title, const std::vector<std::wstring>& items, int column = 5)
    {
        LinkGroupModel* g =
            AddGroup(L"g" + std::to_wstring(++mGroupSerial), 0, 0, column, large, title, items);
        if (g == nullptr)
            throw std::runtime_error("group not created");
        LinkGroupView* v = AddView(g);
        v->mBackground = &mBackground;
        return v;
    }
    void PaintGroup(LinkGroupView* v)
    {
        mSurface.Fill(RGB(0, 0, 0));
        v->Paint(mSurface.dc(), RECT{0, 0, mSurface.width(), mSurface.height()});
    }
    RECT Cell(LinkGroupView* v, int i)
    {
        return GroupGeometry::PaintCellRect(v->GetRect(), v->mItemRects[i],
                                            GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
    }

    int mGroupSerial = 0;
    // The group background is a one-colour graphic, so every background pixel is exactly kBack.
    SolidGraphic mBackground{kBack, 31, 436};
    DibSurface mSurface{400, 300};
};

TEST_F(GroupPaint, BackgroundFillsTheRoundedContentAndTheDecorationGetsTheContentRect)
{
    LinkGroupView* v = MakeGroup(true, false, {});
    RECT decorated{0, 0, 0, 0};
    v->mOnPaintDecoration = [&](Forms::Canvas* canvas, RECT& r) {
        EXPECT_NE(canvas, nullptr);
        decorated = r;
    };
    PaintGroup(v);
    EXPECT_TRUE(Same(decorated, v->GetContentRect()));
    // The decoration receives exactly the content rectangle. The background fills that rectangle
    // as a rounded region, not as a plain rectangle.
    const RECT c = v->GetContentRect(); // (5, 7, 333, 88)
    EXPECT_EQ(mSurface.At(c.left + 10, c.top + 10), kBack);
    // A rounded-rectangle region leaves out the last column and row of its rectangle.
    EXPECT_EQ(mSurface.At(c.right - 2, c.top + 10), kBack);
    EXPECT_EQ(mSurface.At(c.left + 10, c.bottom - 2), kBack);
    EXPECT_EQ(mSurface.At(c.left - 1, c.top + 10), RGB(0, 0, 0)) << "nothing outside the content";
    EXPECT_EQ(mSurface.At(c.left, c.top), RGB(0, 0, 0)) << "the corner is rounded off";
    EXPECT_EQ(mSurface.At(c.left + 10, c.bottom), RGB(0, 0, 0));
}

TEST_F(GroupPaint, NothingWhenTheUpdateRectMissesThePaintRect)
{
    LinkGroupView* v = MakeGroup(true, false, {});
    mSurface.Fill(RGB(0, 0, 0));
    // The paint rect reaches 56 pixels below the group (95 + 56 = 151).
    v->Paint(mSurface.dc(), RECT{0, 151, 400, 300});
    EXPECT_EQ(mSurface.CountNot(RECT{0, 0, 400, 300}, RGB(0, 0, 0)), 0);
    v->Paint(mSurface.dc(), RECT{0, 150, 400, 300});
    EXPECT_GT(mSurface.Count(RECT{0, 0, 400, 300}, kBack), 0);
}

TEST_F(GroupPaint, HoveredCellIsGreyFramedWhiteWithTheButtonUpOnly)
{
    LinkGroupView* v = MakeGroup(false, true, {L"A", L"B"}); // Small: the icon is 16 pixels
    const RECT c = Cell(v, 1);
    v->mHoverIndex = 1;
    PaintGroup(v);
    // The cell's outer one-pixel ring is grey, checked at three corners. The fill inside it is
    // white.
    EXPECT_EQ(mSurface.At(c.left, c.top), kGrey);
    EXPECT_EQ(mSurface.At(c.left + 1, c.bottom - 1), kGrey);
    EXPECT_EQ(mSurface.At(c.right - 2, c.top + 1), kGrey);
    EXPECT_EQ(mSurface.At(c.left + 2, c.top + 2), kWhite);
    EXPECT_EQ(mSurface.At(c.right - 3, c.bottom - 3), kWhite);
    // The frame stays within the cell: the pixel just past its right edge is background.
    EXPECT_EQ(mSurface.At(c.right, c.top + 5), kBack) << "the next pixel is the group background";
    // The small icon sits at (4, 4) and the one-letter caption at 28: the rest is white.
    const RECT clear{c.left + 40, c.top + 2, c.right - 2, c.bottom - 2};
    EXPECT_EQ(mSurface.Count(clear, kWhite), (clear.right - clear.left) * (clear.bottom - clear.top));
    const RECT other = Cell(v, 0);
    EXPECT_EQ(mSurface.At(other.left, other.top), kBack) << "only the hovered cell is highlighted";
    EXPECT_EQ(mSurface.At(other.right - 3, other.top + 2), kBack);

    mLeftDown = true; // a drag is going on: no highlight
    PaintGroup(v);
    EXPECT_EQ(mSurface.At(c.left, c.top), kBack);
    EXPECT_EQ(mSurface.At(c.left + 2, c.top + 2), kBack);
    EXPECT_EQ(mSurface.At(c.right - 3, c.bottom - 3), kBack);
}

TEST_F(GroupPaint, InsertionMarkerOnlyDuringAShortcutOrShellDrag)
{
    LinkGroupView* v = MakeGroup(true, false, {L"A", L"B", L"C"});
    int source = 0;
    struct Case
    {
        const char* what;
        const char* type;
        int hover;
        bool after;
        int markedCell;
        bool right;
    };
    // Hover index 3 is past the last item, and with insert-after it marks the right edge of cell
    // 2. A group move or a hover of -1 draws no marker.
    const Case cases[] = {
        {"shortcut drag, left half of B", DragTypes::LinkItem, 1, false, 1, false},
        {"shortcut drag, right half of B", DragTypes::LinkItem, 1, true, 1, true},
        {"shell drag, left half of A", DragTypes::ShellItem, 0, false, 0, false},
        {"margin: after the last item", DragTypes::LinkItem, 3, true, 2, true},
        {"group move: no marker", DragTypes::LinkGroup, 1, false, -1, false},
        {"outside the content: no marker", DragTypes::LinkItem, -1, false, -1, false},
    };
    mLeftDown = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mDrag.SetSource(&source);
        mDrag.SetType(c.type);
        v->mHoverIndex = c.hover;
        v->mIsInsertAfter = c.after;
        PaintGroup(v);
        const int totalGrey = mSurface.Count(RECT{0, 0, 400, 300}, kGrey);
        if (c.markedCell < 0) {
            EXPECT_EQ(totalGrey, 0);
            continue;
        }
        const RECT cell = Cell(v, c.markedCell);
        const int edge = c.right ? cell.right : cell.left;
        // The marker is six pixels wide, ending at the chosen edge. At 48 rows for a large cell
        // without title, that makes 6 * 48 grey pixels.
        const RECT marker{edge - 6, cell.top, edge, cell.bottom};
        EXPECT_EQ(mSurface.Count(marker, kGrey), 6 * 48);
        EXPECT_EQ(totalGrey, 6 * 48) << "one marker, nothing else grey";
        // The marker ends exactly at the edge, so the pixel on the edge is background.
        EXPECT_EQ(mSurface.At(edge, cell.top + 2), kBack);
    }
    mDrag.Reset();
    PaintGroup(v);
    EXPECT_EQ(mSurface.Count(RECT{0, 0, 400, 300}, kGrey), 0) << "no marker once the drag ended";
}

TEST_F(GroupPaint, CaptionsFollowTheStyle)
{
    // The same long name in the three styles: ink below the icon only where a caption belongs.
    struct Case
    {
        const char* what;
        bool large, title;
        bool caption;
    };
    const Case cases[] = {
        {"Large", true, false, false}, {"Large with text", true, true, true}, {"Small", false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel is emptied for each style, so the new group is the only one painted.
        for (auto& view : mViews)
            mPanel.RemoveGroupView(view.get());
        mViews.clear();
        LinkGroupView* v = MakeGroup(c.large, c.title, {L"A rather long caption that does not fit"});
        PaintGroup(v);
        const RECT cell = Cell(v, 0);
        const auto style = GroupGeometry::StyleOf(c.large, c.title);
        const POINT io =
            GroupGeometry::IconOffset(style, GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
        const int size = GroupGeometry::IconSize(style);
        // The icon square is left out of the ink count, so any other non-background pixel in the
        // cell comes from the caption.
        const RECT icon{cell.left + io.x, cell.top + io.y, cell.left + io.x + size, cell.top + io.y + size};
        // Everything in the cell that is not background and not the icon is caption ink.
        int ink = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (!GroupGeometry::Contains(icon, POINT{x, y}) && mSurface.At(x, y) != kBack)
                    ++ink;
        if (c.caption) {
            EXPECT_GT(ink, 10);
            const RECT caption = GroupGeometry::CaptionRect(
                style, cell, GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
            // The long caption is cut inside its rectangle, never spilling into the next cell.
            EXPECT_EQ(mSurface.CountNot(RECT{cell.right, cell.top, cell.right + 40, cell.bottom}, kBack), 0);
            // Within the cell, nothing right of the caption rectangle is inked: the text is cut
            // inside it.
            EXPECT_EQ(mSurface.CountNot(RECT{caption.right, caption.top, cell.right, caption.bottom}, kBack),
                      0);
        } else {
            EXPECT_EQ(ink, 0);
        }
    }
}

TEST_F(GroupPaint, AShortcutWithoutAFileShowsThePlaceholderAndItsFileName)
{
    LinkGroupView* v = MakeGroup(false, true, {});
    // A shortcut whose file is gone and whose look has not arrived: the paint reads
    // nothing of the file and shows the placeholder with the file name.
    v->mModel->AppendLink(v->mModel->mPath + L"\\missing.lnk");
    v->Refresh();
    // The display name is the file name without its extension.
    EXPECT_EQ(v->mModel->mLinks[0]->GetDisplayName(), L"missing");
    PaintGroup(v);
    const RECT c = Cell(v, 0);
    const Forms::PixelImage& placeholder = *PlaceholderImage::OfSize(16);
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!TestImages::Near(mSurface.At(c.left + 4 + x, c.top + 4 + y),
                                  TestImages::Over(placeholder.At(x, y), kBack)))
                ++wrong;
    EXPECT_EQ(wrong, 0) << "the 16-pixel placeholder at (4, 4)";
    // The placeholder has more than 20 non-background pixels, so matching it proves more than an
    // empty square.
    EXPECT_GT(mSurface.CountNot(RECT{c.left + 4, c.top + 4, c.left + 20, c.top + 20}, kBack), 20);
    // The caption right of the icon leaves ink.
    EXPECT_GT(mSurface.CountNot(RECT{c.left + 28, c.top + 2, c.right - 2, c.bottom - 2}, kBack), 10);
}

class PanelPaint : public ViewFixture
{
protected:
    void PaintPanel(DibSurface& surface)
    {
        surface.Fill(RGB(0, 0, 0));
        mPanel.Paint(surface.dc(), RECT{0, 0, surface.width(), surface.height()});
    }
};

// A 1024 x 768 image on an 800 x 600 panel is offset by (800 - 1024) / 2 = -112 and (600 - 768) /
// 2 = -84, keeping its size. It is drawn once and then reused.
TEST_F(PanelPaint, ALargeBackgroundIsCentredUnscaledAndCachedUntilThePanelGrows)
{
    SolidGraphic recorder(RGB(1, 2, 3), 1024, 768);
    mPanel.mBackground = &recorder;
    mPanel.SetRect(RECT{0, 0, 800, 600});
    DibSurface surface(800, 600);
    PaintPanel(surface);
    ASSERT_EQ(recorder.mDraws.size(), 1u);
    EXPECT_TRUE(Same(recorder.mDraws[0], RECT{-112, -84, 912, 684}));
    PaintPanel(surface);
    EXPECT_EQ(recorder.mDraws.size(), 1u) << "the cached picture is reused";
    EXPECT_EQ(surface.At(799, 599), RGB(1, 2, 3));

    // A smaller panel reuses the cached picture: no new draw is recorded.
    mPanel.SetRect(RECT{0, 0, 700, 500}); // shrinking keeps the cache
    PaintPanel(surface);
    EXPECT_EQ(recorder.mDraws.size(), 1u);

    // At 1284 pixels the panel is wider than the image, so the image is drawn to the full panel
    // rectangle and the cache is rebuilt.
    mPanel.SetRect(RECT{0, 0, 1284, 762}); // wider than the image: stretched
    DibSurface big(1284, 762);
    PaintPanel(big);
    ASSERT_EQ(recorder.mDraws.size(), 2u);
    EXPECT_TRUE(Same(recorder.mDraws[1], RECT{0, 0, 1284, 762}));
    EXPECT_EQ(big.At(1283, 761), RGB(1, 2, 3));
}

TEST_F(PanelPaint, RealBitmapPixelsLandWhereTheRuleSays)
{
    // A 1024 x 768 bitmap, red except one blue pixel at (112, 84): on an 800 x 600 panel
    // that pixel is the panel's top-left corner.
    Forms::Bitmap image;
    image.SetSize(1024, 768);
    image.GetCanvas().SetBrushColor(RGB(255, 0, 0));
    image.GetCanvas().FillRect(RECT{0, 0, 1024, 768});
    image.GetCanvas().SetBrushColor(RGB(0, 0, 255));
    image.GetCanvas().FillRect(RECT{112, 84, 113, 85});
    image.ReleaseCanvas();
    mPanel.mBackground = &image;
    mPanel.SetRect(RECT{0, 0, 800, 600});
    DibSurface surface(800, 600);
    PaintPanel(surface);
    EXPECT_EQ(surface.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(surface.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(surface.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(surface.Count(RECT{0, 0, 800, 600}, RGB(255, 0, 0)), 800 * 600 - 1);
}

TEST_F(PanelPaint, HintTextOnlyWhenThereIsNoGroup)
{
    SolidGraphic back(RGB(0, 0, 0), 10, 10);
    mPanel.mBackground = &back;
    mPanel.mNoGroupText = L"Please click the \"+\" button to create a new group.";
    mPanel.SetRect(RECT{0, 0, 800, 600});
    DibSurface surface(800, 600);
    PaintPanel(surface);

    // The ink's bounding box: one line centred on (400, 240).
    int left = 800, right = -1, top = 600, bottom = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (surface.At(x, y) != RGB(0, 0, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no hint drawn";
    // The panel is 800 x 600: the hint is centred horizontally at 400 and vertically at 240, which
    // is 40 % of the height.
    EXPECT_NEAR((left + right) / 2.0, 400, 4);
    EXPECT_NEAR((top + bottom) / 2.0, 240, 6);
    EXPECT_LT(bottom - top, 30) << "a single line";
    EXPECT_GT(right - left, 200);
    // The hint's ink includes more than 20 pixels of the colour (220, 220, 220).
    EXPECT_GT(surface.Count(RECT{0, 0, 800, 600}, RGB(220, 220, 220)), 20);

    // One group, placed at (500, 400) away from the hint's band, is enough for the hint to
    // disappear.
    LinkGroupModel* g = AddGroup(L"g", 500, 400, 1, true, false, {});
    AddView(g);
    PaintPanel(surface);
    EXPECT_EQ(surface.Count(RECT{0, 200, 480, 280}, RGB(220, 220, 220)), 0);
}

TEST_F(PanelPaint, ChildrenPaintBottomFirstAndTheDraggedIconFollowsThePointer)
{
    SolidGraphic back(RGB(0, 0, 0), 10, 10);
    SolidGraphic lowerBack(RGB(200, 0, 0), 10, 10);
    SolidGraphic upperBack(RGB(0, 0, 200), 10, 10);
    mPanel.mBackground = &back;
    mPanel.SetRect(RECT{0, 0, 800, 600});
    LinkGroupView* lower = AddView(AddGroup(L"lower", 0, 0, 5, true, false, {L"A"}));
    const auto picture = TestImages::Pattern(32, 3);
    ShortcutLook look;
    look.Large = picture;
    lower->mModel->mLinks[0]->SetLook(look);
    LinkGroupView* upper = AddView(AddGroup(L"upper", 200, 0, 5, true, false, {L"B"}));
    lower->mBackground = &lowerBack;
    upper->mBackground = &upperBack;
    DibSurface surface(800, 600);
    PaintPanel(surface);
    // Below the cells' icons, where only the group backgrounds show.
    EXPECT_EQ(surface.At(250, 80), RGB(0, 0, 200)) << "the later child is on top";
    EXPECT_EQ(surface.At(150, 80), RGB(200, 0, 0));

    // A shortcut drag: the item's image is drawn centred on the drag point, above everything.
    mLeftDown = true;
    // The press at (30, 40) falls on item A, so the drag carries A's image.
    mPanel.BeginDrag(POINT{30, 40}); // on item A
    ASSERT_TRUE(mDrag.IsActive());
    ASSERT_EQ(lower->mDraggedImage, picture);
    // The 32-pixel image centred on (600, 400) has its top-left corner at (584, 384).
    mPanel.DragMove(DragRecord{POINT{600, 400}, nullptr});
    PaintPanel(surface);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (!TestImages::Near(surface.At(584 + x, 384 + y),
                                  TestImages::Over(picture->At(x, y), RGB(0, 0, 0))))
                ++wrong;
    EXPECT_EQ(wrong, 0) << "the dragged image's own pixels";
    // The strips left and right of the image stay black, so it is drawn once at the pointer and
    // nowhere else nearby.
    EXPECT_EQ(surface.CountNot(RECT{540, 340, 584, 460}, RGB(0, 0, 0)), 0);
    EXPECT_EQ(surface.CountNot(RECT{616, 340, 660, 460}, RGB(0, 0, 0)), 0);
    mPanel.EndDrag(DragRecord{POINT{600, 400}, nullptr});
    mDrag.Reset();
    mLeftDown = false;
    PaintPanel(surface);
    // After the drag ends, the square where the image was is black again.
    EXPECT_EQ(surface.CountNot(RECT{584, 384, 616, 416}, RGB(0, 0, 0)), 0);
    EXPECT_EQ(lower->mDraggedImage, nullptr) << "the picture is let go with the drag";
}

TEST_F(GroupPaint, PaintingThroughASmallClipGivesTheSamePixelsThere)
{
    LinkGroupView* v = MakeGroup(true, true, {L"A", L"B", L"C"});
    int source = 0;
    mLeftDown = true;
    mDrag.SetSource(&source);
    mDrag.SetType(DragTypes::LinkItem);
    v->mHoverIndex = 0;
    // The marker here is 6 x 80, because a cell with a title is 80 pixels tall.
    v->mIsInsertAfter = false; // the marker lies in the margin left of cell 0
    const RECT c0 = Cell(v, 0);
    const RECT marker{c0.left - 6, c0.top, c0.left, c0.bottom};
    const RECT c2 = Cell(v, 2);

    PaintGroup(v);
    DibSurface full(400, 300);
    ::BitBlt(full.dc(), 0, 0, 400, 300, mSurface.dc(), 0, 0, SRCCOPY);
    ASSERT_EQ(full.Count(marker, kGrey), 6 * 80);

    // A paint clipped to the marker, and one clipped to cell 2, must give the same pixels there as
    // the full paint.
    for (const RECT& area : {marker, c2}) {
        mSurface.Fill(RGB(0, 0, 0));
        Orvel::Common::UniqueRegion clip(::CreateRectRgnIndirect(&area));
        ::SelectClipRgn(mSurface.dc(), clip.get());
        v->Paint(mSurface.dc(), area);
        ::SelectClipRgn(mSurface.dc(), nullptr);
        int differing = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (mSurface.At(x, y) != full.At(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << area.left << "," << area.top;
        // The rows above the clip rectangle stay black, so the paint wrote nothing outside the
        // clip there.
        EXPECT_EQ(mSurface.CountNot(RECT{0, 0, 400, area.top}, RGB(0, 0, 0)), 0)
            << "nothing outside the clip";
    }
    mDrag.Reset();
}
