/*
 * Tests the link-ad list. ExpandAdUrlTemplate and BuildAdUrl turn an entry's page template into a
 * full address on the configured site, with the program version appended. SelectLinkAdIndex picks
 * one entry from a number, and ParseLinkAds reads resource text three lines per entry. LoadLinkAds
 * chooses among candidate resource names or follows a CultureManager's culture. OpenAdLink,
 * IsOpenableWebUrl and BuildAdMenu open one entry or fill a popup menu with all of them. The
 * shipped-resource tests read the LinkAd resources through ReadLinkAdResource and check them entry
 * by entry.
 */
#include "windows/AdItem.h"

#include "app/CultureManager.h"
#include "forms/Menus.h"
#include "windows/SiteAddress.h"
#include "windows/WebPage.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- page addresses

struct TemplateCase
{
    const wchar_t* urlTemplate;
    const wchar_t* expected;
};

class AdUrlTemplate : public testing::TestWithParam<TemplateCase>
{};

// The {App} token matches in any case, and every occurrence is replaced. In "{{App}}" only the
// inner token is replaced. Broken tokens such as "{Ap}" or an unclosed "{App" stay as written.
TEST_P(AdUrlTemplate, ReplacesTheProductPlaceholderInAnyCase)
{
    EXPECT_EQ(GetParam().expected, ExpandAdUrlTemplate(GetParam().urlTemplate));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdUrlTemplate,
    testing::Values(TemplateCase{L"/{app}/x", L"/Pellora/x"}, TemplateCase{L"/{APP}/x", L"/Pellora/x"},
                    TemplateCase{L"/{App}/More.php?id=apps", L"/Pellora/More.php?id=apps"},
                    TemplateCase{L"/{aPp}/{App}", L"/Pellora/Pellora"},
                    TemplateCase{L"{{App}}", L"{Pellora}"}, TemplateCase{L"/{Ap}/{App", L"/{Ap}/{App"},
                    TemplateCase{L"/Apps/More.php", L"/Apps/More.php"}, TemplateCase{L"", L""}));

struct UrlCase
{
    const wchar_t* site;
    const wchar_t* urlTemplate;
    const wchar_t* expected;
};

class AdUrl : public testing::TestWithParam<UrlCase>
{};

TEST_P(AdUrl, JoinsSitePageAndVersionWithOneSlash)
{
    // A site with or without its final slash and a template with or without its leading slash all
    // give one slash between them. In these rows, which already carry a query, the version joins
    // as &v=.
    EXPECT_EQ(GetParam().expected, BuildAdUrl(GetParam().site, GetParam().urlTemplate, L"1.0.0.14"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdUrl,
    testing::Values(UrlCase{L"https://www.example.com/", L"/{App}/More.php?id=apps",
                            L"https://www.example.com/Pellora/More.php?id=apps&v=1.0.0.14"},
                    UrlCase{L"https://www.example.com", L"/{App}/More.php?id=apps",
                            L"https://www.example.com/Pellora/More.php?id=apps&v=1.0.0.14"},
                    UrlCase{L"http://host.example:8080/shop/", L"{app}/More.php?id=dvd",
                            L"http://host.example:8080/shop/Pellora/More.php?id=dvd&v=1.0.0.14"}));

// ---------------------------------------------------------------- daily choice

TEST(SelectLinkAdIndex, TakesTheNumberModuloTheCount)
{
    struct Case
    {
        long long n;
        std::size_t count;
        std::size_t expected;
    };
    // Worked numbers: 40000 = 14 x 2857 + 2, so 2. A negative number still maps into 0..count-1:
    // -1 and -15 both give 13, where a plain % would give -1.
    const Case cases[] = {
        {40000, 14, 2},
        {40000, 18, 40000 % 18},
        {0, 14, 0},
        {13, 14, 13},
        {14, 14, 0},
        {7, 1, 0},
        // A negative number still lands on an entry instead of outside the list.
        {-1, 14, 13},
        {-14, 14, 0},
        {-15, 14, 13},
    };
    for (const Case& c : cases) {
        const std::optional<std::size_t> index = SelectLinkAdIndex(c.n, c.count);
        ASSERT_TRUE(index.has_value()) << c.n << " mod " << c.count;
        EXPECT_EQ(c.expected, *index) << c.n << " mod " << c.count;
    }
}

TEST(SelectLinkAdIndex, EmptyListHasNoEntryToShow)
{
    // A count of zero gives no index instead of a modulo by zero.
    EXPECT_FALSE(SelectLinkAdIndex(40000, 0).has_value());
    EXPECT_FALSE(SelectLinkAdIndex(0, 0).has_value());
}

// ---------------------------------------------------------------- parsing

TEST(ParseLinkAds, TakesValuesByPositionWhateverTheNames)
{
    // Every three lines form one entry, read as Text, Tooltip and Url in that order. The names
    // before the equals sign are ignored.
    const AdItemList ads = ParseLinkAds(L"A=one\r\nB=one tip\r\nC=/x?id=1\r\n"
                                        L"Text=two\r\nTooltip=two tip\r\nUrl=/y?id=2");
    ASSERT_EQ(2u, ads.size());
    EXPECT_EQ(L"one", ads[0].Text);
    EXPECT_EQ(L"one tip", ads[0].Tooltip);
    EXPECT_EQ(L"/x?id=1", ads[0].Url);
    EXPECT_EQ(L"two", ads[1].Text);
    EXPECT_EQ(L"two tip", ads[1].Tooltip);
    EXPECT_EQ(L"/y?id=2", ads[1].Url);
}

TEST(ParseLinkAds, ValueIsEverythingAfterTheFirstEquals)
{
    // Only the first equals sign splits a line, so later ones stay in the value, even a lone "=".
    const AdItemList ads = ParseLinkAds(L"Text=a=b\r\nTooltip==\r\nUrl=/p?x=1&y=2");
    ASSERT_EQ(1u, ads.size());
    EXPECT_EQ(L"a=b", ads[0].Text);
    EXPECT_EQ(L"=", ads[0].Tooltip);
    EXPECT_EQ(L"/p?x=1&y=2", ads[0].Url);
}

TEST(ParseLinkAds, LineEndsAndLeftovers)
{
    struct Case
    {
        const wchar_t* text;
        std::size_t count;
        const wchar_t* lastUrl;
    };
    // CRLF, bare LF and bare CR all end lines, and a trailing line end adds no empty line. A last
    // entry with fewer than three lines is dropped.
    const Case cases[] = {
        {L"", 0, nullptr},
        {L"T=a\r\nT=a\r\nU=1\r\n", 1, L"1"},           // a final line end adds no line
        {L"T=a\nT=a\nU=1\nT=b\nT=b\nU=2", 2, L"2"},    // bare line feeds
        {L"T=a\rT=a\rU=1", 1, L"1"},                   // bare carriage returns
        {L"T=a\r\nT=a\r\nU=1\r\nT=b\r\nT=b", 1, L"1"}, // half an entry is dropped
        {L"T=a\r\nT=a", 0, nullptr},
    };
    for (const Case& c : cases) {
        const AdItemList ads = ParseLinkAds(c.text);
        ASSERT_EQ(c.count, ads.size()) << testing::PrintToString(std::wstring(c.text));
        if (c.lastUrl != nullptr) {
            EXPECT_EQ(c.lastUrl, ads.back().Url);
        }
    }
}

TEST(ParseLinkAds, LineWithoutEqualsGivesAnEmptyValue)
{
    // A line without an equals sign still takes its place in the entry, with an empty value.
    const AdItemList ads = ParseLinkAds(L"no equals\r\nTooltip=tip\r\nUrl=/u");
    ASSERT_EQ(1u, ads.size());
    EXPECT_EQ(L"", ads[0].Text);
    EXPECT_EQ(L"tip", ads[0].Tooltip);
}

// ---------------------------------------------------------------- candidates

LinkAdSource SourceOf(const std::map<std::wstring, std::wstring>& resources)
{
    // Captures a copy of the map so the source outlives the argument; an unknown name gives
    // nullopt.
    return [resources](const std::wstring& name) -> std::optional<std::wstring> {
        const auto found = resources.find(name);
        if (found == resources.end())
            return std::nullopt;
        return found->second;
    };
}

TEST(LoadLinkAds, LastCandidateThatExistsWins)
{
    const std::map<std::wstring, std::wstring> resources = {
        {L"LinkAd", L"T=general\r\nT=g\r\nU=/g"},
        {L"LinkAd_zh_CN", L"T=specific\r\nT=s\r\nU=/s\r\nT=second\r\nT=s2\r\nU=/s2"},
    };
    AdItemList ads;
    // Candidates run from general to specific, and the last one found wins. With LinkAd_zh_CN
    // present, its two entries are used. With LinkAd_zh and LinkAd_zh_TW both absent, the general
    // list is used.
    EXPECT_TRUE(LoadLinkAds({L"LinkAd", L"LinkAd_zh", L"LinkAd_zh_CN"}, SourceOf(resources), ads));
    ASSERT_EQ(2u, ads.size());
    EXPECT_EQ(L"specific", ads[0].Text);

    AdItemList other;
    EXPECT_TRUE(LoadLinkAds({L"LinkAd", L"LinkAd_zh", L"LinkAd_zh_TW"}, SourceOf(resources), other));
    ASSERT_EQ(1u, other.size());
    EXPECT_EQ(L"general", other[0].Text);
}

TEST(LoadLinkAds, NoCandidateLeavesTheListAsItWas)
{
    AdItemList ads = {AdItem{L"kept", L"kept", L"/k"}};
    // With no candidate found the call returns false and leaves the list as it was, not cleared.
    EXPECT_FALSE(LoadLinkAds({L"LinkAd", L"LinkAd_fr"}, SourceOf({}), ads));
    ASSERT_EQ(1u, ads.size());
    EXPECT_EQ(L"kept", ads[0].Text);
}

// ---------------------------------------------------------------- shipped resources

const std::vector<std::wstring> kEnglishKeys = {
    L"apps",  L"antivirus", L"antispyware",    L"firewall",        L"cleanhistory",
    L"tune",  L"dvd",       L"videoconverter", L"videodownloader", L"recorder",
    L"image", L"shopping",  L"desktopapps",    L"ebooks"};

// Keys of the Chinese list in resource order, matching the id in each entry's Url.
const std::vector<std::wstring> kChineseKeys = {
    L"hospitals", L"loseweight", L"video",     L"games",   L"netgames",      L"cloth",
    L"makeup",    L"jewlrry",    L"cars",      L"gift",    L"eduhighschool", L"eduenglish",
    L"edudegree", L"stock",      L"realstate", L"lottery", L"lawyer",        L"adv"};

LCID Locale(WORD language, WORD sublanguage)
{
    // Builds a locale id from a language and sublanguage with default sorting, the form
    // DetectCulture takes.
    return MAKELCID(MAKELANGID(language, sublanguage), SORT_DEFAULT);
}

void ExpectShippedList(const AdItemList& ads, const std::vector<std::wstring>& keys)
{
    // A shipped list has one entry per key, in key order. Each caption is non-empty, the tooltip
    // equals the caption, and the Url is /{App}/More.php?id=<key>.
    ASSERT_EQ(keys.size(), ads.size());
    for (std::size_t i = 0; i < ads.size(); ++i) {
        EXPECT_FALSE(ads[i].Text.empty()) << i;
        EXPECT_EQ(ads[i].Text, ads[i].Tooltip) << i;
        EXPECT_EQ(L"/{App}/More.php?id=" + keys[i], ads[i].Url) << i;
    }
}

struct CultureCase
{
    const char* name;
    LCID locale;
    bool chinese;
};

class ShippedLinkAds : public testing::TestWithParam<CultureCase>
{};

TEST_P(ShippedLinkAds, CultureChoosesTheList)
{
    // The culture detected from the row's locale picks the resource. Only simplified Chinese gets
    // the Chinese list; traditional Chinese and German get English.
    CultureManager culture;
    culture.DetectCulture(GetParam().locale);
    AdItemList ads;
    ASSERT_TRUE(LoadLinkAds(culture, ads));
    ExpectShippedList(ads, GetParam().chinese ? kChineseKeys : kEnglishKeys);
}

// The row's name becomes the test name, so a failure shows which culture it was.
INSTANTIATE_TEST_SUITE_P(
    Cultures, ShippedLinkAds,
    testing::Values(CultureCase{"en_US", Locale(LANG_ENGLISH, SUBLANG_ENGLISH_US), false},
                    CultureCase{"zh_CN", Locale(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), true},
                    CultureCase{"zh_TW", Locale(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), false},
                    CultureCase{"de_DE", Locale(LANG_GERMAN, SUBLANG_GERMAN), false}),
    [](const testing::TestParamInfo<CultureCase>& param) { return std::string(param.param.name); });

TEST(ShippedLinkAds, ResourceNamesIgnoreCase)
{
    // Resource names match in any case.
    for (const wchar_t* name : {L"LINKAD", L"LinkAd", L"linkad"}) {
        const std::optional<std::wstring> text = ReadLinkAdResource(nullptr, name);
        ASSERT_TRUE(text.has_value()) << testing::PrintToString(std::wstring(name));
        ExpectShippedList(ParseLinkAds(*text), kEnglishKeys);
    }
    const std::optional<std::wstring> chinese = ReadLinkAdResource(nullptr, L"LinkAd_zh_CN");
    ASSERT_TRUE(chinese.has_value());
    ExpectShippedList(ParseLinkAds(*chinese), kChineseKeys);
    // The Chinese list really is Chinese: its captions are CJK ideographs.
    EXPECT_GE(ParseLinkAds(*chinese).front().Text.front(), L'\x4E00');
}

TEST(ShippedLinkAds, ResourceTextIsBomLessAfterReading)
{
    const std::optional<std::wstring> text = ReadLinkAdResource(nullptr, L"LINKAD");
    ASSERT_TRUE(text.has_value());
    ASSERT_FALSE(text->empty());
    EXPECT_EQ(L'T', text->front()); // the byte-order mark is not part of the first name
    // A name with no resource of its own gives no text at all.
    EXPECT_FALSE(ReadLinkAdResource(nullptr, L"LINKAD_FR").has_value());
}

TEST(ShippedLinkAds, FirstEnglishEntryOpensTheMoreAppsPage)
{
    const std::optional<std::wstring> text = ReadLinkAdResource(nullptr, L"LINKAD");
    ASSERT_TRUE(text.has_value());
    const AdItemList ads = ParseLinkAds(*text);
    std::vector<std::wstring> opened;
    // The first English entry has the key apps, so it opens More.php?id=apps on the site with the
    // version appended.
    ASSERT_TRUE(OpenAdLink(ads, 0, L"https://www.example.com/", L"1.0.0.14",
                           [&opened](const std::wstring& url) { opened.push_back(url); }));
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(L"https://www.example.com/Pellora/More.php?id=apps&v=1.0.0.14", opened[0]);
}

// ---------------------------------------------------------------- opening

TEST(OpenAdLink, OpensOnlyEntriesOfTheList)
{
    const AdItemList ads = {AdItem{L"a", L"a", L"/{App}/More.php?id=a"},
                            AdItem{L"b", L"b", L"/{App}/More.php?id=b"}};
    std::vector<std::wstring> opened;
    const UrlOpener record = [&opened](const std::wstring& url) { opened.push_back(url); };

    EXPECT_TRUE(OpenAdLink(ads, 1, L"https://s.example/", L"2.1.0.7", record));
    // Index 2 is past the end and -1 before the start; the list is empty or the opener is empty.
    // Each of these returns false, and only the call for index 1 reaches the recorder.
    EXPECT_FALSE(OpenAdLink(ads, 2, L"https://s.example/", L"2.1.0.7", record));
    EXPECT_FALSE(OpenAdLink(ads, -1, L"https://s.example/", L"2.1.0.7", record));
    EXPECT_FALSE(OpenAdLink(AdItemList(), 0, L"https://s.example/", L"2.1.0.7", record));
    EXPECT_FALSE(OpenAdLink(ads, 0, L"https://s.example/", L"2.1.0.7", UrlOpener()));

    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(L"https://s.example/Pellora/More.php?id=b&v=2.1.0.7", opened[0]);
}

TEST(IsOpenableWebUrl, OnlyWebAddressesReachTheShell)
{
    // Only http and https addresses pass. A program path, a file URL, a web address after a
    // program name, a backslash in the path and empty text are refused.
    EXPECT_TRUE(IsOpenableWebUrl(L"https://www.example.com/Pellora/More.php?id=apps&v=1.0.0.14"));
    EXPECT_TRUE(IsOpenableWebUrl(L"http://www.example.com/Pellora/"));
    EXPECT_TRUE(IsOpenableWebUrl(BuildAdUrl(kDefaultSiteAddress, L"/{App}/More.php?id=ebooks", L"1.0.0.1")));
    EXPECT_FALSE(IsOpenableWebUrl(L"C:\\Windows\\System32\\calc.exe"));
    EXPECT_FALSE(IsOpenableWebUrl(L"calc.exe?https://www.example.com/"));
    EXPECT_FALSE(IsOpenableWebUrl(L"file:///C:/Windows/notepad.exe"));
    EXPECT_FALSE(IsOpenableWebUrl(L"https://www.example.com/\\..\\x.exe"));
    EXPECT_FALSE(IsOpenableWebUrl(L""));
}

// ---------------------------------------------------------------- menu

TEST(BuildAdMenu, OneItemPerEntryOpeningItsIndex)
{
    const AdItemList ads = {AdItem{L"Anti-Virus Software reviews", L"", L"/a"},
                            AdItem{L"DVD Burners & Rippers", L"", L"/b"},
                            AdItem{L"Webcam Recorders", L"", L"/c"}};
    Forms::PopupMenu menu;
    menu.Items().Add(L"left over");
    std::vector<int> chosen;
    BuildAdMenu(menu, ads, [&chosen](int index) { chosen.push_back(index); });

    // The left-over item is gone, so BuildAdMenu replaces the menu's items rather than adding to
    // them. An ampersand is doubled so it shows as written, and each item's Tag is its index.
    ASSERT_EQ(3, menu.Items().Count());
    EXPECT_EQ(L"Anti-Virus Software reviews", menu.Items().Items(0).Caption);
    EXPECT_EQ(L"DVD Burners && Rippers", menu.Items().Items(1).Caption);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, menu.Items().Items(i).Tag);

    // Clicking an item hands its index to the callback, in the order clicked.
    menu.Items().Items(2).Click();
    menu.Items().Items(0).Click();
    EXPECT_EQ((std::vector<int>{2, 0}), chosen);

    // An empty list leaves an empty menu.
    BuildAdMenu(menu, AdItemList(), [&chosen](int index) { chosen.push_back(index); });
    EXPECT_EQ(0, menu.Items().Count());
}

TEST(BuildAdMenu, ShippedListFillsTheMenuInOrder)
{
    const std::optional<std::wstring> text = ReadLinkAdResource(nullptr, L"LINKAD");
    ASSERT_TRUE(text.has_value());
    const AdItemList ads = ParseLinkAds(*text);
    Forms::PopupMenu menu;
    std::vector<std::wstring> opened;
    BuildAdMenu(menu, ads, [&](int index) {
        OpenAdLink(ads, index, L"https://www.example.com/", L"1.0.0.1",
                   [&opened](const std::wstring& url) { opened.push_back(url); });
    });
    ASSERT_EQ(static_cast<int>(kEnglishKeys.size()), menu.Items().Count());
    // Item 13 is the last English entry, ebooks.
    menu.Items().Items(13).Click();
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(L"https://www.example.com/Pellora/More.php?id=ebooks&v=1.0.0.1", opened[0]);
}

TEST(ProgramVersionText, IsFourDottedNumbers)
{
    const std::wstring version = ProgramVersionText();
    int dots = 0;
    // Every character must be a digit or a dot, with exactly three dots.
    for (wchar_t c : version) {
        if (c == L'.')
            ++dots;
        else
            EXPECT_TRUE(c >= L'0' && c <= L'9') << testing::PrintToString(version);
    }
    EXPECT_EQ(3, dots) << testing::PrintToString(version);
    // The test program carries the product's version resource.
    EXPECT_NE(L"0.0.0.0", version);
}

} // namespace
