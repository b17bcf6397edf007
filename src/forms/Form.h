#pragma once
// A top-level window built from design properties. A window of the program derives from
// Form, sets its design values and binds its events in its constructor; the handle is made
// afterwards (by Application::CreateForm, Show or ShowModal), so the bound handlers see the
// whole object.

#include "forms/Control.h"

#include <windows.h>

#include <boost/function.hpp>

#include <memory>

namespace Forms {

class Canvas;

enum class BorderStyle
{
    None,
    Sizable,
    Dialog
};
enum class FormStyle
{
    Normal,
    StayOnTop
};
// Where the form appears on its first show.
enum class Position
{
    Designed,
    ScreenCenter,
    DesktopCenter
};
enum class CloseAction
{
    None,
    Hide,
    Free
};

namespace ModalResults {
inline constexpr int None = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace ModalResults

using CloseQueryEvent = boost::function<void(Control& sender, bool& canClose)>;
using CloseEvent = boost::function<void(Control& sender, CloseAction& action)>;
// The window moved to a display of another scaling: its new DPI and the bounds the system
// suggests for it (its size scaled, on the new display).
using DpiChangedEvent = boost::function<void(Control& sender, int dpi, const RECT& suggested)>;

class Form : public Control
{
public:
    Form();
    ~Form() override;

    Forms::BorderStyle BorderStyle() const { return mBorderStyle; }
    void SetBorderStyle(Forms::BorderStyle style);
    Forms::FormStyle FormStyle() const { return mFormStyle; }
    // Switching to StayOnTop puts the window above other top-most windows again.
    void SetFormStyle(Forms::FormStyle style);
    Forms::Position Position() const { return mPosition; }
    void SetPosition(Forms::Position position) { mPosition = position; }
    bool AlphaBlend() const { return mAlphaBlend; }
    void SetAlphaBlend(bool enabled);
    BYTE AlphaBlendValue() const { return mAlphaBlendValue; }
    void SetAlphaBlendValue(BYTE value);
    bool DoubleBuffered() const { return mDoubleBuffered; }
    void SetDoubleBuffered(bool enabled) { mDoubleBuffered = enabled; }

    // Before the handle exists this is the design client size: the frame of the border
    // style is added around it when the window is made.
    void SetClientSize(int width, int height) override;
    int ClientWidth() const override;
    int ClientHeight() const override;

    // Makes the handle (if needed) and fires OnCreate, once. Application::CreateForm calls
    // it right after construction; Show and ShowModal call it for other forms.
    void AfterConstruction();

    // Shows the window and activates it; the first show fires OnShow before the window
    // appears. Hiding keeps the window.
    void SetVisible(bool visible) override;
    void BringToFront();

    // Shows the form modally: the other windows of the program are disabled until
    // ModalResult becomes non-zero or the form is closed; the form is hidden afterwards.
    int ShowModal();
    int ModalResult() const { return mModalResult; }
    void SetModalResult(int result) { mModalResult = result; }
    bool IsModal() const { return mModal; }

    // Asks OnCloseQuery; when allowed, fires OnClose and hides the form (closing the main
    // form ends the message loop, closing a modal form ends ShowModal).
    void Close();
    bool CloseQuery();

    // Valid only while OnPaint runs: the device context and the area to paint (client
    // coordinates).
    HDC PaintDC() const { return mPaintDc; }
    RECT PaintRect() const { return mPaintRect; }
    // A canvas over the paint device context with the form's font and colour, valid only
    // while OnPaint runs; its ClipRect is the area to paint.
    Forms::Canvas& Canvas();

    NotifyEvent OnCreate;
    NotifyEvent OnShow;
    CloseQueryEvent OnCloseQuery;
    CloseEvent OnClose;
    // Fires when the window is destroyed (the application destroys its forms at the end,
    // before deleting them).
    NotifyEvent OnDestroy;
    NotifyEvent OnPaint;
    NotifyEvent OnResize;
    // Fires on WM_DPICHANGED; the form has not moved yet. Without a handler the form takes
    // the suggested bounds.
    DpiChangedEvent OnDpiChanged;

    // The DPI of the display the window is on (the system's before the window exists).
    int Dpi() const;

    void PaintBackground(HDC dc, const RECT& rect) override;

protected:
    void AdjustCreateParams(CreateParams& params) override;
    const wchar_t* WindowClassName() const override;
    LRESULT WndProc(Message& message) override;
    void Paint(HDC dc, const RECT& clipRect) override;
    void Resized() override;
    void HandleCreated() override;

private:
    void PaintContent(HDC dc, const RECT& rect, bool erase);
    void ApplyAlpha();
    void PlaceOnFirstShow();
    DWORD StyleForBorder() const;
    DWORD ExStyleForBorder() const;

    Forms::BorderStyle mBorderStyle = Forms::BorderStyle::Sizable;
    Forms::FormStyle mFormStyle = Forms::FormStyle::Normal;
    Forms::Position mPosition = Forms::Position::Designed;
    bool mAlphaBlend = false;
    BYTE mAlphaBlendValue = 255;
    int mDesignClientWidth = -1;
    int mDesignClientHeight = -1;
    bool mCreated = false;
    bool mShown = false;
    bool mModal = false;
    int mModalResult = 0;
    HDC mPaintDc = nullptr;
    RECT mPaintRect{0, 0, 0, 0};
    Forms::Canvas* mCanvas = nullptr;
};

} // namespace Forms
