/*
 * Tests ConfigItem<int> through its IConfigItem interface: the test owner supplies the wide-string
 * converters, and the item passes text and values through them. The tests check that a failed
 * conversion leaves the value unchanged, that names come back as the constructor gave them, and
 * that missing converters throw.
 */
#include "toolkit/ConfigItem.h"

#include <boost/function.hpp>
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

using Orvel::Common::ConfigItem;
using Orvel::Common::IConfigItem;

namespace {

// Reads only whole base-10 text and writes value only on success, so a refused text leaves the
// item untouched.
bool ParseInt(const std::wstring& text, int& value)
{
    if (text.empty())
        return false;
    wchar_t* end = nullptr;
    const long parsed = std::wcstol(text.c_str(), &end, 10);
    // end marks the first unread character: for "12x" it stops at 'x', for "abc" at the start, so
    // both are refused.
    if (*end != L'\0')
        return false;
    value = static_cast<int>(parsed);
    return true;
}

class ConfigItemTest : public ::testing::Test
{
protected:
    ConfigItemTest()
    {
        mItem.mToString = [](int value) { return std::to_wstring(value); };
        mItem.mFromString = &ParseInt;
    }

    ConfigItem<int> mItem{L"Options", L"VisibleHeight", L"Visible height", 5};
    IConfigItem& mAsInterface = mItem;
};

TEST_F(ConfigItemTest, ConvertsThroughTheOwnersConverters)
{
    EXPECT_EQ(mAsInterface.ToString(), L"5");
    EXPECT_TRUE(mAsInterface.FromString(L"42"));
    EXPECT_EQ(mItem.mValue, 42);
    mItem.mValue = -7;
    EXPECT_EQ(mAsInterface.ToString(), L"-7");
}

TEST_F(ConfigItemTest, RejectedTextKeepsTheValue)
{
    for (const wchar_t* text : {L"", L"abc", L"12x"}) {
        SCOPED_TRACE(testing::Message() << "text: " << std::wstring(text).size());
        EXPECT_FALSE(mAsInterface.FromString(text));
        EXPECT_EQ(mItem.mValue, 5);
    }
}

TEST_F(ConfigItemTest, NamesAreIndependentCopies)
{
    std::wstring section = mAsInterface.GetSection();
    std::wstring key = mAsInterface.GetKey();
    std::wstring name = mAsInterface.GetName();
    EXPECT_EQ(section, L"Options");
    EXPECT_EQ(key, L"VisibleHeight");
    EXPECT_EQ(name, L"Visible height");
    // Changing the local strings must leave the item's own names as they were.
    section += L"X";
    key.clear();
    name[0] = L'Z';
    EXPECT_EQ(mAsInterface.GetSection(), L"Options");
    EXPECT_EQ(mAsInterface.GetKey(), L"VisibleHeight");
    EXPECT_EQ(mAsInterface.GetName(), L"Visible height");
}

TEST(ConfigItemEmptyTest, MissingConvertersThrowTheEmptyFunctionError)
{
    ConfigItem<int> item(L"S", L"K", L"N", 3);
    // The converters were never set, so they are empty boost::function objects, and calling one
    // throws.
    EXPECT_THROW(item.ToString(), boost::bad_function_call);
    EXPECT_THROW(item.FromString(L"1"), boost::bad_function_call);
    EXPECT_EQ(item.mValue, 3);
}

} // namespace
