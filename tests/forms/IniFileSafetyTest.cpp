// What the INI layer does with files it must not trust: files it cannot read, huge
// files, values with blanks or quotes at their ends, lines in mixed encodings, and lists
// of many entries.

#include "forms/Encoding.h"
#include "forms/IniFile.h"
#include "toolkit/Handles.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using Forms::IniFile;
using FormsTest::ReadText;
using FormsTest::TempFolder;
using FormsTest::WriteText;

namespace {

using Status = IniFile::LoadStatus;

// A file this far over the limit, starting like a real settings file.
std::string OverSizeText()
{
    std::string text = "[App]\r\nFirstRunDate=40544\r\n";
    const std::string junk = "junk line that goes on and on and on and on and on and on\r\n";
    while (text.size() <= Forms::kMaxIniFileBytes) {
        text += junk;
    }
    return text;
}

class IniLoadStatusTest : public ::testing::Test
{
protected:
    TempFolder mFolder;
    std::wstring mPath = mFolder.File(L"config.txt");
};

TEST_F(IniLoadStatusTest, AbsentAndEmptyFilesReadAsEmptyAndAreWritten)
{
    {
        IniFile ini(mPath);
        EXPECT_EQ(ini.GetLoadStatus(), Status::Absent);
        EXPECT_FALSE(ini.LoadFailed());
        ini.WriteInteger(L"Link", L"Count", 0);
        EXPECT_TRUE(ini.Commit());
    }
    EXPECT_EQ(ReadText(mPath), "[Link]\r\nCount=0\r\n");

    WriteText(mPath, "");
    IniFile empty(mPath);
    EXPECT_EQ(empty.GetLoadStatus(), Status::Read);
    EXPECT_FALSE(empty.LoadFailed());
    EXPECT_EQ(empty.ReadInteger(L"Link", L"Count", 7), 7);
    empty.WriteInteger(L"Link", L"Count", 1);
    EXPECT_TRUE(empty.Commit());
    EXPECT_EQ(ReadText(mPath), "[Link]\r\nCount=1\r\n");
}

TEST_F(IniLoadStatusTest, AFileAtTheLimitIsReadAndOneByteMoreIsRefused)
{
    std::string text = "[Link]\r\nCount=2\r\n";
    text += std::string(Forms::kMaxIniFileBytes - text.size() - 2, ';') + "\r\n";
    ASSERT_EQ(text.size(), Forms::kMaxIniFileBytes);
    WriteText(mPath, text);
    {
        IniFile ini(mPath);
        EXPECT_EQ(ini.GetLoadStatus(), Status::Read);
        EXPECT_EQ(ini.ReadInteger(L"Link", L"Count", -1), 2);
    }
    WriteText(mPath, text + ";");
    IniFile ini(mPath);
    EXPECT_EQ(ini.GetLoadStatus(), Status::TooLarge);
    EXPECT_EQ(ini.ReadInteger(L"Link", L"Count", -1), -1);
}

// Each way a file can exist and still not be read: the object reads as empty, and nothing
// it is asked to write ever reaches the file, not even once the file could be read again.
TEST_F(IniLoadStatusTest, AFileThatCouldNotBeReadIsNeverWrittenInThatSession)
{
    struct Case
    {
        const char* name;
        Status status;
    };
    const Case cases[] = {{"locked", Status::Locked}, {"over-size", Status::TooLarge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before =
            c.status == Status::TooLarge ? OverSizeText() : std::string("[Link]\r\nCount=3\r\n0=a.lnk\r\n");
        WriteText(mPath, before);
        Orvel::Common::UniqueFile lock;
        if (c.status == Status::Locked) {
            // Held open without sharing, as another program may hold it.
            lock.reset(::CreateFileW(mPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(lock);
        }
        {
            IniFile ini(mPath);
            EXPECT_EQ(ini.GetLoadStatus(), c.status);
            EXPECT_TRUE(ini.LoadFailed());
            EXPECT_EQ(ini.ReadInteger(L"Link", L"Count", -1), -1);
            EXPECT_FALSE(ini.SectionExists(L"App"));
            ini.EraseSection(L"Link");
            ini.WriteInteger(L"Link", L"Count", 0);
            lock.reset(); // the file could be read now
            EXPECT_FALSE(ini.Commit());
            EXPECT_TRUE(ini.IsModified());
        } // nor does the destructor write it
        EXPECT_EQ(ReadText(mPath), before);
        EXPECT_FALSE(std::filesystem::exists(IniFile::TempPathFor(mPath)));
    }
}

TEST_F(IniLoadStatusTest, AFolderInPlaceOfTheFileIsUnreadableAndLeftAlone)
{
    std::filesystem::create_directory(mPath);
    IniFile ini(mPath);
    EXPECT_EQ(ini.GetLoadStatus(), Status::Unreadable);
    ini.WriteInteger(L"Link", L"Count", 1);
    EXPECT_FALSE(ini.Commit());
    EXPECT_TRUE(std::filesystem::is_directory(mPath));
}

TEST_F(IniLoadStatusTest, AFileThatGrewTooLargeSinceItWasReadIsNotReplaced)
{
    WriteText(mPath, "[Link]\r\nCount=1\r\n");
    IniFile ini(mPath);
    ASSERT_EQ(ini.GetLoadStatus(), Status::Read);
    const std::string grown = OverSizeText();
    WriteText(mPath, grown);
    ini.WriteInteger(L"Link", L"Count", 2);
    EXPECT_FALSE(ini.Commit());
    EXPECT_EQ(ReadText(mPath), grown);
}

// Values with blanks or double quotes at their ends read back as they were written.
TEST(IniQuotingTest, ValuesRoundTrip)
{
    struct Case
    {
        std::wstring value;
        std::string line; // as written to the file
    };
    const Case cases[] = {
        {L"plain.lnk", "K=plain.lnk"},
        {L"", "K="},
        {L" leading.lnk", "K=\" leading.lnk\""},
        {L"trailing ", "K=\"trailing \""},
        {L"  ", "K=\"  \""},
        {L"\ttabbed\t", "K=\"\ttabbed\t\""},
        {L"\"quoted\"", "K=\"\"quoted\"\""},
        {L"\"\"", "K=\"\"\"\""},
        {L"\"", "K=\""},
        {L"\"open", "K=\"open"},
        {L"close\"", "K=close\""},
        {L"in \"the\" middle", "K=in \"the\" middle"},
        {L" \"both\" ", "K=\" \"both\" \""},
        {L"a=b", "K=a=b"},
        {L" \u6587\u4ef6 ", "K=\" \xE6\x96\x87\xE4\xBB\xB6 \""},
    };
    TempFolder folder;
    const std::wstring path = folder.File(L"groups.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        {
            IniFile ini(path);
            ini.WriteString(L"S", L"K", c.value);
            EXPECT_EQ(ini.ReadString(L"S", L"K", L"<missing>"), c.value) << "before the commit";
            ASSERT_TRUE(ini.Commit());
        }
        EXPECT_EQ(ReadText(path), "[S]\r\n" + c.line + "\r\n");
        EXPECT_EQ(IniFile(path).ReadString(L"S", L"K", L"<missing>"), c.value);
        std::filesystem::remove(path);
    }
}

TEST(IniQuotingTest, HandWrittenValuesLoseOnlyAMatchingPairOfQuotes)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"config.txt");
    WriteText(path, "[S]\r\n"
                    "A=  \" padded \"  \r\n"
                    "B=\"unbalanced\r\n"
                    "C=   spaced   \r\n"
                    "D='single'\r\n"
                    "E=\"\"\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(L"S", L"A", L""), L" padded ");
    EXPECT_EQ(ini.ReadString(L"S", L"B", L""), L"\"unbalanced");
    EXPECT_EQ(ini.ReadString(L"S", L"C", L""), L"spaced") << "files without quotes read as before";
    EXPECT_EQ(ini.ReadString(L"S", L"D", L""), L"'single'");
    EXPECT_EQ(ini.ReadString(L"S", L"E", L"x"), L"");
}

// Mixed files: each line is decoded on its own.
TEST(IniEncodingTest, EachLineIsReadAsUtf8WhenItIsAndAsAnsiOtherwise)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> values; // of keys 0, 1, ...
    };
    const std::string utf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87.lnk"; // 中文.lnk
    const std::string utf8Cafe = "Caf\xC3\xA9.lnk";
    const std::string ansiCafe = "Caf\xE9.lnk"; // code page 1252
    const Case cases[] = {
        {"all UTF-8",
         "[L]\r\n0=" + utf8Chinese + "\r\n1=" + utf8Cafe + "\r\n",
         {L"\u4e2d\u6587.lnk", L"Caf\u00e9.lnk"}},
        {"all ANSI", "[L]\r\n0=" + ansiCafe + "\r\n1=plain.lnk\r\n", {L"Caf\u00e9.lnk", L"plain.lnk"}},
        {"one ANSI line among UTF-8",
         "[L]\r\n0=" + utf8Chinese + "\r\n1=" + ansiCafe + "\r\n2=" + utf8Cafe + "\r\n",
         {L"\u4e2d\u6587.lnk", L"Caf\u00e9.lnk", L"Caf\u00e9.lnk"}},
        {"LF line ends, no final break",
         "[L]\n0=" + ansiCafe + "\n1=" + utf8Chinese,
         {L"Caf\u00e9.lnk", L"\u4e2d\u6587.lnk"}},
        {"CR line ends and blank lines",
         "[L]\r\r0=" + utf8Chinese + "\r\r\r1=" + ansiCafe + "\r",
         {L"\u4e2d\u6587.lnk", L"Caf\u00e9.lnk"}},
        {"UTF-8 mark with an ANSI line",
         "\xEF\xBB\xBF[L]\r\n0=" + ansiCafe + "\r\n1=" + utf8Chinese + "\r\n",
         {L"Caf\u00e9.lnk", L"\u4e2d\u6587.lnk"}},
        {"a cut UTF-8 sequence is ANSI",
         "[L]\r\n0=\xE4\xB8\r\n1=" + utf8Cafe + "\r\n",
         {Forms::AnsiToWide("\xE4\xB8"), L"Caf\u00e9.lnk"}},
    };
    TempFolder folder;
    const std::wstring path = folder.File(L"config.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(path, c.bytes);
        IniFile ini(path);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(ini.ReadString(L"L", std::to_wstring(i), L"<missing>"), c.values[i]) << "key " << i;
        }
    }
}

TEST(IniEncodingTest, ARewrittenMixedFileIsAllUtf8)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"config.txt");
    WriteText(path, "[L]\r\n0=Caf\xE9.lnk\r\n1=\xE4\xB8\xAD.lnk\r\n");
    {
        IniFile ini(path);
        ini.WriteInteger(L"L", L"Count", 2);
    }
    EXPECT_EQ(ReadText(path), "[L]\r\n0=Caf\xC3\xA9.lnk\r\n1=\xE4\xB8\xAD.lnk\r\nCount=2\r\n");
}

TEST(Utf8Test, OnlyWellFormedSequencesAreValid)
{
    struct Case
    {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\xC3\xA9", true},         // é
        {"\xE4\xB8\xAD", true},     // 中
        {"\xF0\x9F\x98\x80", true}, // U+1F600
        {"\xF4\x8F\xBF\xBF", true}, // U+10FFFF
        {"\xE9", false},            // a lone ANSI letter
        {"\xC3", false},            // cut short
        {"\xE4\xB8", false},
        {"\x80", false},             // a stray continuation byte
        {"\xC0\x80", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xC3\xA9\xE9", false}, // valid, then not
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Forms::IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
    }
}

// Names compare without regard to case outside ASCII too, through the hash tables.
TEST(IniLookupTest, NonAsciiNamesMatchWithoutRegardToCaseAndTheFirstWins)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"config.txt");
    WriteText(path,
              "[\xC3\x84pfel]\r\n"  // [Äpfel]
              "\xD0\x94=first\r\n"  // Д=first
              "\xD0\xB4=second\r\n" // д=second
              "[\xC3\xA4PFEL]\r\n"  // [äPFEL], not read
              "x=1\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(L"\u00e4pfel", L"\u0434", L""), L"first");
    EXPECT_FALSE(ini.ValueExists(L"\u00c4PFEL", L"x"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::wstring>{L"\u00c4pfel"}));
    EXPECT_EQ(ini.ReadSection(L"\u00c4pfel"), (std::vector<std::wstring>{L"\u0414"}));

    // A write changes the first of the equal keys; a delete removes them all.
    ini.WriteString(L"\u00c4pfel", L"\u0434", L"changed");
    EXPECT_EQ(ini.ReadString(L"\u00c4pfel", L"\u0414", L""), L"changed");
    ini.DeleteKey(L"\u00c4pfel", L"\u0414");
    EXPECT_FALSE(ini.ValueExists(L"\u00c4pfel", L"\u0414"));
    ini.WriteString(L"\u00c4pfel", L"new", L"1");
    ASSERT_TRUE(ini.Commit());
    EXPECT_EQ(ReadText(path), "[\xC3\x84pfel]\r\nnew=1\r\n[\xC3\xA4PFEL]\r\nx=1\r\n");
}

// A list of 100,000 entries, as a hand-made or generated config.txt may hold. Read the
// way a group reads its list (all keys, then each entry by its key) and saved the way it
// saves it. Done in a key-by-key search this takes minutes; in proportion to the size, a
// second or two even under emulation.
TEST(IniScaleTest, AListOfManyEntriesReadsAndSavesInTimeProportionalToItsSize)
{
    constexpr int kEntries = 100000;
    TempFolder folder;
    const std::wstring path = folder.File(L"config.txt");
    std::string text = "[Link]\r\nCount=" + std::to_string(kEntries) + "\r\n";
    for (int i = 0; i < kEntries; ++i) {
        text += std::to_string(i) + "=Item " + std::to_string(i) + ".lnk\r\n";
    }
    text += "[Link]\r\n0=ignored.lnk\r\n"; // a second section of the same name is not read
    WriteText(path, text);

    const auto start = std::chrono::steady_clock::now();
    {
        IniFile ini(path);
        const std::vector<std::wstring> keys = ini.ReadSection(L"Link");
        ASSERT_EQ(keys.size(), static_cast<std::size_t>(kEntries) + 1);
        for (int i = 0; i < kEntries; ++i) {
            ASSERT_EQ(ini.ReadString(L"Link", keys[static_cast<std::size_t>(i) + 1], L""),
                      L"Item " + std::to_wstring(i) + L".lnk");
        }
        ini.EraseSection(L"Link");
        ini.WriteInteger(L"Link", L"Count", kEntries);
        for (int i = 0; i < kEntries; ++i) {
            ini.WriteString(L"Link", std::to_wstring(i), L"Item " + std::to_wstring(kEntries - i) + L".lnk");
        }
        ASSERT_TRUE(ini.Commit());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    IniFile again(path);
    EXPECT_EQ(again.ReadString(L"Link", L"99999", L""), L"Item 1.lnk");
    EXPECT_FALSE(again.ValueExists(L"Link", L"100000"));
    // Generous for a loaded machine; the key-by-key search took over a minute here.
    EXPECT_LT(seconds, 30.0);
}

} // namespace
