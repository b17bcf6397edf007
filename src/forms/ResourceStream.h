#pragma once
// Read access to an RT_RCDATA resource of a module, found by name. Resource names are
// compared without regard to case. The bytes live as long as the module stays loaded.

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
    // As Find, but a missing resource raises Forms::Exception naming it.
    static ResourceStream Open(HINSTANCE module, const std::wstring& name);

    const std::uint8_t* Data() const { return mData; }
    std::size_t Size() const { return mSize; }
    const std::wstring& Name() const { return mName; }

    // A stream position for readers that consume the bytes in parts.
    std::size_t Position() const { return mPosition; }
    // Moves the position; a position past the end is clamped to the end.
    void Seek(std::size_t position) { mPosition = position < mSize ? position : mSize; }
    // Copies up to `count` bytes from the position on and advances; returns the count copied.
    std::size_t Read(void* buffer, std::size_t count);

private:
    ResourceStream(std::wstring name, const std::uint8_t* data, std::size_t size)
        : mName(std::move(name))
        , mData(data)
        , mSize(size)
    {}

    std::wstring mName;
    const std::uint8_t* mData = nullptr;
    std::size_t mSize = 0;
    std::size_t mPosition = 0;
};

} // namespace Forms
