/*
 * A single process-wide application object that owns the forms, runs the message loop, reports
 * exceptions that escape handlers and keeps one tracking tooltip. A hidden top-level AppWindow,
 * made on first need by Handle, receives WM_ACTIVATEAPP and the posted CM_ACTIVATE and
 * CM_DEACTIVATE messages, turns them into OnActivate and OnDeactivate, carries the message hooks
 * and owns the tooltip. AdoptForm makes the first form the main form. Run loops until that form is
 * gone or Terminate is called, and DestroyForms tears the forms down, the last made first.
 */
#include "forms/Application.h"

#include "forms/Exception.h"
#include "toolkit/Log.h"

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>

namespace Forms {

// The hidden top-level window of the program: it sees WM_ACTIVATEAPP (sent to every
// top-level window of the thread, hidden ones too) and owns the hint window.
class Application::AppWindow : public Control
{
public:
    explicit AppWindow(Application& app)
        : Control(nullptr)
        , mApp(app)
    {
        // Never shown: the window exists to receive application messages and to own the hint
        // window.
        mVisible = false;
    }

protected:
    const wchar_t* WindowClassName() const override { return L"PelloraApplication"; }
    void AdjustCreateParams(CreateParams& params) override
    {
        params.Caption = mApp.Title();
        // A parentless popup of zero size is top-level, so WM_ACTIVATEAPP reaches it, and
        // WS_EX_TOOLWINDOW keeps it off the task bar.
        params.Style = WS_POPUP;
        params.ExStyle = WS_EX_TOOLWINDOW;
        params.X = params.Y = 0;
        params.Width = params.Height = 0;
        params.Parent = nullptr;
    }
    LRESULT WndProc(Message& m) override
    {
        switch (m.Msg) {
        case WM_ACTIVATEAPP:
            // A nonzero WParam means this program is being activated, zero that another one is.
            Fire(m.WParam != 0);
            return 0;
        case CM_ACTIVATE:
            Fire(true);
            return 0;
        case CM_DEACTIVATE:
            Fire(false);
            return 0;
        default:
            return Control::WndProc(m);
        }
    }

private:
    void Fire(bool active)
    {
        // Losing activation hides any hint, so the tooltip does not stay above another program's
        // windows.
        if (!active) {
            mApp.HideHint();
        }
        auto& handler = active ? mApp.OnActivate : mApp.OnDeactivate;
        // An unset handler is skipped, so activation changes are silently ignored until one is
        // assigned.
        if (handler) {
            handler();
        }
    }
    Application& mApp;
};

Application& Application::Instance()
{
    // Made on the first call and destroyed only at process exit, after wWinMain has returned.
    static Application application;
    return application;
}

Application::~Application()
{
    // The forms go first, then the tooltip, then the application window that owns it; OLE is
    // released last, and only if Initialize started it.
    DestroyForms();
    mHintWindow.reset();
    mWindow.reset();
    if (mOleInitialized) {
        ::OleUninitialize();
    }
}

void Application::Initialize()
{
    // Every call after the first does nothing.
    if (mInitialized) {
        return;
    }
    mInitialized = true;
    // Drag and drop and the clipboard need OLE on this (the only) thread.
    mOleInitialized = SUCCEEDED(::OleInitialize(nullptr));
    INITCOMMONCONTROLSEX icc{sizeof(icc),
                             ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&icc);
    // Makes the hidden window now rather than on first use.
    Handle();
}

HWND Application::Handle()
{
    // Created on first need, so HookMessage works even before Initialize.
    if (!mWindow) {
        mWindow = std::make_unique<AppWindow>(*this);
    }
    return mWindow->Handle();
}

MessageHookId Application::HookMessage(UINT msg, MessageHookBefore before, MessageHookAfter after)
{
    Handle();
    return mWindow->HookMessage(msg, std::move(before), std::move(after));
}

bool Application::UnhookMessage(MessageHookId id)
{
    // False when the window was never made, since then nothing can have been hooked.
    return mWindow != nullptr && mWindow->UnhookMessage(id);
}

std::size_t Application::MessageHookCount() const
{
    return mWindow != nullptr ? mWindow->MessageHookCount() : 0;
}

void Application::AdoptForm(std::unique_ptr<Form> form)
{
    Form* raw = form.get();
    mForms.push_back(std::move(form));
    // The main-form role goes to the first form adopted while there is none; after FormDestroyed
    // clears it, the next adopted form takes it.
    if (mMainForm == nullptr) {
        mMainForm = raw;
    }
    // Called only after the form is stored, so a throw here still leaves it owned and destroyed
    // with the rest.
    raw->AfterConstruction();
}

void Application::FormDestroyed(Form* form)
{
    if (mMainForm == form) {
        mMainForm = nullptr;
    }
}

void Application::Run()
{
    if (mMainForm == nullptr) {
        return;
    }
    mTerminated = false;
    mMainForm->Show();
    MSG msg;
    while (!mTerminated) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW gives 0 on WM_QUIT and -1 on failure; either ends the loop.
        if (got == 0 || got == -1) {
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        // Checked after every dispatch, so the main form's window going away ends the loop without
        // any WM_QUIT.
        if (mMainForm == nullptr || !mMainForm->HandleAllocated()) {
            break;
        }
    }
    // Set on every way out, so Terminated reports true once Run has returned.
    mTerminated = true;
    HideHint();
}

void Application::Terminate()
{
    // The flag stops Run after the current message; the quit message also wakes a GetMessageW that
    // is waiting.
    mTerminated = true;
    ::PostQuitMessage(0);
}

void Application::ProcessMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            mTerminated = true;
            // The loop that runs must still see the quit.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void Application::DestroyForms()
{
    HideHint();
    // The last created first: the main form, made first, goes last.
    while (!mForms.empty()) {
        std::unique_ptr<Form> form = std::move(mForms.back());
        mForms.pop_back();
        // The window goes while the form object still exists, so messages sent during destruction
        // reach a living form.
        form->DestroyHandle();
        if (mMainForm == form.get()) {
            mMainForm = nullptr;
        }
        form.reset();
    }
    // Cleared even when there were no forms to destroy.
    mMainForm = nullptr;
}

std::wstring Application::ExeName() const
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A truncated path returns the full buffer size, so n < size means the whole path fit;
        // otherwise the buffer doubles and the call repeats, e.g. 260 grows to 520 for a
        // 300-character path.
        DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            // Failure gives an empty name, and so an empty Title.
            return {};
        }
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring Application::Title() const
{
    std::wstring name = ExeName();
    // Both separators count; e.g. C:\Tools\app.exe gives app.
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        name.erase(0, slash + 1);
    }
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) {
        name.erase(dot);
    }
    return name;
}

void Application::HandleException(const std::exception_ptr& error)
{
    std::wstring message = ExceptionMessage(error);
    LOG_ERR("Application::HandleException",
            (message.empty() ? std::wstring(L"!!! Unknown exception") : message));
    // The handler replaces the error box, but the log line above is written either way.
    if (OnException) {
        OnException(message);
        return;
    }
    ShowException(error);
}

void Application::ShowException(const std::exception_ptr& error)
{
    // A handler that throws on every paint would otherwise stack error boxes forever.
    if (mShowingException) {
        return;
    }
    mShowingException = true;
    std::wstring message = ExceptionMessage(error);
    // Owned by the active window, if any, so the box sits above it.
    HWND owner = ::GetActiveWindow();
    ::MessageBoxW(owner, message.c_str(), Title().c_str(), MB_OK | MB_ICONERROR);
    mShowingException = false;
}

void Application::ShowException(const std::exception& error)
{
    ShowException(std::make_exception_ptr(error));
}

void Application::ActivateHint(POINT screenPoint)
{
    HWND window = ::WindowFromPoint(screenPoint);
    // Climbs from the window under the point through its parents to the first control with a Hint;
    // when none has one, a hint already shown stays.
    for (HWND w = window; w != nullptr; w = ::GetParent(w)) {
        if (Control* control = Control::FromHandle(w); control != nullptr && !control->Hint().empty()) {
            ActivateHint(screenPoint, control->Hint());
            return;
        }
    }
}

void Application::ActivateHint(POINT screenPoint, const std::wstring& text)
{
    if (text.empty()) {
        HideHint();
        return;
    }
    // A single tool, id 1 on the application window, is registered once and only updated
    // afterwards.
    HWND owner = Handle();
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = owner;
    ti.uId = 1;
    // Kept in the member so lpszText points at storage that lives while the hint is shown.
    mHintText = text;
    ti.lpszText = mHintText.data();
    if (!mHintWindow) {
        mHintWindow.reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, owner,
                                            nullptr, ::GetModuleHandleW(nullptr), nullptr));
        if (!mHintWindow) {
            return;
        }
        ::SendMessageW(mHintWindow.get(), TTM_SETMAXTIPWIDTH, 0, 400);
        ::SendMessageW(mHintWindow.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    } else {
        ::SendMessageW(mHintWindow.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    // Below the pointer's hot spot, so that the pointer does not cover the text.
    ::SendMessageW(mHintWindow.get(), TTM_TRACKPOSITION, 0, MAKELPARAM(screenPoint.x, screenPoint.y + 20));
    ::SendMessageW(mHintWindow.get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void Application::HideHint()
{
    // The tooltip is only told to stop when a hint is showing; the text is cleared in every case.
    if (mHintWindow && !mHintText.empty()) {
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.hwnd = mWindow ? mWindow->Handle() : nullptr;
        ti.uId = 1;
        ::SendMessageW(mHintWindow.get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    }
    mHintText.clear();
}

} // namespace Forms
