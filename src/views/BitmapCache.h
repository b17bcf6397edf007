#pragma once

#include "toolkit/Handles.h"

#include <windows.h>

// A resizable off-screen bitmap. It only grows: shrinking keeps the larger bitmap and
// the caller copies its top-left part, so a picture rendered once is reused.
class BitmapCache
{
public:
    BitmapCache() = default;
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;

    void SetSize(int width, int height);
    SIZE GetSize() const { return SIZE{mWidth, mHeight}; }
    // The cache's surface, created again (compatible with the reference) after growth.
    HDC GetDc(HDC reference);

    bool mNeedsRealloc = true;
    // Whether the bitmap holds a finished picture; only its user sets and reads it.
    bool mIsValid = false;

private:
    // Declared in the order they must outlive each other: the surface's own bitmap is
    // selected back before the surface goes, and the surface goes before our bitmap.
    Orvel::Common::UniqueBitmap mBitmap;
    Orvel::Common::UniqueHdc mDc;
    Orvel::Common::ScopedSelectObject mSelection;
    int mWidth = 0;
    int mHeight = 0;
};
