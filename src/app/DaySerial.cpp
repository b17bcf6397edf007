/*
 * Counts the days from 30 December 1899 with std::chrono calendar types, and applies the count to
 * today's local date.
 */
#include "app/DaySerial.h"

#include <windows.h>

#include <chrono>

int DaySerial(int year, unsigned month, unsigned day)
{
    using namespace std::chrono;
    constexpr sys_days epoch = year_month_day{std::chrono::year{1899}, December, std::chrono::day{30}};
    const sys_days date =
        year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    // A sys_days difference is a whole number of days, so count() is the serial itself.
    return static_cast<int>((date - epoch).count());
}

int TodayDaySerial()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return DaySerial(now.wYear, now.wMonth, now.wDay);
}
