#pragma once
// The colour dialog, the OK-only message boxes and clipboard text.

#include <windows.h>

#include <array>
#include <optional>
#include <string>

namespace Forms {

class ColorDialog
{
public:
    // The colour shown when the dialog opens and, after a confirmed Execute, the chosen one.
    COLORREF Color = RGB(0, 0, 0);
    // Opens with the custom colour part shown.
    bool FullOpen = true;
    // Offers every colour, not only the solid ones.
    bool AnyColor = true;
    std::array<COLORREF, 16> CustomColors{};

    // Shows the dialog modally; true when the user confirmed a colour. False, with a log
    // line, also when the system's dialog library cannot be loaded.
    bool Execute(HWND owner = nullptr);
};

// The full path of a file in the system folder (just the name when the folder is unknown).
std::wstring SystemLibraryPath(const wchar_t* fileName);

// How a message box placed at a point treats the edge of the screen.
enum class BoxFit
{
    Exact,    // the top-left corner exactly at the point
    OnMonitor // moved as little as needed to keep the whole box in the point's work area
};

// MessageBoxW(owner, text, caption, type) with the box's top-left corner at a screen
// point; returns what MessageBoxW returns.
int MessageBoxAt(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type, POINT where,
                 BoxFit fit);

// A modal box with the text and an OK button where the system puts it.
void ShowMessage(const std::wstring& text);
// The same box with its top-left corner at a screen point (kept on the monitor).
void ShowMessagePos(const std::wstring& text, int x, int y);

namespace Clipboard {
// Puts the text on the clipboard; false when the clipboard could not be opened.
bool SetText(const std::wstring& text);
// The clipboard's text, or nothing when it holds none.
std::optional<std::wstring> GetText();
} // namespace Clipboard

} // namespace Forms
