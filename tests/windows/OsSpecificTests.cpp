/*
 * Tests the per-Windows-version strategies that let a panel's client area cover its frame. They
 * first check the pure helpers: the sizing hit test, decoding a point from a hit-test lParam, and
 * growing the client rectangle. Then they drive VistaOrLaterSpecific and WinXPSpecific through
 * PreProcessMessage and PostProcessMessage directly, check how a version picks a strategy, and
 * check the routing functions. The routing order is PreProcessMessage, then the default procedure
 * only if the message was not handled, then PostProcessMessage, so the default sees any lParam the
 * strategy changed before the strategy adjusts its output.
 */
#include "windows/OsSpecific.h"
#include "windows/VistaOrLaterSpecific.h"
#include "windows/WinXPSpecific.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <optional>
#include <string>
#include <vector>

namespace {
// Going through SHORT and then WORD keeps each coordinate's low 16 bits in two's complement, so
// negative screen positions pack as mouse messages carry them; for example, -1500 becomes 0xFA24
// in its half.
LPARAM PackPoint(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

// An empty Expected means PanelSizingHitTest gives no sizing code for the point.
struct HitCase
{
    POINT Point;
    std::optional<LRESULT> Expected;
};

// Window (100, 100)-(900, 700): the sizing band ends at (106, 106)-(894, 694).
const std::vector<HitCase> kHitCases = {
    {{894, 694}, HTBOTTOMRIGHT}, {{106, 694}, HTBOTTOMLEFT}, {{894, 300}, HTRIGHT},
    {{500, 694}, HTBOTTOM},      {{106, 300}, HTLEFT},       {{899, 699}, HTBOTTOMRIGHT},
    {{100, 699}, HTBOTTOMLEFT},  {{500, 300}, std::nullopt}, {{893, 693}, std::nullopt},
    {{107, 693}, std::nullopt},  {{500, 101}, std::nullopt}, // top border: no sizing from above
    {{894, 101}, HTRIGHT},                                   // the top-right corner is only the right edge
    {{106, 100}, HTLEFT},
};

// The table's points lie on both sides of the band edges, such as 106 against 107 on the left and
// 894 against 893 on the right. This pins the band width to within one pixel on each side.
TEST(OsSpecificHitTest, TableOfSizingBorders)
{
    const RECT window{100, 100, 900, 700};
    for (const auto& c : kHitCases) {
        // Labels each failure with the point, because one loop checks every case.
        SCOPED_TRACE(std::to_string(c.Point.x) + "," + std::to_string(c.Point.y));
        EXPECT_EQ(PanelSizingHitTest(window, c.Point), c.Expected);
    }
}

TEST(OsSpecificHitTest, LParamHalvesAreSigned)
{
    // Each 16-bit half must be read as signed: read as an unsigned WORD, x would come back as
    // 64036 instead of -1500.
    const POINT p = PointFromHitTestLParam(PackPoint(-1500, -20));
    EXPECT_EQ(p.x, -1500);
    EXPECT_EQ(p.y, -20);

    // A panel on a monitor left of the primary one still gets its borders.
    const RECT window{-1700, -50, -900, 550};
    // -1694 is 6 pixels inside the left edge at -1700, the same offset as 106 against 100 in the
    // table, so negative coordinates give the same band.
    EXPECT_EQ(PanelSizingHitTest(window, PointFromHitTestLParam(PackPoint(-1694, 200))), HTLEFT);
    // -906 and 544 are 6 pixels inside the right edge (-900) and the bottom edge (550), matching
    // 894 and 694 in the table.
    EXPECT_EQ(PanelSizingHitTest(window, PointFromHitTestLParam(PackPoint(-906, 544))), HTBOTTOMRIGHT);
    EXPECT_EQ(PanelSizingHitTest(window, PointFromHitTestLParam(PackPoint(-1300, 200))), std::nullopt);
}

// The amount is added outward on the left, right and bottom, but the top moves out one pixel less:
// 10-3=7, 30-3+1=28, 810+3=813, 630+3=633.
TEST(OsSpecificCalcSize, ClientCoversTheFrameExceptOnePixelAtTheTop)
{
    RECT client{10, 30, 810, 630};
    ExtendClientOverFrame(client, 3);
    EXPECT_EQ(client.left, 7);
    EXPECT_EQ(client.top, 28);
    EXPECT_EQ(client.right, 813);
    EXPECT_EQ(client.bottom, 633);
}

TEST(OsSpecificCalcSize, VistaAdjustsOnlyTheValidatingForm)
{
    VistaOrLaterSpecific vista;
    const int f = GetSystemMetrics(SM_CXFRAME) - 1;

    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = RECT{10, 30, 810, 630};
    // rgrc[1] is given a distinct value so the test can see that only the first rectangle is
    // changed.
    params.rgrc[1] = RECT{1, 2, 3, 4};
    OsMessage message{nullptr, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params)};
    LRESULT result = 0;
    // PostProcessMessage adjusts rgrc[0] only when wParam is TRUE, and it leaves result at 0.
    vista.PostProcessMessage(message, result);
    EXPECT_EQ(params.rgrc[0].left, 10 - f);
    EXPECT_EQ(params.rgrc[0].top, 30 - f + 1);
    EXPECT_EQ(params.rgrc[0].right, 810 + f);
    EXPECT_EQ(params.rgrc[0].bottom, 630 + f);
    EXPECT_EQ(params.rgrc[1].left, 1);
    EXPECT_EQ(result, 0);

    // wParam 0: lParam points to a plain RECT, which stays as it is.
    RECT plain{10, 30, 810, 630};
    OsMessage plainMessage{nullptr, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&plain)};
    vista.PostProcessMessage(plainMessage, result);
    EXPECT_EQ(plain.left, 10);
    EXPECT_EQ(plain.top, 30);
    EXPECT_EQ(plain.right, 810);
    EXPECT_EQ(plain.bottom, 630);
}

// Pre-processing handles WM_NCPAINT outright, rewrites WM_NCACTIVATE's lParam to -1 without
// handling it, and passes other messages through untouched.
TEST(OsSpecificMessages, VistaPreProcessing)
{
    VistaOrLaterSpecific vista;
    // Seeded with a value no branch writes, so any write to result shows.
    LRESULT result = 55;

    OsMessage paint{nullptr, WM_NCPAINT, 1, 0};
    EXPECT_TRUE(vista.PreProcessMessage(paint, result));
    EXPECT_EQ(result, 55) << "the non-client area is skipped without a result";

    OsMessage activate{nullptr, WM_NCACTIVATE, 0, 0};
    EXPECT_FALSE(vista.PreProcessMessage(activate, result));
    EXPECT_EQ(activate.LParam, -1);
    EXPECT_EQ(result, 1);

    OsMessage deactivate{nullptr, WM_NCACTIVATE, 1, 1234};
    EXPECT_FALSE(vista.PreProcessMessage(deactivate, result));
    EXPECT_EQ(deactivate.LParam, -1);
    EXPECT_EQ(result, 0);

    result = 7;
    OsMessage other{nullptr, WM_SETCURSOR, 1, 2};
    EXPECT_FALSE(vista.PreProcessMessage(other, result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(other.WParam, 1u);
    EXPECT_EQ(other.LParam, 2);
}

// Uses a real window because the Vista hit test reads the window rectangle through the message's
// handle rather than from the message.
TEST(OsSpecificMessages, VistaHitTestReadsTheRealWindowRectangle)
{
    const HWND window = CreateWindowExW(0, L"STATIC", L"hit test", WS_POPUP, 100, 100, 800, 600, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));

    VistaOrLaterSpecific vista;
    LRESULT result = 0;
    // The bottom-right pixel (right-1, bottom-1) is handled, and its result is HTBOTTOMRIGHT.
    OsMessage corner{window, WM_NCHITTEST, 0, PackPoint(r.right - 1, r.bottom - 1)};
    EXPECT_TRUE(vista.PreProcessMessage(corner, result));
    EXPECT_EQ(result, HTBOTTOMRIGHT);

    result = 0;
    OsMessage inside{window, WM_NCHITTEST, 0, PackPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)};
    // The window's centre is not handled, and result stays 0 so the default procedure decides.
    EXPECT_FALSE(vista.PreProcessMessage(inside, result));
    EXPECT_EQ(result, 0);
    DestroyWindow(window);
}

TEST(OsSpecificEffects, LinkOnVistaUnchangedOnXp)
{
    VistaOrLaterSpecific vista;
    WinXPSpecific xp;
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // XP runs first, so the Vista check starts from the untouched copy-and-move value and shows
    // Vista replacing it with link alone.
    xp.AdjustDropEffect(effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE));
    vista.AdjustDropEffect(effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
}

TEST(OsSpecificMessages, XpLeavesEveryMessageToTheDefault)
{
    WinXPSpecific xp;
    // Each message carries a valid NCCALCSIZE_PARAMS pointer, so XP could read lParam safely for
    // any of them; the test checks that XP reads and changes nothing.
    for (UINT msg : {WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT, WM_NCACTIVATE}) {
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = RECT{10, 30, 810, 630};
        OsMessage message{nullptr, msg, TRUE, reinterpret_cast<LPARAM>(&params)};
        LRESULT result = 9;
        EXPECT_FALSE(xp.PreProcessMessage(message, result));
        xp.PostProcessMessage(message, result);
        EXPECT_EQ(result, 9);
        EXPECT_EQ(message.LParam, reinterpret_cast<LPARAM>(&params));
        EXPECT_EQ(params.rgrc[0].left, 10);
    }
}

struct VersionCase
{
    DWORD Platform, Major, Minor;
    OsStrategyKind Expected;
};

// Only the NT platform is chosen: 5.0 and below give None, 5.1 and 5.2 give WinXP, and 6.0 and
// above give VistaOrLater. The 9x platform gives None even at major version 6.
TEST(OsSpecificChoice, ByVersion)
{
    const std::vector<VersionCase> cases = {
        {VER_PLATFORM_WIN32_NT, 5, 0, OsStrategyKind::None}, // Windows 2000
        {VER_PLATFORM_WIN32_NT, 5, 1, OsStrategyKind::WinXP},
        {VER_PLATFORM_WIN32_NT, 5, 2, OsStrategyKind::WinXP}, // Server 2003
        {VER_PLATFORM_WIN32_NT, 6, 0, OsStrategyKind::VistaOrLater},
        {VER_PLATFORM_WIN32_NT, 6, 1, OsStrategyKind::VistaOrLater},
        {VER_PLATFORM_WIN32_NT, 10, 0, OsStrategyKind::VistaOrLater},
        {VER_PLATFORM_WIN32_NT, 4, 0, OsStrategyKind::None},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, OsStrategyKind::None}, // the 9x family
        {VER_PLATFORM_WIN32_WINDOWS, 6, 0, OsStrategyKind::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Platform) + ":" + std::to_string(c.Major) + "." +
                     std::to_string(c.Minor));
        EXPECT_EQ(ChooseOsStrategy(OsVersion{c.Platform, c.Major, c.Minor}), c.Expected);
    }

    WinXPSpecific xp;
    VistaOrLaterSpecific vista;
    // SelectOsSpecific returns the address of the passed object that matches the kind, and nullptr
    // for None.
    EXPECT_EQ(SelectOsSpecific(OsStrategyKind::WinXP, xp, vista), &xp);
    EXPECT_EQ(SelectOsSpecific(OsStrategyKind::VistaOrLater, xp, vista), &vista);
    EXPECT_EQ(SelectOsSpecific(OsStrategyKind::None, xp, vista), nullptr);
}

TEST(OsSpecificChoice, TheRunningSystemUsesVistaOrLater)
{
    // Depends on the test machine running NT 6.0 or later.
    EXPECT_EQ(ChooseOsStrategy(CurrentOsVersion()), OsStrategyKind::VistaOrLater);
}

// Records what the default processing was given, and answers with a fixed result.
struct DefaultProcRecorder
{
    int Calls = 0;
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Answer = 0;
    // When set, the default procedure checks that rgrc[0] is still untouched, which proves the
    // strategy's adjustment comes after the default and not before.
    NCCALCSIZE_PARAMS* Params = nullptr; // checked when the default runs

    // Counts calls, keeps only the last call's arguments, and returns the fixed Answer.
    LRESULT operator()(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        ++Calls;
        Msg = msg;
        WParam = wParam;
        LParam = lParam;
        if (Params != nullptr) {
            EXPECT_EQ(Params->rgrc[0].left, 10) << "the strategy must adjust after the default";
        }
        return Answer;
    }
};

TEST(OsSpecificRouting, NullStrategyGivesTheDefaultOnly)
{
    DefaultProcRecorder recorder;
    recorder.Answer = 42;
    // boost::ref passes this recorder by reference, so the recorded calls land in the local object
    // rather than in a copy.
    const LRESULT result = RouteStrategyMessage(nullptr, nullptr, WM_NCACTIVATE, 0, 77, boost::ref(recorder));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(recorder.Calls, 1);
    EXPECT_EQ(recorder.LParam, 77);
}

TEST(OsSpecificRouting, VistaRunsAroundTheDefault)
{
    VistaOrLaterSpecific vista;

    DefaultProcRecorder paint;
    // Vista handles WM_NCPAINT before the default, so the default is never called and the routed
    // result is 0.
    EXPECT_EQ(RouteStrategyMessage(&vista, nullptr, WM_NCPAINT, 1, 0, boost::ref(paint)), 0);
    EXPECT_EQ(paint.Calls, 0) << "the frame is never painted";

    DefaultProcRecorder activate;
    activate.Answer = 1;
    // The routed result is the default's Answer, because Vista does not handle WM_NCACTIVATE and
    // only rewrites its lParam before the default runs.
    EXPECT_EQ(RouteStrategyMessage(&vista, nullptr, WM_NCACTIVATE, 0, 0, boost::ref(activate)), 1);
    EXPECT_EQ(activate.Calls, 1);
    EXPECT_EQ(activate.LParam, -1) << "the default sees the changed lParam";

    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = RECT{10, 30, 810, 630};
    DefaultProcRecorder calc;
    calc.Params = &params;
    RouteStrategyMessage(&vista, nullptr, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params),
                         boost::ref(calc));
    EXPECT_EQ(calc.Calls, 1);
    const int f = GetSystemMetrics(SM_CXFRAME) - 1;
    EXPECT_EQ(params.rgrc[0].left, 10 - f);
    // 31 - f is the original top 30 moved out by f and back by one pixel.
    EXPECT_EQ(params.rgrc[0].top, 31 - f);

    // Only the messages a strategy acts on are routed; WM_NCHITTEST and WM_NCCALCSIZE are,
    // WM_NCMOUSEMOVE and WM_PAINT are not.
    EXPECT_TRUE(IsStrategyMessage(WM_NCHITTEST));
    EXPECT_TRUE(IsStrategyMessage(WM_NCCALCSIZE));
    EXPECT_FALSE(IsStrategyMessage(WM_NCMOUSEMOVE));
    EXPECT_FALSE(IsStrategyMessage(WM_PAINT));
}
}

namespace {
// The split pre and post functions take wParam, lParam and result by reference, so a caller with
// its own hook sees what the strategy changed.
TEST(OsSpecificRouting, HookHalvesHandBackTheChangedValues)
{
    VistaOrLaterSpecific vista;
    WPARAM wParam = 1;
    LPARAM lParam = 99;
    LRESULT result = 0;
    // WM_NCACTIVATE is not handled, but lParam comes back as -1 and wParam is unchanged.
    EXPECT_FALSE(PreProcessStrategyMessage(&vista, nullptr, WM_NCACTIVATE, wParam, lParam, result));
    EXPECT_EQ(lParam, -1);
    EXPECT_EQ(wParam, 1u);

    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = RECT{10, 30, 810, 630};
    wParam = TRUE;
    lParam = reinterpret_cast<LPARAM>(&params);
    result = 0;
    PostProcessStrategyMessage(&vista, nullptr, WM_NCCALCSIZE, wParam, lParam, result);
    // Post-processing WM_NCCALCSIZE grows the right edge by the system frame width less one pixel.
    EXPECT_EQ(params.rgrc[0].right, 810 + GetSystemMetrics(SM_CXFRAME) - 1);

    // Without a strategy nothing is handled and nothing changes.
    wParam = 0;
    // Non-zero values make any write by the null-strategy path visible.
    lParam = 5;
    result = 3;
    EXPECT_FALSE(PreProcessStrategyMessage(nullptr, nullptr, WM_NCPAINT, wParam, lParam, result));
    PostProcessStrategyMessage(nullptr, nullptr, WM_NCPAINT, wParam, lParam, result);
    EXPECT_EQ(lParam, 5);
    EXPECT_EQ(result, 3);
}
}
