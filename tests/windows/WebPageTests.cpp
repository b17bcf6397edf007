/*
 * Checks that OpenWebPage hands the shell only http and https addresses, unchanged, and that each
 * WebPageAction asks with its own verb and show mode. RecordingShell swaps in a recording hook
 * through SetWebPageShell, so no browser starts.
 */
#include "windows/WebPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what would reach the shell instead of starting a browser.
class RecordingShell
{
public:
    // SetWebPageShell returns the hook it replaces; keeping it lets the destructor put it back
    // when the test ends.
    RecordingShell()
        : mPrevious(SetWebPageShell([this](const WebPageRequest& request) { Requests.push_back(request); }))
    {}
    ~RecordingShell() { SetWebPageShell(mPrevious); }
    // The installed hook captures this, so the object must keep one address while it is installed.
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    std::vector<WebPageRequest> Requests;

private:
    WebPageShell mPrevious;
};

struct OpenCase
{
    const wchar_t* url;
    bool opened;
};

// Anything the shell's "open" could run as a program or open as a file never reaches it.
const OpenCase kOpenCases[] = {
    {L"https://www.example.com/Pellora/More.php?id=apps&v=1.0.0.14", true},
    {L"http://www.example.com/Pellora/", true},
    {L"HTTPS://Host-1.example:8080/Pellora/CheckUpdate.php?v=1.0.0.1#top", true},
    {L"", false},
    {L"C:\\Windows\\System32\\calc.exe", false},
    {L"calc.exe", false},
    {L"calc.exe?https://www.example.com/", false},
    {L"\\\\server\\share\\setup.exe", false},
    {L"file:///C:/Windows/notepad.exe", false},
    {L"ftp://www.example.com/", false},
    {L"javascript:alert(1)", false},
    {L"mailto:support@example.com", false},
    {L"https://www.example.com/\\..\\x.exe", false},
    {L"https://www.example.com/a b", false},
    {L" https://www.example.com/", false},
};

class OpenWebPageTest : public testing::TestWithParam<OpenCase>
{};

} // namespace

TEST_P(OpenWebPageTest, HandsOnlyWebAddressesToTheShell)
{
    const OpenCase& c = GetParam();
    for (const WebPageAction action :
         {WebPageAction::DefaultInNormalWindow, WebPageAction::OpenWithDefaultShow}) {
        RecordingShell shell;
        // IsOpenableWebUrl must agree with OpenWebPage, and a fresh recorder for each action shows
        // that a refused address reaches the shell zero times.
        EXPECT_EQ(OpenWebPage(c.url, action), c.opened);
        EXPECT_EQ(IsOpenableWebUrl(c.url), c.opened);
        ASSERT_EQ(shell.Requests.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(shell.Requests[0].Url, c.url);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, OpenWebPageTest, testing::ValuesIn(kOpenCases));

TEST(OpenWebPage, EachActionAsksTheShellItsOwnWay)
{
    const std::wstring url = L"https://www.example.com/Pellora/";
    RecordingShell shell;
    ASSERT_TRUE(OpenWebPage(url, WebPageAction::DefaultInNormalWindow));
    ASSERT_TRUE(OpenWebPage(url, WebPageAction::OpenWithDefaultShow));
    ASSERT_EQ(shell.Requests.size(), 2u);
    // DefaultInNormalWindow sends an empty verb with SW_SHOWNORMAL, while OpenWithDefaultShow
    // names open with SW_SHOWDEFAULT.
    EXPECT_EQ(shell.Requests[0].Verb, L"");
    EXPECT_EQ(shell.Requests[0].Show, SW_SHOWNORMAL);
    EXPECT_EQ(shell.Requests[1].Verb, L"open");
    EXPECT_EQ(shell.Requests[1].Show, SW_SHOWDEFAULT);
}
