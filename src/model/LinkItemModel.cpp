#include "model/LinkItemModel.h"

#include "toolkit/Paths.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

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

} // namespace

LinkItemModel::LinkItemModel() = default;

LinkItemModel::~LinkItemModel() = default;

void LinkItemModel::SetPath(const std::wstring& path)
{
    mPath = path;
}

HICON LinkItemModel::GetLargeIcon()
{
    if (!mLargeIcon) {
        mLargeIcon.reset(FetchIconAndName(true));
    }
    return mLargeIcon.get();
}

HICON LinkItemModel::GetSmallIcon()
{
    if (!mSmallIcon) {
        mSmallIcon.reset(FetchIconAndName(false));
    }
    return mSmallIcon.get();
}

HICON LinkItemModel::FetchIconAndName(bool large)
{
    SHFILEINFOW info{};
    const UINT flags = SHGFI_SYSICONINDEX | SHGFI_ICON | (large ? SHGFI_LARGEICON : SHGFI_SMALLICON);
    const DWORD_PTR result = ::SHGetFileInfoW(mPath.c_str(), 0, &info, sizeof(info), flags);
    HICON icon = nullptr;
    if (result != 0) {
        icon = ::ImageList_GetIcon(reinterpret_cast<HIMAGELIST>(result), info.iIcon, ILD_NORMAL);
        // The call also filled in an icon of its own; the list's copy is the one kept.
        if (info.hIcon != nullptr) {
            ::DestroyIcon(info.hIcon);
        }
    } else {
        icon = info.hIcon;
    }

    // The name is the same for both sizes: once read, the second fetch need not ask again.
    if (!mDisplayName.empty()) {
        return icon;
    }
    std::wstring name;
    if (PIDLIST_ABSOLUTE target = ReadTargetIdList(mPath)) {
        SHFILEINFOW nameInfo{};
        if (::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(target), 0, &nameInfo, sizeof(nameInfo),
                             SHGFI_PIDL | SHGFI_DISPLAYNAME) != 0) {
            name = nameInfo.szDisplayName;
        }
        ::CoTaskMemFree(target);
    }
    mDisplayName = CutAtLastDot(name);
    return icon;
}

std::wstring LinkItemModel::CutAtLastDot(const std::wstring& name)
{
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring LinkItemModel::GetTargetPath() const
{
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
    CurrentLauncher()(ShellRequest{mPath, L"", L"", SW_SHOWNORMAL});
}

void LinkItemModel::OpenProperties() const
{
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
