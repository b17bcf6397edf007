/*
 * Turns a format pattern and a SYSTEMTIME into text by scanning the pattern left to right and
 * folding each run of equal letters, compared without regard to case, into one field. Quoted text
 * is copied without its quotes. A flag carried from one field to the next lets "m" stand for
 * minutes when it comes right after an hour field. FormatNow only passes the local time to the
 * same scanner.
 */
#include "forms/DateFormat.h"

#include <cwctype>

namespace Forms {

namespace {

// Pads with leading zeros up to minDigits and never cuts a longer number, so 7 with 2 gives "07"
// and 2011 with 2 stays "2011".
void AppendNumber(std::wstring& out, unsigned value, int minDigits)
{
    std::wstring digits = std::to_wstring(value);
    if (static_cast<int>(digits.size()) < minDigits) {
        out.append(static_cast<std::size_t>(minDigits) - digits.size(), L'0');
    }
    out += digits;
}

} // namespace

std::wstring FormatDateTime(const std::wstring& format, const SYSTEMTIME& time)
{
    std::wstring out;
    bool afterHour = false; // "m" means minutes right after an hour specifier
    std::size_t i = 0;
    while (i < format.size()) {
        const wchar_t c = format[i];
        if (c == L'\'' || c == L'"') {
            const auto close = format.find(c, i + 1);
            const auto end = close == std::wstring::npos ? format.size() : close;
            // A quote with no closing partner takes the rest of the pattern as literal text.
            out.append(format, i + 1, end - i - 1);
            i = close == std::wstring::npos ? format.size() : close + 1;
            continue;
        }
        const wchar_t lower = static_cast<wchar_t>(std::towlower(c));
        std::size_t run = 1;
        while (i + run < format.size() && std::towlower(format[i + run]) == lower) {
            ++run;
        }
        switch (lower) {
        case L'y':
            if (run <= 2) {
                // One or two letters print the year modulo 100, so 2011 prints "11". Three or more
                // print four digits and consume the whole run.
                AppendNumber(out, time.wYear % 100u, 2);
            } else {
                AppendNumber(out, time.wYear, 4);
            }
            afterHour = false;
            break;
        case L'm': {
            const unsigned value = afterHour ? time.wMinute : time.wMonth;
            const std::size_t used = run >= 2 ? 2 : 1;
            AppendNumber(out, value, static_cast<int>(used));
            // At most two letters are consumed, so "mmm" prints the value twice, first as "mm" and
            // then as "m".
            run = used;
            afterHour = false;
            break;
        }
        case L'd':
        case L'h':
        case L'n':
        case L's': {
            const unsigned value = lower == L'd'   ? time.wDay
                                   : lower == L'h' ? time.wHour
                                   : lower == L'n' ? time.wMinute
                                                   : time.wSecond;
            const std::size_t used = run >= 2 ? 2 : 1;
            AppendNumber(out, value, static_cast<int>(used));
            run = used;
            // Only an hour field sets the flag. y, m and z fields clear it, and copied characters
            // or quoted text leave it as it is, so "hh:mm" gives minutes.
            afterHour = lower == L'h';
            break;
        }
        case L'z': {
            // A run of two counts as one letter, so "zz" prints the milliseconds twice without
            // padding. Three or more consume exactly three.
            const std::size_t used = run >= 3 ? 3 : 1;
            AppendNumber(out, time.wMilliseconds, used == 3 ? 3 : 1);
            run = used;
            afterHour = false;
            break;
        }
        default:
            // The whole run is written with the first character's case, so "aA" becomes "aa".
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}

std::wstring FormatNow(const std::wstring& format)
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return FormatDateTime(format, now);
}

} // namespace Forms
