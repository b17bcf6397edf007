/*
 * Stopwatch on the performance counter: the constructor caches ticks per second, Start records a
 * reading, and Lap turns the ticks since that reading into milliseconds and restarts from now.
 */
#include "toolkit/PrecisionTimer.h"

#include <windows.h>

namespace Orvel::Common {

namespace {

std::int64_t ReadCounter()
{
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

} // namespace

WindowsPrecisionTimer::WindowsPrecisionTimer()
{
    LARGE_INTEGER frequency;
    // Never fails on supported systems; a zero would only make Lap report 0.
    mFrequency = QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

void WindowsPrecisionTimer::Start()
{
    mStart = ReadCounter();
}

double WindowsPrecisionTimer::Lap()
{
    const std::int64_t now = ReadCounter();
    const std::int64_t ticks = now - mStart;
    mStart = now;
    if (mFrequency <= 0)
        return 0.0;
    // 25,000 ticks at 10,000,000 per second give 25,000 * 1000 / 10,000,000 = 2.5 ms.
    return static_cast<double>(static_cast<long double>(ticks) * 1000.0L /
                               static_cast<long double>(mFrequency));
}

} // namespace Orvel::Common
