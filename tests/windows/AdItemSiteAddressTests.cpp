/*
 * Checks how configured addresses are vetted. SiteAddressFromSetting and ReadSiteAddress turn a
 * raw setting, or SiteAddress in the [App] section of a data folder's Settings.ini, into an http
 * or https address ending in a slash. A refused value gives kDefaultSiteAddress instead.
 * JoinSiteUrl appends a page path, and IsPlaceholderSiteAddress tells example domains from real
 * ones. The support address follows the same pattern with a plain email address and an empty
 * default. File-based cases write Settings.ini as raw bytes into a per-process temp folder and
 * delete it afterwards.
 */
#include "windows/SiteAddress.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One row: the raw setting text and the address it should give.
struct SettingCase
{
    const wchar_t* setting;
    const wchar_t* expected; // nullptr: the build's default
};

class SiteAddressSetting : public testing::TestWithParam<SettingCase>
{};

TEST_P(SiteAddressSetting, GivesAWebAddressEndingInSlash)
{
    // The default is resolved here, so the rows hold whatever default the build carries.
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
    // Every refused setting falls back to this value, so it must itself pass IsValidSiteAddress
    // and end in a slash.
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
    // Whether or not the site ends in a slash and the path starts with one, exactly one slash ends
    // up between them. An empty path returns the site unchanged. A query in the path survives,
    // though the site setting refuses one.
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

namespace {

struct SettingsFileCase
{
    const char* content;     // nullptr: no Settings.ini at all
    const wchar_t* expected; // nullptr: the build's default
};

// Section and key names match in any case, and the value is trimmed and given its slash. An
// invalid value, another section, an empty value, an empty file and no file each give the default.
const SettingsFileCase kSettingsFileCases[] = {
    {"[App]\r\nSiteAddress=https://pellora.example.org\r\n", L"https://pellora.example.org/"},
    {"[app]\r\nsiteaddress= http://localhost:8080/x/ \r\n", L"http://localhost:8080/x/"},
    {"[App]\r\nSiteAddress=C:\\Windows\\System32\\calc.exe\r\n", nullptr},
    {"[Other]\r\nSiteAddress=https://pellora.example.org/\r\n", nullptr},
    {"[App]\r\nSiteAddress=\r\n", nullptr},
    {"", nullptr},
    {nullptr, nullptr},
};

class ReadSiteAddressTest : public testing::TestWithParam<SettingsFileCase>
{};

} // namespace

TEST_P(ReadSiteAddressTest, ReadsTheSettingOfTheDataFolder)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::filesystem::path folder =
        std::filesystem::path(temp) / (L"site-address-" + std::to_wstring(::GetCurrentProcessId()));
    // Removing the folder before and after keeps a Settings.ini from another row from answering
    // for this one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Binary mode keeps the CRLF line ends exactly as written in the row.
    if (GetParam().content != nullptr)
        std::ofstream(folder / L"Settings.ini", std::ios::binary) << GetParam().content;

    const std::wstring expected = GetParam().expected != nullptr ? GetParam().expected : kDefaultSiteAddress;
    EXPECT_EQ(ReadSiteAddress(folder.wstring()), expected);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadSiteAddressTest, testing::ValuesIn(kSettingsFileCases));

TEST(ReadSiteAddress, NoDataFolderGivesTheDefault)
{
    // An empty or a relative folder path gives the default.
    EXPECT_EQ(ReadSiteAddress(L""), kDefaultSiteAddress);
    EXPECT_EQ(ReadSiteAddress(L"relative\\folder"), kDefaultSiteAddress);
}

TEST(SiteAddress, OnlyAnAddressOfTheProductsOwnCountsAsARealSite)
{
    struct Case
    {
        const wchar_t* address;
        bool placeholder;
    };
    // example.com, .org and .net count as placeholders with any subdomain, port or trailing dot.
    // So do the .example top-level domain, a non-web scheme and empty text. Lookalikes that merely
    // contain those names do not, and neither does a private IP address.
    const Case cases[] = {
        {kDefaultSiteAddress, true},
        {L"https://www.example.com/", true},
        {L"http://EXAMPLE.org/", true},
        {L"https://shop.example.net:8080/path/", true},
        {L"https://www.example.com./", true},
        {L"https://intranet.example/", true},
        {L"ftp://pellora.app/", true}, // no web address: never opened either
        {L"", true},
        {L"https://pellora.app/", false},
        {L"https://example.com.pellora.app/", false},
        {L"https://notexample.com/", false},
        {L"https://www.example.community/", false},
        {L"http://192.168.1.10:8080/launcher/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.placeholder, IsPlaceholderSiteAddress(c.address)) << c.address;
}

TEST(SupportAddress, OnlyAPlainEmailAddressOffTheExampleDomainsIsTaken)
{
    struct Case
    {
        const wchar_t* setting;
        const wchar_t* expected; // nullptr: ignored, the build's default
    };
    // Surrounding whitespace is trimmed and case kept. The default comes back for empty text and
    // example domains. It also comes back for a missing part, stray dots, a dot-less domain,
    // spaces, quotes, a scheme, a query or letters beyond ASCII.
    const Case cases[] = {
        {L"help@pellora.app", L"help@pellora.app"},
        {L"  First.Last+launcher@mail.pellora-apps.net \t", L"First.Last+launcher@mail.pellora-apps.net"},
        {L"a_b%c-d@x1.io", L"a_b%c-d@x1.io"},
        {L"", nullptr},
        {L"   ", nullptr},
        {L"support@example.com", nullptr}, // the old placeholder
        {L"help@mail.example.org", nullptr},
        {L"help@pellora.example", nullptr},
        {L"help", nullptr},
        {L"@pellora.app", nullptr},
        {L"help@", nullptr},
        {L"help@pellora", nullptr}, // no top-level domain
        {L"help@@pellora.app", nullptr},
        {L"a@b@pellora.app", nullptr},
        {L".help@pellora.app", nullptr},
        {L"help.@pellora.app", nullptr},
        {L"he..lp@pellora.app", nullptr},
        {L"help@-pellora.app", nullptr},
        {L"help@pellora..app", nullptr},
        {L"help@pellora.app.", nullptr},
        {L"he lp@pellora.app", nullptr},
        {L"mailto:help@pellora.app", nullptr},
        {L"\"help\"@pellora.app", nullptr},
        {L"help@pellora.app?subject=x", nullptr},
        {L"hilfe\u00e9@pellora.app", nullptr},
        {L"https://pellora.app/", nullptr},
    };
    for (const Case& c : cases) {
        const std::wstring expected = c.expected != nullptr ? c.expected : kDefaultSupportAddress;
        EXPECT_EQ(SupportAddressFromSetting(c.setting), expected)
            << testing::PrintToString(std::wstring(c.setting));
        if (c.expected != nullptr) {
            // Every accepted value must also pass IsValidSupportAddress on its own.
            EXPECT_TRUE(IsValidSupportAddress(c.expected));
        }
    }
    // Too long to be an address.
    EXPECT_FALSE(IsValidSupportAddress(std::wstring(250, L'a') + L"@pellora.app"));
    // A 64-character domain label is refused as well.
    EXPECT_FALSE(IsValidSupportAddress(L"help@" + std::wstring(64, L'a') + L".app"));
}

TEST(SupportAddress, NoneIsShippedByDefault)
{
    // The default is empty, so every refused support setting reads back as an empty string.
    EXPECT_EQ(std::wstring(kDefaultSupportAddress), L"");
}

TEST(SupportAddress, ReadsTheAppSectionOfTheDataFoldersSettings)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH + 1, temp), 0u);
    // One folder serves every row; it is emptied and rebuilt before each and removed once at the
    // end.
    const std::filesystem::path folder =
        std::filesystem::path(temp) / (L"support-address-" + std::to_wstring(::GetCurrentProcessId()));
    struct Case
    {
        const char* content; // nullptr: no Settings.ini
        const wchar_t* expected;
    };
    // SupportAddress is read beside SiteAddress in the same section. Spaces around the equals sign
    // and the value are dropped, and case is kept. Placeholder, invalid, misplaced or missing
    // values give an empty string.
    const Case cases[] = {
        {"[App]\r\nSiteAddress=https://pellora.app/\r\nSupportAddress=help@pellora.app\r\n",
         L"help@pellora.app"},
        {"[app]\r\nsupportaddress = Help@Pellora.App \r\n", L"Help@Pellora.App"},
        {"[App]\r\nSupportAddress=support@example.com\r\n", L""},
        {"[App]\r\nSupportAddress=calc.exe\r\n", L""},
        {"[Other]\r\nSupportAddress=help@pellora.app\r\n", L""},
        {"", L""},
        {nullptr, L""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.content != nullptr)
            std::ofstream(folder / L"Settings.ini", std::ios::binary) << c.content;
        EXPECT_EQ(ReadSupportAddress(folder.wstring()), c.expected) << (c.content ? c.content : "no file");
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(ReadSupportAddress(L""), L"");
}
