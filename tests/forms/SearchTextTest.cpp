#include "forms/SearchText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FindCase
{
    const wchar_t* name;
    const wchar_t* typed;
    bool found;
};

// What a user types against a shortcut's name.
constexpr FindCase kCases[] = {
    {L"Notepad", L"note", true},
    {L"Notepad", L"PAD", true},
    {L"Notepad", L"tep", true},
    {L"Notepad", L"notes", false},
    {L"Café Menu", L"cafe", true},
    {L"Cafe Menu", L"café", true},
    {L"Ångström Viewer", L"angstrom", true},
    {L"Ελληνικά", L"ΛΛΗΝ", true},  // Greek, any case
    {L"Привет мир", L"МИР", true}, // Cyrillic
    {L"记事本", L"事", true},      // CJK: the character itself
    {L"记事本", L"本子", false},
    {L"ＦＵＬＬ ｗｉｄｔｈ", L"full", true}, // full-width letters are plain letters
    {L"Straße", L"STRASSE", false},          // no spelling rules beyond case and accents
    {L"Straße", L"straße", true},
    {L"", L"a", false},
    {L"Anything", L"", true},
};

TEST(SearchText, FindsAMatchAnywhereWhateverCaseAndAccents)
{
    for (const FindCase& c : kCases) {
        EXPECT_EQ(c.found, Forms::SearchKeyContains(Forms::SearchKey(c.name), Forms::SearchKey(c.typed)))
            << "name '" << testing::PrintToString(std::wstring(c.name)) << "', typed "
            << testing::PrintToString(std::wstring(c.typed));
    }
}

TEST(SearchText, KeysDropOnlyAccentsAndCase)
{
    EXPECT_EQ(L"cafe", Forms::SearchKey(L"CAFÉ"));
    EXPECT_EQ(L"a b-c", Forms::SearchKey(L"A B-C"));
    EXPECT_EQ(L"", Forms::SearchKey(L""));
    // A lone surrogate or a stray combining mark does not break the key.
    EXPECT_EQ(L"x", Forms::SearchKey(L"\u0301X"));
    EXPECT_FALSE(Forms::SearchKey(std::wstring(1, static_cast<wchar_t>(0xD800)) + L"Y").empty());
}

} // namespace
