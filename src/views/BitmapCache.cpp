/*
 * SetSize flags growth past the current size; the next GetDc rebuilds surface and bitmap at that
 * size, compatible with its reference.
 */
#include "views/BitmapCache.h"

void BitmapCache::SetSize(int width, int height)
{
    if (width > mWidth || height > mHeight)
        mNeedsRealloc = true;
    mWidth = width;
    mHeight = height;
}

HDC BitmapCache::GetDc(HDC reference)
{
    if (mNeedsRealloc) {
        // Deselect first, then delete the surface, then the bitmap.
        mSelection.reset();
        mDc.reset();
        mBitmap.reset();
        mNeedsRealloc = false;
        mDc.reset(::CreateCompatibleDC(reference));
        mBitmap.reset(::CreateCompatibleBitmap(reference, mWidth, mHeight));
        if (mDc && mBitmap)
            mSelection = Orvel::Common::ScopedSelectObject(mDc.get(), mBitmap.get());
    }
    return mDc.get();
}
