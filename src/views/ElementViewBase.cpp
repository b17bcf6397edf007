#include "views/ElementViewBase.h"

#include "views/GroupGeometry.h"

using GroupGeometry::Height;
using GroupGeometry::Width;

bool ElementViewBase::GetClipRegion(HRGN)
{
    return false;
}

void ElementViewBase::SetRect(const RECT& rect)
{
    const int oldWidth = Width(mRect);
    const int oldHeight = Height(mRect);
    mRect = rect;
    // Only a larger buffer needs a new bitmap; the content flag is the view's business.
    if ((Width(rect) > oldWidth || Height(rect) > oldHeight) && mIsBuffered) {
        mIsBufferDirty = true;
    }
}

IElementView* ElementViewBase::HitTest(int x, int y)
{
    return GroupGeometry::Contains(mRect, POINT{x, y}) ? this : nullptr;
}

void ElementViewBase::PaintOnDc(HDC, const RECT&) {}

void ElementViewBase::Paint(HDC dc, const RECT& updateRect)
{
    if (!mIsBuffered) {
        PaintOnDc(dc, updateRect);
        return;
    }
    const int width = Width(mRect);
    const int height = Height(mRect);
    if (mIsContentDirty || mIsBufferDirty) {
        if (mIsBufferDirty) {
            mBufferSelection.reset();
            mBufferDc.reset();
            mBufferBitmap.reset();
            mBufferDc.reset(::CreateCompatibleDC(dc));
            mBufferBitmap.reset(::CreateCompatibleBitmap(dc, width, height));
            if (mBufferDc && mBufferBitmap)
                mBufferSelection = Orvel::Common::ScopedSelectObject(mBufferDc.get(), mBufferBitmap.get());
            mIsBufferDirty = false;
        }
        if (mBufferDc) {
            // The view paints in panel coordinates; its top-left lands on the buffer's (0, 0).
            POINT oldOrigin{0, 0};
            ::SetWindowOrgEx(mBufferDc.get(), mRect.left, mRect.top, &oldOrigin);
            PaintOnDc(mBufferDc.get(), updateRect);
            ::SetWindowOrgEx(mBufferDc.get(), oldOrigin.x, oldOrigin.y, nullptr);
        }
        mIsContentDirty = false;
    }

    // The view's own clip holds for the copy only; the caller's clip comes back after it.
    const Orvel::Common::UniqueSavedDc saved(dc);
    Orvel::Common::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    if (region && GetClipRegion(region.get())) {
        POINT origin{0, 0};
        ::LPtoDP(dc, &origin, 1);
        ::SelectClipRgn(dc, region.get());
        ::OffsetClipRgn(dc, origin.x, origin.y);
    }
    if (mBufferDc) {
        ::BitBlt(dc, mRect.left, mRect.top, width, height, mBufferDc.get(), 0, 0, SRCCOPY);
    }
}
