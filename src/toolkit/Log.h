#pragma once

#include "toolkit/Handles.h"
#include "toolkit/PrecisionTimer.h"

#include <boost/function.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace Orvel::Common::Logging {

// A sink of log lines: each call site writes its fields straight into the stream.
class IAppender
{
public:
    virtual ~IAppender() = default;
    virtual std::wostream& GetStream() = 0;
};

// A wide stream buffer over a file opened for appending. Text goes to the file as
// UTF-8, every "\n" as CR LF. Bytes reach the file on each flush. Appends by several
// processes to one file do not overwrite each other.
class Utf8AppendFileBuffer : public std::wstreambuf
{
public:
    Utf8AppendFileBuffer() = default;
    ~Utf8AppendFileBuffer() override;
    Utf8AppendFileBuffer(const Utf8AppendFileBuffer&) = delete;
    Utf8AppendFileBuffer& operator=(const Utf8AppendFileBuffer&) = delete;

    bool Open(const std::wstring& path);
    bool IsOpen() const { return static_cast<bool>(mFile); }
    // Writes what is pending and closes; false when a write or the close failed.
    bool Close();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char_type* s, std::streamsize count) override;
    int sync() override;

private:
    bool Flush();

    UniqueFile mFile; // empty while closed
    std::wstring mPending;
    bool mFailed = false;
};

// A wide output stream that writes a UTF-8 text file in append mode. Until a
// successful open its badbit is set, so writes are silently dropped.
class Utf8AppendFileStream : public std::wostream
{
public:
    Utf8AppendFileStream();
    void open(const std::wstring& path);
    bool is_open() const { return mBuffer.IsOpen(); }
    void close();

private:
    Utf8AppendFileBuffer mBuffer;
};

class FileAppender : public IAppender
{
public:
    FileAppender() = default;
    ~FileAppender() override;

    void SetFileName(std::wstring fileName) { mFileName = std::move(fileName); }
    // Opens the file for appending; on failure the stream is left failed and nothing
    // is reported.
    void Open();
    void Close();
    std::wostream& GetStream() override { return mStream; }

    const std::wstring& GetFileName() const { return mFileName; }

private:
    bool mIsClosed = false;
    Utf8AppendFileStream mStream;
    std::wstring mFileName;
};

// The appenders that receive lines, in the order added. It owns none of them: see
// LogContext::mAppenders for who does.
class AppenderCollection : public std::vector<IAppender*>
{};

enum : unsigned
{
    LevelDebug = 1,
    LevelInfo = 2,
    LevelError = 4,
    LevelCount = 5,
};

// The one process-wide log state.
class LogContext
{
public:
    // Switches from `level` up to 4 on, the others off; 5 or more turns all off.
    void SetLevel(unsigned level);
    bool IsEnabled(unsigned level) const { return level < LevelCount && mIsLevelEnabled[level]; }

    // Hands the appender to the log and adds it to the end of the list; it lives until
    // CloseLoggers.
    void AddAppender(std::unique_ptr<IAppender> appender);

    bool mIsLevelEnabled[LevelCount] = {false, false, true, true, true};
    // Every appender that receives lines, in the order added. Each has one owner: the log
    // for those given to AddAppender (kept in mOwnedAppenders), otherwise whoever holds the
    // ScopedAppender that attached it. Change it only under mLock.
    AppenderCollection mAppenders;
    // The appenders the log owns; CloseLoggers destroys them.
    std::vector<std::unique_ptr<IAppender>> mOwnedAppenders;
    // Held while a line is written and while the appenders are closed: the icon loader's
    // worker writes lines too, and two half lines in one stream would garble both.
    // Recursive, because a message expression may itself write a line.
    std::recursive_mutex mLock;
};

LogContext& GetLogContext();

// Destroys every appender the log owns (a file appender closes its file) and empties the
// list, detaching the appenders of scoped registrations too; later lines go nowhere.
void CloseLoggers();

// Attaches an appender that its caller owns for the life of this object, at the end of the
// list, and detaches it on destruction (unless CloseLoggers already did). The appender must
// outlive the registration.
class ScopedAppender
{
public:
    explicit ScopedAppender(IAppender& appender);
    ~ScopedAppender();
    ScopedAppender(const ScopedAppender&) = delete;
    ScopedAppender& operator=(const ScopedAppender&) = delete;

private:
    IAppender& mAppender;
};

// Local time of one log write.
struct LogTime
{
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};

// The clock of the line writer: local time by default. Tests set a fixed one; an
// empty function restores the default.
void SetLogClock(boost::function<LogTime()> clock);

// "T<thread id>, yyyy-MM-dd hh:mm:ss.zzz, LVL, Func() # " (time taken now).
void WriteLineStart(std::wostream& stream, const char* levelText, const char* functionName);
// Ends the line and flushes the stream.
void WriteLineEnd(std::wostream& stream);

// Narrow text widened character by character.
std::wstring Widen(std::string_view text);

// Entry line on construction, exit line with the elapsed milliseconds on
// destruction, both at DBG and only when DBG is on.
class FunctionTrace
{
public:
    explicit FunctionTrace(const char* functionName);
    ~FunctionTrace();
    FunctionTrace(const FunctionTrace&) = delete;
    FunctionTrace& operator=(const FunctionTrace&) = delete;

private:
    const char* mFunctionName;
    Orvel::Common::WindowsPrecisionTimer mTimer;
    bool mStarted = false;
};

inline const wchar_t* const UserBanner = L"================== User ===============> ";
inline const wchar_t* const TimerBanner = L"------------------ Timer ---------------> ";

} // namespace Orvel::Common::Logging

// Writes one line at `level` to every appender when the level is on. The message is a
// wide stream expression written straight into each appender's stream; it is not
// evaluated when the level is off. Never throws.
#define PELLORA_LOG_LINE(level, levelText, func, ...)                                                        \
    do {                                                                                                     \
        ::Orvel::Common::Logging::LogContext& pelloraLogContext = ::Orvel::Common::Logging::GetLogContext(); \
        if (pelloraLogContext.IsEnabled(level)) {                                                            \
            std::lock_guard<std::recursive_mutex> pelloraLogGuard(pelloraLogContext.mLock);                  \
            for (::Orvel::Common::Logging::IAppender * pelloraAppender : pelloraLogContext.mAppenders) {     \
                try {                                                                                        \
                    std::wostream& pelloraLogStream = pelloraAppender->GetStream();                          \
                    ::Orvel::Common::Logging::WriteLineStart(pelloraLogStream, levelText, func);             \
                    pelloraLogStream << __VA_ARGS__;                                                         \
                    ::Orvel::Common::Logging::WriteLineEnd(pelloraLogStream);                                \
                } catch (...) {                                                                              \
                }                                                                                            \
            }                                                                                                \
        }                                                                                                    \
    } while (false)

// The message may hold commas (template arguments and the like) outside parentheses.
#define LOG_DBG(func, ...) PELLORA_LOG_LINE(::Orvel::Common::Logging::LevelDebug, "DBG", func, __VA_ARGS__)
#define LOG_INF(func, ...) PELLORA_LOG_LINE(::Orvel::Common::Logging::LevelInfo, "INF", func, __VA_ARGS__)
#define LOG_ERR(func, ...) PELLORA_LOG_LINE(::Orvel::Common::Logging::LevelError, "ERR", func, __VA_ARGS__)

#define PELLORA_LOG_CONCAT_INNER(a, b) a##b
#define PELLORA_LOG_CONCAT(a, b) PELLORA_LOG_CONCAT_INNER(a, b)

// Traces the enclosing scope: EnterFunc now, ExitFunc on every way out.
#define TRACE_FUNC(func)                                                                                     \
    ::Orvel::Common::Logging::FunctionTrace PELLORA_LOG_CONCAT(pelloraTrace, __LINE__)(func)

// A trace plus the banner of a user-input handler.
#define TRACE_FUNC_USER(func)                                                                                \
    TRACE_FUNC(func);                                                                                        \
    LOG_INF(func, ::Orvel::Common::Logging::UserBanner)

// A trace plus the banner of a timer handler.
#define TRACE_FUNC_TIMER(func)                                                                               \
    TRACE_FUNC(func);                                                                                        \
    LOG_INF(func, ::Orvel::Common::Logging::TimerBanner)

namespace Orvel::Common::Logging {

// One line with a ready message; the macros above cover composed messages.
inline void LogLine(unsigned level, const char* levelText, const char* functionName,
                    std::wstring_view message)
{
    PELLORA_LOG_LINE(level, levelText, functionName, message);
}

inline void LogLine(unsigned level, const char* levelText, const char* functionName, std::string_view message)
{
    PELLORA_LOG_LINE(level, levelText, functionName, Widen(message));
}

} // namespace Orvel::Common::Logging
