// The application object's services: hints, the activation events, the error box, the
// positioned message box and clipboard text.

#include "WindowTestSupport.h"

#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "forms/Exception.h"
#include "forms/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

using namespace FormsTest;

namespace {

// Fixture for tests of the process-wide application object. Each test starts from an initialised
// application and ends with the hint hidden, both activation handlers cleared and no more message
// hooks than it found.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Initialize comes first so the baseline is counted on a ready application; hooks present
        // before the test do not count against it.
        Forms::Application::Instance().Initialize();
        mHooksAtStart = Forms::Application::Instance().MessageHookCount();
    }
    void TearDown() override
    {
        auto& app = Forms::Application::Instance();
        app.HideHint();
        // Cleared so that no later activation change calls a lambda whose captured locals have
        // already been destroyed.
        app.OnActivate = {};
        app.OnDeactivate = {};
        // Pumping lets messages still queued from the test, such as posted activation messages, be
        // handled now rather than during the next test.
        PumpFor(20);
        // The application outlives the test: a hook left on it, bound to the test's
        // locals, would run on freed memory at the next activation change.
        EXPECT_EQ(mHooksAtStart, app.MessageHookCount()) << "the test left a message hook on the application";
    }

    // Hook count seen at SetUp; TearDown fails the test if the count differs at the end.
    std::size_t mHooksAtStart = 0;
};

// Removes a hook of the application when the scope ends, however the test leaves it.
class ScopedAppHook
{
public:
    explicit ScopedAppHook(Forms::MessageHookId id)
        : mId(id)
    {}
    // The result of UnhookMessage is ignored, so destruction does not depend on whether the hook
    // is still registered.
    ~ScopedAppHook() { Forms::Application::Instance().UnhookMessage(mId); }
    // Not copyable, so each hook id is unhooked by one guard only.
    ScopedAppHook(const ScopedAppHook&) = delete;
    ScopedAppHook& operator=(const ScopedAppHook&) = delete;

private:
    Forms::MessageHookId mId;
};

TEST_F(ApplicationTest, HintShowsTheTextAtThePointAndHides)
{
    auto& app = Forms::Application::Instance();
    app.ActivateHint(POINT{300, 200}, L"C:\\Tools\\Notes.lnk");
    PumpFor(50);
    HWND tip = app.HintWindow();
    ASSERT_NE(nullptr, tip);
    EXPECT_TRUE(::IsWindowVisible(tip));
    EXPECT_EQ(L"C:\\Tools\\Notes.lnk", app.HintText());
    RECT r;
    ::GetWindowRect(tip, &r);
    // Just below the point, never covering it.
    EXPECT_NEAR(300, r.left, 8);
    EXPECT_GT(r.top, 200);
    EXPECT_LT(r.top, 240);

    // The one hint window moves and takes the new text.
    app.ActivateHint(POINT{500, 400}, L"second");
    PumpFor(50);
    EXPECT_EQ(tip, app.HintWindow());
    ::GetWindowRect(tip, &r);
    EXPECT_NEAR(500, r.left, 8);

    app.HideHint();
    PumpFor(50);
    EXPECT_FALSE(::IsWindowVisible(tip));
    // Hiding also clears the text, so HintText is empty rather than the last text shown.
    EXPECT_TRUE(app.HintText().empty());
}

TEST_F(ApplicationTest, HintAtAPointTakesTheHintOfTheFormThere)
{
    auto& app = Forms::Application::Instance();
    TestForm form(100, 100, 200, 150);
    form.Show();
    PumpFor(50);
    // Without text, the hint comes from the form under the screen point; the form covers 150, 150
    // but has no hint yet.
    app.ActivateHint(POINT{150, 150});
    EXPECT_TRUE(app.HintText().empty()); // no hint: nothing shown

    form.SetHint(L"Notes");
    app.ActivateHint(POINT{150, 150});
    EXPECT_EQ(L"Notes", app.HintText());
    EXPECT_TRUE(::IsWindowVisible(app.HintWindow()));
    // An explicit empty text hides the hint even though the form at the point has one.
    app.ActivateHint(POINT{150, 150}, L"");
    EXPECT_FALSE(::IsWindowVisible(app.HintWindow()));
}

// Activating a window of another thread takes the activation away from this one, as
// switching to another program does.
TEST_F(ApplicationTest, LosingActivationFiresOnDeactivateAndAHookCanTakeTheMessage)
{
    auto& app = Forms::Application::Instance();
    TestForm form(100, 100, 200, 150);
    form.Show();
    ::SetForegroundWindow(form.Handle());
    PumpFor(100);
    std::vector<std::string> events;
    app.OnDeactivate = [&] { events.push_back("deactivate"); };
    app.OnActivate = [&] { events.push_back("activate"); };

    // A hook that handles WM_ACTIVATEAPP itself and posts the application messages.
    std::vector<std::string> hooked;
    // Returning true marks the message as handled by the hook; in this test the posted CM_
    // messages are what raise OnActivate and OnDeactivate.
    ScopedAppHook hook(app.HookMessage(WM_ACTIVATEAPP, [&](Forms::Message& m) {
        hooked.push_back(m.WParam ? "app on" : "app off");
        ::PostMessageW(m.Window, m.WParam ? Forms::CM_ACTIVATE : Forms::CM_DEACTIVATE, 0, 0);
        return true;
    }));

    std::atomic<HWND> other{nullptr};
    std::atomic<bool> stop{false};
    // The other window belongs to a thread with its own message loop. The loop keeps that window
    // responsive until stop is set, and the thread then destroys the window it created.
    std::thread thread([&] {
        HWND w = ::CreateWindowExW(0, L"STATIC", L"other program", WS_POPUP | WS_VISIBLE, 600, 400, 100, 50,
                                   nullptr, nullptr, nullptr, nullptr);
        other = w;
        ::SetForegroundWindow(w);
        while (!stop) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::DispatchMessageW(&msg);
            }
            ::Sleep(5);
        }
        ::DestroyWindow(w);
    });
    // PumpUntil runs this thread's messages, through which WM_ACTIVATEAPP and the posted
    // CM_DEACTIVATE arrive; 3000 ms bounds each wait.
    bool deactivated = PumpUntil([&] { return !events.empty(); }, 3000);
    ::SetForegroundWindow(form.Handle());
    bool reactivated = PumpUntil([&] { return events.size() >= 2; }, 3000);
    // Stop and join before any ASSERT: an ASSERT returns from the test, and a std::thread
    // destroyed while still joinable ends the process.
    stop = true;
    thread.join();

    ASSERT_TRUE(deactivated);
    EXPECT_EQ("deactivate", events[0]);
    EXPECT_EQ("app off", hooked.at(0));
    ASSERT_TRUE(reactivated);
    EXPECT_EQ("activate", events[1]);
}

TEST_F(ApplicationTest, AnUnhookedMessageHookSeesNoLaterMessage)
{
    auto& app = Forms::Application::Instance();
    // A private message in the WM_APP range, so only these hooks react to it.
    const UINT probe = WM_APP + 17;
    std::vector<std::string> seen;
    // Not guarded by ScopedAppHook: it is removed by hand below, which also checks UnhookMessage's
    // return values.
    const Forms::MessageHookId first = app.HookMessage(probe, [&](Forms::Message&) {
        seen.push_back("first");
        return false;
    });
    ScopedAppHook second(app.HookMessage(probe, [&](Forms::Message&) {
        seen.push_back("second");
        return false;
    }));
    // A hook that removes itself while it runs sees this message and no later one.
    Forms::MessageHookId self = 0;
    // The lambda captures self by reference, so it reads the id assigned here, not the 0 it held
    // when the lambda was made.
    self = app.HookMessage(probe, [&](Forms::Message&) {
        seen.push_back("self");
        app.UnhookMessage(self);
        return false;
    });
    EXPECT_EQ(mHooksAtStart + 3, app.MessageHookCount());

    ::SendMessageW(app.Handle(), probe, 0, 0);
    // Hooks run in the order they were added.
    EXPECT_EQ((std::vector<std::string>{"first", "second", "self"}), seen);

    seen.clear();
    EXPECT_TRUE(app.UnhookMessage(first));
    EXPECT_FALSE(app.UnhookMessage(first)); // already gone
    // False for self as well, since it removed itself during the first send.
    EXPECT_FALSE(app.UnhookMessage(self));
    ::SendMessageW(app.Handle(), probe, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"second"}), seen);
    // Only second is left; its guard removes it when the test ends, bringing the count back to the
    // baseline TearDown checks.
    EXPECT_EQ(mHooksAtStart + 1, app.MessageHookCount());
}

// Finds the thread's message box (dialog class) once it is shown.
HWND FindMessageBox()
{
    // Walks the calling thread's windows and stops at the first visible one of the standard dialog
    // class. A captureless lambda converts to the callback, and found travels through the LPARAM.
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM data) -> BOOL {
            wchar_t cls[32] = {};
            ::GetClassNameW(w, cls, 32);
            if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(w)) {
                *reinterpret_cast<HWND*>(data) = w;
                // Returning FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring BoxText(HWND box)
{
    // Text longer than 255 characters is cut off; a missing item leaves the zeroed buffer empty.
    wchar_t text[256] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 256);
    return text;
}

TEST_F(ApplicationTest, ShowMessagePosPlacesTheBoxWithOnlyAnOkButton)
{
    RECT boxRect{};
    std::wstring text;
    // Starts true so the check fails if the timer never found the box.
    bool hasCancel = true;
    Forms::Timer closer;
    closer.SetInterval(150);
    // ShowMessagePos is modal, so the timer fires inside its message loop. It polls every 150 ms
    // until the box exists, then records it, disables itself and presses OK, which lets
    // ShowMessagePos return.
    closer.OnTimer = [&](Forms::Timer& t) {
        HWND box = FindMessageBox();
        if (box == nullptr) {
            return;
        }
        t.SetEnabled(false);
        ::GetWindowRect(box, &boxRect);
        text = BoxText(box);
        hasCancel = ::GetDlgItem(box, IDCANCEL) != nullptr && ::IsWindowVisible(::GetDlgItem(box, IDCANCEL));
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    };
    Forms::ShowMessagePos(L"Hidden text", 120, 90);
    EXPECT_EQ(L"Hidden text", text);
    EXPECT_EQ(120, boxRect.left);
    EXPECT_EQ(90, boxRect.top);
    EXPECT_FALSE(hasCancel);

    // A point near the screen's corner keeps the whole box on the screen.
    closer.SetEnabled(true);
    // A point far past a usual screen; the box is expected to be moved back so it lies entirely on
    // the primary screen.
    Forms::ShowMessagePos(L"corner", 5000, 5000);
    EXPECT_LE(boxRect.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(boxRect.bottom, ::GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(boxRect.left, 0);
}

TEST_F(ApplicationTest, UnhandledHandlerExceptionShowsAnErrorBoxWithItsMessage)
{
    auto& app = Forms::Application::Instance();
    // With no OnException handler, the error box is expected from the application itself.
    app.OnException = {};
    TestForm form(100, 100, 200, 150);
    form.OnClick = [](Forms::Control&) { throw Forms::Exception(L"Resource \"PngTop\" is corrupt"); };
    form.Show();
    std::wstring shown;
    Forms::Timer closer;
    closer.SetInterval(100);
    closer.OnTimer = [&](Forms::Timer& t) {
        if (HWND box = FindMessageBox()) {
            t.SetEnabled(false);
            shown = BoxText(box);
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    };
    ::PostMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The posted button down and up at client point 5, 5 make a click. The throw from OnClick then
    // surfaces as the error box, which the timer reads and closes.
    EXPECT_TRUE(PumpUntil([&] { return !shown.empty(); }, 4000));
    EXPECT_EQ(L"Resource \"PngTop\" is corrupt", shown);
}

TEST_F(ApplicationTest, ClipboardTextRoundTripsIncludingChinese)
{
    // Mixes ASCII with two non-ASCII characters.
    const std::wstring text = L"support@example.com \u4e2d\u6587";
    ASSERT_TRUE(Forms::Clipboard::SetText(text));
    auto back = Forms::Clipboard::GetText();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(text, *back);
    ASSERT_TRUE(Forms::Clipboard::SetText(L""));
    // Setting empty text still leaves a value; value_or tells an empty result apart from none.
    EXPECT_EQ(L"", Forms::Clipboard::GetText().value_or(L"missing"));
}

TEST_F(ApplicationTest, ColorDialogStartsFromTheColourAndKeepsItWhenConfirmed)
{
    Forms::ColorDialog dialog;
    dialog.Color = RGB(12, 34, 56);
    Forms::Timer closer;
    closer.SetInterval(150);
    // The colour dialog also has the standard dialog class, so FindMessageBox finds it too.
    closer.OnTimer = [&](Forms::Timer& t) {
        if (HWND box = FindMessageBox()) {
            t.SetEnabled(false);
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    };
    // Confirming without a change keeps the colour the dialog started from.
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(RGB(12, 34, 56), dialog.Color);

    closer.OnTimer = [&](Forms::Timer& t) {
        if (HWND box = FindMessageBox()) {
            t.SetEnabled(false);
            ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        }
    };
    closer.SetEnabled(true);
    // A different colour from before, so an unchanged value after Cancel cannot be left over from
    // the first run.
    dialog.Color = RGB(1, 2, 3);
    EXPECT_FALSE(dialog.Execute());
    // Cancel makes Execute return false and leaves Color as it was set.
    EXPECT_EQ(RGB(1, 2, 3), dialog.Color);
}

} // namespace
