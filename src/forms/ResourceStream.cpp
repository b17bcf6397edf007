/*
 * Finds an RT_RCDATA resource by name and exposes its bytes as a ResourceStream that starts at
 * position 0. ResourceText decodes the whole resource in one step.
 */
#include "forms/ResourceStream.h"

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
    // A resource of size zero is accepted even with no data pointer, and it gives an empty stream.
    if (data == nullptr && size != 0) {
        return std::nullopt;
    }
    return ResourceStream(static_cast<const std::uint8_t*>(data), size);
}

std::optional<std::wstring> ResourceText(HINSTANCE module, const std::wstring& name, Encoding encoding)
{
    const std::optional<ResourceStream> stream = ResourceStream::Find(module, name);
    if (!stream) {
        return std::nullopt;
    }
    // The text is decoded from byte 0 of a freshly found stream, so it holds the whole resource.
    return DecodeText(stream->Data(), stream->Size(), encoding);
}

} // namespace Forms
