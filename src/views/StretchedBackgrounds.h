#pragma once

// Group backgrounds stretched to a group's size, kept once per picture and size. Groups of
// one size and background share one copy, and all copies together stay under a memory
// limit (the least recently drawn copy goes first), so a panel of many groups holds a few
// stretched pictures rather than a full-size bitmap per group. Stretching costs as much as
// the rest of a group's paint, so a kept copy is what makes a one-cell repaint cheap.

#include "views/BitmapCache.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Forms {
class Graphic;
}

class StretchedBackgrounds
{
public:
    // About ten copies of a group of a hundred shortcuts.
    static constexpr std::size_t kDefaultMaxBytes = 12u * 1024u * 1024u;

    explicit StretchedBackgrounds(std::size_t maxBytes = kDefaultMaxBytes)
        : mMaxBytes(maxBytes)
    {}
    StretchedBackgrounds(const StretchedBackgrounds&) = delete;
    StretchedBackgrounds& operator=(const StretchedBackgrounds&) = delete;

    // Draws the picture stretched over the rectangle, from the copy of that size (made on
    // first use). A copy larger than the whole limit is never kept: it is stretched in place.
    void Draw(HDC dc, const RECT& rect, const Forms::Graphic* picture);

    std::size_t CopyCount() const { return mCopies.size(); }
    std::size_t Bytes() const { return mBytes; }

private:
    struct Copy
    {
        const Forms::Graphic* picture = nullptr;
        SIZE pictureSize{0, 0}; // a picture loaded again at another size is another picture
        int width = 0;
        int height = 0;
        std::size_t bytes = 0;
        std::uint64_t lastUse = 0;
        BitmapCache surface;
    };

    Copy* Find(const Forms::Graphic* picture, SIZE pictureSize, int width, int height);
    // Drops the least recently drawn copies until `bytes` more fit under the limit.
    void MakeRoom(std::size_t bytes);

    std::size_t mMaxBytes;
    std::size_t mBytes = 0;
    std::uint64_t mClock = 0;
    std::vector<std::unique_ptr<Copy>> mCopies;
};
