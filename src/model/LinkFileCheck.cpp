/*
 * Checks the byte layout of a shell link file, returning an empty string when it is well formed
 * and otherwise a short description of the first problem found. CheckLinkFile walks the file front
 * to back with one running offset `pos`: the fixed header, the optional ID list, the optional link
 * info, the counted strings the flags announce, then the extra data blocks. CheckIdList and
 * CheckLinkInfo move `pos` past their section only when it passes. Lengths read from the file are
 * compared against the bytes left before the walk moves on.
 */
#include "model/LinkFileCheck.h"

#include <cstdint>
#include <cstring>

namespace {

// Size of the fixed header, which is also the value the header's first field must hold.
constexpr std::size_t kHeaderSize = 0x4C;
constexpr std::uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Bits of the header's flags field at offset 0x14; the first seven name the optional sections and
// strings in the order they follow, IsUnicode says whether the strings are wide.
enum LinkFlags : std::uint32_t
{
    HasTargetIdList = 0x01,
    HasLinkInfo = 0x02,
    HasName = 0x04,
    HasRelativePath = 0x08,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
};

// Extra data blocks with a path of MAX_PATH narrow and wide characters.
constexpr std::uint32_t kEnvironmentBlock = 0xA0000001;
constexpr std::uint32_t kDarwinBlock = 0xA0000006;
constexpr std::uint32_t kIconEnvironmentBlock = 0xA0000007;
constexpr std::size_t kFixedBlockSize = 0x314;

// Bits of the link info flags, each turning on a part reached through its own offsets.
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr std::uint32_t kCommonNetworkRelativeLink = 0x02;

// Little-endian reads; callers check that the bytes are there first.
std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A NUL-terminated narrow or wide string starting at `at` ends before `end`.
bool TerminatedBefore(const std::uint8_t* data, std::size_t at, std::size_t end, bool wide)
{
    const std::size_t step = wide ? 2 : 1;
    // The step stays aligned with `at`, so a wide string is read in whole two-byte units and a
    // terminator counts only when both its bytes lie before `end`.
    for (std::size_t i = at; i + step <= end; i += step) {
        if (data[i] == 0 && (!wide || data[i + 1] == 0)) {
            return true;
        }
    }
    return false;
}

// The ID list is a 16-bit total size, then items each starting with their own 16-bit size, ended
// by a zero size. Example: listSize 8 with one item of size 6 moves item to pos + 6, a zero size
// is read there, and pos + 6 + 2 equals end.
std::string CheckIdList(const std::uint8_t* data, std::size_t size, std::size_t& pos)
{
    if (pos + 2 > size) {
        return "ID list size cut short";
    }
    const std::size_t listSize = U16(data + pos);
    pos += 2;
    // A size below 2 cannot even hold the terminator.
    if (listSize < 2 || pos + listSize > size) {
        return "ID list size out of range";
    }
    const std::size_t end = pos + listSize;
    std::size_t item = pos;
    for (;;) {
        if (item + 2 > end) {
            return "ID list without its terminator";
        }
        const std::size_t itemSize = U16(data + item);
        if (itemSize == 0) {
            break;
        }
        // An item larger than what is left of the list is rejected; a size below 2 cannot hold its
        // own size field.
        if (itemSize < 2 || itemSize > end - item) {
            return "ID list item out of range";
        }
        item += itemSize;
    }
    // The terminator must be the last two bytes, so the declared size and the items agree exactly.
    if (item + 2 != end) {
        return "ID list size does not match its items";
    }
    pos = end;
    return std::string();
}

std::string CheckLinkInfo(const std::uint8_t* data, std::size_t size, std::size_t& pos)
{
    // 0x1C bytes cover the seven 32-bit fields read below: two sizes, the flags and four offsets.
    if (pos + 0x1C > size) {
        return "link info cut short";
    }
    const std::uint8_t* info = data + pos;
    const std::size_t infoSize = U32(info);
    const std::size_t headerSize = U32(info + 4);
    if (infoSize < 0x1C || infoSize > size - pos) {
        return "link info size out of range";
    }
    // The header is exactly 0x1C bytes, or at least 0x24 when it also holds the two wide offsets
    // at 0x1C and 0x20.
    if (headerSize < 0x1C || headerSize > infoSize || (headerSize > 0x1C && headerSize < 0x24)) {
        return "link info header size out of range";
    }
    const std::uint32_t flags = U32(info + 8);
    const std::uint32_t volumeIdOffset = U32(info + 12);
    const std::uint32_t localBasePathOffset = U32(info + 16);
    const std::uint32_t networkOffset = U32(info + 20);
    const std::uint32_t suffixOffset = U32(info + 24);
    // Every part named by an offset begins after the header and ends inside the block.
    auto inside = [&](std::uint32_t offset) { return offset >= headerSize && offset < infoSize; };

    if ((flags & kVolumeIdAndLocalBasePath) != 0) {
        if (!inside(volumeIdOffset) || !inside(localBasePathOffset)) {
            return "link info offset out of range";
        }
        // The volume ID needs 0x10 bytes for its size and the label offset read at +12.
        if (volumeIdOffset + 0x10 > infoSize) {
            return "volume ID cut short";
        }
        const std::size_t volumeSize = U32(info + volumeIdOffset);
        const std::uint32_t labelOffset = U32(info + volumeIdOffset + 12);
        if (volumeSize < 0x10 || volumeSize > infoSize - volumeIdOffset || labelOffset >= volumeSize) {
            return "volume ID out of range";
        }
        if (!TerminatedBefore(info, volumeIdOffset + labelOffset, volumeIdOffset + volumeSize, false)) {
            return "volume label not terminated";
        }
        // When the label offset is 0x14, a second label offset is read at +16 and its wide string
        // is checked too.
        if (labelOffset == 0x14) {
            if (volumeSize < 0x14) {
                return "volume ID out of range";
            }
            const std::uint32_t wideLabel = U32(info + volumeIdOffset + 16);
            if (wideLabel >= volumeSize ||
                !TerminatedBefore(info, volumeIdOffset + wideLabel, volumeIdOffset + volumeSize, true)) {
                return "volume label not terminated";
            }
        }
        // The local base path must end inside the link info block.
        if (!TerminatedBefore(info, localBasePathOffset, infoSize, false)) {
            return "local base path not terminated";
        }
    }
    if ((flags & kCommonNetworkRelativeLink) != 0) {
        // The network part needs 0x14 bytes for its size and the name and device offsets at +8 and
        // +12.
        if (!inside(networkOffset) || networkOffset + 0x14 > infoSize) {
            return "network link offset out of range";
        }
        const std::size_t networkSize = U32(info + networkOffset);
        const std::uint32_t nameOffset = U32(info + networkOffset + 8);
        const std::uint32_t deviceOffset = U32(info + networkOffset + 12);
        if (networkSize < 0x14 || networkSize > infoSize - networkOffset || nameOffset >= networkSize ||
            !TerminatedBefore(info, networkOffset + nameOffset, networkOffset + networkSize, false)) {
            return "network link out of range";
        }
        // A device offset of 0 is not checked.
        if (deviceOffset != 0 &&
            (deviceOffset >= networkSize ||
             !TerminatedBefore(info, networkOffset + deviceOffset, networkOffset + networkSize, false))) {
            return "network link out of range";
        }
    }
    // The common path suffix is checked whatever the flags say.
    if (!inside(suffixOffset) || !TerminatedBefore(info, suffixOffset, infoSize, false)) {
        return "common path suffix out of range";
    }
    if (headerSize >= 0x24) {
        const std::uint32_t wideBase = U32(info + 0x1C);
        const std::uint32_t wideSuffix = U32(info + 0x20);
        if ((flags & kVolumeIdAndLocalBasePath) != 0 &&
            (!inside(wideBase) || !TerminatedBefore(info, wideBase, infoSize, true))) {
            return "wide local base path out of range";
        }
        if (wideSuffix != 0 && (!inside(wideSuffix) || !TerminatedBefore(info, wideSuffix, infoSize, true))) {
            return "wide path suffix out of range";
        }
    }
    // pos moves past the whole block by its own size, so bytes inside it beyond the parts checked
    // are skipped.
    pos += infoSize;
    return std::string();
}

} // namespace

std::string CheckLinkFile(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes == nullptr || size < kHeaderSize) {
        return "shorter than the link header";
    }
    if (size > kMaxLinkFileBytes) {
        return "too large for a shortcut";
    }
    // The first field must equal the header size and the next sixteen bytes must equal kLinkClsid.
    if (U32(bytes) != kHeaderSize || std::memcmp(bytes + 4, kLinkClsid, sizeof kLinkClsid) != 0) {
        return "not a shell link header";
    }
    const std::uint32_t flags = U32(bytes + 0x14);
    std::size_t pos = kHeaderSize;
    if ((flags & HasTargetIdList) != 0) {
        const std::string problem = CheckIdList(bytes, size, pos);
        if (!problem.empty()) {
            return problem;
        }
    }
    if ((flags & HasLinkInfo) != 0) {
        const std::string problem = CheckLinkInfo(bytes, size, pos);
        if (!problem.empty()) {
            return problem;
        }
    }
    // Each string is a 16-bit character count followed by that many characters, one or two bytes
    // each by IsUnicode; their contents are not checked. Example: count 5 in a wide file moves pos
    // by 2 + 10.
    const std::size_t charSize = (flags & IsUnicode) != 0 ? 2 : 1;
    for (const std::uint32_t flag :
         {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation}) {
        if ((flags & flag) == 0) {
            continue;
        }
        if (pos + 2 > size) {
            return "string length cut short";
        }
        const std::size_t count = U16(bytes + pos);
        pos += 2;
        if (count * charSize > size - pos) {
            return "string runs past the end of the file";
        }
        pos += count * charSize;
    }
    // Extra data: blocks (size, signature, contents) up to a terminal block of fewer than
    // 4 bytes. The blocks the reader decodes have one fixed size and must fit. Anything
    // else that does not fit ends the walk: some writers (the system's own among them)
    // leave a string behind the last one their flags announce, and readers skip it.
    while (pos + 8 <= size) {
        const std::size_t blockSize = U32(bytes + pos);
        const std::uint32_t signature = U32(bytes + pos + 4);
        const bool fixed =
            signature == kEnvironmentBlock || signature == kDarwinBlock || signature == kIconEnvironmentBlock;
        // A block with one of the fixed signatures and any other size is an error even when it
        // fits.
        if (fixed && blockSize != kFixedBlockSize) {
            return "extra data block of the wrong size";
        }
        if (fixed && blockSize > size - pos) {
            return "extra data block runs past the end of the file";
        }
        // A block under 8 bytes, the terminal block among them, or one reaching past the end stops
        // the walk without an error.
        if (blockSize < 8 || blockSize > size - pos) {
            break;
        }
        pos += blockSize;
    }
    // Bytes left after the walk stops are accepted.
    return std::string();
}
