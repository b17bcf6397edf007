#pragma once
// Whole-file reads and atomic whole-file replaces.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Forms {

// Files larger than this are refused by ReadFileBytes (ERROR_FILE_TOO_LARGE) unless the
// caller names a limit of its own.
constexpr std::uint64_t kMaxReadFileBytes = 64ull * 1024 * 1024;

// The whole file, or nothing with the Win32 error in `error` (when given). A file larger
// than `maxBytes` is refused with ERROR_FILE_TOO_LARGE before anything is read.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::wstring& path, DWORD* error = nullptr,
                                                       std::uint64_t maxBytes = kMaxReadFileBytes);

// Writes the bytes to `tempPath` (replacing a leftover), flushes it to the disk and moves
// it over `path` in one step. A read-only `path` is not replaced, and nothing is written
// when either path is not absolute (it would land in the current folder). On any failure
// the temporary file is removed, `path` is left as it was, the failure is logged and false
// returned.
bool ReplaceFileAtomically(const std::wstring& path, const std::wstring& tempPath, const void* data,
                           std::size_t size);

} // namespace Forms
