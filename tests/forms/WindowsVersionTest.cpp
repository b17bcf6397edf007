/*
 * Checks Forms::WindowsVersion against the version the system records under the CurrentVersion
 * registry key. The platform must be NT and the major number at least 5. The major number is
 * compared with CurrentMajorVersionNumber where that value exists, and otherwise the "major.minor"
 * text is compared with CurrentVersion. The build number is compared with CurrentBuildNumber.
 */
#include "forms/WindowsVersion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// A text value of the system's own record of its version.
std::wstring CurrentVersionText(const wchar_t* name)
{
    wchar_t text[64] = {};
    // RegGetValueW takes the buffer size in bytes, not characters; any failure, including a value
    // too long for 64 characters, gives an empty string.
    DWORD bytes = sizeof text;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion", name,
                       RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
        return std::wstring();
    return text;
}

} // namespace

TEST(WindowsVersion, IsTheVersionTheSystemRecordsForItself)
{
    const std::optional<OSVERSIONINFOW> version = Forms::WindowsVersion();
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(version->dwMajorVersion, 5u);

    // Windows 10 and later record the major and minor numbers apart; before, "6.1".
    DWORD major = 0;
    DWORD bytes = sizeof major;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion",
                       L"CurrentMajorVersionNumber", RRF_RT_REG_DWORD, nullptr, &major,
                       &bytes) == ERROR_SUCCESS) {
        EXPECT_EQ(version->dwMajorVersion, major);
    } else {
        EXPECT_EQ(std::to_wstring(version->dwMajorVersion) + L"." + std::to_wstring(version->dwMinorVersion),
                  CurrentVersionText(L"CurrentVersion"));
    }
    const std::wstring build = CurrentVersionText(L"CurrentBuildNumber");
    ASSERT_FALSE(build.empty());
    EXPECT_EQ(std::to_wstring(version->dwBuildNumber), build);
}
