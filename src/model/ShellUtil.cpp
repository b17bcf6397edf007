/*
 * Turns data dropped from another program into shell link files and gives those links safe file
 * names. The dropped blocks are parsed here, and reads never go past the sizes the system reports.
 * A DroppedItem reads the file drop list when it is built, and reads the shell ID list array only
 * on demand. Each block is fetched through GlobalMedium, locked through LockedGlobal, and checked
 * by ParseDropFiles or ParseIdListArray before any name or list is used. Links are saved through
 * the shell link object, and LinkFileNameForItem makes any name fit for a file in a group folder.
 */
#include "model/ShellUtil.h"

#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <shellapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

FORMATETC MakeFormat(CLIPFORMAT format)
{
    // Asks for the whole data (lindex -1) and only as global memory, which GlobalMedium and
    // LockedGlobal expect.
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
    // TRUE makes the link object take linkPath as its current file.
    return file->Save(linkPath.c_str(), TRUE);
}

// A block of global memory locked for reading, with the size the system gave it: dropped
// data is read only within that size.
class LockedGlobal
{
public:
    // The size is taken only after a successful lock; it can exceed what the sender wrote, but it
    // is the bound every parser here reads within.
    explicit LockedGlobal(HGLOBAL global)
        : mGlobal(global)
        , mData(global != nullptr ? ::GlobalLock(global) : nullptr)
        , mSize(mData != nullptr ? ::GlobalSize(global) : 0)
    {}
    ~LockedGlobal()
    {
        // Unlocked only after a successful lock.
        if (mData != nullptr) {
            ::GlobalUnlock(mGlobal);
        }
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;

    const void* Data() const { return mData; }
    std::size_t Size() const { return mSize; }

private:
    HGLOBAL mGlobal;
    void* mData;
    std::size_t mSize;
};

// The global memory a data object gives for one format, released when done.
class GlobalMedium
{
public:
    GlobalMedium(IDataObject* data, CLIPFORMAT format)
    {
        FORMATETC request = MakeFormat(format);
        // Global() later reports null for a failed call, so callers need only that one check.
        if (FAILED(data->GetData(&request, mMedium.put()))) {
            mMedium.release(); // a failed call hands over nothing
        }
    }

    HGLOBAL Global() const
    {
        const STGMEDIUM& medium = mMedium.get();
        // A medium in any other storage form is treated as absent, so the cast to HGLOBAL in
        // callers is only made on global memory.
        return medium.tymed == TYMED_HGLOBAL ? medium.hGlobal : nullptr;
    }

private:
    Orvel::Common::UniqueStgMedium mMedium;
};

std::uint32_t Read32(const BYTE* at)
{
    // memcpy because the dropped bytes need not be aligned for a direct 32-bit read.
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

std::uint16_t Read16(const BYTE* at)
{
    std::uint16_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void SetProblem(std::wstring* problem, const std::wstring& text)
{
    if (problem != nullptr) {
        *problem = text;
    }
}

// The byte length, terminator included, of the item ID list `offset` bytes into a block of
// `size` bytes; none when its items do not end with a terminator inside the block.
std::optional<std::size_t> IdListLength(const BYTE* block, std::size_t size, std::size_t offset)
{
    std::size_t at = offset;
    // Each item starts with its two-byte cb, so at least two bytes must remain. Example: size 20,
    // offset 8, an item with cb 6 moves at to 14, and a cb of 0 there returns 14 + 2 - 8 = 8
    // bytes.
    while (at <= size && size - at >= 2) {
        const std::uint16_t cb = Read16(block + at);
        if (cb == 0) {
            return at + 2 - offset;
        }
        // A count below 2 would not move on; one past the block reads outside it.
        if (cb < 2 || cb > size - at) {
            return std::nullopt;
        }
        at += cb;
    }
    return std::nullopt;
}

// The parent folder's list joined with the first item's list of dropped shell ID list
// array data; none when the data offers no array, the array holds no item or is malformed.
std::optional<std::vector<BYTE>> FirstDroppedIdList(IDataObject* data)
{
    GlobalMedium medium(data, ShellIdListArrayFormat());
    if (medium.Global() == nullptr) {
        return std::nullopt;
    }
    // The lock lives until the return, so the parsed copies are taken while the block is readable.
    LockedGlobal block(medium.Global());
    if (block.Data() == nullptr) {
        return std::nullopt;
    }
    std::wstring problem;
    const std::optional<IdListArray> array = ParseIdListArray(block.Data(), block.Size(), &problem);
    if (!array) {
        LOG_ERR("FirstDroppedIdList",
                L"Refused a malformed shell ID list array of " << block.Size() << L" bytes: " << problem);
        return std::nullopt;
    }
    if (array->items.empty()) {
        return std::nullopt;
    }
    // Both lists were checked for terminators by ParseIdListArray, so walking them here stays
    // inside the block; UniqueTaskMem frees the joined list after it is copied.
    const Orvel::Common::UniqueTaskMem<ITEMIDLIST> joined(
        CombineIdLists(reinterpret_cast<LPCITEMIDLIST>(array->parent.data()),
                       reinterpret_cast<LPCITEMIDLIST>(array->items[0].data())));
    if (!joined) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(joined.get());
    // Copied into a vector so the result outlives the task memory and the locked block.
    return std::vector<BYTE>(bytes, bytes + GetIdListSize(joined.get()));
}

// The first file of dropped file drop list data; none when there is none.
std::optional<std::wstring> FirstDroppedFile(IDataObject* data)
{
    GlobalMedium medium(data, CF_HDROP);
    if (medium.Global() == nullptr) {
        return std::nullopt;
    }
    // The medium stays alive for the whole call, so its handle is valid while ReadFirstDroppedFile
    // locks it.
    return ReadFirstDroppedFile(static_cast<HDROP>(medium.Global()));
}

// Names that Windows takes for devices whatever the folder or extension ("nul.txt" too).
bool IsReservedDeviceName(const std::wstring& name)
{
    // Only the part before the first dot counts, with trailing blanks dropped: "con .txt" is
    // checked as "CON".
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') {
        stem.pop_back();
    }
    for (wchar_t& c : stem) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    for (const wchar_t* reserved : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (stem == reserved) {
            return true;
        }
    }
    // COM and LPT count only when followed by exactly one character from the listed digits.
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
        const wchar_t digit = stem[3];
        return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
               digit == L'\u00B3';
    }
    return false;
}

void TrimTrailingDotsAndBlanks(std::wstring& name)
{
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) {
        name.pop_back();
    }
}

// The longest name kept before ".lnk" and a " copyN" suffix, so that a shortcut's path in
// a group folder stays well inside the classic path limit.
constexpr std::size_t MaxLinkBaseName = 100;

} // namespace

CLIPFORMAT ShellIdListArrayFormat()
{
    return static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"Shell IDList Array"));
}

std::optional<std::vector<std::wstring>> ParseDropFiles(const void* data, std::size_t size,
                                                        std::wstring* problem)
{
    if (data == nullptr || size < sizeof(DROPFILES)) {
        SetProblem(problem, L"shorter than its header");
        return std::nullopt;
    }
    const auto* block = static_cast<const BYTE*>(data);
    DROPFILES header{};
    std::memcpy(&header, block, sizeof(header));
    const std::size_t offset = header.pFiles;
    // An offset inside the header would read the header's own fields as names.
    if (offset < sizeof(DROPFILES)) {
        SetProblem(problem, L"list offset " + std::to_wstring(offset) + L" inside the header");
        return std::nullopt;
    }
    if (offset >= size) {
        SetProblem(problem, L"list offset " + std::to_wstring(offset) + L" past the end");
        return std::nullopt;
    }
    const BYTE* list = block + offset;
    const std::size_t bytes = size - offset;
    std::vector<std::wstring> names;
    if (header.fWide) {
        // A trailing odd byte is no character.
        const std::size_t units = bytes / sizeof(wchar_t);
        std::size_t at = 0;
        for (;;) {
            const std::size_t start = at;
            while (at < units && Read16(list + at * sizeof(wchar_t)) != 0) {
                ++at;
            }
            if (at >= units) {
                break;
            }
            // An empty name ends the list; with the wide list "a\0b\0\0" the loop keeps "a" and
            // "b", then returns at the empty one.
            if (at == start) {
                return names;
            }
            std::wstring name(at - start, L'\0');
            std::memcpy(name.data(), list + start * sizeof(wchar_t), (at - start) * sizeof(wchar_t));
            names.push_back(std::move(name));
            ++at;
        }
    } else {
        std::size_t at = 0;
        for (;;) {
            const std::size_t start = at;
            while (at < bytes && list[at] != 0) {
                ++at;
            }
            if (at >= bytes) {
                break;
            }
            if (at == start) {
                return names;
            }
            const auto* text = reinterpret_cast<const char*>(list + start);
            // Names are converted with an explicit length and no terminator, so the length is
            // clamped to what an int can hold; the first call only measures.
            const int length = static_cast<int>(std::min<std::size_t>(at - start, 0x7FFFFFFF));
            const int wide = ::MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
            if (wide <= 0) {
                SetProblem(problem, L"a name that is no text");
                return std::nullopt;
            }
            std::wstring name(static_cast<std::size_t>(wide), L'\0');
            ::MultiByteToWideChar(CP_ACP, 0, text, length, name.data(), wide);
            names.push_back(std::move(name));
            ++at;
        }
    }
    SetProblem(problem, L"list not terminated");
    return std::nullopt;
}

std::optional<IdListArray> ParseIdListArray(const void* data, std::size_t size, std::wstring* problem)
{
    // cidl and at least the parent folder's offset.
    if (data == nullptr || size < 2 * sizeof(std::uint32_t)) {
        SetProblem(problem, L"shorter than its header");
        return std::nullopt;
    }
    const auto* block = static_cast<const BYTE*>(data);
    const std::uint64_t count = Read32(block);
    // Computed in 64 bits so that a count near 2^32 cannot wrap to a small table. Example: count 2
    // needs 4 * (2 + 2) = 16 bytes, for cidl and three offsets.
    const std::uint64_t tableEnd = sizeof(std::uint32_t) * (count + 2);
    if (tableEnd > size) {
        SetProblem(problem, L"count " + std::to_wstring(count) + L" past the end");
        return std::nullopt;
    }
    IdListArray array;
    // k 0 is the parent folder's offset; k 1 through count are the items, so count + 1 lists are
    // read.
    for (std::uint64_t k = 0; k <= count; ++k) {
        const std::size_t offset = Read32(block + sizeof(std::uint32_t) * (k + 1));
        if (offset < tableEnd) {
            SetProblem(problem, L"offset " + std::to_wstring(offset) + L" inside the offset table");
            return std::nullopt;
        }
        const std::optional<std::size_t> length = IdListLength(block, size, offset);
        if (!length) {
            SetProblem(problem,
                       L"list at offset " + std::to_wstring(offset) + L" does not end inside the block");
            return std::nullopt;
        }
        // IdListLength already bounded this range, so the copy stays inside the block.
        std::vector<BYTE> list(block + offset, block + offset + *length);
        if (k == 0) {
            array.parent = std::move(list);
        } else {
            array.items.push_back(std::move(list));
        }
    }
    return array;
}

std::optional<std::wstring> ReadFirstDroppedFile(HDROP drop)
{
    // An HDROP is the handle of the global block itself, so it is locked directly and read within
    // GlobalSize.
    LockedGlobal block(reinterpret_cast<HGLOBAL>(drop));
    if (block.Data() == nullptr) {
        return std::nullopt;
    }
    std::wstring problem;
    const std::optional<std::vector<std::wstring>> names =
        ParseDropFiles(block.Data(), block.Size(), &problem);
    if (!names) {
        LOG_ERR("ReadFirstDroppedFile",
                L"Refused a malformed file drop list of " << block.Size() << L" bytes: " << problem);
        return std::nullopt;
    }
    if (names->empty()) {
        return std::nullopt;
    }
    return names->front();
}

DroppedItem::DroppedItem(IDataObject* data)
    : mData(data)
{
    if (mData != nullptr) {
        mFile = FirstDroppedFile(mData);
    }
}

const std::optional<std::vector<BYTE>>& DroppedItem::IdList()
{
    // Marked read even when it gives nothing or mData is null, so a refused block is fetched and
    // logged at most once.
    if (!mIdListRead && mData != nullptr) {
        mIdList = FirstDroppedIdList(mData);
    }
    mIdListRead = true;
    return mIdList;
}

bool DroppedItem::CreateLink(const std::wstring& linkPath)
{
    // A file that is present but whose link cannot be saved still falls back to the ID list.
    if (mFile && SUCCEEDED(CreateLinkFromPath(linkPath, *mFile))) {
        return true;
    }
    if (const std::optional<std::vector<BYTE>>& list = IdList()) {
        // The returned reference points into this object, so the list's bytes stay valid for the
        // call.
        return SUCCEEDED(CreateLinkFromIdList(linkPath, reinterpret_cast<PCIDLIST_ABSOLUTE>(list->data())));
    }
    return false;
}

std::wstring DroppedItem::LinkFileName()
{
    if (mFile) {
        // A folder keeps its whole name; a file loses its extension.
        return LinkFileNameForItem(*mFile, !Orvel::Common::DirectoryExists(*mFile));
    }
    if (const std::optional<std::vector<BYTE>>& list = IdList()) {
        const auto pidl = reinterpret_cast<PCIDLIST_ABSOLUTE>(list->data());
        // A file system item is named like a dropped file, any other by what the shell shows.
        std::vector<wchar_t> path(MAX_PATH + 1, L'\0');
        // Only a file system item yields a path; for other items the call fails or leaves the
        // buffer empty, so the display name is used instead.
        if (::SHGetPathFromIDListW(pidl, path.data()) && path[0] != L'\0') {
            const std::wstring file(path.data());
            return LinkFileNameForItem(file, !Orvel::Common::DirectoryExists(file));
        }
        Orvel::Common::UniqueTaskMem<wchar_t> display;
        if (SUCCEEDED(::SHGetNameFromIDList(pidl, SIGDN_NORMALDISPLAY, display.put())) && display) {
            // A display name is kept whole, since nothing in it is taken as an extension.
            return LinkFileNameForItem(display.get(), false);
        }
    }
    // No name at all leads to "Shortcut.lnk".
    return LinkFileNameForItem(std::wstring(), false);
}

bool CreateLinkFromDataObject(std::wstring linkPath, IDataObject* data)
{
    return DroppedItem(data).CreateLink(linkPath);
}

std::wstring LinkFileNameForDrop(IDataObject* data)
{
    return DroppedItem(data).LinkFileName();
}

std::wstring LinkFileNameForItem(std::wstring name, bool stripExtension)
{
    // Trailing separators go first, so "C:\Docs\" names "Docs" and not an empty string.
    while (!name.empty() && (name.back() == L'\\' || name.back() == L'/')) {
        name.pop_back();
    }
    const std::size_t separator = name.find_last_of(L"\\/");
    if (separator != std::wstring::npos) {
        name.erase(0, separator + 1);
    }
    if (stripExtension) {
        // The last dot is used: "report.v2.txt" becomes "report.v2".
        const std::size_t dot = name.find_last_of(L'.');
        // ".profile" is a name, not an extension.
        if (dot != std::wstring::npos && dot > 0) {
            name.erase(dot);
        }
    }
    for (wchar_t& c : name) {
        // Control characters and the characters that Windows forbids in file names become "_".
        if (c < 0x20 || c == 0x7F || std::wcschr(L"<>:\"/\\|?*", c) != nullptr) {
            c = L'_';
        }
    }
    if (name.size() > MaxLinkBaseName) {
        std::size_t keep = MaxLinkBaseName;
        // Never half a surrogate pair.
        if (name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) {
            --keep;
        }
        name.erase(keep);
    }
    // Trimming after the cut removes any dot or blank that the cut left at the end; a reserved
    // name is then checked in its trimmed form.
    TrimTrailingDotsAndBlanks(name);
    const std::size_t first = name.find_first_not_of(L' ');
    name.erase(0, first == std::wstring::npos ? name.size() : first);
    if (IsReservedDeviceName(name)) {
        // With the extension kept, "nul.txt" still has the stem NUL, so it becomes "_nul.txt.lnk".
        name.insert(0, 1, L'_');
    }
    if (name.empty()) {
        name = L"Shortcut";
    }
    return name + L".lnk";
}

HRESULT CreateLinkFromPath(std::wstring linkPath, std::wstring targetPath)
{
    ComPtr<IShellLinkW> link;
    // CoCreateInstance needs COM initialised on the calling thread.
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
    // The terminator's cb is 0, so it adds nothing and ends the walk; the last line adds its two
    // bytes. Items of 10 and 6 bytes give 18.
    for (LPCITEMIDLIST item = list; item != nullptr; item = GetNextIdListItem(item)) {
        size += item->mkid.cb;
    }
    return size + 2;
}

LPCITEMIDLIST GetNextIdListItem(LPCITEMIDLIST item)
{
    // The list must end with a terminator, because this steps by cb with no size bound.
    const USHORT cb = item->mkid.cb;
    if (cb == 0) {
        return nullptr;
    }
    return reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(item) + cb);
}

LPITEMIDLIST CombineIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    // Sizes exclude each terminator: an 18-byte list a and an 8-byte list b give 16 + 6 bytes,
    // plus 2, for 24 allocated.
    const UINT sizeA = a != nullptr ? GetIdListSize(a) - 2 : 0;
    const UINT sizeB = b != nullptr ? GetIdListSize(b) - 2 : 0;
    auto* block = static_cast<BYTE*>(::CoTaskMemAlloc(sizeA + sizeB + 2));
    if (block == nullptr) {
        return nullptr;
    }
    // Zeroing the block leaves the last two bytes as the joined list's terminator.
    std::memset(block, 0, sizeA + sizeB + 2);
    if (sizeA > 0) {
        std::memcpy(block, a, sizeA);
    }
    if (sizeB > 0) {
        std::memcpy(block + sizeA, b, sizeB);
    }
    return reinterpret_cast<LPITEMIDLIST>(block);
}
