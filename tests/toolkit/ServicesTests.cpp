/*
 * Tests a precision timer, a date-time formatter and a file-version reader, each through Win32
 * calls made by the test itself. The timer tests nest one timer inside another, so that the laps
 * of the inner timer can be bounded by the span the outer one measures. The date-time tests build
 * their expected text from local times found through Windows time-zone calls, not through the
 * formatter's own path. The version tests find small helper programs in the test program's own
 * folder and read their version resources.
 */
#include "toolkit/DateTime.h"
#include "toolkit/FileVersion.h"
#include "toolkit/PrecisionTimer.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>

using namespace Orvel::Common;

namespace {

// ---------------------------------------------------------------- precision timer

TEST(PrecisionTimerTest, ConsecutiveLapsMeasureConsecutiveIntervals)
{
    // Outer starts first and laps last, so its total covers both laps of the inner timer; this is
    // what makes first + second <= total hold.
    WindowsPrecisionTimer outer;
    WindowsPrecisionTimer timer;
    outer.Start();
    timer.Start();
    Sleep(40);
    const double first = timer.Lap();
    Sleep(20);
    const double second = timer.Lap();
    const double total = outer.Lap();

    // The lower bounds leave 5 ms of slack under the requested sleeps; the large upper bound only
    // rules out a grossly wrong scale.
    EXPECT_GE(first, 35.0);
    EXPECT_GE(second, 15.0);
    EXPECT_LT(first, 40.0 + 2000.0);
    // Together they cover the time since Start, and no more.
    EXPECT_LE(first + second, total);
    // The 5 ms allows for the gaps between outer.Start and timer.Start, and between the last
    // timer.Lap and outer.Lap.
    EXPECT_GE(first + second, total - 5.0);
}

TEST(PrecisionTimerTest, LapRightAfterLapIsSmallAndNotNegative)
{
    WindowsPrecisionTimer timer;
    timer.Start();
    const double a = timer.Lap();
    const double b = timer.Lap();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, 0.0);
    // With nothing between Start and the two laps, both must be non-negative and together far
    // below 50 ms.
    EXPECT_LT(a + b, 50.0);
}

// ---------------------------------------------------------------- date-time

// The local time of a time value, worked out through the Windows time-zone calls
// rather than the C library the formatter uses.
SYSTEMTIME LocalSystemTime(std::int64_t unixSeconds)
{
    ULARGE_INTEGER ticks;
    // 11644473600 is the number of seconds between the FILETIME epoch (1601) and the Unix epoch
    // (1970); times 10,000,000 gives 100-ns ticks. For example, 0 Unix seconds becomes
    // 116444736000000000 ticks.
    ticks.QuadPart = static_cast<ULONGLONG>(unixSeconds + 11644473600LL) * 10000000ULL;
    FILETIME utc{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME utcParts;
    SYSTEMTIME local;
    FileTimeToSystemTime(&utc, &utcParts);
    // A null time zone means the currently active one, so the expected value follows the machine's
    // zone as the formatter does.
    SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &local);
    return local;
}

TEST(DateTimeTest, LogFileNameFormat)
{
    DateTime dateTime;
    // 2011-05-17 12:03:07 UTC, and a winter date one digit wide everywhere.
    for (std::int64_t value : {1305633787LL, 1262401445LL}) {
        const SYSTEMTIME local = LocalSystemTime(value);
        wchar_t expected[32];
        // wYear % 100 gives the two-digit year, as %y does, and %02d pads every field, so each
        // name is 6 + 1 + 6 + 4 = 17 characters.
        std::swprintf(expected, 32, L"%02d%02d%02d-%02d%02d%02d.log", local.wYear % 100, local.wMonth,
                      local.wDay, local.wHour, local.wMinute, local.wSecond);
        const std::wstring name = dateTime.Format(value, L"%y%m%d-%H%M%S.log");
        EXPECT_EQ(name, expected);
        EXPECT_EQ(name.size(), 17u);
    }
}

TEST(DateTimeTest, NowIsTheCurrentUnixTime)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    // This is the reverse of LocalSystemTime: whole seconds of ticks minus the epoch offset. The
    // 2-second tolerance covers a second boundary falling between the two reads.
    const std::int64_t expected = static_cast<std::int64_t>(ticks.QuadPart / 10000000ULL) - 11644473600LL;
    EXPECT_NEAR(static_cast<double>(DateTime().Now()), static_cast<double>(expected), 2.0);
}

TEST(DateTimeTest, LongResultIsNotCut)
{
    std::wstring format;
    for (int i = 0; i < 30; ++i)
        format += L"%Y-%m-%d ";
    const std::wstring text = DateTime().Format(1305633787LL, format);
    // Each "%Y-%m-%d " expands to 4+1+2+1+2+1 = 11 characters, so 30 copies must give 330
    // characters with nothing cut off.
    EXPECT_EQ(text.size(), 30u * 11u);
    EXPECT_TRUE(std::regex_match(text, std::wregex(LR"((\d{4}-\d\d-\d\d ){30})")));
}

TEST(DateTimeTest, UnusableFormatsGiveAnEmptyText)
{
    DateTime dateTime;
    // The cases are an empty format, an unknown conversion, a trailing lone % and a bare flag, and
    // each is expected to yield empty text.
    for (const wchar_t* format : {L"", L"%Q", L"abc %", L"%#"})
        EXPECT_EQ(dateTime.Format(1305633787LL, format), L"")
            << "format length " << std::wstring(format).size();
    // "%%" is a valid conversion for a literal percent sign, so this format is not treated as
    // unusable.
    EXPECT_EQ(dateTime.Format(1305633787LL, L"100%%"), L"100%");
}

// ---------------------------------------------------------------- file version

std::wstring BesideThisProgram(const std::wstring& name)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // Keeps the path up to and including the last backslash. If there is none, npos + 1 wraps to 0
    // and only the name is returned.
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

TEST(FileVersionTest, ReadsTheFixedVersionOfABuiltProgram)
{
    WindowsFileVersionInfoReader reader;
    FileVersion version;
    ASSERT_TRUE(reader.Read(BesideThisProgram(L"toolkit_versioned_program.exe"), version));
    EXPECT_EQ(version.Major, 1);
    EXPECT_EQ(version.Minor, 0);
    EXPECT_EQ(version.Release, 3);
    EXPECT_EQ(version.Build, 27);
    EXPECT_EQ(VersionToString(version), L"1.0.3.27");
}

TEST(FileVersionTest, SplitsTheWordsIntoSixteenBitParts)
{
    WindowsFileVersionInfoReader reader;
    FileVersion version;
    const std::wstring path = BesideThisProgram(L"toolkit_wide_version_program.exe");
    ASSERT_TRUE(reader.Read(path.c_str(), version));
    // Each part is a 16-bit half of a 32-bit version word, so 65535 is the largest value a part
    // can hold.
    EXPECT_EQ(VersionToString(version), L"65535.2.40000.65534");
}

TEST(FileVersionTest, ReadsTheProjectVersionFromThisProgram)
{
    WindowsFileVersionInfoReader reader;
    FileVersion version;
    ASSERT_TRUE(reader.Read(BesideThisProgram(L"tests_toolkit.exe"), version));
    // The empty wide literal joins with the macro's narrow literal to form one wide string.
    EXPECT_EQ(VersionToString(version), L"" PELLORA_PROJECT_VERSION);
}

TEST(FileVersionTest, MissingResourceOrFileLeavesTheRecordUntouched)
{
    WindowsFileVersionInfoReader reader;
    ToolkitTests::TempFolder folder;
    for (const std::wstring& path :
         {BesideThisProgram(L"toolkit_unversioned_program.exe"), folder.File(L"no-such-file.exe")}) {
        // The fields are pre-filled so that a failed Read can be seen to have written nothing.
        FileVersion version{7, 8, 9, 10};
        EXPECT_FALSE(reader.Read(path, version));
        EXPECT_EQ(VersionToString(version), L"7.8.9.10");
    }
    FileVersion version;
    // The cast selects the const wchar_t* overload; the default-constructed record stays all
    // zeros.
    EXPECT_FALSE(reader.Read(static_cast<const wchar_t*>(nullptr), version));
    EXPECT_EQ(VersionToString(version), L"0.0.0.0");
}

} // namespace
