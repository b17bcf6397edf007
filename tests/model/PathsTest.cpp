/*
 * Checks the path helpers the model relies on: splitting off names, folders and extensions,
 * deciding whether a string names exactly one entry inside a folder, creating nested folders, and
 * comparing paths without regard to case.
 */
#include "ModelTestSupport.h"

#include "toolkit/Paths.h"

#include <gtest/gtest.h>

using namespace Orvel::Common;

TEST(PathParts, NameFolderAndExtension)
{
    EXPECT_EQ(ExtractFileName(L"C:\\a\\Report.txt.lnk"), L"Report.txt.lnk");
    // A drive-relative path: the name is whatever follows the colon.
    EXPECT_EQ(ExtractFileName(L"C:x.lnk"), L"x.lnk");
    // A trailing backslash leaves no file name.
    EXPECT_EQ(ExtractFileName(L"C:\\a\\"), L"");
    EXPECT_EQ(ExtractFileDir(L"C:\\a\\b.lnk"), L"C:\\a");
    // Only the last component's last dot counts, and the extension keeps its case.
    EXPECT_EQ(ExtractFileExt(L"C:\\a.d\\Report.txt.LNK"), L".LNK");
    // The dot in folder a.d is ignored, so a name with no dot has no extension.
    EXPECT_EQ(ExtractFileExt(L"C:\\a.d\\Readme"), L"");
}

TEST(IsPlainPathComponent, AcceptsOnlyOneEntryInsideAFolder)
{
    struct Case
    {
        const wchar_t* name;
        bool plain;
    };
    const Case cases[] = {
        {L"Notes.lnk", true},
        {L"20110517140307123", true},
        {L"记事本.lnk", true},
        {L"Release 2.1 Notes", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"...", false},    // Windows drops trailing dots: the folder itself
        {L"Notes.", false}, // would name "Notes"
        {L"Notes ", false},
        {L"..\\..\\Windows\\x.lnk", false},
        {L"a/b", false},
        {L"C:\\Windows", false},
        {L"C:x", false},
        {L"\\\\server\\share", false},
        {L"x.lnk:stream", false},
        {L"*.lnk", false},
        {L"a\tb", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlainPathComponent(c.name), c.plain) << c.name;
    }
}

TEST(EnsureFolderExists, CreatesMissingParentsAndLeavesAFileAlone)
{
    ModelTest::TempFolder temp;
    const std::wstring deep = temp / L"a\\b\\c";
    // All three missing levels are created in one call.
    EXPECT_TRUE(EnsureFolderExists(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(EnsureFolderExists(deep)); // already there

    const std::wstring file = temp / L"file";
    ModelTest::WriteUtf8File(file, L"x");
    // A file already at the path makes it fail, and the file is left as it was.
    EXPECT_FALSE(EnsureFolderExists(file));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
}

TEST(SamePath, IgnoresCase)
{
    EXPECT_TRUE(SamePath(L"C:\\Data\\ABC", L"c:\\data\\abc"));
    EXPECT_FALSE(SamePath(L"C:\\Data\\ABC", L"C:\\Data\\ABD"));
}
