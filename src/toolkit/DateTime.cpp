#include "toolkit/DateTime.h"

#include <ctime>
#include <cwchar>
#include <vector>

namespace Orvel::Common {

namespace {

// Conversions the runtime's strftime knows. An unknown one would stop the process in
// the runtime's parameter check, so such a format is refused up front.
bool IsSafeFormat(const std::wstring& format)
{
    static const std::wstring known = L"aAbBcdHIjmMpSUwWxXyYzZ%";
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        ++i;
        if (i < format.size() && format[i] == L'#')
            ++i;
        if (i >= format.size() || known.find(format[i]) == std::wstring::npos)
            return false;
    }
    return true;
}

} // namespace

std::int64_t DateTime::Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::wstring DateTime::Format(std::int64_t time, const std::wstring& format)
{
    if (format.empty() || !IsSafeFormat(format))
        return std::wstring();
    const std::time_t value = static_cast<std::time_t>(time);
    const std::tm* local = std::localtime(&value);
    if (local == nullptr)
        return std::wstring();
    const std::tm parts = *local;

    // wcsftime reports 0 for "does not fit" (and some runtimes report a cut result as
    // filling the whole buffer): a result is taken only when room was left over.
    for (std::size_t size = 64; size <= 64 * 1024; size *= 4) {
        std::vector<wchar_t> buffer(size);
        const std::size_t length = std::wcsftime(buffer.data(), buffer.size(), format.c_str(), &parts);
        if (length > 0 && length + 1 < size)
            return std::wstring(buffer.data(), length);
    }
    return std::wstring();
}

} // namespace Orvel::Common
