/*
 * Keeps the detected language and country and a key-to-text map, and fills that map from text
 * resources named after the culture. LoadCultureTexts asks GetResourceNames for the base, language
 * and culture names in that order. For each resource found, it splits the text into lines and
 * stores every key=text pair, so later resources overwrite earlier ones key by key. DetectCulture
 * must run first: with empty names, a base "Texts" yields "Texts", "Texts_" and "Texts__".
 */
#include "app/CultureManager.h"

#include "forms/Encoding.h"
#include "forms/ResourceStream.h"
#include "forms/StringList.h"

#include <cstdint>

void CultureManager::GetResourceNames(const std::wstring& baseName, std::vector<std::wstring>& names)
{
    names.push_back(baseName);
    names.push_back(baseName + L"_" + GetLanguageName());
    names.push_back(baseName + L"_" + GetCultureName());
}

std::wstring CultureManager::GetLanguageName()
{
    return mLanguage;
}

std::wstring CultureManager::GetCountryName()
{
    return mCountry;
}

std::wstring CultureManager::GetCultureName()
{
    return mLanguage + L"_" + mCountry;
}

std::wstring CultureManager::GetText(const std::wstring& key)
{
    // operator[] inserts an empty entry for an unknown key, so every lookup can grow the map.
    return mTexts[key];
}

std::wstring CultureManager::GetText(const wchar_t* key)
{
    // A null pointer is looked up as the empty key.
    return GetText(std::wstring(key != nullptr ? key : L""));
}

namespace {

std::wstring LocaleName(LCID locale, LCTYPE type)
{
    wchar_t buffer[255] = {};
    // A zero return means the locale data could not be read, and the name is then empty.
    if (GetLocaleInfoW(locale, type, buffer, 255) == 0)
        return std::wstring();
    return std::wstring(buffer);
}

} // namespace

void CultureManager::DetectCulture(LCID locale)
{
    mLanguage = LocaleName(locale, LOCALE_SISO639LANGNAME);
    mCountry = LocaleName(locale, LOCALE_SISO3166CTRYNAME);
}

void CultureManager::SetText(const std::wstring& key, const std::wstring& text)
{
    mTexts[key] = text;
}

void ApplyCultureText(CultureManager& manager, const Forms::StringList& lines)
{
    for (int i = 0; i < lines.Count(); ++i) {
        // Lines without "=" are filtered here, before Names and ValueFromIndex split the line.
        if (lines.Strings(i).find(L'=') != std::wstring::npos)
            manager.SetText(lines.Names(i), lines.ValueFromIndex(i));
    }
}

void ApplyCultureText(CultureManager& manager, const std::wstring& text)
{
    Forms::StringList lines;
    lines.SetText(text);
    ApplyCultureText(manager, lines);
}

std::optional<std::wstring> ReadTextResource(HMODULE module, const std::wstring& name)
{
    return Forms::ResourceText(module, name, Forms::Encoding::Utf16LE);
}

void LoadCultureTexts(CultureManager& manager, const std::wstring& baseName, const CultureTextSource& source)
{
    std::vector<std::wstring> names;
    manager.GetResourceNames(baseName, names);
    for (const std::wstring& name : names) {
        // A name without text is skipped, and the more specific names after it are still tried.
        if (const std::optional<std::wstring> text = source(name))
            ApplyCultureText(manager, *text);
    }
}

void LoadCultureTexts(CultureManager& manager, const std::wstring& baseName, HMODULE module)
{
    std::vector<std::wstring> names;
    manager.GetResourceNames(baseName, names);
    for (const std::wstring& name : names) {
        Forms::StringList lines;
        // A false return means no such resource, and that name is skipped.
        if (Forms::LoadStringListFromResource(module, name, Forms::Encoding::Utf16LE, lines))
            ApplyCultureText(manager, lines);
    }
}
