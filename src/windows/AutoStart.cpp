/*
 * Keeps the current user's Run entry for this program in line with the auto-start choice. The
 * value name comes from the program's file name, and the data is its quoted full path. The entry
 * is written only when missing or different, deleted only when present, and left alone while the
 * settings file cannot be read.
 */
#include "windows/AutoStart.h"

#include "app/UserSettings.h"
#include "forms/Registry.h"
#include "toolkit/Log.h"

#include <windows.h>

std::wstring RunEntryName(const std::wstring& programPath)
{
    // "C:\\Apps\\Tool.exe" gives "Tool". A leading dot, as in ".tool", is not treated as an
    // extension.
    const auto slash = programPath.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? programPath : programPath.substr(slash + 1);
    const auto dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::wstring RunEntryData(const std::wstring& programPath)
{
    // The quotes keep a path containing spaces together as one program name when Windows runs the
    // entry.
    return L"\"" + programPath + L"\"";
}

RunEntryChange DecideRunEntryChange(bool enable, const std::optional<std::wstring>& stored,
                                    const std::wstring& data)
{
    if (enable)
        return stored && *stored == data ? RunEntryChange::None : RunEntryChange::Write;
    return stored ? RunEntryChange::Delete : RunEntryChange::None;
}

void UpdateRunEntry(bool enable, const std::wstring& valueName, const std::wstring& data)
{
    auto key = Forms::RegistryKey::OpenCurrentUser(kRunKeyPath, KEY_QUERY_VALUE | KEY_SET_VALUE);
    if (!key) {
        LOG_ERR("UpdateRunEntry", L"Run key cannot be opened");
        return;
    }
    std::optional<std::wstring> stored;
    // A missing value stays nullopt, which tells "no entry" apart from an entry holding empty
    // text.
    if (key->ValueExists(valueName)) {
        // A value of another type reads as empty text, which never equals the quoted path.
        stored = key->ReadString(valueName).value_or(std::wstring());
    }
    switch (DecideRunEntryChange(enable, stored, data)) {
    case RunEntryChange::Write:
        if (key->WriteString(valueName, data))
            LOG_INF("UpdateRunEntry", L"Run entry " << valueName << L" = " << data);
        else
            LOG_ERR("UpdateRunEntry", L"Run entry " << valueName << L" cannot be written");
        break;
    case RunEntryChange::Delete:
        if (key->DeleteValue(valueName))
            LOG_INF("UpdateRunEntry", L"Run entry " << valueName << L" removed");
        else
            LOG_ERR("UpdateRunEntry", L"Run entry " << valueName << L" cannot be removed");
        break;
    case RunEntryChange::None:
        break;
    }
}

void UpdateRegistryForAutoStart(bool enable)
{
    // Long paths need more than MAX_PATH: grow until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW returns the buffer size when it truncates, so only a length below the
        // size is the whole path. Each retry doubles the buffer: 260, then 520, and so on.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            LOG_ERR("UpdateRegistryForAutoStart", L"program path unknown");
            return;
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    UpdateRunEntry(enable, RunEntryName(path), RunEntryData(path));
}

bool ShouldUpdateRunEntry(IUserSettings& settings)
{
    // A settings file that could not be read gives no real choice, so the entry is neither written
    // nor removed.
    if (!settings.IsSettingsFileUnreadable())
        return true;
    LOG_INF("UpdateRunEntry", L"Run entry left as it is: the settings file could not be read");
    return false;
}
