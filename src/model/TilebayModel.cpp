#include "model/TilebayModel.h"

#include "forms/Handles.h"
#include "forms/IniFile.h"
#include "model/IniList.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>

using Orvel::Common::DirectoryExists;
using Orvel::Common::EnsureFolderExists;
using Orvel::Common::ExtractFileDir;
using Orvel::Common::ExtractFileName;
using Orvel::Common::FileExists;
using Orvel::Common::IsPlainPathComponent;
using Orvel::Common::JoinPath;
using Orvel::Common::LongNameInFolder;
using Orvel::Common::PathExists;
using Orvel::Common::ProgramFolder;
using Orvel::Common::SamePath;

namespace {

const wchar_t* const kGroup = L"Group";

SYSTEMTIME LocalNow()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return now;
}

// Where and how the six groups of a first run without starting data look.
struct DefaultGroup {
    int X;
    int Y;
    int Column;
    bool IsLarge;
    bool IsTitleVisible;
    int BackgroundIndex;
};

const DefaultGroup kDefaultGroups[] = {
    {40, 48, 0, true, false, 5},   {440, 424, 1, false, false, 4}, {440, 216, 0, true, true, 1},
    {40, 224, 0, true, false, 6},  {440, 48, 0, true, false, 0},   {40, 408, 0, true, false, 3},
};

// A list of paths as the shell's file operation takes it: each ended by a null, the whole
// list by a second one.
std::wstring ShellPathList(const std::vector<std::wstring>& paths)
{
    std::wstring list;
    for (const std::wstring& path : paths) {
        list += path;
        list += L'\0';
    }
    list += L'\0';
    return list;
}

} // namespace

TilebayModel::TilebayModel()
    : mInitDataFolder(JoinPath(ProgramFolder(), L"InitData")), mNow(&LocalNow)
{
}

TilebayModel::~TilebayModel() = default;

std::wstring TilebayModel::GroupsFilePath() const
{
    return JoinPath(mFolder, L"groups.txt");
}

void TilebayModel::SetFolder(const std::wstring& path)
{
    mFolder = path;
    SeedIfNeeded();
}

bool TilebayModel::SeedIfNeeded()
{
    if (mFolder.empty() || FileExists(GroupsFilePath())) {
        return false;
    }
    if (DirectoryExists(mInitDataFolder)) {
        // The starting data is merged into the model folder: on a first run the folder is
        // created as its copy; a folder that exists already (groups.txt deleted) gets the
        // entries it lacks, and nothing of the user's is overwritten or asked about.
        EnsureFolderExists(mFolder);
        std::vector<std::wstring> sources;
        WIN32_FIND_DATAW found{};
        Forms::UniqueFindHandle find(::FindFirstFileW(JoinPath(mInitDataFolder, L"*").c_str(), &found));
        if (find) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L".." && !PathExists(JoinPath(mFolder, name))) {
                    sources.push_back(JoinPath(mInitDataFolder, name));
                }
            } while (::FindNextFileW(find.get(), &found));
        }
        if (!sources.empty()) {
            const std::wstring from = ShellPathList(sources);
            const std::wstring to = ShellPathList({mFolder});
            SHFILEOPSTRUCTW operation{};
            operation.wFunc = FO_COPY;
            operation.pFrom = from.c_str();
            operation.pTo = to.c_str();
            operation.fFlags = FOF_SILENT | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
            const int result = ::SHFileOperationW(&operation);
            if (result != 0 || operation.fAnyOperationsAborted) {
                LOG_ERR("TilebayModel::SeedIfNeeded", L"Copy of " << mInitDataFolder << L" to " << mFolder
                                                                  << L" failed: " << result);
            }
        }
        return true;
    }
    for (const DefaultGroup& defaults : kDefaultGroups) {
        LinkGroupModel* group = CreateGroup();
        if (group == nullptr) {
            continue;
        }
        LinkGroupSettings& settings = group->mSettings;
        settings.X = defaults.X;
        settings.Y = defaults.Y;
        settings.Column = defaults.Column;
        settings.IsLarge = defaults.IsLarge;
        settings.IsTitleVisible = defaults.IsTitleVisible;
        settings.BackgroundIndex = defaults.BackgroundIndex;
        settings.Save();
    }
    return true;
}

void TilebayModel::Load()
{
    mGroups.clear();
    // No folder yet: nothing to read (and never the current folder).
    if (mFolder.empty()) {
        return;
    }
    const Forms::IniFile ini(GroupsFilePath());
    const int count = ini.ReadInteger(kGroup, L"Count", 0);
    std::vector<std::wstring> seen;
    for (int i : ReadListIndexes(ini, kGroup, count)) {
        const std::wstring name = ini.ReadString(kGroup, ListKey(i), L"");
        if (name.empty()) {
            continue;
        }
        // The name comes from a file: only a folder directly inside the model folder is
        // taken, or removing the group could delete something outside it.
        if (!IsPlainPathComponent(name)) {
            LOG_ERR("TilebayModel::Load", L"Skipped entry " << i << L" \"" << name << L"\" of " << GroupsFilePath());
            continue;
        }
        const std::wstring path = JoinPath(mFolder, name);
        if (!DirectoryExists(path)) {
            continue;
        }
        // Two groups on one folder would write over each other, and deleting one would
        // delete the other's files: the first entry wins.
        const std::wstring identity = LongNameInFolder(mFolder, name);
        if (std::any_of(seen.begin(), seen.end(), [&](const std::wstring& other) { return SamePath(other, identity); })) {
            LOG_ERR("TilebayModel::Load", L"Skipped repeated entry " << i << L" \"" << name << L"\" of " << GroupsFilePath());
            continue;
        }
        seen.push_back(identity);
        auto group = std::make_unique<LinkGroupModel>();
        LoadGroup(group.get(), path);
        mGroups.push_back(std::move(group));
    }
}

void TilebayModel::Save()
{
    if (mFolder.empty()) {
        return;
    }
    Forms::IniFile ini(GroupsFilePath());
    ini.EraseSection(kGroup);
    ini.WriteInteger(kGroup, L"Count", static_cast<int>(mGroups.size()));
    for (std::size_t i = 0; i < mGroups.size(); ++i) {
        ini.WriteString(kGroup, ListKey(static_cast<int>(i)), ExtractFileName(mGroups[i]->mPath));
    }
    if (!ini.Commit()) {
        LOG_ERR("TilebayModel::Save", L"Cannot write " << GroupsFilePath());
    }
}

LinkGroupModel* TilebayModel::AddGroup(const std::wstring& name)
{
    if (mFolder.empty() || !IsPlainPathComponent(name)) {
        LOG_ERR("TilebayModel::AddGroup", L"Refused folder name \"" << name << L"\" in \"" << mFolder << L"\"");
        return nullptr;
    }
    const std::wstring path = JoinPath(mFolder, name);
    for (const auto& group : mGroups) {
        if (SamePath(ExtractFileName(group->mPath), name)) {
            LOG_ERR("TilebayModel::AddGroup", L"Folder already listed: \"" << name << L"\"");
            return nullptr;
        }
    }
    if (!PathExists(path) && !EnsureFolderExists(path)) {
        LOG_ERR("TilebayModel::AddGroup", L"Cannot create " << path);
    }
    auto group = std::make_unique<LinkGroupModel>();
    LoadGroup(group.get(), path);
    mGroups.push_back(std::move(group));
    Save();
    return mGroups.back().get();
}

LinkGroupModel* TilebayModel::CreateGroup()
{
    const SYSTEMTIME now = mNow.empty() ? LocalNow() : mNow();
    wchar_t stamp[32] = {};
    std::swprintf(stamp, 32, L"%04u%02u%02u%02u%02u%02u%03u", static_cast<unsigned>(now.wYear),
                  static_cast<unsigned>(now.wMonth), static_cast<unsigned>(now.wDay),
                  static_cast<unsigned>(now.wHour), static_cast<unsigned>(now.wMinute),
                  static_cast<unsigned>(now.wSecond), static_cast<unsigned>(now.wMilliseconds));
    std::wstring name = stamp;
    // A file of that name would block the folder as much as a folder would.
    while (PathExists(JoinPath(mFolder, name))) {
        name += L"0";
    }
    return AddGroup(name);
}

void TilebayModel::RemoveGroup(LinkGroupModel* group)
{
    const auto found = std::find_if(mGroups.begin(), mGroups.end(),
                                    [group](const std::unique_ptr<LinkGroupModel>& g) { return g.get() == group; });
    if (found == mGroups.end()) {
        return;
    }
    const std::wstring path = (*found)->mPath;
    mGroups.erase(found);
    Save();

    // Only a folder directly inside the model folder is ever deleted.
    if (!SamePath(ExtractFileDir(path), ExtractFileDir(JoinPath(mFolder, L"x"))) ||
        !IsPlainPathComponent(ExtractFileName(path)) || !DirectoryExists(path)) {
        LOG_ERR("TilebayModel::RemoveGroup", L"Not deleted: " << path);
        return;
    }
    const std::wstring from = ShellPathList({path});
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // No question, no progress window, no recycle bin: the folder is gone for good.
    operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    const int result = ::SHFileOperationW(&operation);
    if (result != 0 || operation.fAnyOperationsAborted) {
        LOG_ERR("TilebayModel::RemoveGroup", L"Delete of " << path << L" failed: " << result);
    }
}

void TilebayModel::MoveGroupToEnd(LinkGroupModel* group)
{
    if (mGroups.empty() || mGroups.back().get() == group) {
        return;
    }
    const auto last = mGroups.end() - 1;
    const auto found = std::find_if(mGroups.begin(), last,
                                    [group](const std::unique_ptr<LinkGroupModel>& g) { return g.get() == group; });
    if (found == last) {
        return;
    }
    std::unique_ptr<LinkGroupModel> moved = std::move(*found);
    mGroups.erase(found);
    mGroups.push_back(std::move(moved));
    Save();
}

void TilebayModel::LoadGroup(LinkGroupModel* group, const std::wstring& path)
{
    std::wstring folder = path;
    while (folder.size() > 1 && folder.back() == L'\\') {
        folder.pop_back();
    }
    group->mPath = folder;
    group->mSettings.mFilePath = JoinPath(folder, L"settings.txt");
    group->mSettings.Load();
    group->LoadLinks();
}
