/*
 * Implements the painted controls (SpeedButton, Label, Panel) and the native ones (Button,
 * CheckBox, Edit, UpDown). A native control chooses its styles and child ID in AdjustCreateParams.
 * Each turns the notification codes it receives into Click or OnChange. CheckBox, Edit and UpDown
 * cache their state in fields. They push the cache into the window in HandleCreated or a setter,
 * and read it back in the getter and in HandleDestroying, so the state survives while no window
 * exists.
 */
#include "forms/StdCtrls.h"

#include "forms/Bitmap.h"
#include "forms/Form.h"

#include <commctrl.h>

#include <algorithm>

namespace Forms {

using Orvel::Common::ScopedSelectObject;
using Orvel::Common::UniqueHdc;

namespace {

// Identifiers for native children; IDOK and IDCANCEL are kept for the dialog keys.
UINT_PTR NextControlId()
{
    // One counter serves every native control and is never reset. Starting at 1000 keeps the IDs
    // clear of IDOK and IDCANCEL.
    static UINT_PTR next = 1000;
    return next++;
}

} // namespace

// ---- SpeedButton ----

SpeedButton::SpeedButton(Control* parent)
    : Control(parent)
{
    // Not opaque, so the parent's background shows around the drawn edge and the glyph.
    mOpaque = false;
    mDoubleBuffered = true;
}

void SpeedButton::SetFlat(bool flat)
{
    mFlat = flat;
    Invalidate();
}

void SpeedButton::SetGlyph(const Bitmap* glyph, int count)
{
    mGlyph = glyph;
    mGlyphCount = std::max(1, count);
    Invalidate();
}

void SpeedButton::SetDown(bool down)
{
    if (mGroupIndex == 0 || down == mDown) {
        return;
    }
    // Without AllowAllUp, no request to raise a down button is honoured.
    if (!down && !mAllowAllUp) {
        return;
    }
    mDown = down;
    // Other down buttons of the same group among the siblings are raised directly, not through
    // SetDown, so they skip its AllowAllUp check.
    if (down && Parent() != nullptr) {
        for (Control* sibling : Parent()->Children()) {
            auto* other = dynamic_cast<SpeedButton*>(sibling);
            if (other != nullptr && other != this && other->mGroupIndex == mGroupIndex && other->mDown) {
                other->mDown = false;
                other->Invalidate();
            }
        }
    }
    Invalidate();
}

int SpeedButton::GlyphIndex() const
{
    int index = 0;
    if (!Enabled()) {
        index = 1;
    } else if (mPushed && mMouseInside) {
        index = 2;
    } else if (mDown) {
        index = 3;
    }
    // An image the strip lacks falls back to 0. For example, with a count of 2, pressed (2) shows
    // image 0.
    return index < mGlyphCount ? index : 0;
}

void SpeedButton::Click()
{
    // The Down state changes before Control::Click, so click handlers see the new state.
    if (mGroupIndex != 0) {
        if (mDown) {
            if (mAllowAllUp) {
                SetDown(false);
            }
        } else {
            SetDown(true);
        }
    }
    Control::Click();
}

void SpeedButton::MouseDown(MouseButton button, ShiftState shift, int x, int y)
{
    if (button == MouseButton::Left && Enabled()) {
        mPushed = true;
        Invalidate();
    }
    Control::MouseDown(button, shift, x, y);
}

void SpeedButton::MouseUp(MouseButton button, ShiftState shift, int x, int y)
{
    // The pushed state is cleared even when the button is disabled, so it cannot stay set.
    if (button == MouseButton::Left) {
        mPushed = false;
        Invalidate();
    }
    Control::MouseUp(button, shift, x, y);
}

void SpeedButton::MouseEnter()
{
    // Repaints because the flat hot edge and the pressed look both depend on whether the pointer
    // is inside.
    Invalidate();
    Control::MouseEnter();
}

void SpeedButton::MouseLeave()
{
    Invalidate();
    Control::MouseLeave();
}

void SpeedButton::Paint(HDC dc, const RECT& clipRect)
{
    Control::Paint(dc, clipRect);
    RECT r = ClientRect();
    // The button looks sunk when it is down, or when it is pressed with the pointer still over it.
    bool sunk = mDown || (mPushed && mMouseInside);
    if (sunk) {
        ::DrawEdge(dc, &r, mFlat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    } else if (!mFlat) {
        ::DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    } else if (mMouseInside && Enabled()) {
        ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
    if (mGlyph == nullptr || mGlyph->Handle() == nullptr || mGlyph->Width() <= 0) {
        return;
    }
    // Each image is an equal slice of the strip. For example, a 64-pixel strip with 4 images gives
    // 16-pixel images, and image 3 starts at x = 48.
    int w = mGlyph->Width() / mGlyphCount;
    int h = mGlyph->Height();
    // The glyph is centred, then moved one pixel right and down when sunk so it looks pressed.
    int x = (r.right - r.left - w) / 2 + (sunk ? 1 : 0);
    int y = (r.bottom - r.top - h) / 2 + (sunk ? 1 : 0);
    UniqueHdc source(::CreateCompatibleDC(dc));
    ScopedSelectObject select(source.get(), mGlyph->Handle());
    // The bottom-left pixel of the whole strip sets the transparent colour for every image.
    COLORREF transparent = ::GetPixel(source.get(), 0, h - 1);
    ::TransparentBlt(dc, x, y, w, h, source.get(), GlyphIndex() * w, 0, w, h, transparent);
}

// ---- Label ----

Label::Label(Control* parent)
    : Control(parent)
{
    mOpaque = false;
    mDoubleBuffered = true;
}

void Label::SetColor(COLORREF color)
{
    // Setting a colour makes the label paint its own background instead of showing the parent's.
    mOpaque = true;
    Control::SetColor(color);
}

void Label::Paint(HDC dc, const RECT& clipRect)
{
    Control::Paint(dc, clipRect);
    RECT r = ClientRect();
    // DT_NOPREFIX draws an ampersand as itself, and disabled text uses the system grey.
    ScopedSelectObject font(dc, FontHandle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Enabled() ? Font().Color : ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawTextW(dc, Caption().c_str(), static_cast<int>(Caption().size()), &r,
                DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
}

// ---- Panel ----

Panel::Panel(Control* parent)
    : Control(parent)
{
    mDoubleBuffered = true;
}

void Panel::Paint(HDC dc, const RECT& clipRect)
{
    Control::Paint(dc, clipRect);
    RECT r = ClientRect();
    ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    ScopedSelectObject font(dc, FontHandle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Font().Color);
    ::DrawTextW(dc, Caption().c_str(), static_cast<int>(Caption().size()), &r,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---- Button ----

Button::Button(Control* parent)
    : Control(parent)
{}

void Button::AdjustCreateParams(CreateParams& params)
{
    Control::AdjustCreateParams(params);
    // Native children do not clip their own children, unlike the base style.
    params.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    params.Style |= WS_TABSTOP | (mDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // A button that is both Default and Cancel gets IDOK.
    params.Id = mDefault ? IDOK : mCancel ? IDCANCEL : NextControlId();
}

void Button::HandleCommand(WORD code)
{
    if (code == BN_CLICKED) {
        Click();
    }
}

void Button::Click()
{
    // The form's ModalResult is set before OnClick runs, and only for a non-zero value on a
    // control that has a parent form.
    if (mModalResult != 0) {
        if (Form* form = ParentForm()) {
            form->SetModalResult(mModalResult);
        }
    }
    Control::Click();
}

// ---- CheckBox ----

CheckBox::CheckBox(Control* parent)
    : Control(parent)
{}

void CheckBox::AdjustCreateParams(CreateParams& params)
{
    Control::AdjustCreateParams(params);
    params.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    params.Style |= WS_TABSTOP | BS_AUTOCHECKBOX;
    params.Id = NextControlId();
}

// Pushes the cached state into the new window, so SetChecked before creation is not lost.
void CheckBox::HandleCreated()
{
    ::SendMessageW(mHandle, BM_SETCHECK, mChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::HandleDestroying()
{
    // Reading through Checked stores the window's last state in mChecked before the window goes.
    Checked();
}

bool CheckBox::Checked() const
{
    // While a window exists it holds the truth, so the getter refreshes the mutable cache from it.
    if (mHandle != nullptr) {
        mChecked = ::SendMessageW(mHandle, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    return mChecked;
}

void CheckBox::SetChecked(bool checked)
{
    mChecked = checked;
    if (mHandle != nullptr) {
        ::SendMessageW(mHandle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void CheckBox::HandleCommand(WORD code)
{
    if (code == BN_CLICKED) {
        // Refreshes the cache first, so a click handler that reads mChecked directly sees the
        // state after the click.
        Checked();
        Click();
    }
}

// ---- Edit ----

Edit::Edit(Control* parent)
    : Control(parent)
{
    // Gives the edit the system window colour in place of the parent's.
    SetColor(::GetSysColor(COLOR_WINDOW));
}

void Edit::AdjustCreateParams(CreateParams& params)
{
    Control::AdjustCreateParams(params);
    params.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    params.Style |= WS_TABSTOP | ES_AUTOHSCROLL;
    // Alignment reaches the window only through these styles, set here.
    params.Style |= mAlignment == Alignment::Right    ? ES_RIGHT
                    : mAlignment == Alignment::Center ? ES_CENTER
                                                      : ES_LEFT;
    params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Id = NextControlId();
}

std::wstring Edit::Text() const
{
    if (mHandle == nullptr) {
        return Caption();
    }
    // One extra character leaves room for the terminator. The text is then trimmed to the count
    // actually copied, and a negative count gives an empty text.
    int n = ::GetWindowTextLengthW(mHandle);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = ::GetWindowTextW(mHandle, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

void Edit::HandleDestroying()
{
    // Keep what the user typed for a window made later.
    std::wstring text = Text();
    // The caption is only replaced when the text differs, which avoids a needless SetCaption.
    if (text != Caption()) {
        SetCaption(std::move(text));
    }
}

void Edit::HandleCommand(WORD code)
{
    if (code == EN_CHANGE && OnChange) {
        OnChange(*this);
    }
}

// ---- UpDown ----

UpDown::UpDown(Control* parent)
    : Control(parent)
{}

const wchar_t* UpDown::WindowClassName() const
{
    return UPDOWN_CLASSW;
}

void UpDown::AdjustCreateParams(CreateParams& params)
{
    Control::AdjustCreateParams(params);
    params.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    params.Style |= UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    params.Id = NextControlId();
}

void UpDown::HandleCreated()
{
    // The buddy is set before ApplyRange so the edit shows the clamped position at once.
    if (mAssociate != nullptr) {
        ::SendMessageW(mHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(mAssociate->Handle()), 0);
    }
    ApplyRange();
}

void UpDown::HandleDestroying()
{
    Position();
}

void UpDown::ApplyRange()
{
    // With Max below Min the range collapses to Min. For example, Min 10, Max 5 and position 7
    // give 10.
    mPosition = std::clamp(mPosition, mMin, std::max(mMin, mMax));
    if (mHandle != nullptr) {
        ::SendMessageW(mHandle, UDM_SETRANGE32, static_cast<WPARAM>(mMin), static_cast<LPARAM>(mMax));
        ::SendMessageW(mHandle, UDM_SETPOS32, 0, static_cast<LPARAM>(mPosition));
    }
    if (mAssociate != nullptr) {
        // The number is written to the edit even when no up-down window exists.
        mAssociate->SetText(std::to_wstring(mPosition));
    }
}

void UpDown::SetMin(int min)
{
    mMin = min;
    ApplyRange();
}

void UpDown::SetMax(int max)
{
    mMax = max;
    ApplyRange();
}

void UpDown::SetPosition(int position)
{
    mPosition = position;
    ApplyRange();
}

void UpDown::SetAssociate(Edit* edit)
{
    mAssociate = edit;
    if (mHandle != nullptr && edit != nullptr) {
        ::SendMessageW(mHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit->Handle()), 0);
    }
    ApplyRange();
}

int UpDown::Position() const
{
    if (mHandle != nullptr) {
        BOOL failed = FALSE;
        int value =
            static_cast<int>(::SendMessageW(mHandle, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
        // UDM_GETPOS32 sets failed when the edit's text is not a valid in-range number. In that
        // case the cached position is kept.
        if (!failed) {
            mPosition = value;
        }
    }
    return std::clamp(mPosition, mMin, std::max(mMin, mMax));
}

} // namespace Forms
