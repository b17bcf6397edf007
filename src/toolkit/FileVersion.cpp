/*
 * Reads the four-part version from a program file's version resource and formats it as dotted
 * text. The string overload forwards to the pointer overload, and any failed step returns false
 * before `version` is written.
 */
#include "toolkit/FileVersion.h"

#include <windows.h>

#include <sstream>
#include <vector>

namespace Orvel::Common {

bool WindowsFileVersionInfoReader::Read(const std::wstring& fileName, FileVersion& version)
{
    return Read(fileName.c_str(), version);
}

bool WindowsFileVersionInfoReader::Read(const wchar_t* fileName, FileVersion& version)
{
    if (fileName == nullptr)
        return false;
    // A size of 0 means the file has no version resource or could not be read.
    const DWORD size = GetFileVersionInfoSizeW(fileName, nullptr);
    if (size == 0)
        return false;
    std::vector<unsigned char> buffer(size);
    if (!GetFileVersionInfoW(fileName, 0, size, buffer.data()))
        return false;
    void* value = nullptr;
    UINT length = 0;
    // The root query "\\" yields the fixed file info; a shorter block cannot be read as that
    // structure.
    if (!VerQueryValueW(buffer.data(), L"\\", &value, &length) || value == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    if (info->dwSignature != 0xFEEF04BD)
        return false;
    // Each 32-bit half holds two parts, high word first: dwFileVersionMS 0x00020005 gives Major 2,
    // Minor 5.
    version.Major = HIWORD(info->dwFileVersionMS);
    version.Minor = LOWORD(info->dwFileVersionMS);
    version.Release = HIWORD(info->dwFileVersionLS);
    version.Build = LOWORD(info->dwFileVersionLS);
    return true;
}

std::wstring VersionToString(const FileVersion& version)
{
    std::wostringstream text;
    text << version.Major << L"." << version.Minor << L"." << version.Release << L"." << version.Build;
    return text.str();
}

} // namespace Orvel::Common
