#pragma once

#include <cstdint>
#include <string>

namespace Orvel::Common {

// The four-part file version of a program file, each part a 16-bit value.
struct FileVersion
{
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Release = 0;
    std::int32_t Build = 0;
};

class IFileVersionInfoReader
{
public:
    virtual bool Read(const std::wstring& fileName, FileVersion& version) = 0;
    // False, with `version` untouched, when the file has no readable version resource.
    virtual bool Read(const wchar_t* fileName, FileVersion& version) = 0;

protected:
    ~IFileVersionInfoReader() = default;
};

class WindowsFileVersionInfoReader : public IFileVersionInfoReader
{
public:
    bool Read(const std::wstring& fileName, FileVersion& version) override;
    bool Read(const wchar_t* fileName, FileVersion& version) override;
};

// "Major.Minor.Release.Build", for example 1.0.3.27.
std::wstring VersionToString(const FileVersion& version);

} // namespace Orvel::Common
