#include "forms/ResourceStream.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct ResourceTextCase
{
    const wchar_t* name;
    const wchar_t* start; // what the text begins with; nullptr: no such text resource
};

const ResourceTextCase kResourceTextCases[] = {
    // UTF-16LE with a byte-order mark, which is not part of the text.
    {L"FORMSDATA_TEST_TEXT", L"Common_Ok=&OK\r\nApp_DoYouWantToCheckUpdate="},
    {L"formsdata_test_text", L"Common_Ok=&OK\r\n"},
    {L"FORMSDATA_TEST_MISSING", nullptr},
    {L"", nullptr},
    // A bitmap is no RCDATA resource, whatever its name.
    {L"FORMSDATA_TEST_BITMAP", nullptr},
};

class ResourceTextTest : public testing::TestWithParam<ResourceTextCase>
{};

} // namespace

TEST_P(ResourceTextTest, DecodesAnRcdataResourceOrGivesNothing)
{
    const ResourceTextCase& c = GetParam();
    for (HINSTANCE module : {HINSTANCE(nullptr), ::GetModuleHandleW(nullptr)}) {
        const std::optional<std::wstring> text =
            Forms::ResourceText(module, c.name, Forms::Encoding::Utf16LE);
        if (c.start == nullptr) {
            EXPECT_FALSE(text.has_value());
            continue;
        }
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->substr(0, std::wstring(c.start).size()), c.start);
        EXPECT_EQ(text->back(), L'd') << "the last line, \"Last=end\", ends the text";
    }
}

INSTANTIATE_TEST_SUITE_P(Names, ResourceTextTest, testing::ValuesIn(kResourceTextCases));
