/*
 * Watches a parser robustness run while an input is being parsed, between BeginInput and EndInput.
 * Once InstallGuards has run, an unhandled exception or a parse that outlasts the hang limit
 * prints the parser name, seed, size and a replay command; a hang also ends the process with exit
 * code 3. The global operator new replacements route through Allocate, which records the largest
 * request made while tracking is on, for LargestAllocation to return. GuardedBuffer places a copy
 * of the input so that it ends right before a no-access page, so any read past its end faults at
 * once.
 */
#include "Guards.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Robustness {

namespace {

std::atomic<bool> gTracking{false};
std::atomic<std::size_t> gLargest{0};

// The watchdog reads these from its own thread.
std::atomic<const char*> gParser{nullptr};
std::atomic<std::uint64_t> gSeed{0};
std::atomic<std::size_t> gSize{0};
std::atomic<ULONGLONG> gStartedAt{0}; // 0: no input is being parsed
unsigned gHangMilliseconds = 0;

void ReportInput(const char* what)
{
    const char* parser = gParser.load();
    std::fprintf(stderr,
                 "\n*** %s in parser \"%s\" on the input of seed %llu (%zu bytes); replay with: "
                 "tests_robustness --replay \"%s\" %llu\n",
                 what, parser != nullptr ? parser : "?", static_cast<unsigned long long>(gSeed.load()),
                 gSize.load(), parser != nullptr ? parser : "?",
                 static_cast<unsigned long long>(gSeed.load()));
    std::fflush(stderr);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* info)
{
    // A crash outside a BeginInput/EndInput span adds no report, since no input is to blame.
    if (gStartedAt.load() != 0) {
        char what[96];
        std::snprintf(what, sizeof(what), "CRASH (exception 0x%08lx at %p)",
                      static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                      info->ExceptionRecord->ExceptionAddress);
        ReportInput(what);
    }
    // On to the debugger, which prints the backtrace and ends the process.
    return EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI Watchdog(void*)
{
    for (;;) {
        ::Sleep(50);
        const ULONGLONG started = gStartedAt.load();
        // Polled every 50 ms, so with a 2000 ms limit the report comes between about 2000 and 2050
        // ms.
        if (started != 0 && ::GetTickCount64() - started > gHangMilliseconds) {
            char what[64];
            std::snprintf(what, sizeof(what), "HANG (still parsing after %u ms)", gHangMilliseconds);
            ReportInput(what);
            ::TerminateProcess(::GetCurrentProcess(), 3);
        }
    }
}

void* Allocate(std::size_t size)
{
    if (gTracking.load(std::memory_order_relaxed)) {
        std::size_t largest = gLargest.load(std::memory_order_relaxed);
        // A failed exchange reloads largest, so the loop stops as soon as another thread has
        // recorded a size at least as large.
        while (size > largest && !gLargest.compare_exchange_weak(largest, size)) {
        }
    }
    // malloc(0) may return null, which operator new would turn into bad_alloc; one byte is asked
    // for instead.
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void InstallGuards(unsigned hangMilliseconds)
{
    // Later calls change only the hang limit; the filter and the watchdog thread are set up once,
    // and the thread runs until the process ends.
    static bool installed = false;
    gHangMilliseconds = hangMilliseconds;
    if (installed) {
        return;
    }
    installed = true;
    ::SetUnhandledExceptionFilter(&CrashFilter);
    HANDLE thread = ::CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
    if (thread != nullptr) {
        ::CloseHandle(thread);
    }
}

void BeginInput(const CurrentInput& input)
{
    gParser = input.Parser;
    gSeed = input.Seed;
    gSize = input.Size;
    // The maximum is reset before tracking starts, so it covers this input only.
    gLargest = 0;
    gTracking = true;
    // Set last, so that once it is non-zero the watchdog and the crash filter already see this
    // input's parser, seed and size.
    gStartedAt = ::GetTickCount64();
}

void EndInput()
{
    // Cleared first, so the watchdog stops timing before tracking ends.
    gStartedAt = 0;
    gTracking = false;
}

std::size_t LargestAllocation()
{
    return gLargest.load();
}

GuardedBuffer::GuardedBuffer(const void* data, std::size_t size)
    : mSize(size)
{
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    const std::size_t page = system.dwPageSize;
    // With 4096-byte pages and 5000 bytes, dataPages is 2 and three pages are reserved; the data
    // starts at offset 3192 and its last byte is at 8191, just before the guard page. With size 0,
    // mData points at the guard page itself.
    const std::size_t dataPages = (size + page - 1) / page;
    mReserved = (dataPages + 1) * page;
    mBase = ::VirtualAlloc(nullptr, mReserved, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (mBase == nullptr) {
        throw std::bad_alloc();
    }
    auto* base = static_cast<std::uint8_t*>(mBase);
    auto* start = base + dataPages * page - size;
    if (size != 0) {
        std::memcpy(start, data, size);
    }
    DWORD old = 0;
    // The data pages become read-only, so a parser that writes into its input faults as well.
    if (dataPages != 0) {
        ::VirtualProtect(base, dataPages * page, PAGE_READONLY, &old);
    }
    ::VirtualProtect(base + dataPages * page, page, PAGE_NOACCESS, &old);
    mData = start;
}

GuardedBuffer::~GuardedBuffer()
{
    ::VirtualFree(mBase, 0, MEM_RELEASE);
}

} // namespace Robustness

// Every allocation of the program goes through here, so that the largest one made while
// a parser runs is known.
void* operator new(std::size_t size)
{
    if (void* p = Robustness::Allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Robustness::Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Robustness::Allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
