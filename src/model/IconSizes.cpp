/*
 * Keeps requested icon sizes within kMin..kMax, reads the image edge lengths out of an icon
 * directory, picks which listed image to draw, and shrinks a pixel image with an area-averaging
 * box filter. Sane and NoteWrongSize share the caller's `logged` set, so each wrong value is
 * logged once however often it is asked for. ShrinkTo builds per-axis Spans once, then makes a
 * horizontal pass into a buffer of doubles and a vertical pass that rounds, clamps and caps each
 * colour at its alpha.
 */
#include "model/IconSizes.h"

#include "toolkit/Log.h"

#include <algorithm>
#include <cmath>

namespace IconSizes {

namespace {

void NoteWrongSize(const wchar_t* role, int size, int replacement, std::set<int>& logged)
{
    // insert returns false for a value seen before, so a size asked for again logs nothing; the
    // set grows by one entry per distinct wrong value, not per request.
    if (!logged.insert(size).second) {
        return;
    }
    LOG_ERR("IconSizes::Sane", L"An icon size of " << size << L" pixels for the " << role
                                                   << L" icon is out of range; " << replacement
                                                   << L" is used instead");
}

// For each new pixel along one axis, the old pixels it covers and how much of each.
struct Span
{
    // Index of the first old pixel this new pixel overlaps; Weights[k] belongs to old pixel First
    // + k.
    int First = 0;
    std::vector<double> Weights; // of First, First + 1, ...; they sum to 1
};

// Maps `to` new pixels onto `from` old ones, each new pixel covering scale = from / to old pixels.
// Example from 48 to 32: scale 1.5, new pixel 1 spans 1.5..3.0, so First is 1, old pixel 1 is
// covered 0.5 and old pixel 2 is covered 1.0, giving weights 1/3 and 2/3.
std::vector<Span> Spans(int from, int to)
{
    std::vector<Span> spans(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * scale;
        const double end = (i + 1) * scale;
        Span& span = spans[static_cast<std::size_t>(i)];
        span.First = static_cast<int>(std::floor(start));
        // ceil(end) - 1 is the last old pixel the span reaches; the clamp to from - 1 keeps a
        // rounding excess at the far edge from reading past the row.
        const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
        for (int k = span.First; k <= last; ++k) {
            const double covered = std::min<double>(end, k + 1) - std::max<double>(start, k);
            // Clamped at zero so no weight is negative; dividing by scale makes the weights of one
            // span add up to 1.
            span.Weights.push_back(std::max(0.0, covered) / scale);
        }
    }
    return spans;
}

} // namespace

LookRequest Sane(LookRequest request, std::set<int>& logged)
{
    // Each size is checked on its own, so one bad size leaves the other as asked.
    if (!IsSane(request.LargeSize)) {
        NoteWrongSize(L"large", request.LargeSize, kDefaultLarge, logged);
        request.LargeSize = kDefaultLarge;
    }
    if (!IsSane(request.SmallSize)) {
        NoteWrongSize(L"small", request.SmallSize, kDefaultSmall, logged);
        request.SmallSize = kDefaultSmall;
    }
    return request;
}

std::vector<int> DirectorySizes(const std::uint8_t* data, std::size_t size, bool group)
{
    // Reserved 0, type 1 (icon), count; then the entries.
    const std::size_t entryBytes = group ? 14 : 16;
    // Bytes 0..3 must be the reserved word 0 and the type word 1, both little-endian; bytes 4..5
    // hold the entry count.
    if (data == nullptr || size < 6 || data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] != 0) {
        return {};
    }
    const std::size_t count = std::size_t{data[4]} | (std::size_t{data[5]} << 8);
    // No entries, or entries running past the bytes, count as no directory. Example: 3 group
    // entries need at least 6 + 3 * 14 = 48 bytes.
    if (count == 0 || size < 6 + count * entryBytes) {
        return {};
    }
    std::vector<int> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        // Only the width byte is read, so an entry is known by its width alone.
        const std::uint8_t width = data[6 + i * entryBytes];
        sizes.push_back(width == 0 ? 256 : width);
    }
    // Sorted and made unique, so two entries of the same width give one size.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// One pass keeps the smallest size above `wanted` and the largest overall. With 16, 32, 48 and
// wanted 24 the result is 32; with wanted 64 nothing is larger, so 48; an empty list leaves both
// at 0.
int PickImage(const std::vector<int>& available, int wanted)
{
    int larger = 0;
    int largest = 0;
    for (int size : available) {
        if (size == wanted) {
            return size;
        }
        if (size > wanted && (larger == 0 || size < larger)) {
            larger = size;
        }
        largest = std::max(largest, size);
    }
    return larger != 0 ? larger : largest;
}

Forms::PixelImage ShrinkTo(const Forms::PixelImage& image, int size)
{
    // Nothing is done when either side is already at or below `size` or the target is not
    // positive; this also keeps Spans from dividing by zero.
    if (image.Empty() || size <= 0 || image.Width <= size || image.Height <= size) {
        return image;
    }
    const std::vector<Span> across = Spans(image.Width, size);
    const std::vector<Span> down = Spans(image.Height, size);
    // Rows first: every old row shrunk to `size` columns, four channels each.
    std::vector<double> rows(static_cast<std::size_t>(image.Height) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < size; ++x) {
            const Span& span = across[static_cast<std::size_t>(x)];
            double* out = &rows[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                 static_cast<std::size_t>(x)) *
                                4];
            for (std::size_t k = 0; k < span.Weights.size(); ++k) {
                // Each byte of the 32-bit pixel is one channel, lowest byte first; channel 3 (bits
                // 24..31) is taken as alpha further down.
                const std::uint32_t pixel = image.At(span.First + static_cast<int>(k), y);
                for (int c = 0; c < 4; ++c) {
                    out[c] += span.Weights[k] * ((pixel >> (8 * c)) & 0xFF);
                }
            }
        }
    }
    Forms::PixelImage result;
    result.Width = size;
    result.Height = size;
    result.Pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        const Span& span = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < size; ++x) {
            double sum[4] = {};
            for (std::size_t k = 0; k < span.Weights.size(); ++k) {
                const double* in = &rows[(static_cast<std::size_t>(span.First + static_cast<int>(k)) *
                                              static_cast<std::size_t>(size) +
                                          static_cast<std::size_t>(x)) *
                                         4];
                for (int c = 0; c < 4; ++c) {
                    sum[c] += span.Weights[k] * in[c];
                }
            }
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                // Rounding then clamping keeps a sum that accumulated slightly outside 0..255
                // inside one byte.
                const long value = std::lround(sum[c]);
                pixel |= static_cast<std::uint32_t>(std::clamp<long>(value, 0, 255)) << (8 * c);
            }
            // Premultiplied: no colour may exceed the alpha after rounding.
            const std::uint32_t alpha = pixel >> 24;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t channel = (pixel >> (8 * c)) & 0xFF;
                // Example: alpha 100 with a rounded red of 101 sets red to 100.
                if (channel > alpha) {
                    pixel = (pixel & ~(0xFFu << (8 * c))) | (alpha << (8 * c));
                }
            }
            result.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                          static_cast<std::size_t>(x)] = pixel;
        }
    }
    return result;
}

} // namespace IconSizes
