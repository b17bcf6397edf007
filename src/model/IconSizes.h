#pragma once
// Icons at the sizes a display's scaling asks for: which of an icon's own images to take,
// how to shrink it to the exact size, and which sizes are sane at all. Plain data, no
// handles: the reader does the Win32 part.

#include "forms/PixelImage.h"
#include "model/ShortcutLook.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace IconSizes {

// The edge lengths an icon is read and kept at; 256 is the largest image an icon file holds.
constexpr int kMin = 8;
constexpr int kMax = 256;
// What a request with an insane size gets instead: the 100 % sizes.
constexpr int kDefaultLarge = 32;
constexpr int kDefaultSmall = 16;

constexpr bool IsSane(int size)
{
    return size >= kMin && size <= kMax;
}

// The request with each size outside kMin..kMax replaced by its default. A replacement is
// logged once per wrong value the caller has not seen yet (`logged` remembers them), so a
// panel asking thousands of times logs one line.
LookRequest Sane(LookRequest request, std::set<int>& logged);

// The edge lengths of the images listed in an icon directory: an .ico file's header
// (`group` false: 16-byte entries) or an RT_GROUP_ICON resource (`group` true: 14-byte
// entries). A width byte of 0 means 256. Empty when the bytes are not such a directory.
std::vector<int> DirectorySizes(const std::uint8_t* data, std::size_t size, bool group);

// Which of the available images to draw at `wanted` pixels: the exact size, else the
// nearest larger one (shrunk, it stays sharp), else the largest. 0 when none is available.
int PickImage(const std::vector<int>& available, int wanted);

// The square image shrunk to size x size by averaging the area each new pixel covers (a
// box filter on premultiplied pixels, so edges neither darken nor fringe). An image that
// is not larger than `size`, or is empty, comes back unchanged.
Forms::PixelImage ShrinkTo(const Forms::PixelImage& image, int size);

} // namespace IconSizes
