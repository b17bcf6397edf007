/*
 * Tests for the start-up path: how the log folder is named, how logging is set up with its debug
 * switch, the single-instance mutex, the guard that logs and shows exceptions, the product and
 * environment lines, the closing of the run log, and queued activation. Tests on the StartupTest
 * fixture begin with an empty log and register a memory appender at level Info. TearDown
 * unregisters that appender and then closes every appender the start-up added, so the next test
 * again finds no appenders. MessagesOf strips the thread and time fields so that log lines can be
 * compared exactly.
 */
#include "app/Startup.h"

#include "../toolkit/TestFiles.h"
#include "forms/Application.h"
#include "forms/Dpi.h"
#include "forms/Exception.h"
#include "toolkit/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Orvel::Common::Logging;
using ToolkitTests::ReadBytes;
using ToolkitTests::TempFolder;

namespace {

// The lines of a log text from their level on ("INF, WinMain() # ..."): the thread and
// the time are left out.
std::vector<std::wstring> MessagesOf(const std::wstring& text)
{
    // Skips two ", " separators (the thread and the time fields) and keeps the rest of each line,
    // so each message starts at its level, as in "INF, WinMain() # hello".
    std::vector<std::wstring> messages;
    std::wistringstream lines(text);
    std::wstring line;
    while (std::getline(lines, line)) {
        const std::size_t level = line.find(L", ", line.find(L", ") + 2) + 2;
        messages.push_back(line.substr(level, 5) + line.substr(level + 5));
    }
    return messages;
}

// Holds everything the log writes in memory, so a test can read the lines back without a file.
class MemoryAppender : public IAppender
{
public:
    std::wostream& GetStream() override { return mStream; }

    // The message fields of the lines written so far, with their function names.
    std::vector<std::wstring> Messages() const { return MessagesOf(mStream.str()); }

private:
    std::wostringstream mStream;
};

// An appender that the log may destroy: it leaves what it was given in the test's text.
class ClosingAppender : public IAppender
{
public:
    // Keeps a reference to the test's string, so that string must outlive this appender; the log
    // owns the appender and may destroy it first.
    explicit ClosingAppender(std::wstring& text)
        : mText(text)
    {}
    // Copies the collected text out at destruction, so the test can still read what was written
    // after the log has closed its appenders.
    ~ClosingAppender() override { mText = mStream.str(); }
    std::wostream& GetStream() override { return mStream; }

private:
    std::wstring& mText;
    std::wostringstream mStream;
};

// The log state belongs to each test: a memory appender, the start-up level, and an
// empty log again at the end (the appenders the start-up gave the log are destroyed).
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fails early if an earlier test left an appender behind, since counts such as "exactly 2
        // appenders" would otherwise be off.
        ASSERT_TRUE(GetLogContext().mAppenders.empty());
        mRegistration.emplace(mMemory);
        GetLogContext().SetLevel(LevelInfo);
    }

    void TearDown() override
    {
        // Unregisters the memory appender before CloseLoggers, so only the appenders the start-up
        // added are destroyed and mMemory is not touched.
        mRegistration.reset();
        CloseLoggers();
        // Restores Info because the debug-switch test turns the debug level on, and that would
        // leak into later tests.
        GetLogContext().SetLevel(LevelInfo);
    }

    MemoryAppender mMemory;
    // The optional lets a test drop the memory appender with reset() and put it back with
    // emplace(); it is declared after mMemory, so it is destroyed first and unregisters before the
    // stream goes away.
    std::optional<ScopedAppender> mRegistration;
};

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(StartupPathsTest, LogFolderIsBelowTheDataFolder)
{
    EXPECT_EQ(Startup::LogFolder(L"D:\\Data"), L"D:\\Data\\Log");
    // A root folder that already ends in a backslash gets no second one.
    EXPECT_EQ(Startup::LogFolder(L"D:\\"), L"D:\\Log");
    // No data folder, no log folder: never "\\Log" in the root of the current drive.
    EXPECT_EQ(Startup::LogFolder(L""), L"");
}

TEST(StartupPathsTest, DataFolderIsBelowTheDocumentsFolder)
{
    const std::wstring documents = Startup::DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    // The documents folder comes from the system, so the check only requires that it is non-empty
    // and that "\Pellora" is appended to it.
    EXPECT_EQ(Startup::DataFolder(), documents + L"\\Pellora");
}

TEST_F(StartupTest, SetUpLoggingCreatesTheFoldersAndOpensTheLogFile)
{
    TempFolder folder;
    const std::wstring data = folder.File(L"Pellora");
    // The second argument is the start time; a fixed value makes the two starts in another test
    // produce the same file name.
    const std::wstring path = Startup::SetUpLoggingIn(data, 1305633787);

    EXPECT_TRUE(IsFolder(data));
    EXPECT_TRUE(IsFolder(data + L"\\Log"));
    // The data path's backslashes are escaped for the regex; the log file name must be six digits,
    // a dash, six digits and ".log".
    EXPECT_TRUE(std::regex_match(path, std::wregex(std::regex_replace(data, std::wregex(LR"(\\)"), L"\\\\") +
                                                   LR"(\\Log\\\d{6}-\d{6}\.log)")))
        << testing::PrintToString(path);
    EXPECT_FALSE(GetLogContext().IsEnabled(LevelDebug));
    EXPECT_TRUE(GetLogContext().IsEnabled(LevelInfo));
    // Two appenders: the fixture's memory one and the file appender the start-up added.
    ASSERT_EQ(GetLogContext().mAppenders.size(), 2u);

    LOG_INF("WinMain", L"hello");
    // Info is the level set up, so the debug line must not reach the file.
    LOG_DBG("WinMain", L"not written");
    const std::string text = ReadBytes(path);
    EXPECT_THAT(text, testing::EndsWith("INF, WinMain() # hello\r\n"));
    EXPECT_EQ(text.find("not written"), std::string::npos);
}

TEST_F(StartupTest, DebugSwitchFileOrFolderTurnsTheTraceOn)
{
    for (bool asFolder : {false, true}) {
        TempFolder folder;
        const std::wstring data = folder.File(L"Pellora");
        CreateDirectoryW(data.c_str(), nullptr);
        CreateDirectoryW((data + L"\\Log").c_str(), nullptr);
        const std::wstring debug = data + L"\\Log\\debug.txt";
        // The switch counts whether debug.txt is a file or a folder; both rounds must enable the
        // debug level.
        if (asFolder)
            CreateDirectoryW(debug.c_str(), nullptr);
        else
            CloseHandle(CreateFileW(debug.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));

        Startup::SetUpLoggingIn(data, 1305633787);
        EXPECT_TRUE(GetLogContext().IsEnabled(LevelDebug)) << "as folder " << asFolder;
        EXPECT_FALSE(GetLogContext().IsEnabled(0));
        // Closes this round's appenders, so the second round starts with only the memory appender
        // again.
        CloseLoggers();
        if (asFolder)
            RemoveDirectoryW(debug.c_str());
        RemoveDirectoryW((data + L"\\Log").c_str());
        RemoveDirectoryW(data.c_str());
    }
}

TEST_F(StartupTest, StartsWithinOneSecondShareTheLogFile)
{
    TempFolder folder;
    const std::wstring data = folder.File(L"Pellora");
    const std::wstring first = Startup::SetUpLoggingIn(data, 1305633787);
    LOG_INF("WinMain", L"first start");
    // The first start's appender stays open: the second opens the same file beside it.
    const std::wstring second = Startup::SetUpLoggingIn(data, 1305633787);
    EXPECT_EQ(first, second);
    // Memory appender, first start's file appender, second start's file appender.
    ASSERT_EQ(GetLogContext().mAppenders.size(), 3u);
    EXPECT_FALSE(GetLogContext().mAppenders[2]->GetStream().fail());
    LOG_INF("WinMain", L"second start");
    const std::string text = ReadBytes(first);
    const std::size_t at = text.find("first start\r\n");
    ASSERT_NE(at, std::string::npos) << text;
    // Once through each start's appender.
    const std::size_t once = text.find("second start\r\n", at);
    ASSERT_NE(once, std::string::npos) << text;
    EXPECT_NE(text.find("second start\r\n", once + 1), std::string::npos) << text;
}

TEST_F(StartupTest, UnreachableDataFolderDropsLinesQuietly)
{
    TempFolder folder;
    // The parent folder "missing" is never created, so the log folder cannot be made either.
    const std::wstring data = folder.File(L"missing\\Pellora");
    std::wstring path;
    EXPECT_NO_THROW(path = Startup::SetUpLoggingIn(data, 1305633787));
    EXPECT_FALSE(IsFolder(data));
    EXPECT_NO_THROW(LOG_INF("WinMain", L"dropped"));
    // ReadBytes gives "<missing>" for a file that does not exist, which shows nothing was written.
    EXPECT_EQ(ReadBytes(path), "<missing>");
}

TEST_F(StartupTest, NoDocumentsFolderMeansNoLogFile)
{
    EXPECT_EQ(Startup::SetUpLoggingIn(L"", 1305633787), L"");
    ASSERT_EQ(GetLogContext().mAppenders.size(), 2u);
    // With no data folder the start-up still adds a file appender (second of two), but its stream
    // is failed, so lines go nowhere and nothing throws.
    EXPECT_TRUE(GetLogContext().mAppenders[1]->GetStream().fail());
    EXPECT_NO_THROW(LOG_INF("WinMain", L"dropped"));
    // Nothing was made in the root of the current drive.
    EXPECT_FALSE(IsFolder(L"\\Pellora"));
}

TEST(SingleInstanceTest, MutexNameIsTheProductAndTheUserName)
{
    const std::wstring user = Startup::UserName();
    ASSERT_FALSE(user.empty());
    EXPECT_EQ(Startup::SingleInstanceMutexName(), L"Pellora" + user);
}

TEST(SingleInstanceTest, SecondClaimOfTheNameIsDetected)
{
    // The process id keeps this name apart from other runs of the tests and from the real
    // program's name.
    const std::wstring name = L"PelloraStartupTest" + std::to_wstring(GetCurrentProcessId());
    EXPECT_FALSE(Startup::IsAlreadyRunningFor(name));
    // The first call keeps its claim on the name, so the same name is now seen as taken.
    EXPECT_TRUE(Startup::IsAlreadyRunningFor(name));
    // Other users' names stay free.
    EXPECT_FALSE(Startup::IsAlreadyRunningFor(name + L"Other"));
}

TEST_F(StartupTest, GuardLogsAndShowsEveryKindOfException)
{
    struct Case
    {
        const char* name;
        std::function<void()> steps;
        std::vector<std::wstring> expectedLog;
        bool shown;
        std::wstring shownMessage;
    };
    const Case cases[] = {
        {"no exception", [] {}, {}, false, L""},
        {"standard",
         [] { throw std::runtime_error("disk gone"); },
         {L"ERR, WinMain() # disk gone"},
         true,
         L"disk gone"},
        {"form library",
         [] { throw Forms::Exception(L"Fehler \x00FC\x4E2D"); },
         {L"ERR, WinMain() # Fehler \x00FC\x4E2D"},
         true,
         L"Fehler \x00FC\x4E2D"},
        {"unknown", [] { throw 42; }, {L"ERR, WinMain() # !!! Unknown exception"}, true, L""},
    };
    // Each case gets its own appender, so the fixture's appender is dropped to keep the cases'
    // lines out of it.
    mRegistration.reset();
    for (const Case& c : cases) {
        MemoryAppender memory;
        ScopedAppender registration(memory);
        bool shown = false;
        // "<unset>" tells apart a handler that never ran from one that got an empty message.
        std::wstring shownMessage = L"<unset>";
        EXPECT_NO_THROW(Startup::RunGuarded(c.steps, [&](const std::exception_ptr& error) {
            shown = true;
            shownMessage = Forms::ExceptionMessage(error);
        })) << c.name;
        // An int exception is logged as "!!! Unknown exception" and its shown message is empty.
        EXPECT_EQ(memory.Messages(), c.expectedLog) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(shownMessage, c.shownMessage) << c.name;
        }
    }
}

TEST_F(StartupTest, ProductInfoIsTheReleaseLineAndTheVersion)
{
    LogProductInfo();
    const auto messages = mMemory.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // Exactly two lines: the release line and a four-part dotted version.
    EXPECT_EQ(messages[0], L"INF, LogProductInfo() # Release version");
    EXPECT_TRUE(
        std::regex_match(messages[1], std::wregex(LR"(INF, LogProductInfo\(\) # \d+\.\d+\.\d+\.\d+)")));
    // This test program carries the project's version resource.
    EXPECT_NE(messages[1], L"INF, LogProductInfo() # 0.0.0.0");
}

TEST_F(StartupTest, EnvironmentLinesInOrder)
{
    LogRuntimeEnvironmentInfo();
    const auto messages = mMemory.Messages();
    const int monitors = GetSystemMetrics(SM_CMONITORS);
    // Seven fixed lines (OS, Windows folder, system folder, user, working folder, monitor count,
    // DPI) plus one per monitor; with 2 monitors that is 9.
    ASSERT_EQ(messages.size(), 7u + static_cast<std::size_t>(monitors));
    const std::wstring prefix = L"INF, LogRuntimeEnvironmentInfo() # ";
    const std::wstring prefixPattern = LR"(INF, LogRuntimeEnvironmentInfo\(\) # )";
    const std::wregex os(prefixPattern + LR"(OS : Platform ID = \d+, Version = \d+\.\d+\.\d+ .*)");
    EXPECT_TRUE(std::regex_match(messages[0], os)) << testing::PrintToString(messages[0]);

    wchar_t folder[MAX_PATH];
    GetWindowsDirectoryW(folder, MAX_PATH);
    EXPECT_EQ(messages[1], prefix + L"Windows Directory : " + folder);
    GetSystemDirectoryW(folder, MAX_PATH);
    EXPECT_EQ(messages[2], prefix + L"System Directory : " + folder);
    EXPECT_EQ(messages[3], prefix + L"User : " + Startup::UserName());
    GetCurrentDirectoryW(MAX_PATH, folder);
    EXPECT_EQ(messages[4], prefix + L"Working Directory : " + folder);
    EXPECT_EQ(messages[5], prefix + L"Monitor Count : " + std::to_wstring(monitors));
    for (int i = 0; i < monitors; ++i)
        EXPECT_TRUE(std::regex_match(messages[6 + i], std::wregex(prefixPattern + L"  Monitor\\[" +
                                                                  std::to_wstring(i) + LR"(\] : \d+, \d+)")))
            << testing::PrintToString(messages[6 + i]);
    // The DPI line follows the last monitor line, at index 6 + monitors.
    EXPECT_EQ(messages[6 + monitors], prefix + L"System DPI : " + std::to_wstring(Forms::SystemDpi()));
}

TEST_F(StartupTest, TheRunLogClosesTheLogWithItsBannerAsTheLastLine)
{
    std::wstring text;
    // Only the ClosingAppender stays registered, so its text holds the whole run log and nothing
    // else.
    mRegistration.reset();
    GetLogContext().AddAppender(std::make_unique<ClosingAppender>(text));
    {
        Startup::RunLog log;
        LOG_INF("WinMain", Startup::AppEndsBanner);
    }
    // Leaving RunLog's scope closed and destroyed every appender, which copied the text out.
    EXPECT_TRUE(GetLogContext().mAppenders.empty()) << "the appenders were not closed";
    LOG_INF("WinMain", L"after the end");
    const std::vector<std::wstring> expected = {
        L"INF, WinMain() # " + std::wstring(Startup::AppEndsBanner),
        L"INF, ~TEdgeForm::TEdgeForm() # " + std::wstring(Startup::CloseLoggersBanner),
    };
    // The closing banner is the last line, and "after the end" is missing because no appender was
    // left to take it.
    EXPECT_EQ(MessagesOf(text), expected);
    // Puts the fixture's appender back so TearDown finds the usual state.
    mRegistration.emplace(mMemory);
}

TEST_F(StartupTest, ASecondInstanceLeavesItsLogOpenWithoutAClosingBanner)
{
    {
        Startup::RunLog log;
        LOG_INF("WinMain", Startup::AlreadyRunningBanner);
        // LeaveOpen keeps the appenders and leaves out the closing banner when the RunLog ends.
        log.LeaveOpen();
    }
    ASSERT_EQ(GetLogContext().mAppenders.size(), 1u);
    // Only the fixture's appender was registered, and it is still the one left.
    EXPECT_EQ(GetLogContext().mAppenders[0], &mMemory);
    LOG_INF("WinMain", Startup::AppEndsBanner);
    const std::vector<std::wstring> expected = {
        L"INF, WinMain() # " + std::wstring(Startup::AlreadyRunningBanner),
        L"INF, WinMain() # " + std::wstring(Startup::AppEndsBanner),
    };
    EXPECT_EQ(mMemory.Messages(), expected);
}

TEST(QueuedActivationTest, ActivationChangesArriveThroughTheQueueOnlyWhileItExists)
{
    Forms::Application& application = Forms::Application::Instance();
    application.Initialize();
    std::vector<std::string> seen;
    application.OnActivate = [&seen] { seen.push_back("activate"); };
    application.OnDeactivate = [&seen] { seen.push_back("deactivate"); };
    // Application is a process-wide singleton; the hook count before is the baseline the guard
    // must restore.
    const std::size_t hooks = application.MessageHookCount();
    {
        // While it exists, the guard adds one message hook that holds activation changes back.
        Startup::QueuedActivation queued(application);
        EXPECT_EQ(application.MessageHookCount(), hooks + 1);
        ::SendMessageW(application.Handle(), WM_ACTIVATEAPP, FALSE, 0);
        ::SendMessageW(application.Handle(), WM_ACTIVATEAPP, TRUE, 0);
        // SendMessageW delivers synchronously, yet the handlers have not run: the hook only queued
        // them.
        EXPECT_TRUE(seen.empty()) << "a handler ran inside the message that caused it";
        application.ProcessMessages();
        // ProcessMessages runs the queued changes in the order the messages came.
        EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate"}));
    }
    EXPECT_EQ(application.MessageHookCount(), hooks);
    seen.clear();
    ::SendMessageW(application.Handle(), WM_ACTIVATEAPP, FALSE, 0);
    // Once the guard is gone, the handler runs inside SendMessageW itself.
    EXPECT_EQ(seen, std::vector<std::string>{"deactivate"}) << "without the hook the change arrives at once";
    // The handlers capture the local vector, so they are cleared before it goes out of scope on
    // the shared singleton.
    application.OnActivate = {};
    application.OnDeactivate = {};
}

} // namespace
