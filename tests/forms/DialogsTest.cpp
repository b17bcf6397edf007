/*
 * Checks that Forms::MessageBoxAt puts a message box's top-left corner at a given screen point.
 * With BoxFit::OnMonitor it is also pulled inside the work area of the nearest monitor.
 * ShowAndConfirm makes the modal call on the test thread while a second thread polls for the box,
 * notes its rectangle and presses OK so the call can return. WorkAreaAt supplies the monitor edges
 * the expectations are built from.
 */
#include "forms/Dialogs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

struct ShownBox
{
    bool Found = false;
    RECT Where{};
    int Result = 0;
};

// Shows a box through MessageBoxAt and presses its OK button from another thread once
// it is visible, noting where it was.
ShownBox ShowAndConfirm(POINT where, Forms::BoxFit fit)
{
    // The thread id makes the caption unique, so FindWindowW with the dialog class finds this box
    // and no other.
    const std::wstring caption = L"MessageBoxAt " + std::to_wstring(::GetCurrentThreadId());
    ShownBox shown;
    std::atomic<bool> done{false};
    std::thread closer([&] {
        // Polls at most 500 times at 20 ms, about ten seconds. done ends the loop early if
        // MessageBoxAt returns without the box ever being seen.
        for (int i = 0; i < 500 && !done; ++i) {
            const HWND box = ::FindWindowW(L"#32770", caption.c_str());
            if (box != nullptr && ::IsWindowVisible(box)) {
                ::GetWindowRect(box, &shown.Where);
                shown.Found = true;
                // BM_CLICK on OK makes the call return IDOK, which Result checks. WM_CLOSE is the
                // fallback when no OK button is found.
                if (HWND ok = ::GetDlgItem(box, IDOK))
                    ::PostMessageW(ok, BM_CLICK, 0, 0);
                else
                    ::PostMessageW(box, WM_CLOSE, 0, 0);
                return;
            }
            ::Sleep(20);
        }
    });
    shown.Result = Forms::MessageBoxAt(nullptr, L"Placed", caption, MB_OK | MB_TASKMODAL, where, fit);
    // Set before the join, so a closer still polling stops instead of running out its 500 tries.
    // The join also orders the closer's writes to shown before they are read.
    done = true;
    closer.join();
    return shown;
}

RECT WorkAreaAt(POINT point)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

TEST(MessageBoxAt, PutsTheBoxAtThePointAndKeepsItOnTheMonitorOnlyWhenAsked)
{
    const RECT work = WorkAreaAt(POINT{0, 0});
    // y = 40 must lie inside the work area, so that the OnMonitor cases below may only move the
    // box sideways.
    ASSERT_LT(work.top, 40);
    struct Case
    {
        const char* name;
        POINT where;
        Forms::BoxFit fit;
        LONG left, top;
    };
    // For {-30, 40}, Exact keeps left at -30, while OnMonitor moves left to work.left and leaves
    // top at 40.
    const Case cases[] = {
        {"inside, exact", {200, 100}, Forms::BoxFit::Exact, 200, 100},
        {"inside, on the monitor", {120, 90}, Forms::BoxFit::OnMonitor, 120, 90},
        {"left of the screen, exact", {-30, 40}, Forms::BoxFit::Exact, -30, 40},
        {"left of the screen, on the monitor", {-30, 40}, Forms::BoxFit::OnMonitor, work.left, 40},
    };
    for (const Case& c : cases) {
        const ShownBox shown = ShowAndConfirm(c.where, c.fit);
        ASSERT_TRUE(shown.Found) << c.name << ": the box never appeared";
        EXPECT_EQ(shown.Where.left, c.left) << c.name;
        EXPECT_EQ(shown.Where.top, c.top) << c.name;
        EXPECT_EQ(shown.Result, IDOK) << c.name;
    }
}

TEST(MessageBoxAt, APointPastTheFarCornerKeepsTheWholeBoxOnTheMonitor)
{
    // MonitorFromPoint falls back to the nearest monitor, so the expected right and bottom edges
    // are that monitor's. The box is pushed up and left by its own size.
    const POINT corner{5000, 5000};
    const RECT work = WorkAreaAt(corner);
    const ShownBox shown = ShowAndConfirm(corner, Forms::BoxFit::OnMonitor);
    ASSERT_TRUE(shown.Found);
    EXPECT_EQ(shown.Where.right, work.right);
    EXPECT_EQ(shown.Where.bottom, work.bottom);
}

} // namespace
