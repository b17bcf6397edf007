#pragma once
// The table of parsers the robustness run feeds: one row per parser, with its valid seed
// inputs and a function that parses one byte buffer the way the program meets it.
// Adding a parser is adding one row to Parsers().

#include "Mutator.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Robustness {

struct Parser
{
    std::string Name;
    // The valid inputs mutations start from (made once, on first use).
    std::function<std::vector<Bytes>()> Seeds;
    // Parses one input. A parser may refuse an input by throwing a std::exception; it may
    // not crash, hang, read past the input or allocate far beyond its size.
    std::function<void(const Bytes& input)> Parse;
    // Makes input `random` of the run; by default Mutate() of the seeds. A format with
    // checksums can repair them, so that mutations reach beyond the checksum test.
    std::function<Bytes(const std::vector<Bytes>& seeds, Random& random)> MakeInput;
    // The largest single allocation allowed while parsing an input of this size.
    std::function<std::size_t(std::size_t inputSize)> AllocationLimit;
    // Set while a parser is known to fail: the row then runs only when asked for
    // (--known-faults), so that the run stays useful until the parser is mended.
    std::string KnownFault = {};
};

// Every allocation up to this size is allowed, whatever the input.
constexpr std::size_t kAllocationFloor = 1u << 20;

// 1 MB, or 64 bytes per input byte for larger inputs.
std::size_t DefaultAllocationLimit(std::size_t inputSize);

const std::vector<Parser>& Parsers();

} // namespace Robustness
