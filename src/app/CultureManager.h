#pragma once
// The user's language and country, and the user-interface texts in that language.
// English is always loaded first; a resource for the user's language, then one for the
// language and country, replace the texts they hold, so a key missing from a more
// specific resource keeps its English text.

#include <windows.h>

#include <boost/function.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Forms {
class StringList;
}

class ICultureManager
{
public:
    virtual ~ICultureManager() = default;

    // Appends the base, base + "_" + language and base + "_" + culture name, most general
    // first; entries already in the list stay.
    virtual void GetResourceNames(const std::wstring& baseName, std::vector<std::wstring>& names) = 0;
    // ISO 639 name, for example "en" or "zh".
    virtual std::wstring GetLanguageName() = 0;
    // ISO 3166 name, for example "US" or "CN".
    virtual std::wstring GetCountryName() = 0;
    // Language + "_" + country, for example "zh_CN".
    virtual std::wstring GetCultureName() = 0;
    // The text stored for the key (exact, case-sensitive match). A key without a text
    // yields an empty text and gets an empty entry.
    virtual std::wstring GetText(const std::wstring& key) = 0;
    virtual std::wstring GetText(const wchar_t* key) = 0;
};

class CultureManager : public ICultureManager
{
public:
    CultureManager() = default;

    void GetResourceNames(const std::wstring& baseName, std::vector<std::wstring>& names) override;
    std::wstring GetLanguageName() override;
    std::wstring GetCountryName() override;
    std::wstring GetCultureName() override;
    std::wstring GetText(const std::wstring& key) override;
    std::wstring GetText(const wchar_t* key) override;

    // Reads the language and country names of a locale; by default the user's.
    void DetectCulture(LCID locale = LOCALE_USER_DEFAULT);
    // Stores the text under the key, replacing any text stored before.
    void SetText(const std::wstring& key, const std::wstring& text);

private:
    std::wstring mLanguage;
    std::wstring mCountry;
    std::map<std::wstring, std::wstring> mTexts;
};

// Stores every "key=text" line in the manager, in order. The key is everything before
// the first "=", the text everything after it (further "=" included); nothing is
// trimmed. Empty lines and lines without "=" are skipped.
void ApplyCultureText(CultureManager& manager, const Forms::StringList& lines);
// The same for a whole text, split at CR LF (a lone CR or LF also ends a line).
void ApplyCultureText(CultureManager& manager, const std::wstring& text);

// The whole of an RCDATA resource read as UTF-16LE text (a leading byte-order mark
// skipped); nothing when the module has no resource of that name.
std::optional<std::wstring> ReadTextResource(HMODULE module, const std::wstring& name);

// Gives the text of a named resource, or nothing when there is none.
using CultureTextSource = boost::function<std::optional<std::wstring>(const std::wstring& name)>;

// Loads the texts of every resource name the manager gives for `baseName`, most general
// first, so more specific resources override key by key. Missing names are skipped.
void LoadCultureTexts(CultureManager& manager, const std::wstring& baseName, const CultureTextSource& source);

// The same from the UTF-16LE RCDATA resources of a module (the program's own by default).
void LoadCultureTexts(CultureManager& manager, const std::wstring& baseName, HMODULE module = nullptr);
