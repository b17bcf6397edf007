/*
 * Builds the options dialog's controls in code, lays them out from a table designed at 96 DPI, and
 * moves values between the dialog and the user settings. The constructor sets default captions,
 * binds the handlers and seams, and lays out for the system scaling. Window creation and
 * WM_DPICHANGED lay it out again through SetScale, which skips a scaling already applied. FormShow
 * fills the controls from the settings, the colour item and resources, then applies the culture
 * texts. OK accepts the hot key first and only then writes the height, auto start and colour and
 * saves.
 */
#include "windows/FormOptions.h"

#include "app/CultureManager.h"
#include "app/Startup.h"
#include "app/UserSettings.h"
#include "forms/Dpi.h"
#include "forms/KeyState.h"
#include "forms/ResourceStream.h"
#include "toolkit/Log.h"
#include "windows/AdItem.h"
#include "windows/FormEdgePlacement.h"
#include "windows/SiteAddress.h"

#include <windows.h>

#include <boost/bind/bind.hpp>

using namespace boost::placeholders;

// A missing resource reads as empty; the text is then cut at its first zero character, so the
// stored terminator and anything after it never reach a caption.
std::wstring ReadOptionsText(const wchar_t* name, HMODULE module)
{
    std::wstring text = Forms::ResourceText(module, name, Forms::Encoding::Utf16LE).value_or(std::wstring());
    const std::size_t end = text.find(L'\0');
    if (end != std::wstring::npos)
        text.erase(end);
    return text;
}

namespace {
// Font heights in pixels at 96 DPI (negative: the character height without the internal
// leading): the dialog's text, the product name and the support address.
constexpr int kDialogFontHeight = -11;
constexpr int kAppNameFontHeight = -35;
constexpr int kSupportFontHeight = -13;
// The client size as designed at 96 DPI.
constexpr int kDesignClientWidth = 464;
constexpr int kDesignClientHeight = 398;

// The red, green and blue bytes of a COLORREF; the top byte is a flag the setting never keeps.
constexpr COLORREF kRgbMask = 0xFFFFFF;

// Only the name and height are set, every other field keeps FontSpec's defaults, and the height
// passed in is already scaled by the caller.
Forms::FontSpec TahomaOf(int height)
{
    Forms::FontSpec font;
    font.Name = L"Tahoma";
    font.Height = height;
    return font;
}
} // namespace

// Each control is given its parent's address, and members are built in declaration order, so
// PageControl1 and the two tab sheets exist before any control placed on them.
TOptionsForm::TOptionsForm()
    : PageControl1(this)
    , mTabSheetGeneral(&PageControl1)
    , mTabSheetAbout(&PageControl1)
    , mLbFloatingButton(&mTabSheetGeneral)
    , mLabelStartButtonColor(&mTabSheetGeneral)
    , Edit1(&mTabSheetGeneral)
    , mUpDownFloatingButtonVisibleHeight(&mTabSheetGeneral)
    , mPanelStartButtonColor(&mTabSheetGeneral)
    , mChkAutoStart(&mTabSheetGeneral)
    , mLbHotKey(&mTabSheetGeneral)
    , mHotKeyEdit(&mTabSheetGeneral)
    , mLbAppName(&mTabSheetAbout)
    , mLbAppVersion(&mTabSheetAbout)
    , mLbCopyright(&mTabSheetAbout)
    , mLbSupport(&mTabSheetAbout)
    , mBtnCopySupportEmail(&mTabSheetAbout)
    , mBtnOk(this)
    , mBtnCancel(this)
{
    SetCaption(L"Options");
    SetBorderStyle(Forms::BorderStyle::Dialog);
    SetPosition(Forms::Position::DesktopCenter);
    mTabSheetGeneral.SetCaption(L"General");
    mTabSheetAbout.SetCaption(L"About");

    // These captions last only until FormShow: ApplyCultureTexts replaces those it covers, while
    // the Color label, the colour button and Copy keep the texts set here.
    mLbFloatingButton.SetCaption(L"Floating button ");
    mLabelStartButtonColor.SetCaption(L"Color");

    Edit1.SetAlignment(Forms::Alignment::Right);
    // The edit and its up-down start at the minimum height; FormShow moves them to the stored
    // height only when user settings are given.
    Edit1.SetText(std::to_wstring(kMinVisibleHeight));
    mUpDownFloatingButtonVisibleHeight.SetAssociate(&Edit1);
    mUpDownFloatingButtonVisibleHeight.SetMin(kMinVisibleHeight);
    mUpDownFloatingButtonVisibleHeight.SetMax(kMaxVisibleHeight);
    mUpDownFloatingButtonVisibleHeight.SetPosition(kMinVisibleHeight);

    mPanelStartButtonColor.SetCaption(L"Change color ...");
    mPanelStartButtonColor.OnClick = boost::bind(&TOptionsForm::mPanelStartButtonColorClick, this, _1);

    mChkAutoStart.SetCaption(L"Auto start when user logs on Windows");
    mLbHotKey.SetCaption(L"Hot key to show the panel:");

    mLbAppName.OnDblClick = boost::bind(&TOptionsForm::mLbAppNameDblClick, this, _1);
    mBtnCopySupportEmail.SetCaption(L"Copy");
    mBtnCopySupportEmail.OnClick = boost::bind(&TOptionsForm::mBtnCopySupportEmailClick, this, _1);

    mBtnOk.SetCaption(L"&OK");
    mBtnOk.SetDefault(true);
    mBtnOk.SetModalResult(Forms::ModalResults::Ok);
    mBtnOk.OnClick = boost::bind(&TOptionsForm::mBtnOkClick, this, _1);
    mBtnCancel.SetCaption(L"&Cancel");
    mBtnCancel.SetCancel(true);
    mBtnCancel.SetModalResult(Forms::ModalResults::Cancel);

    mColorDialog.FullOpen = true;
    mColorDialog.AnyColor = true;

    // Default seams, which a test may replace after construction; mChooseColor writes the colour
    // back only when the dialog returns true, so a cancel leaves the caller's value untouched.
    mShowMessage = &Forms::ShowMessage;
    mIsControlDown = [] { return Forms::IsKeyDown(VK_CONTROL); };
    mChooseColor = [this](COLORREF& color) {
        mColorDialog.Color = color;
        if (!mColorDialog.Execute(Handle()))
            return false;
        color = mColorDialog.Color;
        return true;
    };

    // Before the window exists it is laid out for the system's scaling, the best guess
    // for the display it will open on.
    SetScale(Forms::WindowScale(nullptr));

    // FormCreate lays out again for the display the window actually opened on; FormDpiChanged does
    // so for each later change.
    OnCreate = boost::bind(&TOptionsForm::FormCreate, this, _1);
    OnShow = boost::bind(&TOptionsForm::FormShow, this, _1);
    OnDpiChanged = boost::bind(&TOptionsForm::FormDpiChanged, this, _1, _2, _3);
}

// Builds a fresh table on every call; each RECT holds x, y, width and height rather than corners,
// passed straight to SetBounds, and the page controls' positions are relative to their tab sheet.
std::vector<std::pair<Forms::Control*, RECT>> TOptionsForm::DesignedLayout()
{
    return {
        {&PageControl1, RECT{8, 8, 450, 323}},
        {&mLbFloatingButton, RECT{38, 24, 160, 13}},
        {&mLabelStartButtonColor, RECT{38, 53, 160, 13}},
        {&Edit1, RECT{208, 21, 33, 21}},
        {&mUpDownFloatingButtonVisibleHeight, RECT{241, 21, 16, 21}},
        {&mPanelStartButtonColor, RECT{208, 48, 96, 26}},
        {&mChkAutoStart, RECT{38, 88, 337, 17}},
        {&mLbHotKey, RECT{38, 123, 160, 13}},
        {&mHotKeyEdit, RECT{208, 120, 150, 21}},
        {&mLbAppName, RECT{32, 32, 380, 42}},
        {&mLbAppVersion, RECT{32, 96, 380, 13}},
        {&mLbCopyright, RECT{32, 128, 400, 13}},
        {&mLbSupport, RECT{32, 160, 165, 16}},
        {&mBtnCopySupportEmail, RECT{200, 157, 73, 25}},
        {&mBtnOk, RECT{241, 355, 75, 25}},
        {&mBtnCancel, RECT{353, 355, 75, 25}},
    };
}

void TOptionsForm::SetScale(Orvel::Common::DpiScale scale)
{
    // The first call always lays out, because mLaidOutScale starts unset; a repeat of the same
    // scaling returns at once, so FormCreate on a display scaled like the system does nothing.
    if (mLaidOutScale == scale)
        return;
    mLaidOutScale = scale;
    // Kept apart from mLaidOutScale for Scale() and for FormDpiChanged's client size.
    mScale = scale;
    SetFont(TahomaOf(scale.Px(kDialogFontHeight)));
    mLbAppName.SetFont(TahomaOf(scale.Px(kAppNameFontHeight)));
    mLbSupport.SetFont(TahomaOf(scale.Px(kSupportFontHeight)));
    SetClientSize(scale.Px(kDesignClientWidth), scale.Px(kDesignClientHeight));
    for (const auto& [control, b] : DesignedLayout())
        control->SetBounds(scale.Px(b.left), scale.Px(b.top), scale.Px(b.right), scale.Px(b.bottom));
}

void TOptionsForm::FormCreate(Forms::Control&)
{
    // The display the window opened on may be scaled unlike the system.
    SetScale(Forms::WindowScale(Handle()));
}

void TOptionsForm::FormDpiChanged(Forms::Control&, int dpi, const RECT& suggested)
{
    // Scaling first puts the fonts and children at the new size before the window is resized; the
    // bounds below are applied even when the scaling was already laid out.
    SetScale(Orvel::Common::DpiScale(dpi));
    // The suggested bounds keep the window where the user put it; the client size is the
    // layout's, whatever frame the suggestion assumed.
    SetBounds(suggested.left, suggested.top, suggested.right - suggested.left,
              suggested.bottom - suggested.top);
    SetClientSize(mScale.Px(kDesignClientWidth), mScale.Px(kDesignClientHeight));
}

TOptionsForm::~TOptionsForm()
{
    // The window goes while the controls its messages reach still exist.
    if (HandleAllocated())
        DestroyHandle();
}

std::wstring TOptionsForm::Text(const wchar_t* key, const wchar_t* fallback) const
{
    // The fallback is used both with no culture manager and when it has no text for the key, so a
    // missing translation never blanks a caption.
    if (mCultureManager == nullptr)
        return fallback;
    std::wstring text = mCultureManager->GetText(key);
    return text.empty() ? std::wstring(fallback) : text;
}

void TOptionsForm::ApplyCultureTexts()
{
    SetCaption(Text(L"Options_Form_Title", L"Options"));
    mTabSheetGeneral.SetCaption(Text(L"Options_Tab_General", L"General"));
    mLbFloatingButton.SetCaption(
        Text(L"Options_Tab_General_LbFloatingButton", L"Floating Button's Visible Height"));
    mChkAutoStart.SetCaption(
        Text(L"Options_Tab_General_ChkAutoStart", L"Auto start when user logs on Windows"));
    mLbHotKey.SetCaption(Text(L"Options_Tab_General_LbHotKey", L"Hot key to show the panel:"));
    mTabSheetAbout.SetCaption(Text(L"Options_Tab_About", L"About"));
    mBtnOk.SetCaption(Text(L"Common_Ok", L"&OK"));
    mBtnCancel.SetCaption(Text(L"Common_Cancel", L"&Cancel"));
}

void TOptionsForm::FormShow(Forms::Control&)
{
    // Everything is read at show time, so the pointers and seams the caller sets after
    // construction take effect.
    mLbAppVersion.SetCaption(L"Version: " + ProgramVersionText());
    mLbAppName.SetCaption(L"Pellora");
    // Without user settings the height, check box and hot key box keep the values they had before
    // the show.
    if (mUserSettings != nullptr) {
        // The up-down clamps a stored height outside its range into it.
        mUpDownFloatingButtonVisibleHeight.SetPosition(mUserSettings->GetFloatingButtonVisibleHeight());
        mChkAutoStart.SetChecked(mUserSettings->IsAutoStartEnabled());
        mHotKeyEdit.SetValue(mUserSettings->GetHotKey());
    }
    if (mButtonColor != nullptr) {
        // The colour the button shows: a stored value that is no colour shows as yellow.
        const int value = mButtonColor->mValue;
        mPanelStartButtonColor.SetColor(static_cast<COLORREF>(
            EdgePlacement::IsPlainColor(value) ? value : EdgePlacement::kDefaultButtonColor));
    }
    PageControl1.SetActivePage(mShowAbout ? &mTabSheetAbout : &mTabSheetGeneral);
    mLbCopyright.SetCaption(ReadOptionsText(kOptionsNoticeResource));
    // A set mSupportAddress wins even when empty; only an unset one falls back to reading the data
    // folder's settings.
    const std::wstring support =
        mSupportAddress ? *mSupportAddress : ReadSupportAddress(Startup::DataFolder());
    mLbSupport.SetCaption(support);
    // Without an address there is nothing to show or copy.
    mLbSupport.SetVisible(!support.empty());
    mBtnCopySupportEmail.SetVisible(!support.empty());
    // Last, so the culture texts override the captions set above and in the constructor; the
    // version, name, notice and support labels are not among them.
    ApplyCultureTexts();
}

void TOptionsForm::mBtnOkClick(Forms::Control&)
{
    if (mUserSettings == nullptr)
        return;
    // The hot key is accepted first: when it is refused nothing at all is stored, not the height
    // or auto start either.
    if (!AcceptHotKey())
        return;
    mUserSettings->SetFloatingButtonVisibleHeight(mUpDownFloatingButtonVisibleHeight.Position());
    mUserSettings->SetAutoStartEnabled(mChkAutoStart.Checked());
    // The mask drops the COLORREF's top flag byte, so 0x02336699 is stored as 0x336699.
    if (mButtonColor != nullptr)
        mButtonColor->mValue = static_cast<int>(mPanelStartButtonColor.Color() & kRgbMask);
    // Saving tells the edge button to move and repaint and the Run entry to follow.
    if (mSaveSettings)
        mSaveSettings();
    else
        mUserSettings->Save();
}

bool TOptionsForm::AcceptHotKey()
{
    const Forms::HotKey hotKey = mHotKeyEdit.Value();
    // An empty box, or one holding only modifiers, turns the hot key off.
    const bool none = hotKey.Key == 0;
    // A usable combination is still refused when mApplyHotKey is set and returns false; with no
    // mApplyHotKey it is only stored. Turning the key off passes an empty HotKey, dropping any
    // modifiers left in the box.
    const bool usable = none || Forms::IsUsableHotKey(hotKey);
    if (usable && (!mApplyHotKey || mApplyHotKey(none ? Forms::HotKey{} : hotKey))) {
        mUserSettings->SetHotKey(none ? Forms::HotKey{} : hotKey);
        return true;
    }
    const std::wstring text = Forms::HotKeyText(hotKey);
    LOG_ERR("TOptionsForm::AcceptHotKey",
            L"The hot key " << text << (usable ? L" is refused by the system" : L" is not usable"));
    std::wstring message =
        Text(L"Options_HotKeyRefused", L"The hot key {0} is in use by another program or cannot be used. "
                                       L"Please choose another one.");
    // Only the first {0} is replaced; a translation without one shows the message without the
    // combination.
    const std::size_t slot = message.find(L"{0}");
    if (slot != std::wstring::npos)
        message.replace(slot, 3, text);
    // The dialog stays open for another combination; nothing is stored.
    SetModalResult(Forms::ModalResults::None);
    if (mShowMessage)
        mShowMessage(message);
    // Returns to the General page and focuses the box so another combination can be typed at once;
    // focus is set only when the box's window exists.
    PageControl1.SetActivePage(&mTabSheetGeneral);
    if (mHotKeyEdit.HandleAllocated())
        ::SetFocus(mHotKeyEdit.Handle());
    return false;
}

void TOptionsForm::mLbAppNameDblClick(Forms::Control&)
{
    // An unset mIsControlDown counts as Ctrl not held, so the hidden text shows only on a Ctrl
    // double-click.
    if (!mIsControlDown || !mIsControlDown())
        return;
    if (mShowMessage)
        mShowMessage(ReadOptionsText(kOptionsHiddenTextResource));
}

void TOptionsForm::mBtnCopySupportEmailClick(Forms::Control&)
{
    // The button is hidden when the address is empty, and this check also keeps an empty caption
    // off the clipboard.
    if (mLbSupport.Caption().empty())
        return;
    Forms::Clipboard::SetText(mLbSupport.Caption());
}

void TOptionsForm::mPanelStartButtonColorClick(Forms::Control&)
{
    COLORREF color = mPanelStartButtonColor.Color();
    // The dialog starts from the colour shown now; an unset seam or a cancelled dialog leaves the
    // shown colour unchanged.
    if (!mChooseColor || !mChooseColor(color))
        return;
    LOG_INF("TOptionsForm::mPanelStartButtonColorClick",
            L"Chosen colour " << static_cast<unsigned long>(color));
    // Shown at once on the panel; stored only when OK confirms the dialog.
    mPanelStartButtonColor.SetColor(color);
}
