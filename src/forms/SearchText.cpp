#include "forms/SearchText.h"

#include <windows.h>

#include <climits>

namespace Forms {

namespace {

// Compatibility decomposition: accents split off and full-width or ligature forms
// turned into their plain letters; the input as it is when the system cannot.
std::wstring Decomposed(const std::wstring& text)
{
    if (text.size() > static_cast<std::size_t>(INT_MAX / 4))
        return text;
    const int length = static_cast<int>(text.size());
    int size = ::NormalizeString(NormalizationKD, text.data(), length, nullptr, 0);
    for (int attempt = 0; attempt < 3 && size > 0; ++attempt) {
        std::wstring out(static_cast<std::size_t>(size), L'\0');
        const int written = ::NormalizeString(NormalizationKD, text.data(), length, out.data(), size);
        if (written > 0) {
            out.resize(static_cast<std::size_t>(written));
            return out;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        size = -written; // the system's new estimate
    }
    return text;
}

bool IsCombiningMark(wchar_t c)
{
    WORD type = 0;
    return ::GetStringTypeW(CT_CTYPE3, &c, 1, &type) && (type & C3_NONSPACING) != 0 && (type & C3_ALPHA) == 0;
}

} // namespace

std::wstring SearchKey(const std::wstring& text)
{
    if (text.empty())
        return text;
    std::wstring key;
    for (wchar_t c : Decomposed(text)) {
        if (!IsCombiningMark(c))
            key.push_back(c);
    }
    if (key.empty())
        return key;
    const int length = static_cast<int>(key.size());
    // Lower-casing maps one UTF-16 unit to one, so the length stays.
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, key.data(), length, key.data(), length, nullptr,
                    nullptr, 0);
    return key;
}

bool SearchKeyContains(const std::wstring& nameKey, const std::wstring& needleKey)
{
    return nameKey.find(needleKey) != std::wstring::npos;
}

} // namespace Forms
