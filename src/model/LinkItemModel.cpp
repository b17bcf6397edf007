#include "model/LinkItemModel.h"

#include "model/ShortcutReader.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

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

namespace {

// Whether an icon is still to be asked for: none held, or (with a size) one of another
// size, and not yet asked for at that size (`asked`: the size last asked for, 0 for none;
// `size` 0: any size will do).
bool IconMissing(bool wanted, const std::shared_ptr<const Forms::PixelImage>& image, int size, int asked)
{
    if (!wanted) {
        return false;
    }
    if (size == 0) {
        return !image && asked == 0;
    }
    return (!image || image->Width != size) && asked != size;
}

} // namespace

LookRequest LinkItemModel::TakeMissingLook(bool large, bool small, bool name)
{
    return TakeMissingLook(large, small, name, 0, 0);
}

LookRequest LinkItemModel::TakeMissingLook(bool large, bool small, bool name, int largeSize, int smallSize)
{
    LookRequest request;
    request.Large = IconMissing(large, mLook.Large, largeSize, mLargeAsked);
    request.Small = IconMissing(small, mLook.Small, smallSize, mSmallAsked);
    request.Name = name && mLook.Name.empty() && !mNameAsked;
    if (largeSize != 0) {
        request.LargeSize = largeSize;
    }
    if (smallSize != 0) {
        request.SmallSize = smallSize;
    }
    if (request.Large || request.Small || request.Name) {
        request.Path = mPath;
        mLargeAsked = request.Large ? request.LargeSize : mLargeAsked;
        mSmallAsked = request.Small ? request.SmallSize : mSmallAsked;
        mNameAsked = mNameAsked || request.Name;
    }
    return request;
}

const std::wstring& LinkItemModel::GetDisplayName() const
{
    if (!mLook.Name.empty()) {
        return mLook.Name;
    }
    if (!mNameRead) {
        mNameRead = true;
        // A damaged file is never handed to the shell, and its damage is logged already.
        if (IsDamaged()) {
            mDisplayName = FileNameWithoutLnk(mPath);
        } else {
            ShortcutReader reader;
            mDisplayName = reader.ReadName(mPath);
        }
    }
    return mDisplayName;
}

bool LinkItemModel::IsDamaged() const
{
    if (mDamageChecked) {
        return mDamaged;
    }
    mDamageChecked = true;
    const std::string problem = ShortcutReader::Damage(mPath);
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
        LOG_ERR("LinkItemModel::Fetch",
                L"Cannot read shortcut " << mPath << L" (" << what << L"): " << detail);
    }
    mReadFailed = true;
}

std::wstring LinkItemModel::FileNameWithoutLnk(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::wstring extension = L".lnk";
    if (name.size() > extension.size() &&
        ::CompareStringOrdinal(name.c_str() + name.size() - extension.size(),
                               static_cast<int>(extension.size()), extension.c_str(),
                               static_cast<int>(extension.size()), TRUE) == CSTR_EQUAL) {
        name.resize(name.size() - extension.size());
    }
    return name;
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
    const std::wstring explorer =
        folder.empty() ? std::wstring(L"explorer.exe") : JoinPath(folder, L"explorer.exe");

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
