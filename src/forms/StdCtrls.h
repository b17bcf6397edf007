#pragma once
// The small controls the windows use: a flat speed button, a label, a panel (drawn by the
// layer, showing their parent behind them where they have no background of their own), and
// the system's push button, check box, edit and up-down.

#include "forms/Control.h"

#include <windows.h>

#include <string>

namespace Forms {

class Bitmap;

// A button drawn by the layer. With a GroupIndex it stays down when clicked: the buttons
// of one parent with the same GroupIndex are mutually exclusive, and AllowAllUp lets a
// click on the down button raise it (a toggle when it is alone in its group).
class SpeedButton : public Control
{
public:
    explicit SpeedButton(Control* parent);

    bool Flat() const { return mFlat; }
    void SetFlat(bool flat);
    int GroupIndex() const { return mGroupIndex; }
    void SetGroupIndex(int index) { mGroupIndex = index; }
    bool AllowAllUp() const { return mAllowAllUp; }
    void SetAllowAllUp(bool allow) { mAllowAllUp = allow; }
    bool Down() const { return mDown; }
    // Ignored without a GroupIndex, and when it would raise the last down button of a
    // group that does not allow all up.
    void SetDown(bool down);
    // The glyph strip: `count` images side by side for up, disabled, pressed and down.
    // The colour of its bottom-left pixel is transparent. Not owned.
    void SetGlyph(const Bitmap* glyph, int count = 1);
    // Which image of the strip the button shows now (0 up, 1 disabled, 2 pressed, 3 down;
    // a missing image falls back to the up image).
    int GlyphIndex() const;

protected:
    void Paint(HDC dc, const RECT& clipRect) override;
    void Click() override;
    void MouseDown(MouseButton button, ShiftState shift, int x, int y) override;
    void MouseUp(MouseButton button, ShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    bool mFlat = false;
    int mGroupIndex = 0;
    bool mAllowAllUp = false;
    bool mDown = false;
    bool mPushed = false;
    const Bitmap* mGlyph = nullptr;
    int mGlyphCount = 1;
};

// Text on its parent's background, or on its own Color once one is set.
class Label : public Control
{
public:
    explicit Label(Control* parent);
    // Gives the label a background of its own.
    void SetColor(COLORREF color) override;

protected:
    void Paint(HDC dc, const RECT& clipRect) override;
};

// A raised rectangle in its Color with its caption centred.
class Panel : public Control
{
public:
    explicit Panel(Control* parent);

protected:
    void Paint(HDC dc, const RECT& clipRect) override;
};

// The system's push button. A click sets the form's ModalResult to the button's (when not
// zero) and then runs OnClick. The Default button is pressed by Enter, the Cancel button
// by Escape, in a modal form.
class Button : public Control
{
public:
    explicit Button(Control* parent);
    bool Default() const { return mDefault; }
    void SetDefault(bool isDefault) { mDefault = isDefault; }
    bool Cancel() const { return mCancel; }
    void SetCancel(bool isCancel) { mCancel = isCancel; }
    int ModalResult() const { return mModalResult; }
    void SetModalResult(int result) { mModalResult = result; }

protected:
    const wchar_t* WindowClassName() const override { return L"BUTTON"; }
    bool IsNativeControl() const override { return true; }
    void AdjustCreateParams(CreateParams& params) override;
    void HandleCommand(WORD code) override;
    void Click() override;

private:
    bool mDefault = false;
    bool mCancel = false;
    int mModalResult = 0;
};

class CheckBox : public Control
{
public:
    explicit CheckBox(Control* parent);
    bool Checked() const;
    void SetChecked(bool checked);

protected:
    const wchar_t* WindowClassName() const override { return L"BUTTON"; }
    bool IsNativeControl() const override { return true; }
    void AdjustCreateParams(CreateParams& params) override;
    void HandleCommand(WORD code) override;
    void HandleCreated() override;
    void HandleDestroying() override;

private:
    mutable bool mChecked = false;
};

enum class Alignment
{
    Left,
    Right,
    Center
};

class Edit : public Control
{
public:
    explicit Edit(Control* parent);
    // The text shown (the caption of the window).
    std::wstring Text() const;
    void SetText(std::wstring text) { SetCaption(std::move(text)); }
    void SetAlignment(Alignment alignment) { mAlignment = alignment; }
    NotifyEvent OnChange;

protected:
    const wchar_t* WindowClassName() const override { return L"EDIT"; }
    bool IsNativeControl() const override { return true; }
    void AdjustCreateParams(CreateParams& params) override;
    void HandleCommand(WORD code) override;
    void HandleDestroying() override;

private:
    Alignment mAlignment = Alignment::Left;
};

// Arrows that step a number shown in an associated edit, kept within Min..Max.
class UpDown : public Control
{
public:
    explicit UpDown(Control* parent);
    int Min() const { return mMin; }
    int Max() const { return mMax; }
    void SetMin(int min);
    void SetMax(int max);
    // The number, clamped into Min..Max; the edit shows it. A number typed into the edit
    // counts when it is valid and in range.
    int Position() const;
    void SetPosition(int position);
    void SetAssociate(Edit* edit);

protected:
    const wchar_t* WindowClassName() const override;
    bool IsNativeControl() const override { return true; }
    void AdjustCreateParams(CreateParams& params) override;
    void HandleCreated() override;
    void HandleDestroying() override;

private:
    void ApplyRange();
    int mMin = 0;
    int mMax = 100;
    mutable int mPosition = 0;
    Edit* mAssociate = nullptr;
};

} // namespace Forms
