/*
 * Checks ResourceStream and StringList against a test RCDATA resource whose decoded lines are
 * listed in kResourceLines. ResourceStream::Find locates the resource by name without regard to
 * case and exposes its raw bytes with a clamped read position. LoadStringListFromResource and
 * LoadFromStream decode those bytes into lines. StringList then splits each line into name and
 * value at the first separator. Further cases cover line-break splitting through SetText and
 * decoding of UTF-8, ANSI and UTF-16LE through LoadFromBytes.
 */
#include "forms/ResourceStream.h"
#include "forms/StringList.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Forms::Encoding;
using Forms::ResourceStream;
using Forms::StringList;

namespace {

// The test resource: UTF-16LE with a byte-order mark, CR LF line ends, no line end at the
// end, an empty line and a line with blanks around its separator.
const std::vector<std::wstring> kResourceLines = {
    L"Common_Ok=&OK",
    L"App_DoYouWantToCheckUpdate=\u6bcf\u6708\u63d0\u793a:"
    L"\u8bf7\u70b9\u51fb\"\u786e\u5b9a\"\u67e5\u770b\u66f4\u65b0.",
    L"Formula=a=b=c",
    L"NoSeparator",
    L"Empty=",
    L"",
    L" Spaced = kept ",
    L"Last=end",
};

TEST(ResourceStreamTest, FindsAnRcdataResourceByNameWithoutRegardToCase)
{
    const auto exact = ResourceStream::Find(nullptr, L"FORMSDATA_TEST_TEXT");
    ASSERT_TRUE(exact.has_value());
    const auto lower = ResourceStream::Find(::GetModuleHandleW(nullptr), L"formsdata_test_text");
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower->Data(), exact->Data());
    ASSERT_GE(exact->Size(), 4u);
    EXPECT_EQ(exact->Data()[0], 0xFF) << "the bytes are kept exactly, byte-order mark included";
    EXPECT_EQ(exact->Data()[1], 0xFE);
    // An even size fits whole 2-byte UTF-16 code units.
    EXPECT_EQ(exact->Size() % 2, 0u);

    EXPECT_FALSE(ResourceStream::Find(nullptr, L"FORMSDATA_TEST_MISSING").has_value());
    // A bitmap resource is not an RCDATA one.
    EXPECT_FALSE(ResourceStream::Find(nullptr, L"FORMSDATA_TEST_BITMAP").has_value());
}

TEST(ResourceStreamTest, SeekStaysInsideTheResource)
{
    auto stream = ResourceStream::Find(nullptr, L"FORMSDATA_TEST_TEXT");
    ASSERT_TRUE(stream.has_value());
    EXPECT_EQ(stream->Position(), 0u);
    stream->Seek(2);
    EXPECT_EQ(stream->Position(), 2u);
    // A seek past the end clamps, so Size() + 100 lands on Size().
    stream->Seek(stream->Size() + 100);
    EXPECT_EQ(stream->Position(), stream->Size());
}

TEST(StringListTest, LoadsAUtf16ResourceLineByLine)
{
    StringList list;
    // Passes a nullptr module and a mixed-case name; this form of the name is found too.
    ASSERT_TRUE(Forms::LoadStringListFromResource(nullptr, L"FormsData_Test_Text", Encoding::Utf16LE, list));
    EXPECT_EQ(list.Lines(), kResourceLines);

    EXPECT_EQ(list.Names(1), L"App_DoYouWantToCheckUpdate");
    // 27 is the length of "App_DoYouWantToCheckUpdate=", so the value is everything after the
    // first '='.
    EXPECT_EQ(list.ValueFromIndex(1), kResourceLines[1].substr(27));
    EXPECT_EQ(list.Names(2), L"Formula");
    EXPECT_EQ(list.ValueFromIndex(2), L"a=b=c") << "further separators belong to the value";
    // A line with no separator gives an empty name and value, and IndexOfName cannot find it.
    EXPECT_EQ(list.Names(3), L"");
    EXPECT_EQ(list.ValueFromIndex(3), L"");
    EXPECT_EQ(list.ValueFromIndex(4), L"");
    EXPECT_EQ(list.Names(6), L" Spaced ") << "nothing is trimmed";
    EXPECT_EQ(list.ValueFromIndex(6), L" kept ");
    // The lookup by name ignores case: "last" finds "Last=end".
    EXPECT_EQ(list.Values(L"last"), L"end");
    EXPECT_EQ(list.IndexOfName(L"NoSeparator"), -1);
    // Indexes run from 0 to Count() - 1, and anything outside that range throws.
    EXPECT_THROW(list.Strings(list.Count()), std::out_of_range);
    EXPECT_THROW(list.Names(-1), std::out_of_range);
}

TEST(StringListTest, AMissingResourceLeavesTheListUntouched)
{
    StringList list;
    list.Add(L"kept=1");
    EXPECT_FALSE(Forms::LoadStringListFromResource(nullptr, L"FORMSDATA_TEST_NONE", Encoding::Utf16LE, list));
    // A failed load returns false and must not clear what the list already holds.
    EXPECT_EQ(list.Lines(), std::vector<std::wstring>{L"kept=1"});
}

TEST(StringListTest, LoadFromStreamReadsFromThePositionOnAndHonoursTheSeparator)
{
    auto stream = ResourceStream::Find(nullptr, L"FORMSDATA_TEST_TEXT");
    ASSERT_TRUE(stream.has_value());
    // 2 bytes of byte-order mark plus 10 UTF-16 units of "Common_Ok=" gives 22 bytes, so decoding
    // starts at "&OK".
    stream->Seek(2 + 2 * 10); // past the byte-order mark and "Common_Ok="
    StringList list;
    list.SetNameValueSeparator(L'_');
    list.LoadFromStream(*stream, Encoding::Utf16LE);
    EXPECT_EQ(stream->Position(), stream->Size());
    // Only the first line is shortened, so the line count matches the full resource.
    ASSERT_EQ(list.Count(), static_cast<int>(kResourceLines.size()));
    EXPECT_EQ(list.Strings(0), L"&OK");
    EXPECT_EQ(list.Names(1), L"App");
    EXPECT_EQ(list.ValueFromIndex(1).substr(0, 21), L"DoYouWantToCheckUpdat");
}

struct SplitCase
{
    const wchar_t* text;
    std::vector<std::wstring> lines;
};

class StringListSplitTest : public ::testing::TestWithParam<SplitCase>
{};

// A lone LF or a lone CR each ends a line just as CR LF does. A final break adds no empty line,
// and "\n\r" counts as two breaks with an empty line between.
TEST_P(StringListSplitTest, SplitsAtEveryKindOfLineBreak)
{
    StringList list;
    list.SetText(GetParam().text);
    EXPECT_EQ(list.Lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StringListSplitTest,
    ::testing::Values(SplitCase{L"", {}}, SplitCase{L"a", {L"a"}}, SplitCase{L"a\r\nb", {L"a", L"b"}},
                      SplitCase{L"a\r\nb\r\n", {L"a", L"b"}}, SplitCase{L"a\nb\rc", {L"a", L"b", L"c"}},
                      SplitCase{L"\r\n\r\n", {L"", L""}}, SplitCase{L"a\n\rb", {L"a", L"", L"b"}}));

TEST(StringListTest, DecodesEachEncoding)
{
    // The byte-order mark EF BB BF is skipped, and the three bytes E4 B8 AD must decode to a
    // single character.
    const unsigned char utf8[] = {0xEF, 0xBB, 0xBF, 'k', '=', 0xE4, 0xB8, 0xAD, '\r', '\n', 'x'};
    const unsigned char ansi[] = {'k', '=', 'C', 'a', 'f', 0xE9};
    // 15 bytes: after the mark, 0x2D 0x4E is one little-endian unit, and the lone trailing 'y'
    // byte is discarded.
    const unsigned char utf16[] = {0xFF, 0xFE, 'k', 0, '=', 0, 0x2D, 0x4E, '\r', 0, '\n', 0, 'x', 0, 'y'};
    StringList list;
    list.LoadFromBytes(utf8, sizeof utf8, Encoding::Utf8);
    EXPECT_EQ(list.Lines(), (std::vector<std::wstring>{L"k=\u4e2d", L"x"}));
    list.LoadFromBytes(ansi, sizeof ansi, Encoding::Ansi);
    EXPECT_EQ(list.Lines(), (std::vector<std::wstring>{L"k=Caf\u00e9"}));
    list.LoadFromBytes(utf16, sizeof utf16, Encoding::Utf16LE);
    EXPECT_EQ(list.Lines(), (std::vector<std::wstring>{L"k=\u4e2d", L"x"})) << "an odd last byte is dropped";
}

} // namespace
