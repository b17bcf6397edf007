/*
 * Tests the ConfigItems table of six integer settings. Each item's section, key, name and default
 * are checked against rows reached through member pointers. Parsing must match stream extraction,
 * including the whitespace, partial and overflow cases. Output must be plain decimal, and each
 * item must round-trip its text over a spread of values.
 */
#include "app/ConfigItems.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(ConfigItemsTest, TableHoldsTheSixItemsInOrder)
{
    struct Row
    {
        // A pointer to member, so one loop can reach each named item of a fresh table and compare
        // it with its slot in mItems.
        Orvel::Common::ConfigItem<int> ConfigItems::*member;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* name;
        int defaultValue;
    };
    const Row rows[] = {
        {&ConfigItems::mFloatingButtonColor, L"StartButtonForm", L"Color", L"FloatingButtonColor", 65535},
        {&ConfigItems::mFloatingButtonPositionX, L"StartButtonForm", L"PosX", L"FloatingButtonPositionX",
         100},
        {&ConfigItems::mFloatingButtonPositionY, L"StartButtonForm", L"PosY", L"FloatingButtonPositionY", 0},
        {&ConfigItems::mFloatingButtonSide, L"StartButtonForm", L"Side", L"FloatingButtonSide", 1},
        {&ConfigItems::mFloatingButtonVisibleHeight, L"StartButtonForm", L"VisibleHeight",
         L"FloatingButtonVisibleHeight", 5},
        {&ConfigItems::mLastBackgroundImageIndex, L"MainForm", L"LastBackgroundImageIndex",
         L"LastBackgroundImageIndex", 0},
    };
    ConfigItems table;
    ASSERT_EQ(table.mItems.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        Orvel::Common::ConfigItem<int>& item = table.*(rows[i].member);
        SCOPED_TRACE(rows[i].name);
        // The slot order in mItems must match the row order. The cast turns both sides into the
        // same interface pointer type.
        EXPECT_EQ(table.mItems[i], static_cast<Orvel::Common::IConfigItem*>(&item));
        EXPECT_EQ(item.GetSection(), rows[i].section);
        EXPECT_EQ(item.GetKey(), rows[i].key);
        EXPECT_EQ(item.GetName(), rows[i].name);
        EXPECT_EQ(item.mValue, rows[i].defaultValue);
        // Both converters are bound, so the item can be stored right away.
        EXPECT_EQ(table.mItems[i]->ToString(), std::to_wstring(rows[i].defaultValue));
    }
}

TEST(ConfigItemsTest, ItemsParseLikeStreamExtraction)
{
    struct Case
    {
        const wchar_t* text;
        bool parsed;
        int value; // the value afterwards; 77 is the value before
    };
    // Leading whitespace is skipped and reading stops at the first non-digit, so "0x10" reads only
    // the 0. A sign without digits, or a value outside the int range, fails and leaves 77 in
    // place.
    const Case cases[] = {
        {L"42", true, 42},
        {L" 42", true, 42},
        {L"\t\r\n 42", true, 42},
        {L"12abc", true, 12},
        {L"0x10", true, 0},
        {L"-3", true, -3},
        {L"+8", true, 8},
        {L"7 8", true, 7},
        {L"2147483647", true, INT_MAX},
        {L"-2147483648", true, INT_MIN},
        {L"abc", false, 77},
        {L"", false, 77},
        {L"   ", false, 77},
        {L"-", false, 77},
        {L"- 5", false, 77},
        {L"2147483648", false, 77},
        {L"-2147483649", false, 77},
        {L"４２", false, 77}, // full-width digits are not decimal digits here
    };
    ConfigItems table;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        // Reset before every case so that a failed parse shows the untouched 77 rather than the
        // previous case's value.
        table.mLastBackgroundImageIndex.mValue = 77;
        EXPECT_EQ(table.mLastBackgroundImageIndex.FromString(c.text), c.parsed);
        EXPECT_EQ(table.mLastBackgroundImageIndex.mValue, c.value);

        // StringToInt on its own must give the same result and value as the item's FromString.
        int direct = 77;
        EXPECT_EQ(table.StringToInt(c.text, direct), c.parsed);
        EXPECT_EQ(direct, c.value);
    }
}

TEST(ConfigItemsTest, IntToStringWritesPlainDecimal)
{
    ConfigItems table;
    EXPECT_EQ(table.IntToString(-3), L"-3");
    EXPECT_EQ(table.IntToString(65535), L"65535");
    EXPECT_EQ(table.IntToString(0), L"0");
    EXPECT_EQ(table.IntToString(INT_MIN), L"-2147483648");
    EXPECT_EQ(table.IntToString(1234567), L"1234567"); // no digit grouping

    // The item's ToString writes a negative position the same way.
    table.mFloatingButtonPositionX.mValue = -250;
    EXPECT_EQ(table.mFloatingButtonPositionX.ToString(), L"-250");
}

TEST(ConfigItemsTest, TextRoundTripsForEveryItem)
{
    ConfigItems table;
    // Each item must accept negative values, zero and the int maximum, well beyond its default.
    const int values[] = {-40000, -1, 0, 7, 65535, INT_MAX};
    for (Orvel::Common::IConfigItem* item : table.mItems) {
        for (int value : values) {
            const std::wstring text = table.IntToString(value);
            EXPECT_TRUE(item->FromString(text)) << item->GetName();
            EXPECT_EQ(item->ToString(), text) << item->GetName();
        }
    }
}
