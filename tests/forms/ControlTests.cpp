// Controls on a form: speed button groups, labels, push buttons in a modal form, check
// box, edit with up-down, and the page control.

#include "WindowTestSupport.h"

#include "forms/Application.h"
#include "forms/Bitmap.h"
#include "forms/ComCtrls.h"
#include "forms/StdCtrls.h"
#include "forms/Timer.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <memory>

using namespace FormsTest;

namespace {

// Each test starts from an initialized Application, with the pointer parked at (5, 5) away from
// the controls. Every message reported through OnException is collected, and any such message
// fails the test at TearDown.
class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        // The handler captures this. TearDown clears it again so it never outlives mErrors.
        Forms::Application::Instance().OnException = [this](const std::wstring& m) { mErrors.push_back(m); };
        MoveMouseTo(5, 5);
    }
    void TearDown() override
    {
        Forms::Application::Instance().OnException = {};
        EXPECT_TRUE(mErrors.empty());
        // Pumping drains messages the test left queued, so they are handled here rather than
        // during the next test.
        PumpFor(20);
    }

    // A real click at a point of a control's client area.
    void ClickAt(Forms::Control& c, int x, int y)
    {
        // The synthetic mouse input works in screen coordinates, hence the conversion. The 50 ms
        // pump lets the click be processed before the caller checks its effects.
        POINT p = c.ClientToScreen(POINT{x, y});
        MoveMouseTo(p.x, p.y);
        LeftDown();
        LeftUp();
        PumpFor(50);
    }

    std::vector<std::wstring> mErrors;
};

TEST_F(ControlTest, SpeedButtonGroupsToggleAndExcludeEachOther)
{
    TestForm form(100, 100, 300, 100);
    Forms::SpeedButton stick(&form);
    stick.SetBounds(10, 10, 23, 24);
    stick.SetFlat(true);
    // Group 10 holds only stick, and with AllowAllUp its one button may rise again.
    stick.SetGroupIndex(10);
    stick.SetAllowAllUp(true);
    Forms::SpeedButton a(&form);
    a.SetBounds(50, 10, 23, 24);
    a.SetGroupIndex(3);
    Forms::SpeedButton b(&form);
    b.SetBounds(80, 10, 23, 24);
    // a and b share group 3 without AllowAllUp, so one of them must stay down once either is
    // pressed.
    b.SetGroupIndex(3);
    Forms::SpeedButton plain(&form);
    plain.SetBounds(110, 10, 23, 24);
    std::vector<bool> stickStates;
    stick.OnClick = [&](Forms::Control& sender) {
        // The handler reads Down on the sender, recording the state after the click has toggled
        // it.
        stickStates.push_back(static_cast<Forms::SpeedButton&>(sender).Down());
    };
    int plainClicks = 0;
    plain.OnClick = [&](Forms::Control&) { ++plainClicks; };
    form.Show();
    PumpFor(50);

    // A lone button with AllowAllUp toggles; the handler sees the new state.
    ClickAt(stick, 5, 5);
    ClickAt(stick, 5, 5);
    ClickAt(stick, 5, 5);
    // Three clicks on the lone button give down, up, down.
    EXPECT_EQ((std::vector<bool>{true, false, true}), stickStates);

    // Without AllowAllUp one of the group stays down, and only one.
    ClickAt(a, 5, 5);
    EXPECT_TRUE(a.Down());
    // Clicking the button that is already down in a group without AllowAllUp leaves it down.
    ClickAt(a, 5, 5);
    EXPECT_TRUE(a.Down());
    ClickAt(b, 5, 5);
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    // stick is still down from its third click.
    EXPECT_TRUE(stick.Down()); // another group is untouched

    // Without a group a button clicks but never stays down.
    ClickAt(plain, 5, 5);
    EXPECT_EQ(1, plainClicks);
    EXPECT_FALSE(plain.Down());
}

TEST_F(ControlTest, SpeedButtonDownFollowsItsGroupRules)
{
    Forms::Form form;
    // Each case names the group, AllowAllUp, a first SetDown, a second SetDown and the Down
    // expected afterwards. Each case uses a fresh button.
    struct Case
    {
        int Group;
        bool AllowAllUp;
        bool Start;
        bool Set;
        bool Expected;
    };
    const Case cases[] = {
        {0, true, false, true, false}, // no group: never down
        {5, false, false, true, true}, // down
        {5, false, true, false, true}, // the last down of a group without all-up stays
        {5, true, true, false, false}, // with all-up it rises
    };
    for (const Case& c : cases) {
        Forms::SpeedButton button(&form);
        button.SetGroupIndex(c.Group);
        button.SetAllowAllUp(c.AllowAllUp);
        button.SetDown(c.Start);
        // Start and Set are applied in that order, so the third and fourth cases try to raise a
        // button that is already down.
        button.SetDown(c.Set);
        EXPECT_EQ(c.Expected, button.Down()) << c.Group << c.AllowAllUp << c.Start << c.Set;
    }
}

TEST_F(ControlTest, SpeedButtonPicksTheGlyphOfItsState)
{
    Forms::Form form;
    Forms::Bitmap strip;
    // A 64x16 strip with four images gives 16-pixel glyphs.
    strip.SetSize(64, 16);
    Forms::SpeedButton button(&form);
    button.SetGroupIndex(1);
    button.SetAllowAllUp(true);
    button.SetGlyph(&strip, 4);
    // The glyph index follows the state: up is 0 and down is 3. Disabled is 1 and wins over down,
    // since the button is still down when disabled.
    EXPECT_EQ(0, button.GlyphIndex());
    button.SetDown(true);
    EXPECT_EQ(3, button.GlyphIndex());
    button.SetEnabled(false);
    EXPECT_EQ(1, button.GlyphIndex());
    // A strip with one image uses it for every state.
    button.SetGlyph(&strip, 1);
    // A one-image strip maps every state to image 0.
    EXPECT_EQ(0, button.GlyphIndex());
}

TEST_F(ControlTest, SpeedButtonShowsItsHintWhileThePointerRestsOnIt)
{
    TestForm form(100, 100, 300, 100);
    Forms::SpeedButton add(&form);
    add.SetBounds(10, 10, 23, 24);
    add.SetHint(L"Add a new group");
    form.Show();
    PumpFor(50);
    POINT p = add.ClientToScreen(POINT{5, 5});
    MoveMouseTo(p.x, p.y);
    // A second, one-pixel move delivers a mouse move while the pointer is already over the button.
    MoveMouseTo(p.x + 1, p.y);
    auto& app = Forms::Application::Instance();
    // The hint is waited for for up to 3000 ms rather than checked at once.
    ASSERT_TRUE(PumpUntil([&] { return app.HintText() == L"Add a new group"; }, 3000));
    EXPECT_TRUE(::IsWindowVisible(app.HintWindow()));
    // Moving the pointer well off the button must clear the hint text within 2000 ms.
    MoveMouseTo(p.x + 100, p.y + 50);
    EXPECT_TRUE(PumpUntil([&] { return app.HintText().empty(); }, 2000));
}

TEST_F(ControlTest, LabelClicksAndDoubleClicksAndShowsItsParentWhenTransparent)
{
    TestForm form(100, 100, 300, 100);
    // The green form colour is what the transparent label must show later.
    form.SetColor(RGB(0, 128, 0));
    Forms::Label link(&form);
    link.SetBounds(28, 5, 117, 16);
    link.SetCaption(L"Get More Apps ...");
    link.SetCursor(Forms::Cursor::HandPoint);
    link.Tag = 3;
    Forms::Label plain(&form);
    plain.SetBounds(28, 40, 117, 16);
    std::vector<std::string> events;
    link.OnClick = [&](Forms::Control& s) { events.push_back("click" + std::to_string(s.Tag)); };
    link.OnDblClick = [&](Forms::Control&) { events.push_back("dblclick"); };
    form.Show();
    PumpFor(50);

    // The click lands at x = 100 of the 117-wide label, and it still counts as a click. Tag 3
    // reaches the handler through the sender, giving "click3".
    ClickAt(link, 100, 8);
    EXPECT_EQ(std::vector<std::string>{"click3"}, events);
    events.clear();
    POINT p = link.ClientToScreen(POINT{10, 8});
    MoveMouseTo(p.x, p.y);
    LeftDown();
    LeftUp();
    LeftDown();
    LeftUp();
    PumpFor(50);
    // Only the presence of "dblclick" is checked, since the two presses may also log plain clicks.
    EXPECT_NE(std::find(events.begin(), events.end(), "dblclick"), events.end());

    // A transparent label shows the form's colour; one with a colour of its own shows it.
    HDC screen = ::GetDC(plain.Handle());
    ::UpdateWindow(form.Handle());
    ::UpdateWindow(plain.Handle());
    // (110, 2) lies in the plain label, which has neither caption nor colour, so the form's green
    // shows through.
    EXPECT_EQ(RGB(0, 128, 0), ::GetPixel(screen, 110, 2));
    ::ReleaseDC(plain.Handle(), screen);
    plain.SetColor(RGB(124, 124, 124));
    ::UpdateWindow(plain.Handle());
    screen = ::GetDC(plain.Handle());
    // Once given a colour of its own, the label paints that grey instead.
    EXPECT_EQ(RGB(124, 124, 124), ::GetPixel(screen, 110, 2));
    ::ReleaseDC(plain.Handle(), screen);
}

TEST_F(ControlTest, ControlsFollowTheFormsFontUntilGivenTheirOwn)
{
    Forms::Form form;
    Forms::Label follows(&form);
    Forms::Label own(&form);
    Forms::FontSpec verdana;
    verdana.Name = L"Verdana";
    verdana.Height = -13;
    verdana.Underline = true;
    own.SetFont(verdana);
    Forms::FontSpec tahoma;
    tahoma.Height = -35;
    form.SetFont(tahoma);
    // Before any window exists, the following label already reports the form's height, while the
    // label with its own font keeps its own name.
    EXPECT_EQ(-35, follows.Font().Height);
    EXPECT_EQ(L"Verdana", own.Font().Name);
    // After AfterConstruction, the windows report through WM_GETFONT fonts built from those specs,
    // including the own label's underline.
    form.AfterConstruction();
    LOGFONTW lf{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(follows.Handle(), WM_GETFONT, 0, 0)), sizeof(lf),
                 &lf);
    EXPECT_EQ(-35, lf.lfHeight);
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(own.Handle(), WM_GETFONT, 0, 0)), sizeof(lf), &lf);
    EXPECT_EQ(-13, lf.lfHeight);
    EXPECT_TRUE(lf.lfUnderline);
}

// A dialog like the options dialog: OK (default, result 1) and Cancel (result 3).
class TestDialog : public Forms::Form
{
public:
    // The controls are built with the dialog as their parent, in member declaration order.
    TestDialog()
        : ok(this)
        , cancel(this)
        , check(this)
        , edit(this)
        , upDown(this)
    {
        SetBorderStyle(Forms::BorderStyle::Dialog);
        SetClientSize(464, 398);
        SetPosition(Forms::Position::ScreenCenter);
        ok.SetBounds(241, 355, 75, 25);
        ok.SetCaption(L"&OK");
        ok.SetDefault(true);
        // These modal results are what ShowModal returns when the matching button is pressed.
        ok.SetModalResult(1);
        cancel.SetBounds(353, 355, 75, 25);
        cancel.SetCaption(L"&Cancel");
        cancel.SetCancel(true);
        cancel.SetModalResult(3);
        check.SetBounds(38, 88, 337, 17);
        check.SetCaption(L"Auto start");
        edit.SetBounds(208, 21, 33, 21);
        edit.SetAlignment(Forms::Alignment::Right);
        upDown.SetBounds(241, 21, 16, 21);
        // The edit is the up-down's associate, with a range of 1..500 starting at 1.
        upDown.SetAssociate(&edit);
        upDown.SetMin(1);
        upDown.SetMax(500);
        upDown.SetPosition(1);
    }
    Forms::Button ok;
    Forms::Button cancel;
    Forms::CheckBox check;
    Forms::Edit edit;
    Forms::UpDown upDown;
};

TEST_F(ControlTest, ModalResultOfTheClickedButtonEndsShowModalAfterItsHandler)
{
    TestDialog dialog;
    std::vector<std::string> log;
    // The handler logs ModalResult as it stands while the handler runs, which shows the result is
    // already 1 then.
    dialog.ok.OnClick = [&](Forms::Control&) {
        log.push_back("ok handler, result " + std::to_string(dialog.ModalResult()));
    };
    Forms::Timer driver;
    driver.SetInterval(200);
    // The timer fires inside ShowModal's message loop. Disabling it first makes sure only one
    // click is sent.
    driver.OnTimer = [&](Forms::Timer& t) {
        t.SetEnabled(false);
        log.push_back(dialog.IsModal() ? "modal" : "not modal");
        POINT p = dialog.ok.ClientToScreen(POINT{30, 10});
        MoveMouseTo(p.x, p.y);
        LeftDown();
        LeftUp();
    };
    int result = dialog.ShowModal();
    EXPECT_EQ(1, result);
    // The log order shows the click came while the dialog was modal and that ShowModal returned
    // only after the handler had run.
    EXPECT_EQ((std::vector<std::string>{"modal", "ok handler, result 1"}), log);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(dialog.IsModal());
}

TEST_F(ControlTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton)
{
    struct Case
    {
        WORD Key;
        int Expected;
    };
    // Enter must give the default OK's result 1, and Escape the cancel button's result 3.
    for (Case c : {Case{VK_RETURN, 1}, Case{VK_ESCAPE, 3}}) {
        TestDialog dialog;
        Forms::Timer driver;
        driver.SetInterval(200);
        driver.OnTimer = [&](Forms::Timer& t) {
            t.SetEnabled(false);
            ::SetForegroundWindow(dialog.Handle());
            ::SetFocus(dialog.check.Handle());
            // Focus sits on the check box, not on either button, so the key must reach the default
            // or cancel button through the dialog.
            PressKeys({c.Key});
        };
        Forms::Timer watchdog;
        watchdog.SetInterval(4000);
        // If the key never closes the dialog, the watchdog ends it with 99 after 4 seconds, so the
        // failure shows as a wrong result instead of a hang.
        watchdog.OnTimer = [&](Forms::Timer&) { dialog.SetModalResult(99); };
        EXPECT_EQ(c.Expected, dialog.ShowModal()) << c.Key;
    }
}

TEST_F(ControlTest, ClosingAModalFormGivesCancelAndAskingAgainWorks)
{
    TestDialog dialog;
    Forms::Timer driver;
    driver.SetInterval(100);
    driver.OnTimer = [&](Forms::Timer& t) {
        t.SetEnabled(false);
        ::PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    };
    // Closing the window with WM_CLOSE gives Cancel. Re-enabling the same timer shows the form can
    // be shown modally a second time.
    EXPECT_EQ(Forms::ModalResults::Cancel, dialog.ShowModal());
    driver.SetEnabled(true);
    EXPECT_EQ(Forms::ModalResults::Cancel, dialog.ShowModal());
    // Calling ShowModal on a form that is already visible throws.
    EXPECT_THROW(
        {
            dialog.Show();
            dialog.ShowModal();
        },
        std::exception);
}

TEST_F(ControlTest, UpDownKeepsItsPositionWithinTheRangeAndReadsTheEdit)
{
    TestDialog dialog;
    dialog.AfterConstruction();
    struct Case
    {
        int Set;
        int Expected;
    };
    // In-range values stay as set, anything below 1 becomes 1 and anything above 500 becomes 500.
    // The edit's text always shows the resulting position.
    for (Case c : {Case{5, 5}, Case{0, 1}, Case{-7, 1}, Case{500, 500}, Case{501, 500}}) {
        dialog.upDown.SetPosition(c.Set);
        EXPECT_EQ(c.Expected, dialog.upDown.Position()) << c.Set;
        EXPECT_EQ(std::to_wstring(c.Expected), dialog.edit.Text()) << c.Set;
    }
    // A number typed into the edit counts; text that is no number keeps the last one.
    dialog.edit.SetText(L"42");
    EXPECT_EQ(42, dialog.upDown.Position());
    // Non-numeric text leaves the position at the last number, 42.
    dialog.edit.SetText(L"abc");
    EXPECT_EQ(42, dialog.upDown.Position());
    // The arrow steps by one.
    ::SendMessageW(dialog.upDown.Handle(), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(43, dialog.upDown.Position());
}

TEST_F(ControlTest, CheckBoxKeepsItsStateAcrossTheHandleAndClicksToggleIt)
{
    TestDialog dialog;
    // Checked is set before any window exists and is still true after Show creates the handles.
    dialog.check.SetChecked(true);
    EXPECT_TRUE(dialog.check.Checked());
    int clicks = 0;
    dialog.check.OnClick = [&](Forms::Control&) { ++clicks; };
    dialog.Show();
    PumpFor(50);
    EXPECT_TRUE(dialog.check.Checked());
    ClickAt(dialog.check, 6, 8);
    EXPECT_EQ(1, clicks);
    EXPECT_FALSE(dialog.check.Checked());
    ClickAt(dialog.check, 6, 8);
    EXPECT_TRUE(dialog.check.Checked());
    // The state and the typed text outlive the window and reach the next one.
    dialog.edit.SetText(L"77");
    ::SetWindowTextW(dialog.edit.Handle(), L"123");
    dialog.DestroyHandle();
    EXPECT_TRUE(dialog.check.Checked());
    EXPECT_EQ(L"123", dialog.edit.Text());
    // AfterConstruction and Handle() rebuild the windows, and the new check box window starts
    // checked.
    dialog.AfterConstruction();
    dialog.Handle();
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(dialog.check.Handle(), BM_GETCHECK, 0, 0));
}

TEST_F(ControlTest, PageControlShowsOnlyTheChosenSheet)
{
    TestForm form(100, 100, 460, 330);
    Forms::PageControl pages(&form);
    pages.SetBounds(8, 8, 450, 323);
    Forms::TabSheet general(&pages);
    general.SetCaption(L"General");
    Forms::TabSheet about(&pages);
    about.SetCaption(L"About");
    Forms::Label onAbout(&about);
    onAbout.SetBounds(32, 32, 100, 20);
    int changes = 0;
    pages.OnChange = [&](Forms::Control&) { ++changes; };
    form.Show();
    PumpFor(50);

    // The first sheet is active by default, and only the active sheet's window is visible.
    EXPECT_EQ(&general, pages.ActivePage());
    EXPECT_TRUE(::IsWindowVisible(general.Handle()));
    EXPECT_FALSE(::IsWindowVisible(about.Handle()));
    EXPECT_EQ(2, static_cast<int>(::SendMessageW(pages.Handle(), TCM_GETITEMCOUNT, 0, 0)));

    // A real click on the second tab.
    RECT tab;
    ::SendMessageW(pages.Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    ClickAt(pages, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    // The user's click on the tab fires OnChange exactly once.
    EXPECT_EQ(1, changes);
    EXPECT_EQ(&about, pages.ActivePage());
    EXPECT_EQ(1, pages.ActivePageIndex());
    EXPECT_TRUE(::IsWindowVisible(about.Handle()));
    EXPECT_TRUE(::IsWindowVisible(onAbout.Handle()));
    EXPECT_FALSE(::IsWindowVisible(general.Handle()));

    // SetActivePage moves the tab selection and the sheet visibility to match.
    pages.SetActivePage(&general);
    EXPECT_EQ(0, static_cast<int>(::SendMessageW(pages.Handle(), TCM_GETCURSEL, 0, 0)));
    EXPECT_TRUE(::IsWindowVisible(general.Handle()));
    EXPECT_FALSE(::IsWindowVisible(about.Handle()));

    // Sheets fill the page area of the control, below the tabs.
    EXPECT_GT(general.Top(), 0);
    EXPECT_LT(general.Width(), 450);
}

} // namespace
