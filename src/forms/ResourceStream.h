#pragma once
// Read access to an RT_RCDATA resource of a module, found by name. Resource names are
// compared without regard to case. The bytes live as long as the module stays loaded.

#include "forms/Encoding.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Forms {

class ResourceStream
{
public:
    // The RT_RCDATA resource `name` of `module` (null: the program itself), or nothing
    // when there is none.
    static std::optional<ResourceStream> Find(HINSTANCE module, const std::wstring& name);

    const std::uint8_t* Data() const { return mData; }
    std::size_t Size() const { return mSize; }

    // A stream position for readers that consume the bytes in parts.
    std::size_t Position() const { return mPosition; }
    // Moves the position; a position past the end is clamped to the end.
    void Seek(std::size_t position) { mPosition = position < mSize ? position : mSize; }

private:
    ResourceStream(const std::uint8_t* data, std::size_t size)
        : mData(data)
        , mSize(size)
    {}

    const std::uint8_t* mData = nullptr;
    std::size_t mSize = 0;
    std::size_t mPosition = 0;
};

// The whole RT_RCDATA resource `name` of `module` (null: the program itself) decoded as
// text in the given encoding, its byte-order mark skipped; nothing when there is none.
std::optional<std::wstring> ResourceText(HINSTANCE module, const std::wstring& name, Encoding encoding);

} // namespace Forms
