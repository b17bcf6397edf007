/*
 * Checks the hot-key layer in three parts. ParseHotKey reads key-combination text and HotKeyText
 * writes it back in one canonical form. GlobalHotKey owns a system-wide registration that can be
 * moved and ends with its owner. HotKeyEdit shows and returns a combination through the standard
 * hot-key control. HotKey values are built as {Ctrl, Alt, Shift, Win, key}, as the first text case
 * shows.
 */
#include "forms/HotKey.h"

#include "WindowTestSupport.h"

#include "forms/Application.h"
#include "forms/Form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using Forms::HotKey;
using namespace FormsTest;

namespace {

struct TextCase
{
    const wchar_t* text;
    std::optional<HotKey> hotKey;
    // Canonical output lists Ctrl before Alt, upper-cases letters and spells Control as Ctrl.
    const wchar_t* written; // the text written back; nullptr: the same
};

TEST(HotKey, TextsReadAndWriteBack)
{
    // Shown rules: names ignore case, blanks and modifier order. A function key may stand alone,
    // but a letter needs a modifier other than Shift. The key must come last, F-keys stop at F24,
    // and VKn takes a decimal code that must not be a modifier and must be in range. Text with a
    // line break is refused.
    const TextCase cases[] = {
        {L"Ctrl+Alt+Space", HotKey{true, true, false, false, VK_SPACE}, nullptr},
        {L" alt + ctrl + space ", HotKey{true, true, false, false, VK_SPACE}, L"Ctrl+Alt+Space"},
        {L"Ctrl+Shift+P", HotKey{true, false, true, false, 'P'}, nullptr},
        {L"Win+q", HotKey{false, false, false, true, 'Q'}, L"Win+Q"},
        {L"Control+Alt+7", HotKey{true, true, false, false, '7'}, L"Ctrl+Alt+7"},
        {L"F9", HotKey{false, false, false, false, VK_F9}, nullptr},
        {L"Shift+F24", HotKey{false, false, true, false, VK_F24}, nullptr},
        {L"Alt+PageDown", HotKey{false, true, false, false, VK_NEXT}, nullptr},
        {L"Ctrl+Num5", HotKey{true, false, false, false, VK_NUMPAD5}, nullptr},
        {L"Ctrl+VK186", HotKey{true, false, false, false, 186}, nullptr},
        // Not usable: no modifier, Shift only, no key, unknown names, doubles, a modifier as the key.
        {L"Space", std::nullopt, nullptr},
        {L"Shift+A", std::nullopt, nullptr},
        {L"Ctrl+Alt", std::nullopt, nullptr},
        {L"Ctrl+Alt+", std::nullopt, nullptr},
        {L"", std::nullopt, nullptr},
        {L"Ctrl+Ctrl+A", std::nullopt, nullptr},
        {L"Ctrl+A+B", std::nullopt, nullptr},
        {L"A+Ctrl", std::nullopt, nullptr},
        {L"Ctrl+Hyper+A", std::nullopt, nullptr},
        {L"Ctrl+F25", std::nullopt, nullptr},
        {L"Ctrl+VK16", std::nullopt, nullptr}, // Shift itself
        {L"Ctrl+VK999", std::nullopt, nullptr},
        {L"Ctrl+Alt+Space\r\nF9", std::nullopt, nullptr},
    };
    for (const TextCase& c : cases) {
        const std::optional<HotKey> parsed = Forms::ParseHotKey(c.text);
        // ASSERT rather than EXPECT, so *c.hotKey below is never taken from an empty optional.
        ASSERT_EQ(c.hotKey.has_value(), parsed.has_value()) << testing::PrintToString(std::wstring(c.text));
        if (parsed) {
            EXPECT_TRUE(*c.hotKey == *parsed) << testing::PrintToString(std::wstring(c.text));
            EXPECT_EQ(std::wstring(c.written != nullptr ? c.written : c.text), Forms::HotKeyText(*parsed));
        }
    }
}

class HotKeyWindowTest : public ::testing::Test
{
protected:
    // Initialize runs before each test, which creates forms.
    void SetUp() override { Forms::Application::Instance().Initialize(); }
    void TearDown() override
    {
        // Forms are destroyed and PumpFor is run so that no window outlives the test.
        Forms::Application::Instance().DestroyForms();
        PumpFor(20);
    }
};

TEST_F(HotKeyWindowTest, ASecondRegistrationOfTheSameCombinationIsRefusedUntilTheFirstEnds)
{
    TestForm first(10, 10, 50, 50);
    TestForm second(70, 10, 50, 50);
    first.Show();
    second.Show();
    // Ctrl+Alt+Shift+F11. The system refuses a second registration of the same combination while
    // one is held, so the second one fails with a nonzero error.
    const HotKey combination{true, true, true, false, VK_F11};

    Forms::GlobalHotKey held;
    ASSERT_TRUE(held.Register(first.Handle(), 1, combination));
    Forms::GlobalHotKey refused;
    DWORD error = 0;
    EXPECT_FALSE(refused.Register(second.Handle(), 1, combination, &error));
    EXPECT_NE(0u, error);
    EXPECT_FALSE(refused.IsRegistered());

    // Moving hands the registration over; its end frees the combination.
    {
        // The moved-from owner reports nothing. The new owner unregisters at the end of this
        // block, freeing the combination for refused.
        Forms::GlobalHotKey moved(std::move(held));
        EXPECT_FALSE(held.IsRegistered());
        EXPECT_TRUE(moved.IsRegistered());
    }
    EXPECT_TRUE(refused.Register(second.Handle(), 1, combination));
    // An unusable combination never reaches the system.
    EXPECT_FALSE(refused.Register(second.Handle(), 2, HotKey{false, false, true, false, 'A'}, &error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), error);
}

TEST_F(HotKeyWindowTest, TheControlShowsAndReturnsTheCombination)
{
    TestForm form(10, 10, 200, 60);
    Forms::HotKeyEdit edit(&form);
    edit.SetBounds(5, 5, 150, 22);
    const HotKey combination{true, true, false, false, VK_SPACE};
    // Set before Show, so the value must carry into the control once its window exists.
    edit.SetValue(combination);
    form.Show();
    ASSERT_NE(nullptr, edit.Handle());
    // HKM_GETHOTKEY packs the key code into the low byte and the HOTKEYF flags into the high byte
    // of the low word.
    const LRESULT packed = ::SendMessageW(edit.Handle(), HKM_GETHOTKEY, 0, 0);
    EXPECT_EQ(VK_SPACE, LOBYTE(LOWORD(packed)));
    EXPECT_EQ(HOTKEYF_CONTROL | HOTKEYF_ALT, HIBYTE(LOWORD(packed)));
    EXPECT_TRUE(combination == edit.Value());

    // What a user presses in the box comes back.
    ::SendMessageW(edit.Handle(), HKM_SETHOTKEY, MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
    EXPECT_TRUE((HotKey{true, false, true, false, 'K'}) == edit.Value());
}

} // namespace
