#pragma once
// Date-time formatting with the classic format letters, compared without regard to case:
//   y, yy    two-digit year         yyy, yyyy  four-digit year
//   m, mm    month (1 or 2 digits)  or the minutes when it follows an hour letter
//   d, dd    day                    h, hh      hour 0-23
//   n, nn    minutes                s, ss      seconds
//   z, zzz   milliseconds           '...' "..."  literal text
// Any other character is copied. So "yyyy-MM-dd hh:mm:ss.zzz" gives
// "2011-05-17 14:03:07.123" and "yyyyMMddhhmmsszzz" gives "20110517140307123".

#include <windows.h>

#include <string>

namespace Forms {

std::wstring FormatDateTime(const std::wstring& format, const SYSTEMTIME& time);

// The local time now, formatted.
std::wstring FormatNow(const std::wstring& format);

} // namespace Forms
