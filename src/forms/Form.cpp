/*
 * Implements a top-level window whose look comes from design properties, which are kept before the
 * window exists and turned into styles when it is made. AfterConstruction makes the handle and
 * fires OnCreate once; SetVisible and ShowModal call it before showing. The first show centers the
 * form if asked and fires OnShow. ShowModal disables the thread's other windows and runs its own
 * message loop until mModalResult becomes non-zero, which Close sets for a modal form. Painting
 * goes through PaintContent, which exposes the device context, rectangle and canvas only while
 * OnPaint runs.
 */
#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Canvas.h"
#include "forms/Dpi.h"
#include "forms/Exception.h"
#include "toolkit/Handles.h"

#include <vector>

namespace Forms {

namespace {

const wchar_t* const FormClassName = L"PelloraForm";

// The windows that ShowModal disabled, recorded so that exactly these are enabled again. Except is
// the modal form itself, which stays enabled.
struct DisabledWindows
{
    HWND Except;
    std::vector<HWND> Windows;
};

// EnumThreadWindows callback. It skips hidden and already-disabled windows, so re-enabling later
// does not switch on a window that was off before. Returning TRUE keeps the enumeration going.
BOOL CALLBACK DisableThreadWindow(HWND window, LPARAM data)
{
    auto* state = reinterpret_cast<DisabledWindows*>(data);
    if (window != state->Except && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        ::EnableWindow(window, FALSE);
        state->Windows.push_back(window);
    }
    return TRUE;
}

} // namespace

// A form starts hidden, with the default font and a 320 by 240 outer size at 0,0.
Form::Form()
    : Control(nullptr)
{
    mVisible = false;
    mFont = FontSpec{};
    SetBounds(0, 0, 320, 240);
}

void Form::SetClientSize(int width, int height)
{
    if (HandleAllocated()) {
        Control::SetClientSize(width, height);
        return;
    }
    // The wanted client size is remembered, and the outer bounds are derived from the frame of the
    // current border style. Once the handle exists, the size goes straight to Control instead.
    mDesignClientWidth = width;
    mDesignClientHeight = height;
    RECT r{0, 0, width, height};
    ::AdjustWindowRectEx(&r, StyleForBorder(), FALSE, ExStyleForBorder());
    SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
}

int Form::ClientWidth() const
{
    // The design size is reported only while no handle exists and one was set; -1 means none was
    // set, and Control answers from the bounds.
    return HandleAllocated() || mDesignClientWidth < 0 ? Control::ClientWidth() : mDesignClientWidth;
}

int Form::ClientHeight() const
{
    return HandleAllocated() || mDesignClientHeight < 0 ? Control::ClientHeight() : mDesignClientHeight;
}

Form::~Form() = default;

const wchar_t* Form::WindowClassName() const
{
    return FormClassName;
}

// Sizable, and any value not listed, maps to the overlapped style with its thick frame, caption
// and buttons.
DWORD Form::StyleForBorder() const
{
    switch (mBorderStyle) {
    case Forms::BorderStyle::None:
        return WS_POPUP;
    case Forms::BorderStyle::Dialog:
        return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    case Forms::BorderStyle::Sizable:
        break;
    }
    return WS_OVERLAPPEDWINDOW;
}

DWORD Form::ExStyleForBorder() const
{
    return mBorderStyle == Forms::BorderStyle::Dialog ? WS_EX_DLGMODALFRAME : 0;
}

void Form::AdjustCreateParams(CreateParams& params)
{
    params.Caption = Caption();
    // WS_CLIPCHILDREN keeps the form's own painting off its child controls.
    params.Style = StyleForBorder() | WS_CLIPCHILDREN;
    if (!mEnabled) {
        params.Style |= WS_DISABLED;
    }
    params.ExStyle = ExStyleForBorder() | WS_EX_CONTROLPARENT;
    if (mFormStyle == Forms::FormStyle::StayOnTop) {
        params.ExStyle |= WS_EX_TOPMOST;
    }
    if (mAlphaBlend) {
        params.ExStyle |= WS_EX_LAYERED;
    }
    params.X = mBounds.left;
    params.Y = mBounds.top;
    params.Width = mBounds.right - mBounds.left;
    params.Height = mBounds.bottom - mBounds.top;
    if (mDesignClientWidth >= 0) {
        // The design size is the client size; the frame is added around it.
        RECT r{0, 0, mDesignClientWidth, mDesignClientHeight};
        ::AdjustWindowRectEx(&r, params.Style, FALSE, params.ExStyle);
        params.Width = r.right - r.left;
        params.Height = r.bottom - r.top;
    }
    // A null parent keeps the form a top-level window.
    params.Parent = nullptr;
}

void Form::HandleCreated()
{
    // The system may size the frame differently from what AdjustWindowRectEx predicted.
    if (mDesignClientWidth >= 0 &&
        (Control::ClientWidth() != mDesignClientWidth || Control::ClientHeight() != mDesignClientHeight)) {
        Control::SetClientSize(mDesignClientWidth, mDesignClientHeight);
    }
    // An alpha value set before the handle existed is applied now, since the layered attributes
    // need a window.
    ApplyAlpha();
}

void Form::SetBorderStyle(Forms::BorderStyle style)
{
    mBorderStyle = style;
    if (HandleAllocated()) {
        HWND h = mHandle;
        LONG s = ::GetWindowLongW(h, GWL_STYLE);
        // Clears every bit the border styles can set before adding the new ones; otherwise
        // switching from Sizable to None would keep the caption. SWP_FRAMECHANGED makes the system
        // recompute the frame.
        s &= ~(WS_OVERLAPPEDWINDOW | WS_POPUP);
        ::SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(s | StyleForBorder()));
        ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
}

void Form::SetFormStyle(Forms::FormStyle style)
{
    mFormStyle = style;
    if (HandleAllocated()) {
        ::SetWindowPos(mHandle, style == Forms::FormStyle::StayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
                       0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void Form::SetAlphaBlend(bool enabled)
{
    mAlphaBlend = enabled;
    ApplyAlpha();
}

void Form::SetAlphaBlendValue(BYTE value)
{
    mAlphaBlendValue = value;
    ApplyAlpha();
}

// Adds the layered bit when needed and sets the opacity, where 255 is opaque. Turning blending off
// removes the bit. Without a handle nothing happens; AdjustCreateParams and HandleCreated carry
// the values over.
void Form::ApplyAlpha()
{
    if (!HandleAllocated()) {
        return;
    }
    LONG ex = ::GetWindowLongW(mHandle, GWL_EXSTYLE);
    if (mAlphaBlend) {
        if ((ex & WS_EX_LAYERED) == 0) {
            ::SetWindowLongW(mHandle, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        }
        ::SetLayeredWindowAttributes(mHandle, 0, mAlphaBlendValue, LWA_ALPHA);
    } else if ((ex & WS_EX_LAYERED) != 0) {
        ::SetWindowLongW(mHandle, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    }
}

void Form::AfterConstruction()
{
    // mCreated makes OnCreate fire once, even though CreateForm, Show and ShowModal may each call
    // this.
    if (mCreated) {
        return;
    }
    mCreated = true;
    Handle();
    if (OnCreate) {
        OnCreate(*this);
    }
}

void Form::PlaceOnFirstShow()
{
    if (mPosition == Forms::Position::Designed) {
        return;
    }
    // ScreenCenter keeps clear of the task bar; DesktopCenter uses the whole primary monitor.
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (mPosition == Forms::Position::ScreenCenter) {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    // Centers by halving the spare space. For example, a 400-wide form in a 1920-wide area gets
    // left = (1920 - 400) / 2 = 760. A form larger than the area gets a negative offset.
    SetBounds(area.left + (area.right - area.left - Width()) / 2,
              area.top + (area.bottom - area.top - Height()) / 2, Width(), Height());
}

void Form::SetVisible(bool visible)
{
    if (!visible) {
        mVisible = false;
        if (HandleAllocated()) {
            ::ShowWindow(mHandle, SW_HIDE);
        }
        return;
    }
    AfterConstruction();
    // Children added after the form got its handle get theirs now.
    std::vector<Control*> pending(mChildren.begin(), mChildren.end());
    // Walks the whole child tree with an explicit stack, so grandchildren added late also get
    // handles.
    while (!pending.empty()) {
        Control* c = pending.back();
        pending.pop_back();
        c->Handle();
        pending.insert(pending.end(), c->mChildren.begin(), c->mChildren.end());
    }
    // mShown limits placement and OnShow to the first show, so later shows keep wherever the user
    // moved the form.
    if (!mShown) {
        mShown = true;
        PlaceOnFirstShow();
        if (OnShow) {
            OnShow(*this);
        }
    }
    mVisible = true;
    if (HandleAllocated()) {
        ::ShowWindow(mHandle, SW_SHOW);
        ::UpdateWindow(mHandle);
    }
}

void Form::BringToFront()
{
    if (HandleAllocated()) {
        ::SetWindowPos(mHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetForegroundWindow(mHandle);
    }
}

int Form::ShowModal()
{
    // A form that is already modal or visible is refused, because ShowModal must do its own show
    // and run its own loop.
    if (mModal || Visible()) {
        throw Exception(L"Cannot make a visible window modal");
    }
    AfterConstruction();
    // A capture held by another window would keep receiving mouse input after that window is
    // disabled.
    if (::GetCapture() != nullptr) {
        ::ReleaseCapture();
    }
    // Remembered so that it can be activated again once the modal form hides.
    HWND previous = ::GetActiveWindow();
    // Handle() is passed as the excepted window, so the form itself is not disabled.
    DisabledWindows disabled{Handle(), {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &DisableThreadWindow, reinterpret_cast<LPARAM>(&disabled));
    mModal = true;
    mModalResult = ModalResults::None;
    try {
        Show();
        MSG msg;
        // The local loop runs until a result is set, by SetModalResult or Close, or until the
        // window is hidden or destroyed.
        while (mModalResult == ModalResults::None) {
            if (!HandleAllocated() || !::IsWindowVisible(mHandle)) {
                mModalResult = ModalResults::Cancel;
                break;
            }
            BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                // The program is ending: give the quit back to the outer loop.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                mModalResult = ModalResults::Cancel;
                break;
            }
            // -1 is the error return of GetMessageW; ending the loop avoids spinning on it.
            if (got == -1) {
                mModalResult = ModalResults::Cancel;
                break;
            }
            // IsDialogMessageW gives the form dialog keys, such as Tab between controls and Enter
            // for the default button.
            if (!::IsDialogMessageW(mHandle, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    } catch (...) {
        // When a handler throws, the disabled windows are enabled again and the modal flag is
        // cleared before the exception propagates.
        for (HWND w : disabled.Windows) {
            ::EnableWindow(w, TRUE);
        }
        mModal = false;
        throw;
    }
    // Enable the others before hiding, or the system activates some other program.
    for (HWND w : disabled.Windows) {
        ::EnableWindow(w, TRUE);
    }
    Hide();
    mModal = false;
    if (previous != nullptr && ::IsWindow(previous)) {
        ::SetActiveWindow(previous);
    }
    return mModalResult;
}

bool Form::CloseQuery()
{
    // Closing is allowed unless OnCloseQuery sets canClose to false.
    bool canClose = true;
    if (OnCloseQuery) {
        OnCloseQuery(*this, canClose);
    }
    return canClose;
}

void Form::Close()
{
    if (!CloseQuery()) {
        return;
    }
    bool isMain = Application::Instance().MainForm() == this;
    // By default the main form is freed and other forms are hidden; OnClose may change the action,
    // and None cancels the close.
    CloseAction action = isMain ? CloseAction::Free : CloseAction::Hide;
    if (OnClose) {
        OnClose(*this, action);
    }
    if (action == CloseAction::None) {
        return;
    }
    // A modal form only sets Cancel, keeping any result already set, and leaves the hiding to the
    // ShowModal loop.
    if (mModal) {
        if (mModalResult == ModalResults::None) {
            mModalResult = ModalResults::Cancel;
        }
        return;
    }
    // Closing the main form ends the application, whether the action is Hide or Free.
    if (isMain) {
        Application::Instance().Terminate();
        return;
    }
    Hide();
    if (action == CloseAction::Free) {
        DestroyHandle();
    }
}

void Form::Resized()
{
    if (OnResize) {
        OnResize(*this);
    }
}

// The previous paint state is saved so that nested paints work. The Restore guard puts it back
// even when a handler throws, so mCanvas never stays pointing at the local canvas after it is
// gone.
void Form::PaintContent(HDC dc, const RECT& rect, bool erase)
{
    HDC oldDc = mPaintDc;
    RECT oldRect = mPaintRect;
    Forms::Canvas* oldCanvas = mCanvas;
    struct Restore
    {
        Form& Self;
        HDC Dc;
        RECT Rect;
        Forms::Canvas* CanvasBefore;
        ~Restore()
        {
            Self.mPaintDc = Dc;
            Self.mPaintRect = Rect;
            Self.mCanvas = CanvasBefore;
        }
    } restore{*this, oldDc, oldRect, oldCanvas};
    Orvel::Common::UniqueSavedDc saved(dc);
    ::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    {
        // The canvas starts with the form's font, font colour and background brush, so OnPaint
        // draws in the designed look.
        Forms::Canvas canvas(dc);
        canvas.SetFont(FontHandle());
        canvas.SetFontColor(Font().Color);
        canvas.SetBrushColor(Color());
        mPaintDc = dc;
        mPaintRect = rect;
        mCanvas = &canvas;
        if (erase) {
            // Because mPaintDc is already set to this dc, the double-buffered check in WndProc
            // lets the erase fill it.
            Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        }
        if (OnPaint) {
            OnPaint(*this);
        }
    }
}

Forms::Canvas& Form::Canvas()
{
    if (mCanvas == nullptr) {
        throw Exception(L"The form's canvas is only available while it paints");
    }
    return *mCanvas;
}

void Form::Paint(HDC dc, const RECT& clipRect)
{
    // Unbuffered, the system's erase message already filled the background.
    PaintContent(dc, clipRect, mDoubleBuffered);
}

void Form::PaintBackground(HDC dc, const RECT& rect)
{
    PaintContent(dc, rect, true);
}

int Form::Dpi() const
{
    return WindowDpi(mHandle);
}

LRESULT Form::WndProc(Message& m)
{
    switch (m.Msg) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        // Buffered painting erases into its own buffer; the screen is left alone.
        if (mDoubleBuffered && dc != mPaintDc) {
            return 1;
        }
        RECT r;
        // When no clip box can be read, the whole client area is filled.
        if (::GetClipBox(dc, &r) == ERROR) {
            r = ClientRect();
        }
        HBRUSH brush = ::CreateSolidBrush(Color());
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
        return 1;
    }
    case WM_PAINT:
        if (mDoubleBuffered) {
            return Control::WndProc(m);
        } else {
            Orvel::Common::UniquePaint paint(mHandle);
            if (paint) {
                PaintContent(paint.dc(), paint.rect(), false);
            }
            return 0;
        }
    case WM_CLOSE:
        // Routing WM_CLOSE through Close lets OnCloseQuery and OnClose decide, instead of the
        // default destroy.
        Close();
        return 0;
    case WM_QUERYENDSESSION:
        // Answers a logoff or shutdown with the form's close query, so a refusal can hold up the
        // session end.
        return CloseQuery() ? TRUE : FALSE;
    case WM_DESTROY:
        if (OnDestroy) {
            OnDestroy(*this);
        }
        return 0;
    case WM_NCDESTROY:
        // The window is gone, so Visible stops reporting it.
        mVisible = false;
        return DefaultHandler(m);
    case DM_GETDEFID:
        // Answers the dialog manager's request for the default button: an enabled control with ID
        // IDOK becomes the default, so Enter presses it.
        if (HWND ok = ::GetDlgItem(mHandle, IDOK); ok != nullptr && ::IsWindowEnabled(ok)) {
            return MAKELRESULT(IDOK, DC_HASDEFID);
        }
        return 0;
    case WM_SHOWWINDOW:
        // Keeps mVisible in step with shows and hides made outside SetVisible.
        mVisible = m.WParam != 0;
        return DefaultHandler(m);
    case WM_DPICHANGED: {
        // lParam points at the suggested rectangle, and the new DPI is in the high word of wParam.
        const RECT suggested = *reinterpret_cast<const RECT*>(m.LParam);
        const int dpi = HIWORD(m.WParam);
        if (OnDpiChanged) {
            OnDpiChanged(*this, dpi, suggested);
        } else {
            ::SetWindowPos(mHandle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                           suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    default:
        return Control::WndProc(m);
    }
}

} // namespace Forms
