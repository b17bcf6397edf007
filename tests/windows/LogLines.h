#pragma once
// Collects the log lines written while it lives, for tests that check what was logged.

#include "toolkit/Log.h"

#include <sstream>
#include <string>

namespace WindowsTest {

class LogLines : public Orvel::Common::Logging::IAppender
{
public:
    LogLines() = default;
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    std::wostream& GetStream() override { return mStream; }
    std::wstring Text() const { return mStream.str(); }
    bool Has(const std::wstring& text) const { return Count(text) > 0; }
    // How often the text occurs in what was logged.
    int Count(const std::wstring& text) const
    {
        const std::wstring all = mStream.str();
        int n = 0;
        for (std::size_t at = all.find(text); at != std::wstring::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

private:
    std::wostringstream mStream;
    // Declared after the stream it hands out.
    Orvel::Common::Logging::ScopedAppender mRegistration{*this};
};

} // namespace WindowsTest
