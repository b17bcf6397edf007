/*
 * Converts key combinations between text and a struct of modifier flags plus a virtual-key code,
 * registers them with the system, and backs the native hot-key control. ParseHotKey splits text at
 * '+', maps each part through KeyOf and checks the result with IsUsableHotKey. HotKeyText goes the
 * other way through NameOf, and both directions share the kNamedKeys table. GlobalHotKey holds one
 * window and id pair and releases it on Unregister, on move-assignment and on a new Register.
 * HotKeyEdit caches its value in mValue so that it outlives the window: HandleCreated pushes the
 * cache into the control, and HandleDestroying pulls it back.
 */
#include "forms/HotKey.h"

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

namespace Forms {

namespace {

// Pairs a display name with its virtual-key code; KeyOf and NameOf both scan kNamedKeys, so a name
// added there is accepted by parsing and produced by formatting.
struct NamedKey
{
    const wchar_t* Name;
    UINT Key;
};

constexpr NamedKey kNamedKeys[] = {
    {L"Space", VK_SPACE}, {L"Insert", VK_INSERT}, {L"Delete", VK_DELETE},  {L"Home", VK_HOME},
    {L"End", VK_END},     {L"PageUp", VK_PRIOR},  {L"PageDown", VK_NEXT},  {L"Up", VK_UP},
    {L"Down", VK_DOWN},   {L"Left", VK_LEFT},     {L"Right", VK_RIGHT},    {L"Pause", VK_PAUSE},
    {L"Tab", VK_TAB},     {L"Enter", VK_RETURN},  {L"Backspace", VK_BACK}, {L"Escape", VK_ESCAPE},
};

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Strips spaces and tabs at both ends; empty or all-blank text yields an empty string, e.g. " Ctrl
// " gives "Ctrl".
std::wstring Trim(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

bool IsFunctionKey(UINT key)
{
    return key >= VK_F1 && key <= VK_F24;
}

// The key of a name; 0 for none.
UINT KeyOf(const std::wstring& name)
{
    // Only single letters and digits take this path: "a" becomes 'A', because the virtual-key code
    // of a letter is its uppercase character.
    const std::wstring lower = Lower(name);
    if (lower.size() == 1 &&
        ((lower[0] >= L'a' && lower[0] <= L'z') || (lower[0] >= L'0' && lower[0] <= L'9')))
        return static_cast<UINT>(std::towupper(lower[0]));
    // Accepts only 1 to 3 ASCII digits within [low, high] and returns -1 otherwise, so std::stoi
    // never sees a sign, blanks or a number too large for int.
    const auto number = [](const std::wstring& digits, int low, int high) -> int {
        if (digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return -1;
        const int value = std::stoi(digits);
        return value >= low && value <= high ? value : -1;
    };
    // "f12" gives n = 12 and so VK_F1 + 11; "f25" is out of range and gives 0. A lone "f" never
    // gets here because the single-letter branch above takes it.
    if (lower.size() >= 2 && lower[0] == L'f') {
        const int n = number(lower.substr(1), 1, 24);
        return n > 0 ? static_cast<UINT>(VK_F1 + n - 1) : 0;
    }
    // "num7" gives VK_NUMPAD0 + 7; a name that starts with "num" but has no single digit after it
    // returns 0 without reaching the named keys.
    if (lower.rfind(L"num", 0) == 0) {
        const int n = number(lower.substr(3), 0, 9);
        return n >= 0 ? static_cast<UINT>(VK_NUMPAD0 + n) : 0;
    }
    // "vk" followed by a decimal code passes any code from 1 to 254 through unchanged; this is the
    // form NameOf writes for keys that have no name.
    if (lower.rfind(L"vk", 0) == 0) {
        const int n = number(lower.substr(2), 1, 254);
        return n > 0 ? static_cast<UINT>(n) : 0;
    }
    // Named keys are compared case-blind, so "pageup" and "PAGEUP" both give VK_PRIOR.
    for (const NamedKey& named : kNamedKeys) {
        if (lower == Lower(named.Name))
            return named.Key;
    }
    return 0;
}

// Letters and digits come out as themselves, function and numpad keys by their number, table keys
// by their name, and anything else as "VK" plus the decimal code, e.g. 0xBA gives "VK186", which
// KeyOf reads back.
std::wstring NameOf(UINT key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::wstring(1, static_cast<wchar_t>(key));
    if (IsFunctionKey(key))
        return L"F" + std::to_wstring(key - VK_F1 + 1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return L"Num" + std::to_wstring(key - VK_NUMPAD0);
    for (const NamedKey& named : kNamedKeys) {
        if (named.Key == key)
            return named.Name;
    }
    return L"VK" + std::to_wstring(key);
}

// Covers the generic Shift, Ctrl and Alt codes, both Windows keys, and the range VK_LSHIFT to
// VK_RMENU, which holds the left and right variants of Shift, Ctrl and Alt.
bool IsModifierKey(UINT key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN ||
           (key >= VK_LSHIFT && key <= VK_RMENU);
}

// A function-local counter shared by every HotKeyEdit, so each control created gets a different
// id, counting up from 3000.
UINT_PTR NextHotKeyControlId()
{
    static UINT_PTR next = 3000;
    return next++;
}

} // namespace

// Rejects code 0, codes above 254 and modifier keys used as the key. After that, Ctrl, Alt or Win
// must be held, except for F1-F24, so Shift+A is refused while Shift+F5 passes.
bool IsUsableHotKey(const HotKey& hotKey)
{
    if (hotKey.Key == 0 || hotKey.Key > 254 || IsModifierKey(hotKey.Key))
        return false;
    return hotKey.Ctrl || hotKey.Alt || hotKey.Win || IsFunctionKey(hotKey.Key);
}

// Modifiers are written in a fixed order whatever order they were parsed in, e.g. parsing
// "Alt+Ctrl+Space" and formatting it gives "Ctrl+Alt+Space".
std::wstring HotKeyText(const HotKey& hotKey)
{
    std::wstring text;
    const std::pair<bool, const wchar_t*> modifiers[] = {
        {hotKey.Ctrl, L"Ctrl+"}, {hotKey.Alt, L"Alt+"}, {hotKey.Shift, L"Shift+"}, {hotKey.Win, L"Win+"}};
    for (const auto& [on, name] : modifiers) {
        if (on)
            text += name;
    }
    return text + NameOf(hotKey.Key);
}

std::optional<HotKey> ParseHotKey(const std::wstring& text)
{
    HotKey hotKey;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t plus = text.find(L'+', start);
        const std::wstring part =
            Trim(text.substr(start, plus == std::wstring::npos ? std::wstring::npos : plus - start));
        // Setting start to size + 1 after the last '+' ends the loop only after the final part has
        // been handled, even an empty one, e.g. "Ctrl+" yields an empty part that KeyOf maps to 0,
        // and the parse fails.
        start = plus == std::wstring::npos ? text.size() + 1 : plus + 1;
        const std::wstring lower = Lower(part);
        // Matched on the lowercased part; "control" is accepted as well as "ctrl".
        bool* modifier = lower == L"ctrl" || lower == L"control" ? &hotKey.Ctrl
                         : lower == L"alt"                       ? &hotKey.Alt
                         : lower == L"shift"                     ? &hotKey.Shift
                         : lower == L"win"                       ? &hotKey.Win
                                                                 : nullptr;
        if (modifier != nullptr) {
            // A repeated modifier, or one placed after the key as in "A+Ctrl", makes the whole
            // text invalid.
            if (*modifier || hotKey.Key != 0)
                return std::nullopt; // twice, or after the key
            *modifier = true;
            continue;
        }
        const UINT key = KeyOf(part);
        // A second key, as in "Ctrl+A+B", or an unknown name makes the text invalid.
        if (key == 0 || hotKey.Key != 0)
            return std::nullopt;
        hotKey.Key = key;
    }
    // Catches what the loop lets through, e.g. "Ctrl+Shift" leaves Key 0, and "Shift+A" has no
    // required modifier.
    if (!IsUsableHotKey(hotKey))
        return std::nullopt;
    return hotKey;
}

// Takes over the registration; other's window becomes null, so its destructor does not unregister
// it.
GlobalHotKey::GlobalHotKey(GlobalHotKey&& other) noexcept
    : mWindow(std::exchange(other.mWindow, nullptr))
    , mId(other.mId)
{}

GlobalHotKey& GlobalHotKey::operator=(GlobalHotKey&& other) noexcept
{
    if (this != &other) {
        // Ends this object's own registration before taking over other's, so it is not left
        // registered with no object to end it.
        Unregister();
        mWindow = std::exchange(other.mWindow, nullptr);
        mId = other.mId;
    }
    return *this;
}

bool GlobalHotKey::Register(HWND window, int id, const HotKey& hotKey, DWORD* error)
{
    // Runs before validation, so a Register call that fails leaves nothing registered.
    Unregister();
    if (!IsUsableHotKey(hotKey)) {
        if (error != nullptr)
            *error = ERROR_INVALID_PARAMETER;
        return false;
    }
    // MOD_NOREPEAT stops a held-down combination from posting repeated WM_HOTKEY messages.
    UINT modifiers = MOD_NOREPEAT;
    modifiers |= hotKey.Ctrl ? MOD_CONTROL : 0;
    modifiers |= hotKey.Alt ? MOD_ALT : 0;
    modifiers |= hotKey.Shift ? MOD_SHIFT : 0;
    modifiers |= hotKey.Win ? MOD_WIN : 0;
    if (!::RegisterHotKey(window, id, modifiers, hotKey.Key)) {
        if (error != nullptr)
            *error = ::GetLastError();
        return false;
    }
    // Window and id are stored only on success, so IsRegistered stays false after a refusal.
    mWindow = window;
    mId = id;
    return true;
}

void GlobalHotKey::Unregister()
{
    // A null window means nothing is registered. The result of UnregisterHotKey is not checked,
    // and the state is cleared either way.
    if (mWindow != nullptr) {
        ::UnregisterHotKey(mWindow, mId);
        mWindow = nullptr;
    }
}

HotKeyEdit::HotKeyEdit(Control* parent)
    : Control(parent)
{}

void HotKeyEdit::AdjustCreateParams(CreateParams& params)
{
    Control::AdjustCreateParams(params);
    // The native control gets a tab stop, a sunken edge and its own id; WS_CLIPCHILDREN from the
    // base style is removed.
    params.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    params.Style |= WS_TABSTOP;
    params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Id = NextHotKeyControlId();
}

void HotKeyEdit::HandleCreated()
{
    // Shows a value that was set before the window existed.
    SetValue(mValue);
}

void HotKeyEdit::HandleDestroying()
{
    // Reads the control one last time, so mValue keeps the combination last shown after the handle
    // is gone.
    Value();
}

HotKey HotKeyEdit::Value() const
{
    if (mHandle != nullptr) {
        // The low byte holds the virtual-key code and the next byte holds the HOTKEYF_ flags, e.g.
        // Ctrl+A comes back as 0x0241.
        const LRESULT packed = ::SendMessageW(mHandle, HKM_GETHOTKEY, 0, 0);
        const BYTE flags = HIBYTE(LOWORD(packed));
        // The control has no Windows key: a combination with it is kept only while the
        // user leaves the box as it was.
        HotKey shown{(flags & HOTKEYF_CONTROL) != 0, (flags & HOTKEYF_ALT) != 0, (flags & HOTKEYF_SHIFT) != 0,
                     false, LOBYTE(LOWORD(packed))};
        // Compares with Win cleared, because the control cannot show it. If the user left the box
        // unchanged, mValue keeps its Win flag; any edit replaces it.
        HotKey before = mValue;
        before.Win = false;
        if (shown != before)
            mValue = shown;
    }
    return mValue;
}

void HotKeyEdit::SetValue(const HotKey& hotKey)
{
    // The cache is stored first, so the value holds even when there is no handle yet and is
    // applied by HandleCreated.
    mValue = hotKey;
    if (mHandle != nullptr) {
        BYTE flags = 0;
        flags |= hotKey.Ctrl ? HOTKEYF_CONTROL : 0;
        flags |= hotKey.Alt ? HOTKEYF_ALT : 0;
        flags |= hotKey.Shift ? HOTKEYF_SHIFT : 0;
        // The keys of the extended keyboard need the flag to show their own names.
        const bool extended = (hotKey.Key >= VK_PRIOR && hotKey.Key <= VK_DOWN) || hotKey.Key == VK_INSERT ||
                              hotKey.Key == VK_DELETE;
        flags |= extended ? HOTKEYF_EXT : 0;
        ::SendMessageW(mHandle, HKM_SETHOTKEY, MAKEWORD(static_cast<BYTE>(hotKey.Key), flags), 0);
    }
}

} // namespace Forms
