/*
 * Checks that LoadStringsFromResource replaces a list's lines with those of a UTF-16 text resource
 * in the running module, splits name and value at the first equals sign, and leaves the list
 * unchanged when the resource is missing or unnamed.
 */
#include "model/FormsUtil.h"

#include <gtest/gtest.h>

TEST(LoadStringsFromResource, LoadsTheLinesOfATextResource)
{
    Forms::StringList list;
    // The line already in the list shows that a load replaces the lines rather than appending to
    // them.
    list.Add(L"old line");
    ASSERT_TRUE(LoadStringsFromResource(::GetModuleHandleW(nullptr), L"ModelTestLines",
                                        Forms::Encoding::Utf16LE, list));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(0), L"First=eins"); // the byte-order mark is not part of the text
    EXPECT_EQ(list.Names(1), L"Zweite");
    EXPECT_EQ(list.ValueFromIndex(1), L"记事本=x");
    EXPECT_EQ(list.Strings(2), L"last line");
}

TEST(LoadStringsFromResource, AMissingResourceLeavesTheListAlone)
{
    for (const wchar_t* name : {L"NO_SUCH_TEXT", L""}) {
        Forms::StringList list;
        list.Add(L"kept");
        EXPECT_FALSE(
            LoadStringsFromResource(::GetModuleHandleW(nullptr), name, Forms::Encoding::Utf16LE, list));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Strings(0), L"kept");
    }
}
