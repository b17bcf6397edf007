#pragma once

#include <cstdint>
#include <string>

namespace Orvel::Common {

class IDateTime
{
public:
    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t Now() = 0;
    // The time in local time, formatted with the C library's strftime conventions.
    virtual std::wstring Format(std::int64_t time, const std::wstring& format) = 0;

protected:
    ~IDateTime() = default;
};

class DateTime : public IDateTime
{
public:
    std::int64_t Now() override;
    // Any result length is served (the buffer grows as needed); a time that cannot be
    // converted to local time, or a format with an unknown conversion, gives an
    // empty text.
    std::wstring Format(std::int64_t time, const std::wstring& format) override;
};

} // namespace Orvel::Common
