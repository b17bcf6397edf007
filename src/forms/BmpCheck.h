#pragma once
// Checks the headers of a .bmp file held in memory before any of it is used: every size
// and offset the file states must lie within the bytes there are, so that a file cut
// short or hand-damaged is refused instead of being read past its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Forms {

// Limits of what is accepted: a side of at most 32768 pixels and at most 64 million
// pixels in all (a 32-bit picture of that size is 256 MB).
constexpr std::int64_t kMaxBmpSide = 32768;
constexpr std::int64_t kMaxBmpPixels = 64ll * 1024 * 1024;

// Where the parts of an accepted file lie and what they mean.
struct BmpLayout
{
    int Width = 0;
    int Height = 0;        // always positive
    bool TopDown = false;  // the first row in the file is the top row
    int BitCount = 0;      // 1, 4, 8, 16, 24 or 32
    bool HasMasks = false; // 16 or 32 bits with explicit red, green and blue masks
    std::uint32_t Masks[3] = {0, 0, 0};
    // The colour table as blue, green, red, 0 quadruples (a core header's triples are
    // widened); empty for 16, 24 and 32 bits unless the file gives one.
    std::vector<std::uint8_t> ColourTable;
    std::size_t BitsOffset = 0; // from the start of the file
    std::size_t RowBytes = 0;   // rows are padded to 4 bytes
    std::size_t BitsSize = 0;   // RowBytes * Height
};

struct BmpCheckResult
{
    bool Ok = false;
    BmpLayout Layout;
    std::string Problem; // what is wrong, in a few words, when not Ok
};

// Checks the file's bytes. Accepted: the 12-byte core header and the 40-, 52-, 56-, 108-
// and 124-byte info headers; one plane; uncompressed pixels of 1, 4, 8, 16, 24 or 32 bits,
// or bit fields of 16 or 32 bits. Run-length and embedded JPEG or PNG data are refused.
BmpCheckResult CheckBmp(const void* data, std::size_t size);

} // namespace Forms
