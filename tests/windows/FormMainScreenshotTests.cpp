// A picture of the panel with the six groups of a first run, taken from the screen, for
// the eye and for the README; checked for the frames, the reflection and the backgrounds.

#include "windows/FormMain.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "model/LinkGroupModel.h"
#include "views/LinkGroupView.h"
#include "windows/AdItem.h"

#include "PanelTestSupport.h"
#include "helpers/PanelTestAccess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

using namespace PanelTest;

namespace {
std::wstring ScreenshotFolder()
{
#ifdef PELLORA_SCREENSHOT_DIR
    std::wstring folder;
    for (const char* c = PELLORA_SCREENSHOT_DIR; *c != '\0'; ++c)
        folder.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return folder;
#else
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"screenshots";
#endif
}

int Brightness(COLORREF c)
{
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}
} // namespace

TEST(FormMainScreenshot, PanelWithTheSixDefaultGroups)
{
    Forms::Application::Instance().Initialize();
    const std::wstring root = MakeTempFolder(L"shot");
    ConfigItems config;
    UserSettings settings([] { return RECT{0, 0, 1280, 800}; });
    settings.SetFolder(root);
    settings.SetConfigItemList(&config.mItems);
    settings.Load();
    settings.SetDrawingReflectionEnabled(true);
    CultureManager culture;
    culture.DetectCulture(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    LoadCultureTexts(culture, L"CultureText");
    AdItemList ads;
    LoadLinkAds(culture, ads);

    {
        TMainForm form(settings, config, culture, ads, root);
        // A real site configured: the band shows its product link and advertisement button.
        form.mSiteAddress = L"https://pellora.app/";
        form.AfterConstruction();
        form.SetBounds(0, 0, 960, 640);
        form.Show();
        ASSERT_EQ(PanelTestAccess(form).GroupViews().size(), 6u);

        // A few of the system's programs in every group, so icons and captions show.
        wchar_t windows[MAX_PATH];
        ::GetWindowsDirectoryW(windows, MAX_PATH);
        const std::wstring programs[] = {L"notepad.exe",  L"regedit.exe",       L"explorer.exe",
                                         L"winhlp32.exe", L"system32\\cmd.exe", L"system32\\calc.exe"};
        int n = 0;
        for (const auto& view : PanelTestAccess(form).GroupViews()) {
            for (int i = 0; i < 3; ++i, ++n) {
                const std::wstring target = std::wstring(windows) + L"\\" + programs[n % 6];
                const std::wstring link = root + L"\\Program " + std::to_wstring(n) + L".lnk";
                ASSERT_TRUE(MakeLink(link, target));
                view->mModel->ImportLinkFile(link, i);
            }
            view->Refresh();
        }
        form.SelectLinkAd(0);
        PanelTestAccess(form).LinkLabel().Show();
        form.Invalidate();
        PumpFor(600);

        const RECT window = form.BoundsRect();
        const int width = window.right - window.left;
        const int height = window.bottom - window.top;
        DibSurface shot(width, height);
        HDC screen = ::GetDC(nullptr);
        ASSERT_TRUE(::BitBlt(shot.Dc(), 0, 0, width, height, screen, window.left, window.top, SRCCOPY));
        ::ReleaseDC(nullptr, screen);

        const std::wstring folder = ScreenshotFolder();
        EnsureFolder(folder);
        ASSERT_TRUE(WritePng(folder + L"\\panel.png", width, height, shot.Bits()));

        // Read back from the picture: the client origin in it, then a group's inside,
        // its frame shadow and its reflection.
        const POINT origin = form.ClientToScreen(POINT{0, 0});
        const int ox = origin.x - window.left;
        const int oy = origin.y - window.top;
        LinkGroupView* green = nullptr;
        for (const auto& view : PanelTestAccess(form).GroupViews())
            if (PanelRules::GroupBackgroundIndex(view->mModel->mSettings.BackgroundIndex) == 0)
                green = view.get();
        ASSERT_NE(green, nullptr);
        const RECT content = green->GetContentRect();
        // Near the top of the content, left of the first icon: the green gradient's top.
        const COLORREF inside = shot.Pixel(ox + content.left + 4, oy + content.top + 3);
        EXPECT_GT(GetGValue(inside), GetBValue(inside)) << std::hex << inside;
        EXPECT_GT(Brightness(inside), 200);
        // Just outside the left edge the shadow darkens the panel background; further out
        // the background shows unchanged.
        const int y = oy + (content.top + content.bottom) / 2;
        const COLORREF shadow = shot.Pixel(ox + content.left - 2, y);
        const COLORREF background = shot.Pixel(ox + content.left - 12, y);
        EXPECT_LT(Brightness(shadow), Brightness(background));
        // The reflection below the group is lighter than the background beside it.
        const COLORREF reflection = shot.Pixel(ox + content.left + 20, oy + content.bottom + 8);
        const COLORREF beside = shot.Pixel(ox + content.right + 40, oy + content.bottom + 8);
        EXPECT_GT(Brightness(reflection), Brightness(beside));
        // The top band is darker than the panel below it.
        EXPECT_LT(Brightness(shot.Pixel(ox + 400, oy + 14)), Brightness(shot.Pixel(ox + 400, oy + 36)));
    }
    RemoveTree(root);
}
