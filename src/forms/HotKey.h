#pragma once
// A key combination that works in every program: its text as Settings.ini keeps it
// ("Ctrl+Alt+Space"), its registration with the system, and the control that lets a user
// press one.

#include "forms/Control.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>

namespace Forms {

struct HotKey
{
    bool Ctrl = false;
    bool Alt = false;
    bool Shift = false;
    bool Win = false;
    UINT Key = 0; // a virtual-key code
    bool operator==(const HotKey& other) const
    {
        return Ctrl == other.Ctrl && Alt == other.Alt && Shift == other.Shift && Win == other.Win &&
               Key == other.Key;
    }
    bool operator!=(const HotKey& other) const { return !(*this == other); }
};

// "Ctrl+Alt+Space", modifiers in that order (Ctrl, Alt, Shift, Win) and the key's English
// name: A-Z, 0-9, F1-F24, Space, Insert, Delete, Home, End, PageUp, PageDown, Up, Down,
// Left, Right, Num0-Num9, or "VK" and its decimal code for any other key.
std::wstring HotKeyText(const HotKey& hotKey);
// The text read back, case and spaces around the "+" ignored. Nullopt for anything that is
// no usable combination: an unknown name, a key twice, no key, or a key without Ctrl, Alt
// or Win (a plain or Shift-only letter would take that letter from every program);
// function keys F1-F24 may stand alone.
std::optional<HotKey> ParseHotKey(const std::wstring& text);
// Whether a combination may be registered at all (the rule ParseHotKey applies).
bool IsUsableHotKey(const HotKey& hotKey);

// One registration with the system (RegisterHotKey): WM_HOTKEY with `id` reaches the
// window while it lasts. Moving hands it over; destruction ends it.
class GlobalHotKey
{
public:
    GlobalHotKey() = default;
    ~GlobalHotKey() { Unregister(); }
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;
    GlobalHotKey(GlobalHotKey&& other) noexcept;
    GlobalHotKey& operator=(GlobalHotKey&& other) noexcept;

    // Ends a previous registration first. False, with the system's error code in `error`,
    // when the system refuses the combination (another program holds it) or it is not
    // usable.
    bool Register(HWND window, int id, const HotKey& hotKey, DWORD* error = nullptr);
    void Unregister();
    bool IsRegistered() const { return mWindow != nullptr; }

private:
    HWND mWindow = nullptr;
    int mId = 0;
};

// The system's hot-key control: a box that shows the combination a user presses.
class HotKeyEdit : public Control
{
public:
    explicit HotKeyEdit(Control* parent);
    // The combination shown; an empty box (Key 0) when none.
    HotKey Value() const;
    void SetValue(const HotKey& hotKey);

protected:
    const wchar_t* WindowClassName() const override { return HOTKEY_CLASSW; }
    bool IsNativeControl() const override { return true; }
    void AdjustCreateParams(CreateParams& params) override;
    void HandleCreated() override;
    void HandleDestroying() override;

private:
    mutable HotKey mValue;
};

} // namespace Forms
