// The entry point, and the one place where the program is put together: it builds each
// part once, in the order the program starts, hands the windows what they use through
// their constructors, wires the two windows together, runs the message loop and takes
// everything down in reverse order. The exit code is 0 in every case.

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/Startup.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"
#include "windows/AdItem.h"
#include "windows/FormEdge.h"
#include "windows/FormMain.h"
#include "windows/OsSpecific.h"
#include "windows/VistaOrLaterSpecific.h"
#include "windows/WinXPSpecific.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// The application object owns the windows: the first one made is its main form, whose
// closing ends the message loop. This gives them back, the last made first, while the
// parts they were handed still exist.
class ApplicationForms
{
public:
    explicit ApplicationForms(Forms::Application& application)
        : mApplication(application)
    {}
    ~ApplicationForms() { mApplication.DestroyForms(); }
    ApplicationForms(const ApplicationForms&) = delete;
    ApplicationForms& operator=(const ApplicationForms&) = delete;

    template <typename T, typename... Args>
    T& Create(Args&&... args)
    {
        return mApplication.CreateForm<T>(std::forward<Args>(args)...);
    }

private:
    Forms::Application& mApplication;
};

// What the program is made of once it runs as the one instance, in the order it is
// built; members go in reverse order, the windows first.
struct Program
{
    explicit Program(Forms::Application& application);

    // Documents folder + "\Pellora": Settings.ini, the groups and the log live below it.
    std::wstring mDataFolder = Startup::DataFolder();
    ConfigItems mConfigItems;
    UserSettings mUserSettings;
    // The strategy for this system's version; null on systems before XP.
    WinXPSpecific mXpSpecific;
    VistaOrLaterSpecific mVistaSpecific;
    IOsSpecific* mOsSpecific = nullptr;
    CultureManager mCultureManager;
    AdItemList mAdItems;
    Startup::QueuedActivation mActivation;
    ApplicationForms mForms;
    TEdgeForm* mEdge = nullptr;
    TMainForm* mPanel = nullptr;
};

Program::Program(Forms::Application& application)
    : mActivation(application)
    , mForms(application)
{
    // A folder that cannot be made is not fatal: the files below it fail on their own.
    if (!Orvel::Common::EnsureFolderExists(mDataFolder))
        LOG_ERR("WinMain", L"Cannot create the data folder " << mDataFolder);
    mUserSettings.SetFolder(mDataFolder);
    mUserSettings.SetConfigItemList(&mConfigItems.mItems);
    mUserSettings.Load();
    mOsSpecific = SelectOsSpecific(ChooseOsStrategy(CurrentOsVersion()), mXpSpecific, mVistaSpecific);
    mCultureManager.DetectCulture();
    LoadCultureTexts(mCultureManager, L"CultureText");
    LoadLinkAds(mCultureManager, mAdItems);

    // Made first, the edge window is the main form: closing it ends the program.
    mEdge = &mForms.Create<TEdgeForm>(application, mUserSettings, mConfigItems, mCultureManager, mAdItems,
                                      mOsSpecific, mDataFolder);
    mPanel = &mForms.Create<TMainForm>(mUserSettings, mConfigItems, mCultureManager, mAdItems, mDataFolder,
                                       mOsSpecific);
    mEdge->AttachPanel(*mPanel);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    Forms::Application& application = Forms::Application::Instance();
    // Made before everything else, closed after everything else.
    Startup::RunLog log;
    std::unique_ptr<Program> program;
    Startup::RunGuarded(
        [&] {
            log.Open();
            LOG_INF("WinMain", Startup::AppStartsBanner);
            LogProductInfo();
            LogRuntimeEnvironmentInfo();
            if (IsAlreadyRunning()) {
                // Nothing is shown and the running instance is not disturbed.
                LOG_INF("WinMain", Startup::AlreadyRunningBanner);
                log.LeaveOpen();
                return;
            }
            // Only now, as the one instance: before anything is read, and never under
            // another instance's save.
            ClearStaleTempFiles();
            application.Initialize();
            program = std::make_unique<Program>(application);
            application.Run();
        },
        [&application](const std::exception_ptr& error) { application.ShowException(error); });
    LOG_INF("WinMain", Startup::AppEndsBanner);
    // The panel window, the edge window, then what they were handed; the log goes last.
    program.reset();
    return 0;
}
