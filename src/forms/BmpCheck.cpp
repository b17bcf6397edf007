/*
 * Reads a .bmp file's little-endian header fields straight from its bytes and stops at the first
 * size, offset, count or mask that does not fit, returning a short reason. An accepted file comes
 * back as a BmpLayout with its sides, row order, masks, colour table and the place of its pixels.
 * The checks run in file order: file header, info header, pixel format, colour masks, colour
 * table, then the pixel block. Each offset is compared with the byte count before anything at it
 * is read, and 64-bit arithmetic holds sums and products of stated values so that a huge value
 * cannot wrap past a check.
 */
#include "forms/BmpCheck.h"

namespace Forms {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgb = 0;       // uncompressed
constexpr std::uint32_t kBitFields = 3; // uncompressed with colour masks

// Fields are little-endian whatever the host order; the value is built byte by byte, so the
// pointer needs no alignment.
std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t I32(const std::uint8_t* p)
{
    // Takes the same bits as two's complement, so 0xFFFFFF9C reads as -100.
    return static_cast<std::int32_t>(U32(p));
}

bool KnownInfoHeaderSize(std::uint32_t size)
{
    // BITMAPINFOHEADER, the two "V2"/"V3" extensions with masks, V4 and V5.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A mask is one run of set bits.
bool Contiguous(std::uint32_t mask)
{
    // Shifts away the low zero bits; the caller tests for a zero mask first, without which this
    // loop would never end. A run of ones plus one then shares no bit with it: 0x1C shifts to 0x7,
    // and 0x8 & 0x7 = 0; 0x5 + 1 = 0x6 shares bit 1 with 0x5, so 0x5 is refused.
    while ((mask & 1u) == 0) {
        mask >>= 1;
    }
    return ((mask + 1) & mask) == 0;
}

BmpCheckResult Refuse(const char* problem)
{
    BmpCheckResult result;
    result.Problem = problem;
    return result;
}

} // namespace

BmpCheckResult CheckBmp(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Eighteen bytes are the 14-byte file header plus the 4-byte size of the info header, the
    // least needed before that size can be read.
    if (bytes == nullptr || size < kFileHeaderSize + 4) {
        return Refuse("shorter than the file header");
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        return Refuse("no BM signature");
    }
    const std::uint64_t fileSize = U32(bytes + 2);
    const std::uint64_t bitsOffset = U32(bytes + 10);
    // Some writers leave the stated size at 0 or count less; more than there is means the
    // file was cut short.
    if (fileSize > size) {
        return Refuse("file shorter than its stated size");
    }

    const std::uint32_t headerSize = U32(bytes + kFileHeaderSize);
    const bool core = headerSize == kCoreHeaderSize;
    // Only the listed sizes pass, so the fixed offsets read below always lie inside the header
    // that was checked to fit.
    if (!core && !KnownInfoHeaderSize(headerSize)) {
        return Refuse("unknown info header size");
    }
    if (kFileHeaderSize + headerSize > size) {
        return Refuse("info header cut short");
    }
    const std::uint8_t* info = bytes + kFileHeaderSize;

    std::int64_t width = 0;
    std::int64_t height = 0;
    unsigned planes = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    // A core header has 16-bit unsigned sides and no compression or colour-count fields, so those
    // keep their starting values, uncompressed and 0.
    if (core) {
        width = U16(info + 4);
        height = U16(info + 6);
        planes = U16(info + 8);
        bitCount = U16(info + 10);
    } else {
        width = I32(info + 4);
        height = I32(info + 8);
        planes = U16(info + 12);
        bitCount = U16(info + 14);
        compression = U32(info + 16);
        coloursUsed = U32(info + 32);
    }

    BmpCheckResult result;
    BmpLayout& layout = result.Layout;
    // A negative height marks rows stored top first; 64-bit arithmetic keeps the most
    // negative height from overflowing.
    layout.TopDown = height < 0;
    if (height < 0) {
        height = -height;
    }
    if (width <= 0 || height <= 0) {
        return Refuse("no pixels");
    }
    if (width > kMaxBmpSide || height > kMaxBmpSide) {
        return Refuse("side too long");
    }
    // Both sides are at most 32768 here, so their product fits easily in 64 bits.
    if (width * height > kMaxBmpPixels) {
        return Refuse("too many pixels");
    }
    if (planes != 1) {
        return Refuse("planes not 1");
    }
    const bool knownBits = core ? (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24)
                                : (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                                   bitCount == 24 || bitCount == 32);
    if (!knownBits) {
        return Refuse("unsupported bit count");
    }
    if (compression == kBitFields) {
        if (bitCount != 16 && bitCount != 32) {
            return Refuse("bit fields need 16 or 32 bits");
        }
    } else if (compression != kRgb) {
        return Refuse("unsupported compression");
    }

    // Colour masks: inside a larger header, or in the 12 bytes after a plain info header.
    std::size_t tableStart = kFileHeaderSize + headerSize;
    if (compression == kBitFields) {
        // A 40-byte header leaves the masks in the 12 bytes after it, so the table starts 12 bytes
        // later; larger headers hold them at that same place inside, which is why the masks are
        // always read at offset 40 of the info header.
        if (headerSize == kInfoHeaderSize) {
            tableStart += 12;
            if (tableStart > size) {
                return Refuse("colour masks cut short");
            }
        }
        // Each mask must be non-zero, fit the pixel width, share no bit with an earlier mask and
        // be one run of bits; a 16-bit 5-6-5 file gives 0xF800, 0x07E0 and 0x001F.
        const std::uint32_t limit = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        std::uint32_t seen = 0;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t mask = U32(bytes + kFileHeaderSize + kInfoHeaderSize + 4 * i);
            if (mask == 0 || (mask & ~limit) != 0 || (mask & seen) != 0 || !Contiguous(mask)) {
                return Refuse("bad colour mask");
            }
            seen |= mask;
            layout.Masks[i] = mask;
        }
        layout.HasMasks = true;
    }

    // The colour table: required up to 8 bits, optional above (and then not needed).
    const std::size_t entrySize = core ? 3 : 4;
    std::uint64_t entries = 0;
    if (bitCount <= 8) {
        // Up to 8 bits the table holds at most 2 to the bit count colours, 256 for 8 bits; a
        // stated count of 0 means all of them.
        const std::uint64_t most = 1ull << bitCount;
        if (coloursUsed > most) {
            return Refuse("colour table larger than the bit count allows");
        }
        entries = coloursUsed != 0 ? coloursUsed : most;
        if (bitsOffset < tableStart) {
            return Refuse("pixel offset inside the headers");
        }
        // Some writers store fewer colours than they announce: what lies before the pixels
        // is taken, the rest stays black.
        const std::uint64_t stored = (bitsOffset - tableStart) / entrySize;
        if (stored < entries) {
            entries = stored;
        }
        if (entries == 0) {
            return Refuse("no colour table");
        }
    } else if (bitsOffset < tableStart) {
        return Refuse("pixel offset inside the headers");
    }
    if (tableStart + entries * entrySize > size) {
        return Refuse("colour table cut short");
    }
    // Each entry is widened to four bytes with the fourth left 0, so a core file's triples and an
    // info file's quadruples come out alike.
    layout.ColourTable.assign(static_cast<std::size_t>(entries) * 4, 0);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = bytes + tableStart + i * entrySize;
        layout.ColourTable[i * 4] = entry[0];
        layout.ColourTable[i * 4 + 1] = entry[1];
        layout.ColourTable[i * 4 + 2] = entry[2];
    }

    // Each row is padded to a multiple of 4 bytes: 3 pixels of 24 bits take (72 + 31) / 32 * 4 =
    // 12 bytes, and 5 pixels of 1 bit take 4.
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
    const std::uint64_t bitsSize = rowBytes * static_cast<std::uint64_t>(height);
    // Testing the offset first keeps size - bitsOffset from wrapping below zero.
    if (bitsOffset > size || bitsSize > size - bitsOffset) {
        return Refuse("pixels run past the end of the file");
    }

    // Every value is within its limit by now, so these narrowing casts keep it whole.
    layout.Width = static_cast<int>(width);
    layout.Height = static_cast<int>(height);
    layout.BitCount = static_cast<int>(bitCount);
    layout.BitsOffset = static_cast<std::size_t>(bitsOffset);
    layout.RowBytes = static_cast<std::size_t>(rowBytes);
    layout.BitsSize = static_cast<std::size_t>(bitsSize);
    result.Ok = true;
    return result;
}

} // namespace Forms
