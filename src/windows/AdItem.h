#pragma once
// The advertisement list: entries read from a text resource chosen by the user's
// culture, shown in the panel's link label (one a day) and in its advertisement menu,
// each opening a page of the maker's site in the browser.

#include <windows.h>

#include <boost/function.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ICultureManager;

namespace Forms {
class PopupMenu;
}

struct AdItem
{
    std::wstring Text;    // menu and link label caption
    std::wstring Tooltip; // link label hint
    std::wstring Url;     // page path below the site address; "{App}" stands for the product
};

using AdItemList = std::vector<AdItem>;

inline constexpr wchar_t kLinkAdBaseName[] = L"LinkAd";
inline constexpr wchar_t kAdProductName[] = L"Pellora";

// The entries of an advertisement text: lines separated by CR LF (a lone CR or LF also
// ends a line), every three lines one entry (text, tooltip, page path) taken by position.
// Each value is everything after the line's first "=" (the name before it is not
// checked; a line without "=" gives an empty value). Lines left over after the last
// whole entry are dropped with a log line, so no entry is made of half an entry.
AdItemList ParseLinkAds(std::wstring_view text);

// The text of an RCDATA resource of a module (null: the program) read as UTF-16LE,
// a leading byte-order mark skipped; nothing when the module has no such resource.
std::optional<std::wstring> ReadLinkAdResource(HMODULE module, const std::wstring& name);

using LinkAdSource = boost::function<std::optional<std::wstring>(const std::wstring& name)>;

// Tries the candidate names in order; every one the source knows replaces the list, so
// the last that exists wins. False, with the list untouched, when none exists.
bool LoadLinkAds(const std::vector<std::wstring>& candidates, const LinkAdSource& source, AdItemList& ads);

// The same with the culture's candidates for "LinkAd" ("LinkAd", "LinkAd_" + language,
// "LinkAd_" + language + "_" + country) read from the module's resources.
bool LoadLinkAds(ICultureManager& culture, AdItemList& ads, HMODULE module = nullptr);

// The entry to show for a number (the day serial, for the daily choice): n modulo the
// count, kept in 0..count-1 for negative n too; nothing for an empty list.
std::optional<std::size_t> SelectLinkAdIndex(long long n, std::size_t count);

// The page path with every "{App}", in any letter case, replaced by the product name.
std::wstring ExpandAdUrlTemplate(const std::wstring& urlTemplate);

// Site address + expanded page path + "&v=" + version text.
std::wstring BuildAdUrl(const std::wstring& siteAddress, const std::wstring& urlTemplate,
                        const std::wstring& versionText);

// The program file's version as four dotted numbers; "0.0.0.0" when it has none.
std::wstring ProgramVersionText();

using UrlOpener = boost::function<void(const std::wstring& url)>;

// Opens an advertised page: OpenWebPage with the shell's default action in a normal window
// (WebPage.h), so only a web address is ever opened.
void ShellOpenUrl(const std::wstring& url);

// Opens entry `index` through `open`. False, opening nothing, when the index is not an
// entry of the list (an empty list included) or `open` is empty.
bool OpenAdLink(const AdItemList& ads, int index, const std::wstring& siteAddress,
                const std::wstring& versionText, const UrlOpener& open);

// Fills the advertisement menu: one item per entry in list order, captioned with its
// text ("&" shown as itself, not as an accelerator mark), its Tag the entry's index, and
// a click calling `onClick` with that index. Items the menu held before are removed, so
// the menu always shows exactly the list; an empty list leaves it empty.
void BuildAdMenu(Forms::PopupMenu& menu, const AdItemList& ads,
                 const boost::function<void(int index)>& onClick);
