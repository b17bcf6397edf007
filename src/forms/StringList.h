#pragma once
// An ordered list of text lines, with name=value access to each line.

#include "forms/Encoding.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Forms {

class ResourceStream;

class StringList
{
public:
    int Count() const { return static_cast<int>(mLines.size()); }
    // Line i; an index outside 0..Count()-1 raises std::out_of_range.
    const std::wstring& Strings(int index) const;
    // The part of line i before the first separator; empty when the line has none.
    std::wstring Names(int index) const;
    // The part of line i after the first separator (further separators belong to it);
    // empty when the line has none. Nothing is trimmed.
    std::wstring ValueFromIndex(int index) const;
    // The value of the first line whose name equals `name` without regard to case; empty
    // when there is none.
    std::wstring Values(const std::wstring& name) const;
    // Index of the first line whose name equals `name` without regard to case, or -1.
    int IndexOfName(const std::wstring& name) const;

    wchar_t NameValueSeparator() const { return mSeparator; }
    void SetNameValueSeparator(wchar_t separator) { mSeparator = separator; }

    void Add(std::wstring line) { mLines.push_back(std::move(line)); }
    void Clear() { mLines.clear(); }
    const std::vector<std::wstring>& Lines() const { return mLines; }

    // Replaces the lines by those of `text`, split at CR LF, LF or CR. A line break at the
    // very end does not start another, empty line.
    void SetText(const std::wstring& text);
    // The lines joined, each ended by CR LF.
    std::wstring Text() const;

    // Replaces the lines by the text from the stream's position to its end, decoded with
    // `encoding` (a byte-order mark of that encoding is skipped).
    void LoadFromStream(ResourceStream& stream, Encoding encoding);
    void LoadFromBytes(const std::uint8_t* data, std::size_t size, Encoding encoding);

private:
    std::vector<std::wstring> mLines;
    wchar_t mSeparator = L'=';
};

// Loads `list` from the RT_RCDATA resource `name` of `module` (null: the program) in the
// given encoding. Returns false and leaves the list untouched when there is no such
// resource.
bool LoadStringListFromResource(HINSTANCE module, const std::wstring& name, Encoding encoding,
                                StringList& list);

} // namespace Forms
