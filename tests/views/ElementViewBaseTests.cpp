/*
 * Tests the drag-drop state holder, the grow-only bitmap cache and the painting rules of
 * ElementViewBase, painting into a DibSurface and counting its pixels. SolidView is the smallest
 * concrete view: it fills its rectangle with one colour, counts its paints and, when asked,
 * reports a rectangular clip region. That lets a test tell whether Paint drew directly, copied a
 * kept buffer or repainted it. Tests set the view's buffering and dirty fields directly before
 * calling Paint. The last test checks LinkGroupView's clip geometry with no model attached.
 */
#include "views/BitmapCache.h"
#include "views/DragDropManager.h"
#include "views/ElementViewBase.h"
#include "views/LinkGroupView.h"

#include "DibSurface.h"

#include <gtest/gtest.h>

namespace {

// Returns the size of the bitmap selected into dc, or {-1, -1} when there is none or the query
// fails, so that any comparison with a real size fails.
SIZE BitmapSizeOf(HDC dc)
{
    BITMAP info{};
    HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(info), &info) == 0)
        return SIZE{-1, -1};
    return SIZE{info.bmWidth, info.bmHeight};
}

// A view that fills its rectangle with one colour and counts its paints.
class SolidView : public ElementViewBase
{
public:
    explicit SolidView(COLORREF colour)
        : mColour(colour)
    {}
    int mPaints = 0;
    bool mClip = false;
    RECT mClipRect{0, 0, 0, 0};
    COLORREF mColour;

    // Copies mClipRect into the caller's region with RGN_COPY; the temporary region is freed on
    // return. Returning false means the view asks for no clipping.
    bool GetClipRegion(HRGN region) override
    {
        if (!mClip)
            return false;
        Orvel::Common::UniqueRegion r(::CreateRectRgnIndirect(&mClipRect));
        ::CombineRgn(region, r.get(), nullptr, RGN_COPY);
        return true;
    }
    void BeginDrag(POINT) override {}
    void DragMove(const DragRecord&) override {}
    void EndDrag(const DragRecord&) override {}
    void DropLink(const std::wstring&, POINT) override {}
    void ShowContextMenu(int, int) override {}
    bool HasBuffer() const { return static_cast<bool>(mBufferDc); }

protected:
    // Fills mRect rather than the rectangle passed in, so the colour lands at the view's own
    // coordinates in whatever dc it is given.
    void PaintOnDc(HDC dc, const RECT&) override
    {
        ++mPaints;
        Orvel::Common::UniqueBrush brush(::CreateSolidBrush(mColour));
        ::FillRect(dc, &mRect, brush.get());
    }
};

} // namespace

TEST(DragDropManager, NewHolderIsInactiveWithEmptyState)
{
    DragDropManager m;
    EXPECT_FALSE(m.IsActive());
    EXPECT_EQ(m.GetSource(), nullptr);
    EXPECT_EQ(m.GetType(), "");
    EXPECT_EQ(m.GetPoint().x, 0);
    EXPECT_EQ(m.GetPoint().y, 0);
    EXPECT_EQ(m.GetSize().cx, 0);
    EXPECT_EQ(m.GetSize().cy, 0);
}

TEST(DragDropManager, SourceDecidesActivityAndResetKeepsPointAndSize)
{
    DragDropManager m;
    m.SetType(DragTypes::LinkItem);
    // Only a source makes the holder active; type, point and size do not.
    EXPECT_FALSE(m.IsActive()); // a type alone is no drag
    int thing = 0;
    m.SetSource(&thing);
    m.SetPoint(POINT{-7, 9});
    m.SetSize(SIZE{32, 32});
    EXPECT_TRUE(m.IsActive());
    EXPECT_EQ(m.GetSource(), &thing);
    // Reset clears the source and type but keeps the last point and size.
    m.Reset();
    EXPECT_FALSE(m.IsActive());
    EXPECT_EQ(m.GetType(), "");
    EXPECT_EQ(m.GetPoint().x, -7);
    EXPECT_EQ(m.GetPoint().y, 9);
    EXPECT_EQ(m.GetSize().cx, 32);
}

TEST(DragDropManager, NoDragTypeIsAPrefixOfAnother)
{
    const char* types[] = {DragTypes::LinkGroup, DragTypes::LinkItem, DragTypes::ShellItem};
    for (const char* a : types)
        for (const char* b : types)
            EXPECT_EQ(DragTypes::HasPrefix(a, b), std::string(a) == b) << a << " / " << b;
}

TEST(BitmapCache, FirstGetDcAllocatesEvenWithoutASize)
{
    DibSurface target(4, 4);
    BitmapCache cache;
    // The realloc flag starts set, so the first GetDc creates a bitmap even though no size was
    // given.
    EXPECT_TRUE(cache.mNeedsRealloc);
    EXPECT_NE(cache.GetDc(target.dc()), nullptr);
    EXPECT_FALSE(cache.mNeedsRealloc);
}

TEST(BitmapCache, GrowsButNeverShrinks)
{
    DibSurface target(4, 4);
    BitmapCache cache;
    cache.SetSize(100, 100);
    HDC dc = cache.GetDc(target.dc());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(BitmapSizeOf(dc).cx, 100);

    // Shrinking only records the new size. The 100x100 bitmap and its dc stay in use.
    cache.SetSize(80, 80); // smaller: the bitmap stays
    EXPECT_FALSE(cache.mNeedsRealloc);
    EXPECT_EQ(cache.GetSize().cx, 80);
    EXPECT_EQ(cache.GetSize().cy, 80);
    EXPECT_EQ(cache.GetDc(target.dc()), dc);
    EXPECT_EQ(BitmapSizeOf(dc).cx, 100);
    EXPECT_EQ(BitmapSizeOf(dc).cy, 100);

    // The width is smaller but the height is larger than 100, which is enough to reallocate. The
    // new bitmap takes exactly 50x200, not the larger of old and new.
    cache.SetSize(50, 200); // taller in one direction is enough
    EXPECT_TRUE(cache.mNeedsRealloc);
    HDC grown = cache.GetDc(target.dc());
    EXPECT_EQ(BitmapSizeOf(grown).cx, 50);
    EXPECT_EQ(BitmapSizeOf(grown).cy, 200);
}

TEST(BitmapCache, ItsBitmapsAreFreedOnGrowthAndWhenItEnds)
{
    // A bitmap still selected into a context cannot be deleted: each one must be out of
    // the cache's surface before it goes.
    DibSurface target(4, 4);
    HGDIOBJ first = nullptr;
    HGDIOBJ second = nullptr;
    {
        BitmapCache cache;
        cache.SetSize(20, 20);
        first = ::GetCurrentObject(cache.GetDc(target.dc()), OBJ_BITMAP);
        cache.SetSize(40, 40);
        second = ::GetCurrentObject(cache.GetDc(target.dc()), OBJ_BITMAP);
        ASSERT_NE(first, second);
        // GetObjectType returns 0 for a deleted handle, so the first bitmap was freed on growth;
        // the second is freed once the cache goes out of scope.
        EXPECT_EQ(::GetObjectType(first), 0u);
        EXPECT_EQ(::GetObjectType(second), static_cast<DWORD>(OBJ_BITMAP));
    }
    EXPECT_EQ(::GetObjectType(second), 0u);
}

TEST(ElementViewBase, DefaultsHitTestHalfOpenAndBufferOnlyWhenBuffered)
{
    SolidView v(RGB(255, 0, 0));
    v.SetRect(RECT{10, 20, 50, 60});
    // Hit testing is half-open: left and top are inside, while right (50) and bottom (60) are
    // outside.
    EXPECT_EQ(v.HitTest(10, 20), &v);
    EXPECT_EQ(v.HitTest(49, 59), &v);
    EXPECT_EQ(v.HitTest(50, 30), nullptr);
    EXPECT_EQ(v.HitTest(30, 60), nullptr);
    EXPECT_EQ(v.GetTypeName(), "ElementViewBase");

    // Growing an unbuffered view leaves the buffer flag alone.
    v.mIsBufferDirty = false;
    v.SetRect(RECT{0, 0, 100, 100});
    EXPECT_FALSE(v.mIsBufferDirty);
    v.mIsBuffered = true;
    v.SetRect(RECT{0, 0, 90, 90}); // shrinking
    EXPECT_FALSE(v.mIsBufferDirty);
    // One row taller than the previous 90x90 is enough to mark the buffer dirty, even though it is
    // still smaller than the earlier 100x100.
    v.SetRect(RECT{0, 0, 90, 91});
    EXPECT_TRUE(v.mIsBufferDirty);
}

TEST(ElementViewBase, DirectPaintNeverTouchesBufferOrClip)
{
    DibSurface s(64, 64);
    s.Fill(RGB(0, 0, 0));
    SolidView v(RGB(0, 0, 255));
    // If the clip were applied, nothing would be drawn; the full 16x16 fill below shows that a
    // direct paint ignores it.
    v.mClip = true; // would clip everything away if it were used
    v.SetRect(RECT{8, 8, 24, 24});
    v.Paint(s.dc(), RECT{0, 0, 64, 64});
    EXPECT_EQ(v.mPaints, 1);
    EXPECT_FALSE(v.HasBuffer());
    // A direct paint leaves no buffer behind, so the content stays marked dirty.
    EXPECT_TRUE(v.mIsContentDirty);
    EXPECT_EQ(s.Count(RECT{8, 8, 24, 24}, RGB(0, 0, 255)), 16 * 16);
    EXPECT_EQ(s.At(7, 7), RGB(0, 0, 0));
}

TEST(ElementViewBase, BufferedPaintCopiesTheBufferAndRepaintsOnlyWhenDirty)
{
    DibSurface s(64, 64);
    s.Fill(RGB(0, 0, 0));
    SolidView v(RGB(0, 255, 0));
    v.mIsBuffered = true;
    v.SetRect(RECT{10, 12, 30, 40});
    v.Paint(s.dc(), RECT{0, 0, 64, 64});
    EXPECT_EQ(v.mPaints, 1);
    EXPECT_TRUE(v.HasBuffer());
    EXPECT_FALSE(v.mIsContentDirty);
    // 20 x 28 = 560 pixels are green, and the 12 rows above the view are untouched.
    EXPECT_EQ(s.Count(RECT{10, 12, 30, 40}, RGB(0, 255, 0)), 20 * 28);
    EXPECT_EQ(s.Count(RECT{0, 0, 64, 12}, RGB(0, 0, 0)), 64 * 12);

    // Clean buffer: the old picture is copied without painting again.
    s.Fill(RGB(0, 0, 0));
    // The colour changes, but the content is clean, so the old green buffer is copied and the
    // paint count stays at 1.
    v.mColour = RGB(255, 0, 0);
    v.Paint(s.dc(), RECT{0, 0, 64, 64});
    EXPECT_EQ(v.mPaints, 1);
    EXPECT_EQ(s.At(15, 15), RGB(0, 255, 0));

    // Marking the content dirty forces one repaint into the buffer with the new colour.
    v.mIsContentDirty = true;
    v.Paint(s.dc(), RECT{0, 0, 64, 64});
    EXPECT_EQ(v.mPaints, 2);
    EXPECT_EQ(s.At(15, 15), RGB(255, 0, 0));
}

TEST(ElementViewBase, BufferedCopyIsClippedToTheViewsRegionAndTheClipIsRemoved)
{
    DibSurface s(64, 64);
    s.Fill(RGB(0, 0, 0));
    SolidView v(RGB(0, 255, 0));
    v.mIsBuffered = true;
    v.mClip = true;
    v.mClipRect = RECT{10, 10, 20, 20};
    v.SetRect(RECT{0, 0, 40, 40});
    v.Paint(s.dc(), RECT{0, 0, 64, 64});
    // Only the 10x10 clip rectangle, 100 pixels, is copied; the rest of the view stays black.
    EXPECT_EQ(s.Count(RECT{0, 0, 40, 40}, RGB(0, 255, 0)), 100);
    EXPECT_EQ(s.At(15, 15), RGB(0, 255, 0));
    EXPECT_EQ(s.At(25, 25), RGB(0, 0, 0));
    // No clip region stays selected in the target.
    Orvel::Common::UniqueRegion left(::CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 0 when the dc has no clip region, so the clip that Paint set was removed
    // again.
    EXPECT_EQ(::GetClipRgn(s.dc(), left.get()), 0);
}

TEST(ElementViewBase, BufferedCopyGivesTheCallersClipAndObjectsBack)
{
    DibSurface s(64, 64);
    s.Fill(RGB(0, 0, 0));
    ::IntersectClipRect(s.dc(), 0, 0, 48, 64);
    Orvel::Common::UniqueBrush callers(::CreateSolidBrush(RGB(1, 2, 3)));
    Orvel::Common::ScopedSelectObject selected(s.dc(), callers.get());

    SolidView v(RGB(0, 255, 0));
    v.mIsBuffered = true;
    v.mClip = true;
    v.mClipRect = RECT{10, 10, 20, 20};
    v.SetRect(RECT{0, 0, 40, 40});
    v.Paint(s.dc(), RECT{0, 0, 64, 64});
    EXPECT_EQ(s.Count(RECT{0, 0, 40, 40}, RGB(0, 255, 0)), 100);

    EXPECT_EQ(::GetCurrentObject(s.dc(), OBJ_BRUSH), callers.get());
    Orvel::Common::UniqueRegion clip(::CreateRectRgn(0, 0, 0, 0));
    // GetClipRgn returns 1 when a clip region is present.
    ASSERT_EQ(::GetClipRgn(s.dc(), clip.get()), 1) << "the caller's clip is still selected";
    RECT box{};
    ::GetRgnBox(clip.get(), &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 48);
    EXPECT_EQ(box.bottom, 64);
    // And it still clips what the caller paints next.
    Orvel::Common::UniqueBrush white(::CreateSolidBrush(RGB(255, 255, 255)));
    const RECT all{0, 0, 64, 64};
    ::FillRect(s.dc(), &all, white.get());
    // The white fill stops at column 48, so the 16 columns from 48 to 63 stay black in all 64
    // rows.
    EXPECT_EQ(s.Count(RECT{48, 0, 64, 64}, RGB(0, 0, 0)), 16 * 64);
}

TEST(LinkGroupViewRegion, ClipRegionIsTheRoundedContentPlusTheStripBelow)
{
    LinkGroupView v; // no model: geometry only
    v.SetRect(RECT{100, 50, 438, 193});
    // The content rectangle is inset 5 pixels on the left and right and 7 on the top and bottom.
    const RECT c = v.GetContentRect(); // (105, 57, 433, 186)
    Orvel::Common::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_TRUE(v.GetClipRegion(region.get()));
    struct Case
    {
        int x, y;
        bool inside;
    };
    // The strip below the content starts at left + 5, ends before right - 5 and covers only the
    // rows bottom and bottom + 1. The exact top-left corner falls outside the rounding.
    const Case cases[] = {
        {c.left + 10, c.top + 10, true},   {c.left, c.top, false},           // rounded corner
        {c.left + 5, c.bottom, true},      {c.left + 5, c.bottom + 1, true}, // the strip below
        {c.left + 4, c.bottom, false},     {c.right - 5, c.bottom, false},
        {c.left + 5, c.bottom + 2, false}, {c.left - 1, c.top + 10, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(::PtInRegion(region.get(), k.x, k.y) != 0, k.inside) << k.x << "," << k.y;
    EXPECT_EQ(v.GetTypeName(), "IElementView/LinkGroupView");
    const RECT paint = v.GetPaintRect();
    // The paint rectangle reaches 56 pixels below the view's bottom of 193.
    EXPECT_EQ(paint.bottom, 193 + 56);
}
