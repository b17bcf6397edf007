// Painting from the items' images: exact pixels through the atlas, the placeholder and
// what a paint asks the loader for, and repaints that cover only what changed.

#include "DibSurface.h"
#include "TestImages.h"
#include "ViewTestSupport.h"

#include "forms/Bitmap.h"
#include "views/PlaceholderImage.h"

#include <stdexcept>
#include <string>
#include <vector>

using ViewTest::ViewFixture;

namespace {

// Group background colour. The pixel checks below build each expected pixel by blending an image
// pixel over this value, so the fill in SetUp must use exactly this colour.
const COLORREF kBack = RGB(10, 200, 30);

// One row per icon style. It gives the flags the group is made with, the icon edge in pixels the
// paint uses, and which of the large image, small image and name an item with nothing loaded must
// request in that style.
struct StyleCase
{
    const char* what;
    bool large;
    bool title;
    int iconSize;
    bool wantsLarge, wantsSmall, wantsName;
};
// Both large styles use the 32-pixel icon. The Small style uses the 16-pixel one and, like Large
// with text, also wants the name because it shows a caption.
const StyleCase kStyles[] = {
    {"Large", true, false, 32, true, false, false},
    {"Large with text", true, true, 32, true, false, true},
    {"Small", false, true, 16, false, true, true},
};

// A bitmap of one colour: drawn by copying, so it covers what lies below.
void FillBitmap(Forms::Bitmap& bitmap, COLORREF colour, int w, int h)
{
    bitmap.SetSize(w, h);
    bitmap.GetCanvas().SetBrushColor(colour);
    bitmap.GetCanvas().FillRect(RECT{0, 0, w, h});
    // The canvas is released once the fill is done, before the bitmap serves as a group
    // background.
    bitmap.ReleaseCanvas();
}

// Turns a request into a short string that the tests compare: the file name after the last
// backslash, then one word for each flag set. For example, a request for ...\A.lnk with Large and
// Name set gives "A.lnk large name".
std::wstring Describe(const LookRequest& r)
{
    // With no backslash, rfind returns npos and npos + 1 wraps to 0, so the whole path is kept.
    const std::wstring file = r.Path.substr(r.Path.rfind(L'\\') + 1);
    return file + (r.Large ? L" large" : L"") + (r.Small ? L" small" : L"") + (r.Name ? L" name" : L"");
}

} // namespace

// Each group made here records every batch of requests its view raises into mWanted, one inner
// vector per callback. The tests can therefore check both how many calls a paint makes and the
// order of the items within a call.
class LookPaint : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Every view gets this 31 x 436 bitmap of kBack as its covering background. The pixel
        // comparisons and caption checks depend on that colour.
        FillBitmap(mBackground, kBack, 31, 436);
    }
    LinkGroupView* MakeGroup(bool large, bool title, const std::vector<std::wstring>& items, int x = 0,
                             int y = 0)
    {
        // The serial gives each group its own name, so groups made after RemoveGroups or in a
        // style loop never share one. A null result stops the test with an exception.
        LinkGroupModel* g = AddGroup(L"g" + std::to_wstring(++mSerial), x, y, 5, large, title, items);
        if (g == nullptr)
            throw std::runtime_error("group not created");
        LinkGroupView* v = AddView(g);
        v->mBackground = &mBackground;
        // One callback invocation becomes one entry of mWanted, with its requests described in the
        // order the view passed them.
        v->mOnLooksWanted = [this](const std::vector<LookRequest>& requests) {
            std::vector<std::wstring> call;
            for (const LookRequest& r : requests)
                call.push_back(Describe(r));
            mWanted.push_back(call);
        };
        return v;
    }
    // Detaches each view from the panel before dropping the owning pointers, so every pass of a
    // style loop starts from an empty panel.
    void RemoveGroups()
    {
        for (auto& view : mViews)
            mPanel.RemoveGroupView(view.get());
        mViews.clear();
    }
    void Paint(LinkGroupView* v)
    {
        // Black first, so pixels the paint leaves untouched can be told apart from kBack.
        mSurface.Fill(RGB(0, 0, 0));
        v->Paint(mSurface.dc(), RECT{0, 0, mSurface.width(), mSurface.height()});
    }
    // The cell in surface coordinates, computed by the same GroupGeometry function from the group
    // rectangle, the item's layout rectangle and the view's cell size.
    RECT Cell(LinkGroupView* v, int i)
    {
        return GroupGeometry::PaintCellRect(v->GetRect(), v->mItemRects[i],
                                            GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
    }
    // The icon square: the cell's origin plus the style's icon offset, with the edge taken from
    // the StyleCase (32 or 16).
    RECT IconRect(LinkGroupView* v, int i, const StyleCase& s)
    {
        const RECT c = Cell(v, i);
        const auto style = GroupGeometry::StyleOf(s.large, s.title);
        const POINT o =
            GroupGeometry::IconOffset(style, GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
        return RECT{c.left + o.x, c.top + o.y, c.left + o.x + s.iconSize, c.top + o.y + s.iconSize};
    }
    // Pixels of the icon square that are not the image blended over the group background.
    int WrongPixels(const RECT& icon, const Forms::PixelImage& image)
    {
        // Only the image's own width and height are scanned. TestImages::Near allows a small
        // difference, since blending an image over a background can round differently than Over
        // does.
        int wrong = 0;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                if (!TestImages::Near(mSurface.At(icon.left + x, icon.top + y),
                                      TestImages::Over(image.At(x, y), kBack)))
                    ++wrong;
        return wrong;
    }

    // Incremented before use, so the first group is named "g1".
    int mSerial = 0;
    Forms::Bitmap mBackground;
    DibSurface mSurface{400, 300};
    // One entry per looks-wanted callback, each holding the Describe strings of that call.
    std::vector<std::vector<std::wstring>> mWanted;
};

// In every style, an item that already has both images and a name must show exactly the image of
// the style's size and must raise no request.
TEST_F(LookPaint, AnItemWithAnImageShowsItsExactPixelsAndAsksForNothingMore)
{
    for (const StyleCase& s : kStyles) {
        SCOPED_TRACE(s.what);
        RemoveGroups();
        LinkGroupView* v = MakeGroup(s.large, s.title, {L"A"});
        ShortcutLook look;
        look.Large = TestImages::Pattern(32, 1);
        look.Small = TestImages::Pattern(16, 2);
        look.Name = L"Alpha";
        v->mModel->mLinks[0]->SetLook(look);
        // Cleared after the look is set, so only requests made by this paint are counted.
        mWanted.clear();
        Paint(v);
        // Large styles compare against the 32-pixel image and Small against the 16-pixel one,
        // chosen by the row's iconSize.
        EXPECT_EQ(WrongPixels(IconRect(v, 0, s), s.iconSize == 32 ? *look.Large : *look.Small), 0);
        EXPECT_TRUE(mWanted.empty()) << "nothing is missing";
    }
}

// An item with nothing loaded paints the placeholder and is requested once per paint batch. Items
// that are partly loaded ask only for what the style needs and they lack.
TEST_F(LookPaint, AnItemWithoutAnImageShowsThePlaceholderAndIsAskedForOnce)
{
    for (const StyleCase& s : kStyles) {
        SCOPED_TRACE(s.what);
        RemoveGroups();
        LinkGroupView* v = MakeGroup(s.large, s.title, {L"A", L"B", L"C"});
        // B already has both images, C its name: they ask only for what they miss.
        ShortcutLook images;
        images.Large = TestImages::Pattern(32, 1);
        images.Small = TestImages::Pattern(16, 2);
        v->mModel->mLinks[1]->SetLook(images);
        ShortcutLook name;
        name.Name = L"Charlie";
        v->mModel->mLinks[2]->SetLook(name);
        mWanted.clear();
        Paint(v);

        // Item A has no look, so its icon square must be the placeholder of the style's size.
        EXPECT_EQ(WrongPixels(IconRect(v, 0, s), *PlaceholderImage::OfSize(s.iconSize)), 0);
        std::vector<std::wstring> expected;
        // For the Small style the expected call is "A.lnk small name", "B.lnk name", "C.lnk
        // small". For plain Large it is "A.lnk large", "C.lnk large", because B has its image and
        // no caption is wanted.
        const std::wstring icon = s.wantsLarge ? L" large" : L" small";
        const std::wstring caption = s.wantsName ? L" name" : L"";
        expected.push_back(L"A.lnk" + icon + caption);
        if (s.wantsName)
            expected.push_back(L"B.lnk name");
        expected.push_back(L"C.lnk" + icon);
        ASSERT_EQ(mWanted.size(), 1u) << "one call per paint";
        EXPECT_EQ(mWanted[0], expected) << "in paint order";

        // A second paint raises no new callback, because items already requested are remembered.
        // The placeholder stays because no look has arrived.
        Paint(v);
        EXPECT_EQ(mWanted.size(), 1u) << "what was asked for is not asked again";
        EXPECT_EQ(WrongPixels(IconRect(v, 0, s), *PlaceholderImage::OfSize(s.iconSize)), 0)
            << "still waiting";
    }
}

// With no listener, a paint must leave requests pending. Once a listener is bound, only cells
// inside the update rectangle ask.
TEST_F(LookPaint, OnlyThePaintedCellsAskAndNothingIsAskedWhileNobodyListens)
{
    LinkGroupView* v = MakeGroup(true, false, {L"A", L"B", L"C"});
    // Clearing the callback leaves the view with nobody to hear requests.
    v->mOnLooksWanted.clear();
    Paint(v);
    // Unheard requests would count as asked and never reach a loader bound later.
    EXPECT_EQ(v->mModel->mLinks[0]->TakeMissingLook(true, false, false).Path,
              v->mModel->mLinks[0]->GetPath());

    // TakeMissingLook above has consumed A's pending request. B and C are simply not painted next,
    // so they cannot appear.
    v->mOnLooksWanted = [this](const std::vector<LookRequest>& requests) {
        std::vector<std::wstring> call;
        for (const LookRequest& r : requests)
            call.push_back(Describe(r));
        mWanted.push_back(call);
    };
    // Only cell C lies in the update region.
    mSurface.Fill(RGB(0, 0, 0));
    // Clipping the DC to cell C and passing C as the update rectangle limits the paint to that
    // cell. The single call must therefore name only C.
    const RECT c = Cell(v, 2);
    Orvel::Common::UniqueRegion clip(::CreateRectRgnIndirect(&c));
    ::SelectClipRgn(mSurface.dc(), clip.get());
    v->Paint(mSurface.dc(), c);
    ::SelectClipRgn(mSurface.dc(), nullptr);
    ASSERT_EQ(mWanted.size(), 1u);
    EXPECT_EQ(mWanted[0], (std::vector<std::wstring>{L"C.lnk large"}));
}

TEST_F(LookPaint, CaptionsShowTheLooksNameElseTheFileNameAndNeverAskTheShell)
{
    // Cell 0's file is "Alpha" with no name yet; cell 1's look names it "Alpha"; cell 2 is
    // plain "Bravo". The first two captions must be the same ink.
    LinkGroupView* v = MakeGroup(true, true, {L"Alpha", L"Zulu", L"Bravo"});
    // Cell 1's file is Zulu but its look names it Alpha, so its caption must match cell 0's, which
    // falls back to the file name.
    ShortcutLook named;
    named.Name = L"Alpha";
    v->mModel->mLinks[1]->SetLook(named);
    Paint(v);
    // Caption rectangles are computed for the LargeWithText style the group was made with.
    const auto caption = [&](int i) {
        return GroupGeometry::CaptionRect(GroupGeometry::IconStyle::LargeWithText, Cell(v, i),
                                          GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
    };
    // Cells have the same size, so the two caption rectangles have the same size and can be
    // compared pixel by pixel with the first one's dimensions.
    const auto differing = [&](int a, int b) {
        const RECT ra = caption(a);
        const RECT rb = caption(b);
        int n = 0;
        for (int y = 0; y < ra.bottom - ra.top; ++y)
            for (int x = 0; x < ra.right - ra.left; ++x)
                if (mSurface.At(ra.left + x, ra.top + y) != mSurface.At(rb.left + x, rb.top + y))
                    ++n;
        return n;
    };
    // More than 10 non-background pixels prove that cell 0's caption was actually drawn, so the
    // equal comparison that follows is not between two empty areas.
    EXPECT_GT(mSurface.CountNot(caption(0), kBack), 10);
    EXPECT_EQ(differing(0, 1), 0) << "the look's name is shown";
    EXPECT_GT(differing(0, 2), 10) << "a different name looks different";
}

TEST_F(LookPaint, AHoverOrMarkerChangeAsksForExactlyTheCellsThatChanged)
{
    // Seven items in a group of five columns, so G (index 6) lands on the second row.
    LinkGroupView* v = MakeGroup(true, false, {L"A", L"B", L"C", L"D", L"E", L"F", L"G"});
    int wholeRequests = 0;
    // Any whole-group repaint request fails the test. Each step must ask only for rectangles.
    v->mOnRequestRepaint = [&](IElementView*, bool) { ++wholeRequests; };
    const auto center = [&](int i, int dx) {
        const RECT c = Cell(v, i);
        return POINT{(c.left + c.right) / 2 + dx, (c.top + c.bottom) / 2};
    };
    // A cell's area reaches MarkerWidth left of the cell, where an insertion marker for that cell
    // can be drawn.
    const auto area = [&](int i) {
        const RECT c = Cell(v, i);
        return RECT{c.left - GroupGeometry::MarkerWidth, c.top, c.right, c.bottom};
    };
    // Only its address matters: it identifies a drag source to mDrag.
    int source = 0;
    struct Step
    {
        const char* what;
        bool drag;
        POINT to;
        std::vector<int> cells; // whose areas must be requested, in order
    };
    // The pointer starts on A (hovered, no drag).
    Hover(center(0, 5));
    // Requested areas come old cell first, then new. Moving within one cell, or between halves of
    // C, asks for the one area or nothing, as listed.
    const std::vector<Step> steps = {
        {"hover from A to B", false, center(1, 5), {0, 1}},
        {"hover within B", false, center(1, 10), {}},
        {"hover from B to the second row", false, center(6, 0), {1, 6}},
        {"drag marker: left half of C", true, center(2, -10), {6, 2}},
        {"drag marker: right half of C", true, center(2, 10), {2}},
        {"drag marker: on to D", true, center(3, -10), {2, 3}},
    };
    // Snapshot of the paint before each step, compared pixel by pixel with the paint after it.
    DibSurface before(400, 300);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Drag steps hold the button down and set a shell drag, so the view shows an insertion
        // marker instead of a hover frame.
        mLeftDown = step.drag;
        if (step.drag) {
            mDrag.SetSource(&source);
            mDrag.SetType(DragTypes::ShellItem);
        }
        Paint(v);
        ::BitBlt(before.dc(), 0, 0, 400, 300, mSurface.dc(), 0, 0, SRCCOPY);
        // Cleared after the before-paint, so only requests raised by this step's move are checked.
        mRec.repaintRects.clear();
        if (step.drag) {
            v->DragOver(DragRecord{step.to, nullptr});
        } else {
            Hover(step.to);
        }
        EXPECT_EQ(wholeRequests, 0) << "never the whole group";
        ASSERT_EQ(mRec.repaintRects.size(), step.cells.size());
        for (std::size_t k = 0; k < step.cells.size(); ++k)
            EXPECT_TRUE(GroupGeometry::SameRect(mRec.repaintRects[k], area(step.cells[k])))
                << "cell " << step.cells[k];
        // Everything that looks different afterwards lies inside the requested rectangles.
        Paint(v);
        // Counts pixels that changed yet lie outside every requested rectangle. A non-zero count
        // means a request was too small to cover the change.
        int outside = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                if (mSurface.At(x, y) == before.At(x, y))
                    continue;
                bool covered = false;
                for (const RECT& r : mRec.repaintRects)
                    covered = covered || GroupGeometry::Contains(r, POINT{x, y});
                if (!covered)
                    ++outside;
            }
        EXPECT_EQ(outside, 0);
    }
    // Ends the drag state the steps set up.
    mDrag.Reset();
}

// A look that arrives for one item requests that item's cell alone. An index past the last item
// requests nothing.
TEST_F(LookPaint, AnArrivingLookRepaintsItsCellOnly)
{
    LinkGroupView* v = MakeGroup(true, false, {L"A", L"B", L"C"});
    int wholeRequests = 0;
    v->mOnRequestRepaint = [&](IElementView*, bool) { ++wholeRequests; };
    Paint(v);
    ShortcutLook look;
    look.Large = TestImages::Pattern(32, 9);
    v->mModel->mLinks[1]->SetLook(look);
    mRec.repaintRects.clear();
    // The cell rectangle itself is expected here, not the marker-widened area.
    v->RepaintLink(1);
    v->RepaintLink(3); // no such item: nothing
    ASSERT_EQ(mRec.repaintRects.size(), 1u);
    EXPECT_TRUE(GroupGeometry::SameRect(mRec.repaintRects[0], Cell(v, 1)));
    EXPECT_EQ(wholeRequests, 0);
    // Painting just that rectangle shows the image.
    const RECT cell = Cell(v, 1);
    // Painting only cell 1 through a clip must already show the new image there.
    Orvel::Common::UniqueRegion clip(::CreateRectRgnIndirect(&cell));
    ::SelectClipRgn(mSurface.dc(), clip.get());
    v->Paint(mSurface.dc(), cell);
    ::SelectClipRgn(mSurface.dc(), nullptr);
    EXPECT_EQ(WrongPixels(IconRect(v, 1, kStyles[0]), *look.Large), 0);
}

// When the rectangle callback is empty, RepaintLink falls back to one whole-group request that
// passes the view itself.
TEST_F(LookPaint, TheRequestFallsBackToTheWholeGroupWhenNobodyListensForRectangles)
{
    LinkGroupView* v = MakeGroup(true, false, {L"A", L"B"});
    v->mOnRequestRepaintRect.clear();
    int wholeRequests = 0;
    v->mOnRequestRepaint = [&](IElementView* view, bool) {
        EXPECT_EQ(view, v);
        ++wholeRequests;
    };
    v->RepaintLink(0);
    EXPECT_EQ(wholeRequests, 1);
}

TEST_F(LookPaint, CellsUnderAGroupPaintedAboveArePassedOver)
{
    // Wide enough for the upper group (x 120..458), which a narrower panel would pull
    // inside; the paints below cover only the left 400 pixels.
    mPanel.SetRect(RECT{0, 0, 460, 300});
    // The lower group's first row: A at x 19..79, B 79..139, C 139..199. The upper group
    // starts at x 120, so its content covers C wholly and only the right end of B.
    LinkGroupView* lower = MakeGroup(true, false, {L"A", L"B", L"C"});
    // The upper group is made second, so the panel paints it after the lower one.
    LinkGroupView* upper = MakeGroup(true, false, {L"U"}, 120, 0);
    // These two assertions fix the premise: the upper group's opaque part covers all of C
    // including its marker margin, but starts inside B.
    ASSERT_LE(upper->GetOpaqueRect().left, Cell(lower, 2).left - GroupGeometry::MarkerWidth);
    ASSERT_GT(upper->GetOpaqueRect().left, Cell(lower, 1).left);
    mWanted.clear();
    mSurface.Fill(RGB(0, 0, 0));
    // Requests come only from cells that the groups painted above do not cover, so C in the lower
    // group stays silent.
    mPanel.Paint(mSurface.dc(), RECT{0, 0, 400, 300});
    // Lower paints first, then upper.
    ASSERT_EQ(mWanted.size(), 2u);
    EXPECT_EQ(mWanted[0], (std::vector<std::wstring>{L"A.lnk large", L"B.lnk large"}))
        << "C lies under the upper group";
    EXPECT_EQ(mWanted[1], (std::vector<std::wstring>{L"U.lnk large"}));

    // Without a covering background the upper group hides nothing.
    Forms::Bitmap none;
    // An empty bitmap in place of the covering background: the upper group then hides nothing
    // beneath it.
    upper->mBackground = &none;
    // Forgetting the earlier requests lets A and B ask again, so the first call can list all three
    // cells.
    for (auto& item : lower->mModel->mLinks)
        item->ForgetLookRequest();
    mWanted.clear();
    mPanel.Paint(mSurface.dc(), RECT{0, 0, 400, 300});
    ASSERT_FALSE(mWanted.empty());
    EXPECT_EQ(mWanted[0].size(), 3u);
}

TEST_F(LookPaint, ALongCaptionIsCutWithAnEllipsisLikeTheSystemCutsIt)
{
    // The fitted caption is worked out once and then drawn plainly: it must give the same
    // pixels as drawing the whole name with the system's end ellipsis.
    const std::wstring name = L"A rather long caption that does not fit";
    // Only the two styles that draw captions.
    for (const StyleCase& s : {kStyles[1], kStyles[2]}) {
        SCOPED_TRACE(s.what);
        RemoveGroups();
        LinkGroupView* v = MakeGroup(s.large, s.title, {L"A"});
        ShortcutLook look;
        look.Name = name;
        v->mModel->mLinks[0]->SetLook(look);
        const auto style = GroupGeometry::StyleOf(s.large, s.title);
        RECT caption = GroupGeometry::CaptionRect(style, Cell(v, 0),
                                                  GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
        // The first pass fits the text; the second draws the remembered fitted string, and both
        // must match.
        for (int pass = 0; pass < 2; ++pass) { // the second paint uses the remembered text
            Paint(v);
            DibSurface expected(400, 300);
            // The reference surface draws the full name with the system end ellipsis into the same
            // rectangle, over kBack. It uses the caption colour and alignment the view is expected
            // to use for the style.
            expected.Fill(kBack);
            ::SetBkMode(expected.dc(), TRANSPARENT);
            ::SetTextColor(expected.dc(), s.large ? RGB(100, 100, 100) : RGB(50, 50, 50));
            ::DrawTextW(expected.dc(), name.c_str(), static_cast<int>(name.size()), &caption,
                        DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | (s.large ? DT_CENTER : DT_LEFT));
            int differing = 0;
            for (int y = caption.top; y < caption.bottom; ++y)
                for (int x = caption.left; x < caption.right; ++x)
                    if (mSurface.At(x, y) != expected.At(x, y))
                        ++differing;
            EXPECT_EQ(differing, 0) << "pass " << pass;
            // Guards against a vacuous match: the reference itself must contain ink.
            EXPECT_GT(expected.CountNot(caption, kBack), 10);
        }
    }
}

TEST_F(LookPaint, ARepaintInsideTheBackgroundLeavesTheFrameOutAndOneTouchingTheFramePaintsIt)
{
    LinkGroupView* v = MakeGroup(true, false, {L"A", L"B"});
    int decorations = 0;
    // Counts how often the frame decoration is painted for one Paint call.
    v->mOnPaintDecoration = [&](Forms::Canvas*, RECT&) { ++decorations; };
    const RECT opaque = v->GetOpaqueRect();
    ASSERT_LT(opaque.left, opaque.right);
    struct Case
    {
        const char* what;
        RECT clip;
        bool framed;
    };
    // Clips inside the opaque rectangle skip the frame. A clip that reaches one pixel past its
    // left edge, or the strip below the group, paints it once.
    const Case cases[] = {
        {"a cell", Cell(v, 1), false},
        {"the whole opaque inside", opaque, false},
        {"one pixel over the left edge", RECT{opaque.left - 1, opaque.top, opaque.left + 10, opaque.top + 10},
         true},
        {"the reflection below", RECT{0, v->GetRect().bottom, 300, v->GetRect().bottom + 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decorations = 0;
        Orvel::Common::UniqueRegion clip(::CreateRectRgnIndirect(&c.clip));
        ::SelectClipRgn(mSurface.dc(), clip.get());
        v->Paint(mSurface.dc(), c.clip);
        ::SelectClipRgn(mSurface.dc(), nullptr);
        EXPECT_EQ(decorations, c.framed ? 1 : 0);
    }
    // No covering background: the frame is always painted.
    Forms::Bitmap none;
    // An empty background covers nothing, so even a clip inside one cell paints the frame.
    v->mBackground = &none;
    decorations = 0;
    const RECT cell = Cell(v, 1);
    Orvel::Common::UniqueRegion clip(::CreateRectRgnIndirect(&cell));
    ::SelectClipRgn(mSurface.dc(), clip.get());
    v->Paint(mSurface.dc(), cell);
    ::SelectClipRgn(mSurface.dc(), nullptr);
    EXPECT_EQ(decorations, 1);
}

TEST_F(LookPaint, ADimmedItemFadesTowardsTheBackgroundAndOthersKeepTheirPixels)
{
    const StyleCase& s = kStyles[0];
    LinkGroupView* v = MakeGroup(true, false, {L"A", L"B"});
    ShortcutLook look;
    look.Large = TestImages::Pattern(32, 3);
    for (const auto& link : v->mModel->mLinks)
        link->SetLook(look);
    // Only item 1 is dimmed. Item 0 must keep its exact pixels.
    v->mIsDimmed = [](int item) { return item == 1; };
    Paint(v);

    EXPECT_EQ(WrongPixels(IconRect(v, 0, s), *look.Large), 0) << "a match is drawn as usual";
    // The dimmed icon is 40 % of the item over 60 % of the background, channel by channel.
    const RECT icon = IconRect(v, 1, s);
    int wrong = 0;
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const COLORREF item = TestImages::Over(look.Large->At(x, y), kBack);
            // 102/255 is 40 % and 153/255 is 60 %, and adding 127 rounds to the nearest value. For
            // an item channel of 255 over a background channel of 30: (26010 + 4590 + 127) / 255 =
            // 120.
            const auto mix = [](int a, int b) { return (a * 102 + b * 153 + 127) / 255; };
            const COLORREF expected =
                RGB(mix(GetRValue(item), GetRValue(kBack)), mix(GetGValue(item), GetGValue(kBack)),
                    mix(GetBValue(item), GetBValue(kBack)));
            const COLORREF got = mSurface.At(icon.left + x, icon.top + y);
            if (!TestImages::Near(got, expected))
                ++wrong;
            // Pixels where the pattern differs from the background and the dimmed paint differs
            // from the undimmed colour. More than 500 of the 1024 show that the fade is visible.
            if (item != kBack && got != item)
                ++changed;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(changed, 500) << "the pattern shows through, faded";
}

TEST_F(LookPaint, TheFocusMarkIsATwoUnitFrameInsideTheCellAtEveryScaling)
{
    const struct
    {
        int dpi;
        int width; // of the frame's lines, in pixels
    } cases[] = {{96, 2}, {120, 3}, {144, 3}, {192, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        RemoveGroups();
        LinkGroupView* v = MakeGroup(true, false, {L"A", L"B"});
        v->SetScale(Orvel::Common::DpiScale(c.dpi));
        // The group is resized and laid out again at the new scale before painting, so
        // ItemCellRect returns the scaled cell.
        v->SetShownRect(v->GetPreferredRect());
        v->LayoutContents();
        v->mFocusIndex = 1;
        Paint(v);
        const RECT cell = v->ItemCellRect(1);
        const COLORREF black = RGB(0, 0, 0);
        const int w = c.width;
        const RECT lines[] = {{cell.left, cell.top, cell.right, cell.top + w},
                              {cell.left, cell.bottom - w, cell.right, cell.bottom},
                              {cell.left, cell.top, cell.left + w, cell.bottom},
                              {cell.right - w, cell.top, cell.right, cell.bottom}};
        // Every pixel of each of the four lines, which span the full cell edges, must be black.
        for (const RECT& line : lines)
            EXPECT_EQ(mSurface.Count(line, black), (line.right - line.left) * (line.bottom - line.top));
        // Just inside the frame the background shows; the other cell has no frame.
        EXPECT_EQ(mSurface.At(cell.left + w, cell.top + w + 1), kBack);
        // Cell 0 has no focus, so its left edge shows the background rather than a frame line.
        const RECT other = v->ItemCellRect(0);
        EXPECT_EQ(mSurface.At(other.left, (other.top + other.bottom) / 2), kBack);
    }
}
