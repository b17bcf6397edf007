#include "model/ShortcutReader.h"

#include "forms/FileBytes.h"
#include "forms/IconPixels.h"
#include "model/IconSizes.h"
#include "model/LinkFileCheck.h"
#include "model/LinkItemModel.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <climits>
#include <exception>
#include <vector>

using Microsoft::WRL::ComPtr;
using Orvel::Common::DirectoryExists;
using Orvel::Common::EntryFacts;
using Orvel::Common::ReadEntryFacts;

namespace {

std::wstring Lower(std::wstring text)
{
    if (!text.empty()) {
        ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    }
    return text;
}

std::wstring Expand(const std::wstring& text)
{
    if (text.find(L'%') == std::wstring::npos) {
        return text;
    }
    const DWORD needed = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0) {
        return text;
    }
    std::vector<wchar_t> buffer(needed + 1, L'\0');
    if (::ExpandEnvironmentStringsW(text.c_str(), buffer.data(), needed + 1) == 0) {
        return text;
    }
    return std::wstring(buffer.data());
}

// The extension of a path's file name (".txt"), or empty.
std::wstring ExtensionOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) {
        return std::wstring();
    }
    return path.substr(dot);
}

// The edge length of an icon's own image; 0 when it cannot be told.
int IconEdge(HICON icon)
{
    ICONINFO info{};
    if (icon == nullptr || !::GetIconInfo(icon, &info)) {
        return 0;
    }
    const Orvel::Common::UniqueBitmap colour(info.hbmColor);
    const Orvel::Common::UniqueBitmap mask(info.hbmMask);
    BITMAP bitmap{};
    if (colour && ::GetObjectW(colour.get(), sizeof(bitmap), &bitmap) != 0) {
        return bitmap.bmWidth;
    }
    // A monochrome icon: its mask holds the AND and the XOR halves, one above the other.
    if (mask && ::GetObjectW(mask.get(), sizeof(bitmap), &bitmap) != 0) {
        return bitmap.bmWidth;
    }
    return 0;
}

// The first bytes of a file, at most `limit`.
std::vector<std::uint8_t> ReadHead(const std::wstring& file, std::size_t limit)
{
    const Orvel::Common::UniqueFile handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        return {};
    }
    std::vector<std::uint8_t> bytes(limit);
    DWORD read = 0;
    if (!::ReadFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        return {};
    }
    bytes.resize(read);
    return bytes;
}

// The sizes of the images of icon `index` of a file: an icon file's own, or those of the
// icon group of a program or library (the index-th group; a negative index is the group's
// resource ID, as for ExtractIconEx). Empty when they cannot be told.
std::vector<int> ShellIconSizes(const std::wstring& file, int index)
{
    if (Lower(ExtensionOf(file)) == L".ico") {
        // The header and a directory of up to 256 images (a longer one tells nothing).
        const std::vector<std::uint8_t> head = ReadHead(file, 6 + 16 * 256);
        return index == 0 ? IconSizes::DirectorySizes(head.data(), head.size(), false) : std::vector<int>();
    }
    if (index < -0xFFFF) {
        return {}; // no resource ID
    }
    const Orvel::Common::UniqueModule module(
        ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) {
        return {};
    }
    // The group's name: a resource ID, or a string kept here while it is looked up.
    struct Search
    {
        int Left = 0;
        std::wstring Name;
        ULONG_PTR Id = 0;
        bool Found = false;
    } search;
    search.Left = index;
    LPCWSTR name = nullptr;
    if (index < 0) {
        name = MAKEINTRESOURCEW(-index);
    } else {
        ::EnumResourceNamesW(
            module.get(), RT_GROUP_ICON,
            [](HMODULE, LPCWSTR, LPWSTR found, LONG_PTR context) -> BOOL {
                auto* s = reinterpret_cast<Search*>(context);
                if (s->Left-- > 0) {
                    return TRUE;
                }
                if (IS_INTRESOURCE(found)) {
                    s->Id = reinterpret_cast<ULONG_PTR>(found);
                } else {
                    s->Name = found;
                }
                s->Found = true;
                return FALSE;
            },
            reinterpret_cast<LONG_PTR>(&search));
        if (!search.Found) {
            return {};
        }
        name = search.Name.empty() ? MAKEINTRESOURCEW(search.Id) : search.Name.c_str();
    }
    const HRSRC resource = ::FindResourceW(module.get(), name, RT_GROUP_ICON);
    const HGLOBAL loaded = resource != nullptr ? ::LoadResource(module.get(), resource) : nullptr;
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return {};
    }
    return IconSizes::DirectorySizes(static_cast<const std::uint8_t*>(bytes),
                                     ::SizeofResource(module.get(), resource), true);
}

Orvel::Common::UniqueIcon ShellExtract(const std::wstring& file, int index, int size)
{
    // The file's own image of the best size, unscaled; when its sizes cannot be told, the
    // system chooses and scales to the size asked.
    const int own = IconSizes::PickImage(ShellIconSizes(file, index), size);
    const int asked = own != 0 ? own : size;
    HICON icon = nullptr;
    UINT id = 0;
    const UINT count =
        ::PrivateExtractIconsW(file.c_str(), index, asked, asked, &icon, &id, 1, LR_DEFAULTCOLOR);
    Orvel::Common::UniqueIcon result(icon);
    // 0: no icon; UINT_MAX: the file could not be read.
    if (count == 0 || count == UINT_MAX) {
        result.reset();
    }
    return result;
}

Orvel::Common::UniqueIcon ShellFileIcon(const std::wstring& path, DWORD attributes, UINT flags, int size)
{
    SHFILEINFOW info{};
    const UINT which = size > ::GetSystemMetrics(SM_CXSMICON) ? SHGFI_LARGEICON : SHGFI_SMALLICON;
    if (::SHGetFileInfoW(path.c_str(), attributes, &info, sizeof(info), SHGFI_ICON | which | flags) == 0) {
        return Orvel::Common::UniqueIcon();
    }
    return Orvel::Common::UniqueIcon(info.hIcon);
}

// IID_IImageList, which the import libraries do not all carry.
constexpr GUID kImageListId = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};

// Image `index` of the system image list best suited to `size`: the smallest list at least
// that large, else the largest.
Orvel::Common::UniqueIcon SystemListIcon(int index, int size)
{
    struct List
    {
        ComPtr<IUnknown> Object;
        int Edge = 0;
    };
    std::vector<List> lists;
    std::vector<int> edges;
    for (const int which : {SHIL_SMALL, SHIL_LARGE, SHIL_EXTRALARGE, SHIL_JUMBO}) {
        List list;
        int cx = 0;
        int cy = 0;
        if (SUCCEEDED(::SHGetImageList(which, kImageListId,
                                       reinterpret_cast<void**>(list.Object.GetAddressOf()))) &&
            list.Object &&
            ::ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(list.Object.Get()), &cx, &cy) && cx > 0) {
            list.Edge = cx;
            edges.push_back(cx);
            lists.push_back(std::move(list));
        }
    }
    const int edge = IconSizes::PickImage(edges, size);
    for (const List& list : lists) {
        if (list.Edge == edge) {
            return Orvel::Common::UniqueIcon(
                ::ImageList_GetIcon(reinterpret_cast<HIMAGELIST>(list.Object.Get()), index, ILD_TRANSPARENT));
        }
    }
    return Orvel::Common::UniqueIcon();
}

Orvel::Common::UniqueIcon ShellTypeIcon(const std::wstring& extension, bool folder, int size)
{
    // Only the name's form counts with SHGFI_USEFILEATTRIBUTES: no file is looked at.
    const std::wstring name = folder ? std::wstring(L"folder") : L"file" + extension;
    const DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    SHFILEINFOW info{};
    if (::SHGetFileInfoW(name.c_str(), attributes, &info, sizeof(info),
                         SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES) != 0) {
        if (Orvel::Common::UniqueIcon icon = SystemListIcon(info.iIcon, size)) {
            return icon;
        }
    }
    return ShellFileIcon(name, attributes, SHGFI_USEFILEATTRIBUTES, size);
}

Orvel::Common::UniqueIcon ShellLinkIcon(const std::wstring& link, int size)
{
    return ShellFileIcon(link, 0, 0, size);
}

Orvel::Common::UniqueIcon ShellOverlay(int size)
{
    // Where the system keeps its arrow (a user may have set another). Wine answers the
    // stock icon call without an icon and with a location that is not the arrow's, so the
    // location is only trusted when the icon comes too.
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof(info);
    if (SUCCEEDED(::SHGetStockIconInfo(SIID_LINK, SHGSI_ICON | SHGSI_ICONLOCATION, &info)) &&
        info.hIcon != nullptr) {
        const Orvel::Common::UniqueIcon stock(info.hIcon);
        if (info.szPath[0] != L'\0') {
            if (Orvel::Common::UniqueIcon icon = ShellExtract(info.szPath, info.iIcon, size)) {
                return icon;
            }
        }
    }
    // The arrow is shell32's icon resource 30, under Wine as on Windows.
    return ShellExtract(L"shell32.dll", -30, size);
}

} // namespace

struct ShortcutReader::LoadedLink
{
    std::wstring Path;
    ComPtr<IShellLinkW> Link; // null when the file could not be loaded as a link
};

ShortcutReader::ShortcutReader(Shell shell)
    : mShell(std::move(shell))
{
    if (mShell.IconLocation.empty()) {
        mShell.IconLocation = [this](const std::wstring& link) { return ShellIconLocation(link); };
    }
    if (mShell.TargetPath.empty()) {
        mShell.TargetPath = [this](const std::wstring& link) { return ShellTargetPath(link); };
    }
    if (mShell.TargetName.empty()) {
        mShell.TargetName = [this](const std::wstring& link) { return ShellTargetName(link); };
    }
    if (mShell.Extract.empty()) {
        mShell.Extract = &ShellExtract;
    }
    if (mShell.TypeIcon.empty()) {
        mShell.TypeIcon = &ShellTypeIcon;
    }
    if (mShell.LinkIcon.empty()) {
        mShell.LinkIcon = &ShellLinkIcon;
    }
    if (mShell.Overlay.empty()) {
        mShell.Overlay = &ShellOverlay;
    }
}

ShortcutReader::~ShortcutReader() = default;

Orvel::Common::UniqueIcon ShortcutReader::StandInIcon(int size)
{
    // Copied from the resource, the system picks its nearest image rather than stretching
    // the one loaded at the default size.
    const HICON shared = ::LoadIconW(nullptr, IDI_APPLICATION);
    if (shared == nullptr) {
        return Orvel::Common::UniqueIcon();
    }
    HANDLE copy = ::CopyImage(shared, IMAGE_ICON, size, size, LR_COPYFROMRESOURCE);
    if (copy == nullptr) {
        copy = ::CopyImage(shared, IMAGE_ICON, size, size, 0);
    }
    return Orvel::Common::UniqueIcon(static_cast<HICON>(copy));
}

std::string ShortcutReader::Damage(const std::wstring& path)
{
    const std::optional<EntryFacts> facts = ReadEntryFacts(path);
    if (!facts || facts->IsFolder) {
        return std::string();
    }
    if (facts->Size > kMaxLinkFileBytes) {
        return "too large for a shortcut";
    }
    if (const std::optional<std::vector<std::uint8_t>> bytes = Forms::ReadFileBytes(path)) {
        return CheckLinkFile(bytes->data(), bytes->size());
    }
    return std::string();
}

ShortcutLook ShortcutReader::Read(const LookRequest& asked)
{
    const LookRequest request = IconSizes::Sane(asked, mLoggedSizes);
    ShortcutLook look;
    const std::wstring& path = request.Path;
    if (const std::optional<EntryFacts> facts = ReadEntryFacts(path)) {
        look.Stamp.Size = facts->Size;
        look.Stamp.LastWrite = facts->LastWrite;
    }

    std::wstring failure;
    // The damage check comes first: the shell's reader is never given a damaged file.
    if (const std::string damage = Damage(path); !damage.empty()) {
        failure = L"damaged file: " + Orvel::Common::Logging::Widen(damage);
    } else {
        // A shortcut the shell cannot cope with costs this one shortcut its look, nothing more.
        try {
            if (request.Large || request.Small) {
                const Source source = ReadIcons(path, request);
                if (!source.Large && !source.Small) {
                    failure = L"the shell gives no icon";
                } else {
                    look.Large = source.Large;
                    look.Small = source.Small;
                    look.IconSource = source.File;
                    look.IconSourceWrite = source.FileWrite;
                }
            }
            if (failure.empty() && request.Name) {
                look.Name = NameOf(path);
            }
        } catch (const std::exception& error) {
            failure = Orvel::Common::Logging::Widen(error.what());
        } catch (...) {
            failure = L"unknown error";
        }
    }
    mLink.reset();

    if (!failure.empty()) {
        NoteFailure(path, failure);
        look.Failed = true;
        look.IconSource.clear();
        look.IconSourceWrite = 0;
        const Fetch standIn = &ShortcutReader::StandInIcon;
        look.Large = request.Large ? At(mStandIn, request.LargeSize, standIn, false) : nullptr;
        look.Small = request.Small ? At(mStandIn, request.SmallSize, standIn, false) : nullptr;
        look.Name = request.Name ? LinkItemModel::FileNameWithoutLnk(path) : std::wstring();
    }
    return look;
}

std::wstring ShortcutReader::ReadName(const std::wstring& path)
{
    std::wstring name;
    if (const std::string damage = Damage(path); !damage.empty()) {
        NoteFailure(path, L"damaged file: " + Orvel::Common::Logging::Widen(damage));
    } else {
        try {
            name = NameOf(path);
        } catch (const std::exception& error) {
            NoteFailure(path, Orvel::Common::Logging::Widen(error.what()));
        } catch (...) {
            NoteFailure(path, L"unknown error");
        }
    }
    mLink.reset();
    return name.empty() ? LinkItemModel::FileNameWithoutLnk(path) : name;
}

std::wstring ShortcutReader::NameOf(const std::wstring& path)
{
    const std::wstring name = LinkItemModel::CutAtLastDot(mShell.TargetName(path));
    // Many shortcuts carry no ID list, or one whose target is gone: the file name still
    // tells them apart.
    return name.empty() ? LinkItemModel::FileNameWithoutLnk(path) : name;
}

ShortcutReader::Source ShortcutReader::ReadIcons(const std::wstring& path, const LookRequest& request)
{
    Source source;
    // The link's own icon location wins; then the target's own icons.
    std::optional<IconLocation> own = mShell.IconLocation(path);
    if (own && !own->File.empty()) {
        own->File = Expand(own->File);
        LocationEntry& entry = Location(*own);
        const Fetch fetch = [&](int size) { return mShell.Extract(own->File, own->Index, size); };
        if (Take(entry.Icons, fetch, true, request, source)) {
            source.File = own->File;
            source.FileWrite = entry.FileWrite;
            return source;
        }
    }
    const std::wstring target = mShell.TargetPath(path);
    if (!target.empty()) {
        const bool folder = DirectoryExists(target);
        if (!folder) {
            LocationEntry& entry = Location(IconLocation{target, 0});
            const Fetch fetch = [&](int size) { return mShell.Extract(target, 0, size); };
            if (Take(entry.Icons, fetch, true, request, source)) {
                source.File = target;
                source.FileWrite = entry.FileWrite;
                return source;
            }
        }
        // A document, a folder or a target that is gone: the icon of its kind.
        const std::wstring extension = folder ? std::wstring() : Lower(ExtensionOf(target));
        Sized& type = mTypes[folder ? std::wstring(L"<folder>") : extension];
        const Fetch fetch = [&](int size) { return mShell.TypeIcon(extension, folder, size); };
        if (Take(type, fetch, true, request, source)) {
            return source;
        }
    }
    // Last, the shell's own picture of the .lnk file, which already carries the arrow.
    Sized linkIcon;
    const Fetch fetch = [&](int size) { return mShell.LinkIcon(path, size); };
    Take(linkIcon, fetch, false, request, source);
    return source;
}

bool ShortcutReader::Take(Sized& images, const Fetch& fetch, bool overlay, const LookRequest& request,
                          Source& source)
{
    source.Large = request.Large ? At(images, request.LargeSize, fetch, overlay) : nullptr;
    source.Small = request.Small ? At(images, request.SmallSize, fetch, overlay) : nullptr;
    return source.Large || source.Small;
}

ShortcutReader::Image ShortcutReader::At(Sized& images, int size, const Fetch& fetch, bool overlay)
{
    if (images.None) {
        return nullptr;
    }
    const auto known = images.BySize.find(size);
    if (known != images.BySize.end()) {
        return known->second;
    }
    const Orvel::Common::UniqueIcon icon = fetch(size);
    Image image = Convert(icon.get(), size, overlay);
    if (!image) {
        // Remembered when the source gives nothing at all, so it is not asked again.
        images.None = images.BySize.empty();
        return nullptr;
    }
    return images.BySize.emplace(size, std::move(image)).first->second;
}

ShortcutReader::LocationEntry& ShortcutReader::Location(const IconLocation& location)
{
    const std::wstring key = Lower(location.File) + L"|" + std::to_wstring(location.Index);
    const auto known = mLocations.find(key);
    if (known != mLocations.end()) {
        return known->second;
    }
    LocationEntry entry;
    if (const std::optional<EntryFacts> facts = ReadEntryFacts(location.File)) {
        entry.FileWrite = facts->LastWrite;
    }
    return mLocations.emplace(key, std::move(entry)).first->second;
}

ShortcutReader::Image ShortcutReader::Convert(HICON icon, int size, bool overlay)
{
    if (icon == nullptr) {
        return nullptr;
    }
    const int own = IconEdge(icon);
    std::optional<Forms::PixelImage> image;
    if (own > size && own <= IconSizes::kMax) {
        image = Forms::IconToPixels(icon, own);
        if (image) {
            *image = IconSizes::ShrinkTo(*image, size);
        }
    } else {
        image = Forms::IconToPixels(icon, size);
    }
    if (!image) {
        return nullptr;
    }
    if (overlay) {
        const Fetch arrow = [this](int edge) { return mShell.Overlay(edge); };
        if (const Image overlayImage = At(mOverlay, size, arrow, false)) {
            Forms::CompositeOver(*image, *overlayImage);
        }
    }
    return std::make_shared<const Forms::PixelImage>(std::move(*image));
}

void ShortcutReader::NoteFailure(const std::wstring& path, const std::wstring& detail)
{
    // Once per shortcut: a panel asks for the same shortcuts again and again.
    if (mLoggedFailures.insert(Lower(path)).second) {
        LOG_ERR("ShortcutReader::Read", L"Cannot read shortcut " << path << L": " << detail);
    }
}

ShortcutReader::LoadedLink& ShortcutReader::Load(const std::wstring& link)
{
    if (mLink && mLink->Path == link) {
        return *mLink;
    }
    mLink = std::make_unique<LoadedLink>();
    mLink->Path = link;
    ComPtr<IShellLinkW> shellLink;
    ComPtr<IPersistFile> file;
    if (SUCCEEDED(
            ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&shellLink))) &&
        SUCCEEDED(shellLink.As(&file)) && SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
        mLink->Link = shellLink;
    }
    return *mLink;
}

std::optional<ShortcutReader::IconLocation> ShortcutReader::ShellIconLocation(const std::wstring& link)
{
    const ComPtr<IShellLinkW>& shellLink = Load(link).Link;
    std::vector<wchar_t> buffer(MAX_PATH + 1, L'\0');
    int index = 0;
    if (shellLink == nullptr ||
        FAILED(shellLink->GetIconLocation(buffer.data(), static_cast<int>(buffer.size()), &index)) ||
        buffer[0] == L'\0') {
        return std::nullopt;
    }
    return IconLocation{std::wstring(buffer.data()), index};
}

std::wstring ShortcutReader::ShellTargetPath(const std::wstring& link)
{
    const ComPtr<IShellLinkW>& shellLink = Load(link).Link;
    // Room for the longest path Windows knows, so a long target is not cut.
    std::vector<wchar_t> buffer(32768, L'\0');
    if (shellLink == nullptr || FAILED(shellLink->GetPath(buffer.data(), static_cast<int>(buffer.size()),
                                                          nullptr, SLGP_UNCPRIORITY))) {
        return std::wstring();
    }
    return std::wstring(buffer.data());
}

std::wstring ShortcutReader::ShellTargetName(const std::wstring& link)
{
    const ComPtr<IShellLinkW>& shellLink = Load(link).Link;
    Orvel::Common::UniqueTaskMem<ITEMIDLIST> target;
    if (shellLink == nullptr || FAILED(shellLink->GetIDList(target.put())) || !target) {
        return std::wstring();
    }
    SHFILEINFOW info{};
    if (::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(target.get()), 0, &info, sizeof(info),
                         SHGFI_PIDL | SHGFI_DISPLAYNAME) == 0) {
        return std::wstring();
    }
    return info.szDisplayName;
}
