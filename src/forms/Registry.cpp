/*
 * Wraps keys below HKEY_CURRENT_USER and the string values inside them. The static functions open,
 * create or delete a key by a path relative to HKEY_CURRENT_USER, and each strips leading
 * backslashes first. A RegistryKey is only made from a handle the system returned, and it holds
 * that handle in an owning wrapper. The value functions then act on that handle.
 */
#include "forms/Registry.h"

#include <climits>
#include <vector>

namespace Forms {

namespace {

// An empty path or one made only of backslashes gives an empty string. Callers must treat that as
// HKEY_CURRENT_USER itself.
std::wstring WithoutLeadingBackslash(const std::wstring& subKey)
{
    const auto first = subKey.find_first_not_of(L'\\');
    return first == std::wstring::npos ? std::wstring{} : subKey.substr(first);
}

} // namespace

std::optional<RegistryKey> RegistryKey::OpenCurrentUser(const std::wstring& subKey, REGSAM access)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, WithoutLeadingBackslash(subKey).c_str(), 0, access, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return RegistryKey(key);
}

std::optional<RegistryKey> RegistryKey::CreateCurrentUser(const std::wstring& subKey, REGSAM access)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, WithoutLeadingBackslash(subKey).c_str(), 0, nullptr,
                          REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return RegistryKey(key);
}

bool RegistryKey::DeleteCurrentUserTree(const std::wstring& subKey)
{
    const std::wstring relative = WithoutLeadingBackslash(subKey);
    if (relative.empty()) {
        // The empty relative path is rejected here because it would name HKEY_CURRENT_USER itself.
        return false; // never the whole of HKEY_CURRENT_USER
    }
    const LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, relative.c_str());
    // A tree that is already missing is not an error, so the key delete and the check that follow
    // still run.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    // Success means either the key delete worked or the key can no longer be opened, so a key
    // removed by the tree call still counts as gone.
    return ::RegDeleteKeyW(HKEY_CURRENT_USER, relative.c_str()) == ERROR_SUCCESS ||
           !OpenCurrentUser(relative, KEY_QUERY_VALUE);
}

bool RegistryKey::ValueExists(const std::wstring& name) const
{
    // All buffers are null, so this only asks whether a value of any type exists under that name.
    return ::RegQueryValueExW(mKey.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::optional<std::wstring> RegistryKey::ReadString(const std::wstring& name) const
{
    // The value may change between asking its size and reading it: retry a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (::RegQueryValueExW(mKey.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            return std::nullopt;
        }
        // The size is in bytes. One extra unit leaves room for a terminator the stored data may
        // lack. For example, 7 bytes gives 3 + 1 = 4 units, which is 8 bytes.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status = ::RegQueryValueExW(mKey.get(), name.c_str(), nullptr, &type,
                                                  reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        // ERROR_MORE_DATA means the value grew after the size query, so the loop asks again. After
        // four such attempts the result is nothing.
        if (status == ERROR_MORE_DATA) {
            continue;
        }
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return std::nullopt;
        }
        // The stored data need not end with a null character.
        std::wstring value(buffer.data(), bytes / sizeof(wchar_t));
        // Trailing nulls are trimmed. For example, stored "ab\0" is 6 bytes, which gives 3 units
        // and then "ab".
        while (!value.empty() && value.back() == L'\0') {
            value.pop_back();
        }
        return value;
    }
    return std::nullopt;
}

bool RegistryKey::WriteString(const std::wstring& name, const std::wstring& value)
{
    // The count includes the terminator, so "abc" is written as 8 bytes. The check against
    // UINT_MAX keeps the count within a DWORD.
    const std::size_t bytes = (value.size() + 1) * sizeof(wchar_t);
    if (bytes > static_cast<std::size_t>(UINT_MAX)) {
        return false;
    }
    return ::RegSetValueExW(mKey.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(const std::wstring& name)
{
    return ::RegDeleteValueW(mKey.get(), name.c_str()) == ERROR_SUCCESS;
}

} // namespace Forms
