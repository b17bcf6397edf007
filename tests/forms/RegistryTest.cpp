/*
 * Exercises RegistryKey against a per-process key under the current user's hive. The tests create
 * and open the key, then write, read and delete string values on it. They check that opening never
 * creates a key, that non-string values do not read as strings, and that REG_SZ data without a
 * terminating null is read whole. The fixture deletes the tree before each test so leftovers from
 * an earlier run cannot leak in. After each test it requires the delete to succeed and the key to
 * be gone.
 */
#include "forms/Registry.h"

#include <gtest/gtest.h>

using Forms::RegistryKey;

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    // The result is not checked here, since the key may or may not exist yet.
    void SetUp() override { RegistryKey::DeleteCurrentUserTree(mKeyPath); }
    void TearDown() override
    {
        // This is expected to hold even after OpeningAMissingKeyDoesNotCreateIt, which never
        // creates the key, so deleting an absent tree must report success.
        EXPECT_TRUE(RegistryKey::DeleteCurrentUserTree(mKeyPath));
        EXPECT_FALSE(RegistryKey::OpenCurrentUser(mKeyPath).has_value());
    }

    // The process id in the path keeps test processes that run at the same time from sharing a
    // key.
    const std::wstring mKeyPath =
        L"Software\\PelloraFormsDataTest\\Key" + std::to_wstring(::GetCurrentProcessId());
};

TEST_F(RegistryTest, OpeningAMissingKeyDoesNotCreateIt)
{
    EXPECT_FALSE(RegistryKey::OpenCurrentUser(mKeyPath).has_value());
    EXPECT_FALSE(RegistryKey::OpenCurrentUser(mKeyPath).has_value()) << "the first open created nothing";
}

TEST_F(RegistryTest, StringValuesRoundTrip)
{
    ASSERT_TRUE(RegistryKey::CreateCurrentUser(mKeyPath).has_value());
    // A leading backslash names the same key.
    auto key = RegistryKey::OpenCurrentUser(L"\\" + mKeyPath);
    ASSERT_TRUE(key.has_value());

    const std::wstring name = L"Pellora";
    // Quotes, backslashes and non-ASCII characters check that the text comes back unchanged.
    const std::wstring data = L"\"C:\\Program Files\\\u4e2d\u6587\\Pellora.exe\"";
    EXPECT_FALSE(key->ValueExists(name));
    EXPECT_FALSE(key->ReadString(name).has_value());
    ASSERT_TRUE(key->WriteString(name, data));
    EXPECT_TRUE(key->ValueExists(name));
    EXPECT_EQ(key->ReadString(name), data);

    ASSERT_TRUE(key->WriteString(name, L""));
    EXPECT_EQ(key->ReadString(name), std::wstring{}) << "an empty string is a value, not a missing one";

    // A key opened afresh sees the same value.
    EXPECT_EQ(RegistryKey::OpenCurrentUser(mKeyPath)->ReadString(name), std::wstring{});

    EXPECT_TRUE(key->DeleteValue(name));
    EXPECT_FALSE(key->ValueExists(name));
    EXPECT_FALSE(key->DeleteValue(name)) << "deleting a missing value reports failure";
}

TEST_F(RegistryTest, ANonStringValueDoesNotReadAsAString)
{
    auto key = RegistryKey::CreateCurrentUser(mKeyPath);
    ASSERT_TRUE(key.has_value());
    const DWORD number = 7;
    // Writes a 4-byte REG_DWORD straight through the Win32 API, using the raw handle from get().
    ASSERT_EQ(::RegSetValueExW(key->get(), L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                               sizeof number),
              ERROR_SUCCESS);
    EXPECT_TRUE(key->ValueExists(L"Number"));
    EXPECT_FALSE(key->ReadString(L"Number").has_value());

    // Stored without a terminating null: the text is still read whole.
    const wchar_t raw[] = {L'a', L'b', L'c'};
    // sizeof raw is 6 bytes: three wchar_t values and no null.
    ASSERT_EQ(::RegSetValueExW(key->get(), L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), sizeof raw),
              ERROR_SUCCESS);
    EXPECT_EQ(key->ReadString(L"Raw"), std::wstring(L"abc"));
}

} // namespace
