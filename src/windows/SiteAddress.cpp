/*
 * Validates and reads the site and support addresses. Hand-written character checks decide whether
 * a string is a plain web address or a plain e-mail address, and a host test against the reserved
 * example domains marks placeholders. The Setting functions trim the text, fall back to the
 * build's default when it fails, and normalise it. The Read functions open Settings.ini in the
 * data folder and pass its [App] value through them, and JoinSiteUrl builds page addresses on the
 * result.
 */
#include "windows/SiteAddress.h"

#include <algorithm>

#include "forms/IniFile.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <cwctype>

namespace {
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

bool IsAsciiAlnum(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

bool IsValidHost(const std::wstring& host)
{
    // Everything after the first colon counts as the port, so a second colon falls into the port
    // and fails the digit check. "a.b:" fails on its empty port, and "a.b:123456" fails on its six
    // digits.
    const std::size_t colon = host.find(L':');
    const std::wstring name = host.substr(0, colon);
    if (name.empty() || name.front() == L'.' || name.front() == L'-' || name.back() == L'.' ||
        name.back() == L'-')
        return false;
    for (wchar_t c : name) {
        if (!IsAsciiAlnum(c) && c != L'.' && c != L'-')
            return false;
    }
    if (colon == std::wstring::npos)
        return true;
    const std::wstring port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5)
        return false;
    for (wchar_t c : port) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return true;
}

bool IsValidPathChar(wchar_t c)
{
    // Rejects control characters, space, DEL and everything beyond ASCII. A non-ASCII path has to
    // arrive percent-encoded, since '%' passes.
    if (c <= 0x20 || c >= 0x7F)
        return false;
    switch (c) {
    case L'"':
    case L'\'':
    case L'<':
    case L'>':
    case L'\\':
    case L'^':
    case L'`':
    case L'{':
    case L'|':
    case L'}':
    case L'?':
    case L'#':
        return false;
    default:
        return true;
    }
}

std::wstring Trim(const std::wstring& text)
{
    // Only space, tab, CR and LF count as white space. A text made of nothing else gives an empty
    // string.
    const std::size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return std::wstring();
    const std::size_t last = text.find_last_not_of(L" \t\r\n");
    return text.substr(first, last - first + 1);
}
} // namespace

bool IsValidSiteAddress(const std::wstring& address)
{
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(address, L"https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(address, L"http://"))
        schemeLength = 7;
    else
        return false;

    // The host ends at the first '/' after the scheme. With no slash, the whole rest is the host
    // and no path is checked.
    const std::size_t slash = address.find(L'/', schemeLength);
    const std::wstring host =
        address.substr(schemeLength, slash == std::wstring::npos ? std::wstring::npos : slash - schemeLength);
    if (!IsValidHost(host))
        return false;
    if (slash == std::wstring::npos)
        return true;
    // The check starts at the slash itself, which passes, and runs to the end of the address.
    for (std::size_t i = slash; i < address.size(); ++i) {
        if (!IsValidPathChar(address[i]))
            return false;
    }
    return true;
}

namespace {
// Whether the host lies on a domain reserved for examples.
bool IsExampleHost(std::wstring host)
{
    std::transform(host.begin(), host.end(), host.begin(), [](wchar_t c) {
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    });
    while (!host.empty() && host.back() == L'.')
        host.pop_back();
    const auto isOrEndsWith = [&host](const std::wstring& domain) {
        return host == domain || (host.size() > domain.size() &&
                                  host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                                  host[host.size() - domain.size() - 1] == L'.');
    };
    return isOrEndsWith(L"example.com") || isOrEndsWith(L"example.net") || isOrEndsWith(L"example.org") ||
           isOrEndsWith(L"example");
}

bool IsValidLocalPart(const std::wstring& local)
{
    if (local.empty() || local.size() > 64 || local.front() == L'.' || local.back() == L'.' ||
        local.find(L"..") != std::wstring::npos)
        return false;
    return std::all_of(local.begin(), local.end(), [](wchar_t c) {
        return IsAsciiAlnum(c) || c == L'.' || c == L'_' || c == L'%' || c == L'+' || c == L'-';
    });
}

bool IsValidMailDomain(const std::wstring& domain)
{
    if (domain.empty() || domain.find(L'.') == std::wstring::npos)
        return false;
    std::size_t start = 0;
    // Walks label by label, and the loop ends once start passes the size after the last label. A
    // leading, trailing or doubled dot yields an empty label, so "mail..org" and "mail.org." both
    // fail.
    while (start <= domain.size()) {
        std::size_t end = domain.find(L'.', start);
        if (end == std::wstring::npos)
            end = domain.size();
        const std::wstring label = domain.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == L'-' || label.back() == L'-')
            return false;
        if (!std::all_of(label.begin(), label.end(), [](wchar_t c) { return IsAsciiAlnum(c) || c == L'-'; }))
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

bool IsPlaceholderSiteAddress(const std::wstring& address)
{
    // Anything that is not a valid web address counts as a placeholder too, just like an address
    // on an example domain.
    if (!IsValidSiteAddress(address))
        return true;
    const std::size_t start = address.find(L"://") + 3;
    return IsExampleHost(address.substr(start, address.find_first_of(L"/:", start) - start));
}

bool IsValidSupportAddress(const std::wstring& address)
{
    const std::size_t at = address.find(L'@');
    // Any second '@' is refused, so splitting at `at` leaves none in the domain. The 254-character
    // limit applies to the untrimmed argument.
    if (address.size() > 254 || at == std::wstring::npos || address.find(L'@', at + 1) != std::wstring::npos)
        return false;
    const std::wstring domain = address.substr(at + 1);
    return IsValidLocalPart(address.substr(0, at)) && IsValidMailDomain(domain) && !IsExampleHost(domain);
}

std::wstring SupportAddressFromSetting(const std::wstring& settingText)
{
    const std::wstring address = Trim(settingText);
    if (address.empty())
        return kDefaultSupportAddress;
    if (!IsValidSupportAddress(address)) {
        LOG_ERR("SupportAddressFromSetting", L"Not a plain e-mail address, ignored: " << address);
        return kDefaultSupportAddress;
    }
    return address;
}

std::wstring ReadSupportAddress(const std::wstring& dataFolder)
{
    const Forms::IniFile ini(Orvel::Common::JoinPath(dataFolder, L"Settings.ini"));
    return SupportAddressFromSetting(ini.ReadString(kSiteAddressSection, kSupportAddressKey, L""));
}

std::wstring SiteAddressFromSetting(const std::wstring& settingText)
{
    std::wstring address = Trim(settingText);
    if (address.empty())
        return kDefaultSiteAddress;
    if (!IsValidSiteAddress(address)) {
        LOG_ERR("SiteAddressFromSetting",
                L"Not a web site address, using " << kDefaultSiteAddress << L": " << address);
        return kDefaultSiteAddress;
    }
    if (address.back() != L'/')
        address += L'/';
    return address;
}

std::wstring ReadSiteAddress(const std::wstring& dataFolder)
{
    const Forms::IniFile ini(Orvel::Common::JoinPath(dataFolder, L"Settings.ini"));
    return SiteAddressFromSetting(ini.ReadString(kSiteAddressSection, kSiteAddressKey, L""));
}

std::wstring JoinSiteUrl(const std::wstring& siteAddress, const std::wstring& path)
{
    std::wstring url = siteAddress;
    while (!url.empty() && url.back() == L'/')
        url.pop_back();
    std::size_t start = 0;
    while (start < path.size() && path[start] == L'/')
        ++start;
    url += L'/';
    url.append(path, start, std::wstring::npos);
    return url;
}
