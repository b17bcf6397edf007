/*
 * Turns a UTF-16 resource text into advertisement entries and loads it from the culture's
 * candidate resources. It also picks the daily entry, builds the page address with the version,
 * opens it, and fills the advertisement menu with one item per entry. The functions share no
 * state.
 */
#include "windows/AdItem.h"

#include "app/CultureManager.h"
#include "forms/Menus.h"
#include "forms/ResourceStream.h"
#include "toolkit/FileVersion.h"
#include "toolkit/Log.h"
#include "windows/SiteAddress.h"
#include "windows/WebPage.h"

#include <boost/bind/bind.hpp>

#include <cwctype>

namespace {
// "a\r\nb\n" gives "a" and "b": CR LF counts as one break, and a final break adds no empty line.
// Empty lines between breaks are kept, so entries keep their positions.
std::vector<std::wstring_view> SplitLines(std::wstring_view text)
{
    std::vector<std::wstring_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Only a CR directly followed by LF is merged; "\n\r" ends two lines.
        if (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

std::wstring ValueOf(std::wstring_view line)
{
    // Only the first "=" splits, so a value such as a query string may itself hold "=".
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos)
        return std::wstring();
    return std::wstring(line.substr(equals + 1));
}
} // namespace

AdItemList ParseLinkAds(std::wstring_view text)
{
    const std::vector<std::wstring_view> lines = SplitLines(text);
    AdItemList ads;
    std::size_t i = 0;
    for (; i + 2 < lines.size(); i += 3)
        ads.push_back(AdItem{ValueOf(lines[i]), ValueOf(lines[i + 1]), ValueOf(lines[i + 2])});
    if (i < lines.size())
        LOG_ERR("ParseLinkAds",
                L"Dropped an incomplete advertisement of " << (lines.size() - i) << L" line(s)");
    return ads;
}

std::optional<std::wstring> ReadLinkAdResource(HMODULE module, const std::wstring& name)
{
    return Forms::ResourceText(module, name, Forms::Encoding::Utf16LE);
}

bool LoadLinkAds(const std::vector<std::wstring>& candidates, const LinkAdSource& source, AdItemList& ads)
{
    bool found = false;
    for (const std::wstring& name : candidates) {
        // An empty source behaves as if no candidate exists.
        const std::optional<std::wstring> text = source ? source(name) : std::nullopt;
        if (!text)
            continue;
        // Each readable candidate replaces the list, which gives the header's rule that the last
        // one wins.
        ads = ParseLinkAds(*text);
        found = true;
    }
    return found;
}

bool LoadLinkAds(ICultureManager& culture, AdItemList& ads, HMODULE module)
{
    std::vector<std::wstring> candidates;
    culture.GetResourceNames(kLinkAdBaseName, candidates);
    return LoadLinkAds(candidates,
                       LinkAdSource(boost::bind(&ReadLinkAdResource, module, boost::placeholders::_1)), ads);
}

std::optional<std::size_t> SelectLinkAdIndex(long long n, std::size_t count)
{
    if (count == 0)
        return std::nullopt;
    const long long size = static_cast<long long>(count);
    // The C++ % operator keeps the sign of n, so n = -1 with three entries gives -1, and adding
    // the count turns it into 2.
    long long index = n % size;
    if (index < 0)
        index += size;
    return static_cast<std::size_t>(index);
}

std::wstring ExpandAdUrlTemplate(const std::wstring& urlTemplate)
{
    static constexpr std::wstring_view placeholder = L"{app}";
    std::wstring result;
    std::size_t i = 0;
    while (i < urlTemplate.size()) {
        // The length check comes before any character is read. Only the template side is lowered,
        // and the placeholder constant is already lower case.
        bool matches = i + placeholder.size() <= urlTemplate.size();
        for (std::size_t k = 0; matches && k < placeholder.size(); ++k)
            matches = std::towlower(urlTemplate[i + k]) == placeholder[k];
        if (matches) {
            result += kAdProductName;
            i += placeholder.size();
        } else {
            result += urlTemplate[i];
            ++i;
        }
    }
    return result;
}

std::wstring BuildAdUrl(const std::wstring& siteAddress, const std::wstring& urlTemplate,
                        const std::wstring& versionText)
{
    return JoinSiteUrl(siteAddress, ExpandAdUrlTemplate(urlTemplate)) + L"&v=" + versionText;
}

std::wstring ProgramVersionText()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    Orvel::Common::FileVersion version;
    Orvel::Common::WindowsFileVersionInfoReader reader;
    if (length == 0 || length >= MAX_PATH || !reader.Read(std::wstring(path, length), version))
        return L"0.0.0.0";
    return Orvel::Common::VersionToString(version);
}

void ShellOpenUrl(const std::wstring& url)
{
    OpenWebPage(url, WebPageAction::DefaultInNormalWindow);
}

bool OpenAdLink(const AdItemList& ads, int index, const std::wstring& siteAddress,
                const std::wstring& versionText, const UrlOpener& open)
{
    if (index < 0 || static_cast<std::size_t>(index) >= ads.size() || !open)
        return false;
    open(BuildAdUrl(siteAddress, ads[static_cast<std::size_t>(index)].Url, versionText));
    return true;
}

void BuildAdMenu(Forms::PopupMenu& menu, const AdItemList& ads,
                 const boost::function<void(int index)>& onClick)
{
    menu.Items().Clear();
    for (std::size_t i = 0; i < ads.size(); ++i) {
        std::wstring caption;
        for (wchar_t c : ads[i].Text) {
            caption += c;
            // Menus treat "&" as an accelerator mark, so each one is doubled to show it literally.
            if (c == L'&')
                caption += L'&';
        }
        // The lambda copies `onClick`, so the menu items keep working after the caller's function
        // object is gone; the index comes from the clicked item's Tag.
        Forms::MenuItem& item = menu.Items().Add(caption, [onClick](Forms::MenuItem& sender) {
            if (onClick)
                onClick(static_cast<int>(sender.Tag));
        });
        item.Tag = static_cast<std::intptr_t>(i);
    }
}
