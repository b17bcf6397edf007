/*
 * Packs shortcut images into one 32-bit top-down DIB section selected into a memory DC, so each is
 * copied in once and later blended from there. Add looks for room in up to three steps: FindRoom,
 * then Prune and FindRoom again, then Grow and FindRoom. Rooms lie on shelves of equal height
 * filled from the left. Rooms of pruned images are kept by exact size for reuse. Grow copies the
 * old pixels row by row into a larger bitmap.
 */
#include "views/IconAtlas.h"

#include <algorithm>
#include <cstring>

IconAtlas::IconAtlas(int width, int height)
    : mWidth(0)
    , mHeight(0)
{
    // When this Grow fails, mBits stays null and every later Add returns false. With the defaults,
    // width is 512 and the height doubles from 1 up to 128.
    Grow(width, height);
}

IconAtlas::~IconAtlas() = default;

bool IconAtlas::Grow(int minWidth, int minHeight)
{
    const int width = std::max(mWidth, minWidth);
    // The height only doubles. With mHeight 128 and minHeight 160, the new height is 256.
    int height = std::max(mHeight, 1);
    while (height < minHeight)
        height *= 2;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down, like the images
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Orvel::Common::UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr)
        return false;
    // The memory DC is made on the first Grow only; later calls keep using it.
    Orvel::Common::UniqueHdc dc(mDc ? nullptr : ::CreateCompatibleDC(nullptr));
    if (!mDc && !dc)
        return false;

    auto* newBits = static_cast<std::uint32_t*>(bits);
    std::fill(newBits, newBits + static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    // Rows are copied one at a time because the stride changes when the width grows. GdiFlush lets
    // pending GDI work on the old bitmap finish before its memory is read.
    if (mBits != nullptr) {
        ::GdiFlush();
        for (int y = 0; y < mHeight; ++y)
            std::memcpy(newBits + static_cast<std::size_t>(y) * width,
                        mBits + static_cast<std::size_t>(y) * mWidth,
                        static_cast<std::size_t>(mWidth) * sizeof(std::uint32_t));
    }
    if (dc)
        mDc = std::move(dc);
    // The old selection is undone before the new bitmap goes in, and only then is the old bitmap
    // replaced and deleted.
    mSelection.reset();
    mSelection = Orvel::Common::ScopedSelectObject(mDc.get(), bitmap.get());
    // The old bitmap is no longer selected, so it may go now.
    mBitmap = std::move(bitmap);
    mBits = newBits;
    mWidth = width;
    mHeight = height;
    return true;
}

bool IconAtlas::FindRoom(int w, int h, RECT& room)
{
    auto freed = mFreeRooms.find(std::make_pair(w, h));
    if (freed != mFreeRooms.end()) {
        room = freed->second;
        mFreeRooms.erase(freed);
        return true;
    }
    for (Shelf& shelf : mShelves) {
        // Only a shelf of exactly this height takes the image, so a 16-pixel icon never goes on a
        // 32-pixel shelf.
        if (shelf.height == h && shelf.used + w <= mWidth) {
            room = RECT{shelf.used, shelf.top, shelf.used + w, shelf.top + h};
            shelf.used += w;
            return true;
        }
    }
    if (w <= mWidth && mShelvesBottom + h <= mHeight) {
        mShelves.push_back(Shelf{mShelvesBottom, h, w});
        room = RECT{0, mShelvesBottom, w, mShelvesBottom + h};
        mShelvesBottom += h;
        return true;
    }
    return false;
}

void IconAtlas::CopyIn(const Forms::PixelImage& image, const RECT& room)
{
    ::GdiFlush();
    for (int y = 0; y < image.Height; ++y) {
        std::memcpy(mBits + static_cast<std::size_t>(room.top + y) * mWidth + room.left,
                    image.Pixels.data() + static_cast<std::size_t>(y) * image.Width,
                    static_cast<std::size_t>(image.Width) * sizeof(std::uint32_t));
    }
}

void IconAtlas::Prune()
{
    for (auto it = mSlots.begin(); it != mSlots.end();) {
        // A use count of one means only this slot still holds the image. A freed room is reused
        // only for the same width and height, and shelves never shrink.
        if (it->second.image.use_count() == 1) {
            const RECT r = it->second.rect;
            mFreeRooms.emplace(std::make_pair(r.right - r.left, r.bottom - r.top), r);
            it = mSlots.erase(it);
        } else {
            ++it;
        }
    }
}

bool IconAtlas::Add(const std::shared_ptr<const Forms::PixelImage>& image)
{
    if (!image || image->Empty())
        return false;
    if (mSlots.count(image.get()) != 0)
        return true;
    if (mBits == nullptr)
        return false;
    const int w = image->Width;
    const int h = image->Height;
    RECT room{0, 0, 0, 0};
    bool found = FindRoom(w, h, room);
    if (!found) {
        Prune();
        found = FindRoom(w, h, room);
    }
    // The minimum height leaves room for one more shelf below the last, and w widens the bitmap
    // for a wider image.
    if (!found && Grow(w, mShelvesBottom + h))
        found = FindRoom(w, h, room);
    if (!found)
        return false;
    CopyIn(*image, room);
    mSlots.emplace(image.get(), Slot{image, room});
    return true;
}

bool IconAtlas::Draw(HDC dc, const std::shared_ptr<const Forms::PixelImage>& image, const RECT& target)
{
    if (!Add(image))
        return false;
    // Add succeeded, so the slot exists. AC_SRC_ALPHA treats the atlas pixels as premultiplied.
    const RECT& r = mSlots.find(image.get())->second.rect;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
                        mDc.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, blend) != FALSE;
}
