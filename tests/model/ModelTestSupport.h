#pragma once
// Helpers shared by the model tests: a private temporary folder, text files, shell links.

#include "toolkit/Log.h"

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

namespace ModelTest {

// A new empty folder under the temporary folder, deleted with everything in it at the end.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return mPath; }
    // The path of a name inside the folder.
    std::wstring operator/(const std::wstring& name) const;

private:
    std::wstring mPath;
};

// Writes text as UTF-8 without a byte-order mark, creating missing folders.
void WriteUtf8File(const std::wstring& path, const std::wstring& text);
std::string ReadBytes(const std::wstring& path);
std::wstring ReadUtf8File(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);

// A real shell link at linkPath pointing at target; fails the test when it cannot be made.
void MakeLink(const std::wstring& linkPath, const std::wstring& target);

// Names of the entries of a folder (no "." or ".."), sorted.
std::vector<std::wstring> FolderEntries(const std::wstring& folder);

// The last-write time of a file, and a way to put it far in the past, so that a test can
// tell whether the file was replaced.
FILETIME LastWriteTime(const std::wstring& path);
void MakeOld(const std::wstring& path);
bool SameTime(const FILETIME& a, const FILETIME& b);
// Sets a file's or folder's creation time to `minutesAgo` minutes before now.
void SetCreatedMinutesAgo(const std::wstring& path, int minutesAgo);

// Collects the log lines written while it exists.
class CapturedLog : public Orvel::Common::Logging::IAppender
{
public:
    CapturedLog() = default;
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    std::wostream& GetStream() override { return mStream; }
    std::wstring Text() const { return mStream.str(); }

private:
    std::wostringstream mStream;
    // Declared after the stream it hands out.
    Orvel::Common::Logging::ScopedAppender mRegistration{*this};
};

} // namespace ModelTest
