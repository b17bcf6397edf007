/*
 * Drives the panel and its group views through pointer gestures and shell drops on a ViewFixture.
 * The tests check both the rectangles on screen and what lands on disk: settings.txt for a group's
 * position and columns, config.txt for its shortcut order, and the .lnk files themselves. A manual
 * drag sets the left-button flag, calls BeginDrag, then DragMove, then EndDrag, and then resets
 * the shared drag state. The recorder mRec collects invalidations, repaints, launches and event
 * strings for comparison. Press points come from the same cell, band and corner arithmetic as the
 * layout tests.
 */
#include "ViewTestSupport.h"

#include "forms/IniFile.h"

#include <filesystem>

using ViewTest::ViewFixture;
using NameList = std::vector<std::wstring>;

namespace {

// Reads the value as it is saved on disk rather than the in-memory settings, from the Rect section
// of the group's settings.txt; -9999 is the fallback passed in, so a missing key shows as that.
int SavedInt(const LinkGroupModel* group, const wchar_t* key)
{
    Forms::IniFile settings(group->mPath + L"\\settings.txt");
    return settings.ReadInteger(L"Rect", key, -9999);
}

// A Large group at (100, 50), five columns, items A, B, C: cells start at (119, 76) and
// are 60 by 48; the content rectangle is (105, 57, 433, 138).
constexpr POINT kOnA{150, 100};
// C is the third cell, x 239–298, whose halves split at 269, so 280 asks for "after C".
constexpr POINT kRightHalfOfC{280, 100};
// B spans x 179–238; 190 lies left of its split at 209, so it means "before B".
constexpr POINT kLeftHalfOfB{190, 100};
// Inside the content rect, which starts at 105, but left of the first cell at 119, so it maps to
// the place after the last item.
constexpr POINT kMargin{110, 100};
// Inside the group, whose left is 100, but outside the content rect, in the 5-pixel frame.
constexpr POINT kFrame{102, 100};
// Outside every group these tests create.
constexpr POINT kEmptySpace{900, 600};

} // namespace

class GroupDrag : public ViewFixture
{};

TEST_F(GroupDrag, MoveByTheTopBandSnapsAndSavesOnRelease)
{
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A"});
    LinkGroupView* v = AddView(g);

    // The button is marked down before the press and stays down across DragMove; the test expects
    // nothing to be saved while it is held.
    mLeftDown = true;
    // (150, 60) is 10 pixels into the 30-pixel top band, so the press starts a group drag in Move
    // mode.
    mPanel.BeginDrag(POINT{150, 60});
    EXPECT_EQ(mDrag.GetType(), DragTypes::LinkGroup);
    EXPECT_EQ(v->mDragMode, LinkGroupView::DragMode::Move);
    // The offset (13, 21) from the press gives left 113 and top 71, which snap to 112 and 64; the
    // width 338 is kept.
    mPanel.DragMove(DragRecord{POINT{163, 81}, nullptr});
    const RECT r = v->GetRect();
    EXPECT_EQ(r.left, 112); // 113 snaps to 112
    EXPECT_EQ(r.top, 64);   // 71 snaps to 64
    EXPECT_EQ(r.right - r.left, 338);
    EXPECT_EQ(g->mSettings.X, 112);
    EXPECT_EQ(SavedInt(g, L"X"), 100) << "nothing is saved while the button is held";
    EXPECT_GT(mRec.invalidations, 0);
    EXPECT_GT(mRec.updates, 0);

    // Releasing writes the snapped position to settings.txt; mDrag.Reset clears the shared drag
    // state so the test ends idle.
    mLeftDown = false;
    mPanel.EndDrag(DragRecord{POINT{163, 81}, nullptr});
    mDrag.Reset();
    EXPECT_EQ(SavedInt(g, L"X"), 112);
    EXPECT_EQ(SavedInt(g, L"Y"), 64);
    EXPECT_FALSE(mDrag.IsActive());
}

TEST_F(GroupDrag, MoveIntoNegativeSpaceKeepsThePosition)
{
    LinkGroupModel* g = AddGroup(L"g", 0, 0, 1, true, false, {});
    LinkGroupView* v = AddView(g);
    // From (20, 10) to (7, −11) is an offset of (−13, −21); snapping toward zero gives (−8, −16),
    // and the negative coordinates are saved as they are.
    Drag(POINT{20, 10}, {POINT{7, -11}}); // (-13, -21)
    EXPECT_EQ(v->GetRect().left, -8);
    EXPECT_EQ(v->GetRect().top, -16);
    EXPECT_EQ(SavedInt(g, L"X"), -8);
    EXPECT_EQ(SavedInt(g, L"Y"), -16);
}

TEST_F(GroupDrag, ResizeByTheCornerSnapsToItsGridAndSavesTheColumns)
{
    LinkGroupModel* g = AddGroup(L"g", 0, 0, 5, true, false, {L"A", L"B", L"C", L"D"});
    LinkGroupView* v = AddView(g);
    // Five columns of 60 plus 38 give 338, and four items fit one row, so the height is 48 + 47 =
    // 95.
    ASSERT_EQ(v->GetRect().right, 338);
    ASSERT_EQ(v->GetRect().bottom, 95); // one row of five columns

    mLeftDown = true;
    // (330, 90) lies within the last 19 pixels of both edges, so the press resizes.
    mPanel.BeginDrag(POINT{330, 90});
    EXPECT_EQ(v->mDragMode, LinkGroupView::DragMode::Resize);
    // Moving the pointer 75 left puts the right edge at 263, which snaps to 256; the bottom 95
    // snaps to 88.
    mPanel.DragMove(DragRecord{POINT{255, 90}, nullptr}); // the right edge would be at 263
    EXPECT_EQ(v->GetRect().right, 256);
    EXPECT_EQ(v->GetRect().bottom, 88);
    // The items already flow into three columns while the button is held.
    EXPECT_EQ(v->mItemRects[3].top, 48);
    EXPECT_EQ(v->mItemRects[3].left, 0);
    // The column count in the file changes only on release.
    EXPECT_EQ(SavedInt(g, L"Column"), 5);

    mLeftDown = false;
    mPanel.EndDrag(DragRecord{POINT{255, 90}, nullptr});
    mDrag.Reset();
    // On release the rect takes the preferred size for the grid its width allowed: (256 − 38) / 60
    // = 3 columns, so it is 218 wide and 143 tall. The column setting 3 is written, and the
    // position stays.
    const RECT r = v->GetRect();
    EXPECT_EQ(r.right - r.left, 3 * 60 + 38); // 218
    EXPECT_EQ(r.bottom - r.top, 2 * 48 + 47); // four items need two rows of three
    EXPECT_EQ(v->mColumnCount, 3);
    EXPECT_EQ(v->mRowCount, 2);
    EXPECT_EQ(SavedInt(g, L"Column"), 3);
    EXPECT_EQ(SavedInt(g, L"X"), 0);
}

TEST_F(GroupDrag, WhatAPressStartsDependsOnWhereItLands)
{
    struct Case
    {
        const char* what;
        POINT press;
        const char* type;
        LinkGroupView::DragMode mode;
        int index;
    };
    // The group is (100, 50, 438, 145), since three items fit one row. y 79 is still in the top
    // band and y 80 is on item A; (430, 140) falls in the corner x ≥ 419, y ≥ 126; (360, 100) is
    // the empty fifth cell. A press that starts nothing leaves the drag type empty and the mode
    // reading Item, even right after the resize case.
    const Case cases[] = {
        {"29 pixels below the top moves", {130, 79}, DragTypes::LinkGroup, LinkGroupView::DragMode::Move, -1},
        {"30 pixels below, on an item, drags it",
         {130, 80},
         DragTypes::LinkItem,
         LinkGroupView::DragMode::Item,
         0},
        {"on item C", {250, 100}, DragTypes::LinkItem, LinkGroupView::DragMode::Item, 2},
        {"bottom-right corner resizes",
         {430, 140},
         DragTypes::LinkGroup,
         LinkGroupView::DragMode::Resize,
         -1},
        {"the margin starts nothing", {110, 100}, "", LinkGroupView::DragMode::Item, -1},
        {"empty cell starts nothing", {360, 100}, "", LinkGroupView::DragMode::Item, -1},
    };
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A", L"B", L"C"});
    LinkGroupView* v = AddView(g);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset before each press so the type, the active flag and the dragged index reflect only
        // this case.
        mDrag.Reset();
        v->mDraggedIndex = -1;
        mPanel.BeginDrag(c.press);
        EXPECT_EQ(mDrag.GetType(), c.type);
        EXPECT_EQ(mDrag.IsActive(), std::string(c.type) != "");
        EXPECT_EQ(v->mDragMode, c.mode);
        EXPECT_EQ(v->mDraggedIndex, c.index);
        // An item drag carries the item's path, a 32-pixel drag image, the press point and the
        // view as its source.
        if (c.index >= 0) {
            EXPECT_EQ(v->mDraggedPath, g->mLinks[c.index]->GetPath());
            EXPECT_EQ(mDrag.GetSize().cx, 32);
            EXPECT_EQ(mDrag.GetPoint().x, c.press.x);
            EXPECT_EQ(mDrag.GetSource(), static_cast<void*>(v));
        }
    }
    mDrag.Reset();
}

TEST_F(GroupDrag, DragStartedOnNothingMovesNothing)
{
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A", L"B"});
    LinkGroupView* v = AddView(g);
    // A press on the margin starts no drag, so the later moves neither move the group nor reorder
    // its items.
    Drag(kMargin, {POINT{300, 300}, POINT{700, 500}});
    EXPECT_EQ(v->GetRect().left, 100);
    EXPECT_EQ(Names(g), (NameList{L"A.lnk", L"B.lnk"}));
}

class Reorder : public ViewFixture
{};

TEST_F(Reorder, DraggingWithinTheGroupMovesToTheMarkedPlace)
{
    struct Case
    {
        const char* what;
        POINT from, to;
        NameList expected;
    };
    // A release on an item's right half inserts after it, and on its left half before it, so
    // dropping A just before B leaves the order as it was. The margin and the frame both send the
    // item to the end.
    const Case cases[] = {
        {"A onto the right half of C", kOnA, kRightHalfOfC, {L"B.lnk", L"C.lnk", L"A.lnk"}},
        {"A onto the left half of B stays", kOnA, kLeftHalfOfB, {L"A.lnk", L"B.lnk", L"C.lnk"}},
        {"C onto the left half of A", {250, 100}, {125, 100}, {L"C.lnk", L"A.lnk", L"B.lnk"}},
        {"A onto the margin goes last", kOnA, kMargin, {L"B.lnk", L"C.lnk", L"A.lnk"}},
        {"B onto the frame goes last", {190, 100}, kFrame, {L"A.lnk", L"C.lnk", L"B.lnk"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // As the panel window removes a group view: the panel forgets it first.
        for (auto& view : mViews)
            mPanel.RemoveGroupView(view.get());
        mViews.clear();
        // Each case names its group after its index in the table, so its folder doesn't clash with
        // those of earlier cases.
        const std::wstring name = L"g" + std::to_wstring(&c - cases);
        LinkGroupModel* g = AddGroup(name, 100, 50, 5, true, false, {L"A", L"B", L"C"});
        AddView(g);
        // config.txt is written again even when the order stays.
        std::filesystem::remove(g->mPath + L"\\config.txt");
        Drag(c.from, {c.to});
        EXPECT_EQ(Names(g), c.expected);
        EXPECT_EQ(ConfigNames(g), c.expected);
        // The group is removed from the model so the next case starts with only its own.
        mModel.RemoveGroup(g);
    }
}

class MoveBetweenGroups : public ViewFixture
{};

TEST_F(MoveBetweenGroups, OntoTheMarginAppendsUnderAFreeCopyName)
{
    LinkGroupModel* source = AddGroup(L"src", 100, 50, 5, true, false, {L"Notes", L"X"});
    LinkGroupModel* target = AddGroup(L"dst", 600, 50, 5, true, false, {L"Notes"});
    AddView(source);
    LinkGroupView* tv = AddView(target);
    const POINT targetMargin{610, 100};
    // The target's margin maps to index 1, the place after its single item.
    ASSERT_EQ(tv->GetLinkIndexByPos(targetMargin), 1);

    // The pointer passes over empty space at (400, 100) before it reaches the target.
    Drag(kOnA, {POINT{400, 100}, targetMargin});

    // The target already holds Notes, so the moved shortcut takes the first free copy name and is
    // listed last both in the folder and in config.txt. The source loses the file and its config
    // entry.
    EXPECT_EQ(Names(target), (NameList{L"Notes.lnk", L"Notes copy0.lnk"}));
    EXPECT_EQ(ConfigNames(target), (NameList{L"Notes.lnk", L"Notes copy0.lnk"}));
    EXPECT_TRUE(FileExists(target->mPath + L"\\Notes copy0.lnk"));
    EXPECT_EQ(Names(source), (NameList{L"X.lnk"}));
    EXPECT_EQ(ConfigNames(source), (NameList{L"X.lnk"}));
    EXPECT_FALSE(FileExists(source->mPath + L"\\Notes.lnk"));
    // Both views were reloaded: their cells follow the new item counts.
    EXPECT_EQ(tv->mItemRects.size(), 2u);
    EXPECT_EQ(mViews[0]->mItemRects.size(), 1u);
}

TEST_F(MoveBetweenGroups, AFailedCopyLosesNothing)
{
    LinkGroupModel* source = AddGroup(L"src", 100, 50, 5, true, false, {L"Notes"});
    LinkGroupModel* target = AddGroup(L"dst", 600, 50, 5, true, false, {});
    AddView(source);
    AddView(target);
    // The target folder vanished: the copy there cannot succeed.
    std::filesystem::remove_all(target->mPath);

    // The release is on the target's margin; since the copy fails, the source keeps its shortcut
    // on disk and in the model, and the target stays empty.
    Drag(kOnA, {POINT{610, 100}});

    EXPECT_EQ(Names(source), (NameList{L"Notes.lnk"}));
    EXPECT_TRUE(FileExists(source->mPath + L"\\Notes.lnk"));
    EXPECT_TRUE(target->mLinks.empty());
}

TEST_F(MoveBetweenGroups, ReleaseOverEmptySpaceChangesNothing)
{
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A", L"B", L"C"});
    AddView(g);
    // A release outside every group ends the drag without any file or order change.
    Drag(kOnA, {POINT{500, 400}, kEmptySpace});
    EXPECT_EQ(Names(g), (NameList{L"A.lnk", L"B.lnk", L"C.lnk"}));
    EXPECT_EQ(ConfigNames(g), (NameList{L"A.lnk", L"B.lnk", L"C.lnk"}));
    EXPECT_TRUE(FileExists(g->mPath + L"\\A.lnk"));
}

class ShellDrop : public ViewFixture
{};

TEST_F(ShellDrop, DropOnAGroupInsertsAtTheMarkedPlaceAndOnEmptySpaceAddsNothing)
{
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A", L"B", L"C"});
    LinkGroupView* v = AddView(g);
    const std::wstring dropped = MakeLooseLink(L"Dropped");

    // Dropping outside every group adds nothing to g.
    mPanel.DropLink(dropped, kEmptySpace);
    EXPECT_EQ(Names(g).size(), 3u);

    const int repaintsBefore = mRec.repaints;
    // kLeftHalfOfB places the new link before B, at index 1; the view lays out four cells and
    // repaints.
    mPanel.DropLink(dropped, kLeftHalfOfB);
    EXPECT_EQ(Names(g), (NameList{L"A.lnk", L"Dropped.lnk", L"B.lnk", L"C.lnk"}));
    EXPECT_EQ(ConfigNames(g), Names(g));
    EXPECT_TRUE(FileExists(dropped)) << "the dropped file is copied, not moved";
    EXPECT_EQ(v->mItemRects.size(), 4u);
    EXPECT_GT(mRec.repaints, repaintsBefore);

    // The same name again gets the first free copy name.
    mPanel.DropLink(dropped, kMargin);
    EXPECT_EQ(Names(g).back(), L"Dropped copy0.lnk");
}

class PointerAndMenus : public ViewFixture
{};

TEST_F(PointerAndMenus, TheMenuFollowsThePlace)
{
    struct Case
    {
        const char* what;
        POINT p;
        std::wstring event;
    };
    // An item point names the item index and the point. The band, the margin and the frame all
    // give the group menu with the group's name. A point outside every group gives the panel menu.
    const Case cases[] = {
        {"item", kOnA, L"item menu 0 150,100"},
        {"item C", {250, 120}, L"item menu 2 250,120"},
        {"top band", {150, 55}, L"group menu g 150,55"},
        {"margin", kMargin, L"group menu g 110,100"},
        {"frame", kFrame, L"group menu g 102,100"},
        {"empty panel space", kEmptySpace, L"panel menu 900,600"},
    };
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A", L"B", L"C"});
    AddView(g);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so each menu request must yield exactly one event.
        mRec.events.clear();
        mPanel.ShowContextMenu(c.p.x, c.p.y);
        EXPECT_EQ(mRec.events, (NameList{c.event}));
    }
}

TEST_F(PointerAndMenus, AClickLaunchesOnlyTheHoveredItem)
{
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A", L"B"});
    AddView(g);

    // A click launches only the item the pointer last hovered over; without a hover nothing
    // starts.
    Click(kOnA); // never hovered
    EXPECT_TRUE(mRec.launches.empty());

    Hover(kOnA);
    Click(kOnA);
    ASSERT_EQ(mRec.launches.size(), 1u);
    // The launch uses the item's path with an empty verb.
    EXPECT_EQ(mRec.launches[0].File, g->mLinks[0]->GetPath());
    EXPECT_EQ(mRec.launches[0].Verb, L"");

    // After the pointer leaves the group, neither a click on A nor a click on the margin launches
    // anything, so the count stays 1.
    Hover(kEmptySpace); // the pointer leaves the group
    Click(kOnA);
    Hover(kMargin);
    Click(kMargin);
    EXPECT_EQ(mRec.launches.size(), 1u);
}

TEST_F(PointerAndMenus, TooltipsFollowTheHoveredItemAndItsSwitch)
{
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A", L"B"});
    LinkGroupView* v = AddView(g);
    // B's tooltip switch is turned off, so hovering B shows no tip.
    g->mLinks[1]->mIsShowingToolTip = false;

    // The pointer reaches an item through the group's frame.
    Hover(kFrame);
    // The frame is inside the group but on no item, which reads as −1; −2 marks a pointer outside
    // the group.
    EXPECT_EQ(v->mHoverIndex, -1);
    Hover(kOnA);
    EXPECT_EQ(v->mHoverIndex, 0);
    Hover(POINT{151, 101}); // same item: nothing new
    Hover(kLeftHalfOfB);
    Hover(kMargin); // leaves a shown tooltip alone
    // The margin maps to the item count, 2.
    EXPECT_EQ(v->mHoverIndex, 2);
    Hover(kEmptySpace);
    EXPECT_EQ(v->mHoverIndex, -2);
    // The tooltip shows the item's display name as the model gives it.
    const std::wstring nameA = g->mLinks[0]->GetDisplayName();
    EXPECT_FALSE(nameA.empty());
    // Only A's tip appears, at x 119 (group left 100 + 5 + 14 + A's left 0) and y 15. Hovering A
    // again adds nothing, and the two later hides follow without any tip for B.
    EXPECT_EQ(mRec.events, (NameList{L"tip " + nameA + L" 119,15", L"hide tip", L"hide tip"}));
}

TEST_F(PointerAndMenus, HoverMovesBetweenOverlappingGroupsToTheUpperOne)
{
    LinkGroupModel* lower = AddGroup(L"lower", 100, 50, 5, true, false, {L"A"});
    LinkGroupModel* upper = AddGroup(L"upper", 200, 50, 5, true, false, {L"B"});
    LinkGroupView* lv = AddView(lower);
    LinkGroupView* uv = AddView(upper);
    Hover(kOnA);
    EXPECT_EQ(mPanel.mHoverChild, lv);
    // (230, 100) lies in both groups; the view added later is hit first, and the lower view's
    // hover index goes back to −2.
    Hover(POINT{230, 100}); // inside both: the later child is on top
    EXPECT_EQ(mPanel.mHoverChild, uv);
    EXPECT_EQ(lv->mHoverIndex, -2);
    EXPECT_EQ(uv->mHoverIndex, 0);

    // BringGroupToFront moves the view under the point to the end of mChildren, which makes it win
    // the hit test in the overlap. On empty space it returns null and leaves the order alone, and
    // HitTest answers the panel itself.
    EXPECT_EQ(mPanel.BringGroupToFront(150, 60), lv);
    EXPECT_EQ(mPanel.mChildren.back(), lv);
    EXPECT_EQ(mPanel.HitTest(230, 100), lv);
    EXPECT_EQ(mPanel.BringGroupToFront(900, 600), nullptr);
    EXPECT_EQ(mPanel.mChildren.back(), lv);
    EXPECT_EQ(mPanel.HitTest(900, 600), &mPanel);
}

TEST_F(PointerAndMenus, UpdateLayoutKeepsPositionsAndRemoveForgetsTheView)
{
    // Not large, with the title flag, so the style is Small: two 120-wide columns plus 38, and
    // three items in two 24-high rows plus 47. The negative left is kept.
    LinkGroupModel* a = AddGroup(L"a", -24, 40, 2, false, true, {L"A", L"B", L"C"});
    LinkGroupView* av = AddView(a);
    EXPECT_EQ(av->GetRect().left, -24);
    EXPECT_EQ(av->GetRect().top, 40);
    EXPECT_EQ(av->GetRect().right, -24 + 2 * 120 + 38);
    EXPECT_EQ(av->GetRect().bottom, 40 + 2 * 24 + 47);
    Hover(POINT{0, 80});
    ASSERT_EQ(mPanel.mHoverChild, av);
    // Removing the hovered view also clears the panel's hover child, so the panel no longer points
    // at it.
    mPanel.RemoveGroupView(av);
    EXPECT_TRUE(mPanel.mChildren.empty());
    EXPECT_EQ(mPanel.mHoverChild, nullptr);
}

TEST_F(PointerAndMenus, DeleteLinkRemovesTheFileAndShrinksTheGroup)
{
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 1, true, false, {L"A", L"B"});
    LinkGroupView* v = AddView(g);
    // One column and two items give 2 × 48 + 47 = 143; after A is deleted the group shrinks to one
    // row, 95.
    EXPECT_EQ(v->GetRect().bottom - v->GetRect().top, 2 * 48 + 47);
    const std::wstring path = g->mLinks[0]->GetPath();
    v->DeleteLink(0);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(Names(g), (NameList{L"B.lnk"}));
    EXPECT_EQ(v->GetRect().bottom - v->GetRect().top, 48 + 47);
}

class WriteThrough : public ViewFixture
{
protected:
    // One fixed FILETIME far in the past; Age and Rewritten compare against this same value.
    static FILETIME Old()
    {
        SYSTEMTIME st{2001, 1, 0, 1, 0, 0, 0, 0};
        FILETIME ft{};
        ::SystemTimeToFileTime(&st, &ft);
        return ft;
    }
    // Puts both files of the group far in the past, so that any rewrite shows.
    static void Age(const LinkGroupModel* g)
    {
        for (const wchar_t* name : {L"\\settings.txt", L"\\config.txt"}) {
            // Opens the existing file with only write-attribute access, so its last-write time can
            // be set without touching its contents; a missing file fails the assertion.
            Orvel::Common::UniqueFile file(::CreateFileW((g->mPath + name).c_str(), FILE_WRITE_ATTRIBUTES,
                                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                                         nullptr));
            ASSERT_TRUE(file);
            const FILETIME old = Old();
            ASSERT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &old));
        }
    }
    static bool Rewritten(const LinkGroupModel* g, const wchar_t* name)
    {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // A file whose attributes can't be read any more counts as rewritten.
        if (!::GetFileAttributesExW((g->mPath + name).c_str(), GetFileExInfoStandard, &data))
            return true;
        const FILETIME old = Old();
        // Any last-write time other than the aged one means the file was written.
        return ::CompareFileTime(&data.ftLastWriteTime, &old) != 0;
    }
};

TEST_F(WriteThrough, EachGestureWritesOnlyItsOwnFile)
{
    struct Case
    {
        const char* what;
        POINT from;
        std::vector<POINT> via;
        bool settings;
        bool config;
    };
    // The group is (100, 50, 438, 145): the move presses in the top band, the resize in the
    // corner, and the reorder drags A past C. Only the move and the resize touch settings.txt, and
    // only the reorder touches config.txt. Hovering, clicking, menus and a drag from the margin
    // write neither.
    const Case cases[] = {
        {"hover, click and menus write nothing", {0, 0}, {}, false, false},
        {"a group move writes the settings", {150, 60}, {POINT{170, 90}}, true, false},
        {"a resize writes the settings", {430, 140}, {POINT{300, 140}}, true, false},
        {"a reorder writes the shortcut list", kOnA, {kRightHalfOfC}, false, true},
        {"a drag started on the margin writes nothing", kMargin, {POINT{300, 300}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& view : mViews)
            mPanel.RemoveGroupView(view.get());
        mViews.clear();
        LinkGroupModel* g =
            AddGroup(L"g" + std::to_wstring(&c - cases), 100, 50, 5, true, false, {L"A", L"B", L"C"});
        AddView(g);
        // Aged after AddView, so the writes made while the group and its view were created don't
        // count.
        Age(g);
        // A case with no waypoints runs the hover, click and menu actions instead of a drag.
        if (c.via.empty()) {
            Hover(kOnA);
            Click(kOnA);
            mPanel.ShowContextMenu(kOnA.x, kOnA.y);
            mPanel.ShowContextMenu(kMargin.x, kMargin.y);
            Hover(kEmptySpace);
        } else {
            Drag(c.from, c.via);
        }
        EXPECT_EQ(Rewritten(g, L"\\settings.txt"), c.settings);
        EXPECT_EQ(Rewritten(g, L"\\config.txt"), c.config);
        mModel.RemoveGroup(g);
    }
}
