// The system's colour dialog, opened for real and answered by a timer that presses its
// OK or Cancel button. Its library is loaded only while the dialog is open.

#include "forms/Dialogs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// What the timer presses in the dialog, and whether it found one.
UINT gAnswer = IDOK;
bool gFound = false;

BOOL CALLBACK PressInDialog(HWND window, LPARAM)
{
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (std::wstring(cls) != L"#32770" || !::IsWindowVisible(window)) {
        return TRUE;
    }
    gFound = true;
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(gAnswer, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, static_cast<int>(gAnswer))));
    return FALSE;
}

void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    ::EnumThreadWindows(::GetCurrentThreadId(), &PressInDialog, 0);
    if (gFound) {
        ::KillTimer(nullptr, id);
    }
}

// Opens the dialog preset with `color`; the timer answers it. Returns Execute's result.
bool ExecuteAnswered(Forms::ColorDialog& dialog, UINT answer)
{
    gAnswer = answer;
    gFound = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &AnswerTimer);
    const bool result = dialog.Execute(nullptr);
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(gFound) << "no colour dialog appeared";
    return result;
}

TEST(ColorDialog, OkKeepsThePresetColourAndCancelReportsNoChoice)
{
    const bool loadedBefore = ::GetModuleHandleW(L"comdlg32.dll") != nullptr;

    Forms::ColorDialog dialog;
    dialog.Color = RGB(12, 34, 56);
    EXPECT_TRUE(ExecuteAnswered(dialog, IDOK));
    EXPECT_EQ(dialog.Color, RGB(12, 34, 56));

    dialog.Color = RGB(200, 100, 0);
    EXPECT_FALSE(ExecuteAnswered(dialog, IDCANCEL));
    EXPECT_EQ(dialog.Color, RGB(200, 100, 0));

    // The library went with the dialog (unless something else of the process holds it).
    if (!loadedBefore) {
        EXPECT_EQ(::GetModuleHandleW(L"comdlg32.dll"), nullptr);
    }
}

TEST(ColorDialog, TheLibraryComesFromTheSystemFolder)
{
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    ASSERT_GT(length, 0u);
    std::wstring expected(folder, length);
    if (expected.back() != L'\\') {
        expected += L'\\';
    }
    EXPECT_EQ(Forms::SystemLibraryPath(L"comdlg32.dll"), expected + L"comdlg32.dll");
}

} // namespace
