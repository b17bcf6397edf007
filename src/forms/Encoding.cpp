#include "forms/Encoding.h"

#include <windows.h>

#include <climits>

namespace Forms {

namespace {

std::wstring MultiByteToWide(UINT codePage, DWORD flags, std::string_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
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
    if (text.empty()) {
        return true;
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::string WideToUtf8(std::wstring_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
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
        if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
            start = 2;
        }
        std::wstring result;
        result.reserve((size - start) / 2);
        for (std::size_t i = start; i + 1 < size; i += 2) {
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
    case Encoding::Ansi:
        break;
    }
    return AnsiToWide({reinterpret_cast<const char*>(data), size});
}

std::wstring DecodeTextDetect(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size == 0) {
        return {};
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        return DecodeText(data, size, Encoding::Utf16LE);
    }
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        return DecodeText(data, size, Encoding::Utf8);
    }
    if (IsValidUtf8({reinterpret_cast<const char*>(data), size})) {
        return DecodeText(data, size, Encoding::Utf8);
    }
    return DecodeText(data, size, Encoding::Ansi);
}

} // namespace Forms
