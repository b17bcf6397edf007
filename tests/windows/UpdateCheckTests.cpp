/*
 * Tests each part of the update check on its own: the tick countdown that picks the moment, the
 * day rule that picks the day, the page address, and TryCheckUpdate, which joins them and drives
 * an IUpdateCheckUi. RecordingUi stands in for the UI, so a test can compare the exact calls in
 * order. The last test shows the real ShellUpdateCheckUi and closes its box from a second thread.
 */
#include "windows/UpdateCheck.h"

#include "toolkit/Log.h"
#include "windows/SiteAddress.h"
#include "LogLines.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// Passing true means the panel is hidden; ten ticks use up the count and the eleventh fires.
TEST(UpdateCheckCountdown, FiresOnTheEleventhTickWhenHidden)
{
    UpdateCheckCountdown countdown;
    for (int tick = 1; tick <= 10; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_FALSE(countdown.Tick(true));
    }
    EXPECT_TRUE(countdown.Tick(true));
    // Never again in this run.
    for (int tick = 0; tick < 50; ++tick)
        EXPECT_FALSE(countdown.Tick(true));
}

TEST(UpdateCheckCountdown, WaitsForTheFirstTickWithThePanelHidden)
{
    UpdateCheckCountdown countdown;
    for (int tick = 1; tick <= 25; ++tick)
        EXPECT_FALSE(countdown.Tick(false));
    // The count keeps going down while the panel shows: 10 − 25 = −15, so it has already run out
    // and only waits for a hidden tick.
    EXPECT_EQ(countdown.Remaining(), -15);
    EXPECT_TRUE(countdown.Tick(true));
    EXPECT_TRUE(countdown.HasFired());
    EXPECT_FALSE(countdown.Tick(true));
}

// A day fires when its distance from the first run, taken either way, is 29, 59, 89 and so on; the
// first run day itself is distance 0 and never fires.
TEST(UpdateCheckDay, EveryThirtiethDayCountedFromTheFirstRun)
{
    const int n = 40544;
    for (int day = n; day <= n + 28; ++day)
        EXPECT_FALSE(IsUpdateCheckDay(day, n)) << "day N+" << day - n;
    EXPECT_TRUE(IsUpdateCheckDay(n + 29, n));
    EXPECT_FALSE(IsUpdateCheckDay(n + 30, n));
    EXPECT_FALSE(IsUpdateCheckDay(n + 58, n));
    EXPECT_TRUE(IsUpdateCheckDay(n + 59, n));
    EXPECT_TRUE(IsUpdateCheckDay(n + 89, n));
    // The clock moved back: a first run later than today counts the same distance.
    EXPECT_TRUE(IsUpdateCheckDay(n - 29, n));
    EXPECT_TRUE(IsUpdateCheckDay(n - 59, n));
    EXPECT_FALSE(IsUpdateCheckDay(n - 1, n));
    EXPECT_FALSE(IsUpdateCheckDay(n - 31, n));
    // Far-apart serials do not overflow.
    EXPECT_FALSE(IsUpdateCheckDay(2147483647, -2147483647 - 1));
}

TEST(UpdateCheckUrl, SiteProductPageAndVersion)
{
    // With or without the site's trailing slash, exactly one slash joins it to the product page,
    // and the version becomes the v query value.
    EXPECT_EQ(BuildUpdateUrl(L"https://www.example.com/", L"1.0.0.14"),
              L"https://www.example.com/Pellora/CheckUpdate.php?v=1.0.0.14");
    EXPECT_EQ(BuildUpdateUrl(L"https://www.example.com", L"2.3.4.5"),
              L"https://www.example.com/Pellora/CheckUpdate.php?v=2.3.4.5");
}

// Turns each UI call into one line of text in the order it came, so one vector comparison checks
// the whole sequence.
struct RecordingUi : IUpdateCheckUi
{
    std::vector<std::wstring> Calls;
    void ShowTip(const std::wstring& text, int x, int y) override
    {
        Calls.push_back(L"tip " + text + L" " + std::to_wstring(x) + L"," + std::to_wstring(y));
    }
    void OpenUrl(const std::wstring& url) override { Calls.push_back(L"open " + url); }
};

TEST(UpdateCheckTry, TipThenUpdatePageOnlyOnAnUpdateDay)
{
    UpdateCheckInput input;
    input.FirstRunDaySerial = 40000;
    input.TipText = L"Check for a new version?";
    input.SiteAddress = L"https://www.pellora.app/";
    input.VersionText = L"1.0.0.14";

    RecordingUi quiet;
    input.TodayDaySerial = 40028;
    // Day 40028 is distance 28, one short of the first update day, so neither tip nor page may
    // appear.
    EXPECT_FALSE(TryCheckUpdate(input, quiet));
    EXPECT_TRUE(quiet.Calls.empty());

    RecordingUi ui;
    input.TodayDaySerial = 40029;
    EXPECT_TRUE(TryCheckUpdate(input, ui));
    // At distance 29 the tip comes first, at (200, 100), and then the page built from the site and
    // version.
    EXPECT_EQ(ui.Calls, (std::vector<std::wstring>{
                            L"tip Check for a new version? 200,100",
                            L"open https://www.pellora.app/Pellora/CheckUpdate.php?v=1.0.0.14"}));
}

// Nothing at a reserved example domain belongs to the product: no tip and no page, on an
// update day too, and one log line that says why.
TEST(UpdateCheckTry, NothingRunsAgainstAPlaceholderSite)
{
    const wchar_t* const placeholders[] = {kDefaultSiteAddress, L"https://www.example.com/",
                                           L"https://updates.example.org/", L"https://intranet.example/"};
    for (const wchar_t* address : placeholders) {
        // Each wide character is narrowed one by one for the trace, which suits these ASCII
        // addresses.
        SCOPED_TRACE(testing::Message() << std::string(address, address + std::wcslen(address)));
        UpdateCheckInput input;
        input.FirstRunDaySerial = 40000;
        input.TodayDaySerial = 40029;
        input.TipText = L"Check for a new version?";
        input.SiteAddress = address;
        input.VersionText = L"1.0.0.14";
        // Created before the call so it captures the single line about the placeholder site, which
        // must also name the address.
        WindowsTest::LogLines log;
        RecordingUi ui;
        EXPECT_FALSE(TryCheckUpdate(input, ui));
        EXPECT_TRUE(ui.Calls.empty());
        EXPECT_EQ(log.Count(L"placeholder"), 1) << log.Text();
        EXPECT_NE(log.Text().find(address), std::wstring::npos) << log.Text();
    }
}

// The real tip: a modal box with only OK, its top-left corner at (200, 100). A helper
// thread finds it, records where it is and what it offers, and presses OK.
TEST(UpdateCheckTip, ModalBoxAtItsPlaceWithOnlyOk)
{
    const std::wstring caption = L"Pellora update tip test";
    std::atomic<bool> found{false};
    RECT where{};
    int buttons = 0;
    // ShowTip blocks until its box closes, so only another thread can inspect and dismiss it; 500
    // tries of 20 ms give the box about ten seconds to appear.
    std::thread closer([&] {
        for (int i = 0; i < 500 && !found; ++i) {
            const HWND box = FindWindowW(L"#32770", caption.c_str());
            if (box != nullptr && IsWindowVisible(box)) {
                GetWindowRect(box, &where);
                HWND button = nullptr;
                for (HWND child = FindWindowExW(box, nullptr, L"Button", nullptr); child != nullptr;
                     child = FindWindowExW(box, child, L"Button", nullptr)) {
                    ++buttons;
                    button = child;
                }
                // found is atomic because the main thread reads it too; where and buttons are
                // plain, and join orders their writes before the checks.
                found = true;
                // Clicking the last button found lets ShowTip return; with no button, WM_CLOSE
                // ends the box instead, so the test cannot hang.
                if (button != nullptr)
                    PostMessageW(button, BM_CLICK, 0, 0);
                else
                    PostMessageW(box, WM_CLOSE, 0, 0);
                return;
            }
            Sleep(20);
        }
    });
    ShellUpdateCheckUi ui(caption);
    ui.ShowTip(L"Check for a new version?", 200, 100);
    closer.join();
    ASSERT_TRUE(found) << "the tip never appeared";
    EXPECT_EQ(where.left, 200);
    EXPECT_EQ(where.top, 100);
    EXPECT_EQ(buttons, 1) << "only an OK button";
}
}
