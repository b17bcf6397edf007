/*
 * Tests for IniFile, which reads a settings file of sections and key=value lines and answers reads
 * from that text together with any writes still pending. It only touches the disk on Commit or
 * when the object is destroyed. Section and key names match without regard to case and with
 * surrounding blanks trimmed, while untouched lines keep their own spelling and spacing. Commit
 * writes through the temporary file named by TempPathFor; when any step fails, the old file stays
 * as it was and the changes stay pending. Every test works on a file inside its own TempFolder.
 */
#include "forms/IniFile.h"
#include "toolkit/Handles.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using Forms::IniFile;
using FormsTest::ReadText;
using FormsTest::TempFolder;
using FormsTest::WriteText;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    TempFolder mFolder;
    // mPath is built from mFolder, so mFolder must stay declared first, because members are
    // initialised in declaration order.
    std::wstring mPath = mFolder.File(L"Settings.ini");
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndWritesNothingUntilCommit)
{
    IniFile ini(mPath);
    EXPECT_EQ(ini.ReadString(L"App", L"Name", L"dflt"), L"dflt");
    EXPECT_EQ(ini.ReadInteger(L"App", L"Count", -1), -1);
    EXPECT_TRUE(ini.ReadBool(L"App", L"On", true));
    EXPECT_FALSE(ini.SectionExists(L"App"));

    // No file exists yet, so this write lives only in memory until the Commit below.
    ini.WriteInteger(L"App", L"FirstRunDate", 40544);
    EXPECT_EQ(ini.ReadInteger(L"App", L"FirstRunDate", -1), 40544) << "reads see pending writes";
    EXPECT_FALSE(std::filesystem::exists(mPath));
    ASSERT_TRUE(ini.Commit());
    // A new file gets one header line and one key line, each ended by CR LF.
    EXPECT_EQ(ReadText(mPath), "[App]\r\nFirstRunDate=40544\r\n");
}

TEST_F(IniFileTest, SectionsAndKeysAreCaseInsensitiveAndValuesTrimmed)
{
    WriteText(mPath, "[MainForm]\r\n  WindowPos =  7000005  \r\n\tIsDrawingReflectionEnabled\t=\t1\r\n");
    IniFile ini(mPath);
    EXPECT_EQ(ini.ReadString(L"mainform", L"WINDOWPOS", L""), L"7000005");
    // Blanks around the section name are trimmed on the lookup side as well.
    EXPECT_EQ(ini.ReadInteger(L" MAINFORM ", L"windowpos", 0), 7000005);
    EXPECT_TRUE(ini.ReadBool(L"MainForm", L"isdrawingreflectionenabled", false));
    EXPECT_TRUE(ini.ValueExists(L"MAINFORM", L"WindowPos"));

    // Writing under another spelling replaces the existing key, which keeps its spelling.
    ini.WriteInteger(L"MAINFORM", L"windowpos", 42);
    // Only the replaced line is rewritten, in compact form, and the tab-laden line after it comes
    // back byte for byte.
    ASSERT_TRUE(ini.Commit());
    EXPECT_EQ(ReadText(mPath), "[MainForm]\r\nWindowPos=42\r\n\tIsDrawingReflectionEnabled\t=\t1\r\n");
    EXPECT_EQ(IniFile(mPath).ReadInteger(L"mainform", L"WINDOWPOS", 0), 42);
}

TEST_F(IniFileTest, ParsesTheLinesOfAHandEditedFile)
{
    // Lines may end in LF, CR LF or a lone CR, as the "Empty=\r" line running straight into
    // "KeyOnly" shows.
    WriteText(mPath,
              "orphan=before any section\n"
              "; a comment=with an equals sign\n"
              "[ Rect ]\n"
              "X=10\r\n"
              "X=20\r\n" // the first of two equal keys wins
              "Empty=\r"
              "KeyOnly\n"
              "Formula = a=b\n" // further '=' belong to the value
              "[rect]\n"
              "Y=99\n" // a second section of the same name is not read
              "[Other]\n"
              "Y=5"); // no line break at the end
    IniFile ini(mPath);
    EXPECT_EQ(ini.ReadInteger(L"Rect", L"X", 0), 10);
    EXPECT_EQ(ini.ReadString(L"Rect", L"Empty", L"dflt"), L"") << "present but empty is not missing";
    EXPECT_TRUE(ini.ValueExists(L"Rect", L"KeyOnly"));
    EXPECT_EQ(ini.ReadString(L"Rect", L"Formula", L""), L"a=b");
    // Y sits only in the second [rect] block, so the default comes back.
    EXPECT_EQ(ini.ReadInteger(L"Rect", L"Y", -1), -1);
    EXPECT_EQ(ini.ReadInteger(L"Other", L"Y", -1), 5);
    // A key above the first header belongs to no section, not even to one with an empty name.
    EXPECT_FALSE(ini.ValueExists(L"", L"orphan"));
    EXPECT_FALSE(ini.ValueExists(L"Rect", L"; a comment"));
    // Each section is listed once, in file order, with its first header's spelling and without the
    // blanks inside the brackets.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::wstring>{L"Rect", L"Other"}));
    // Keys come in file order, and the duplicated X is listed once.
    EXPECT_EQ(ini.ReadSection(L"RECT"), (std::vector<std::wstring>{L"X", L"Empty", L"KeyOnly", L"Formula"}));
}

struct NumberCase
{
    const char* text;
    int integer; // ReadInteger with default -77
    int boolean; // ReadBool: 0 false, 1 true, -1 the default
};

class IniNumberTest : public ::testing::TestWithParam<NumberCase>
{};

TEST_P(IniNumberTest, ReadsIntegersAndBooleansOrTheDefault)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"n.ini");
    WriteText(path, std::string("[S]\r\nK=") + GetParam().text + "\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(L"S", L"K", -77), GetParam().integer);
    // A boolean of -1 means the text is no number, so ReadBool returns whichever default it is
    // given. Reading once with true and once with false tells a parsed value from a default: for
    // "abc" the two reads give 1 and 0.
    const int expectedWithTrue = GetParam().boolean == -1 ? 1 : GetParam().boolean;
    const int expectedWithFalse = GetParam().boolean == -1 ? 0 : GetParam().boolean;
    EXPECT_EQ(ini.ReadBool(L"S", L"K", true) ? 1 : 0, expectedWithTrue);
    EXPECT_EQ(ini.ReadBool(L"S", L"K", false) ? 1 : 0, expectedWithFalse);
}

// The cases set the rule: after trimming, the whole value must be an optional sign and decimal
// digits that fit an int. Trailing text, inner blanks, hex, a lone sign, empty text, and values
// from INT_MAX + 1 up give the default. ReadBool treats any such integer other than zero as true,
// so "-0" reads as false.
INSTANTIATE_TEST_SUITE_P(
    Values, IniNumberTest,
    ::testing::Values(NumberCase{"12", 12, 1}, NumberCase{"  -3  ", -3, 1}, NumberCase{"+7", 7, 1},
                      NumberCase{"0", 0, 0}, NumberCase{"-0", 0, 0}, NumberCase{"abc", -77, -1},
                      NumberCase{"12abc", -77, -1}, NumberCase{"", -77, -1}, NumberCase{"-", -77, -1},
                      NumberCase{"1 2", -77, -1}, NumberCase{"0x10", -77, -1},
                      NumberCase{"2147483647", INT_MAX, 1}, NumberCase{"-2147483648", INT_MIN, 1},
                      NumberCase{"2147483648", -77, -1}, NumberCase{"99999999999999999999", -77, -1}));

TEST_F(IniFileTest, EraseSectionKeepsOtherSectionsKeysCommentsAndOrder)
{
    WriteText(mPath, "; group list\r\n"
                     "[Group]\r\nCount=2\r\n0=a\r\n1=b\r\n\r\n"
                     "[Keep]\r\nZ=1\r\nA=2\r\n");
    {
        IniFile ini(mPath);
        // A lowercase name still erases [Group]: its header, its keys and the blank line after it
        // go, while the comment above it stays.
        ini.EraseSection(L"group");
        EXPECT_FALSE(ini.SectionExists(L"Group"));
        // A section written after being erased is appended at the end of the file, after [Keep].
        ini.WriteInteger(L"Group", L"Count", 1);
        ini.WriteString(L"Group", L"0", L"c");
        ini.WriteString(L"Keep", L"New", L"3");
    } // the destructor commits
    EXPECT_EQ(ReadText(mPath), "; group list\r\n"
                               "[Keep]\r\nZ=1\r\nA=2\r\nNew=3\r\n"
                               "[Group]\r\nCount=1\r\n0=c\r\n");
}

TEST_F(IniFileTest, NewKeyGoesBeforeTheBlankLinesThatEndItsSection)
{
    WriteText(mPath, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    IniFile ini(mPath);
    // A key added to an existing section goes after its last key, not after the blank line that
    // comes before [B].
    ini.WriteString(L"A", L"z", L"3");
    // Deleting the only key of [B] leaves its empty header in place.
    ini.DeleteKey(L"B", L"Y");
    ASSERT_TRUE(ini.Commit());
    EXPECT_EQ(ReadText(mPath), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\n");
}

TEST_F(IniFileTest, ChineseTextSurvivesAsUtf8)
{
    const std::wstring name = L"\u4e2d\u6587\u5feb\u6377\u65b9\u5f0f.lnk"; // 中文快捷方式.lnk
    {
        IniFile ini(mPath);
        ini.WriteString(L"Link", L"0", name);
        ini.WriteString(L"\u7ec4", L"\u952e", L"\u503c"); // section, key and value
    }
    // The file starts with the header itself, with no byte-order mark in front.
    EXPECT_EQ(ReadText(mPath),
              "[Link]\r\n0=\xE4\xB8\xAD\xE6\x96\x87\xE5\xBF\xAB\xE6\x8D\xB7\xE6\x96\xB9\xE5\xBC\x8F.lnk\r\n"
              "[\xE7\xBB\x84]\r\n\xE9\x94\xAE=\xE5\x80\xBC\r\n");
    IniFile again(mPath);
    EXPECT_EQ(again.ReadString(L"link", L"0", L""), name);
    EXPECT_EQ(again.ReadString(L"\u7ec4", L"\u952e", L""), L"\u503c");
}

TEST_F(IniFileTest, ReadsLegacyUtf16AndAnsiFilesAndRewritesThemAsUtf8)
{
    // UTF-16LE with a byte-order mark, as the platform's profile functions keep it.
    const std::wstring utf16Text = L"\uFEFF[Link]\r\n0=\u6587\u4ef6.lnk\r\nCount=1\r\n";
    // The wide string's bytes, byte-order mark included, go to disk exactly as they are.
    FormsTest::WriteBytes(mPath, utf16Text.data(), utf16Text.size() * sizeof(wchar_t));
    {
        IniFile ini(mPath);
        EXPECT_EQ(ini.ReadString(L"Link", L"0", L""), L"\u6587\u4ef6.lnk");
        EXPECT_EQ(ini.ReadInteger(L"Link", L"Count", 0), 1);
        ini.WriteInteger(L"Link", L"Count", 2);
    }
    // Once anything changes, the whole file is written back as UTF-8 without the byte-order mark.
    EXPECT_EQ(ReadText(mPath), "[Link]\r\n0=\xE6\x96\x87\xE4\xBB\xB6.lnk\r\nCount=2\r\n");

    // An ANSI file (code page 1252 in an English locale): "Café" is not valid UTF-8.
    const std::wstring ansiPath = mFolder.File(L"ansi.ini");
    // These bytes are not valid UTF-8, so IniFile reads them through the ANSI code page instead.
    WriteText(ansiPath, "[Link]\r\n0=Caf\xE9.lnk\r\n");
    EXPECT_EQ(IniFile(ansiPath).ReadString(L"Link", L"0", L""), L"Caf\u00e9.lnk");
}

TEST_F(IniFileTest, LineBreaksCannotInjectLinesAndBadNamesAreRefused)
{
    {
        IniFile ini(mPath);
        // Each CR and each LF in a value becomes a space, so the value stays on a single line.
        ini.WriteString(L"S", L"K", L"one\r\n[Evil]\r\nx=1");
        // A key holding '=', a key starting with '[', an empty key and a section name holding ']'
        // are dropped without writing anything. The ReadSection check below shows that only K was
        // stored.
        ini.WriteString(L"S", L"a=b", L"1");
        ini.WriteString(L"S", L"[T]", L"1");
        ini.WriteString(L"S", L"", L"1");
        ini.WriteString(L"Bad]Name", L"k", L"1");
    }
    IniFile again(mPath);
    EXPECT_FALSE(again.SectionExists(L"Evil"));
    EXPECT_FALSE(again.SectionExists(L"Bad]Name"));
    // The CR LF pair became two spaces.
    EXPECT_EQ(again.ReadString(L"S", L"K", L""), L"one  [Evil]  x=1");
    EXPECT_EQ(again.ReadSection(L"S"), (std::vector<std::wstring>{L"K"}));
}

TEST_F(IniFileTest, ABatchOfWritesReachesTheDiskInOneReplace)
{
    WriteText(mPath, "[Link]\r\nCount=0\r\n");
    const std::string before = ReadText(mPath);
    {
        IniFile ini(mPath);
        // Like saving a group of 100 shortcuts: two sections, 200 keys.
        ini.EraseSection(L"Link");
        // Erasing a section and then writing Count and one key per item rewrites the whole list.
        ini.WriteInteger(L"Link", L"Count", 100);
        for (int i = 0; i < 100; ++i) {
            ini.WriteString(L"Link", std::to_wstring(i), L"Item " + std::to_wstring(i) + L".lnk");
        }
        ini.EraseSection(L"LinkIsShowingToolTip");
        for (int i = 0; i < 100; ++i) {
            ini.WriteBool(L"LinkIsShowingToolTip", std::to_wstring(i), i % 2 == 0);
        }
        EXPECT_TRUE(ini.IsModified());
        // Two hundred writes still leave the file on disk as it was.
        EXPECT_EQ(ReadText(mPath), before) << "nothing reaches the disk during the batch";
        EXPECT_FALSE(std::filesystem::exists(IniFile::TempPathFor(mPath)));
    }
    EXPECT_FALSE(std::filesystem::exists(IniFile::TempPathFor(mPath))) << "no temporary file is left";
    IniFile again(mPath);
    EXPECT_EQ(again.ReadInteger(L"Link", L"Count", 0), 100);
    EXPECT_EQ(again.ReadString(L"Link", L"99", L""), L"Item 99.lnk");
    // Item 99 is odd, so it was written as false; item 98 is even, so true.
    EXPECT_FALSE(again.ReadBool(L"LinkIsShowingToolTip", L"99", true));
    EXPECT_TRUE(again.ReadBool(L"LinkIsShowingToolTip", L"98", false));
    // 101 keys: the 100 numbered keys plus Count.
    EXPECT_EQ(again.ReadSection(L"Link").size(), 101u);
}

TEST_F(IniFileTest, CommitKeepsChangesMadeThroughAnotherObject)
{
    // Two objects on one path each hold their own pending changes.
    IniFile first(mPath);
    IniFile second(mPath);
    first.WriteInteger(L"MainForm", L"WindowPos", 1);
    second.WriteInteger(L"App", L"FirstRunDate", 2);
    ASSERT_TRUE(second.Commit());
    // first commits after second, yet the file keeps second's App key. Commit brings this object's
    // pending changes into what is on disk rather than writing out its old copy.
    ASSERT_TRUE(first.Commit());
    IniFile again(mPath);
    EXPECT_EQ(again.ReadInteger(L"MainForm", L"WindowPos", 0), 1);
    EXPECT_EQ(again.ReadInteger(L"App", L"FirstRunDate", 0), 2);
    EXPECT_EQ(first.ReadInteger(L"App", L"FirstRunDate", 0), 2) << "a commit refreshes the object's view";
}

TEST_F(IniFileTest, AFailedReplaceLeavesTheOldFileIntactAndTheChangesPending)
{
    WriteText(mPath, "[App]\r\nFirstRunDate=1\r\n");
    const std::string before = ReadText(mPath);
    // A folder where the new file would be written makes the write fail, as a full disk
    // or a crash half-way would.
    std::filesystem::create_directory(IniFile::TempPathFor(mPath));

    // The temporary path is now taken by a folder, so writing the new file fails.
    IniFile ini(mPath);
    ini.WriteInteger(L"App", L"FirstRunDate", 2);
    ini.WriteString(L"App", L"Other", L"x");
    // The failed Commit returns false and leaves the old file as it was. The changes stay pending
    // and reads still see them.
    EXPECT_FALSE(ini.Commit());
    EXPECT_EQ(ReadText(mPath), before);
    EXPECT_TRUE(ini.IsModified());
    EXPECT_EQ(ini.ReadInteger(L"App", L"FirstRunDate", 0), 2);

    // Once the folder is gone, the same object can commit its pending changes again.
    std::filesystem::remove(IniFile::TempPathFor(mPath));
    EXPECT_TRUE(ini.Commit()) << "the pending changes are written by a later commit";
    EXPECT_EQ(ReadText(mPath), "[App]\r\nFirstRunDate=2\r\nOther=x\r\n");
}

TEST_F(IniFileTest, AReadOnlyTargetIsNotReplaced)
{
    WriteText(mPath, "[App]\r\nFirstRunDate=1\r\n");
    // A read-only target makes Commit fail.
    ASSERT_TRUE(::SetFileAttributesW(mPath.c_str(), FILE_ATTRIBUTE_READONLY));
    IniFile ini(mPath);
    ini.WriteInteger(L"App", L"FirstRunDate", 2);
    EXPECT_FALSE(ini.Commit());
    EXPECT_EQ(ReadText(mPath), "[App]\r\nFirstRunDate=1\r\n");
    // The failed attempt leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(IniFile::TempPathFor(mPath)));
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    WriteText(mPath, "[Link]\r\nCount=3\r\n");
    // A share mode of 0 keeps every other handle, including IniFile's, from reading or writing the
    // file while lock lives.
    Orvel::Common::UniqueFile lock(
        ::CreateFileW(mPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    {
        IniFile ini(mPath);
        // An unreadable file looks empty, so writing it back would keep only this one key.
        EXPECT_EQ(ini.ReadInteger(L"Link", L"Count", -1), -1) << "an unreadable file reads as empty";
        ini.WriteInteger(L"Link", L"Count", 1);
        // Commit refuses to write over a file it could not read. The destructor at the end of this
        // block runs while the lock is still held, and it writes nothing either.
        EXPECT_FALSE(ini.Commit());
    }
    lock.reset();
    // With the lock released, the original text is still there.
    EXPECT_EQ(ReadText(mPath), "[Link]\r\nCount=3\r\n");
}

} // namespace
