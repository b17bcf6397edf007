// A drag from the shell over a group ends in the views when it leaves the panel, is
// cancelled or drops: the group forgets the marked place and asks to be repainted, so no
// insertion marker or highlight stays on the screen.

#include "DibSurface.h"
#include "ViewTestSupport.h"

#include "views/GroupGeometry.h"

using ViewTest::ViewFixture;

namespace {

const COLORREF kGrey = RGB(128, 128, 128);

// A Large group at (100, 50), five columns, items A, B, C; (190, 100) lies on B's left half.
constexpr POINT kLeftHalfOfB{190, 100};

class ShellDragMarker : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        mGroup = AddGroup(L"g", 100, 50, 5, true, false, {L"A", L"B", L"C"});
        mView = AddView(mGroup);
        mDropped = MakeLooseLink(L"Dropped");
    }

    // The shell's drag enters the panel with the button down and moves onto B's left half.
    void DragOntoB()
    {
        mLeftDown = true;
        mDrag.SetSource(&mShellData);
        mDrag.SetType(DragTypes::ShellItem);
        mPanel.DragMove(DragRecord{kLeftHalfOfB, nullptr});
    }

    // Grey pixels where the marker before the item at `index` shows, and at the corner of
    // that item's cell, where a hover highlight's frame would show.
    int GreyAt(int index)
    {
        mSurface.Fill(RGB(0, 0, 0));
        mView->Paint(mSurface.dc(), RECT{0, 0, mSurface.width(), mSurface.height()});
        const RECT cell =
            GroupGeometry::PaintCellRect(mView->GetRect(), mView->mItemRects[index],
                                         GroupGeometry::CellSize{mView->mCellWidth, mView->mCellHeight});
        const RECT marker = GroupGeometry::MarkerRect(GroupGeometry::Metrics{}, cell, false);
        return mSurface.Count(marker, kGrey) +
               mSurface.Count(RECT{cell.left, cell.top, cell.left + 2, cell.top + 2}, kGrey);
    }

    LinkGroupModel* mGroup = nullptr;
    LinkGroupView* mView = nullptr;
    std::wstring mDropped;
    int mShellData = 0;
    DibSurface mSurface{600, 300};
};

} // namespace

TEST_F(ShellDragMarker, LeavingCancellingOrDroppingClearsTheMarkerAndRepaints)
{
    struct Case
    {
        const char* what;
        bool drops;
        bool buttonDownAfter; // a cancel by key leaves the button down
    };
    const Case cases[] = {
        {"the drag leaves the panel", false, true},
        {"the drag is cancelled and the button released", false, false},
        {"the file is dropped on B", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragOntoB();
        ASSERT_EQ(mView->mHoverIndex, 1);
        ASSERT_EQ(GreyAt(1), 6 * 48) << "the marker shows before B during the drag";

        const int repaints = mRec.repaints;
        if (c.drops)
            mPanel.DropLink(mDropped, kLeftHalfOfB);
        mLeftDown = c.buttonDownAfter;
        // The drop target ends the drag in the views while the holder still names it.
        mPanel.EndDrag(DragRecord{POINT{0, 0}, nullptr});
        EXPECT_EQ(mView->mHoverIndex, -2);
        EXPECT_GT(mRec.repaints, repaints) << "the group asks for the repaint itself";
        for (int i = 0; i < static_cast<int>(mView->mItemRects.size()); ++i)
            EXPECT_EQ(GreyAt(i), 0) << "no marker or highlight at item " << i
                                    << " while the holder still says so";
        mDrag.Reset();
        for (int i = 0; i < static_cast<int>(mView->mItemRects.size()); ++i)
            EXPECT_EQ(GreyAt(i), 0) << "no marker or highlight at item " << i;
    }
    // The one drop went before B.
    EXPECT_EQ(Names(mGroup), (std::vector<std::wstring>{L"A.lnk", L"Dropped.lnk", L"B.lnk", L"C.lnk"}));
}

TEST_F(ShellDragMarker, TheNextShellDragMarksAgain)
{
    DragOntoB();
    mPanel.EndDrag(DragRecord{POINT{0, 0}, nullptr});
    mDrag.Reset();
    ASSERT_EQ(GreyAt(1), 0);
    // The panel forgot which group the drag was over, so the group is entered afresh.
    DragOntoB();
    EXPECT_EQ(mView->mHoverIndex, 1);
    EXPECT_EQ(GreyAt(1), 6 * 48);
}
