/*
 * Caches the background picture stretched to given sizes, so repainting a group is a plain copy
 * rather than a new stretch. Draw looks up a copy by picture, picture size and target size. When
 * none is found, it makes one on an offscreen surface after MakeRoom has evicted the least
 * recently drawn copies until the new one fits the byte budget. Each use stamps the copy with a
 * rising clock.
 */
#include "views/StretchedBackgrounds.h"

#include "views/GroupGeometry.h"
#include "views/ViewGraphics.h"

#include <algorithm>

using GroupGeometry::Height;
using GroupGeometry::Width;

StretchedBackgrounds::Copy* StretchedBackgrounds::Find(const Forms::Graphic* picture, SIZE pictureSize,
                                                       int width, int height)
{
    for (const std::unique_ptr<Copy>& copy : mCopies) {
        // The picture size is part of the key, so a graphic at the same address but with a changed
        // size gets a new copy.
        if (copy->picture == picture && copy->pictureSize.cx == pictureSize.cx &&
            copy->pictureSize.cy == pictureSize.cy && copy->width == width && copy->height == height)
            return copy.get();
    }
    return nullptr;
}

void StretchedBackgrounds::MakeRoom(std::size_t bytes)
{
    // Removes the copy with the smallest lastUse, one at a time, until the new bytes fit or
    // nothing is left.
    while (!mCopies.empty() && mBytes + bytes > mMaxBytes) {
        auto oldest = std::min_element(mCopies.begin(), mCopies.end(),
                                       [](const std::unique_ptr<Copy>& a, const std::unique_ptr<Copy>& b) {
                                           return a->lastUse < b->lastUse;
                                       });
        mBytes -= (*oldest)->bytes;
        mCopies.erase(oldest);
    }
}

void StretchedBackgrounds::Draw(HDC dc, const RECT& rect, const Forms::Graphic* picture)
{
    const int w = Width(rect);
    const int h = Height(rect);
    if (picture == nullptr || w <= 0 || h <= 0)
        return;
    const SIZE pictureSize = ViewGraphics::GraphicSize(picture);
    Copy* copy = Find(picture, pictureSize, w, h);
    if (copy == nullptr) {
        // Four bytes a pixel: a 200 by 100 content rectangle costs 80,000 bytes against mMaxBytes.
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
        // A copy bigger than the whole budget is never cached; it is stretched straight onto the
        // target at each paint.
        if (bytes > mMaxBytes) {
            ViewGraphics::StretchGraphic(dc, rect, picture);
            return;
        }
        MakeRoom(bytes);
        auto made = std::make_unique<Copy>();
        made->picture = picture;
        made->pictureSize = pictureSize;
        made->width = w;
        made->height = h;
        made->bytes = bytes;
        made->surface.SetSize(w, h);
        HDC surface = made->surface.GetDc(dc);
        // Without a surface DC the picture is stretched directly and the copy is not kept, so
        // mBytes is not charged.
        if (surface == nullptr) {
            ViewGraphics::StretchGraphic(dc, rect, picture);
            return;
        }
        // Stretched at the origin: the same scaling, so the same pixels as in place.
        ViewGraphics::StretchGraphic(surface, RECT{0, 0, w, h}, picture);
        mBytes += bytes;
        mCopies.push_back(std::move(made));
        copy = mCopies.back().get();
    }
    // Each use gets a larger stamp, which MakeRoom uses to find the least recently drawn copy.
    copy->lastUse = ++mClock;
    ::BitBlt(dc, rect.left, rect.top, w, h, copy->surface.GetDc(dc), 0, 0, SRCCOPY);
}
