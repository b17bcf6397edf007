#include "app/CultureManager.h"

#include "forms/Encoding.h"

#include <boost/bind/bind.hpp>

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
    return mTexts[key];
}

std::wstring CultureManager::GetText(const wchar_t* key)
{
    return GetText(std::wstring(key != nullptr ? key : L""));
}

namespace {

std::wstring LocaleName(LCID locale, LCTYPE type)
{
    wchar_t buffer[255] = {};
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

void ApplyCultureText(CultureManager& manager, std::wstring_view text)
{
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos)
            end = text.size();
        const std::wstring_view line = text.substr(start, end - start);
        const std::size_t equals = line.find(L'=');
        if (equals != std::wstring_view::npos)
            manager.SetText(std::wstring(line.substr(0, equals)), std::wstring(line.substr(equals + 1)));

        start = end;
        if (start < text.size() && text[start] == L'\r')
            ++start;
        if (start < text.size() && text[start] == L'\n')
            ++start;
    }
}

std::optional<std::wstring> ReadTextResource(HMODULE module, const std::wstring& name)
{
    HRSRC info = FindResourceW(module, name.c_str(), RT_RCDATA);
    if (info == nullptr)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, info);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr)
        return std::nullopt;
    const DWORD size = SizeofResource(module, info);
    return Forms::DecodeText(static_cast<const std::uint8_t*>(data), size, Forms::Encoding::Utf16LE);
}

void LoadCultureTexts(CultureManager& manager, const std::wstring& baseName, const CultureTextSource& source)
{
    std::vector<std::wstring> names;
    manager.GetResourceNames(baseName, names);
    for (const std::wstring& name : names)
    {
        if (const std::optional<std::wstring> text = source(name))
            ApplyCultureText(manager, *text);
    }
}

void LoadCultureTexts(CultureManager& manager, const std::wstring& baseName, HMODULE module)
{
    if (module == nullptr)
        module = GetModuleHandleW(nullptr);
    LoadCultureTexts(manager, baseName, CultureTextSource(boost::bind(&ReadTextResource, module, boost::placeholders::_1)));
}
