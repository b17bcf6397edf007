/*
 * Tests the logging module: the global LogContext with its per-level switches and appender list,
 * the LOG_* and TRACE_* macros that format lines, and the file appender with its UTF-8 stream. A
 * line reads "T<thread id>, <date> <time>.<ms>, <level>, <function>() # <message>" and goes to
 * every attached appender, each of which takes its own time from the log clock. The LogTest
 * fixture gives each test a private memory appender, a fixed clock and level 2, and puts the
 * levels and the clock back afterwards. Appenders added with AddAppender are owned by the log and
 * destroyed by CloseLoggers, while ScopedAppender attaches a caller's appender only for its
 * lifetime.
 */
#include "toolkit/Log.h"

#include "TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Orvel::Common::Logging;
using ToolkitTests::ReadBytes;
using ToolkitTests::TempFolder;

namespace {

// Collects every line written to it in memory; the optional flag records when it is destroyed,
// which tells which appenders the log deletes.
class MemoryAppender : public IAppender
{
public:
    explicit MemoryAppender(bool* destroyed = nullptr)
        : mDestroyed(destroyed)
    {}
    ~MemoryAppender() override
    {
        if (mDestroyed)
            *mDestroyed = true;
    }
    std::wostream& GetStream() override { return mStream; }
    std::wstring Text() const { return mStream.str(); }
    void Clear() { mStream.str(L""); }

private:
    std::wostringstream mStream;
    bool* mDestroyed;
};

// The thread field as the log writes it: T followed by the decimal id of the calling thread.
std::wstring ThreadField()
{
    return L"T" + std::to_wstring(GetCurrentThreadId());
}

// Every test gets the global log state to itself: its own appender, a fixed clock, the
// start-up level, and the previous state back at the end.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogContext& context = GetLogContext();
        // Every test takes its appenders away again, so a line reaches this test's only.
        ASSERT_TRUE(context.mAppenders.empty());
        // The switches are saved because tests change the level and the switches are global.
        std::copy(std::begin(context.mIsLevelEnabled), std::end(context.mIsLevelEnabled), mSavedLevels);
        // Level 2 turns on INF and everything above it and leaves DBG off, as the SetLevel table
        // below shows.
        context.SetLevel(2);
        // A fixed time makes whole lines comparable.
        SetLogClock([] { return LogTime{2011, 5, 17, 14, 3, 7, 123}; });
        mRegistration.emplace(mMemory);
    }

    void TearDown() override
    {
        // Detaching first leaves mAppenders empty, which the next SetUp asserts.
        mRegistration.reset();
        LogContext& context = GetLogContext();
        std::copy(std::begin(mSavedLevels), std::end(mSavedLevels), context.mIsLevelEnabled);
        // An empty clock brings back the default local-time clock, which
        // DefaultClockGivesTheLocalTime relies on.
        SetLogClock({});
    }

    // Declared before mMemory, which keeps a pointer to it, so it exists when mMemory is built and
    // outlives it.
    bool mMemoryDestroyed = false;
    MemoryAppender mMemory{&mMemoryDestroyed};
    // Optional, so a test can detach the memory appender and attach it again to choose its place
    // in the appender order.
    std::optional<ScopedAppender> mRegistration;

private:
    bool mSavedLevels[LevelCount] = {};
};

TEST_F(LogTest, LineHasEveryFieldInOrder)
{
    LOG_INF("WinMain", L"============================== App Starts ==============================");
    EXPECT_EQ(mMemory.Text(),
              ThreadField() + L", 2011-05-17 14:03:07.123, INF, WinMain() # "
                              L"============================== App Starts ==============================\n");
}

TEST_F(LogTest, TimeFieldsAreZeroPadded)
{
    SetLogClock([] { return LogTime{987, 1, 2, 3, 4, 5, 6}; });
    LOG_ERR("A::B", L"x");
    // Year 987 is padded to four digits and millisecond 6 to three: 0987 and 006.
    EXPECT_EQ(mMemory.Text(), ThreadField() + L", 0987-01-02 03:04:05.006, ERR, A::B() # x\n");
}

TEST_F(LogTest, MessageIsAComposedStreamExpression)
{
    const std::wstring culture = L"zh-CN";
    // The message is a chain of << operands; the double prints with six significant digits,
    // 0.152342, and a narrow string literal is accepted too.
    LOG_INF("F", L"Culture: " << culture << L", count " << 42 << L", ms " << 0.15234167 << " narrow");
    EXPECT_THAT(mMemory.Text(), testing::EndsWith(L"F() # Culture: zh-CN, count 42, ms 0.152342 narrow\n"));
}

// Called with two template arguments, so the comma between them, which no parentheses enclose,
// lands in the macro's argument list.
template <typename A, typename B>
int Sum(A a, B b)
{
    return static_cast<int>(a + b);
}

TEST_F(LogTest, MessageMayHoldCommas)
{
    LOG_INF("F", L"sum " << Sum<int, long>(2, 3));
    EXPECT_THAT(mMemory.Text(), testing::EndsWith(L"F() # sum 5\n"));
}

TEST_F(LogTest, LogLineWritesNarrowAndWideMessages)
{
    // The narrow byte 0xE4 must come out as the wide character U+00E4.
    LogLine(LevelInfo, "INF", "F", std::string("narrow \xE4"));
    LogLine(LevelError, "ERR", "G", std::wstring(L"wide \x4E2D"));
    EXPECT_THAT(mMemory.Text(), testing::HasSubstr(L"INF, F() # narrow \x00E4\n"));
    EXPECT_THAT(mMemory.Text(), testing::HasSubstr(L"ERR, G() # wide \x4E2D\n"));
}

TEST_F(LogTest, SetLevelTurnsOnTheLevelAndEverythingAbove)
{
    struct Case
    {
        unsigned level;
        bool expected[LevelCount];
    };
    // Level n turns on switches n to 4 and turns off those below it; 5 and any larger level turn
    // all of them off.
    const Case cases[] = {
        {0, {true, true, true, true, true}},      {1, {false, true, true, true, true}},
        {2, {false, false, true, true, true}},    {4, {false, false, false, false, true}},
        {5, {false, false, false, false, false}}, {1000, {false, false, false, false, false}},
    };
    LogContext& context = GetLogContext();
    for (const Case& c : cases) {
        // Start from the opposite state so stale switches would show.
        for (bool& on : context.mIsLevelEnabled)
            on = c.level % 2 == 0;
        context.SetLevel(c.level);
        for (unsigned i = 0; i < LevelCount; ++i)
            EXPECT_EQ(context.mIsLevelEnabled[i], c.expected[i]) << "level " << c.level << " switch " << i;
    }
}

TEST_F(LogTest, LinesBelowTheLevelAreDropped)
{
    LOG_DBG("F", L"debug");
    LOG_INF("F", L"info");
    GetLogContext().SetLevel(4);
    LOG_INF("F", L"info2");
    LOG_ERR("F", L"error");
    const std::wstring text = mMemory.Text();
    EXPECT_EQ(text.find(L"debug"), std::wstring::npos);
    EXPECT_EQ(text.find(L"info2"), std::wstring::npos);
    // At level 2, INF passes and DBG does not; at level 4, ERR passes and INF does not.
    EXPECT_NE(text.find(L"INF, F() # info\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"ERR, F() # error\n"), std::wstring::npos);
}

TEST_F(LogTest, DisabledLineDoesNotEvaluateItsMessage)
{
    int evaluated = 0;
    auto count = [&] { return ++evaluated; };
    // The message operands are evaluated only after the level check passes, so a disabled line
    // costs no formatting.
    LOG_DBG("F", L"n " << count());
    EXPECT_EQ(evaluated, 0);
    LOG_INF("F", L"n " << count());
    EXPECT_EQ(evaluated, 1);
}

TEST_F(LogTest, EachAppenderGetsTheLineWithItsOwnTime)
{
    MemoryAppender second;
    ScopedAppender registration(second);
    int millisecond = 0;
    // The clock advances one millisecond per call, and the lines show that it is called once per
    // appender, in attach order: mMemory gets .000 and second gets .001.
    SetLogClock([&] { return LogTime{2020, 2, 29, 23, 59, 59, millisecond++}; });
    LOG_INF("F", L"same");
    EXPECT_EQ(mMemory.Text(), ThreadField() + L", 2020-02-29 23:59:59.000, INF, F() # same\n");
    EXPECT_EQ(second.Text(), ThreadField() + L", 2020-02-29 23:59:59.001, INF, F() # same\n");
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWholeAndNoneIsLost)
{
    // The window's thread and the icon loader's worker write at the same time.
    constexpr int kThreads = 4;
    constexpr int kLines = 1500;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int n = 0; n < kLines; ++n)
                LOG_INF("W", L"thread " << t << L" line " << n << L" end");
        });
    for (std::thread& writer : writers)
        writer.join();

    std::wistringstream text(mMemory.Text());
    // A line matches only if it is whole, with every field in place and nothing from another
    // thread's line mixed in.
    const std::wregex whole(LR"(T\d+, 2011-05-17 14:03:07\.123, INF, W\(\) # thread (\d) line (\d+) end)");
    std::vector<int> next(kThreads, 0);
    int lines = 0;
    for (std::wstring line; std::getline(text, line); ++lines) {
        std::wsmatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << "garbled line " << lines;
        const int t = std::stoi(match[1].str());
        // Each thread's lines arrive in its own order.
        EXPECT_EQ(std::stoi(match[2].str()), next[t]++);
    }
    // 4 threads times 1500 lines gives 6000 lines, none dropped or merged.
    EXPECT_EQ(lines, kThreads * kLines);
}

TEST_F(LogTest, DefaultClockGivesTheLocalTime)
{
    SetLogClock({});
    SYSTEMTIME before;
    GetLocalTime(&before);
    LOG_INF("F", L"now");
    const std::wstring text = mMemory.Text();
    const std::wregex pattern(LR"(T\d+, (\d{4})-(\d\d)-(\d\d) \d\d:\d\d:\d\d\.\d{3}, INF, F\(\) # now\n)");
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(text, match, pattern)) << testing::PrintToString(text);
    // Only the year is compared, the field least likely to change between GetLocalTime and the
    // log's own clock call.
    EXPECT_EQ(std::stoi(match[1].str()), before.wYear);
}

TEST_F(LogTest, FailingStreamNeverThrowsToTheCaller)
{
    // A stream whose every write fails and that reports failures by throwing.
    struct ThrowingAppender : IAppender
    {
        // FailingBuffer keeps the default overflow, which returns end-of-file, so every write
        // fails and, with these exception bits, throws.
        ThrowingAppender() { mStream.exceptions(std::ios_base::badbit | std::ios_base::failbit); }
        std::wostream& GetStream() override { return mStream; }
        struct FailingBuffer : std::wstreambuf
        {
        } mBuffer;
        std::wostream mStream{&mBuffer};
    } throwing;
    // The failing appender comes first: the one after it still gets the line.
    mRegistration.reset();
    ScopedAppender first(throwing);
    mRegistration.emplace(mMemory);
    // The log must catch the stream's exception and move on to the next appender.
    EXPECT_NO_THROW(LOG_INF("F", L"still written"));
    EXPECT_THAT(mMemory.Text(), testing::EndsWith(L"F() # still written\n"));
}

TEST_F(LogTest, AppendersAttachedByAScopedRegistrationGetLinesUntilItEnds)
{
    MemoryAppender second;
    {
        ScopedAppender registration(second);
        LOG_INF("F", L"both");
    }
    LOG_INF("F", L"first only");
    EXPECT_THAT(mMemory.Text(), testing::HasSubstr(L"F() # both\n"));
    EXPECT_THAT(mMemory.Text(), testing::EndsWith(L"F() # first only\n"));
    EXPECT_THAT(second.Text(), testing::EndsWith(L"F() # both\n"));
    // The scoped registration removed only its own appender; mMemory is still attached.
    ASSERT_EQ(GetLogContext().mAppenders.size(), 1u);
    EXPECT_EQ(GetLogContext().mAppenders[0], &mMemory);
}

TEST_F(LogTest, CloseLoggersDestroysTheLogsOwnAppendersDetachesTheRestAndDropsLaterLines)
{
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    LogContext& context = GetLogContext();
    // AddAppender takes the unique_ptr, so the log owns these two.
    context.AddAppender(std::make_unique<MemoryAppender>(&firstDestroyed));
    context.AddAppender(std::make_unique<MemoryAppender>(&secondDestroyed));
    // Three: the fixture's memory appender and the two owned ones.
    ASSERT_EQ(context.mAppenders.size(), 3u);
    CloseLoggers();
    EXPECT_TRUE(firstDestroyed);
    EXPECT_TRUE(secondDestroyed);
    EXPECT_TRUE(context.mAppenders.empty());
    EXPECT_TRUE(context.mOwnedAppenders.empty());
    // The test's own appender belongs to the test: detached, never destroyed by the log.
    EXPECT_FALSE(mMemoryDestroyed);
    EXPECT_NO_THROW(LOG_ERR("F", L"after close"));
    // With no appender attached, the line goes nowhere, without error.
    EXPECT_EQ(mMemory.Text(), L"");
    mRegistration.reset(); // after CloseLoggers there is nothing left to detach
    EXPECT_TRUE(context.mAppenders.empty());
}

// ---------------------------------------------------------------- trace

int TracedWithEarlyReturn(int value)
{
    // Writes DBG "EnterFunc" here and DBG "ExitFunc <milliseconds>" when the scope ends, by
    // whichever return it takes.
    TRACE_FUNC("Sample::Early");
    if (value < 0)
        return -1;
    return value * 2;
}

void TracedThatThrows()
{
    TRACE_FUNC("Sample::Throws");
    throw std::runtime_error("boom");
}

void UserHandler()
{
    TRACE_FUNC_USER("Sample::Click");
}

void TimerHandler()
{
    TRACE_FUNC_TIMER("Sample::Tick");
}

// Turns each line into "<level> <function>: <message>". For "T7, 2011-05-17 14:03:07.123, INF, F()
// # x", the second ", " found is the one before INF, and the level is the three characters after
// it. The function name starts 7 characters after it, past ", INF, ", and ends at "() # ". The
// message starts 5 characters past that mark, giving "INF F: x".
std::vector<std::wstring> Messages(const std::wstring& text)
{
    std::vector<std::wstring> messages;
    std::wistringstream lines(text);
    std::wstring line;
    while (std::getline(lines, line)) {
        const std::size_t mark = line.find(L"() # ");
        const std::size_t level = line.find(L", ", line.find(L", ") + 2);
        messages.push_back(line.substr(level + 2, 3) + L" " + line.substr(level + 7, mark - level - 7) +
                           L": " + line.substr(mark + 5));
    }
    return messages;
}

TEST_F(LogTest, TraceWritesEntryAndExitOnEveryReturnPath)
{
    GetLogContext().SetLevel(1);
    // -5 leaves by the early return and 5 by the last one; both must write the exit line.
    for (int value : {-5, 5}) {
        mMemory.Clear();
        TracedWithEarlyReturn(value);
        const auto messages = Messages(mMemory.Text());
        ASSERT_EQ(messages.size(), 2u) << "value " << value;
        EXPECT_EQ(messages[0], L"DBG Sample::Early: EnterFunc");
        EXPECT_TRUE(std::regex_match(messages[1], std::wregex(LR"(DBG Sample::Early: ExitFunc [0-9.e+-]+)")))
            << testing::PrintToString(messages[1]);
    }
}

TEST_F(LogTest, TraceWritesTheExitLineWhenAnExceptionLeaves)
{
    GetLogContext().SetLevel(1);
    EXPECT_THROW(TracedThatThrows(), std::runtime_error);
    const auto messages = Messages(mMemory.Text());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_THAT(messages[1], testing::StartsWith(L"DBG Sample::Throws: ExitFunc "));
}

TEST_F(LogTest, TraceElapsedTimeMeasuresTheScope)
{
    GetLogContext().SetLevel(1);
    {
        TRACE_FUNC("Sample::Slow");
        Sleep(30);
    }
    const auto messages = Messages(mMemory.Text());
    ASSERT_EQ(messages.size(), 2u);
    const double elapsed = std::stod(messages[1].substr(messages[1].find(L"ExitFunc ") + 9));
    // The lower bound leaves 5 ms of slack below the 30 ms slept.
    EXPECT_GE(elapsed, 25.0);
    EXPECT_LT(elapsed, 5000.0);
}

TEST_F(LogTest, TraceIsSilentWhenDebugIsOff)
{
    // At the fixture's level 2, debug is off, so neither trace line is written.
    TracedWithEarlyReturn(1);
    EXPECT_EQ(mMemory.Text(), L"");
}

TEST_F(LogTest, TraceTurnedOnInsideTheScopeReportsNoBogusTime)
{
    {
        TRACE_FUNC("Sample::Late");
        GetLogContext().SetLevel(1);
    }
    // DBG was off at entry, so there is no EnterFunc line and no start time; the exit line reports
    // 0 rather than a time from an unset start.
    EXPECT_EQ(Messages(mMemory.Text()), (std::vector<std::wstring>{L"DBG Sample::Late: ExitFunc 0"}));
}

TEST_F(LogTest, BannersOfUserAndTimerHandlers)
{
    struct Case
    {
        unsigned level;
        void (*handler)();
        std::vector<std::wstring> expected;
    };
    const std::wstring user = L"================== User ===============> ";
    const std::wstring timer = L"------------------ Timer ---------------> ";
    // The user and timer banners are INF lines; at level 4 nothing is written, and at level 1 the
    // DBG entry and exit lines surround the banner.
    const Case cases[] = {
        {2, &UserHandler, {L"INF Sample::Click: " + user}},
        {2, &TimerHandler, {L"INF Sample::Tick: " + timer}},
        {4, &UserHandler, {}},
        {1, &UserHandler, {L"DBG Sample::Click: EnterFunc", L"INF Sample::Click: " + user}},
        {1, &TimerHandler, {L"DBG Sample::Tick: EnterFunc", L"INF Sample::Tick: " + timer}},
    };
    for (const Case& c : cases) {
        mMemory.Clear();
        GetLogContext().SetLevel(c.level);
        c.handler();
        auto messages = Messages(mMemory.Text());
        // The exit line carries a varying time, so it is checked for its marker and dropped before
        // comparing.
        if (c.level == 1) {
            ASSERT_EQ(messages.size(), 3u);
            EXPECT_THAT(messages.back(), testing::HasSubstr(L": ExitFunc "));
            messages.pop_back();
        }
        EXPECT_EQ(messages, c.expected) << "level " << c.level;
    }
}

// ---------------------------------------------------------------- file appender

TEST_F(LogTest, FileAppenderWritesUtf8WithCrLfAndFlushesEachLine)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"110517-140307.log");
    auto appender = std::make_unique<FileAppender>();
    appender->SetFileName(path);
    appender->Open();
    GetLogContext().AddAppender(std::move(appender));

    // Each wide character, the surrogate pair included, must reach the file as its UTF-8 bytes,
    // and the line end as CR LF.
    LOG_INF("WinMain", L"User : \x00C4rger \x4E2D\x6587 \xD83D\xDE00");
    // Readable before the appender is closed: the line was flushed.
    const std::string expected = "T" + std::to_string(GetCurrentThreadId()) +
                                 ", 2011-05-17 14:03:07.123, INF, WinMain() # User : "
                                 "\xC3\x84rger \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\r\n";
    EXPECT_EQ(ReadBytes(path), expected);

    LOG_ERR("F", L"second");
    // The file appender is owned by the log, so CloseLoggers closes it.
    CloseLoggers();
    EXPECT_THAT(ReadBytes(path), testing::EndsWith("ERR, F() # second\r\n"));
}

TEST_F(LogTest, FileAppenderAppendsToAnExistingFile)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"same-second.log");
    // Each pass opens a fresh appender on the same path; the second must append after the first
    // line, not truncate it.
    for (const wchar_t* message : {L"first start", L"second start"}) {
        auto appender = std::make_unique<FileAppender>();
        appender->SetFileName(path);
        appender->Open();
        GetLogContext().AddAppender(std::move(appender));
        LOG_INF("WinMain", message);
        CloseLoggers();
    }
    const std::string text = ReadBytes(path);
    const std::size_t first = text.find("first start\r\n");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("second start\r\n", first), std::string::npos) << text;
}

TEST_F(LogTest, TwoOpenAppendersOnOneFileKeepEveryLine)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"shared.log");
    FileAppender first;
    FileAppender second;
    first.SetFileName(path);
    second.SetFileName(path);
    first.Open();
    second.Open();
    {
        ScopedAppender firstRegistration(first);
        ScopedAppender secondRegistration(second);
        LOG_INF("F", L"line one");
        LOG_INF("F", L"line two");
    }
    const std::string text = ReadBytes(path);
    // Each line goes to both appenders, giving four lines of equal length, with the same thread,
    // time and message length. The file must therefore hold exactly four times the first line with
    // its CR LF; overwritten writes would make it shorter.
    EXPECT_EQ(text.size(), 4 * (text.find("\r\n") + 2)) << text;
}

TEST_F(LogTest, FileAppenderThatCannotOpenDropsLinesQuietly)
{
    TempFolder folder;
    FileAppender appender;
    appender.SetFileName(folder.File(L"missing-folder\\x.log"));
    appender.Open();
    // A path inside a folder that does not exist cannot be opened, and the stream reports failure
    // instead of throwing.
    EXPECT_TRUE(appender.GetStream().fail());
    {
        ScopedAppender registration(appender);
        EXPECT_NO_THROW(LOG_INF("F", L"dropped"));
    }
    // ReadBytes gives "<missing>" here, so writing the dropped line did not create the file.
    EXPECT_EQ(ReadBytes(folder.File(L"missing-folder\\x.log")), "<missing>");
}

TEST(Utf8AppendFileBufferTest, SurrogatePairSplitAcrossFlushesStaysOneCharacter)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"split.log");
    Utf8AppendFileStream stream;
    stream.open(path);
    ASSERT_TRUE(stream.good());
    // A lone high surrogate cannot be encoded yet, so the flush writes nothing and the buffer
    // holds it.
    stream << L'\xD83D' << std::flush;
    EXPECT_EQ(ReadBytes(path), "");
    stream << L'\xDE00' << L"\n" << std::flush;
    // With the low surrogate, the pair becomes one four-byte UTF-8 character, and \n becomes CR
    // LF.
    EXPECT_EQ(ReadBytes(path), "\xF0\x9F\x98\x80\r\n");
    stream.close();
    EXPECT_FALSE(stream.fail());
}

TEST(Utf8AppendFileBufferTest, NotOpenedStreamIsFailed)
{
    Utf8AppendFileStream stream;
    // A stream that was never opened starts bad, and writes to it are ignored.
    EXPECT_TRUE(stream.bad());
    stream << L"ignored" << std::endl;
    EXPECT_FALSE(stream.is_open());
}

} // namespace
