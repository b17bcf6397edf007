#pragma once
// Text as a search compares it: what a user types finds a name whatever its case and its
// accents, in any script ("cafe" finds "Café", "E" finds "é", "ß" stays "ß").

#include <string>

namespace Forms {

// The text decomposed (é becomes e and a combining acute), stripped of its combining
// marks, with compatibility forms folded (full-width letters become plain ones) and
// lower-cased with the invariant culture's rules. An empty text stays empty.
std::wstring SearchKey(const std::wstring& text);

// True when `needle` (already a search key) occurs anywhere in the key of `name`; an empty
// needle is found everywhere.
bool SearchKeyContains(const std::wstring& nameKey, const std::wstring& needleKey);

} // namespace Forms
