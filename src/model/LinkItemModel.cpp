#include "model/LinkItemModel.h"

#include "forms/FileBytes.h"
#include "model/LinkFileCheck.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <exception>
#include <vector>

using Microsoft::WRL::ComPtr;
using Orvel::Common::DirectoryExists;
using Orvel::Common::FileExists;
using Orvel::Common::JoinPath;

namespace {

void ShellExecuteRequest(const LinkItemModel::ShellRequest& request)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = 0;
    info.hwnd = nullptr;
    info.lpVerb = request.Verb.empty() ? nullptr : request.Verb.c_str();
    info.lpFile = request.File.c_str();
    info.lpParameters = request.Parameters.empty() ? nullptr : request.Parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = request.Show;
    // The outcome is the shell's to report; nothing waits for the started program.
    ::ShellExecuteExW(&info);
}

LinkItemModel::Launcher& CurrentLauncher()
{
    static LinkItemModel::Launcher launcher = &ShellExecuteRequest;
    return launcher;
}

// The shell link object loaded from a .lnk file for reading; null when any step fails.
ComPtr<IShellLinkW> LoadShellLink(const std::wstring& path)
{
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) {
        return nullptr;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file)) || FAILED(file->Load(path.c_str(), STGM_READ))) {
        return nullptr;
    }
    return link;
}

// The shortcut's target as an item ID list (free with CoTaskMemFree); null when unreadable.
PIDLIST_ABSOLUTE ReadTargetIdList(const std::wstring& path)
{
    ComPtr<IShellLinkW> link = LoadShellLink(path);
    PIDLIST_ABSOLUTE list = nullptr;
    if (link == nullptr || FAILED(link->GetIDList(&list))) {
        return nullptr;
    }
    return list;
}

// The shell's own icon of the .lnk file (owned by the caller), or null.
HICON ShellIcon(const std::wstring& path, bool large)
{
    SHFILEINFOW info{};
    const UINT flags = SHGFI_SYSICONINDEX | SHGFI_ICON | (large ? SHGFI_LARGEICON : SHGFI_SMALLICON);
    const DWORD_PTR result = ::SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), flags);
    if (result == 0) {
        return info.hIcon;
    }
    HICON icon = ::ImageList_GetIcon(reinterpret_cast<HIMAGELIST>(result), info.iIcon, ILD_NORMAL);
    // The call also filled in an icon of its own; the list's copy is the one kept.
    if (info.hIcon != nullptr) {
        ::DestroyIcon(info.hIcon);
    }
    return icon;
}

// The display name of the shortcut's target ID list; empty without one.
std::wstring ShellTargetName(const std::wstring& path)
{
    std::wstring name;
    if (PIDLIST_ABSOLUTE target = ReadTargetIdList(path)) {
        SHFILEINFOW nameInfo{};
        if (::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(target), 0, &nameInfo, sizeof(nameInfo),
                             SHGFI_PIDL | SHGFI_DISPLAYNAME) != 0) {
            name = nameInfo.szDisplayName;
        }
        ::CoTaskMemFree(target);
    }
    return name;
}

LinkItemModel::ShellReader& CurrentReader()
{
    static LinkItemModel::ShellReader reader{&ShellIcon, &ShellTargetName};
    return reader;
}

std::wstring Describe(const std::exception& error)
{
    return Orvel::Common::Logging::Widen(error.what());
}

} // namespace

LinkItemModel::LinkItemModel() = default;

LinkItemModel::~LinkItemModel() = default;

void LinkItemModel::SetPath(const std::wstring& path)
{
    mPath = path;
}

void LinkItemModel::SetLook(const ShortcutLook& look)
{
    if (look.Large) {
        mLook.Large = look.Large;
    }
    if (look.Small) {
        mLook.Small = look.Small;
    }
    if (!look.Name.empty()) {
        mLook.Name = look.Name;
    }
    mLook.Failed = mLook.Failed || look.Failed;
    mLook.IconSource = look.IconSource;
    mLook.IconSourceWrite = look.IconSourceWrite;
    mLook.Stamp = look.Stamp;
}

LookRequest LinkItemModel::TakeMissingLook(bool large, bool small, bool name)
{
    LookRequest request;
    request.Large = large && !mLook.Large && !mLargeAsked;
    request.Small = small && !mLook.Small && !mSmallAsked;
    request.Name = name && mLook.Name.empty() && !mNameAsked;
    if (request.Large || request.Small || request.Name) {
        request.Path = mPath;
        mLargeAsked = mLargeAsked || request.Large;
        mSmallAsked = mSmallAsked || request.Small;
        mNameAsked = mNameAsked || request.Name;
    }
    return request;
}

HICON LinkItemModel::GetLargeIcon()
{
    if (!mLargeFetched) {
        mLargeFetched = true;
        mLargeIcon.reset(FetchIcon(true));
    }
    return mLargeIcon ? mLargeIcon.get() : PlaceholderIcon(true);
}

HICON LinkItemModel::GetSmallIcon()
{
    if (!mSmallFetched) {
        mSmallFetched = true;
        mSmallIcon.reset(FetchIcon(false));
    }
    return mSmallIcon ? mSmallIcon.get() : PlaceholderIcon(false);
}

HICON LinkItemModel::FetchIcon(bool large)
{
    HICON icon = nullptr;
    if (IsDamaged()) {
        FetchName();
        return nullptr;
    }
    // A shortcut the shell cannot cope with costs this one item its icon, nothing more.
    try {
        icon = CurrentReader().Icon(mPath, large);
        if (icon == nullptr) {
            NoteReadFailure("icon", L"the shell gives none");
        }
    } catch (const std::exception& error) {
        NoteReadFailure("icon", Describe(error));
    } catch (...) {
        NoteReadFailure("icon", L"unknown error");
    }
    FetchName();
    return icon;
}

void LinkItemModel::FetchName()
{
    if (mNameFetched) {
        return;
    }
    mNameFetched = true;
    std::wstring name;
    try {
        if (!IsDamaged()) {
            name = CutAtLastDot(CurrentReader().TargetName(mPath));
        }
    } catch (const std::exception& error) {
        NoteReadFailure("name", Describe(error));
    } catch (...) {
        NoteReadFailure("name", L"unknown error");
    }
    // Many shortcuts carry no ID list, or one whose target is gone: the file name still
    // tells them apart.
    mDisplayName = name.empty() ? FileNameWithoutLnk(mPath) : name;
}

bool LinkItemModel::IsDamaged() const
{
    if (mDamageChecked) {
        return mDamaged;
    }
    mDamageChecked = true;
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!::GetFileAttributesExW(mPath.c_str(), GetFileExInfoStandard, &attributes) ||
        (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    std::string problem;
    if (attributes.nFileSizeHigh != 0 || attributes.nFileSizeLow > kMaxLinkFileBytes) {
        problem = "too large for a shortcut";
    } else if (const std::optional<std::vector<std::uint8_t>> bytes = Forms::ReadFileBytes(mPath)) {
        problem = CheckLinkFile(bytes->data(), bytes->size());
    }
    if (!problem.empty()) {
        mDamaged = true;
        NoteReadFailure("damaged file", Orvel::Common::Logging::Widen(problem));
    }
    return mDamaged;
}

void LinkItemModel::NoteReadFailure(const char* what, const std::wstring& detail) const
{
    // Once per shortcut: it is painted again and again.
    if (!mReadFailed) {
        LOG_ERR("LinkItemModel::Fetch", L"Cannot read shortcut " << mPath << L" (" << what << L"): " << detail);
    }
    mReadFailed = true;
}

HICON LinkItemModel::PlaceholderIcon(bool large)
{
    static Forms::UniqueIcon icons[2];
    static bool made[2] = {false, false};
    const int i = large ? 0 : 1;
    if (!made[i]) {
        made[i] = true;
        const int size = ::GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON);
        // A copy of the system's shared icon, so that it can be owned and destroyed.
        icons[i].reset(static_cast<HICON>(
            ::CopyImage(::LoadIconW(nullptr, IDI_APPLICATION), IMAGE_ICON, size, size, 0)));
    }
    return icons[i].get();
}

std::wstring LinkItemModel::FileNameWithoutLnk(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::wstring extension = L".lnk";
    if (name.size() > extension.size() &&
        ::CompareStringOrdinal(name.c_str() + name.size() - extension.size(), static_cast<int>(extension.size()),
                               extension.c_str(), static_cast<int>(extension.size()), TRUE) == CSTR_EQUAL) {
        name.resize(name.size() - extension.size());
    }
    return name;
}

LinkItemModel::ShellReader LinkItemModel::SetShellReader(ShellReader reader)
{
    ShellReader previous = CurrentReader();
    CurrentReader().Icon = reader.Icon.empty() ? boost::function<HICON(const std::wstring&, bool)>(&ShellIcon)
                                               : reader.Icon;
    CurrentReader().TargetName = reader.TargetName.empty()
                                     ? boost::function<std::wstring(const std::wstring&)>(&ShellTargetName)
                                     : reader.TargetName;
    return previous;
}

std::wstring LinkItemModel::CutAtLastDot(const std::wstring& name)
{
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring LinkItemModel::GetTargetPath() const
{
    if (IsDamaged()) {
        return std::wstring();
    }
    ComPtr<IShellLinkW> link = LoadShellLink(mPath);
    if (link == nullptr) {
        return std::wstring();
    }
    // Room for the longest path Windows knows, so a long target is not cut.
    std::vector<wchar_t> buffer(32768, L'\0');
    if (FAILED(link->GetPath(buffer.data(), static_cast<int>(buffer.size()), nullptr, SLGP_UNCPRIORITY))) {
        return std::wstring();
    }
    return std::wstring(buffer.data());
}

bool LinkItemModel::TargetExists() const
{
    const std::wstring target = GetTargetPath();
    return !target.empty() && (FileExists(target) || DirectoryExists(target));
}

void LinkItemModel::Open() const
{
    // The shell would read the damaged file to launch it.
    if (IsDamaged()) {
        LOG_ERR("LinkItemModel::Open", L"Not launching damaged shortcut " << mPath);
        return;
    }
    CurrentLauncher()(ShellRequest{mPath, L"", L"", SW_SHOWNORMAL});
}

void LinkItemModel::OpenProperties() const
{
    if (IsDamaged()) {
        LOG_ERR("LinkItemModel::OpenProperties", L"Not opening damaged shortcut " << mPath);
        return;
    }
    CurrentLauncher()(ShellRequest{mPath, L"properties", L"", SW_SHOWNORMAL});
}

LinkItemModel::ShellRequest LinkItemModel::MakeOpenTargetLocationRequest() const
{
    // The file manager of this Windows installation, wherever it lives.
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH + 1);
    const std::wstring folder = (length > 0 && length <= MAX_PATH) ? std::wstring(windows, length) : L"";
    const std::wstring explorer = folder.empty() ? std::wstring(L"explorer.exe") : JoinPath(folder, L"explorer.exe");

    // The target comes out of a file: quoted, so that a comma or blank in it cannot add
    // switches or change what the file manager opens.
    std::wstring parameters = L"/n,/select,";
    const std::wstring target = GetTargetPath();
    if (!target.empty()) {
        parameters += L"\"" + target + L"\"";
    }
    return ShellRequest{explorer, L"", parameters, SW_SHOWNORMAL};
}

void LinkItemModel::OpenTargetLocation() const
{
    CurrentLauncher()(MakeOpenTargetLocationRequest());
}

LinkItemModel::Launcher LinkItemModel::SetLauncher(Launcher launcher)
{
    Launcher previous = CurrentLauncher();
    CurrentLauncher() = launcher.empty() ? Launcher(&ShellExecuteRequest) : launcher;
    return previous;
}
