/*
 * Checks that Forms::FormatDateTime turns a pattern and a SYSTEMTIME into text, and that
 * Forms::FormatNow uses the local clock. Each FormatCase pairs a pattern and a time built by Time
 * with the exact text expected. The single parameterised test formats each case and compares the
 * result whole.
 */
#include "forms/DateFormat.h"

#include <gtest/gtest.h>

namespace {

// Starts from a value-initialised SYSTEMTIME, so wDayOfWeek, which no argument sets, stays zero.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

struct FormatCase
{
    const wchar_t* format;
    SYSTEMTIME time;
    const wchar_t* expected;
};

class DateFormatTest : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(DateFormatTest, FormatsThePattern)
{
    EXPECT_EQ(Forms::FormatDateTime(GetParam().format, GetParam().time), GetParam().expected);
}

// The cases fix these rules. With 2011-05-07 04:03:02, "yy/m/d h:n:s" gives "11/5/7 4:3:2": single
// letters drop leading zeros, "yy" keeps two digits and "n" is the minute. "mm" after "dd" with no
// "hh" before it is the month. Text in single or double quotes is copied without its quotes, and
// letters with no meaning pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DateFormatTest,
    ::testing::Values(
        // The log's time stamp: "mm" after "hh" is the minutes, "MM" before it the month.
        FormatCase{L"yyyy-MM-dd hh:mm:ss.zzz", Time(2011, 5, 17, 14, 3, 7, 123), L"2011-05-17 14:03:07.123"},
        FormatCase{L"yyyy-MM-dd hh:mm:ss.zzz", Time(2009, 12, 1, 0, 0, 0, 5), L"2009-12-01 00:00:00.005"},
        // A new group's folder name: 17 digits.
        FormatCase{L"yyyyMMddhhmmsszzz", Time(2011, 5, 17, 14, 3, 7, 123), L"20110517140307123"},
        FormatCase{L"yyyyMMddhhmmsszzz", Time(2026, 1, 2, 3, 4, 5, 6), L"20260102030405006"},
        FormatCase{L"yyyyMMddhhmmsszzz", Time(1999, 11, 30, 23, 59, 59, 999), L"19991130235959999"},
        FormatCase{L"yy/m/d h:n:s", Time(2011, 5, 7, 4, 3, 2, 1), L"11/5/7 4:3:2"},
        FormatCase{L"hh:nn, dd.mm", Time(2011, 5, 7, 4, 3, 2, 1), L"04:03, 07.05"},
        FormatCase{L"'yyyy' \"hh\" yyyy", Time(2011, 5, 7, 4, 3, 2, 1), L"yyyy hh 2011"},
        FormatCase{L"Tx_-", Time(2011, 5, 7, 4, 3, 2, 1), L"Tx_-"}));

TEST(DateFormatNowTest, UsesTheLocalClock)
{
    // The clock is read before formatting. The year only differs if the clock crosses a year
    // boundary between the two reads.
    SYSTEMTIME before{};
    ::GetLocalTime(&before);
    const std::wstring now = Forms::FormatNow(L"yyyyMMddhhmmsszzz");
    // 17 is 4 year digits, five 2-digit fields and 3 millisecond digits.
    ASSERT_EQ(now.size(), 17u);
    // Only the year is compared, since the later fields can tick on between GetLocalTime and
    // FormatNow.
    EXPECT_EQ(now.substr(0, 4), std::to_wstring(before.wYear));
}

} // namespace
