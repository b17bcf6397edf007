#include "views/PlaceholderImage.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace PlaceholderImage {

namespace {

// White at low opacity fills the square and lightens a dark background; a mid-grey edge
// keeps it visible on the light group backgrounds too.
constexpr double FillAlpha = 0.3;
constexpr double FillGrey = 255.0;
constexpr double EdgeAlpha = 0.4;
constexpr double EdgeGrey = 150.0;

std::uint32_t PremultipliedGrey(double grey, double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    const auto a = static_cast<std::uint32_t>(std::lround(alpha * 255.0));
    const auto c = static_cast<std::uint32_t>(std::lround(grey * alpha));
    return (a << 24) | (c << 16) | (c << 8) | c;
}

} // namespace

Forms::PixelImage Make(int size)
{
    Forms::PixelImage image;
    if (size <= 0)
        return image;
    image.Width = size;
    image.Height = size;
    image.Pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0u);
    // The square keeps an eighth of the edge free around it, like the body of most icons.
    const double inset = size / 8.0;
    const double lo = inset;
    const double hi = size - inset;
    const double radius = std::max(2.0, size / 6.0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Signed distance of the pixel centre to the rounded square's outline (negative inside).
            const double px = x + 0.5;
            const double py = y + 0.5;
            const double qx = std::max({lo + radius - px, px - (hi - radius), 0.0});
            const double qy = std::max({lo + radius - py, py - (hi - radius), 0.0});
            const double inner = std::min(std::max(lo + radius - px, px - (hi - radius)), 0.0);
            const double innerY = std::min(std::max(lo + radius - py, py - (hi - radius)), 0.0);
            const double distance = std::hypot(qx, qy) + std::max(inner, innerY) - radius;
            // One pixel of smoothing at the outline; the edge line is the outermost pixel inside.
            const double coverage = std::clamp(0.5 - distance, 0.0, 1.0);
            if (coverage <= 0.0)
                continue;
            const bool edge = distance > -1.0;
            image.Pixels[static_cast<std::size_t>(y) * size + x] =
                PremultipliedGrey(edge ? EdgeGrey : FillGrey, (edge ? EdgeAlpha : FillAlpha) * coverage);
        }
    }
    return image;
}

const std::shared_ptr<const Forms::PixelImage>& OfSize(int size)
{
    static std::map<int, std::shared_ptr<const Forms::PixelImage>> made;
    auto& slot = made[size];
    if (!slot)
        slot = std::make_shared<const Forms::PixelImage>(Make(size));
    return slot;
}

} // namespace PlaceholderImage
