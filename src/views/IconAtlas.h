#pragma once

// Every distinct shortcut image copied once into one 32-bit premultiplied DIB section, so
// that a paint draws an icon with a single AlphaBlend and never touches the shell or the
// image's own memory again. The atlas is keyed by the image itself: it keeps a shared_ptr
// to each image it holds, so an image cannot be freed while its slot exists and a new
// image can never arrive at the address of one the atlas still knows. Images nobody else
// holds any more are dropped (Prune) before the atlas grows, and their slots are reused.

#include "forms/PixelImage.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class IconAtlas
{
public:
    // The atlas starts at this size and grows downwards (and wider for a wider image).
    explicit IconAtlas(int width = 512, int height = 128);
    ~IconAtlas();
    IconAtlas(const IconAtlas&) = delete;
    IconAtlas& operator=(const IconAtlas&) = delete;

    // Blends the image over the device context into the rectangle (stretched when the
    // sizes differ). False, and nothing drawn, for a null or empty image or when no
    // bitmap could be made.
    bool Draw(HDC dc, const std::shared_ptr<const Forms::PixelImage>& image, const RECT& target);
    // Copies the image in when it is new; false when it cannot be held.
    bool Add(const std::shared_ptr<const Forms::PixelImage>& image);
    bool Contains(const Forms::PixelImage* image) const { return mSlots.count(image) != 0; }
    // Forgets the images that only the atlas still holds; their room is reused.
    void Prune();

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int ImageCount() const { return static_cast<int>(mSlots.size()); }

private:
    struct Slot
    {
        std::shared_ptr<const Forms::PixelImage> image;
        RECT rect;
    };
    struct Shelf
    {
        int top;
        int height;
        int used; // width taken from the left
    };

    // Room for a w x h image: a freed slot of that size, the end of a shelf of that
    // height, or a new shelf; false when the bitmap is full.
    bool FindRoom(int w, int h, RECT& room);
    // A bitmap at least this large, keeping what the old one holds.
    bool Grow(int minWidth, int minHeight);
    void CopyIn(const Forms::PixelImage& image, const RECT& room);

    // Declared in the order they must outlive each other: the surface's own bitmap is
    // selected back before the surface goes, and the surface goes before our bitmap.
    Orvel::Common::UniqueBitmap mBitmap;
    Orvel::Common::UniqueHdc mDc;
    Orvel::Common::ScopedSelectObject mSelection;
    std::uint32_t* mBits = nullptr;
    int mWidth;
    int mHeight;
    std::unordered_map<const Forms::PixelImage*, Slot> mSlots;
    std::vector<Shelf> mShelves;
    int mShelvesBottom = 0;
    // Rooms of forgotten images, by width and height.
    std::multimap<std::pair<int, int>, RECT> mFreeRooms;
};
