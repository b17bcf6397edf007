#pragma once
// A small deterministic mutator: the same seed and inputs always give the same bytes, so
// an input that breaks a parser is found again from its seed alone.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Robustness {

using Bytes = std::vector<std::uint8_t>;

// splitmix64: small, fast, and good enough to pick mutations.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : mState(seed)
    {}
    std::uint64_t Next();
    // A number in 0..bound-1 (0 when bound is 0).
    std::size_t Below(std::size_t bound);
    bool OneIn(std::size_t n) { return Below(n) == 0; }

private:
    std::uint64_t mState;
};

// The seed of input `index` of a parser: a hash of its name mixed with the index.
std::uint64_t InputSeed(std::string_view parser, std::uint64_t index);

// Applies one to eight stacked mutations to a copy of one of the seed inputs: bit flips,
// random bytes, byte inserts and deletes, repeated and removed blocks, splices with
// another seed input, boundary integers (1, 2 and 4 bytes, either byte order), tokens
// that mean something to text formats, and truncation.
Bytes Mutate(const std::vector<Bytes>& seeds, Random& random);

} // namespace Robustness
