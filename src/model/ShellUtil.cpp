#include "model/ShellUtil.h"

#include <shellapi.h>
#include <wrl/client.h>

#include <cstring>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

FORMATETC MakeFormat(CLIPFORMAT format)
{
    FORMATETC request{};
    request.cfFormat = format;
    request.ptd = nullptr;
    request.dwAspect = DVASPECT_CONTENT;
    request.lindex = -1;
    request.tymed = TYMED_HGLOBAL;
    return request;
}

// Saves a configured shell link to linkPath, remembering the path.
HRESULT SaveLink(IShellLinkW* link, const std::wstring& linkPath)
{
    ComPtr<IPersistFile> file;
    HRESULT hr = link->QueryInterface(IID_PPV_ARGS(&file));
    if (FAILED(hr)) {
        return hr;
    }
    return file->Save(linkPath.c_str(), TRUE);
}

// The file drop route: true when a link to the first dropped file was saved.
bool CreateLinkFromFileDrop(const std::wstring& linkPath, IDataObject* data)
{
    FORMATETC request = MakeFormat(CF_HDROP);
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&request, &medium))) {
        return false;
    }
    bool created = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        const std::optional<std::wstring> name =
            ReadFirstDroppedFile(static_cast<HDROP>(medium.hGlobal));
        if (name) {
            created = SUCCEEDED(CreateLinkFromPath(linkPath, *name));
        }
    }
    ::ReleaseStgMedium(&medium);
    return created;
}

// True when an item ID list starting `offset` bytes into a block of `size` bytes ends, with
// its terminator, inside the block: dropped data comes from another program.
bool IdListFits(const BYTE* block, SIZE_T size, SIZE_T offset)
{
    while (offset + 2 <= size) {
        USHORT cb = 0;
        std::memcpy(&cb, block + offset, sizeof(cb));
        if (cb == 0) {
            return true;
        }
        if (cb < 2) {
            return false;
        }
        offset += cb;
    }
    return false;
}

// The shell ID list array route: parent folder list joined with the first item's list.
void CreateLinkFromIdListArray(const std::wstring& linkPath, IDataObject* data)
{
    FORMATETC request = MakeFormat(ShellIdListArrayFormat());
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&request, &medium))) {
        return;
    }
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        const SIZE_T size = ::GlobalSize(medium.hGlobal);
        if (void* locked = ::GlobalLock(medium.hGlobal)) {
            const auto* block = static_cast<const BYTE*>(locked);
            UINT header[3] = {};
            // cidl, aoffset[0] and aoffset[1] are read only when the block holds them and
            // the offsets stay inside it.
            if (size >= sizeof(header)) {
                std::memcpy(header, block, sizeof(header));
                const UINT count = header[0];
                if (count > 0 && IdListFits(block, size, header[1]) &&
                    IdListFits(block, size, header[2])) {
                    auto parent = reinterpret_cast<LPCITEMIDLIST>(block + header[1]);
                    auto child = reinterpret_cast<LPCITEMIDLIST>(block + header[2]);
                    if (LPITEMIDLIST joined = CombineIdLists(parent, child)) {
                        CreateLinkFromIdList(linkPath, joined);
                        ::CoTaskMemFree(joined);
                    }
                }
            }
            ::GlobalUnlock(medium.hGlobal);
        }
    }
    ::ReleaseStgMedium(&medium);
}

} // namespace

bool IsLeftButtonDown()
{
    return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
}

CLIPFORMAT ShellIdListArrayFormat()
{
    return static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"Shell IDList Array"));
}

std::optional<std::wstring> ReadFirstDroppedFile(HDROP drop)
{
    if (drop == nullptr || ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) {
        return std::nullopt;
    }
    // Asked for its length first, so a name longer than MAX_PATH is not cut.
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const UINT copied = ::DragQueryFileW(drop, 0, buffer.data(), length + 1);
    if (copied == 0) {
        return std::nullopt;
    }
    return std::wstring(buffer.data(), copied);
}

void CreateLinkFromDataObject(std::wstring linkPath, IDataObject* data)
{
    if (data == nullptr) {
        return;
    }
    if (!CreateLinkFromFileDrop(linkPath, data)) {
        CreateLinkFromIdListArray(linkPath, data);
    }
}

HRESULT CreateLinkFromPath(std::wstring linkPath, std::wstring targetPath)
{
    ComPtr<IShellLinkW> link;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link));
    if (FAILED(hr)) {
        return hr;
    }
    hr = link->SetPath(targetPath.c_str());
    if (FAILED(hr)) {
        return hr;
    }
    return SaveLink(link.Get(), linkPath);
}

HRESULT CreateLinkFromIdList(std::wstring linkPath, PCIDLIST_ABSOLUTE list)
{
    ComPtr<IShellLinkW> link;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link));
    if (FAILED(hr)) {
        return hr;
    }
    hr = link->SetIDList(list);
    if (FAILED(hr)) {
        return hr;
    }
    return SaveLink(link.Get(), linkPath);
}

UINT GetIdListSize(LPCITEMIDLIST list)
{
    UINT size = 0;
    for (LPCITEMIDLIST item = list; item != nullptr; item = GetNextIdListItem(item)) {
        size += item->mkid.cb;
    }
    return size + 2;
}

LPCITEMIDLIST GetNextIdListItem(LPCITEMIDLIST item)
{
    const USHORT cb = item->mkid.cb;
    if (cb == 0) {
        return nullptr;
    }
    return reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(item) + cb);
}

LPITEMIDLIST CombineIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    const UINT sizeA = a != nullptr ? GetIdListSize(a) - 2 : 0;
    const UINT sizeB = b != nullptr ? GetIdListSize(b) - 2 : 0;
    auto* block = static_cast<BYTE*>(::CoTaskMemAlloc(sizeA + sizeB + 2));
    if (block == nullptr) {
        return nullptr;
    }
    std::memset(block, 0, sizeA + sizeB + 2);
    if (sizeA > 0) {
        std::memcpy(block, a, sizeA);
    }
    if (sizeB > 0) {
        std::memcpy(block + sizeA, b, sizeB);
    }
    return reinterpret_cast<LPITEMIDLIST>(block);
}
