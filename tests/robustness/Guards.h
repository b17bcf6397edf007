#pragma once
// What the robustness run watches while a parser reads one input: the largest single
// allocation, the time spent (a watchdog ends the process on a hang, naming the input),
// a crash (reported with the input's seed before Wine's backtrace), and reads past the
// end of the input (the input ends right at a page that cannot be read).

#include <cstddef>
#include <cstdint>
#include <string>

namespace Robustness {

// The input being parsed now, for the crash and hang reports.
struct CurrentInput
{
    const char* Parser = nullptr;
    std::uint64_t Seed = 0;
    std::size_t Size = 0;
};

// Installs the crash filter and starts the watchdog thread (once).
void InstallGuards(unsigned hangMilliseconds);

// Marks the start and the end of one parse: the watchdog times it, the allocation guard
// records the largest single allocation made between the two.
void BeginInput(const CurrentInput& input);
void EndInput();
std::size_t LargestAllocation();

// A read-only copy of bytes whose last byte sits right before a page that cannot be
// accessed: reading one byte past the end faults at once.
class GuardedBuffer
{
public:
    GuardedBuffer(const void* data, std::size_t size);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    const std::uint8_t* Data() const { return mData; }
    std::size_t Size() const { return mSize; }

private:
    void* mBase = nullptr;
    std::size_t mReserved = 0;
    const std::uint8_t* mData = nullptr;
    std::size_t mSize = 0;
};

} // namespace Robustness
