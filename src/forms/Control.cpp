/*
 * Binds C++ Control objects to Win32 windows and turns their raw messages into events and virtual
 * calls. Handle makes a control's window lazily: it builds the parent's window first, then creates
 * the children's windows after its own. Windows of the layer's classes reach StaticWndProc, which
 * finds the object through the window's user data. Native system controls are found only through a
 * window property, when their parent handles WM_COMMAND, WM_NOTIFY or WM_CTLCOLOR*. Each message
 * of a layer window, and each Perform call, goes through Dispatch: before hooks, then WndProc,
 * then after hooks. mBounds caches the window rectangle and is refreshed after creation, after
 * SetBounds and on WM_WINDOWPOSCHANGED.
 */
#include "forms/Control.h"

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/KeyState.h"
#include "forms/Screen.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

namespace Forms {

using Orvel::Common::ScopedSelectObject;
using Orvel::Common::UniqueBitmap;
using Orvel::Common::UniqueHdc;
using Orvel::Common::UniquePaint;

namespace {

// The class registered for plain controls; only it gets CS_DBLCLKS, so only its windows receive
// WM_LBUTTONDBLCLK.
const wchar_t* const ControlClassName = L"PelloraControl";
// Window property holding the Control pointer; it is set on both layer and native windows, so
// FromHandle works for either kind.
const wchar_t* const ControlProperty = L"Pellora.Control";

// Registers a class at most once per module: a later call for a name already known returns without
// change, so the style given on the first call wins.
void RegisterControlClass(const wchar_t* name, UINT style)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &wc)) {
        return;
    }
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = &Control::StaticWndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    if (!::RegisterClassExW(&wc)) {
        throw std::runtime_error("RegisterClassEx failed");
    }
}

} // namespace

// Each control reads it in its constructor as its initial Color.
COLORREF ButtonFaceColor()
{
    return ::GetSysColor(COLOR_BTNFACE);
}

ShiftState ShiftFromKeys(WPARAM keys)
{
    ShiftState s;
    s.Shift = (keys & MK_SHIFT) != 0;
    s.Ctrl = (keys & MK_CONTROL) != 0;
    // Mouse-message key flags have no bit for Alt, so Alt is read from the keyboard state instead.
    s.Alt = IsKeyDown(VK_MENU);
    s.Left = (keys & MK_LBUTTON) != 0;
    s.Right = (keys & MK_RBUTTON) != 0;
    s.Middle = (keys & MK_MBUTTON) != 0;
    return s;
}

HCURSOR LoadStockCursor(Cursor cursor)
{
    // Default has no shape of its own and loads the arrow, as Arrow does.
    const wchar_t* id = IDC_ARROW;
    switch (cursor) {
    case Cursor::Default:
    case Cursor::Arrow:
        id = IDC_ARROW;
        break;
    case Cursor::HandPoint:
        id = IDC_HAND;
        break;
    case Cursor::HourGlass:
        id = IDC_WAIT;
        break;
    case Cursor::Cross:
        id = IDC_CROSS;
        break;
    case Cursor::IBeam:
        id = IDC_IBEAM;
        break;
    case Cursor::SizeAll:
        id = IDC_SIZEALL;
        break;
    case Cursor::No:
        id = IDC_NO;
        break;
    }
    return ::LoadCursorW(nullptr, id);
}

// The child registers with its parent at once and copies the parent's current font. mParentFont
// stays true, so later font changes of the parent reach it through ApplyFont.
Control::Control(Control* parent)
    : mParent(parent)
    , mColor(ButtonFaceColor())
{
    if (mParent != nullptr) {
        mParent->AddChild(this);
        mFont = mParent->mFont;
    }
}

Control::~Control()
{
    // The handle is forgotten before DestroyWindow, so the user data is already zero and the
    // destroy messages go to DefWindowProc rather than to an object being destroyed.
    if (mHandle != nullptr) {
        HWND window = mHandle;
        ForgetHandle();
        ::DestroyWindow(window);
    }
    // Children are only detached, not deleted, so none of them keeps a pointer to this object.
    for (Control* child : mChildren) {
        child->mParent = nullptr;
    }
    if (mParent != nullptr) {
        mParent->RemoveChild(this);
    }
}

void Control::AddChild(Control* child)
{
    mChildren.push_back(child);
}

void Control::RemoveChild(Control* child)
{
    // Erase-remove drops every occurrence of the pointer, so a child added twice leaves entirely.
    mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), child), mChildren.end());
}

Control* Control::FromHandle(HWND window)
{
    if (window == nullptr) {
        return nullptr;
    }
    return static_cast<Control*>(::GetPropW(window, ControlProperty));
}

const wchar_t* Control::WindowClassName() const
{
    return ControlClassName;
}

void Control::AdjustCreateParams(CreateParams& params)
{
    params.Caption = mCaption;
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // A child going away need not tell its parent (which may be half destroyed itself).
    params.ExStyle = WS_EX_NOPARENTNOTIFY;
    if (mVisible) {
        params.Style |= WS_VISIBLE;
    }
    if (!mEnabled) {
        params.Style |= WS_DISABLED;
    }
    params.X = mBounds.left;
    params.Y = mBounds.top;
    params.Width = mBounds.right - mBounds.left;
    params.Height = mBounds.bottom - mBounds.top;
    // This call makes the parent's window first when it does not exist yet.
    params.Parent = mParent != nullptr ? mParent->Handle() : nullptr;
}

HWND Control::Handle()
{
    if (mHandle == nullptr) {
        CreateHandle();
    }
    return mHandle;
}

// Order: parameters, class registration, window, cached bounds, font, HandleCreated, then each
// child in creation order. A second call while a handle exists does nothing, so the recursion from
// the parent and a child's own Handle call never make two windows.
void Control::CreateHandle()
{
    if (mHandle != nullptr) {
        return;
    }
    CreateParams params;
    AdjustCreateParams(params);
    const wchar_t* className = WindowClassName();
    // Only the layer's own classes are registered here; native controls use a class the system
    // provides.
    if (!IsNativeControl()) {
        RegisterControlClass(className, className == ControlClassName ? CS_DBLCLKS : 0);
    }
    // For layer classes `this` travels as lpCreateParams and StaticWndProc binds it on
    // WM_NCCREATE, so mHandle is already set when CreateWindowEx returns.
    HWND window =
        ::CreateWindowExW(params.ExStyle, className, params.Caption.c_str(), params.Style, params.X, params.Y,
                          params.Width, params.Height, params.Parent, reinterpret_cast<HMENU>(params.Id),
                          ::GetModuleHandleW(nullptr), IsNativeControl() ? nullptr : this);
    if (window == nullptr) {
        throw std::runtime_error("CreateWindowEx failed");
    }
    // Native windows never pass through StaticWndProc, so their handle and property are stored
    // here, after creation.
    if (IsNativeControl()) {
        mHandle = window;
        ::SetPropW(window, ControlProperty, this);
    }
    // The system may change the requested geometry (CW_USEDEFAULT, minimum sizes), so mBounds
    // takes what it chose. For child windows that is in parent client coordinates; otherwise it is
    // in screen coordinates.
    RECT r;
    ::GetWindowRect(window, &r);
    if (params.Parent != nullptr && (params.Style & WS_CHILD) != 0) {
        ::MapWindowPoints(nullptr, params.Parent, reinterpret_cast<POINT*>(&r), 2);
    }
    mBounds = r;
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    // WM_SETFONT has just been sent: layer windows ignore it (their WndProc returns 0), while
    // native windows take the font.
    HandleCreated();
    for (Control* child : mChildren) {
        child->CreateHandle();
    }
}

// For a layer window, DestroyWindow ends in WM_NCDESTROY, where StaticWndProc forgets the handle;
// the next Handle call then makes a new window.
void Control::DestroyHandle()
{
    if (mHandle != nullptr) {
        ::DestroyWindow(mHandle);
    }
}

// Unbinds the object from the window: it removes the property and, for layer windows, zeroes the
// user data so that StaticWndProc sends any later message to DefWindowProc.
void Control::ForgetHandle()
{
    if (mHandle == nullptr) {
        return;
    }
    // Runs first, while mHandle still names a live window.
    HandleDestroying();
    ::RemovePropW(mHandle, ControlProperty);
    if (!IsNativeControl()) {
        ::SetWindowLongPtrW(mHandle, GWLP_USERDATA, 0);
    }
    // Hover and press state are cleared because a new window starts with neither.
    mHandle = nullptr;
    mMouseInside = false;
    mPressed = false;
    // Native children die with this window without telling the layer.
    for (Control* child : mChildren) {
        if (child->IsNativeControl()) {
            child->ForgetHandle();
        }
    }
}

// Messages arriving before WM_NCCREATE, such as WM_GETMINMAXINFO for top-level windows, find zero
// user data and go to DefWindowProc.
LRESULT CALLBACK Control::StaticWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Control* self = nullptr;
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The pointer that CreateHandle passed as the last CreateWindowEx argument.
        self = static_cast<Control*>(cs->lpCreateParams);
        if (self != nullptr) {
            self->mHandle = window;
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            ::SetPropW(window, ControlProperty, self);
        }
    } else {
        self = reinterpret_cast<Control*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (self == nullptr) {
        return ::DefWindowProcW(window, msg, wParam, lParam);
    }
    Message message{window, msg, wParam, lParam, 0};
    LRESULT result = self->Dispatch(message);
    if (msg == WM_DESTROY) {
        // Native children still exist now, so they can save their state (text, check).
        for (Control* child : self->mChildren) {
            if (child->IsNativeControl()) {
                child->ForgetHandle();
            }
        }
    }
    // WM_NCDESTROY is the last message a window receives; unbinding only after Dispatch lets the
    // control handle it first.
    if (msg == WM_NCDESTROY) {
        self->ForgetHandle();
    }
    return result;
}

// A before hook returning true ends the message there: WndProc and every after hook are skipped,
// and that hook's Result is returned.
LRESULT Control::Dispatch(Message& message)
{
    try {
        auto range = mHooks.equal_range(message.Msg);
        // Hooks are copied: a hook may add or remove hooks.
        std::vector<Hook> hooks;
        // A multimap keeps equal keys in insertion order, so hooks run in the order they were
        // added.
        for (auto it = range.first; it != range.second; ++it) {
            hooks.push_back(it->second);
        }
        for (Hook& hook : hooks) {
            if (hook.Before && hook.Before(message)) {
                return message.Result;
            }
        }
        message.Result = WndProc(message);
        for (Hook& hook : hooks) {
            if (hook.After) {
                hook.After(message);
            }
        }
        return message.Result;
    } catch (...) {
        // Exceptions never leave the window procedure; the application's handler receives them.
        Application::Instance().HandleException(std::current_exception());
        // WM_NCCREATE answers TRUE because FALSE would make CreateWindowEx fail.
        return message.Msg == WM_NCCREATE ? TRUE : 0;
    }
}

// Runs a message through the same path as a real one, without the system; mHandle is null if no
// window exists yet.
LRESULT Control::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    Message message{mHandle, msg, wParam, lParam, 0};
    return Dispatch(message);
}

MessageHookId Control::HookMessage(UINT msg, MessageHookBefore before, MessageHookAfter after)
{
    // Ids are per control and start at 1, so 0 never names a hook.
    const MessageHookId id = ++mLastHookId;
    mHooks.emplace(msg, Hook{std::move(before), std::move(after), id});
    return id;
}

// Searches linearly over the hooks of every message and removes at most one.
bool Control::UnhookMessage(MessageHookId id)
{
    for (auto it = mHooks.begin(); it != mHooks.end(); ++it) {
        if (it->second.Id == id) {
            mHooks.erase(it);
            return true;
        }
    }
    return false;
}

LRESULT Control::DefaultHandler(Message& message)
{
    return ::DefWindowProcW(message.Window, message.Msg, message.WParam, message.LParam);
}

LRESULT Control::WndProc(Message& m)
{
    switch (m.Msg) {
    case WM_ERASEBKGND:
        return 1; // the whole face is drawn in WM_PAINT
    case WM_PAINT:
        PaintWindow();
        return 0;
    case WM_PRINTCLIENT: {
        // The whole client area is painted into the caller's DC, without BeginPaint or the buffer.
        RECT r = ClientRect();
        Paint(reinterpret_cast<HDC>(m.WParam), r);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (OnKeyDown) {
            // Modifiers come from the keyboard state at the time the message is handled.
            ShiftState shift;
            shift.Shift = IsKeyDown(VK_SHIFT);
            shift.Ctrl = IsKeyDown(VK_CONTROL);
            shift.Alt = IsKeyDown(VK_MENU);
            bool handled = false;
            OnKeyDown(*this, static_cast<UINT>(m.WParam), shift, handled);
            if (handled)
                return 0;
        }
        // Unhandled keys still reach DefWindowProc, which keeps Alt shortcuts and the system menu
        // working for WM_SYSKEYDOWN.
        return DefaultHandler(m);
    case WM_CHAR:
        if (OnKeyPress) {
            bool handled = false;
            OnKeyPress(*this, static_cast<wchar_t>(m.WParam), handled);
            if (handled)
                return 0;
        }
        return DefaultHandler(m);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Any press hides a hint that is showing.
        Application::Instance().HideHint();
        MouseButton button = m.Msg == WM_RBUTTONDOWN   ? MouseButton::Right
                             : m.Msg == WM_MBUTTONDOWN ? MouseButton::Middle
                                                       : MouseButton::Left;
        // Only the left button captures the mouse, so its release is seen even outside the window.
        // A double click counts as a press too.
        if (button == MouseButton::Left) {
            ::SetCapture(mHandle);
            mPressed = true;
        }
        // The double-click event fires before MouseDown of the second press.
        if (m.Msg == WM_LBUTTONDBLCLK && OnDblClick) {
            OnDblClick(*this);
        }
        MouseDown(button, ShiftFromKeys(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        return 0;
    }
    case WM_MOUSEMOVE: {
        // The first move after entering raises MouseEnter and asks the system for one
        // WM_MOUSELEAVE. Hover is tracked only when a hint could be shown.
        if (!mMouseInside) {
            mMouseInside = true;
            TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, mHandle, HOVER_DEFAULT};
            if (mParent != nullptr && !mHint.empty()) {
                tme.dwFlags |= TME_HOVER;
            }
            ::TrackMouseEvent(&tme);
            MouseEnter();
        }
        MouseMove(ShiftFromKeys(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        return 0;
    }
    case WM_MOUSEHOVER:
        // The hint appears at the cursor's screen position; controls without a parent never show
        // their hint.
        if (!mHint.empty() && mParent != nullptr) {
            POINT p;
            ::GetCursorPos(&p);
            Application::Instance().ActivateHint(p, mHint);
        }
        return 0;
    case WM_MOUSELEAVE:
        // Tracking ends with WM_MOUSELEAVE, so clearing the flag lets the next move request it
        // again.
        mMouseInside = false;
        if (mParent != nullptr && !mHint.empty()) {
            Application::Instance().HideHint();
        }
        MouseLeave();
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        int x = GET_X_LPARAM(m.LParam);
        int y = GET_Y_LPARAM(m.LParam);
        ShiftState shift = ShiftFromKeys(m.WParam);
        if (m.Msg == WM_LBUTTONUP) {
            bool wasPressed = mPressed;
            // Cleared before Click, so code run by the click already sees no press.
            mPressed = false;
            if (::GetCapture() == mHandle) {
                ::ReleaseCapture();
            }
            // Right and bottom are exclusive. Example: with client 0..100, a release at x = 100 is
            // outside, so there is no Click.
            RECT client = ClientRect();
            // A click is a release over the control after a press on it, and it comes
            // before the mouse-up event.
            if (wasPressed && x >= client.left && x < client.right && y >= client.top && y < client.bottom) {
                Click();
            }
            // Click may have destroyed the window and left mHandle null; MouseUp is then skipped.
            if (mHandle != nullptr) {
                MouseUp(MouseButton::Left, shift, x, y);
            }
            return 0;
        }
        MouseUp(m.Msg == WM_RBUTTONUP ? MouseButton::Right : MouseButton::Middle, shift, x, y);
        return DefaultHandler(m); // the right button's release asks for the context menu
    }
    case WM_CAPTURECHANGED:
        // lParam is the window gaining capture. When that is another window the press is dropped,
        // so a later release gives no Click.
        if (reinterpret_cast<HWND>(m.LParam) != mHandle) {
            mPressed = false;
        }
        return 0;
    case WM_CONTEXTMENU: {
        // Only a menu asked for this window itself is handled here; a request that bubbled up from
        // a child goes on to DefWindowProc.
        if (reinterpret_cast<HWND>(m.WParam) == mHandle && OnContextPopup) {
            POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
            // Screen coordinates become client coordinates, except the (-1, -1) marker of a
            // keyboard request, which passes unchanged.
            if (!(p.x == -1 && p.y == -1)) {
                ::ScreenToClient(mHandle, &p);
            }
            bool handled = false;
            OnContextPopup(*this, p, handled);
            if (handled) {
                return 0;
            }
        }
        return DefaultHandler(m);
    }
    case WM_SETCURSOR: {
        // Only this window's client area is handled, so borders and children keep their own
        // cursors. A non-Default screen cursor overrides the control's. If both are Default,
        // DefWindowProc sets the class arrow; returning TRUE stops any later cursor change.
        if (reinterpret_cast<HWND>(m.WParam) == mHandle && LOWORD(m.LParam) == HTCLIENT) {
            Forms::Cursor shape = Screen::CurrentCursor();
            if (shape == Forms::Cursor::Default) {
                shape = mCursor;
            }
            if (shape != Forms::Cursor::Default) {
                ::SetCursor(LoadStockCursor(shape));
                return TRUE;
            }
        }
        return DefaultHandler(m);
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
        // Refreshed only when position or size changed, so mBounds matches the window even after
        // moves made outside SetBounds. DefWindowProc still runs because it sends WM_SIZE and
        // WM_MOVE.
        if ((pos->flags & SWP_NOMOVE) == 0 || (pos->flags & SWP_NOSIZE) == 0) {
            RECT r;
            ::GetWindowRect(mHandle, &r);
            HWND parent = ::GetParent(mHandle);
            if (parent != nullptr && (::GetWindowLongW(mHandle, GWL_STYLE) & WS_CHILD) != 0) {
                ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
            }
            mBounds = r;
        }
        return DefaultHandler(m);
    }
    case WM_SIZE:
        // WM_WINDOWPOSCHANGED has already updated mBounds by the time this arrives.
        Resized();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FontHandle());
    case WM_SETFONT:
        return 0; // the Font property decides
    case WM_COMMAND: {
        // lParam is the sending child's window. It is zero for menu and accelerator commands, so
        // FromHandle returns null and they go to DefWindowProc.
        Control* child = FromHandle(reinterpret_cast<HWND>(m.LParam));
        if (child != nullptr && child != this) {
            child->HandleCommand(HIWORD(m.WParam));
            return 0;
        }
        return DefaultHandler(m);
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(m.LParam);
        Control* child = FromHandle(header->hwndFrom);
        if (child != nullptr && child != this) {
            // The child's answer becomes this message's result.
            return child->HandleNotify(*header);
        }
        return DefaultHandler(m);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        Control* child = FromHandle(reinterpret_cast<HWND>(m.LParam));
        if (child != nullptr) {
            // A null brush from an override falls back to the system's default colours.
            if (HBRUSH brush = ChildBackgroundBrush(reinterpret_cast<HDC>(m.WParam), *child)) {
                return reinterpret_cast<LRESULT>(brush);
            }
        }
        return DefaultHandler(m);
    }
    default:
        return DefaultHandler(m);
    }
}

HBRUSH Control::BackgroundBrush()
{
    // Made once and kept until SetColor drops it.
    if (!mBackgroundBrush) {
        mBackgroundBrush.reset(::CreateSolidBrush(mColor));
    }
    return mBackgroundBrush.get();
}

// Text background and colour are set so that a native child's text sits on this control's colour,
// in the child's font colour.
HBRUSH Control::ChildBackgroundBrush(HDC dc, Control& child)
{
    ::SetBkColor(dc, mColor);
    ::SetTextColor(dc, child.mFont.Color);
    return BackgroundBrush();
}

void Control::PaintWindow()
{
    // Ends the paint even when a handler throws.
    UniquePaint paint(mHandle);
    if (!paint) {
        return;
    }
    HDC dc = paint.dc();
    RECT clip = paint.rect();
    // A see-through control always draws off-screen. The parent's background and the control's
    // face are composed in the buffer and copied in one BitBlt, so the screen never shows the
    // background alone.
    if (mDoubleBuffered || !mOpaque) {
        int w = clip.right - clip.left;
        int h = clip.bottom - clip.top;
        // An empty update rectangle paints nothing.
        if (w > 0 && h > 0) {
            UniqueHdc memory(::CreateCompatibleDC(dc));
            UniqueBitmap bitmap(::CreateCompatibleBitmap(dc, w, h));
            {
                ScopedSelectObject select(memory.get(), bitmap.get());
                // The buffer covers only the update rectangle: shift the origin so that
                // painting code keeps using client coordinates.
                ::SetViewportOrgEx(memory.get(), -clip.left, -clip.top, nullptr);
                // Example: clip (10,20)-(60,50) in a control at mBounds left 100, top 5 gives
                // inParent (110,25)-(160,55). The origin (-110,-25) then maps the parent's point
                // (110,25) to bitmap (0,0).
                if (!mOpaque && mParent != nullptr) {
                    RECT inParent = clip;
                    ::OffsetRect(&inParent, mBounds.left, mBounds.top);
                    ::SetViewportOrgEx(memory.get(), -inParent.left, -inParent.top, nullptr);
                    mParent->PaintBackground(memory.get(), inParent);
                    ::SetViewportOrgEx(memory.get(), -clip.left, -clip.top, nullptr);
                }
                // With the origin at (-10,-20), client point (10,20) lands at bitmap (0,0). The
                // 50x30 bitmap is then copied back at (10,20) with the origin reset.
                Paint(memory.get(), clip);
                ::SetViewportOrgEx(memory.get(), 0, 0, nullptr);
                ::BitBlt(dc, clip.left, clip.top, w, h, memory.get(), 0, 0, SRCCOPY);
            }
        }
    } else {
        // Opaque, unbuffered controls paint straight to the screen DC.
        Paint(dc, clip);
    }
}

void Control::PaintBackground(HDC dc, const RECT& rect)
{
    // Walks up through every non-opaque ancestor until an opaque one fills the rectangle with its
    // brush. Each step shifts both the rectangle and the viewport origin by this control's offset
    // in its parent, then restores the caller's origin.
    if (!mOpaque && mParent != nullptr) {
        POINT org;
        ::GetViewportOrgEx(dc, &org);
        RECT inParent = rect;
        ::OffsetRect(&inParent, mBounds.left, mBounds.top);
        ::SetViewportOrgEx(dc, org.x - mBounds.left, org.y - mBounds.top, nullptr);
        mParent->PaintBackground(dc, inParent);
        ::SetViewportOrgEx(dc, org.x, org.y, nullptr);
        return;
    }
    ::FillRect(dc, &rect, BackgroundBrush());
}

void Control::Paint(HDC dc, const RECT& clipRect)
{
    if (mOpaque) {
        ::FillRect(dc, &clipRect, BackgroundBrush());
    } else {
        PaintBackground(dc, clipRect);
    }
}

void Control::MouseDown(MouseButton button, ShiftState shift, int x, int y)
{
    if (OnMouseDown) {
        OnMouseDown(*this, button, shift, x, y);
    }
}

void Control::MouseMove(ShiftState shift, int x, int y)
{
    if (OnMouseMove) {
        OnMouseMove(*this, shift, x, y);
    }
}

void Control::MouseUp(MouseButton button, ShiftState shift, int x, int y)
{
    if (OnMouseUp) {
        OnMouseUp(*this, button, shift, x, y);
    }
}

void Control::Click()
{
    if (OnClick) {
        OnClick(*this);
    }
}

void Control::MouseEnter()
{
    if (OnMouseEnter) {
        OnMouseEnter(*this);
    }
}

void Control::MouseLeave()
{
    if (OnMouseLeave) {
        OnMouseLeave(*this);
    }
}

int Control::Left() const
{
    return mBounds.left;
}
int Control::Top() const
{
    return mBounds.top;
}
int Control::Width() const
{
    return mBounds.right - mBounds.left;
}
int Control::Height() const
{
    return mBounds.bottom - mBounds.top;
}
RECT Control::BoundsRect() const
{
    return mBounds;
}

void Control::SetLeft(int left)
{
    // Each single setter keeps the other three values and goes through SetBounds.
    SetBounds(left, Top(), Width(), Height());
}
void Control::SetTop(int top)
{
    SetBounds(Left(), top, Width(), Height());
}
void Control::SetWidth(int width)
{
    SetBounds(Left(), Top(), width, Height());
}
void Control::SetHeight(int height)
{
    SetBounds(Left(), Top(), Width(), height);
}

void Control::SetBounds(int left, int top, int width, int height)
{
    // SetBounds(10, 20, 100, 50) stores (10,20)-(110,70). Without a window only this cache
    // changes, and CreateHandle uses it later.
    mBounds = RECT{left, top, left + width, top + height};
    ApplyBounds();
}

void Control::ApplyBounds()
{
    if (mHandle != nullptr) {
        ::SetWindowPos(mHandle, nullptr, mBounds.left, mBounds.top, mBounds.right - mBounds.left,
                       mBounds.bottom - mBounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The system may refuse a size (a minimum for framed windows): keep what it chose.
        RECT r;
        ::GetWindowRect(mHandle, &r);
        HWND parent = ::GetParent(mHandle);
        if (parent != nullptr && (::GetWindowLongW(mHandle, GWL_STYLE) & WS_CHILD) != 0) {
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        }
        mBounds = r;
    }
}

// Without a window the client area is taken as the whole bounds, starting at (0,0).
RECT Control::ClientRect() const
{
    RECT r{0, 0, Width(), Height()};
    if (mHandle != nullptr) {
        ::GetClientRect(mHandle, &r);
    }
    return r;
}

int Control::ClientWidth() const
{
    RECT r = ClientRect();
    return r.right - r.left;
}

int Control::ClientHeight() const
{
    RECT r = ClientRect();
    return r.bottom - r.top;
}

void Control::SetClientSize(int width, int height)
{
    if (mHandle == nullptr) {
        SetBounds(Left(), Top(), width, height);
        return;
    }
    // The frame size is kept: with Width 200 and client width 184, asking for 300 sets Width to
    // 316.
    RECT client = ClientRect();
    SetBounds(Left(), Top(), Width() + width - (client.right - client.left),
              Height() + height - (client.bottom - client.top));
}

void Control::SetEnabled(bool enabled)
{
    mEnabled = enabled;
    if (mHandle != nullptr) {
        ::EnableWindow(mHandle, enabled ? TRUE : FALSE);
        // The repaint lets a face the layer draws show the new state.
        Invalidate();
    }
}

void Control::SetVisible(bool visible)
{
    mVisible = visible;
    // SW_SHOWNA shows the window without activating it.
    if (mHandle != nullptr) {
        ::ShowWindow(mHandle, visible ? SW_SHOWNA : SW_HIDE);
    }
}

void Control::SetCursor(Forms::Cursor cursor)
{
    mCursor = cursor;
    // The shape changes at once only while the pointer is over the window; otherwise WM_SETCURSOR
    // picks it up later. Default shows the arrow.
    if (mHandle != nullptr && mMouseInside) {
        ::SetCursor(LoadStockCursor(cursor == Forms::Cursor::Default ? Forms::Cursor::Arrow : cursor));
    }
}

void Control::SetColor(COLORREF color)
{
    mColor = color;
    // Dropping the cached brush makes the next paint build one in the new colour.
    mBackgroundBrush.reset();
    Invalidate();
}

void Control::SetFont(const FontSpec& font)
{
    // From now on this control stops following its parent's font.
    mParentFont = false;
    ApplyFont(font);
}

void Control::ApplyFont(const FontSpec& font)
{
    mFont = font;
    // Dropping the cached HFONT makes FontHandle build a new one for the WM_SETFONT below.
    mFontHandle.reset();
    if (mHandle != nullptr) {
        ::SendMessageW(mHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
        Invalidate();
    }
    // Children that never got a font of their own follow their parent's.
    for (Control* child : mChildren) {
        // A child with a font of its own stops the chain below it; followers pass the spec on in
        // turn.
        if (child->mParentFont) {
            child->ApplyFont(font);
        }
    }
}

HFONT Control::FontHandle()
{
    if (!mFontHandle) {
        LOGFONTW lf{};
        lf.lfHeight = mFont.Height;
        lf.lfWeight = mFont.Bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = mFont.Italic;
        lf.lfUnderline = mFont.Underline;
        lf.lfStrikeOut = mFont.StrikeOut;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = DEFAULT_QUALITY;
        // Truncates a longer face name to LF_FACESIZE - 1 characters plus the terminating null.
        lstrcpynW(lf.lfFaceName, mFont.Name.c_str(), LF_FACESIZE);
        mFontHandle.reset(::CreateFontIndirectW(&lf));
    }
    return mFontHandle.get();
}

void Control::SetCaption(std::wstring caption)
{
    mCaption = std::move(caption);
    if (mHandle != nullptr) {
        ::SetWindowTextW(mHandle, mCaption.c_str());
        Invalidate();
    }
    CaptionChanged();
}

Form* Control::ParentForm()
{
    // Walks to the topmost ancestor; the result is null when that root is not a Form.
    Control* c = this;
    while (c->mParent != nullptr) {
        c = c->mParent;
    }
    return dynamic_cast<Form*>(c);
}

void Control::Invalidate()
{
    // Erase is FALSE because WM_ERASEBKGND draws nothing here.
    if (mHandle != nullptr) {
        ::InvalidateRect(mHandle, nullptr, FALSE);
    }
}

void Control::InvalidateRect(const RECT& rect, bool erase)
{
    if (mHandle != nullptr) {
        ::InvalidateRect(mHandle, &rect, erase ? TRUE : FALSE);
    }
}

void Control::Update()
{
    if (mHandle != nullptr) {
        ::UpdateWindow(mHandle);
    }
}

// Creates the window if needed, as Handle does.
POINT Control::ScreenToClient(POINT point)
{
    ::ScreenToClient(Handle(), &point);
    return point;
}

POINT Control::ClientToScreen(POINT point)
{
    ::ClientToScreen(Handle(), &point);
    return point;
}

} // namespace Forms
