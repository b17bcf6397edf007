// The options dialog shown modally for real, driven by posted button clicks.

#include "windows/FormOptions.h"

#include "app/CultureManager.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "forms/HotKey.h"
#include "forms/Timer.h"
#include "toolkit/Log.h"
#include "windows/AdItem.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <boost/function.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
// Settings kept in memory; Save records the values it saw.
class FakeSettings : public IUserSettings
{
public:
    // Runs the options dialog modally against in-memory settings and a culture manager. RunModal
    // wires both in, chains a callback after the form's own show handler to post button clicks,
    // and arms a five-second timer that aborts a dialog left open. The tests check the values
    // shown and saved on OK or Cancel, height clamping, localized captions, DPI layout, the
    // support address and clipboard, the start-button colour chooser and the global hot key.
    // HotKeyRegistrar registers hot keys for real, and DialogLog captures log lines.
    int Height = 5;
    bool AutoStart = true;
    Forms::HotKey HotKey = kDefaultHotKey;
    // Each entry holds the height and auto-start flag in force at one Save, so a test can count
    // saves and see what each one wrote.
    std::vector<std::pair<int, bool>> Saves;
    // The hot key each Save saw.
    std::vector<Forms::HotKey> SavedHotKeys;

    std::pair<int, int> GetMainFormWindowSize() override { return {800, 600}; }
    void SetMainFormWindowSize(int, int) override {}
    std::pair<int, int> GetMainFormWindowPos() override { return {0, 0}; }
    void SetMainFormWindowPos(int, int) override {}
    std::pair<int, int> GetStartButtonPos() override { return {300, 500}; }
    void SetStartButtonPos(int, int) override {}
    bool IsDrawingReflectionEnabled() override { return false; }
    void SetDrawingReflectionEnabled(bool) override {}
    int GetFloatingButtonVisibleHeight() override { return Height; }
    void SetFloatingButtonVisibleHeight(int height) override { Height = height; }
    bool IsAutoStartEnabled() override { return AutoStart; }
    void SetAutoStartEnabled(bool enabled) override { AutoStart = enabled; }
    Forms::HotKey GetHotKey() override { return HotKey; }
    void SetHotKey(const Forms::HotKey& hotKey) override { HotKey = hotKey; }
    void Load() override {}
    void Save() override
    {
        Saves.emplace_back(Height, AutoStart);
        SavedHotKeys.push_back(HotKey);
    }
    // A fixed day serial, so nothing in these tests depends on today's date.
    int GetFirstRunDate() override { return 40000; }
};

class OptionsDialog : public ::testing::Test
{
protected:
    FakeSettings Settings;
    CultureManager Culture;

    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        // Texts unlike the built-in English ones, so a caption left untranslated shows.
        Culture.SetText(L"Options_Form_Title", L"Einstellungen");
        Culture.SetText(L"Options_Tab_General", L"Allgemein");
        Culture.SetText(L"Options_Tab_General_LbFloatingButton", L"Sichtbare Hoehe");
        Culture.SetText(L"Options_Tab_General_ChkAutoStart", L"Beim Anmelden starten");
        Culture.SetText(L"Options_Tab_About", L"Info");
        Culture.SetText(L"Common_Ok", L"&Gut");
        Culture.SetText(L"Common_Cancel", L"&Abbrechen");
    }

    // Shows the dialog modally; `whileShown` runs right after its FormShow and should post
    // the click that closes it. A dialog still open after a few seconds is closed and the
    // test fails.
    int RunModal(TOptionsForm& form, const boost::function<void()>& whileShown)
    {
        // Attached before ShowModal, because the show handler reads them to fill in the stored
        // values and captions.
        form.mUserSettings = &Settings;
        form.mCultureManager = &Culture;
        // The form's own OnShow is copied and called first, so values and captions are in place
        // before whileShown changes or clicks anything.
        const Forms::NotifyEvent formShow = form.OnShow;
        form.OnShow = [formShow, whileShown](Forms::Control& sender) {
            formShow(sender);
            whileShown();
        };
        bool timedOut = false;
        // The guard lives in this frame, so it is armed only for this modal loop. Its handler
        // disables the timer first, so it fires at most once and ends the loop with Abort.
        Forms::Timer guard;
        guard.SetInterval(5000);
        guard.OnTimer = [&form, &timedOut](Forms::Timer& timer) {
            timer.SetEnabled(false);
            timedOut = true;
            form.SetModalResult(Forms::ModalResults::Abort);
        };
        const int result = form.ShowModal();
        EXPECT_FALSE(timedOut) << "the dialog did not close";
        return result;
    }

    // Posted rather than sent, so the click is queued and handled by the modal loop after the show
    // handler returns, closing the dialog through the button's normal path.
    static void Click(Forms::Control& button) { ::PostMessageW(button.Handle(), BM_CLICK, 0, 0); }
};

TEST_F(OptionsDialog, ShowsTheSettingsAndLocalizedCaptionsAndCancelStoresNothing)
{
    Settings.Height = 37;
    Settings.AutoStart = false;
    TOptionsForm form;
    const int result = RunModal(form, [&form] {
        // The user changes both values, then thinks better of it.
        form.mUpDownFloatingButtonVisibleHeight.SetPosition(99);
        form.mChkAutoStart.SetChecked(true);
        Click(form.mBtnCancel);
    });
    EXPECT_EQ(result, Forms::ModalResults::Cancel);
    // Cancel must neither call Save nor push the changed values back through the setters.
    EXPECT_TRUE(Settings.Saves.empty());
    EXPECT_EQ(Settings.Height, 37);
    EXPECT_FALSE(Settings.AutoStart);

    EXPECT_EQ(form.Caption(), L"Einstellungen");
    EXPECT_EQ(form.mTabSheetGeneral.Caption(), L"Allgemein");
    EXPECT_EQ(form.mTabSheetAbout.Caption(), L"Info");
    EXPECT_EQ(form.mLbFloatingButton.Caption(), L"Sichtbare Hoehe");
    EXPECT_EQ(form.mChkAutoStart.Caption(), L"Beim Anmelden starten");
    EXPECT_EQ(form.mBtnOk.Caption(), L"&Gut");
    EXPECT_EQ(form.mBtnCancel.Caption(), L"&Abbrechen");
    // Not localized.
    EXPECT_EQ(form.mLabelStartButtonColor.Caption(), L"Color");
    EXPECT_EQ(form.mPanelStartButtonColor.Caption(), L"Change color ...");

    EXPECT_EQ(form.mLbAppName.Caption(), L"Pellora");
    EXPECT_EQ(form.mLbAppVersion.Caption(), L"Version: " + ProgramVersionText());
    EXPECT_NE(ProgramVersionText(), L"0.0.0.0");
    EXPECT_EQ(form.mLbCopyright.Caption(), ReadOptionsText(kOptionsNoticeResource));
    EXPECT_FALSE(form.mLbCopyright.Caption().empty());
    EXPECT_EQ(form.PageControl1.ActivePage(), &form.mTabSheetGeneral);
}

TEST_F(OptionsDialog, ShowsTheStoredValuesWhenOpened)
{
    Settings.Height = 37;
    Settings.AutoStart = false;
    TOptionsForm form;
    // Initialised to values the dialog should replace, so a check that read nothing would fail.
    int shownPosition = 0;
    bool shownChecked = true;
    std::wstring shownText;
    RunModal(form, [&] {
        shownPosition = form.mUpDownFloatingButtonVisibleHeight.Position();
        shownChecked = form.mChkAutoStart.Checked();
        shownText = form.Edit1.Text();
        Click(form.mBtnCancel);
    });
    EXPECT_EQ(shownPosition, 37);
    // The edit shows the same number as the up-down, as text.
    EXPECT_EQ(shownText, L"37");
    EXPECT_FALSE(shownChecked);
}

TEST_F(OptionsDialog, OkSavesTheNewHeightAndAutoStartOnce)
{
    Settings.Height = 5;
    Settings.AutoStart = true;
    TOptionsForm form;
    const int result = RunModal(form, [&form] {
        form.mUpDownFloatingButtonVisibleHeight.SetPosition(42);
        form.mChkAutoStart.SetChecked(false);
        Click(form.mBtnOk);
    });
    EXPECT_EQ(result, Forms::ModalResults::Ok);
    ASSERT_EQ(Settings.Saves.size(), 1u);
    EXPECT_EQ(Settings.Saves[0], std::make_pair(42, false));
}

// Text written straight into the edit, bypassing the up-down, still reaches the saved height.
TEST_F(OptionsDialog, AHeightTypedIntoTheEditIsSaved)
{
    TOptionsForm form;
    RunModal(form, [&form] {
        ::SetWindowTextW(form.Edit1.Handle(), L"250");
        Click(form.mBtnOk);
    });
    ASSERT_EQ(Settings.Saves.size(), 1u);
    EXPECT_EQ(Settings.Saves[0].first, 250);
}

TEST_F(OptionsDialog, AStoredHeightOutsideTheRangeIsShownClamped)
{
    const std::vector<std::pair<int, int>> cases = {{0, 1},     {-5, 1},    {1, 1},
                                                    {500, 500}, {501, 500}, {100000, 500}};
    // Heights below 1 show as 1 and heights above 500 show as 500, and OK saves the clamped value;
    // for example, 100000 is saved as 500.
    for (const auto& [stored, shown] : cases) {
        // Makes each failure name the stored value of its case.
        SCOPED_TRACE(stored);
        Settings.Height = stored;
        Settings.Saves.clear();
        TOptionsForm form;
        RunModal(form, [&form] { Click(form.mBtnOk); });
        EXPECT_EQ(form.mUpDownFloatingButtonVisibleHeight.Position(), shown);
        ASSERT_EQ(Settings.Saves.size(), 1u);
        EXPECT_EQ(Settings.Saves[0].first, shown);
    }
}

TEST_F(OptionsDialog, TheAboutCommandOpensOnTheAboutPage)
{
    TOptionsForm form;
    form.mShowAbout = true;
    Forms::TabSheet* shown = nullptr;
    RunModal(form, [&] {
        shown = form.PageControl1.ActivePage();
        Click(form.mBtnCancel);
    });
    EXPECT_EQ(shown, &form.mTabSheetAbout);
    // The tab control's own selection is checked as well, so the page shown and the tab
    // highlighted agree.
    EXPECT_EQ(TabCtrl_GetCurSel(form.PageControl1.Handle()), 1);
}

TEST_F(OptionsDialog, CopyPutsTheSupportAddressOnTheClipboard)
{
    // The clipboard is filled with other text first, so a copy that did nothing would show up.
    ASSERT_TRUE(Forms::Clipboard::SetText(L"something else"));
    TOptionsForm form;
    form.mShowAbout = true;
    const std::wstring address = L"help@pellora.app";
    form.mSupportAddress = address;
    bool shown = false;
    RunModal(form, [&form, &shown] {
        shown = form.mLbSupport.Visible() && form.mBtnCopySupportEmail.Visible();
        // Both clicks are posted and handled in order, so the copy happens before the dialog
        // closes.
        Click(form.mBtnCopySupportEmail);
        Click(form.mBtnCancel);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.mLbSupport.Caption(), address);
    EXPECT_EQ(Forms::Clipboard::GetText(), address);
}

TEST_F(OptionsDialog, WithoutASupportAddressNeitherItNorCopyShows)
{
    ASSERT_TRUE(Forms::Clipboard::SetText(L"something else"));
    TOptionsForm form;
    form.mShowAbout = true;
    // An empty address must hide both the label and the copy button.
    form.mSupportAddress = L"";
    bool labelShown = true;
    bool copyShown = true;
    RunModal(form, [&] {
        labelShown = form.mLbSupport.Visible();
        copyShown = form.mBtnCopySupportEmail.Visible();
        // Even a click that reached the hidden button copies nothing.
        form.mBtnCopySupportEmail.OnClick(form.mBtnCopySupportEmail);
        Click(form.mBtnCancel);
    });
    EXPECT_FALSE(labelShown);
    EXPECT_FALSE(copyShown);
    EXPECT_EQ(form.mLbSupport.Caption(), L"");
    EXPECT_EQ(Forms::Clipboard::GetText(), L"something else");
    // The program ships no example address in its resources any more.
    EXPECT_EQ(ReadOptionsText(L"OPTIONS_SUPPORT"), L"");
}

namespace {
// Formats a rectangle as {left,top,right,bottom} for failure messages.
std::string Show(const RECT& r)
{
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}
} // namespace

TEST(OptionsDialogScale, EveryPlaceSizeAndFontIsTheDesignedOneScaled)
{
    Forms::Application::Instance().Initialize();
    TOptionsForm form;
    // At 96 DPI (the test prefix's) the designed numbers, and the designed client size.
    EXPECT_EQ(form.Scale().Dpi(), 96);
    EXPECT_EQ(form.ClientWidth(), 464);
    EXPECT_EQ(form.ClientHeight(), 398);
    EXPECT_EQ(form.Font().Height, -11);
    struct Row
    {
        Forms::Control* control;
        RECT at96;  // left, top, right, bottom
        RECT at144; // the same at 150 %, halves rounded away from zero
    };
    // At 96 DPI the label row is {38, 24, 198, 37}. At 144 each value is multiplied by 1.5 and
    // halves round away from zero, giving 57, 36, 297 and 55.5, which becomes 56.
    const Row rows[] = {
        {&form.PageControl1, {8, 8, 458, 331}, {12, 12, 687, 497}},
        {&form.mLbFloatingButton, {38, 24, 198, 37}, {57, 36, 297, 56}},
        {&form.Edit1, {208, 21, 241, 42}, {312, 32, 362, 64}},
        {&form.mUpDownFloatingButtonVisibleHeight, {241, 21, 257, 42}, {362, 32, 386, 64}},
        {&form.mPanelStartButtonColor, {208, 48, 304, 74}, {312, 72, 456, 111}},
        {&form.mChkAutoStart, {38, 88, 375, 105}, {57, 132, 563, 158}},
        {&form.mLbAppName, {32, 32, 412, 74}, {48, 48, 618, 111}},
        {&form.mLbSupport, {32, 160, 197, 176}, {48, 240, 296, 264}},
        {&form.mBtnCopySupportEmail, {200, 157, 273, 182}, {300, 236, 410, 274}},
        {&form.mBtnOk, {241, 355, 316, 380}, {362, 533, 475, 571}},
        {&form.mBtnCancel, {353, 355, 428, 380}, {530, 533, 643, 571}},
    };
    for (const Row& row : rows) {
        const RECT b = row.control->BoundsRect();
        EXPECT_TRUE(::EqualRect(&b, &row.at96)) << Show(b);
    }

    // Lays the form out again at 144 DPI; the client size of 464 x 398 becomes 696 x 597.
    form.SetScale(Orvel::Common::DpiScale(144));
    EXPECT_EQ(form.ClientWidth(), 696);
    EXPECT_EQ(form.ClientHeight(), 597);
    // -11 times 1.5 is -16.5, which rounds away from zero to -17.
    EXPECT_EQ(form.Font().Height, -17);
    EXPECT_EQ(form.mLbAppName.Font().Height, -53);
    EXPECT_EQ(form.mLbSupport.Font().Height, -20);
    // Controls without a font of their own follow the dialog's.
    EXPECT_EQ(form.mChkAutoStart.Font().Height, -17);
    for (const Row& row : rows) {
        const RECT b = row.control->BoundsRect();
        EXPECT_TRUE(::EqualRect(&b, &row.at144)) << Show(b) << " expected " << Show(row.at144);
    }
    // Every control of the layout is scaled, not only the ones listed above.
    for (const auto& [control, designed] : form.DesignedLayout()) {
        const RECT b = control->BoundsRect();
        const Orvel::Common::DpiScale scale(144);
        // The designed rectangles keep width and height in right and bottom, so the actual width
        // and height are compared with those scaled values.
        EXPECT_EQ(b.left, scale.Px(designed.left));
        EXPECT_EQ(b.right - b.left, scale.Px(designed.right));
        EXPECT_EQ(b.bottom - b.top, scale.Px(designed.bottom));
    }
}

TEST_F(OptionsDialog, ADpiChangeWhileOpenLaysTheDialogOutAgain)
{
    TOptionsForm form;
    form.mSupportAddress = L"";
    int clientWidth = 0;
    int clientHeight = 0;
    RECT ok{};
    RECT window{};
    RunModal(form, [&] {
        // The suggested window rectangle travels in lParam, as WM_DPICHANGED requires, and the new
        // DPI of 120 is in both words of wParam.
        RECT suggested{100, 80, 700, 600};
        ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                       reinterpret_cast<LPARAM>(&suggested));
        clientWidth = form.ClientWidth();
        clientHeight = form.ClientHeight();
        ok = form.mBtnOk.BoundsRect();
        window = form.BoundsRect();
        Click(form.mBtnCancel);
    });
    EXPECT_EQ(form.Scale().Dpi(), 120);
    // 464 x 398 at 125 %.
    EXPECT_EQ(clientWidth, 580);
    EXPECT_EQ(clientHeight, 498);
    // OK at 96 DPI is {241, 355, 316, 380}; times 1.25 that is 301.25, 443.75, 395 and 475, so
    // {301, 444, 395, 475}.
    const RECT expectedOk{301, 444, 395, 475};
    EXPECT_TRUE(::EqualRect(&ok, &expectedOk)) << Show(ok);
    // Where the system suggested.
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 80);
}

TEST_F(OptionsDialog, TheHiddenTextNeedsCtrlOnTheDoubleClick)
{
    TOptionsForm form;
    form.mShowAbout = true;
    bool ctrl = false;
    std::vector<std::wstring> shown;
    // Both the Ctrl check and the message display are replaced, so the test decides the key state
    // and records every text shown.
    form.mIsControlDown = [&ctrl] { return ctrl; };
    form.mShowMessage = [&shown](const std::wstring& text) { shown.push_back(text); };
    RunModal(form, [&] {
        // Each double click is followed by its button-up, as a real one would be; only the one
        // with Ctrl down shows the hidden text.
        form.mLbAppName.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        form.mLbAppName.Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_TRUE(shown.empty());
        ctrl = true;
        form.mLbAppName.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, MAKELPARAM(5, 5));
        form.mLbAppName.Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Click(form.mBtnCancel);
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], ReadOptionsText(kOptionsHiddenTextResource));
    EXPECT_FALSE(shown[0].empty());
}

TEST(OptionsText, AMissingResourceReadsEmpty)
{
    EXPECT_EQ(ReadOptionsText(L"OPTIONS_NO_SUCH_TEXT"), L"");
}

// Cancel on the real settings: Settings.ini keeps its bytes.
TEST_F(OptionsDialog, CancelLeavesTheSettingsFileUnchanged)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // A fixed subfolder of the temp path, emptied first so a file left by an earlier run cannot
    // change the result.
    const std::filesystem::path folder = std::filesystem::path(temp) / L"PelloraOptionsCancel";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        // Binary mode keeps the \r\n bytes exactly as written, so the comparison below is byte for
        // byte.
        std::ofstream ini(folder / L"Settings.ini", std::ios::binary);
        ini << "[EdgeForm]\r\nVisbleHeight=12\r\n[App]\r\nFirstRunDate=40000\r\n";
    }
    const auto read = [&folder] {
        std::ifstream in(folder / L"Settings.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = read();

    // Real UserSettings on that folder, unlike the fake, so any write by the dialog would show in
    // the file's bytes.
    UserSettings settings;
    settings.SetFolder(folder.wstring());
    settings.Load();
    TOptionsForm form;
    form.mCultureManager = &Culture;
    const Forms::NotifyEvent formShow = form.OnShow;
    // Chains after the form's own OnShow as RunModal does, but with no timeout guard.
    form.OnShow = [&](Forms::Control& sender) {
        formShow(sender);
        form.mUpDownFloatingButtonVisibleHeight.SetPosition(300);
        Click(form.mBtnCancel);
    };
    form.mUserSettings = &settings;
    form.ShowModal();

    EXPECT_EQ(read(), before);
    // The settings still report the stored 12 after the dialog's control was moved to 300 and
    // cancelled.
    EXPECT_EQ(settings.GetFloatingButtonVisibleHeight(), 12);
    std::filesystem::remove_all(folder);
}
}

namespace {
// The colour chooser as the user answers it: what it was preset with, and the answer.
struct ColorChoice
{
    std::vector<COLORREF> Presets;
    bool Confirm = true;
    COLORREF Answer = RGB(0, 0, 0);

    // Records the preset it is given. On confirm it writes Answer into the reference and returns
    // true; otherwise it leaves the colour alone and returns false, as a cancelled chooser would.
    bool operator()(COLORREF& color)
    {
        Presets.push_back(color);
        if (Confirm)
            color = Answer;
        return Confirm;
    }
};

class OptionsColor : public OptionsDialog
{
protected:
    Orvel::Common::ConfigItem<int> Color{L"StartButtonForm", L"Color", L"FloatingButtonColor", 65535};
    std::vector<int> ColorAtSave;
    ColorChoice Choice;

    void Prepare(TOptionsForm& form)
    {
        form.mButtonColor = &Color;
        form.mChooseColor = [this](COLORREF& color) { return Choice(color); };
        // Replaces the plain save: it records the colour as it stands at save time and then calls
        // the fake's Save, so a test can tell whether the colour was stored before the save.
        form.mSaveSettings = [this] {
            ColorAtSave.push_back(Color.mValue);
            Settings.Save();
        };
    }

    void ClickColor(TOptionsForm& form)
    {
        // A press and release sent straight to the colour panel; this opens the chooser through
        // mChooseColor.
        form.mPanelStartButtonColor.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        form.mPanelStartButtonColor.Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
};

TEST_F(OptionsColor, TheChosenColourShowsAtOnceAndIsStoredAndSavedOnOk)
{
    Color.mValue = RGB(10, 20, 30);
    Choice.Answer = RGB(200, 40, 90);
    TOptionsForm form;
    Prepare(form);
    COLORREF shownBefore = 0;
    COLORREF shownAfter = 0;
    RunModal(form, [&] {
        shownBefore = form.mPanelStartButtonColor.Color();
        ClickColor(form);
        shownAfter = form.mPanelStartButtonColor.Color();
        Click(form.mBtnOk);
    });
    EXPECT_EQ(shownBefore, RGB(10, 20, 30));
    EXPECT_EQ(Choice.Presets, std::vector<COLORREF>{RGB(10, 20, 30)});
    EXPECT_EQ(shownAfter, RGB(200, 40, 90));
    EXPECT_EQ(Color.mValue, static_cast<int>(RGB(200, 40, 90)));
    // OK saves once, through the owner's save, with the colour already stored.
    EXPECT_EQ(ColorAtSave, std::vector<int>{static_cast<int>(RGB(200, 40, 90))});
    EXPECT_EQ(Settings.Saves.size(), 1u);
}

TEST_F(OptionsColor, CancelInEitherDialogKeepsTheStoredColour)
{
    struct Case
    {
        const char* Name;
        bool ConfirmColor;
        bool Ok;
        int Stored;
    };
    // Both cases end with 65535 stored: a chosen colour is dropped when the options dialog is
    // cancelled, and a cancelled chooser changes nothing even on OK, which still saves once.
    const std::vector<Case> cases = {
        {"colour chosen, options cancelled", true, false, 65535},
        {"colour dialog cancelled, options confirmed", false, true, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Color.mValue = 65535;
        Settings.Saves.clear();
        ColorAtSave.clear();
        // The chooser is reset each pass, so the presets from the previous case do not add up.
        Choice = ColorChoice{};
        Choice.Confirm = c.ConfirmColor;
        Choice.Answer = RGB(1, 2, 3);
        TOptionsForm form;
        Prepare(form);
        RunModal(form, [&] {
            ClickColor(form);
            Click(c.Ok ? form.mBtnOk : form.mBtnCancel);
        });
        EXPECT_EQ(Choice.Presets.size(), 1u);
        EXPECT_EQ(Color.mValue, c.Stored);
        EXPECT_EQ(Settings.Saves.size(), c.Ok ? 1u : 0u);
    }
}

TEST_F(OptionsColor, AStoredValueThatIsNoColourShowsAsYellow)
{
    // -1, a value above 24 bits and the largest int are not RGB values. The chooser is preset with
    // yellow, and Cancel leaves the stored value as it was.
    for (const int stored : {-1, 0x1000000, 0x7FFFFFFF}) {
        SCOPED_TRACE(stored);
        Color.mValue = stored;
        Choice = ColorChoice{};
        Choice.Confirm = false;
        TOptionsForm form;
        Prepare(form);
        RunModal(form, [&] {
            ClickColor(form);
            Click(form.mBtnCancel);
        });
        ASSERT_EQ(Choice.Presets.size(), 1u);
        EXPECT_EQ(Choice.Presets[0], RGB(255, 255, 0));
        EXPECT_EQ(Color.mValue, stored) << "cancel stores nothing";
    }
}
}

namespace {
// Registers for real with a window of its own, as the edge button does: a new combination
// before the old one ends, so a refused one leaves the old one registered.
class HotKeyRegistrar
{
public:
    // A hidden popup STATIC window of this thread, which receives the registrations.
    HotKeyRegistrar()
        : mWindow(::CreateWindowExW(0, L"STATIC", L"registrar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr))
    {}
    ~HotKeyRegistrar()
    {
        mCurrent.Unregister();
        ::DestroyWindow(mWindow);
    }
    // Key 0 means off: the current combination is unregistered and the call succeeds. Otherwise a
    // new GlobalHotKey is registered while the old one is still held, and only on success does it
    // replace mCurrent and Current, so a refused combination leaves the old registration in place.
    bool Apply(const Forms::HotKey& hotKey)
    {
        Asked.push_back(hotKey);
        if (hotKey.Key == 0) {
            mCurrent.Unregister();
            Current = hotKey;
            return true;
        }
        Forms::GlobalHotKey candidate;
        // Alternating between ids 1 and 2 keeps the new registration from colliding with the one
        // still held on the same window.
        mId = mId == 1 ? 2 : 1;
        if (!candidate.Register(mWindow, mId, hotKey))
            return false;
        mCurrent = std::move(candidate);
        Current = hotKey;
        return true;
    }
    HWND Window() const { return mWindow; }

    // Every request is recorded, including refused ones.
    std::vector<Forms::HotKey> Asked;
    Forms::HotKey Current;

private:
    HWND mWindow;
    int mId = 1;
    Forms::GlobalHotKey mCurrent;
};

// Collects the log lines written while it lives.
class DialogLog : public Orvel::Common::Logging::IAppender
{
public:
    // Hands the logger this stream; Text returns everything written to it so far.
    std::wostream& GetStream() override { return mStream; }
    std::wstring Text() const { return mStream.str(); }

private:
    std::wostringstream mStream;
    // Declared after the stream it hands out.
    Orvel::Common::Logging::ScopedAppender mRegistration{*this};
};

const Forms::HotKey kCtrlShiftK{true, false, true, false, 'K'};
} // namespace

TEST_F(OptionsDialog, TheGeneralPageShowsTheStoredHotKeyUnderItsLocalizedLabel)
{
    Culture.SetText(L"Options_Tab_General_LbHotKey", L"Tastenkombination:");
    Settings.HotKey = kCtrlShiftK;
    TOptionsForm form;
    Forms::HotKey shown;
    RunModal(form, [&] {
        shown = form.mHotKeyEdit.Value();
        Click(form.mBtnCancel);
    });
    EXPECT_EQ(shown, kCtrlShiftK);
    EXPECT_EQ(form.mLbHotKey.Caption(), L"Tastenkombination:");
    // Below the existing controls of the page, as wide as the other boxes allow.
    const RECT label = form.mLbHotKey.BoundsRect();
    const RECT box = form.mHotKeyEdit.BoundsRect();
    EXPECT_GE(label.top, form.mChkAutoStart.BoundsRect().bottom);
    EXPECT_GE(box.left, label.right);
    EXPECT_LE(box.right, form.mTabSheetGeneral.ClientRect().right);
}

TEST_F(OptionsDialog, OkRegistersAndStoresANewHotKeyAndAnEmptyBoxTurnsItOff)
{
    HotKeyRegistrar registrar;
    // The default combination is registered first, so the dialog's OK replaces a live
    // registration.
    ASSERT_TRUE(registrar.Apply(kDefaultHotKey));
    // A new combination, then the empty HotKey, which turns the hot key off.
    const Forms::HotKey cases[] = {kCtrlShiftK, Forms::HotKey{}};
    for (const Forms::HotKey& chosen : cases) {
        SCOPED_TRACE(Forms::HotKeyText(chosen));
        Settings.SavedHotKeys.clear();
        registrar.Asked.clear();
        TOptionsForm form;
        form.mApplyHotKey = [&registrar](const Forms::HotKey& k) { return registrar.Apply(k); };
        const int result = RunModal(form, [&form, chosen] {
            form.mHotKeyEdit.SetValue(chosen);
            Click(form.mBtnOk);
        });
        EXPECT_EQ(result, Forms::ModalResults::Ok);
        // Each OK asks the registrar exactly once, and the fake saves the same combination.
        EXPECT_EQ(registrar.Asked, std::vector<Forms::HotKey>{chosen});
        EXPECT_EQ(registrar.Current, chosen);
        EXPECT_EQ(Settings.SavedHotKeys, std::vector<Forms::HotKey>{chosen});
    }
    // Off: the combinations are free again for another window.
    Forms::GlobalHotKey probe;
    // A probe on the same window with another id can register a combination only if nothing else
    // holds it.
    EXPECT_TRUE(probe.Register(registrar.Window(), 7, kCtrlShiftK));
    probe.Unregister();
    EXPECT_TRUE(probe.Register(registrar.Window(), 7, kDefaultHotKey));
}

namespace {
struct RefusedCase
{
    const char* name;
    Forms::HotKey chosen;
    bool held;          // another window holds it
    bool reachesSystem; // asked for at all
};
} // namespace

TEST_F(OptionsDialog, AHotKeyThatCannotBeRegisteredKeepsTheDialogOpenWithAMessage)
{
    // The first is refused because another registrar holds it. The second is refused by the dialog
    // itself before any registration, so it never appears in Asked.
    const RefusedCase cases[] = {
        {"held by another window", Forms::HotKey{true, true, false, false, VK_F7}, true, true},
        {"a letter with Shift only", Forms::HotKey{false, false, true, false, 'Q'}, false, false},
    };
    // {0} is replaced by the combination's text, giving "Belegt: ", then HotKeyText, then "!".
    Culture.SetText(L"Options_HotKeyRefused", L"Belegt: {0}!");
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.HotKey = kDefaultHotKey;
        Settings.SavedHotKeys.clear();
        HotKeyRegistrar registrar;
        ASSERT_TRUE(registrar.Apply(kDefaultHotKey));
        registrar.Asked.clear();
        HotKeyRegistrar holder;
        if (c.held) {
            ASSERT_TRUE(holder.Apply(c.chosen));
        }
        DialogLog log;
        std::vector<std::wstring> messages;
        bool stillOpen = false;
        TOptionsForm form;
        form.mApplyHotKey = [&registrar](const Forms::HotKey& k) { return registrar.Apply(k); };
        // Runs while the first OK is handled. It records the text, checks that the dialog is still
        // open, then sets an accepted combination and posts OK again.
        form.mShowMessage = [&](const std::wstring& text) {
            messages.push_back(text);
            // The dialog stays: the user picks another combination and confirms again.
            stillOpen = form.Visible() && form.ModalResult() == Forms::ModalResults::None;
            form.mHotKeyEdit.SetValue(kCtrlShiftK);
            Click(form.mBtnOk);
        };
        const Forms::HotKey chosen = c.chosen;
        const int result = RunModal(form, [&form, chosen] {
            form.mHotKeyEdit.SetValue(chosen);
            Click(form.mBtnOk);
        });
        EXPECT_EQ(result, Forms::ModalResults::Ok);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], L"Belegt: " + Forms::HotKeyText(c.chosen) + L"!");
        EXPECT_TRUE(stillOpen);
        // The refusal is logged as an error that names the combination.
        EXPECT_NE(log.Text().find(L"ERR"), std::wstring::npos) << log.Text();
        EXPECT_NE(log.Text().find(Forms::HotKeyText(c.chosen)), std::wstring::npos) << log.Text();
        // Only the second choice was stored; the refused one never was.
        EXPECT_EQ(Settings.SavedHotKeys, std::vector<Forms::HotKey>{kCtrlShiftK});
        const std::vector<Forms::HotKey> asked = c.reachesSystem
                                                     ? std::vector<Forms::HotKey>{c.chosen, kCtrlShiftK}
                                                     : std::vector<Forms::HotKey>{kCtrlShiftK};
        EXPECT_EQ(registrar.Asked, asked);
        EXPECT_EQ(registrar.Current, kCtrlShiftK);
    }
}

TEST_F(OptionsDialog, ARefusedHotKeyLeavesTheOldOneRegisteredWhenTheDialogIsCancelled)
{
    const Forms::HotKey held{true, true, false, false, VK_F6};
    HotKeyRegistrar registrar;
    ASSERT_TRUE(registrar.Apply(kDefaultHotKey));
    HotKeyRegistrar holder;
    ASSERT_TRUE(holder.Apply(held));
    TOptionsForm form;
    form.mApplyHotKey = [&registrar](const Forms::HotKey& k) { return registrar.Apply(k); };
    // This time the message handler cancels the dialog instead of retrying.
    form.mShowMessage = [&form](const std::wstring&) { Click(form.mBtnCancel); };
    const int result = RunModal(form, [&form, held] {
        form.mHotKeyEdit.SetValue(held);
        Click(form.mBtnOk);
    });
    EXPECT_EQ(result, Forms::ModalResults::Cancel);
    EXPECT_TRUE(Settings.Saves.empty());
    EXPECT_EQ(Settings.HotKey, kDefaultHotKey);
    EXPECT_EQ(registrar.Current, kDefaultHotKey);
    Forms::GlobalHotKey probe;
    // The registrar still holds the default combination, so another window cannot take it.
    EXPECT_FALSE(probe.Register(holder.Window(), 9, kDefaultHotKey));
}
