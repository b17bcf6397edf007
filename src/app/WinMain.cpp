// The entry point: log set-up, the one-instance rule, the two windows and the message
// loop. The exit code is 0 in every case.

#include "app/Startup.h"
#include "forms/Application.h"
#include "toolkit/Log.h"
#include "windows/FormEdge.h"
#include "windows/FormMain.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    Forms::Application& application = Forms::Application::Instance();
    Startup::RunGuarded(
        [&application] {
            SetUpLogging();
            LOG_INF("WinMain", Startup::AppStartsBanner);
            LogProductInfo();
            LogRuntimeEnvironmentInfo();
            if (IsAlreadyRunning()) {
                // Nothing is shown and the running instance is not disturbed.
                LOG_INF("WinMain", Startup::AlreadyRunningBanner);
                return;
            }
            // Only now, as the one instance: before anything is read, and never under
            // another instance's save.
            ClearStaleTempFiles();
            application.Initialize();
            // Created first, the edge window is the main form: closing it ends the loop.
            EdgeForm = &application.CreateForm<TEdgeForm>();
            MainForm = &application.CreateForm<TMainForm>();
            application.Run();
        },
        [&application](const std::exception_ptr& error) { application.ShowException(error); });
    LOG_INF("WinMain", Startup::AppEndsBanner);
    // The panel window goes first, the edge window last; its destructor closes the log.
    application.DestroyForms();
    return 0;
}
