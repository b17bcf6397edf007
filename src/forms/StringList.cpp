/*
 * Holds lines of text that can be read as name-separator-value pairs. SetText splits text into
 * lines and Text joins them with CRLF. The load functions decode bytes, from memory, a stream
 * position or a named resource, and pass them to SetText. Lookups by index go through Strings,
 * which checks the range.
 */
#include "forms/StringList.h"

#include "forms/ResourceStream.h"

#include <stdexcept>

namespace Forms {

const std::wstring& StringList::Strings(int index) const
{
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("StringList index " + std::to_string(index) + " out of range");
    }
    return mLines[static_cast<std::size_t>(index)];
}

std::wstring StringList::Names(int index) const
{
    const std::wstring& line = Strings(index);
    // The split is at the first separator, so "a=b=c" gives the name "a". A line without a
    // separator gives an empty name.
    const auto separator = line.find(mSeparator);
    return separator == std::wstring::npos ? std::wstring{} : line.substr(0, separator);
}

std::wstring StringList::ValueFromIndex(int index) const
{
    const std::wstring& line = Strings(index);
    const auto separator = line.find(mSeparator);
    // The value is everything after the first separator, so "a=b=c" gives "b=c".
    return separator == std::wstring::npos ? std::wstring{} : line.substr(separator + 1);
}

int StringList::IndexOfName(const std::wstring& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::wstring candidate = Names(i);
        // The match ignores case and compares by ordinal. An empty name matches a line that starts
        // with the separator. Lines with no separator are excluded explicitly because Names also
        // gives them an empty name.
        if (candidate.size() == name.size() &&
            (name.empty() ||
             ::CompareStringOrdinal(candidate.data(), static_cast<int>(candidate.size()), name.data(),
                                    static_cast<int>(name.size()), TRUE) == CSTR_EQUAL) &&
            mLines[static_cast<std::size_t>(i)].find(mSeparator) != std::wstring::npos) {
            return i;
        }
    }
    return -1;
}

std::wstring StringList::Values(const std::wstring& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? std::wstring{} : ValueFromIndex(index);
}

void StringList::SetText(const std::wstring& text)
{
    mLines.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) {
            mLines.push_back(text.substr(pos));
            break;
        }
        mLines.push_back(text.substr(pos, end - pos));
        // CR, LF or CRLF each end one line, so "a\r\n\r\nb" gives "a", "" and "b". A final line
        // break adds no empty line, and empty text gives no lines.
        pos = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
    }
}

std::wstring StringList::Text() const
{
    std::wstring text;
    for (const auto& line : mLines) {
        text += line;
        // Every line gets CRLF, including the last, so SetText on the result gives the same lines
        // back.
        text += L"\r\n";
    }
    return text;
}

void StringList::LoadFromBytes(const std::uint8_t* data, std::size_t size, Encoding encoding)
{
    SetText(DecodeText(data, size, encoding));
}

void StringList::LoadFromStream(ResourceStream& stream, Encoding encoding)
{
    const std::size_t start = stream.Position();
    // Loads only the bytes from the current position to the end, then leaves the stream at its
    // end.
    LoadFromBytes(stream.Data() + start, stream.Size() - start, encoding);
    stream.Seek(stream.Size());
}

bool LoadStringListFromResource(HINSTANCE module, const std::wstring& name, Encoding encoding,
                                StringList& list)
{
    std::optional<ResourceStream> stream = ResourceStream::Find(module, name);
    if (!stream) {
        return false;
    }
    list.LoadFromStream(*stream, encoding);
    return true;
}

} // namespace Forms
