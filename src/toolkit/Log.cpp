/*
 * Writes log lines to append-mode UTF-8 files and passes each line to the registered appenders.
 * Utf8AppendFileBuffer gathers wide characters in mPending and, on sync or once 16 KiB have piled
 * up, converts them to UTF-8 with CR LF line ends and writes them out. Utf8AppendFileStream
 * reflects the buffer's open and close results in its state bits. LogContext, reached through
 * GetLogContext, holds the level switches and the appender list behind one recursive mutex.
 * AddAppender and ScopedAppender add to that list and CloseLoggers empties it, while
 * WriteLineStart and WriteLineEnd frame every line and FunctionTrace logs entry and exit at debug
 * level.
 */
#include "toolkit/Log.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace Orvel::Common::Logging {

// ---------------------------------------------------------------- file buffer

namespace {

// Pending text is written at least at this size even without a flush.
constexpr std::size_t kFlushThreshold = 16 * 1024;

// UTF-16 lead units; Flush keeps such a unit back so that a pair split across two writes is
// converted whole.
bool IsHighSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

} // namespace

Utf8AppendFileBuffer::~Utf8AppendFileBuffer()
{
    Close();
}

bool Utf8AppendFileBuffer::Open(const std::wstring& path)
{
    // Closing first flushes and closes any earlier file; clearing mFailed lets a new file be
    // written after a past write error.
    Close();
    mFailed = false;
    // Shared for writing so that two starts within one second can append to the
    // same file; FILE_APPEND_DATA makes every write land at the current end.
    mFile.reset(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    // UniqueFile treats INVALID_HANDLE_VALUE as empty, so this is false exactly when CreateFileW
    // failed.
    return static_cast<bool>(mFile);
}

bool Utf8AppendFileBuffer::Close()
{
    if (!mFile)
        return true;
    bool ok = Flush();
    // Closed here rather than by the owner, so that a failed close is reported.
    if (!CloseHandle(mFile.release()))
        ok = false;
    // Anything still pending, such as a held-back lead surrogate or text left after a failure, is
    // dropped rather than carried into a later Open.
    mPending.clear();
    return ok;
}

Utf8AppendFileBuffer::int_type Utf8AppendFileBuffer::overflow(int_type ch)
{
    // After a write error every character is refused with eof, which puts the stream into badbit.
    if (!mFile || mFailed)
        return traits_type::eof();
    // By the streambuf convention eof means "no character": success is reported and nothing is
    // added.
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    mPending.push_back(traits_type::to_char_type(ch));
    // For example, the 16384th pending character triggers a Flush, and if that Flush fails the
    // character is reported as eof.
    if (mPending.size() >= kFlushThreshold && !Flush())
        return traits_type::eof();
    return ch;
}

std::streamsize Utf8AppendFileBuffer::xsputn(const char_type* s, std::streamsize count)
{
    if (!mFile || mFailed)
        return 0;
    // Returning 0 instead of count tells the wostream the write failed, and the stream sets
    // badbit.
    mPending.append(s, static_cast<std::size_t>(count));
    if (mPending.size() >= kFlushThreshold && !Flush())
        return 0;
    return count;
}

// Reached through flush and std::endl; -1 makes the stream set badbit.
int Utf8AppendFileBuffer::sync()
{
    if (!mFile)
        return -1;
    return Flush() ? 0 : -1;
}

bool Utf8AppendFileBuffer::Flush()
{
    // mFailed stays set until the next Open, so no later text is written to a file that has
    // already failed.
    if (mFailed)
        return false;
    if (mPending.empty())
        return true;

    // A high surrogate at the end waits for its partner.
    std::size_t count = mPending.size();
    // mPending is known to be non-empty here. Example: for pending "ab" followed by a lead
    // surrogate, count becomes 2 and the surrogate stays.
    if (IsHighSurrogate(mPending[count - 1]))
        --count;

    std::wstring text;
    // Extra room for inserted CRs, assuming about one newline per 32 characters; the string grows
    // if there are more.
    text.reserve(count + count / 32);
    for (std::size_t i = 0; i < count; ++i) {
        // Example: L"a\nb" becomes L"a\r\nb".
        if (mPending[i] == L'\n')
            text.push_back(L'\r');
        text.push_back(mPending[i]);
    }
    mPending.erase(0, count);
    // Empty when the only pending unit was a lead surrogate now waiting for its partner.
    if (text.empty())
        return true;

    // The first call, with no output buffer, only measures the size; the second call fills it.
    // Example: one L'é' needs 2 bytes.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (needed <= 0) {
        mFailed = true;
        return false;
    }
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), needed, nullptr,
                        nullptr);

    const char* data = bytes.data();
    DWORD left = static_cast<DWORD>(bytes.size());
    // WriteFile may write fewer bytes than asked, so the loop moves past what was written;
    // treating 0 written as a failure prevents an endless loop.
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(mFile.get(), data, left, &written, nullptr) || written == 0) {
            mFailed = true;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

Utf8AppendFileStream::Utf8AppendFileStream()
    : std::wostream(&mBuffer)
{
    // open() lifts this with clear() once the buffer has a file.
    setstate(std::ios_base::badbit);
}

void Utf8AppendFileStream::open(const std::wstring& path)
{
    // clear() also resets a failbit left by an earlier close().
    if (mBuffer.Open(path))
        clear();
    else
        setstate(std::ios_base::failbit | std::ios_base::badbit);
}

void Utf8AppendFileStream::close()
{
    if (!mBuffer.Close())
        setstate(std::ios_base::failbit);
}

// ---------------------------------------------------------------- appender

FileAppender::~FileAppender()
{
    // Close sets mIsClosed, so an explicit Close is not repeated here.
    if (!mIsClosed)
        Close();
}

void FileAppender::Open()
{
    mStream.open(mFileName);
}

void FileAppender::Close()
{
    // Set even when closing fails, so the destructor does not try again.
    mIsClosed = true;
    mStream.close();
}

// ---------------------------------------------------------------- state

void LogContext::SetLevel(unsigned level)
{
    // Example: SetLevel(2) gives {false, false, true, true, true}, so info and error are on and
    // debug is off; SetLevel(0) turns every level on. The lock is not taken here.
    for (unsigned i = 0; i < LevelCount; ++i)
        mIsLevelEnabled[i] = i >= level;
}

void LogContext::AddAppender(std::unique_ptr<IAppender> appender)
{
    // A null appender is ignored.
    if (!appender)
        return;
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // Both lists change under the lock, so a line being written never sees the list change partway
    // through.
    mOwnedAppenders.push_back(std::move(appender));
    mAppenders.push_back(mOwnedAppenders.back().get());
}

LogContext& GetLogContext()
{
    // Never destroyed: windows destroyed during the process's own shutdown may still
    // write lines after every other static object is gone.
    static LogContext* const context = new LogContext;
    return *context;
}

void CloseLoggers()
{
    LogContext& context = GetLogContext();
    std::lock_guard<std::recursive_mutex> guard(context.mLock);
    // Emptied first: an appender's destructor that writes a line finds no appender.
    context.mAppenders.clear();
    // Moving the vector out leaves it in an unspecified state, and the clear() that follows makes
    // it definitely empty.
    std::vector<std::unique_ptr<IAppender>> owned = std::move(context.mOwnedAppenders);
    context.mOwnedAppenders.clear();
    // Destroyed in the order added, as before.
    for (std::unique_ptr<IAppender>& appender : owned)
        appender.reset();
}

ScopedAppender::ScopedAppender(IAppender& appender)
    : mAppender(appender)
{
    LogContext& context = GetLogContext();
    std::lock_guard<std::recursive_mutex> guard(context.mLock);
    // Only the address is stored; the caller keeps ownership.
    context.mAppenders.push_back(&mAppender);
}

ScopedAppender::~ScopedAppender()
{
    LogContext& context = GetLogContext();
    std::lock_guard<std::recursive_mutex> guard(context.mLock);
    AppenderCollection& appenders = context.mAppenders;
    // Erase-remove drops every copy of the address; after CloseLoggers nothing is found and
    // nothing changes.
    appenders.erase(std::remove(appenders.begin(), appenders.end(), &mAppender), appenders.end());
}

// ---------------------------------------------------------------- line writer

namespace {

// Allocated once and never freed, like the context, so it can still be reached by lines written
// during shutdown.
boost::function<LogTime()>& Clock()
{
    static auto* const clock = new boost::function<LogTime()>;
    return *clock;
}

LogTime LocalNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LogTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

} // namespace

void SetLogClock(boost::function<LogTime()> clock)
{
    // An empty function makes WriteLineStart fall back to LocalNow.
    Clock() = std::move(clock);
}

// Each byte becomes the code unit with the same value: ASCII comes through unchanged, byte 0xE9
// becomes U+00E9, and a multi-byte UTF-8 sequence becomes several separate characters.
std::wstring Widen(std::string_view text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (char ch : text)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
    return wide;
}

void WriteLineStart(std::wostream& stream, const char* levelText, const char* functionName)
{
    const LogTime t = Clock() ? Clock()() : LocalNow();
    wchar_t head[96];
    // The formatted fields take fewer than 50 characters including the terminator, well within 96;
    // swprintf writes nothing past the given count.
    std::swprintf(head, sizeof head / sizeof head[0], L"T%lu, %04d-%02d-%02d %02d:%02d:%02d.%03d, ",
                  static_cast<unsigned long>(GetCurrentThreadId()), t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second, t.Millisecond);
    std::wstring text(head);
    text += Widen(levelText);
    text += L", ";
    text += Widen(functionName);
    text += L"() # ";
    // The head goes out in a single write call, which reaches the buffer's xsputn.
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteLineEnd(std::wostream& stream)
{
    // std::endl flushes, which calls the buffer's sync, so each finished line is converted and
    // written to the file.
    stream << std::endl;
}

// ---------------------------------------------------------------- trace

FunctionTrace::FunctionTrace(const char* functionName)
    : mFunctionName(functionName)
{
    // The level is checked once here, and mStarted records whether the timer was started.
    if (GetLogContext().IsEnabled(LevelDebug)) {
        LOG_DBG(mFunctionName, L"EnterFunc");
        mTimer.Start();
        mStarted = true;
    }
}

FunctionTrace::~FunctionTrace()
{
    // Example: if debug is switched on partway through the scope, the exit line is written with an
    // elapsed time of 0.
    if (!GetLogContext().IsEnabled(LevelDebug))
        return;
    // A trace that was off at entry has no start to measure from.
    const double elapsed = mStarted ? mTimer.Lap() : 0.0;
    LOG_DBG(mFunctionName, L"ExitFunc " << elapsed);
}

} // namespace Orvel::Common::Logging
