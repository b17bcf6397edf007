#pragma once
// Keys of the current user's registry (HKEY_CURRENT_USER): open without creating, test,
// read, write and delete string values.

#include "toolkit/Handles.h"

#include <windows.h>

#include <optional>
#include <string>

namespace Forms {

class RegistryKey
{
public:
    // Opens an existing key below HKEY_CURRENT_USER; nothing when it does not exist or
    // cannot be opened with that access. Leading backslashes of `subKey` are ignored, so
    // "\Software\..." and "Software\..." name the same key.
    static std::optional<RegistryKey> OpenCurrentUser(const std::wstring& subKey,
                                                      REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE);
    // Opens the key, creating it and its missing parents.
    static std::optional<RegistryKey> CreateCurrentUser(const std::wstring& subKey,
                                                        REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE);
    // Removes a key below HKEY_CURRENT_USER with all its sub-keys and values; true when
    // it is gone afterwards (also when it never existed).
    static bool DeleteCurrentUserTree(const std::wstring& subKey);

    bool ValueExists(const std::wstring& name) const;
    // A REG_SZ or REG_EXPAND_SZ value (not expanded); nothing when it is missing or of
    // another type.
    std::optional<std::wstring> ReadString(const std::wstring& name) const;
    // Writes a REG_SZ value; false when the registry refused.
    bool WriteString(const std::wstring& name, const std::wstring& value);
    // False when the value could not be deleted (a missing value included).
    bool DeleteValue(const std::wstring& name);

    HKEY get() const { return mKey.get(); }

private:
    explicit RegistryKey(HKEY key)
        : mKey(key)
    {}
    Orvel::Common::UniqueHkey mKey;
};

} // namespace Forms
