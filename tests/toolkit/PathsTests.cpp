#include "toolkit/Paths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using Orvel::Common::IsAbsolutePath;
using Orvel::Common::JoinPath;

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
