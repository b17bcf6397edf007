/*
 * Windows path helpers that work on std::wstring. Folder, name and extension are split by string
 * scanning at a backslash, slash or colon, and IsPlainPathComponent checks a single name.
 * File-system questions go through GetFileAttributes(Ex)W, GetLongPathNameW, GetModuleFileNameW
 * and CreateDirectoryW. The splitting functions share LastSeparator, and the existence checks
 * share Attributes, which answers "not found" for an empty path without calling the system.
 * JoinPath rejects a relative left side, and EnsureFolderExists creates missing parent folders,
 * deepest last, before the folder itself.
 */
#include "toolkit/Paths.h"

#include <windows.h>

namespace Orvel::Common {

namespace {

bool IsSeparator(wchar_t c)
{
    // The colon counts as a separator so that "C:name" splits after the drive.
    return c == L'\\' || c == L'/' || c == L':';
}

std::size_t LastSeparator(const std::wstring& path)
{
    // Scans from the end. Example: for "C:\a\b.txt" it returns 4.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) {
            return i - 1;
        }
    }
    return std::wstring::npos;
}

DWORD Attributes(const std::wstring& path)
{
    if (path.empty()) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return ::GetFileAttributesW(path.c_str());
}

} // namespace

bool IsAbsolutePath(const std::wstring& path)
{
    auto isSlash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // "c:/x" passes this test; "C:" and the drive-relative "C:x" fall through to the next test and
    // fail it.
    if (path.size() >= 3 && path[1] == L':' && isSlash(path[2])) {
        const wchar_t drive = path[0];
        return (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    }
    // "\\server\share", "\\?\C:\x" and "\\.\device": two separators and a name.
    return path.size() >= 3 && isSlash(path[0]) && isSlash(path[1]) && !isSlash(path[2]);
}

std::wstring JoinPath(const std::wstring& left, const std::wstring& right)
{
    // A relative or empty left side gives "", never a path relative to the working folder; passing
    // the check means left has at least 3 characters, so back() below is valid.
    if (!IsAbsolutePath(left)) {
        return std::wstring();
    }
    // Example: "C:\" and "x" give "C:\x"; "C:\a" and "x" give "C:\a\x".
    if (left.back() == L'\\') {
        return left + right;
    }
    return left + L'\\' + right;
}

std::wstring ExtractFileName(const std::wstring& path)
{
    const std::size_t pos = LastSeparator(path);
    // Example: "C:\a\b.txt" gives "b.txt", "C:x" gives "x", and a path ending in a separator gives
    // "".
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring ExtractFileDir(const std::wstring& path)
{
    const std::size_t pos = LastSeparator(path);
    // A bare name such as "file.txt" has no folder and gives "".
    if (pos == std::wstring::npos) {
        return std::wstring();
    }
    // Keep the colon of a drive ("C:"), drop a backslash or slash.
    return path[pos] == L':' ? path.substr(0, pos + 1) : path.substr(0, pos);
}

std::wstring ExtractFileExt(const std::wstring& path)
{
    const std::wstring name = ExtractFileName(path);
    // Only the name is searched, so dots in folder names are ignored. Example: "C:\a.d\b" gives
    // "", "x.tar.gz" gives ".gz", and ".profile" gives ".profile".
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

bool IsPlainPathComponent(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..") {
        return false;
    }
    for (wchar_t c : name) {
        if (c < 32 || c == L'\\' || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' ||
            c == L'<' || c == L'>' || c == L'|') {
            return false;
        }
    }
    // A name ending in a dot or space, such as "a.", is rejected.
    const wchar_t last = name.back();
    return last != L'.' && last != L' ';
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    // Ordinal comparison that ignores case: "C:\A" equals "c:\a", but "C:/a" does not equal
    // "C:\a".
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring LongPathName(const std::wstring& path)
{
    if (path.empty()) {
        return path;
    }
    std::wstring buffer(MAX_PATH, L'\0');
    // When the buffer is too small, GetLongPathNameW returns the size needed including the
    // terminator, and the buffer is enlarged to that; after 3 tries, or on any failure such as a
    // missing path, the input is returned unchanged.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length =
            ::GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return path;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(length + 1, L'\0');
    }
    return path;
}

std::wstring LongNameInFolder(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring path = JoinPath(folder, name);
    // Only a name containing a tilde can be a short 8.3 name, so other names skip the system call.
    if (name.find(L'~') == std::wstring::npos) {
        return path;
    }
    return JoinPath(folder, ExtractFileName(LongPathName(path)));
}

std::wstring ProgramFolder()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::wstring();
        }
        // A length equal to the buffer size means the name was cut off, so the buffer is doubled
        // (260, 520, ...); once it reaches 32768 characters the loop stops and keeps what it got.
        if (length < buffer.size() || buffer.size() >= 32768) {
            buffer.resize(length);
            // Example: "C:\app\x.exe" gives "C:\app", without a trailing backslash.
            return ExtractFileDir(buffer);
        }
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathExists(const std::wstring& path)
{
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsReadOnlyPath(const std::wstring& path)
{
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::optional<EntryFacts> ReadEntryFacts(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    EntryFacts facts;
    // Joins the two 32-bit halves; LastWrite is in FILETIME units of 100 ns.
    facts.Size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    facts.LastWrite =
        (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
    facts.IsFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return facts;
}

bool EnsureFolderExists(const std::wstring& path)
{
    if (path.empty()) {
        return false;
    }
    // An existing file at this path gives false and is left as it is.
    if (PathExists(path)) {
        return DirectoryExists(path);
    }
    std::wstring folder = path;
    // Trailing separators are removed while keeping at least one character: "C:\a\" becomes
    // "C:\a".
    while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    const std::wstring parent = ExtractFileDir(folder);
    // Stop at a drive ("C:") or a share root; those cannot be created.
    if (!parent.empty() && parent != folder && parent.back() != L':' && !PathExists(parent)) {
        // The result is ignored; if a parent could not be made, CreateDirectoryW below fails.
        // Example: for "C:\a\b" with no "C:\a", this recurses for "C:\a", whose parent "C:" ends
        // the chain.
        EnsureFolderExists(parent);
    }
    if (::CreateDirectoryW(folder.c_str(), nullptr)) {
        return true;
    }
    // CreateDirectoryW also fails when the folder appeared in the meantime, so success is judged
    // by whether a folder is now there.
    return DirectoryExists(folder);
}

} // namespace Orvel::Common
