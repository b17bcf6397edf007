#pragma once
// The start-up steps of the entry point: the log and its folders, the lines that
// identify the program and the machine, the one-instance-per-user rule, the exception
// guard around the windows' life, the owner that closes the log at the very end, and the
// way the program's activation changes reach it.

#include "forms/Control.h"

#include <boost/function.hpp>

#include <ctime>
#include <exception>
#include <string>

namespace Forms {
class Application;
}

namespace Startup {

inline const wchar_t* const ProductName = L"Pellora";
inline const wchar_t* const AppStartsBanner =
    L"============================== App Starts ==============================";
inline const wchar_t* const AlreadyRunningBanner =
    L"============================== Already running ==============================";
inline const wchar_t* const AppEndsBanner =
    L"============================== App Ends ==============================";
inline const wchar_t* const CloseLoggersBanner =
    L"============================== Close Loggers ==============================";
// The source field of the closing banner: the end of the edge window, the main form,
// whose going ends the run and which the banner follows.
inline const char* const CloseLoggersSource = "~TEdgeForm::TEdgeForm";

// The user's documents folder (not created when missing); empty when unavailable.
std::wstring DocumentsFolder();
// Documents folder + "\Pellora"; empty when there is no documents folder (or only a
// relative one), so that nothing is written in the current folder.
std::wstring DataFolder();
// Data folder + "\Log"; empty for an empty data folder.
std::wstring LogFolder(const std::wstring& dataFolder);

// Removes the program's own temporary files that a save cut short (a crash, a kill, a
// power cut) leaves beside the file it was replacing: the INI layer's temporary name of
// Settings.ini in the data folder, of groups.txt in its "Data" folder and of settings.txt
// and config.txt in each folder directly below "Data". Nothing else is touched, not even
// other ".tmp" files. Each removal (and each failed one) is logged. Must run before
// anything is read and only in the one running instance: a second instance would pull
// the file from under a save in progress. Returns the number of files removed.
int RemoveStaleTempFiles(const std::wstring& dataFolder);

// Creates the data and log folders (one level each, failures ignored), sets the log
// level (DBG too when "debug.txt" exists in the log folder, as a file or a folder),
// opens the log file named after `startTime` ("%y%m%d-%H%M%S.log", local time) and
// adds its appender to the log. Returns the log file's path. An empty data folder
// gives an appender that never opens (every line is dropped) and an empty path.
std::wstring SetUpLoggingIn(const std::wstring& dataFolder, std::time_t startTime);

// The Windows user name; empty when it cannot be read.
std::wstring UserName();
// "Pellora" followed by the user name.
std::wstring SingleInstanceMutexName();
// True when a mutex of that name already exists (or none can be made). The mutex made
// here stays open until the process ends, keeping the name taken.
bool IsAlreadyRunningFor(const std::wstring& mutexName);

// Runs `steps`; an exception that leaves them is logged at ERR ("!!! Unknown
// exception" when it carries no message) and handed to `show`.
void RunGuarded(const boost::function<void()>& steps,
                const boost::function<void(const std::exception_ptr&)>& show);

// The owner of the run's log. Declared before every other part of the program, it goes
// after all of them: its destructor writes the "Close Loggers" banner and closes the log
// (every appender is destroyed; later lines go nowhere). A second instance leaves its log
// open until the process ends and writes no closing banner.
class RunLog
{
public:
    RunLog() = default;
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Sets the log up in this user's data folder (SetUpLogging).
    void Open();
    void LeaveOpen() { mLeaveOpen = true; }

private:
    bool mLeaveOpen = false;
};

// While it exists, the application window's WM_ACTIVATEAPP is answered by posting
// CM_ACTIVATE or CM_DEACTIVATE to that window: the program's activation handlers then
// run after the message that caused the change, not inside it (a deactivation that
// slides the panel away must not run in the middle of another window's activation).
class QueuedActivation
{
public:
    explicit QueuedActivation(Forms::Application& application);
    ~QueuedActivation();
    QueuedActivation(const QueuedActivation&) = delete;
    QueuedActivation& operator=(const QueuedActivation&) = delete;

private:
    Forms::Application& mApplication;
    Forms::MessageHookId mHook = 0;
};

} // namespace Startup

// The entry point's steps for this program's own folders, file and user.
void SetUpLogging();
// "Release version" and the program file's version.
void LogProductInfo();
// Operating system, folders, user, working folder and monitors.
void LogRuntimeEnvironmentInfo();
bool IsAlreadyRunning();
// RemoveStaleTempFiles in this user's data folder.
void ClearStaleTempFiles();
