/*
 * Reads the indexes of a numbered INI list and compares names case-blind: NameSet stores only the
 * keys made by Forms::CaseBlindKey, so the spelling a name was inserted with is not kept.
 */
#include "model/IniList.h"

#include <windows.h>

#include <algorithm>

std::vector<int> ReadListIndexes(const Forms::IniFile& ini, const std::wstring& section, int count)
{
    std::vector<int> indexes;
    if (count <= 0) {
        return indexes;
    }
    for (const std::wstring& key : ini.ReadSection(section)) {
        // Only the plain decimal form is looked up by index ("01" or "+1" is not key 1).
        if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == L'0')) {
            continue;
        }
        if (!std::all_of(key.begin(), key.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
            continue;
        }
        // At most ten digits fit in long long; the test against count then keeps the value inside
        // int.
        const long long value = std::stoll(key);
        if (value < count) {
            indexes.push_back(static_cast<int>(value));
        }
    }
    // Sorted and made unique, so indexes come out ascending even when the file lists keys out of
    // order or twice.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

std::wstring ListKey(int index)
{
    return std::to_wstring(index);
}

bool NameSet::Insert(const std::wstring& name)
{
    return mKeys.insert(Forms::CaseBlindKey(name)).second;
}

bool NameSet::Contains(const std::wstring& name) const
{
    return mKeys.count(Forms::CaseBlindKey(name)) != 0;
}

void NameSet::Erase(const std::wstring& name)
{
    mKeys.erase(Forms::CaseBlindKey(name));
}

bool IsAsciiName(const std::wstring& name)
{
    return std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; });
}
