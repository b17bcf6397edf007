/*
 * Reads a whole file into memory, and replaces a whole file through a temporary copy. Both
 * functions move data in chunks of at most 1 MiB. ReplaceFileAtomically writes, flushes and closes
 * the temporary file and then moves it over the target. After the temporary file exists, every
 * failure goes through one cleanup that deletes it and logs.
 */
#include "forms/FileBytes.h"

#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <algorithm>

namespace Forms {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::wstring& path, DWORD* error,
                                                       std::uint64_t maxBytes)
{
    // Reports a failure: stores the code when the caller asked for one, and yields no bytes.
    auto fail = [error](DWORD code) -> std::optional<std::vector<std::uint8_t>> {
        if (error != nullptr) {
            *error = code;
        }
        return std::nullopt;
    };
    // Sharing read, write and delete lets the file open even while other programs hold it open for
    // writing.
    Orvel::Common::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return fail(::GetLastError());
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return fail(::GetLastError());
    }
    // A negative size is refused along with an oversized one, so the cast below never sees a
    // negative value.
    if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
        return fail(ERROR_FILE_TOO_LARGE);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A chunk never exceeds the DWORD count that ReadFile takes; for example, 2.5 MiB is read
        // as 1, 1 and 0.5 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD read = 0;
        if (!::ReadFile(file.get(), bytes.data() + done, chunk, &read, nullptr)) {
            return fail(::GetLastError());
        }
        if (read == 0) {
            break; // the file shrank while we read it
        }
        done += read;
    }
    // Trims the buffer to what actually arrived when the loop stopped early.
    bytes.resize(done);
    if (error != nullptr) {
        *error = ERROR_SUCCESS;
    }
    return bytes;
}

bool ReplaceFileAtomically(const std::wstring& path, const std::wstring& tempPath, const void* data,
                           std::size_t size)
{
    const char* const func = "Forms::ReplaceFileAtomically";
    if (!Orvel::Common::IsAbsolutePath(path) || !Orvel::Common::IsAbsolutePath(tempPath)) {
        LOG_ERR(func, L"Not writing \"" << path << L"\": not an absolute path");
        return false;
    }
    // A read-only file is the user's wish that it stay as it is (Windows refuses to
    // replace it; some emulations do not, so this is checked here).
    if (Orvel::Common::IsReadOnlyPath(path)) {
        LOG_ERR(func, L"Not replacing read-only " << path);
        return false;
    }
    Orvel::Common::UniqueFile file(::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        LOG_ERR(func, L"Cannot create " << tempPath << L", error " << ::GetLastError());
        return false;
    }
    // The error code is taken first because closing and deleting can change it. The handle is
    // closed before DeleteFileW, since the file was opened with no sharing and cannot be deleted
    // while it is open.
    auto abandon = [&](const wchar_t* what) {
        const DWORD code = ::GetLastError();
        file.reset();
        ::DeleteFileW(tempPath.c_str());
        LOG_ERR(func, what << L" " << tempPath << L" failed, error " << code << L"; " << path << L" kept");
        return false;
    };
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
        DWORD written = 0;
        // A write that reports zero bytes counts as a failure; otherwise the loop would repeat
        // forever without progress.
        if (!::WriteFile(file.get(), bytes + done, chunk, &written, nullptr) || written == 0) {
            return abandon(L"Writing");
        }
        done += written;
    }
    if (!::FlushFileBuffers(file.get())) {
        return abandon(L"Flushing");
    }
    // release() hands the handle straight to CloseHandle so a failed close is seen; abandon then
    // finds nothing left to close.
    if (!::CloseHandle(file.release())) {
        return abandon(L"Closing");
    }
    if (!::MoveFileExW(tempPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return abandon(L"Moving");
    }
    return true;
}

} // namespace Forms
