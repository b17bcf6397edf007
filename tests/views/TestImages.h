#pragma once

// Small premultiplied images for paint tests and the colour a pixel of one should give
// when blended over a known background.

#include "forms/PixelImage.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace TestImages {

inline std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// A pattern that differs per pixel and per seed: opaque, half-covered and empty pixels
// (premultiplied, so no channel exceeds its alpha).
inline std::shared_ptr<const Forms::PixelImage> Pattern(int size, int seed)
{
    auto image = std::make_shared<Forms::PixelImage>();
    image->Width = size;
    image->Height = size;
    image->Pixels.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const unsigned r = (x * 7 + seed * 37) & 0xFF;
            const unsigned g = (y * 5 + seed * 11) & 0xFF;
            const unsigned b = ((x + y) * 3 + seed) & 0xFF;
            std::uint32_t pixel = Argb(255, r, g, b);
            if ((x + y) % 4 == 1)
                pixel = Argb(128, r / 2, g / 2, b / 2);
            if ((x + y) % 4 == 3)
                pixel = 0;
            image->Pixels[static_cast<std::size_t>(y) * size + x] = pixel;
        }
    return image;
}

// src + dst * (255 - alpha) / 255, per channel.
inline COLORREF Over(std::uint32_t src, COLORREF dst)
{
    const unsigned a = src >> 24;
    auto channel = [a](unsigned s, unsigned d) { return s + (d * (255 - a) + 127) / 255; };
    return RGB(channel((src >> 16) & 0xFF, GetRValue(dst)), channel((src >> 8) & 0xFF, GetGValue(dst)),
               channel(src & 0xFF, GetBValue(dst)));
}

// Equal but for the rounding of a blend.
inline bool Near(COLORREF a, COLORREF b)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 1 &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 1 &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 1;
}

} // namespace TestImages
