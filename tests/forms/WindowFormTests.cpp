// Forms driven by real pointer input and by messages: event order, enter/leave, closing,
// the message loop, exceptions in handlers, message hooks and painting.

#include "WindowTestSupport.h"

#include "forms/Application.h"
#include "forms/Dpi.h"
#include "forms/Exception.h"
#include "forms/Form.h"
#include "forms/Screen.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include <stdexcept>
#include <string>
#include <vector>

using namespace FormsTest;
using boost::placeholders::_1;

namespace {

// Each test starts from an initialized application whose reported exceptions land in mErrors, with
// the pointer parked at (5, 5), outside the test forms placed at (100, 100) and beyond, so no
// stray enter is recorded before a test moves the pointer.
class WindowFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        // Exceptions that the application reports from handlers are kept here, in order, for the
        // tests that throw from a handler.
        Forms::Application::Instance().OnException = [this](const std::wstring& m) { mErrors.push_back(m); };
        MoveMouseTo(5, 5);
    }
    void TearDown() override
    {
        // The handler installed in SetUp captures this fixture, so it is detached before the
        // fixture goes; the short pump then drains messages left by destroying the forms, so they
        // don't reach the next test.
        Forms::Application::Instance().DestroyForms();
        Forms::Application::Instance().OnException = {};
        PumpFor(20);
    }

    // Records every pointer event of a form as text.
    void Record(Forms::Control& c)
    {
        // The left button gives "down"/"up" and any other button "rdown"/"rup", each with the
        // client coordinates the event carries.
        c.OnMouseDown = [this](Forms::Control&, Forms::MouseButton b, Forms::ShiftState, int x, int y) {
            mEvents.push_back(std::string(b == Forms::MouseButton::Left ? "down" : "rdown") + "(" +
                              std::to_string(x) + "," + std::to_string(y) + ")");
        };
        c.OnMouseUp = [this](Forms::Control&, Forms::MouseButton b, Forms::ShiftState, int x, int y) {
            mEvents.push_back(std::string(b == Forms::MouseButton::Left ? "up" : "rup") + "(" +
                              std::to_string(x) + "," + std::to_string(y) + ")");
        };
        c.OnClick = [this](Forms::Control&) { mEvents.push_back("click"); };
        c.OnMouseEnter = [this](Forms::Control&) { mEvents.push_back("enter"); };
        c.OnMouseLeave = [this](Forms::Control&) { mEvents.push_back("leave"); };
    }

    // Pointer events in arrival order, as text written by Record.
    std::vector<std::string> mEvents;
    std::vector<std::wstring> mErrors;
};

TEST_F(WindowFormTest, ClickComesOnReleaseBeforeMouseUp)
{
    TestForm form(100, 100, 200, 150);
    Record(form);
    form.Show();
    PumpFor(100);

    // Screen (150, 160) minus the form's origin (100, 100) gives client (50, 60); moving onto the
    // form also fires enter before the press.
    MoveMouseTo(150, 160);
    LeftDown();
    LeftUp();
    // Waiting for four events, not for a fixed time, covers enter, down, click and up however
    // slowly the input arrives.
    ASSERT_TRUE(PumpUntil([this] { return mEvents.size() >= 4; }));

    // Click comes between down and up: it fires on the release, before OnMouseUp.
    std::vector<std::string> expected{"enter", "down(50,60)", "click", "up(50,60)"};
    EXPECT_EQ(expected, mEvents);
}

TEST_F(WindowFormTest, ReleaseOutsideTheFormIsNoClickButStillAMouseUp)
{
    TestForm form(100, 100, 200, 150);
    Record(form);
    form.Show();
    PumpFor(100);

    // Screen (110, 110) is client (10, 10), so the press lands inside the form.
    MoveMouseTo(110, 110);
    LeftDown();
    // The form keeps the pointer while the button is down: the release to the left and
    // above comes with negative client coordinates.
    MoveMouseTo(90, 95);
    // The release at screen (90, 95) is client (90 - 100, 95 - 100) = (-10, -5).
    LeftUp();
    // rfind with position 0 is a prefix test: any entry starting "up(" ends the wait.
    ASSERT_TRUE(PumpUntil([this] {
        for (auto& e : mEvents) {
            if (e.rfind("up(", 0) == 0)
                return true;
        }
        return false;
    }));

    EXPECT_EQ(std::count(mEvents.begin(), mEvents.end(), "click"), 0);
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "up(-10,-5)"), mEvents.end());
}

TEST_F(WindowFormTest, PointerEnteringAndLeavingFiresEnterThenLeaveOnce)
{
    TestForm form(100, 100, 200, 150);
    Record(form);
    form.Show();
    PumpFor(100);

    // Three moves stay inside the form, and the fourth leaves it.
    MoveMouseTo(150, 150);
    MoveMouseTo(160, 150);
    MoveMouseTo(170, 155);
    MoveMouseTo(400, 400);
    ASSERT_TRUE(PumpUntil([this] { return mEvents.size() >= 2; }));
    // The extra pump gives late or repeated enter and leave events time to arrive, so the exact
    // comparison below proves each one fired only once.
    PumpFor(100);

    std::vector<std::string> expected{"enter", "leave"};
    EXPECT_EQ(expected, mEvents);
}

TEST_F(WindowFormTest, RightButtonDoesNotClickAndAsksForTheContextMenuAtTheClientPoint)
{
    TestForm form(100, 100, 200, 150);
    Record(form);
    std::vector<POINT> popups;
    // Marking the popup handled keeps the request from going further; the point it receives is in
    // client coordinates.
    form.OnContextPopup = [&](Forms::Control&, POINT p, bool& handled) {
        popups.push_back(p);
        handled = true;
    };
    form.Show();
    PumpFor(100);

    MoveMouseTo(130, 140);
    RightDown();
    RightUp();
    ASSERT_TRUE(PumpUntil([&] { return !popups.empty(); }));

    // Screen (130, 140) minus the origin (100, 100) is client (30, 40).
    EXPECT_EQ(30, popups[0].x);
    EXPECT_EQ(40, popups[0].y);
    EXPECT_EQ(std::count(mEvents.begin(), mEvents.end(), "click"), 0);
}

TEST_F(WindowFormTest, CloseQueryCanRefuseAndOtherwiseTheFormHidesAfterOnClose)
{
    TestForm form(100, 100, 200, 150);
    bool allow = false;
    std::vector<std::string> calls;
    form.OnCloseQuery = [&](Forms::Control&, bool& canClose) {
        calls.push_back("query");
        canClose = allow;
    };
    form.OnClose = [&](Forms::Control&, Forms::CloseAction&) { calls.push_back("close"); };
    form.Show();

    ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    // SendMessageW returns only after the close has been handled, so visibility can be checked at
    // once; here the query refused.
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(::IsWindowVisible(form.Handle()));
    EXPECT_EQ(std::vector<std::string>{"query"}, calls);

    allow = true;
    ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(::IsWindowVisible(form.Handle()));
    // The second close runs the query again, then OnClose, and only after that is the form hidden.
    EXPECT_EQ((std::vector<std::string>{"query", "query", "close"}), calls);
}

TEST_F(WindowFormTest, CloseActionNoneKeepsTheFormShown)
{
    TestForm form(100, 100, 200, 150);
    form.OnClose = [&form](Forms::Control& sender, Forms::CloseAction& action) {
        EXPECT_EQ(&form, &sender);
        // CloseAction::None in OnClose keeps the form shown even though nothing refused the close
        // query.
        action = Forms::CloseAction::None;
    };
    form.Show();
    form.Close();
    EXPECT_TRUE(::IsWindowVisible(form.Handle()));
}

// Creation order, OnCreate/OnShow timing and the loop ending with the main form.
class OrderedForm : public TestForm
{
public:
    // Each form sits at top 100 with a size of 100 by 80 at the given left, and writes its name
    // with each event into the shared log.
    OrderedForm(std::vector<std::string>& log, std::string name, int left)
        : TestForm(left, 100, 100, 80)
        , mLog(log)
        , mName(std::move(name))
    {
        OnCreate = [this](Forms::Control&) { mLog.push_back(mName + ".create"); };
        OnShow = [this](Forms::Control&) { mLog.push_back(mName + ".show"); };
        // canClose is left as given, so this handler only logs; in the test both forms go on to
        // close.
        OnCloseQuery = [this](Forms::Control&, bool&) { mLog.push_back(mName + ".closequery"); };
        OnDestroy = [this](Forms::Control&) { mLog.push_back(mName + ".destroy"); };
    }
    // Only a reference is held: the log must outlive the form, so the test destroys its forms
    // before its local log goes out of scope.
    std::vector<std::string>& mLog;
    std::string mName;
};

TEST_F(WindowFormTest, FirstCreatedFormIsMainAndClosingItEndsTheLoopWhileOtherFormsDoNot)
{
    auto& app = Forms::Application::Instance();
    std::vector<std::string> log;
    // The create event fires inside CreateForm, and the first form created becomes the main form.
    auto& main = app.CreateForm<OrderedForm>(log, "main", 100);
    auto& second = app.CreateForm<OrderedForm>(log, "second", 300);
    EXPECT_EQ(&main, app.MainForm());
    EXPECT_EQ((std::vector<std::string>{"main.create", "second.create"}), log);

    second.Show();
    // Closing the second form first must not end the loop; the main form closes later.
    ::PostMessageW(second.Handle(), WM_CLOSE, 0, 0);
    ::SetTimer(main.Handle(), 77, 200, nullptr);
    bool timerSeen = false;
    // Only timer 77 is taken as handled: the hook kills it so it fires once, then posts a close to
    // the main form; any other timer falls through to default processing.
    main.HookMessage(WM_TIMER, [&](Forms::Message& m) {
        if (m.WParam == 77) {
            ::KillTimer(m.Window, 77);
            timerSeen = true;
            log.push_back("timer");
            ::PostMessageW(m.Window, WM_CLOSE, 0, 0);
            return true;
        }
        return false;
    });
    // A watchdog ends the loop if closing the main form fails to.
    UINT_PTR watchdog = ::SetTimer(nullptr, 0, 5000, nullptr);

    // Run blocks until the loop ends; the close posted to the second form and the timer are both
    // handled inside it.
    app.Run();

    ::KillTimer(nullptr, watchdog);
    EXPECT_TRUE(timerSeen);
    EXPECT_TRUE(app.Terminated());
    // The expected log puts main.show after second.show, at Run; the second form's close query
    // comes before the timer, and the loop keeps going until the main form's query.
    std::vector<std::string> expected{"main.create",       "second.create", "second.show",    "main.show",
                                      "second.closequery", "timer",         "main.closequery"};
    EXPECT_EQ(expected, log);

    log.clear();
    app.DestroyForms();
    // Forms are destroyed in reverse order of creation, and afterwards no main form is left.
    EXPECT_EQ((std::vector<std::string>{"second.destroy", "main.destroy"}), log);
    EXPECT_EQ(nullptr, app.MainForm());
}

TEST_F(WindowFormTest, ExceptionInAHandlerIsReportedAndTheNextMessageStillRuns)
{
    TestForm form(100, 100, 200, 150);
    int clicks = 0;
    form.OnClick = [&](Forms::Control&) {
        ++clicks;
        if (clicks == 1) {
            throw Forms::Exception(L"Kaputt \u4e2d\u6587");
        }
        throw std::runtime_error("plain");
    };
    form.Show();
    PumpFor(50);
    // Posting raw button messages needs no real pointer, so the form's place on screen plays no
    // part.
    for (int i = 0; i < 2; ++i) {
        ::PostMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        ::PostMessageW(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    }
    ASSERT_TRUE(PumpUntil([&] { return mErrors.size() >= 2; }));
    // Two clicks show that the second message was still dispatched after the first handler threw.
    EXPECT_EQ(2, clicks);
    // The wide message of Forms::Exception, escapes included, arrives unchanged; the narrow text
    // of std::runtime_error arrives as the wide L"plain".
    EXPECT_EQ(L"Kaputt \u4e2d\u6587", mErrors[0]);
    EXPECT_EQ(L"plain", mErrors[1]);
}

TEST_F(WindowFormTest, APaintHandlerThatThrowsIsReportedOnceAndThePaintStillEnds)
{
    // The same checks run once painting straight to the window and once double buffered.
    for (bool buffered : {false, true}) {
        SCOPED_TRACE(buffered);
        mErrors.clear();
        TestForm form(100, 100, 200, 150);
        form.SetDoubleBuffered(buffered);
        int paints = 0;
        form.OnPaint = [&](Forms::Control&) {
            ++paints;
            throw std::runtime_error("paint failed");
        };
        form.Show(); // paints once at once
        // Show paints synchronously, so the first throwing paint has already run and been reported
        // by this point.
        EXPECT_EQ(1, paints);
        form.Invalidate();
        PumpFor(200);
        // Had the paint not ended, the window would be painted over and over.
        EXPECT_EQ(2u, mErrors.size());
        EXPECT_EQ(2, paints);
        RECT update;
        // No update region is left, so the throwing paint still validated the window.
        EXPECT_FALSE(::GetUpdateRect(form.Handle(), &update, FALSE));
    }
}

TEST_F(WindowFormTest, MessageHooksRunBeforeAndAfterDefaultProcessing)
{
    TestForm form(100, 100, 200, 150);
    form.Show();
    HWND h = form.Handle();
    std::vector<std::string> seen;

    // Before: the changed lParam reaches the default hit test; after: the result changes.
    form.HookMessage(
        WM_NCHITTEST,
        [&](Forms::Message& m) {
            seen.push_back("before");
            // Screen (150, 150) lies inside the form, which spans 100 to 300 across and 100 to 250
            // down.
            m.LParam = MAKELPARAM(150, 150); // inside the window
            return false;
        },
        [&](Forms::Message& m) {
            seen.push_back(m.Result == HTCLIENT ? "after:client" : "after:other");
            m.Result = HTBOTTOMRIGHT;
        });
    // The point (5, 5) is outside the form, so the after hook seeing HTCLIENT proves the default
    // hit test used the lParam changed by the before hook.
    LRESULT r = ::SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(5, 5)); // outside the window
    EXPECT_EQ(HTBOTTOMRIGHT, r);
    EXPECT_EQ((std::vector<std::string>{"before", "after:client"}), seen);

    // A before hook that reports the message handled stops it: no close query runs.
    bool queried = false;
    form.OnCloseQuery = [&](Forms::Control&, bool&) { queried = true; };
    // Returning true skips default processing, and m.Result becomes the value SendMessageW
    // returns.
    form.HookMessage(WM_CLOSE, [](Forms::Message& m) {
        m.Result = 0;
        return true;
    });
    ::SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(queried);
    EXPECT_TRUE(::IsWindowVisible(h));
}

TEST_F(WindowFormTest, ADpiChangeReachesItsHandlerOrElseTheFormTakesTheSuggestedBounds)
{
    TestForm form(100, 100, 200, 150);
    form.Show();
    EXPECT_EQ(Forms::SystemDpi(), form.Dpi());

    // This rectangle is 300 wide (420 - 120) and 225 high (335 - 110).
    RECT suggested{120, 110, 420, 335};
    std::vector<std::string> seen;
    form.OnDpiChanged = [&](Forms::Control&, int dpi, const RECT& r) {
        seen.push_back(std::to_string(dpi) + ":" + std::to_string(r.left) + "," + std::to_string(r.top) +
                       "," + std::to_string(r.right) + "," + std::to_string(r.bottom));
    };
    ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ((std::vector<std::string>{"144:120,110,420,335"}), seen);
    RECT bounds{};
    ::GetWindowRect(form.Handle(), &bounds);
    EXPECT_EQ(100, bounds.left) << "the handler decides where the form goes";

    // With no handler, the form takes the suggested rectangle: left 120, top 110, and a size of
    // 300 by 225.
    form.OnDpiChanged = {};
    ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    ::GetWindowRect(form.Handle(), &bounds);
    EXPECT_EQ(120, bounds.left);
    EXPECT_EQ(110, bounds.top);
    EXPECT_EQ(300, bounds.right - bounds.left);
    EXPECT_EQ(225, bounds.bottom - bounds.top);
}

TEST_F(WindowFormTest, KeysAndTypedCharactersReachTheirEventsWithTheModifiersHeld)
{
    TestForm form(100, 100, 200, 150);
    form.Show();
    ::SetForegroundWindow(form.Handle());
    ::SetFocus(form.Handle());
    PumpFor(30);
    ASSERT_EQ(form.Handle(), ::GetFocus());
    std::vector<std::string> seen;
    form.OnKeyDown = [&](Forms::Control&, UINT key, Forms::ShiftState shift, bool& handled) {
        seen.push_back("down " + std::to_string(key) + (shift.Ctrl ? " ctrl" : "") +
                       (shift.Shift ? " shift" : ""));
        // Only Z is reported as handled; A and B go on unhandled.
        handled = key == 'Z';
    };
    // Key downs are recorded as virtual-key codes and characters as code points: A is 65 and types
    // 97, Ctrl is 17, Z is 90, Shift is 16, and B is 66 and types 66 with Shift held. Key releases
    // are not recorded.
    form.OnKeyPress = [&](Forms::Control&, wchar_t c, bool&) { seen.push_back("char " + std::to_string(c)); };

    PressChord({'A'});
    PressChord({VK_CONTROL, 'Z'});
    PressChord({VK_SHIFT, 'B'});
    PumpFor(50);
    // The message loop translates keys into characters before the window sees them: Ctrl+Z
    // still types its control character (26), which a handler of text skips.
    const std::vector<std::string> expected = {"down 65", "char 97",       "down 17 ctrl",  "down 90 ctrl",
                                               "char 26", "down 16 shift", "down 66 shift", "char 66"};
    EXPECT_EQ(expected, seen);
}

TEST_F(WindowFormTest, ClientSizeIsTheDesignSizeWhateverTheBorder)
{
    struct Case
    {
        Forms::BorderStyle Border;
        bool FrameAdded;
    };
    for (Case c : {Case{Forms::BorderStyle::None, false}, Case{Forms::BorderStyle::Sizable, true},
                   Case{Forms::BorderStyle::Dialog, true}}) {
        SCOPED_TRACE(static_cast<int>(c.Border));
        // A plain Form, not a TestForm, keeps the border under test; after AfterConstruction it
        // has a window handle without being shown.
        Forms::Form form;
        form.SetBorderStyle(c.Border);
        form.SetClientSize(240, 77);
        form.AfterConstruction();
        EXPECT_EQ(240, form.ClientWidth());
        EXPECT_EQ(77, form.ClientHeight());
        // Only the borderless case has Width equal to the client width of 240; Sizable and Dialog
        // add their frame.
        EXPECT_EQ(c.FrameAdded, form.Width() > 240);
        RECT r;
        ::GetWindowRect(form.Handle(), &r);
        // Width and Height match the real window rectangle.
        EXPECT_EQ(r.right - r.left, form.Width());
        EXPECT_EQ(r.bottom - r.top, form.Height());
    }
}

TEST_F(WindowFormTest, BoundsFollowTheWindowAndResizeFiresOnResize)
{
    TestForm form(100, 100, 200, 150);
    int resized = 0;
    form.OnResize = [&](Forms::Control&) { ++resized; };
    form.Show();
    resized = 0;
    // Moving without resizing fires no OnResize, and a negative top is kept as given.
    form.SetTop(-72);
    EXPECT_EQ(0, resized);
    EXPECT_EQ(-72, form.Top());
    // SetBounds changes the size, so exactly one OnResize fires.
    form.SetBounds(10, 20, 300, 100);
    EXPECT_EQ(1, resized);
    RECT r;
    ::GetWindowRect(form.Handle(), &r);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(20, r.top);
    // TestForm is borderless, so the client width equals the window width of 300.
    EXPECT_EQ(300, form.ClientWidth());
    // Client (5, 6) plus the origin (10, 20) gives screen (15, 26).
    POINT p = form.ClientToScreen(POINT{5, 6});
    EXPECT_EQ(15, p.x);
    EXPECT_EQ(26, p.y);
    // Screen (5, 6) minus the origin (10, 20) gives client (-5, -14).
    p = form.ScreenToClient(POINT{5, 6});
    EXPECT_EQ(-5, p.x);
    EXPECT_EQ(-14, p.y);
}

TEST_F(WindowFormTest, StyleAndAlphaPropertiesReachTheWindow)
{
    TestForm form(100, 100, 100, 77);
    form.SetAlphaBlend(true);
    form.SetAlphaBlendValue(180);
    form.SetFormStyle(Forms::FormStyle::StayOnTop);
    form.Show();
    HWND h = form.Handle();
    EXPECT_NE(0, ::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(h, nullptr, &alpha, &flags));
    EXPECT_EQ(180, alpha);
    // At 255 the layered attributes are still readable, so a fully opaque value keeps the window
    // layered.
    form.SetAlphaBlendValue(255);
    ASSERT_TRUE(::GetLayeredWindowAttributes(h, nullptr, &alpha, &flags));
    EXPECT_EQ(255, alpha);
    form.SetFormStyle(Forms::FormStyle::Normal);
    // Returning to Normal clears the topmost flag again.
    EXPECT_EQ(0, ::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// Paints the form into a 32-bit DIB section and returns the pixel at (x, y).
COLORREF PaintedPixel(Forms::Form& form, int x, int y, COLORREF prefill)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = form.ClientWidth();
    // A negative height makes the DIB top-down, so y counts from the top, as client coordinates
    // do.
    bi.bmiHeader.biHeight = -form.ClientHeight();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT all{0, 0, form.ClientWidth(), form.ClientHeight()};
    // The prefill colour shows wherever the form paints nothing.
    HBRUSH b = ::CreateSolidBrush(prefill);
    ::FillRect(dc, &all, b);
    ::DeleteObject(b);
    ::SendMessageW(form.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ::GdiFlush();
    COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return c;
}

TEST_F(WindowFormTest, BufferedPaintErasesWithTheColourUnlessAHookTakesTheEraseAndThenRunsOnPaint)
{
    TestForm form(100, 100, 60, 40);
    form.SetColor(Forms::Colors::Yellow);
    form.SetDoubleBuffered(true);
    form.OnPaint = [&](Forms::Control&) {
        RECT r{0, 0, 10, 10};
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
        ::FillRect(form.PaintDC(), &r, red);
        ::DeleteObject(red);
    };
    form.Show();

    // (5, 5) lies in the 10 by 10 red square drawn by OnPaint.
    EXPECT_EQ(RGB(255, 0, 0), PaintedPixel(form, 5, 5, RGB(0, 0, 255)));
    // (30, 30) lies outside the square, so it shows the erase in the form's yellow colour.
    EXPECT_EQ(RGB(255, 255, 0), PaintedPixel(form, 30, 30, RGB(0, 0, 255)));

    // A window that paints everything itself swallows the erase.
    form.HookMessage(WM_ERASEBKGND, [](Forms::Message& m) {
        m.Result = 1;
        return true;
    });
    EXPECT_EQ(RGB(255, 0, 0), PaintedPixel(form, 5, 5, RGB(0, 0, 255)));
    // With the erase taken by the hook, OnPaint still draws red, but the rest keeps the blue
    // prefill.
    EXPECT_EQ(RGB(0, 0, 255), PaintedPixel(form, 30, 30, RGB(0, 0, 255)));
}

TEST(WindowScreenTest, MonitorsCoverThePrimaryScreenAndBadIndexesThrow)
{
    auto monitors = Forms::Screen::Monitors();
    ASSERT_EQ(static_cast<int>(monitors.size()), Forms::Screen::MonitorCount());
    ASSERT_GE(monitors.size(), 1u);
    int primaries = 0;
    for (auto& m : monitors) {
        if (m.Primary) {
            ++primaries;
            // The primary monitor sits at the origin with the size that Screen reports.
            EXPECT_EQ(0, m.Left());
            EXPECT_EQ(0, m.Top());
            EXPECT_EQ(Forms::Screen::Width(), m.Width());
            EXPECT_EQ(Forms::Screen::Height(), m.Height());
        }
    }
    EXPECT_EQ(1, primaries);
    RECT work = Forms::Screen::WorkAreaRect();
    EXPECT_GT(work.right - work.left, 0);
    EXPECT_LE(work.right - work.left, Forms::Screen::Width());
    EXPECT_LE(work.bottom - work.top, Forms::Screen::Height());
    // An index equal to the monitor count is one past the end; it throws, as does -1.
    EXPECT_THROW(Forms::Screen::MonitorAt(static_cast<int>(monitors.size())), std::out_of_range);
    EXPECT_THROW(Forms::Screen::MonitorAt(-1), std::out_of_range);
}

TEST(WindowApplicationTest, ExeNameIsTheRunningProgramAndTitleItsBareName)
{
    auto& app = Forms::Application::Instance();
    std::wstring exe = app.ExeName();
    ASSERT_GT(exe.size(), 4u);
    EXPECT_EQ(L".exe", exe.substr(exe.size() - 4));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(exe.c_str()));
    // The title is the file name of the executable without its folder or extension.
    EXPECT_EQ(L"tests_forms", app.Title());
}

} // namespace
