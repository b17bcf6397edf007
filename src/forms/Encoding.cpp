/*
 * Converts between byte encodings and UTF-16. The converters ask the system twice: once for the
 * needed length, then to fill a buffer of that size. DecodeText decodes in a given encoding.
 * DecodeTextDetect chooses by byte-order mark and by this file's own UTF-8 check, falling back to
 * the ANSI page one line at a time. TrimBlanks and CaseBlindKey normalise names: CaseBlindKey
 * folds ASCII by hand and sends anything else to the system.
 */
#include "forms/Encoding.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace Forms {

namespace {

std::wstring MultiByteToWide(UINT codePage, DWORD flags, std::string_view text)
{
    // The converter takes an int length, so input longer than INT_MAX yields an empty string, just
    // as empty input and a failed sizing call do.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // The length passed excludes any terminator, so the result holds exactly the converted units
    // with no trailing NUL.
    const int needed = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), length, result.data(), needed);
    return result;
}

} // namespace

std::wstring Utf8ToWide(std::string_view text)
{
    return MultiByteToWide(CP_UTF8, 0, text);
}

std::wstring AnsiToWide(std::string_view text)
{
    return MultiByteToWide(CP_ACP, 0, text);
}

bool IsValidUtf8(std::string_view text)
{
    // The well-formed byte sequences of the Unicode standard; checked here rather than by
    // the system's converter, whose strictness differs between versions.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The low and high bounds apply to the second byte only; every later byte must lie in 0x80
        // to 0xBF. For example, E0 followed by 9F would encode a value below U+0800 and is
        // rejected.
        unsigned char low = 0x80; // the range of the second byte
        unsigned char high = 0xBF;
        // C0 and C1 could only start overlong forms, and F5 or higher would lie past U+10FFFF.
        // Those leads, like a bare continuation byte, reach the return false below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                low = 0xA0; // no overlong form
            } else if (lead == 0xED) {
                high = 0x9F; // no surrogate
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F; // nothing above U+10FFFF
            }
        } else {
            return false;
        }
        // Confirms the whole sequence fits in the buffer before any byte after the lead is read.
        if (size - i < length || p[i + 1] < low || p[i + 1] > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::string WideToUtf8(std::wstring_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string result(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), needed, nullptr, nullptr);
    return result;
}

std::wstring DecodeText(const std::uint8_t* data, std::size_t size, Encoding encoding)
{
    if (data == nullptr || size == 0) {
        return {};
    }
    switch (encoding) {
    case Encoding::Utf16LE: {
        std::size_t start = 0;
        // Example: FF FE 41 00 42 skips the mark, decodes 41 00 as "A", and drops the odd trailing
        // 42.
        if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
            start = 2;
        }
        std::wstring result;
        result.reserve((size - start) / 2);
        for (std::size_t i = start; i + 1 < size; i += 2) {
            // Little-endian order puts the low byte first, so 41 00 gives U+0041.
            result.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
        }
        return result;
    }
    case Encoding::Utf8: {
        std::size_t start = 0;
        if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
            start = 3;
        }
        return Utf8ToWide({reinterpret_cast<const char*>(data) + start, size - start});
    }
    // Ansi, like any value outside the enum, leaves the switch and is decoded with the ANSI page.
    case Encoding::Ansi:
        break;
    }
    return AnsiToWide({reinterpret_cast<const char*>(data), size});
}

std::wstring TrimBlanks(const std::wstring& text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::wstring::npos) {
        return {};
    }
    // A found first character means find_last_not_of finds one too, so the length is at least 1.
    // Example: "  ab\t" gives first 2, last 3, so substr(2, 2) is "ab".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::wstring CaseBlindKey(const std::wstring& name)
{
    std::wstring folded = name;
    bool wide = false;
    for (wchar_t& c : folded) {
        if (c >= L'a' && c <= L'z') {
            // ASCII letters are folded here directly; only a unit at 0x80 or above sets the flag
            // that triggers the system call.
            c = static_cast<wchar_t>(c - L'a' + L'A');
        } else if (c >= 0x80) {
            wide = true;
        }
    }
    // The system call writes into the same buffer it reads. Text longer than INT_MAX keeps only
    // the ASCII folding.
    if (wide && folded.size() <= static_cast<std::size_t>(INT_MAX)) {
        const int length = static_cast<int>(folded.size());
        // Upper-casing maps one UTF-16 unit to one, so the length stays.
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, folded.data(), length, folded.data(), length,
                        nullptr, nullptr, 0);
    }
    return folded;
}

std::wstring DecodeTextDetect(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size == 0) {
        return {};
    }
    // The UTF-16 mark is tested first, and the whole buffer, mark included, goes to DecodeText,
    // which skips the mark itself.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        return DecodeText(data, size, Encoding::Utf16LE);
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        text.remove_prefix(3);
    }
    // When the whole text is well-formed, it is converted in one call; the text is split into
    // lines only otherwise.
    if (IsValidUtf8(text)) {
        return Utf8ToWide(text);
    }
    // CR and LF are never part of a multi-byte character, neither in UTF-8 nor in the ANSI
    // code pages (their trail bytes start at 0x40), so the bytes can be split there.
    std::wstring result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        // Example: a line holding C3 A9 is valid UTF-8 and gives "é", while a line holding only E9
        // is decoded with the ANSI page.
        result += IsValidUtf8(line) ? Utf8ToWide(line) : AnsiToWide(line);
        // The breaks themselves, however many, as they are.
        const std::size_t next = std::min(text.find_first_not_of("\r\n", end), text.size());
        for (std::size_t i = end; i < next; ++i) {
            result.push_back(static_cast<wchar_t>(text[i]));
        }
        pos = next;
    }
    return result;
}

} // namespace Forms
