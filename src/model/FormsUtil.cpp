#include "model/FormsUtil.h"

#include "forms/ResourceStream.h"

bool LoadStringsFromResource(HINSTANCE instance, const std::wstring& name, Forms::Encoding encoding,
                             Forms::StringList& list)
{
    if (::FindResourceW(instance, name.c_str(), RT_RCDATA) == nullptr) {
        return false;
    }
    std::optional<Forms::ResourceStream> stream = Forms::ResourceStream::Find(instance, name);
    if (!stream) {
        return false;
    }
    list.LoadFromStream(*stream, encoding);
    return true;
}
