#pragma once
// Small helpers for wide file-system paths: joining, splitting, existence tests and the
// creation of a folder together with its missing parents.

#include <cstdint>
#include <optional>
#include <string>

namespace Orvel::Common {

// True for a path that names the same entry whatever the current folder and drive are:
// a drive with its root ("C:\x", "C:/x") or a share ("\\server\share", "\\?\C:\x").
// An empty path, a bare name, "C:x" (relative to that drive's current folder) and "\x"
// (relative to the current drive) are not.
bool IsAbsolutePath(const std::wstring& path);

// The one way the program joins paths: a backslash is added to the left part unless it
// already ends in one, then the right part follows ("C:\Data" + "groups.txt" gives
// "C:\Data\groups.txt", "C:\" + "x" gives "C:\x").
// The result is never relative: when the left part is empty or not absolute the result is
// empty, and callers take an empty path as "no folder" (nothing is read or written).
// Otherwise a program without a documents folder would write into whatever folder it was
// started from.
std::wstring JoinPath(const std::wstring& left, const std::wstring& right);

// The part after the last backslash, slash or drive colon ("C:\a\b.lnk" gives "b.lnk").
std::wstring ExtractFileName(const std::wstring& path);

// Everything before the last separator, without a trailing backslash ("C:\a\b" gives "C:\a").
std::wstring ExtractFileDir(const std::wstring& path);

// The extension of the file name part, with its dot ("a.b.lnk" gives ".lnk"); empty when
// the name has no dot.
std::wstring ExtractFileExt(const std::wstring& path);

// True for a name that can only ever mean one entry directly inside a folder: not empty,
// no backslash, slash or colon (so no drive, no absolute path, no stream), no wildcard or
// control character, not "." or "..", and no trailing dot or space (Windows drops those,
// so "..." or "a." would name the folder itself or a different entry).
bool IsPlainPathComponent(const std::wstring& name);

// Case-insensitive comparison of two paths or names, as the file system compares them.
bool SamePath(const std::wstring& a, const std::wstring& b);

// The long form of an existing path (8.3 aliases expanded), so that two spellings of one
// entry compare equal with SamePath; the path unchanged when it cannot be resolved.
std::wstring LongPathName(const std::wstring& path);

// LongPathName of `folder` joined with `name`, asked of the file system only when the name
// could be an 8.3 alias (those always hold a "~"); otherwise the plain join, at no cost.
std::wstring LongNameInFolder(const std::wstring& folder, const std::wstring& name);

// The folder of the running program file, without a trailing backslash.
std::wstring ProgramFolder();

bool FileExists(const std::wstring& path);      // an existing file, not a folder
bool DirectoryExists(const std::wstring& path); // an existing folder
bool PathExists(const std::wstring& path);      // a file or a folder
// An existing file or folder marked read-only; false for a missing path.
bool IsReadOnlyPath(const std::wstring& path);

// What one look at an entry tells: its size in bytes, its last write time in FILETIME
// ticks (100 ns since 1601, UTC) and whether it is a folder.
struct EntryFacts
{
    std::uint64_t Size = 0;
    std::uint64_t LastWrite = 0;
    bool IsFolder = false;
};

// The facts of an existing file or folder; nothing for a missing or empty path.
std::optional<EntryFacts> ReadEntryFacts(const std::wstring& path);

// When neither a file nor a folder of that path exists, creates the folder with all missing
// parent folders; otherwise does nothing. True when a folder of that path exists afterwards.
bool EnsureFolderExists(const std::wstring& path);

} // namespace Orvel::Common
