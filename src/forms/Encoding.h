#pragma once
// Text encodings of files and resources, and conversions to and from UTF-16.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Forms {

enum class Encoding
{
    Ansi, // the system's ANSI code page
    Utf8,
    Utf16LE,
};

// UTF-8 to UTF-16. Invalid sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// ANSI code page to UTF-16.
std::wstring AnsiToWide(std::string_view text);
// True when the bytes are well-formed UTF-8 (pure ASCII included): no stray or missing
// continuation byte, no overlong form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Decodes bytes in the given encoding; a byte-order mark of that encoding is skipped.
// An odd trailing byte of UTF-16 is dropped.
std::wstring DecodeText(const std::uint8_t* data, std::size_t size, Encoding encoding);

// Decodes bytes whose encoding is not known. A UTF-16LE byte-order mark means UTF-16LE.
// Otherwise (a UTF-8 byte-order mark is skipped) the text is decoded line by line: a line
// that is well-formed UTF-8 reads as UTF-8, any other as ANSI. A file written as UTF-8 and
// then given one line by an ANSI editor thus keeps its UTF-8 lines; the line breaks
// themselves are kept as they are.
std::wstring DecodeTextDetect(const std::uint8_t* data, std::size_t size);

// The blanks the INI layer drops around keys and unquoted values.
inline constexpr const wchar_t* kBlanks = L" \t\f\v";

// The text without blanks at either end.
std::wstring TrimBlanks(const std::wstring& text);

// A key under which names that differ only in case are equal: the invariant upper case,
// as the file system's case-blind comparison uses. Plain ASCII needs no call to the system.
std::wstring CaseBlindKey(const std::wstring& name);

} // namespace Forms
