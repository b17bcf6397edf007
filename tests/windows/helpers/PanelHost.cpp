// Runs the panel window on its own for the end-to-end tests, wired as the edge window
// wires it, with its data in the folder named on the command line.
//   panel_host.exe DATAFOLDER
// When the panel is up it writes DATAFOLDER\ready.txt: for each group, its folder and
// the screen point at the middle of its content. It runs until its window is closed.

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "views/LinkGroupView.h"
#include "windows/AdItem.h"
#include "windows/FormMain.h"

#include "PanelTestAccess.h"

#include <windows.h>

#include <fstream>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    const std::wstring folder = argv[1];
    Forms::Application& application = Forms::Application::Instance();
    application.Initialize();

    ConfigItems config;
    UserSettings settings;
    settings.SetFolder(folder);
    settings.SetConfigItemList(&config.mItems);
    settings.Load();
    settings.SetDrawingReflectionEnabled(true);
    CultureManager culture;
    culture.DetectCulture();
    LoadCultureTexts(culture, L"CultureText");
    AdItemList ads;
    LoadLinkAds(culture, ads);

    TMainForm& panel = application.CreateForm<TMainForm>(settings, config, culture, ads, folder);
    panel.mOnShow = [] {};
    panel.SetBounds(0, 0, 1000, 640);
    panel.Show();
    {
        std::wofstream ready((folder + L"\\ready.txt").c_str());
        for (const auto& view : PanelTestAccess(panel).GroupViews()) {
            const RECT content = view->GetContentRect();
            const POINT middle = panel.ClientToScreen(
                POINT{(content.left + content.right) / 2, (content.top + content.bottom) / 2});
            ready << view->mModel->mPath << L"|" << middle.x << L"|" << middle.y << L"\n";
        }
    }
    application.Run();
    application.DestroyForms();
    return 0;
}
