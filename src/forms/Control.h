#pragma once
// The base of every window of the layer: a form, a control drawn by the layer itself, or a
// native child control. It owns the window handle, turns the raw window messages into plain
// events once, and lets a window see chosen messages before and after default processing.

#include "toolkit/Handles.h"

#include <windows.h>

#include <boost/function.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Forms {

class Control;
class Form;

enum class MouseButton
{
    Left,
    Right,
    Middle
};

// Keys and buttons held during a mouse event.
struct ShiftState
{
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
    bool Left = false;
    bool Right = false;
    bool Middle = false;
};

// Stock pointer shapes.
enum class Cursor
{
    Default,
    Arrow,
    HandPoint,
    HourGlass,
    Cross,
    IBeam,
    SizeAll,
    No
};

// Colours the windows use by name.
namespace Colors {
inline constexpr COLORREF Black = RGB(0, 0, 0);
inline constexpr COLORREF White = RGB(255, 255, 255);
inline constexpr COLORREF Gray = RGB(128, 128, 128);
inline constexpr COLORREF Yellow = RGB(255, 255, 0);
inline constexpr COLORREF SkyBlue = RGB(166, 202, 240);
} // namespace Colors

// The system colour of dialog faces, read when needed (it follows the user's theme).
COLORREF ButtonFaceColor();

// A font by its design values; Height is in pixels, negative for the character height.
struct FontSpec
{
    std::wstring Name = L"Tahoma";
    int Height = -11;
    COLORREF Color = Colors::Black;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// One window message as the message hooks see it. The hook may change wParam and lParam
// (they then reach the default processing) and sets Result.
struct Message
{
    HWND Window = nullptr;
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// What CreateWindowEx receives; a window may adjust it before its handle is made.
struct CreateParams
{
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int Width = CW_USEDEFAULT;
    int Height = CW_USEDEFAULT;
    HWND Parent = nullptr;
    // The child window identifier (IDOK and IDCANCEL let dialog keys find their buttons).
    UINT_PTR Id = 0;
};

using NotifyEvent = boost::function<void(Control& sender)>;
using MouseEvent = boost::function<void(Control& sender, MouseButton button, ShiftState shift, int x, int y)>;
using MouseMoveEvent = boost::function<void(Control& sender, ShiftState shift, int x, int y)>;
// The point is in client coordinates, (-1, -1) when the menu key asked for the menu.
// A key went down (or repeats while held): its virtual-key code and the modifiers held.
// Setting `handled` keeps the key from the window's default handling.
using KeyEvent = boost::function<void(Control& sender, UINT key, ShiftState shift, bool& handled)>;
// A character typed (after the keyboard layout made it): one UTF-16 unit at a time.
using KeyPressEvent = boost::function<void(Control& sender, wchar_t character, bool& handled)>;
using ContextPopupEvent = boost::function<void(Control& sender, POINT mousePos, bool& handled)>;
// Runs before default processing; returning true ends the message there.
using MessageHookBefore = boost::function<bool(Message& message)>;
// Runs after default processing; may change the result.
using MessageHookAfter = boost::function<void(Message& message)>;
// Names one hook of one control.
using MessageHookId = std::uint64_t;

class Control
{
public:
    explicit Control(Control* parent);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The window handle, made on first use (with the parent's handle first).
    HWND Handle();
    bool HandleAllocated() const { return mHandle != nullptr; }
    // Finds the control that owns a window made by this layer, or null.
    static Control* FromHandle(HWND window);

    Control* Parent() const { return mParent; }
    // The child controls, in creation order.
    const std::vector<Control*>& Children() const { return mChildren; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    // Position and size in the parent's client coordinates (screen for top-level windows).
    RECT BoundsRect() const;
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    virtual void SetClientSize(int width, int height);
    RECT ClientRect() const;

    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return mVisible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    const std::wstring& Hint() const { return mHint; }
    void SetHint(std::wstring hint) { mHint = std::move(hint); }
    Forms::Cursor Cursor() const { return mCursor; }
    void SetCursor(Forms::Cursor cursor);
    std::intptr_t Tag = 0;

    COLORREF Color() const { return mColor; }
    virtual void SetColor(COLORREF color);
    const FontSpec& Font() const { return mFont; }
    // A control takes its parent's font, and follows its changes, until it is given one.
    void SetFont(const FontSpec& font);
    // The font's GDI object (made on first use, remade when the font changes).
    HFONT FontHandle();

    const std::wstring& Caption() const { return mCaption; }
    void SetCaption(std::wstring caption);

    void Invalidate();
    void InvalidateRect(const RECT& rect, bool erase = false);
    void Update();
    POINT ScreenToClient(POINT point);
    POINT ClientToScreen(POINT point);

    // Lets the caller see one kind of message before and/or after default processing.
    // The returned id removes the hook again; a hook bound to an object that dies before
    // this control must be removed first.
    MessageHookId HookMessage(UINT msg, MessageHookBefore before, MessageHookAfter after = {});
    // Removes a hook; false when there is none of that id. A hook removed while the
    // message it sees is dispatched still sees that message, no later one.
    bool UnhookMessage(MessageHookId id);
    std::size_t MessageHookCount() const { return mHooks.size(); }

    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    ContextPopupEvent OnContextPopup;
    MouseEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseEvent OnMouseUp;
    NotifyEvent OnMouseEnter;
    NotifyEvent OnMouseLeave;
    // The window's own keys (WM_KEYDOWN, WM_SYSKEYDOWN) and typed characters (WM_CHAR).
    KeyEvent OnKeyDown;
    KeyPressEvent OnKeyPress;

    // Paints what lies behind a child at `rect` (in this control's client coordinates)
    // into `dc`, so that a control without a background of its own shows its parent.
    virtual void PaintBackground(HDC dc, const RECT& rect);

    // Runs a message through the hooks and the control's own handling. Public so that a
    // parent can hand on the notifications of a native child and tests can drive a window.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    // Destroys the window (children go with it). The control keeps its properties and
    // makes a new window when the handle is next needed.
    void DestroyHandle();

    // The window procedure of every window class the layer registers: binds the control
    // on WM_NCCREATE and hands each message to Dispatch.
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    // The window class, style and position the handle is made with. A subclass adds its
    // own styles and calls the base version first.
    virtual void AdjustCreateParams(CreateParams& params);
    // The registered class name; empty for the layer's own class of plain controls.
    virtual const wchar_t* WindowClassName() const;
    // True for system classes (buttons, edits): their messages are not routed through the
    // layer's window procedure, only their notifications through the parent.
    virtual bool IsNativeControl() const { return false; }
    // Default processing of a message the hooks left alone. The base handles mouse,
    // cursor, context menu, colour, paint and the notifications of native children.
    virtual LRESULT WndProc(Message& message);
    // Processing the system gives a message when the layer does nothing.
    LRESULT DefaultHandler(Message& message);

    // Paints the control's face into `dc` (client coordinates). The base fills with Color.
    virtual void Paint(HDC dc, const RECT& clipRect);
    // Called when a native child sends WM_COMMAND/WM_NOTIFY to its parent.
    virtual void HandleCommand(WORD /*code*/) {}
    virtual LRESULT HandleNotify(NMHDR& /*header*/) { return 0; }
    // Brush for WM_CTLCOLOR* asked by a native child; null for the system default.
    virtual HBRUSH ChildBackgroundBrush(HDC dc, Control& child);

    // Events raised by the mouse handling; a subclass may change the order or add state.
    virtual void MouseDown(MouseButton button, ShiftState shift, int x, int y);
    virtual void MouseMove(ShiftState shift, int x, int y);
    virtual void MouseUp(MouseButton button, ShiftState shift, int x, int y);
    virtual void Click();
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Resized() {}
    virtual void CaptionChanged() {}
    // The form that holds this control (itself for a form), or null.
    Form* ParentForm();

    virtual void CreateHandle();
    // Called once the handle exists (children are made right after).
    virtual void HandleCreated() {}
    // Called while the window is being destroyed, before the handle is forgotten.
    virtual void HandleDestroying() {}

    // Whether the control fills its own background (false: shows what lies behind it).
    bool mOpaque = true;
    bool mDoubleBuffered = false;
    bool mMouseInside = false;
    HWND mHandle = nullptr;
    std::vector<Control*> mChildren;
    RECT mBounds{0, 0, 0, 0};
    bool mEnabled = true;
    bool mVisible = true;

private:
    friend class Form;
    void AddChild(Control* child);
    void RemoveChild(Control* child);
    void ApplyBounds();
    void ApplyFont(const FontSpec& font);
    void PaintWindow();
    LRESULT Dispatch(Message& message);
    void ForgetHandle();
    HBRUSH BackgroundBrush();

    bool mPressed = false;
    Control* mParent;
    std::wstring mHint;
    std::wstring mCaption;
    Forms::Cursor mCursor = Forms::Cursor::Default;
    COLORREF mColor;
    FontSpec mFont;
    bool mParentFont = true;
    Orvel::Common::UniqueFont mFontHandle;
    Orvel::Common::UniqueBrush mBackgroundBrush;
    struct Hook
    {
        MessageHookBefore Before;
        MessageHookAfter After;
        MessageHookId Id = 0;
    };
    std::multimap<UINT, Hook> mHooks;
    MessageHookId mLastHookId = 0;
};

ShiftState ShiftFromKeys(WPARAM keys);
HCURSOR LoadStockCursor(Cursor cursor);

} // namespace Forms
