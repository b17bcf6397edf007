/*
 * Tests CultureManager and the program's culture text resources. Locale detection gives the
 * language, country and culture names and the resource-name chain base, base_language,
 * base_language_country. LoadCultureTexts reads that chain in order, so more specific resources
 * override keys one by one, and ApplyCultureText splits lines at the first "=". Other tests read
 * the module's own RCDATA resources to check their encoding, key order and line breaks, and
 * compare the English and Simplified Chinese texts. FakeResources stands in for the module through
 * a CultureTextSource so that the lookup order can be observed.
 */
#include "app/CultureManager.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Locale ids built from a language, a sublanguage and the default sort, passed to DetectCulture in
// place of the user's locale.
const LCID EnglishUnitedStates = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
const LCID ChineseSimplified = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);
const LCID ChineseTraditional = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), SORT_DEFAULT);

// The keys of the text resources, in their order.
const std::vector<std::wstring> TextKeys = {
    L"Common_Ok",
    L"Common_Cancel",
    L"App_DoYouWantToCheckUpdate",
    L"MainWindow_Lb_ProductName",
    L"MainWindow_Menu_OpenFileLocation",
    L"MainWindow_Menu_ShowToolTip",
    L"MainWindow_Menu_Properties",
    L"MainWindow_Menu_DeleteShortcut",
    L"MainWindow_Menu_GroupIconStyle",
    L"MainWindow_Menu_GroupIconStyleLarge",
    L"MainWindow_Menu_GroupIconStyleLargeWithText",
    L"MainWindow_Menu_GroupIconStyleSmall",
    L"MainWindow_Menu_GroupBackground",
    L"MainWindow_Menu_DeleteGroup",
    L"MainWindow_Menu_Options",
    L"MainWindow_Menu_About",
    L"MainWindow_Menu_ExitApplication",
    L"MainWindow_Btn_AddNewGroup",
    L"MainWindow_Btn_EnableOrDisableAutoHide",
    L"MainWindow_AddNewGroupTip",
    L"MainWindow_UndoDeleteShortcut",
    L"MainWindow_UndoDeleteGroup",
    L"MainWindow_UndoMoveShortcut",
    L"MainWindow_UndoPlaceGroup",
    L"MainWindow_FindText",
    L"MainWindow_AccessPane",
    L"MainWindow_AccessGroup",
    L"MainWindow_AccessOpen",
    L"Options_Form_Title",
    L"Options_Tab_General",
    L"Options_Tab_General_LbFloatingButton",
    L"Options_Tab_General_ChkAutoStart",
    L"Options_Tab_About",
    L"Options_Tab_General_LbHotKey",
    L"Options_HotKeyRefused",
};

// The keys of a resource's lines, in order.
std::vector<std::wstring> KeysOf(const std::wstring& text)
{
    std::vector<std::wstring> keys;
    std::size_t start = 0;
    // Runs while start <= size, so a text ending in CR LF yields a final empty key and an empty
    // text yields one empty key.
    while (start <= text.size()) {
        std::size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        // The key is everything before the first "="; a line without one gives the whole line,
        // because find returns npos.
        keys.push_back(line.substr(0, line.find(L'=')));
        // Steps over the two-character CR LF; after the last line, start passes size and the loop
        // ends.
        start = end + 2;
    }
    return keys;
}

std::string RawResource(const wchar_t* name)
{
    HMODULE module = GetModuleHandleW(nullptr);
    // Looks the named RCDATA resource up in the test program. A missing one gives an empty string,
    // which then fails the size check.
    HRSRC info = FindResourceW(module, name, RT_RCDATA);
    if (info == nullptr)
        return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, info)));
    // The bytes as stored, byte order mark included, with no decoding.
    return std::string(data, SizeofResource(module, info));
}

// A resource source backed by a map, recording the names asked for.
struct FakeResources
{
    std::optional<std::wstring> Find(const std::wstring& name)
    {
        // Every name asked for is recorded, found or not, so the test can check the order of
        // lookups.
        asked.push_back(name);
        auto found = texts.find(name);
        if (found == texts.end())
            return std::nullopt;
        return found->second;
    }
    CultureTextSource Source()
    {
        // The lambda captures this, so the FakeResources must outlive every use of the returned
        // source.
        return [this](const std::wstring& name) { return Find(name); };
    }

    std::map<std::wstring, std::wstring> texts;
    std::vector<std::wstring> asked;
};

} // namespace

TEST(CultureManagerTest, NamesFollowTheLocale)
{
    struct Case
    {
        LCID locale;
        const wchar_t* language;
        const wchar_t* country;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {EnglishUnitedStates, L"en", L"US", {L"CultureText", L"CultureText_en", L"CultureText_en_US"}},
        {ChineseSimplified, L"zh", L"CN", {L"CultureText", L"CultureText_zh", L"CultureText_zh_CN"}},
        {ChineseTraditional, L"zh", L"TW", {L"CultureText", L"CultureText_zh", L"CultureText_zh_TW"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.names.back()));
        CultureManager manager;
        manager.DetectCulture(c.locale);
        EXPECT_EQ(manager.GetLanguageName(), c.language);
        EXPECT_EQ(manager.GetCountryName(), c.country);
        // The culture name joins language and country with an underscore, so zh and CN give zh_CN.
        EXPECT_EQ(manager.GetCultureName(), std::wstring(c.language) + L"_" + c.country);

        std::vector<std::wstring> names;
        manager.GetResourceNames(L"CultureText", names);
        EXPECT_EQ(names, c.names);
    }
}

TEST(CultureManagerTest, ResourceNamesAreAppendedToWhatTheListHolds)
{
    CultureManager manager;
    manager.DetectCulture(ChineseSimplified);
    std::vector<std::wstring> names{L"Earlier"};
    // GetResourceNames appends without clearing, so the earlier entry stays first.
    manager.GetResourceNames(L"LinkAd", names);
    EXPECT_THAT(names, ElementsAre(L"Earlier", L"LinkAd", L"LinkAd_zh", L"LinkAd_zh_CN"));
}

TEST(CultureManagerTest, MoreSpecificResourcesOverrideKeyByKey)
{
    FakeResources resources;
    resources.texts[L"Base"] = L"Only=english only\r\nLanguage=english\r\nCulture=english";
    resources.texts[L"Base_zh"] = L"Language=chinese\r\nCulture=chinese";
    resources.texts[L"Base_zh_CN"] = L"Culture=simplified";

    CultureManager manager;
    manager.DetectCulture(ChineseSimplified);
    // All three names are asked for, in order. Each later text overrides only the keys it holds,
    // so Only keeps its base value.
    LoadCultureTexts(manager, L"Base", resources.Source());
    EXPECT_THAT(resources.asked, ElementsAre(L"Base", L"Base_zh", L"Base_zh_CN"));
    EXPECT_EQ(manager.GetText(L"Only"), L"english only");
    EXPECT_EQ(manager.GetText(L"Language"), L"chinese");
    EXPECT_EQ(manager.GetText(L"Culture"), L"simplified");

    // Under another country of the same language only the language resource applies.
    CultureManager taiwan;
    // Traditional Chinese asks for Base_zh_TW, which the map lacks, so Culture keeps the Base_zh
    // value.
    taiwan.DetectCulture(ChineseTraditional);
    LoadCultureTexts(taiwan, L"Base", resources.Source());
    EXPECT_EQ(taiwan.GetText(L"Language"), L"chinese");
    EXPECT_EQ(taiwan.GetText(L"Culture"), L"chinese");
}

TEST(CultureManagerTest, LinesSplitAtTheFirstEqualsSignAndAreNotTrimmed)
{
    CultureManager manager;
    // Lone LF and lone CR also end a line, as Unix and Mac show. The blank line and the line
    // without "=" leave nothing GetText can tell from a missing key.
    ApplyCultureText(manager, L"Formula=a=b==c\r\n"
                              L"\r\n"
                              L"no equals sign here\r\n"
                              L" Spaced = both sides \r\n"
                              L"Empty=\r\n"
                              L"Unix=line\n"
                              L"Mac=line\r"
                              L"Last=no line break");
    EXPECT_EQ(manager.GetText(L"Formula"), L"a=b==c");
    // Spaces stay in both the key and the value, so the untrimmed key is found and the trimmed one
    // is not.
    EXPECT_EQ(manager.GetText(L" Spaced "), L" both sides ");
    EXPECT_EQ(manager.GetText(L"Spaced"), L"");
    EXPECT_EQ(manager.GetText(L"Empty"), L"");
    EXPECT_EQ(manager.GetText(L"Unix"), L"line");
    EXPECT_EQ(manager.GetText(L"Mac"), L"line");
    EXPECT_EQ(manager.GetText(L"Last"), L"no line break");
    EXPECT_EQ(manager.GetText(L"no equals sign here"), L"");
}

TEST(CultureManagerTest, MissingKeyGivesAnEmptyTextEveryTime)
{
    CultureManager manager;
    manager.SetText(L"Common_Ok", L"&OK");
    EXPECT_EQ(manager.GetText(L"Nothing"), L"");
    EXPECT_EQ(manager.GetText(std::wstring(L"Nothing")), L"");
    // Lookup is exact, case included.
    EXPECT_EQ(manager.GetText(L"common_ok"), L"");
    EXPECT_EQ(manager.GetText(L"Common_Ok"), L"&OK");
    // SetText on an existing key replaces its text.
    manager.SetText(L"Common_Ok", L"OK");
    EXPECT_EQ(manager.GetText(std::wstring(L"Common_Ok")), L"OK");
}

TEST(CultureTextResourcesTest, BothResourcesHoldTheKeysInOrderAsUtf16WithCrLf)
{
    // FindResourceW matches names without regard to case, so these upper-case names reach the
    // resources.
    for (const wchar_t* name : {L"CULTURETEXT", L"CULTURETEXT_ZH_CN"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(name)));
        const std::string raw = RawResource(name);
        ASSERT_GE(raw.size(), 4u);
        // The raw bytes must start with the UTF-16 little-endian byte order mark FF FE and have an
        // even length.
        EXPECT_EQ(raw.substr(0, 2), std::string("\xFF\xFE", 2));
        EXPECT_EQ(raw.size() % 2, 0u);
        // The last line ends without a line break.
        EXPECT_NE(raw.substr(raw.size() - 2), std::string("\n\0", 2));

        const std::optional<std::wstring> text = ReadTextResource(GetModuleHandleW(nullptr), name);
        ASSERT_TRUE(text.has_value());
        // ReadTextResource must drop the byte order mark, so U+FEFF does not appear in the decoded
        // text.
        EXPECT_EQ(text->find(L'\xFEFF'), std::wstring::npos);
        EXPECT_THAT(KeysOf(*text), ElementsAreArray(TextKeys));
        // Every line break is CR LF.
        std::size_t lineFeeds = 0;
        for (std::size_t i = 0; i < text->size(); ++i) {
            if ((*text)[i] == L'\n') {
                ++lineFeeds;
                EXPECT_TRUE(i > 0 && (*text)[i - 1] == L'\r') << i;
            }
        }
        // One CR LF between each pair of lines, so the 35 keys give 34 line feeds.
        EXPECT_EQ(lineFeeds, TextKeys.size() - 1);
    }
}

TEST(CultureTextResourcesTest, ResourceNamesAreMatchedWithoutCase)
{
    // The mixed-case name finds the resource stored as CULTURETEXT_ZH_CN. No resource exists for
    // the language alone, so the zh step of the chain finds nothing.
    EXPECT_TRUE(ReadTextResource(GetModuleHandleW(nullptr), L"CultureText_zh_CN").has_value());
    EXPECT_FALSE(ReadTextResource(GetModuleHandleW(nullptr), L"CultureText_zh").has_value());
}

TEST(CultureTextResourcesTest, EnglishLocaleGetsTheEnglishTexts)
{
    CultureManager manager;
    manager.DetectCulture(EnglishUnitedStates);
    // With no source given, the texts come from the program's own resources.
    LoadCultureTexts(manager, L"CultureText");
    EXPECT_EQ(manager.GetText(L"Options_Tab_General"), L"General");
    EXPECT_EQ(manager.GetText(L"Common_Ok"), L"&OK");
    EXPECT_EQ(manager.GetText(L"MainWindow_AddNewGroupTip"),
              L"Please click the \"+\" button to create a new group.");
    EXPECT_EQ(manager.GetText(L"Options_Tab_General_LbFloatingButton"), L"Floating Button's Visible Height");
    EXPECT_EQ(manager.GetText(L"App_DoYouWantToCheckUpdate"),
              L"Monthly tip: Please click OK to check update.");
}

TEST(CultureTextResourcesTest, SimplifiedChineseReplacesEveryText)
{
    CultureManager english;
    english.DetectCulture(EnglishUnitedStates);
    LoadCultureTexts(english, L"CultureText");
    CultureManager chinese;
    chinese.DetectCulture(ChineseSimplified);
    LoadCultureTexts(chinese, L"CultureText");

    EXPECT_EQ(chinese.GetText(L"Common_Ok"), L"确定");
    EXPECT_EQ(chinese.GetText(L"App_DoYouWantToCheckUpdate"), L"每月提示:请点击\"确定\"查看更新.");
    EXPECT_EQ(chinese.GetText(L"MainWindow_AddNewGroupTip"), L"请先点击\"+\"创建一个组");
    EXPECT_EQ(chinese.GetText(L"Options_Tab_General_ChkAutoStart"), L"当用户登录到Windows时自动启动");
    // Every key must differ from its English text except the product name, which is the same in
    // both. No English text may be empty.
    for (const std::wstring& key : TextKeys) {
        if (key == L"MainWindow_Lb_ProductName")
            EXPECT_EQ(chinese.GetText(key), L"Pellora");
        else
            EXPECT_NE(chinese.GetText(key), english.GetText(key)) << ::testing::PrintToString(key);
        EXPECT_FALSE(english.GetText(key).empty()) << ::testing::PrintToString(key);
    }
}

TEST(CultureTextResourcesTest, TraditionalChineseKeepsTheEnglishTexts)
{
    CultureManager manager;
    manager.DetectCulture(ChineseTraditional);
    LoadCultureTexts(manager, L"CultureText");
    // zh_TW has no resource of its own and the zh step finds none, so the base English texts stay.
    EXPECT_EQ(manager.GetText(L"Common_Ok"), L"&OK");
    EXPECT_EQ(manager.GetText(L"Options_Tab_General"), L"General");
}

TEST(CultureTextResourcesTest, NoResourceAtAllGivesEmptyTexts)
{
    CultureManager manager;
    manager.DetectCulture(EnglishUnitedStates);
    // None of the chain's names is found, so every key reads as empty.
    LoadCultureTexts(manager, L"NoSuchText");
    EXPECT_EQ(manager.GetText(L"Common_Ok"), L"");
}

// Runs only in the test entry that starts the program under a Simplified Chinese
// user locale; there the default detection must see it.
TEST(ChineseLocaleTest, DetectsTheUserLocaleAndServesChineseTexts)
{
    const char* locale = std::getenv("PELLORA_TEST_LOCALE");
    if (locale == nullptr || std::string(locale) != "zh_CN")
        GTEST_SKIP() << "needs the program started under the zh_CN locale";

    CultureManager manager;
    manager.DetectCulture();
    EXPECT_EQ(manager.GetCultureName(), L"zh_CN");
    LoadCultureTexts(manager, L"CultureText");
    // Detection from the real user locale leads to the same Chinese text as the fixed-locale
    // tests.
    EXPECT_EQ(manager.GetText(L"Common_Ok"), L"确定");
}
