#include "forms/ResourceStream.h"

#include "forms/Exception.h"

#include <algorithm>
#include <cstring>

namespace Forms {

std::optional<ResourceStream> ResourceStream::Find(HINSTANCE module, const std::wstring& name)
{
    if (module == nullptr) {
        module = ::GetModuleHandleW(nullptr);
    }
    HRSRC info = ::FindResourceW(module, name.c_str(), RT_RCDATA);
    if (info == nullptr) {
        return std::nullopt;
    }
    HGLOBAL handle = ::LoadResource(module, info);
    const DWORD size = ::SizeofResource(module, info);
    const void* data = handle != nullptr ? ::LockResource(handle) : nullptr;
    if (data == nullptr && size != 0) {
        return std::nullopt;
    }
    return ResourceStream(name, static_cast<const std::uint8_t*>(data), size);
}

ResourceStream ResourceStream::Open(HINSTANCE module, const std::wstring& name)
{
    std::optional<ResourceStream> found = Find(module, name);
    if (!found) {
        throw Exception(L"Resource " + name + L" not found");
    }
    return std::move(*found);
}

std::size_t ResourceStream::Read(void* buffer, std::size_t count)
{
    const std::size_t available = mSize - mPosition;
    const std::size_t n = std::min(count, available);
    if (n > 0) {
        std::memcpy(buffer, mData + mPosition, n);
        mPosition += n;
    }
    return n;
}

} // namespace Forms
