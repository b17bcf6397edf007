#pragma once
// A small image kept as plain memory: 32-bit pixels, premultiplied alpha, top row first,
// each pixel 0xAARRGGBB (the byte order of a 32-bit DIB section: B, G, R, A). Made once
// from an icon and then blended by the painter without another call to the shell.

#include <cstdint>
#include <vector>

namespace Forms {

struct PixelImage
{
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // Width * Height, row by row

    bool Empty() const
    {
        return Width <= 0 || Height <= 0 ||
               Pixels.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
    }
    std::uint32_t At(int x, int y) const
    {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(x)];
    }
};

} // namespace Forms
