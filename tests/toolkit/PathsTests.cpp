#include "toolkit/Paths.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

using Orvel::Common::DirectoryExists;
using Orvel::Common::EntryFacts;
using Orvel::Common::FileExists;
using Orvel::Common::IsAbsolutePath;
using Orvel::Common::IsReadOnlyPath;
using Orvel::Common::JoinPath;
using Orvel::Common::PathExists;
using Orvel::Common::ReadEntryFacts;

namespace {

struct JoinCase
{
    const wchar_t* left;
    const wchar_t* right;
    const wchar_t* joined;
};

// An empty result means "no folder": whatever the left part, a join never names an entry
// relative to the current folder or drive.
const JoinCase kJoinCases[] = {
    {L"C:\\Data", L"groups.txt", L"C:\\Data\\groups.txt"},
    {L"C:\\Data\\", L"groups.txt", L"C:\\Data\\groups.txt"},
    {L"C:\\", L"x", L"C:\\x"},
    {L"c:\\users\\张三\\Documents", L"Pellora", L"c:\\users\\张三\\Documents\\Pellora"},
    {L"D:/Data", L"Settings.ini", L"D:/Data\\Settings.ini"},
    {L"\\\\server\\share", L"Pellora", L"\\\\server\\share\\Pellora"},
    {L"\\\\?\\C:\\Data", L"x", L"\\\\?\\C:\\Data\\x"},
    {L"C:\\Data", L"", L"C:\\Data\\"},
    {L"C:\\Data\\", L"", L"C:\\Data\\"},
    {L"C:/Data/", L"x", L"C:/Data/\\x"}, // only a backslash counts as the separator already there
    {L"C:\\Data", L"Work\\config.txt", L"C:\\Data\\Work\\config.txt"},
    // Not absolute: nothing.
    {L"", L"Settings.ini", L""},
    {L"", L"", L""},
    {L"Data", L"groups.txt", L""},
    {L".\\Data", L"groups.txt", L""},
    {L"..\\Data", L"groups.txt", L""},
    {L"\\Data", L"groups.txt", L""},
    {L"\\", L"x", L""},
    {L"\\\\", L"x", L""},
    {L"C:", L"x", L""},
    {L"C:Data", L"x", L""},
    {L"1:\\Data", L"x", L""},
};

void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::wstring(c.left)) << " + "
        << ::testing::PrintToString(std::wstring(c.right));
}

class JoinPathTest : public ::testing::TestWithParam<JoinCase>
{};

} // namespace

TEST_P(JoinPathTest, AddsOneBackslashToAnAbsoluteLeftPartOnly)
{
    const JoinCase& c = GetParam();
    EXPECT_EQ(JoinPath(c.left, c.right), c.joined);
    // Both tests agree: a non-empty join is absolute itself, so joins can be chained.
    const std::wstring joined = JoinPath(c.left, c.right);
    EXPECT_EQ(!joined.empty(), IsAbsolutePath(c.left));
    if (!joined.empty()) {
        EXPECT_TRUE(IsAbsolutePath(joined));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinPathTest, ::testing::ValuesIn(kJoinCases));

TEST(JoinPath, AChainFromNoFolderStaysEmpty)
{
    // The data folder of a user without a documents folder, then the model folder and a
    // group's file below it: every step stays "no folder".
    EXPECT_EQ(JoinPath(JoinPath(JoinPath(L"", L"Pellora"), L"Data"), L"groups.txt"), L"");
    EXPECT_EQ(JoinPath(JoinPath(L"C:\\Docs", L"Pellora"), L"Data"), L"C:\\Docs\\Pellora\\Data");
}

namespace {

// What each test says about one entry of a small fixture folder.
struct ExistsCase
{
    const wchar_t* name; // below the fixture folder; null: the empty path
    bool file;
    bool folder;
    bool readOnly;
    std::uint64_t size; // of a file
};

const ExistsCase kExistsCases[] = {
    {L"plain.txt", true, false, false, 3},     {L"locked.txt", true, false, true, 0},
    {L"sub", false, true, false, 0},           {L"sub\\", false, true, false, 0},
    {L"missing.txt", false, false, false, 0},  {L"missing\\plain.txt", false, false, false, 0},
    {L"plain.txt\\x", false, false, false, 0}, // a file is no folder to look into
    {nullptr, false, false, false, 0},
};

} // namespace

TEST(PathExistence, TellsFilesFoldersAndMissingPathsApart)
{
    ToolkitTests::TempFolder temp;
    const std::wstring plain = temp.File(L"plain.txt");
    const std::wstring locked = temp.File(L"locked.txt");
    const std::wstring sub = temp.File(L"sub");
    for (const std::wstring& file : {plain, locked}) {
        HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        if (file == plain)
            ::WriteFile(h, "abc", 3, &written, nullptr);
        ::CloseHandle(h);
    }
    ASSERT_TRUE(::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::CreateDirectoryW(sub.c_str(), nullptr));

    for (const ExistsCase& c : kExistsCases) {
        const std::wstring path = c.name != nullptr ? temp.File(c.name) : std::wstring();
        SCOPED_TRACE(::testing::PrintToString(path));
        EXPECT_EQ(FileExists(path), c.file);
        EXPECT_EQ(DirectoryExists(path), c.folder);
        EXPECT_EQ(PathExists(path), c.file || c.folder);
        EXPECT_EQ(IsReadOnlyPath(path), c.readOnly);
        const std::optional<EntryFacts> facts = ReadEntryFacts(path);
        EXPECT_EQ(facts.has_value(), c.file || c.folder);
        if (facts) {
            EXPECT_EQ(facts->IsFolder, c.folder);
            if (c.file) {
                EXPECT_EQ(facts->Size, c.size);
            }
            EXPECT_NE(facts->LastWrite, 0u);
        }
    }

    ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(sub.c_str());
}
