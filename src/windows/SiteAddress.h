#pragma once
// The maker's web site address: a default fixed at build time that Settings.ini may
// override with the key SiteAddress of the section [App]. The update check, the product
// page and the advertisement pages are all built on it. Beside it the support e-mail
// address, read the same way from the key SupportAddress; none is shown until one is set.

#include <string>

inline constexpr wchar_t kSiteAddressSection[] = L"App";
inline constexpr wchar_t kSiteAddressKey[] = L"SiteAddress";
inline constexpr wchar_t kSupportAddressKey[] = L"SupportAddress";

// Build with -DPELLORA_SITE_ADDRESS=L\"https://...\" to ship another default. The
// reserved example domain stands in until the product has a real site.
#ifdef PELLORA_SITE_ADDRESS
inline constexpr wchar_t kDefaultSiteAddress[] = PELLORA_SITE_ADDRESS;
#else
inline constexpr wchar_t kDefaultSiteAddress[] = L"https://www.example.com/";
#endif

// Build with -DPELLORA_SUPPORT_ADDRESS=L\"help@...\" to ship a support address. Empty:
// the About page shows none until Settings.ini names one.
#ifdef PELLORA_SUPPORT_ADDRESS
inline constexpr wchar_t kDefaultSupportAddress[] = PELLORA_SUPPORT_ADDRESS;
#else
inline constexpr wchar_t kDefaultSupportAddress[] = L"";
#endif

// True for an address the shell may be given: "http://" or "https://" (any case), a host
// of letters, digits, dots and hyphens with an optional numeric port, and an optional
// path of printable ASCII without spaces, quotes, backslashes, "?" or "#". Anything else
// could make the shell's "open" action start a program or a file.
bool IsValidSiteAddress(const std::wstring& address);

// True for an address on a domain reserved for examples (example.com, .net and .org with
// their subdomains, and the .example top-level domain), or one that is no web address at
// all: nothing at such an address belongs to the product, so nothing may send a user
// there. The update check and the items that open the site stay off while it is in use.
bool IsPlaceholderSiteAddress(const std::wstring& address);

// The address to use for a setting's text: the text without surrounding white space when
// it is a valid address, with a "/" added when it lacks one; an empty text silently, and
// an invalid one with a log line, give the build's default.
std::wstring SiteAddressFromSetting(const std::wstring& settingText);

// The address Settings.ini in the data folder names (SiteAddressFromSetting of its [App]
// SiteAddress): the build's default when the file, the key or the folder is missing or
// the value is not a web address.
std::wstring ReadSiteAddress(const std::wstring& dataFolder);

// The site address followed by a page path, with exactly one "/" between them whether the
// address ends in one, the path starts with one, both or neither.
std::wstring JoinSiteUrl(const std::wstring& siteAddress, const std::wstring& path);

// True for a plain e-mail address: a local part of ASCII letters, digits and ". _ % + -"
// (no dot first, last or twice in a row), one "@", and a domain of at least two labels
// of letters, digits and hyphens (none starting or ending with a hyphen); 254 characters
// at most. Addresses on a domain reserved for examples are no one's, and are refused too.
bool IsValidSupportAddress(const std::wstring& address);

// The support address for a setting's text: the text without surrounding white space when
// it is a valid address; an empty text silently, and an invalid one with a log line, give
// the build's default (which may be empty: no support address).
std::wstring SupportAddressFromSetting(const std::wstring& settingText);

// The support address Settings.ini in the data folder names (SupportAddressFromSetting of
// its [App] SupportAddress): the build's default when the file or the key is missing.
std::wstring ReadSupportAddress(const std::wstring& dataFolder);
