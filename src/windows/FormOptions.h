#pragma once
// The options dialog: its General page edits the edge button's visible height, auto
// start at logon and the hot key that shows the panel, its About page shows the product, the version, a notice line and, when
// one is configured, the support address. Made for one use, shown modally and destroyed
// afterwards. Its layout and fonts are designed at 96 DPI and drawn at the scaling of the
// display it opens on.

#include "forms/ComCtrls.h"
#include "forms/Dialogs.h"
#include "forms/Form.h"
#include "forms/HotKey.h"
#include "forms/StdCtrls.h"
#include "toolkit/ConfigItem.h"
#include "toolkit/Dpi.h"

#include <boost/function.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class ICultureManager;
class IUserSettings;

// The About page's own texts, kept as RCDATA resources of the program (zero-terminated
// UTF-16): the notice line and the Ctrl-double-click text.
inline constexpr wchar_t kOptionsNoticeResource[] = L"OPTIONS_NOTICE";
inline constexpr wchar_t kOptionsHiddenTextResource[] = L"OPTIONS_HIDDEN";

// The text of a zero-terminated UTF-16 RCDATA resource (the program's own when `module` is
// null); empty when there is none. Reading stops at the first zero or the resource's end; a
// leading byte-order mark is not part of the text.
std::wstring ReadOptionsText(const wchar_t* name, HMODULE module = nullptr);

class TOptionsForm : public Forms::Form
{
public:
    TOptionsForm();
    ~TOptionsForm() override;

    // Set by the caller before ShowModal; not owned.
    IUserSettings* mUserSettings = nullptr;
    ICultureManager* mCultureManager = nullptr;
    // Show the About page first (the About command) instead of the General page.
    bool mShowAbout = false;
    // The edge button's colour setting (a red-green-blue value); may be null.
    Orvel::Common::ConfigItem<int>* mButtonColor = nullptr;
    // Saves the settings on OK; empty: the user settings' own Save.
    boost::function<void()> mSaveSettings;
    // Registers the hot key chosen on OK (Key 0: none) in place of the current one; false
    // when it cannot be (another program holds it, or it is not usable), the current one
    // then staying. Empty: only the setting is stored.
    boost::function<bool(const Forms::HotKey& hotKey)> mApplyHotKey;
    // The support address the About page shows; unset: the one Settings.ini of the
    // program's data folder names (or the build's), read at the show. Empty: none is
    // configured, and neither the address nor its Copy button shows.
    std::optional<std::wstring> mSupportAddress;

    // Lays the dialog out and sets its fonts for the scaling: every place, size and font
    // height designed at 96 DPI, scaled. The constructor lays it out for the system's
    // scaling, the window's creation for its display's, WM_DPICHANGED for the new one.
    void SetScale(Orvel::Common::DpiScale scale);
    Orvel::Common::DpiScale Scale() const { return mScale; }
    // Each control with its bounds as designed at 96 DPI (x, y, width, height in the
    // parent's client coordinates).
    std::vector<std::pair<Forms::Control*, RECT>> DesignedLayout();

    // Seams: the message box (the hidden text, a refused hot key), and whether Ctrl is held.
    boost::function<void(const std::wstring& text)> mShowMessage;
    boost::function<bool()> mIsControlDown;
    // Opens the colour dialog preset with the colour; true, with the chosen colour, on OK.
    boost::function<bool(COLORREF& color)> mChooseColor;

    // The dialog's two pages, General and About.
    Forms::PageControl PageControl1;
    Forms::TabSheet mTabSheetGeneral;
    Forms::TabSheet mTabSheetAbout;
    Forms::Label mLbFloatingButton;
    Forms::Label mLabelStartButtonColor;
    // The edge button's visible height in pixels, stepped by the up-down beside it.
    Forms::Edit Edit1;
    Forms::UpDown mUpDownFloatingButtonVisibleHeight;
    Forms::Panel mPanelStartButtonColor;
    Forms::CheckBox mChkAutoStart;
    Forms::Label mLbHotKey;
    // The combination that shows the panel; an empty box turns the hot key off.
    Forms::HotKeyEdit mHotKeyEdit;
    Forms::Label mLbAppName;
    Forms::Label mLbAppVersion;
    Forms::Label mLbCopyright;
    Forms::Label mLbSupport;
    Forms::Button mBtnCopySupportEmail;
    Forms::Button mBtnOk;
    Forms::Button mBtnCancel;
    Forms::ColorDialog mColorDialog;

    void FormShow(Forms::Control& sender);
    void mBtnOkClick(Forms::Control& sender);
    void mLbAppNameDblClick(Forms::Control& sender);
    void mBtnCopySupportEmailClick(Forms::Control& sender);
    void mPanelStartButtonColorClick(Forms::Control& sender);

private:
    void FormCreate(Forms::Control& sender);
    void FormDpiChanged(Forms::Control& sender, int dpi, const RECT& suggested);
    void ApplyCultureTexts();
    std::wstring Text(const wchar_t* key, const wchar_t* fallback) const;
    // Registers and stores the box's hot key; false, with a message and a log line and the
    // dialog kept open, when it cannot be registered.
    bool AcceptHotKey();

    // Not yet laid out: the first SetScale lays out whatever the scaling.
    std::optional<Orvel::Common::DpiScale> mLaidOutScale;
    Orvel::Common::DpiScale mScale;
};
