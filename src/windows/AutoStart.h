#pragma once

#include <optional>
#include <string>

class IUserSettings;

// The per-user Run key that starts programs at logon.
inline constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value name: the program file's name without its extension.
std::wstring RunEntryName(const std::wstring& programPath);

// The value data: the program file's full path in double quotes, nothing else.
std::wstring RunEntryData(const std::wstring& programPath);

enum class RunEntryChange
{
    None,
    Write,
    Delete,
};

// What bringing the entry in line with the setting takes. The stored text is
// compared exactly, case included: a moved program gets its entry rewritten.
RunEntryChange DecideRunEntryChange(bool enable, const std::optional<std::wstring>& stored,
                                    const std::wstring& data);

// Brings the Run value `valueName` in line with `enable`: written as `data` when it is
// missing or differs, deleted when auto start is off. A Run key that cannot be opened,
// or a registry call that fails, leaves everything as it was.
void UpdateRunEntry(bool enable, const std::wstring& valueName, const std::wstring& data);

// The same for this program: the value named after the program file, holding its
// quoted full path.
void UpdateRegistryForAutoStart(bool enable);

// False, with a log line, while the settings file could not be read: the auto-start
// switch then holds only its default, which must not reach the Run key.
bool ShouldUpdateRunEntry(IUserSettings& settings);
