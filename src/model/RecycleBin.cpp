/*
 * Sends a path to the Recycle Bin and deletes it for good when the path survives. The step that
 * recycles is a boost::function kept in a function-local static: RecycleOrDelete calls it, and
 * SetRecycler swaps it. After each step the code checks whether the path still exists on disk and
 * does not trust the reported result alone.
 */
#include "model/RecycleBin.h"

#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <windows.h>

#include <shellapi.h>

using Orvel::Common::DirectoryExists;
using Orvel::Common::PathExists;

namespace RecycleBin {

namespace {

// The shell's file operation on one path; the list it takes ends with two nulls.
int ShellDelete(const std::wstring& path, FILEOP_FLAGS flags)
{
    // pFrom is a list of null-terminated names ended by an empty one, so both nulls go into the
    // string itself; c_str's own terminator would only add one more after them.
    std::wstring from = path;
    from += L'\0';
    from += L'\0';
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = flags;
    const int result = ::SHFileOperationW(&operation);
    // A zero result with the aborted flag set becomes ERROR_CANCELLED, so a cancelled operation
    // never counts as done.
    return result == 0 && operation.fAnyOperationsAborted ? ERROR_CANCELLED : result;
}

bool ShellRecycle(const std::wstring& path)
{
    return ShellDelete(path, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI) == 0;
}

Recycler& CurrentRecycler()
{
    // Built on first use, so a SetRecycler call made before any delete still replaces it; this one
    // instance is the only state that both public functions share.
    static Recycler recycler = &ShellRecycle;
    return recycler;
}

} // namespace

bool RecycleOrDelete(const std::wstring& path, const char* where)
{
    // Success needs both a true from the recycler and a path that is gone; a true with the path
    // still present falls through to the permanent delete.
    if (CurrentRecycler()(path) && !PathExists(path)) {
        return true;
    }
    // A recycler that failed but removed the path anyway, or a path that never existed, counts as
    // gone.
    if (!PathExists(path)) {
        return true;
    }
    LOG_ERR(where, L"Cannot send " << path << L" to the Recycle Bin: deleted for good instead");
    bool deleted = false;
    DWORD error = ERROR_SUCCESS;
    // DeleteFileW removes only files, so a folder goes through the shell operation, here without
    // FOF_ALLOWUNDO; a file uses DeleteFileW and its last error.
    if (DirectoryExists(path)) {
        error = static_cast<DWORD>(ShellDelete(path, FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI));
        deleted = error == 0;
    } else {
        deleted = ::DeleteFileW(path.c_str()) != FALSE;
        error = deleted ? ERROR_SUCCESS : ::GetLastError();
    }
    // Checked again after a reported success, so true always means the path no longer exists.
    if (!deleted || PathExists(path)) {
        LOG_ERR(where, L"Cannot delete " << path << L", error " << error);
        return false;
    }
    return true;
}

Recycler SetRecycler(Recycler recycler)
{
    Recycler previous = CurrentRecycler();
    // Calling an empty boost::function throws, so an empty one is replaced by the shell default.
    CurrentRecycler() = recycler.empty() ? Recycler(&ShellRecycle) : recycler;
    return previous;
}

} // namespace RecycleBin
