// A program that crashes on purpose with an access violation, so that the test run can
// check that a crash under Wine ends the program at once with a backtrace instead of
// waiting for someone to click a crash dialog.

#include <windows.h>

#include <cstdio>

namespace {

// Volatile, so that the compiler cannot see the null and turn the store into a trap.
int* volatile gTarget = nullptr;

__attribute__((noinline)) void CrashProbeFault()
{
    *gTarget = 42;
}

} // namespace

int wmain()
{
    std::fputs("crash probe: about to fault\n", stderr);
    std::fflush(stderr);
    CrashProbeFault();
    std::fputs("crash probe: still alive\n", stderr);
    return 0;
}
