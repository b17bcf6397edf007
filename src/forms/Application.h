#pragma once
// The program's application object: it owns the forms made with CreateForm (the first one
// is the main form, and closing it ends the message loop), runs the loop, shows and logs
// the exceptions that escape event handlers, tells when the whole program loses or gains
// activation, and shows hints in its one tooltip window.

#include "forms/Control.h"
#include "forms/Form.h"

#include <windows.h>

#include <boost/function.hpp>

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Forms {

// Messages the application window understands: posted to it, they fire OnActivate and
// OnDeactivate (a hook on WM_ACTIVATEAPP may handle that message itself and post these).
inline constexpr UINT CM_ACTIVATE = 0xB000;
inline constexpr UINT CM_DEACTIVATE = 0xB001;

class Application
{
public:
    static Application& Instance();

    // Starts OLE and the common controls and makes the hidden application window.
    void Initialize();

    // Constructs a form, takes ownership, makes its window and fires its OnCreate. The
    // first form made this way becomes the main form.
    template <typename T, typename... Args>
    T& CreateForm(Args&&... args)
    {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *form;
        AdoptForm(std::move(form));
        return result;
    }
    // Takes ownership of a form made elsewhere (as CreateForm does).
    void AdoptForm(std::unique_ptr<Form> form);
    Form* MainForm() const { return mMainForm; }

    // Shows the main form and runs the message loop until Terminate or the main form
    // closes. Returns at once when there is no main form.
    void Run();
    // Ends the message loop (the current message is finished first).
    void Terminate();
    bool Terminated() const { return mTerminated; }
    // Handles the messages waiting in the queue, then returns.
    void ProcessMessages();
    // Destroys the owned forms, the last created first (the main form last). Called at
    // shut-down; the destructor calls it too.
    void DestroyForms();

    // The full path of the program file.
    std::wstring ExeName() const;
    // The program file's name without its extension, used as the title of message boxes.
    std::wstring Title() const;
    // The hidden window that owns the hint window and receives activation messages.
    HWND Handle();

    // Logs the exception and shows its message in an error box (or hands it to
    // OnException when set). Called for every exception that escapes an event handler.
    void HandleException(const std::exception_ptr& error);
    // The error box with the exception's message (no text for an unknown exception).
    void ShowException(const std::exception_ptr& error);
    void ShowException(const std::exception& error);
    // When set, exceptions from event handlers go here (after being logged) instead of
    // to the error box.
    boost::function<void(const std::wstring& message)> OnException;

    // The whole program became active / lost activation to another program.
    boost::function<void()> OnActivate;
    boost::function<void()> OnDeactivate;
    // Lets a form see a message of the application window before and after default
    // processing (for example WM_ACTIVATEAPP). The application outlives every form: a
    // hook bound to a shorter-lived object must be removed with UnhookMessage before that
    // object dies, or the next such message runs it on freed memory.
    MessageHookId HookMessage(UINT msg, MessageHookBefore before, MessageHookAfter after = {});
    bool UnhookMessage(MessageHookId id);
    std::size_t MessageHookCount() const;

    // Shows the Hint of the control or form under the screen point in the hint window at
    // that point; nothing when it has no hint.
    void ActivateHint(POINT screenPoint);
    // Shows a text in the hint window at a screen point.
    void ActivateHint(POINT screenPoint, const std::wstring& text);
    void HideHint();
    // The text the hint window shows, empty when hidden.
    const std::wstring& HintText() const { return mHintText; }
    HWND HintWindow() const { return mHintWindow.get(); }

    ~Application();

private:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    friend class Form;
    void FormDestroyed(Form* form);

    class AppWindow;
    std::unique_ptr<AppWindow> mWindow;
    std::vector<std::unique_ptr<Form>> mForms;
    Form* mMainForm = nullptr;
    bool mInitialized = false;
    bool mOleInitialized = false;
    bool mTerminated = false;
    bool mShowingException = false;
    Orvel::Common::UniqueWindow mHintWindow;
    std::wstring mHintText;
};

} // namespace Forms
