// Groups at 120 and 144 DPI: places kept in 96-DPI units, icons drawn at the scaled size
// and asked for at it, hover and marker at the scaled places, and groups pulled inside a
// panel too small for their stored places. The scale is handed to the panel view as the
// panel window hands it, so no display setting is needed.

#include "DibSurface.h"
#include "TestImages.h"
#include "ViewTestSupport.h"

#include "forms/Bitmap.h"
#include "forms/IniFile.h"
#include "views/PlaceholderImage.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Orvel::Common::DpiScale;
using ViewTest::ViewFixture;

namespace {

// The colour of the background bitmap every group draws over; the pixel checks compare against it
// for what lies outside icons and frames.
const COLORREF kBack = RGB(10, 200, 30);
// The hover frame and the insertion marker are checked as grey pixels, with white inside the
// frame.
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kWhite = RGB(255, 255, 255);

::testing::AssertionResult RectIs(const RECT& actual, const RECT& expected)
{
    if (GroupGeometry::SameRect(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.left << ", " << actual.top << ", " << actual.right << ", " << actual.bottom
           << "), expected (" << expected.left << ", " << expected.top << ", " << expected.right << ", "
           << expected.bottom << ")";
}

// An opaque image of one colour.
std::shared_ptr<const Forms::PixelImage> Solid(int size, COLORREF colour)
{
    // Every pixel gets alpha 255, so blending over the background leaves the colour unchanged and
    // Count can find it exactly.
    auto image = std::make_shared<Forms::PixelImage>();
    image->Width = size;
    image->Height = size;
    image->Pixels.assign(static_cast<std::size_t>(size) * size,
                         TestImages::Argb(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    return image;
}

int SavedInt(const LinkGroupModel* group, const wchar_t* key)
{
    // Reads the group's settings.txt from disk, so the checks see what was written rather than the
    // model in memory. The default of -9999 makes a missing key fail the comparison.
    Forms::IniFile settings(group->mPath + L"\\settings.txt");
    return settings.ReadInteger(L"Rect", key, -9999);
}

} // namespace

class ScaledView : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Each view made by MakeGroup draws over this bitmap; filling it with kBack lets the blend
        // checks know the colour behind an icon.
        mBackground.SetSize(31, 436);
        mBackground.GetCanvas().SetBrushColor(kBack);
        mBackground.GetCanvas().FillRect(RECT{0, 0, 31, 436});
        mBackground.ReleaseCanvas();
    }
    LinkGroupView* MakeGroup(int x, int y, int column, bool large, bool title,
                             const std::vector<std::wstring>& items)
    {
        // Names run g1, g2 and so on, so each call makes a new group; a null result stops the test
        // with an exception rather than failing later on a null view.
        LinkGroupModel* g = AddGroup(L"g" + std::to_wstring(++mSerial), x, y, column, large, title, items);
        if (g == nullptr)
            throw std::runtime_error("group not created");
        LinkGroupView* v = AddView(g);
        v->mBackground = &mBackground;
        // Collects every icon request the view makes, so a test can count them after a paint and
        // clear them in between.
        v->mOnLooksWanted = [this](const std::vector<LookRequest>& requests) {
            mWanted.insert(mWanted.end(), requests.begin(), requests.end());
        };
        return v;
    }
    void Paint(LinkGroupView* v)
    {
        // The surface is filled black first, so any pixel the view leaves unpainted shows up as
        // neither background nor icon.
        mSurface.Fill(RGB(0, 0, 0));
        v->Paint(mSurface.dc(), RECT{0, 0, mSurface.width(), mSurface.height()});
    }
    static GroupGeometry::Metrics MetricsOf(const LinkGroupView* v)
    {
        return GroupGeometry::Metrics(v->Scale());
    }
    static RECT Cell(const LinkGroupView* v, int i)
    {
        // Built from the view's own cell size and item rectangles, so it is the cell as the view
        // draws it at its current scale.
        return GroupGeometry::PaintCellRect(MetricsOf(v), const_cast<LinkGroupView*>(v)->GetRect(),
                                            v->mItemRects[i],
                                            GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
    }
    static RECT IconRect(const LinkGroupView* v, int i)
    {
        const GroupGeometry::Metrics m = MetricsOf(v);
        // The style follows from the group's Large and title settings and picks both the offset
        // and the icon size.
        const auto style =
            GroupGeometry::StyleOf(v->mModel->mSettings.IsLarge, v->mModel->mSettings.IsTitleVisible);
        const RECT c = Cell(v, i);
        const POINT o =
            GroupGeometry::IconOffset(m, style, GroupGeometry::CellSize{v->mCellWidth, v->mCellHeight});
        const int size = GroupGeometry::IconSize(m, style);
        return RECT{c.left + o.x, c.top + o.y, c.left + o.x + size, c.top + o.y + size};
    }
    // Pixels of the icon square that are not the image blended 1:1 over the background.
    int WrongPixels(const RECT& icon, const Forms::PixelImage& image)
    {
        // Near allows small rounding in the blend, so zero wrong pixels means the image was drawn
        // without being resampled.
        int wrong = 0;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                if (!TestImages::Near(mSurface.At(icon.left + x, icon.top + y),
                                      TestImages::Over(image.At(x, y), kBack)))
                    ++wrong;
        return wrong;
    }

    int mSerial = 0;
    Forms::Bitmap mBackground;
    DibSurface mSurface{700, 500};
    std::vector<LookRequest> mWanted;
};

TEST_F(ScaledView, TheScaleReachesEveryGroupAndMovesNothingInTheFile)
{
    LinkGroupView* a = MakeGroup(96, 48, 5, true, false, {L"A", L"B", L"C", L"D", L"E", L"F", L"G"});
    // At the default 96 DPI the shown rectangle equals the stored place and size.
    ASSERT_TRUE(RectIs(a->GetRect(), RECT{96, 48, 434, 191}));

    // Setting the panel's scale lays the existing group out again: (96, 48) units show at (144,
    // 72) and the cell grows to 90 by 72. X, Y and Column stay in units.
    mPanel.SetScale(DpiScale(144));
    EXPECT_EQ(mPanel.Scale().Dpi(), 144);
    EXPECT_EQ(a->Scale().Dpi(), 144);
    EXPECT_TRUE(RectIs(a->GetRect(), RECT{144, 72, 652, 287}));
    EXPECT_EQ(a->mCellWidth, 90);
    EXPECT_EQ(a->mCellHeight, 72);
    EXPECT_TRUE(RectIs(Cell(a, 6), RECT{263, 183, 353, 255}));
    EXPECT_EQ(a->mModel->mSettings.X, 96);
    EXPECT_EQ(a->mModel->mSettings.Y, 48);
    EXPECT_EQ(a->mModel->mSettings.Column, 5);

    // A group added later gets the panel's scale at the next layout.
    LinkGroupView* b = MakeGroup(400, 320, 1, false, true, {L"S"});
    // This group is made after the scale change. Its (400, 320) units show at (600, 480), with one
    // Small cell of 180 by 36 inside margins of 29, 39 at the top and 32 at the bottom.
    EXPECT_EQ(b->Scale().Dpi(), 144);
    EXPECT_TRUE(RectIs(b->GetRect(), RECT{600, 480, 600 + 29 + 180 + 29, 480 + 39 + 36 + 32}));

    // The hit test follows the scaled places.
    EXPECT_EQ(mPanel.HitTest(300, 200), static_cast<IElementView*>(a));
    // 263 is cell 6's left edge at 144. One pixel to its left is the last column of cell 5, the
    // first cell of the second row.
    EXPECT_EQ(a->GetLinkIndexByPos(POINT{263, 183}), 6);
    EXPECT_EQ(a->GetLinkIndexByPos(POINT{262, 183}), 5);

    mPanel.SetScale(DpiScale(120));
    EXPECT_TRUE(RectIs(a->GetRect(), RECT{120, 60, 543, 239}));
    // Back at 96 the group is where it started, and the file still holds the unscaled units for
    // both groups.
    mPanel.SetScale(DpiScale(96));
    EXPECT_TRUE(RectIs(a->GetRect(), RECT{96, 48, 434, 191}));
    EXPECT_EQ(a->mModel->mSettings.X, 96);
    EXPECT_EQ(SavedInt(a->mModel, L"X"), 96);
    EXPECT_EQ(SavedInt(a->mModel, L"Y"), 48);
    EXPECT_EQ(SavedInt(b->mModel, L"X"), 400);
}

TEST_F(ScaledView, At144AnIconCellHoldsA48PixelImageDrawnOneToOne)
{
    // Every case runs at 144, where a Large icon is 48 pixels and a Small one is 24.
    mPanel.SetScale(DpiScale(144));
    struct Case
    {
        const char* what;
        bool large, title;
        int size;
    };
    const Case cases[] = {
        {"Large", true, false, 48}, {"Large with text", true, true, 48}, {"Small", false, true, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkGroupView* v = MakeGroup(0, 0, 5, c.large, c.title, {L"A", L"B"});
        ShortcutLook look;
        look.Large = TestImages::Pattern(48, 1);
        look.Small = TestImages::Pattern(24, 2);
        look.Name = L"Alpha";
        // Only item A gets a look; item B is left without one, to check the placeholder and the
        // icon request.
        v->mModel->mLinks[0]->SetLook(look);
        mWanted.clear();
        Paint(v);
        const RECT icon = IconRect(v, 0);
        ASSERT_EQ(icon.right - icon.left, c.size);
        // The look's image is the same size as the icon square, so its pixels must match exactly
        // once blended over kBack.
        EXPECT_EQ(WrongPixels(icon, c.large ? *look.Large : *look.Small), 0) << "drawn 1:1, not blurred";
        // The item without a look shows the placeholder at the scaled size and asks for
        // its icon at that size.
        EXPECT_EQ(WrongPixels(IconRect(v, 1), *PlaceholderImage::OfSize(c.size)), 0);
        // There is exactly one request, for B; it flags the size this style draws and gives both
        // sizes at this scale.
        ASSERT_EQ(mWanted.size(), 1u);
        EXPECT_NE(mWanted[0].Path.find(L"B.lnk"), std::wstring::npos);
        EXPECT_EQ(mWanted[0].Large, c.large);
        EXPECT_EQ(mWanted[0].Small, !c.large);
        EXPECT_EQ(mWanted[0].LargeSize, 48);
        EXPECT_EQ(mWanted[0].SmallSize, 24);
        // Removes this case's group, so the next case's group at (0, 0) is the only one on the
        // panel.
        mPanel.RemoveGroupView(v);
    }
}

TEST_F(ScaledView, AnImageOfAnotherSizeFillsTheSquareAndIsAskedForAgainOncePerScale)
{
    LinkGroupView* v = MakeGroup(0, 0, 5, true, false, {L"A"});
    ShortcutLook look;
    look.Large = Solid(32, RGB(200, 0, 0));
    v->mModel->mLinks[0]->SetLook(look);
    Paint(v);
    // A 32-pixel Large image is the size drawn at 96, so nothing is asked for.
    EXPECT_TRUE(mWanted.empty()) << "32 pixels is the right size at 96 DPI";

    mPanel.SetScale(DpiScale(144));
    Paint(v);
    const RECT icon = IconRect(v, 0);
    ASSERT_EQ(icon.right - icon.left, 48);
    // The 32-pixel image covers all 48 by 48 pixels of the square. The pixel just right of the
    // square and the one just left of it are still background.
    EXPECT_EQ(mSurface.Count(icon, RGB(200, 0, 0)), 48 * 48) << "the old image is stretched over the square";
    EXPECT_EQ(mSurface.At(icon.right, icon.top), kBack);
    EXPECT_EQ(mSurface.At(icon.left - 1, icon.bottom - 1), kBack);
    ASSERT_EQ(mWanted.size(), 1u);
    EXPECT_NE(mWanted[0].Path.find(L"A.lnk"), std::wstring::npos);
    EXPECT_TRUE(mWanted[0].Large);
    EXPECT_FALSE(mWanted[0].Small);
    EXPECT_EQ(mWanted[0].LargeSize, 48);

    mWanted.clear();
    Paint(v);
    // A second paint at the same scale asks for nothing again, though no new image has arrived.
    EXPECT_TRUE(mWanted.empty()) << "asked once at this scale, even if the answer is late";

    // At a new scale the wrong-sized image is asked for again, now at 40.
    mPanel.SetScale(DpiScale(120));
    Paint(v);
    ASSERT_EQ(mWanted.size(), 1u);
    EXPECT_EQ(mWanted[0].LargeSize, 40);

    // The answer at the right size ends the asking.
    look.Large = Solid(40, RGB(0, 0, 200));
    v->mModel->mLinks[0]->SetLook(look);
    mWanted.clear();
    // A 40-pixel image is the right size at 120, so the paint asks for nothing and fills the 40 by
    // 40 square with it.
    Paint(v);
    EXPECT_TRUE(mWanted.empty());
    EXPECT_EQ(mSurface.Count(IconRect(v, 0), RGB(0, 0, 200)), 40 * 40);
}

TEST_F(ScaledView, HoverHighlightAndInsertionMarkerAt144)
{
    mPanel.SetScale(DpiScale(144));
    LinkGroupView* v = MakeGroup(0, 0, 5, true, false, {L"A", L"B", L"C"});
    const RECT c = Cell(v, 1);
    // At 144, cell 1 starts after the margin of 29 and cell 0's 90 pixels, at (119, 39), and is 90
    // by 72.
    ASSERT_TRUE(RectIs(c, RECT{119, 39, 209, 111}));

    // The hover frame is three pixels wide at 150 %.
    v->mHoverIndex = 1;
    Paint(v);
    // Offsets 0 to 2 from each edge are the grey frame and offset 3 is the white inside. Right and
    // bottom are exclusive, so right - 3 is the frame's third pixel. One pixel outside the cell is
    // background.
    EXPECT_EQ(mSurface.At(c.left, c.top), kGrey);
    EXPECT_EQ(mSurface.At(c.left + 2, c.top + 2), kGrey);
    EXPECT_EQ(mSurface.At(c.left + 3, c.top + 3), kWhite);
    EXPECT_EQ(mSurface.At(c.right - 3, c.bottom - 3), kGrey);
    EXPECT_EQ(mSurface.At(c.right - 4, c.bottom - 4), kWhite);
    EXPECT_EQ(mSurface.At(c.right, c.top + 5), kBack);
    EXPECT_EQ(mSurface.At(c.left - 1, c.top + 5), kBack);

    // The marker is nine pixels wide, left of the cell or of its right edge.
    int source = 0;
    // Sets up a shortcut drag with the left button held, the state under which the marker is
    // checked.
    mDrag.SetSource(&source);
    mDrag.SetType(DragTypes::LinkItem);
    mLeftDown = true;
    for (bool after : {false, true}) {
        SCOPED_TRACE(after);
        v->mIsInsertAfter = after;
        Paint(v);
        const int edge = after ? c.right : c.left;
        // The marker covers 9 by 72 pixels ending at the cell's left edge, or at its right edge
        // when inserting after. The grey count over the whole surface equals that area, so nothing
        // else is drawn grey.
        EXPECT_EQ(mSurface.Count(RECT{edge - 9, c.top, edge, c.bottom}, kGrey), 9 * 72);
        EXPECT_EQ(mSurface.Count(RECT{0, 0, 700, 500}, kGrey), 9 * 72) << "one marker, nothing else grey";
    }
    // Clears the drag state set up above.
    mDrag.Reset();
}

TEST_F(ScaledView, AGroupBeyondASmallerPanelIsShownInsideAndComesBackWhenItGrows)
{
    mPanel.SetScale(DpiScale(144));
    // At 144 this panel is 600 by 400 units, so a group stored at x 800 lies beyond it.
    mPanel.SetRect(RECT{0, 0, 900, 600}); // 600 by 400 units
    LinkGroupView* v = MakeGroup(800, 48, 2, true, false, {L"A"});
    // 2 cells of 90 and margins of 29: 238 wide, its right edge at the panel's.
    EXPECT_TRUE(RectIs(v->GetRect(), RECT{662, 72, 900, 72 + 39 + 72 + 32}));
    // Only the shown place moves and X stays 800. Hit tests and cell lookups use the shown place,
    // with cell 0 at (662 + 29, 72 + 39).
    EXPECT_EQ(v->mModel->mSettings.X, 800);
    EXPECT_EQ(mPanel.HitTest(700, 100), static_cast<IElementView*>(v));
    EXPECT_EQ(v->GetLinkIndexByPos(POINT{662 + 29, 72 + 39}), 0);

    // Changes of the items lay the group out again, still inside, and store nothing.
    v->Refresh();
    // After a refresh the group is still pulled inside, and the file still holds 800.
    EXPECT_EQ(v->GetRect().left, 662);
    EXPECT_EQ(v->mModel->mSettings.X, 800);
    EXPECT_EQ(SavedInt(v->mModel, L"X"), 800);

    mPanel.SetRect(RECT{0, 0, 1920, 1200});
    // In a panel of 1280 by 800 units the stored place fits, so 800 units show at 1200, 238 wide
    // and 143 high.
    mPanel.UpdateLayout();
    EXPECT_TRUE(RectIs(v->GetRect(), RECT{1200, 72, 1438, 215}));

    // Higher than the panel: its top at the panel's top.
    mPanel.SetRect(RECT{0, 0, 1920, 100});
    // The group is 143 pixels high, more than the 100-pixel panel, so its top goes to 0 while Y
    // stays 48.
    EXPECT_EQ(v->GetRect().top, 0);
    EXPECT_EQ(v->mModel->mSettings.Y, 48);
}

TEST_F(ScaledView, AUserMoveAt144StoresSnappedUnitsFromWhereTheGroupIsShown)
{
    mPanel.SetScale(DpiScale(144));
    LinkGroupView* v = MakeGroup(96, 48, 5, true, false, {L"A"});
    ASSERT_EQ(v->GetRect().left, 144);
    // The group is picked up at (200, 80), inside its move band, which ends at 117 at 144. The two
    // mouse moves add up to (+13, +21) pixels.
    Drag(POINT{200, 80}, {POINT{205, 90}, POINT{213, 101}}); // by (+13, +21) pixels
    // The group keeps its 508 by 143 size and lands at (156, 84), the snapped place (104, 56) in
    // units, which the file now holds too.
    EXPECT_TRUE(RectIs(v->GetRect(), RECT{156, 84, 156 + 508, 84 + 143}));
    EXPECT_EQ(v->mModel->mSettings.X, 104);
    EXPECT_EQ(v->mModel->mSettings.Y, 56);
    EXPECT_EQ(SavedInt(v->mModel, L"X"), 104);
    EXPECT_EQ(SavedInt(v->mModel, L"Y"), 56);

    // A group shown pulled inside moves from where it is shown.
    LinkGroupView* w = MakeGroup(800, 240, 2, true, false, {L"B"});
    // This group is made at (800, 240) units and then pulled inside a 900 by 600 panel, so it is
    // shown at 662 rather than 1200.
    mPanel.SetRect(RECT{0, 0, 900, 600});
    ASSERT_EQ(w->GetRect().left, 662);
    Drag(POINT{700, 370}, {POINT{700, 382}}); // by (0, +12): one step of the grid down
    EXPECT_EQ(w->GetRect().left, 660);        // 662 is 441 units, snapped to 440
    EXPECT_EQ(w->GetRect().top, 372);
    // The stored X comes from the shown place, 440, not from the 800 it held. Y is 360 + 12 = 372
    // pixels, which is 248 units.
    EXPECT_EQ(w->mModel->mSettings.X, 440);
    EXPECT_EQ(w->mModel->mSettings.Y, 248);
    EXPECT_EQ(SavedInt(w->mModel, L"X"), 440);
}

TEST_F(ScaledView, AUserResizeAt144SnapsToTheScaledGridAndKeepsThePlace)
{
    mPanel.SetScale(DpiScale(144));
    LinkGroupView* v = MakeGroup(96, 48, 5, true, false, {L"A", L"B", L"C", L"D", L"E", L"F", L"G"});
    ASSERT_TRUE(RectIs(v->GetRect(), RECT{144, 72, 652, 287}));
    mLeftDown = true;
    // (647, 282) lies in the resize corner, which runs from (623, 258) to the group's last pixel
    // at 144.
    mPanel.BeginDrag(POINT{647, 282});
    ASSERT_EQ(v->mDragMode, LinkGroupView::DragMode::Resize);
    // While dragging, the right and bottom edges follow the pointer snapped to 8 units, which is
    // 12 pixels at 144.
    mPanel.DragMove(DragRecord{POINT{552, 252}, nullptr}); // by (-95, -30)
    EXPECT_TRUE(RectIs(v->GetRect(), RECT{144, 72, 552, 252}));
    mLeftDown = false;
    // Ending the drag fits the size to the grid. 408 pixels less two margins of 29 leave 350, room
    // for three cells of 90, so the seven items take three rows.
    mPanel.EndDrag(DragRecord{POINT{552, 252}, nullptr});
    mDrag.Reset();
    // 408 pixels hold three cells of 90: the group takes the exact size of that grid.
    EXPECT_TRUE(RectIs(v->GetRect(), RECT{144, 72, 144 + 29 + 270 + 29, 72 + 39 + 3 * 72 + 32}));
    EXPECT_EQ(v->mModel->mSettings.Column, 3);
    EXPECT_EQ(SavedInt(v->mModel, L"Column"), 3);
    // The resize changes only Column; the stored place stays (96, 48).
    EXPECT_EQ(SavedInt(v->mModel, L"X"), 96);
    EXPECT_EQ(SavedInt(v->mModel, L"Y"), 48);
}

TEST_F(ScaledView, ADraggedShortcutsIconIsScaled)
{
    mPanel.SetScale(DpiScale(144));
    LinkGroupView* v = MakeGroup(0, 0, 5, true, false, {L"A", L"B"});
    mLeftDown = true;
    // (60, 60) is inside cell 0, so the press starts a shortcut drag rather than a move.
    mPanel.BeginDrag(POINT{60, 60}); // cell 0 is (29, 39) to (119, 111)
    EXPECT_EQ(mDrag.GetType(), DragTypes::LinkItem);
    // The drag image is the 48-pixel Large icon size at 144.
    EXPECT_EQ(mDrag.GetSize().cx, 48);
    EXPECT_EQ(mDrag.GetSize().cy, 48);
    EXPECT_EQ(v->mDraggedIndex, 0);
    mLeftDown = false;
    mDrag.Reset();
}

TEST_F(ScaledView, ANewGroupKeepsTheCascadedPlaceItIsGiven)
{
    // What the panel window does for a new group: the view is made (at 96 DPI until the
    // panel lays it out), moved by the cascade step and added.
    mPanel.SetScale(DpiScale(144));
    LinkGroupModel* g = AddGroup(L"new", 0, 0, 5, true, false, {});
    auto view = std::make_unique<LinkGroupView>();
    LinkGroupView* v = view.get();
    v->mModel = g;
    // LoadModel gives the view its rectangle from the model before the panel has applied its
    // scale.
    v->LoadModel();
    v->SetDragDropManager(&mDrag);
    mViews.push_back(std::move(view));
    // The cascade step of 24 is added to that rectangle before the panel lays it out.
    v->SetRect(GroupGeometry::Offset(v->GetRect(), 24, 24));
    mPanel.mChildren.push_back(v);
    mPanel.UpdateLayout();
    // The layout takes the 24 as the stored place in units and shows it at 36 pixels, which is 24
    // x 1.5.
    EXPECT_EQ(g->mSettings.X, 24);
    EXPECT_EQ(g->mSettings.Y, 24);
    EXPECT_EQ(v->GetRect().left, 36);
    EXPECT_EQ(v->GetRect().top, 36);
}
