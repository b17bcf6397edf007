#include "windows/SiteAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SettingCase
{
    const wchar_t* setting;
    const wchar_t* expected; // nullptr: the build's default
};

class SiteAddressSetting : public testing::TestWithParam<SettingCase>
{};

TEST_P(SiteAddressSetting, GivesAWebAddressEndingInSlash)
{
    const std::wstring expected = GetParam().expected != nullptr ? GetParam().expected : kDefaultSiteAddress;
    EXPECT_EQ(expected, SiteAddressFromSetting(GetParam().setting));
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, SiteAddressSetting,
    testing::Values(SettingCase{L"", nullptr}, SettingCase{L"   ", nullptr},
                    SettingCase{L"https://pellora.example.org/", L"https://pellora.example.org/"},
                    SettingCase{L"  https://pellora.example.org \t", L"https://pellora.example.org/"},
                    SettingCase{L"HTTP://Host-1.example:8080/sub", L"HTTP://Host-1.example:8080/sub/"},
                    SettingCase{L"http://localhost", L"http://localhost/"}));

// Whatever is not a plain web address would be handed to the shell's "open" action,
// which can start programs: it falls back to the default.
INSTANTIATE_TEST_SUITE_P(Refused, SiteAddressSetting,
                         testing::Values(SettingCase{L"C:\\Windows\\System32\\calc.exe", nullptr},
                                         SettingCase{L"\\\\server\\share\\setup.exe", nullptr},
                                         SettingCase{L"file:///C:/Windows/notepad.exe", nullptr},
                                         SettingCase{L"javascript:alert(1)", nullptr},
                                         SettingCase{L"www.example.com", nullptr},
                                         SettingCase{L"https://", nullptr},
                                         SettingCase{L"https:///path", nullptr},
                                         SettingCase{L"https://exa mple.com/", nullptr},
                                         SettingCase{L"https://example.com/a b", nullptr},
                                         SettingCase{L"https://example.com/\" calc", nullptr},
                                         SettingCase{L"https://example.com/?q=1", nullptr},
                                         SettingCase{L"https://example.com/#top", nullptr},
                                         SettingCase{L"https://user@example.com/", nullptr},
                                         SettingCase{L"https://example.com:port/", nullptr},
                                         SettingCase{L"https://-example.com/", nullptr},
                                         SettingCase{L"https://ex\x00E4mple.com/", nullptr}));

TEST(SiteAddress, DefaultIsAValidAddressEndingInSlash)
{
    const std::wstring address = kDefaultSiteAddress;
    EXPECT_TRUE(IsValidSiteAddress(address));
    EXPECT_EQ(L'/', address.back());
}

TEST(SiteAddress, JoinPutsExactlyOneSlashBetween)
{
    struct Case
    {
        const wchar_t* site;
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"https://a.example/", L"/Pellora/", L"https://a.example/Pellora/"},
        {L"https://a.example/", L"Pellora/", L"https://a.example/Pellora/"},
        {L"https://a.example", L"/Pellora/", L"https://a.example/Pellora/"},
        {L"https://a.example", L"Pellora/", L"https://a.example/Pellora/"},
        {L"https://a.example/sub/", L"/x.php?id=1", L"https://a.example/sub/x.php?id=1"},
        {L"https://a.example/", L"", L"https://a.example/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, JoinSiteUrl(c.site, c.path)) << testing::PrintToString(std::wstring(c.path));
}

} // namespace
