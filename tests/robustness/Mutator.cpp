/*
 * Implements the deterministic mutator: a splitmix64 random source, a per-input seed hash, and a
 * mutation engine. Mutate copies one seed input and applies between one and eight rounds of
 * MutateOnce. Each round picks one of ten operations and reads every position, length and value
 * from the same Random. Because nothing else feeds the choices, the same Random seed and the same
 * seed list always rebuild the same bytes. Callers must pass at least one seed input, since a seed
 * is picked by index.
 */
#include "Mutator.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Robustness {

namespace {

// Values that mutation case 6 writes as 1-, 2- or 4-byte integers. Wider values lose their high
// bytes when written narrow, so one entry gives several different byte patterns.
const std::uint32_t kBoundaries[] = {
    0,       1,       2,          0x7F,       0x80,       0xFF,       0x100, 0x7FFF, 0x8000,   0xFFFF,
    0x10000, 0x10001, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 1000,  4096,   65535 * 2};

// Pieces of the text formats (INI lines, list keys, line breaks, encodings' marks).
const std::string_view kTokens[] = {"=",
                                    "[",
                                    "]",
                                    "\r\n",
                                    "\n",
                                    "\r",
                                    "\0",
                                    ";",
                                    "Count=",
                                    "Count=2147483647",
                                    "Count=-1",
                                    "0=",
                                    "[Link]",
                                    "[Group]",
                                    "\xEF\xBB\xBF",
                                    "\xFF\xFE",
                                    "\xC0\x80",
                                    "\xED\xA0\x80",
                                    "\xF4\x90\x80\x80",
                                    "\\..\\",
                                    ":",
                                    "%s%n",
                                    "{App}",
                                    "\xFF\xFF\xFF\xFF"};

// Writes `width` bytes of `value` at `at`, and stops at the end of the data, so a value placed
// near the end is cut short rather than growing the input. For example, 0x1234 with width 2 gives
// 12 34 big-endian and 34 12 little-endian.
void PutInteger(Bytes& data, std::size_t at, std::uint32_t value, std::size_t width, bool bigEndian)
{
    for (std::size_t i = 0; i < width && at + i < data.size(); ++i) {
        const std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
        data[at + i] = static_cast<std::uint8_t>(value >> shift);
    }
}

void MutateOnce(Bytes& data, const std::vector<Bytes>& seeds, Random& random)
{
    // Ten equally likely cases: 0 to 8 as labelled, and 9 falls to the default block copy.
    switch (random.Below(10)) {
    case 0: // flip a bit
        if (!data.empty()) {
            data[random.Below(data.size())] ^= static_cast<std::uint8_t>(1u << random.Below(8));
        }
        break;
    case 1: // a random byte
        if (!data.empty()) {
            data[random.Below(data.size())] = static_cast<std::uint8_t>(random.Next());
        }
        break;
    case 2: { // insert random bytes
        // Usually 1 to 4 bytes; one time in eight, up to 256 bytes.
        const std::size_t count = 1 + random.Below(random.OneIn(8) ? 256 : 4);
        // size + 1 lets the insert point be the end, so bytes can be appended.
        const std::size_t at = random.Below(data.size() + 1);
        Bytes inserted(count);
        for (auto& b : inserted) {
            b = static_cast<std::uint8_t>(random.Next());
        }
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
        break;
    }
    case 3: { // delete a block
        if (!data.empty()) {
            const std::size_t at = random.Below(data.size());
            // The count is capped by the bytes left after `at` and by 64, so the erase never runs
            // past the end. For example, with size 10 and at 8, count is 1 or 2.
            const std::size_t count = 1 + random.Below(std::min<std::size_t>(data.size() - at, 64));
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + count));
        }
        break;
    }
    case 4: { // repeat a block
        // Below 1 MiB only: repeating a block up to 64 times could otherwise make inputs grow
        // without bound over stacked rounds.
        if (!data.empty() && data.size() < (1u << 20)) {
            const std::size_t at = random.Below(data.size());
            const std::size_t count = 1 + random.Below(std::min<std::size_t>(data.size() - at, 256));
            // The block is copied out before inserting, because each insert can reallocate `data`
            // and invalidate iterators into it.
            const Bytes block(data.begin() + static_cast<std::ptrdiff_t>(at),
                              data.begin() + static_cast<std::ptrdiff_t>(at + count));
            const std::size_t times = 1 + random.Below(random.OneIn(16) ? 64 : 3);
            const std::size_t to = random.Below(data.size() + 1);
            for (std::size_t i = 0; i < times; ++i) {
                data.insert(data.begin() + static_cast<std::ptrdiff_t>(to), block.begin(), block.end());
            }
        }
        break;
    }
    case 5: { // splice: the head of this input, the tail of another seed
        // The other seed may be the same one this input came from.
        const Bytes& other = seeds[random.Below(seeds.size())];
        // Keeps a head of 0..size bytes, then appends the other seed from `from` to its end;
        // either part may be empty.
        const std::size_t keep = random.Below(data.size() + 1);
        const std::size_t from = random.Below(other.size() + 1);
        data.resize(keep);
        data.insert(data.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
    }
    case 6: { // a boundary integer
        if (!data.empty()) {
            const std::size_t widths[] = {1, 2, 4};
            const std::size_t width = widths[random.Below(3)];
            const std::uint32_t value = kBoundaries[random.Below(std::size(kBoundaries))];
            PutInteger(data, random.Below(data.size()), value, width, random.OneIn(2));
        }
        break;
    }
    case 7: { // a token of the text formats
        const std::string_view token = kTokens[random.Below(std::size(kTokens))];
        // A string_view made from a literal is measured up to its first zero byte, so the "\0"
        // token reaches here with length 0.
        const std::size_t length = token.empty() ? 1 : token.size(); // "\0" is one byte
        const std::size_t at = random.Below(data.size() + 1);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(token.data());
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), begin, begin + length);
        break;
    }
    case 8: // truncate
        // Can cut the input down to zero bytes, so parsers also see empty input.
        data.resize(random.Below(data.size() + 1));
        break;
    default: { // overwrite a block with a copy of another part
        // Needs at least three bytes, so that `from` and `to` have some room.
        if (data.size() > 2) {
            const std::size_t from = random.Below(data.size());
            const std::size_t to = random.Below(data.size());
            // The count is capped by what remains after the later of the two positions, so both
            // ranges stay inside the data. memmove is used because the ranges may overlap.
            const std::size_t count =
                1 + random.Below(std::min<std::size_t>(data.size() - std::max(from, to), 32));
            std::memmove(data.data() + to, data.data() + from, count);
        }
        break;
    }
    }
}

} // namespace

// Each call advances the state by a fixed step and mixes the result, so the whole sequence depends
// only on the starting seed.
std::uint64_t Random::Next()
{
    std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::size_t Random::Below(std::size_t bound)
{
    // A bound of 0 gives 0 instead of a division by zero; callers that index with it still need a
    // non-empty range.
    return bound == 0 ? 0 : static_cast<std::size_t>(Next() % bound);
}

// Index 0 gives the bare name hash. Different parsers get different seeds for the same index
// because their names hash differently.
std::uint64_t InputSeed(std::string_view parser, std::uint64_t index)
{
    std::uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a
    for (char c : parser) {
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ull;
    }
    // The multiplied index is XORed in, so successive indexes of one parser spread over the whole
    // 64-bit range.
    return hash ^ (index * 0x9E3779B97F4A7C15ull);
}

Bytes Mutate(const std::vector<Bytes>& seeds, Random& random)
{
    // Starts from a copy, so the seed list itself is never changed.
    Bytes data = seeds[random.Below(seeds.size())];
    // One to eight rounds; later rounds work on what earlier ones left, including an empty input.
    const std::size_t rounds = 1 + random.Below(8);
    for (std::size_t i = 0; i < rounds; ++i) {
        MutateOnce(data, seeds, random);
    }
    return data;
}

} // namespace Robustness
