#include "model/ShortcutReader.h"

#include "forms/FileBytes.h"
#include "forms/IconPixels.h"
#include "model/LinkFileCheck.h"
#include "model/LinkItemModel.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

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

ShortcutReader::IconPair ShellExtract(const std::wstring& file, int index)
{
    HICON large = nullptr;
    HICON small = nullptr;
    const UINT count = ::ExtractIconExW(file.c_str(), index, &large, &small, 1);
    ShortcutReader::IconPair icons;
    // UINT_MAX: the file could not be read; the handles are then left alone.
    if (count != UINT_MAX) {
        icons.Large.reset(large);
        icons.Small.reset(small);
    }
    return icons;
}

Orvel::Common::UniqueIcon ShellFileIcon(const std::wstring& path, DWORD attributes, UINT flags)
{
    SHFILEINFOW info{};
    if (::SHGetFileInfoW(path.c_str(), attributes, &info, sizeof(info), SHGFI_ICON | flags) == 0) {
        return Orvel::Common::UniqueIcon();
    }
    return Orvel::Common::UniqueIcon(info.hIcon);
}

ShortcutReader::IconPair ShellTypeIcon(const std::wstring& extension, bool folder)
{
    // Only the name's form counts with SHGFI_USEFILEATTRIBUTES: no file is looked at.
    const std::wstring name = folder ? std::wstring(L"folder") : L"file" + extension;
    const DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    ShortcutReader::IconPair icons;
    icons.Large = ShellFileIcon(name, attributes, SHGFI_USEFILEATTRIBUTES | SHGFI_LARGEICON);
    icons.Small = ShellFileIcon(name, attributes, SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    return icons;
}

ShortcutReader::IconPair ShellLinkIcon(const std::wstring& link)
{
    ShortcutReader::IconPair icons;
    icons.Large = ShellFileIcon(link, 0, SHGFI_LARGEICON);
    icons.Small = ShellFileIcon(link, 0, SHGFI_SMALLICON);
    return icons;
}

ShortcutReader::IconPair ShellOverlay()
{
    ShortcutReader::IconPair icons;
    for (const bool large : {true, false}) {
        SHSTOCKICONINFO info{};
        info.cbSize = sizeof(info);
        if (SUCCEEDED(::SHGetStockIconInfo(
                SIID_LINK, SHGSI_ICON | (large ? SHGSI_LARGEICON : SHGSI_SMALLICON), &info))) {
            (large ? icons.Large : icons.Small).reset(info.hIcon);
        }
    }
    if (icons.Large && icons.Small) {
        return icons;
    }
    // Wine answers the stock icon call without an icon; the arrow is shell32's icon
    // resource 30 there as on Windows.
    ShortcutReader::IconPair fromResource = ShellExtract(L"shell32.dll", -30);
    if (!icons.Large) {
        icons.Large = std::move(fromResource.Large);
    }
    if (!icons.Small) {
        icons.Small = std::move(fromResource.Small);
    }
    return icons;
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

int ShortcutReader::LargeSize()
{
    return ::GetSystemMetrics(SM_CXICON);
}

int ShortcutReader::SmallSize()
{
    return ::GetSystemMetrics(SM_CXSMICON);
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

ShortcutLook ShortcutReader::Read(const LookRequest& request)
{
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
                const Source source = ReadIcons(path);
                if (!source.Icons.Any()) {
                    failure = L"the shell gives no icon";
                } else {
                    look.Large = request.Large ? source.Icons.Large : nullptr;
                    look.Small = request.Small ? source.Icons.Small : nullptr;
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
        const Images& standIn = StandIn();
        look.Large = request.Large ? standIn.Large : nullptr;
        look.Small = request.Small ? standIn.Small : nullptr;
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

ShortcutReader::Source ShortcutReader::ReadIcons(const std::wstring& path)
{
    Source source;
    // The link's own icon location wins; then the target's own icons.
    std::optional<IconLocation> own = mShell.IconLocation(path);
    if (own && !own->File.empty()) {
        own->File = Expand(own->File);
        const LocationEntry& entry = FromLocation(*own);
        if (entry.Icons.Any()) {
            return Source{entry.Icons, own->File, entry.FileWrite};
        }
    }
    const std::wstring target = mShell.TargetPath(path);
    if (!target.empty()) {
        const bool folder = DirectoryExists(target);
        if (!folder) {
            const IconLocation location{target, 0};
            const LocationEntry& entry = FromLocation(location);
            if (entry.Icons.Any()) {
                return Source{entry.Icons, target, entry.FileWrite};
            }
        }
        // A document, a folder or a target that is gone: the icon of its kind.
        const Images& type = FromType(folder ? std::wstring() : target);
        if (type.Any()) {
            source.Icons = type;
            return source;
        }
    }
    // Last, the shell's own picture of the .lnk file, which already carries the arrow.
    source.Icons = Convert(mShell.LinkIcon(path), false);
    return source;
}

const ShortcutReader::LocationEntry& ShortcutReader::FromLocation(const IconLocation& location)
{
    const std::wstring key = Lower(location.File) + L"|" + std::to_wstring(location.Index);
    const auto known = mLocations.find(key);
    if (known != mLocations.end()) {
        return known->second;
    }
    LocationEntry entry;
    // Remembered even when the file gives nothing, so it is not asked again.
    entry.Icons = Convert(mShell.Extract(location.File, location.Index), true);
    if (const std::optional<EntryFacts> facts = ReadEntryFacts(location.File)) {
        entry.FileWrite = facts->LastWrite;
    }
    return mLocations.emplace(key, std::move(entry)).first->second;
}

const ShortcutReader::Images& ShortcutReader::FromType(const std::wstring& target)
{
    const bool folder = target.empty();
    const std::wstring extension = folder ? std::wstring() : Lower(ExtensionOf(target));
    const std::wstring key = folder ? std::wstring(L"<folder>") : extension;
    const auto known = mTypes.find(key);
    if (known != mTypes.end()) {
        return known->second;
    }
    return mTypes.emplace(key, Convert(mShell.TypeIcon(extension, folder), true)).first->second;
}

ShortcutReader::Images ShortcutReader::Convert(const IconPair& icons, bool overlay)
{
    Images images;
    // A file with one size only gives that icon scaled to the other.
    HICON large = icons.Large ? icons.Large.get() : icons.Small.get();
    HICON small = icons.Small ? icons.Small.get() : icons.Large.get();
    std::optional<Forms::PixelImage> largeImage = Forms::IconToPixels(large, LargeSize());
    std::optional<Forms::PixelImage> smallImage = Forms::IconToPixels(small, SmallSize());
    if (overlay && (largeImage || smallImage)) {
        const Images& arrow = OverlayImages();
        if (largeImage && arrow.Large) {
            Forms::CompositeOver(*largeImage, *arrow.Large);
        }
        if (smallImage && arrow.Small) {
            Forms::CompositeOver(*smallImage, *arrow.Small);
        }
    }
    if (largeImage) {
        images.Large = std::make_shared<const Forms::PixelImage>(std::move(*largeImage));
    }
    if (smallImage) {
        images.Small = std::make_shared<const Forms::PixelImage>(std::move(*smallImage));
    }
    return images;
}

const ShortcutReader::Images& ShortcutReader::OverlayImages()
{
    if (!mOverlay) {
        mOverlay.emplace();
        const IconPair icons = mShell.Overlay();
        if (std::optional<Forms::PixelImage> large = Forms::IconToPixels(icons.Large.get(), LargeSize())) {
            mOverlay->Large = std::make_shared<const Forms::PixelImage>(std::move(*large));
        }
        if (std::optional<Forms::PixelImage> small = Forms::IconToPixels(icons.Small.get(), SmallSize())) {
            mOverlay->Small = std::make_shared<const Forms::PixelImage>(std::move(*small));
        }
    }
    return *mOverlay;
}

const ShortcutReader::Images& ShortcutReader::StandIn()
{
    if (!mStandIn) {
        mStandIn.emplace();
        if (std::optional<Forms::PixelImage> large =
                Forms::IconToPixels(LinkItemModel::PlaceholderIcon(true), LargeSize())) {
            mStandIn->Large = std::make_shared<const Forms::PixelImage>(std::move(*large));
        }
        if (std::optional<Forms::PixelImage> small =
                Forms::IconToPixels(LinkItemModel::PlaceholderIcon(false), SmallSize())) {
            mStandIn->Small = std::make_shared<const Forms::PixelImage>(std::move(*small));
        }
    }
    return *mStandIn;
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
