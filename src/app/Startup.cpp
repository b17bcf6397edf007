/*
 * Prepares the run. It places the data folder under the user's documents and opens a log file
 * named after the start time in its Log folder. It deletes the temporary twins that interrupted
 * saves left behind, and checks a per-user named mutex for the single-instance rule. It wraps the
 * windows' life in a guard that logs a failure and hands it on for display, and re-posts
 * activation changes for later handling. The free functions at the end bind these steps to this
 * program's folder, clock and user. RunLog closes the log when destroyed unless LeaveOpen was
 * called.
 */
#include "app/Startup.h"

#include "forms/Application.h"
#include "forms/Dpi.h"
#include "forms/Exception.h"
#include "forms/IniFile.h"
#include "forms/Screen.h"
#include "forms/WindowsVersion.h"
#include "toolkit/DateTime.h"
#include "toolkit/FileVersion.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <vector>

namespace {
// The buffers, in characters, that the user name and the system's folders are read into.
constexpr DWORD kUserNameLength = 260;
constexpr UINT kFolderLength = MAX_PATH;
} // namespace

namespace Startup {

using namespace Orvel::Common;
using namespace Orvel::Common::Logging;

std::wstring DocumentsFolder()
{
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE))
        return std::wstring();
    return path;
}

std::wstring DataFolder()
{
    return JoinPath(DocumentsFolder(), ProductName);
}

std::wstring LogFolder(const std::wstring& dataFolder)
{
    return JoinPath(dataFolder, L"Log");
}

namespace {

bool Exists(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    // FindFirstFileW matches files and folders alike, so any entry of that name counts as
    // existing.
    return static_cast<bool>(UniqueFindHandle(FindFirstFileW(path.c_str(), &data)));
}

} // namespace

std::wstring SetUpLoggingIn(const std::wstring& dataFolder, std::time_t startTime)
{
    LogContext& context = GetLogContext();
    auto appender = std::make_unique<FileAppender>();
    std::wstring path;
    // An empty or relative data folder means the documents folder could not be found.
    if (!IsAbsolutePath(dataFolder)) {
        // No documents folder: the appender stays unopened and drops every line.
        context.SetLevel(LevelInfo);
    } else {
        const std::wstring logFolder = LogFolder(dataFolder);
        // The data folder comes first because CreateDirectoryW makes one level only. Errors,
        // including folders that already exist, are ignored.
        CreateDirectoryW(dataFolder.c_str(), nullptr);
        CreateDirectoryW(logFolder.c_str(), nullptr);
        context.SetLevel(Exists(JoinPath(logFolder, L"debug.txt")) ? LevelDebug : LevelInfo);
        path = JoinPath(logFolder,
                        DateTime().Format(static_cast<std::int64_t>(startTime), L"%y%m%d-%H%M%S.log"));
        appender->SetFileName(path);
        appender->Open();
    }
    // Added even when unopened, so the context always holds exactly this appender from here on.
    context.AddAppender(std::move(appender));
    return path;
}

int RemoveStaleTempFiles(const std::wstring& dataFolder)
{
    if (!IsAbsolutePath(dataFolder))
        return 0;
    // The files the program replaces through its INI layer, each of which may have a
    // temporary twin left beside it.
    std::vector<std::wstring> files{JoinPath(dataFolder, L"Settings.ini")};
    const std::wstring modelFolder = JoinPath(dataFolder, L"Data");
    files.push_back(JoinPath(modelFolder, L"groups.txt"));
    WIN32_FIND_DATAW found{};
    // Enumerates every entry directly below Data; only real subfolders become groups whose files
    // are checked.
    UniqueFindHandle find(FindFirstFileW(JoinPath(modelFolder, L"*").c_str(), &found));
    if (find) {
        do {
            const std::wstring name = found.cFileName;
            // Plain files and the "." and ".." entries are not groups.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || name == L"." || name == L"..")
                continue;
            const std::wstring group = JoinPath(modelFolder, name);
            files.push_back(JoinPath(group, L"settings.txt"));
            files.push_back(JoinPath(group, L"config.txt"));
        } while (FindNextFileW(find.get(), &found));
    }

    int removed = 0;
    for (const std::wstring& file : files) {
        // TempPathFor gives the exact name IniFile uses while replacing `file`, so only that twin
        // is ever considered.
        const std::wstring temp = Forms::IniFile::TempPathFor(file);
        // A folder of that name is not the program's own.
        if (!FileExists(temp))
            continue;
        // Only a successful delete is counted. A failure is logged with the Windows error code and
        // the loop moves on.
        if (DeleteFileW(temp.c_str())) {
            ++removed;
            LOG_INF("RemoveStaleTempFiles", L"Removed the stale temporary file " << temp);
        } else {
            LOG_ERR("RemoveStaleTempFiles",
                    L"Cannot remove the stale temporary file " << temp << L", error " << GetLastError());
        }
    }
    return removed;
}

std::wstring UserName()
{
    wchar_t name[kUserNameLength] = {};
    DWORD size = kUserNameLength;
    // `size` counts characters including the terminating null. A name that does not fit makes the
    // call fail, which yields the empty name.
    if (!GetUserNameW(name, &size))
        return std::wstring();
    return name;
}

std::wstring SingleInstanceMutexName()
{
    // One name per user, so different users of the same machine can each run one instance.
    return std::wstring(ProductName) + UserName();
}

bool IsAlreadyRunningFor(const std::wstring& mutexName)
{
    // Deliberately never closed: the name must stay taken for the life of the process.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    // Read immediately because CreateMutexW also returns a handle when the mutex already exists,
    // signalling that only through this error code, which a later call could overwrite.
    const DWORD error = GetLastError();
    return mutex == nullptr || error == ERROR_ALREADY_EXISTS;
}

void RunGuarded(const boost::function<void()>& steps,
                const boost::function<void(const std::exception_ptr&)>& show)
{
    std::exception_ptr error;
    std::wstring message;
    try {
        steps();
        return;
    } catch (const std::exception&) {
        error = std::current_exception();
        message = Forms::ExceptionMessage(error);
        LOG_ERR("WinMain", message);
    } catch (...) {
        LOG_ERR("WinMain", L"!!! Unknown exception");
        // Shown as an error box without text.
        error = std::make_exception_ptr(Forms::Exception(L""));
    }
    // `show` runs outside the first try, so an exception it throws is logged here and never leaves
    // RunGuarded.
    try {
        if (show)
            show(error);
    } catch (...) {
        LOG_ERR("WinMain", L"!!! The error could not be shown");
    }
}

RunLog::~RunLog()
{
    // After LeaveOpen, neither the closing banner nor CloseLoggers runs.
    if (mLeaveOpen)
        return;
    LOG_INF(CloseLoggersSource, CloseLoggersBanner);
    CloseLoggers();
}

// Sets up logging through the global SetUpLogging, which uses the data folder and the current
// time.
void RunLog::Open()
{
    ::SetUpLogging();
}

QueuedActivation::QueuedActivation(Forms::Application& application)
    : mApplication(application)
{
    // The hook captures the application by reference and is removed in the destructor, so the
    // application must outlive this object. A non-zero WParam means the program is being
    // activated.
    mHook = application.HookMessage(WM_ACTIVATEAPP, [&application](Forms::Message& message) {
        ::PostMessageW(application.Handle(), message.WParam != 0 ? Forms::CM_ACTIVATE : Forms::CM_DEACTIVATE,
                       0, 0);
        // Zero is the result WM_ACTIVATEAPP expects from a window that processes it.
        message.Result = 0;
        return true;
    });
}

QueuedActivation::~QueuedActivation()
{
    mApplication.UnhookMessage(mHook);
}

} // namespace Startup

void SetUpLogging()
{
    // The current time becomes the start time that names the log file.
    Startup::SetUpLoggingIn(Startup::DataFolder(), std::time(nullptr));
}

void LogProductInfo()
{
    LOG_INF("LogProductInfo", L"Release version");
    // A program file without a version resource shows 0.0.0.0.
    Orvel::Common::FileVersion version;
    Orvel::Common::WindowsFileVersionInfoReader().Read(Forms::Application::Instance().ExeName(), version);
    LOG_INF("LogProductInfo", Orvel::Common::VersionToString(version));
}

void LogRuntimeEnvironmentInfo()
{
    // A failed version query logs zeros and an empty service-pack text.
    const OSVERSIONINFOW os = Forms::WindowsVersion().value_or(OSVERSIONINFOW{});
    LOG_INF("LogRuntimeEnvironmentInfo", L"OS : Platform ID = "
                                             << os.dwPlatformId << L", Version = " << os.dwMajorVersion
                                             << L"." << os.dwMinorVersion << L"." << os.dwBuildNumber << L" "
                                             << os.szCSDVersion);

    wchar_t folder[kFolderLength] = {};
    // A zero return is a failure, so the buffer is emptied to avoid logging leftover text.
    if (GetWindowsDirectoryW(folder, kFolderLength) == 0)
        folder[0] = L'\0';
    LOG_INF("LogRuntimeEnvironmentInfo", L"Windows Directory : " << folder);
    if (GetSystemDirectoryW(folder, kFolderLength) == 0)
        folder[0] = L'\0';
    LOG_INF("LogRuntimeEnvironmentInfo", L"System Directory : " << folder);
    LOG_INF("LogRuntimeEnvironmentInfo", L"User : " << Startup::UserName());

    // The first call returns the size needed including the null. The second returns the length
    // written without it, so the resize drops the trailing null.
    std::wstring current(GetCurrentDirectoryW(0, nullptr), L'\0');
    current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
    LOG_INF("LogRuntimeEnvironmentInfo", L"Working Directory : " << current);

    const std::vector<Forms::Monitor> monitors = Forms::Screen::Monitors();
    LOG_INF("LogRuntimeEnvironmentInfo", L"Monitor Count : " << monitors.size());
    // One line per monitor, with its width and height.
    for (std::size_t i = 0; i < monitors.size(); ++i)
        LOG_INF("LogRuntimeEnvironmentInfo",
                L"  Monitor[" << i << L"] : " << monitors[i].Width() << L", " << monitors[i].Height());
    // Every size the windows draw follows this (96 is 100 %).
    LOG_INF("LogRuntimeEnvironmentInfo", L"System DPI : " << Forms::SystemDpi());
}

bool IsAlreadyRunning()
{
    return Startup::IsAlreadyRunningFor(Startup::SingleInstanceMutexName());
}

void ClearStaleTempFiles()
{
    Startup::RemoveStaleTempFiles(Startup::DataFolder());
}
