/*
 * Keeps the launcher's ordered list of link groups in step with a model folder, where groups.txt
 * names one sub-folder per group and each group loads its own settings.txt and links from that
 * folder. SetFolder picks the folder and seeds it: it rebuilds groups.txt from the group folders
 * it finds, copies the starting data, or makes default groups. Load then fills mGroups, keeping
 * lines whose folder is away in mKeptEntries. Add, create, remove and move-to-end each change
 * mGroups and then call Save, which merges the kept lines back in. One UndoJournal is shared with
 * every adopted group; RemoveGroup and the Begin/EndGroupPlace pair record into it, and Undo hands
 * it this model.
 */
#include "model/TilebayModel.h"

#include "forms/IniFile.h"
#include "model/IniList.h"
#include "model/RecycleBin.h"
#include "toolkit/Handles.h"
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

// Section name in groups.txt; it holds Count and one list key per entry.
const wchar_t* const kGroup = L"Group";

// Default clock for mNow, also used by CreateGroup when mNow is empty.
SYSTEMTIME LocalNow()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return now;
}

// Where and how the six groups of a first run without starting data look.
struct DefaultGroup
{
    int X;
    int Y;
    int Column;
    bool IsLarge;
    bool IsTitleVisible;
    int BackgroundIndex;
};

// Applied in order, one per CreateGroup call, only when the model folder is empty and no InitData
// folder exists.
const DefaultGroup kDefaultGroups[] = {
    {40, 48, 0, true, false, 5},  {440, 424, 1, false, false, 4}, {440, 216, 0, true, true, 1},
    {40, 224, 0, true, false, 6}, {440, 48, 0, true, false, 0},   {40, 408, 0, true, false, 3},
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
    // The explicit null plus the string's own terminator give c_str() the double null the shell
    // needs; one path P becomes P, null, null.
    list += L'\0';
    return list;
}

} // namespace

// mNow can be replaced by any function returning a SYSTEMTIME, which fixes the folder names
// CreateGroup makes.
TilebayModel::TilebayModel()
    : mInitDataFolder(JoinPath(ProgramFolder(), L"InitData"))
    , mNow(&LocalNow)
{}

TilebayModel::~TilebayModel() = default;

std::wstring TilebayModel::GroupsFilePath() const
{
    return JoinPath(mFolder, L"groups.txt");
}

void TilebayModel::SetFolder(const std::wstring& path)
{
    // The journal and a pending drag hold paths from the previous folder, so both are dropped
    // before the folder changes; otherwise an undo could restore into the wrong folder.
    mJournal.Clear();
    mPlaceBefore.reset();
    mFolder = path;
    // Seeding runs on every folder change but returns at once when groups.txt exists; nothing is
    // loaded here, so Load must follow.
    SeedIfNeeded();
}

bool TilebayModel::SeedIfNeeded()
{
    // An empty mFolder means no folder is set yet, so nothing is made.
    if (mFolder.empty() || FileExists(GroupsFilePath())) {
        return false;
    }
    // Without groups.txt the folder's contents decide: group folders of the user's are listed
    // again, and only a folder holding nothing at all gets the starting data.
    bool empty = true;
    std::vector<GroupFolder> groups = FindGroupFolders(empty);
    if (!groups.empty()) {
        RebuildGroupsFile(groups);
        return true;
    }
    if (!empty) {
        LOG_INF("TilebayModel::SeedIfNeeded",
                mFolder << L" has no groups.txt and no group folder but is not empty:"
                           L" nothing is seeded");
        return false;
    }
    if (DirectoryExists(mInitDataFolder)) {
        // The starting data is copied entry by entry into the (empty or missing) model
        // folder, so that nothing lands in a sub-folder and nothing is asked about.
        EnsureFolderExists(mFolder);
        std::vector<std::wstring> sources;
        WIN32_FIND_DATAW found{};
        Orvel::Common::UniqueFindHandle find(
            ::FindFirstFileW(JoinPath(mInitDataFolder, L"*").c_str(), &found));
        // When InitData cannot be listed, sources stay empty and no copy is started.
        if (find) {
            do {
                const std::wstring name = found.cFileName;
                // Names already present in mFolder are left out, so the copy never replaces an
                // existing entry.
                if (name != L"." && name != L".." && !PathExists(JoinPath(mFolder, name))) {
                    sources.push_back(JoinPath(mInitDataFolder, name));
                }
            } while (::FindNextFileW(find.get(), &found));
        }
        if (!sources.empty()) {
            const std::wstring from = ShellPathList(sources);
            // With one destination folder for all sources, FO_COPY puts each source directly
            // inside mFolder under its own name.
            const std::wstring to = ShellPathList({mFolder});
            SHFILEOPSTRUCTW operation{};
            operation.wFunc = FO_COPY;
            operation.pFrom = from.c_str();
            operation.pTo = to.c_str();
            // No progress window, no prompt to create folders and no error dialog; a failure shows
            // only in the result and in fAnyOperationsAborted.
            operation.fFlags = FOF_SILENT | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
            const int result = ::SHFileOperationW(&operation);
            if (result != 0 || operation.fAnyOperationsAborted) {
                LOG_ERR("TilebayModel::SeedIfNeeded",
                        L"Copy of " << mInitDataFolder << L" to " << mFolder << L" failed: " << result);
            }
        }
        // True after the copy step whatever its result, once any failure is logged.
        return true;
    }
    for (const DefaultGroup& defaults : kDefaultGroups) {
        // CreateGroup goes through AddGroup, which makes the folder, appends the group and saves
        // groups.txt. Two groups made in the same millisecond still get different names, because
        // the first folder exists when the second name is checked.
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
        // Writes the placed values to the new group's settings.txt.
        settings.Save();
    }
    return true;
}

std::vector<TilebayModel::GroupFolder> TilebayModel::FindGroupFolders(bool& empty) const
{
    std::vector<GroupFolder> groups;
    // Starts as true, so a listing that finds only "." and ".." counts as empty.
    empty = true;
    WIN32_FIND_DATAW found{};
    Orvel::Common::UniqueFindHandle find(::FindFirstFileW(JoinPath(mFolder, L"*").c_str(), &found));
    if (!find) {
        const DWORD error = ::GetLastError();
        // A folder that is there but cannot be listed may well hold the user's groups.
        empty = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (!empty) {
            LOG_ERR("TilebayModel::SeedIfNeeded", L"Cannot list " << mFolder << L", error " << error);
        }
        return groups;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        // Any entry at all, file or folder, group or not, makes the folder non-empty.
        empty = false;
        // A group folder is a directory with a plain name that holds a settings.txt; its creation
        // time orders the rebuilt list.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && IsPlainPathComponent(name) &&
            FileExists(JoinPath(JoinPath(mFolder, name), L"settings.txt"))) {
            groups.push_back(GroupFolder{name, found.ftCreationTime});
        }
    } while (::FindNextFileW(find.get(), &found));
    return groups;
}

void TilebayModel::RebuildGroupsFile(std::vector<GroupFolder> groups)
{
    // Oldest first, as the groups were made; folders made at the same moment by name.
    std::sort(groups.begin(), groups.end(), [](const GroupFolder& a, const GroupFolder& b) {
        // CompareFileTime returns -1, 0 or 1; only a tie falls back to the name key.
        const int order = ::CompareFileTime(&a.created, &b.created);
        return order != 0 ? order < 0 : Forms::CaseBlindKey(a.name) < Forms::CaseBlindKey(b.name);
    });
    Forms::IniFile ini(GroupsFilePath());
    // Erasing the section first drops any list keys beyond the new count.
    ini.EraseSection(kGroup);
    ini.WriteInteger(kGroup, L"Count", static_cast<int>(groups.size()));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        ini.WriteString(kGroup, ListKey(static_cast<int>(i)), groups[i].name);
    }
    // A failed commit logs only the error; SeedIfNeeded still returns true after the rebuild.
    if (!ini.Commit()) {
        LOG_ERR("TilebayModel::SeedIfNeeded", L"Cannot write " << GroupsFilePath());
        return;
    }
    LOG_INF("TilebayModel::SeedIfNeeded",
            L"No groups.txt in " << mFolder << L": listed its " << groups.size() << L" group folders again");
}

void TilebayModel::Load()
{
    // The list and the kept lines are cleared before reading, so Load always replaces and never
    // adds; with no folder set both stay empty.
    mGroups.clear();
    mKeptEntries.Clear();
    // No folder yet: nothing to read (and never the current folder).
    if (mFolder.empty()) {
        return;
    }
    const Forms::IniFile ini(GroupsFilePath());
    // A missing file or a missing Count reads as 0, which gives an empty list.
    const int count = ini.ReadInteger(kGroup, L"Count", 0);
    NameSet seen;
    for (int i : ReadListIndexes(ini, kGroup, count)) {
        const std::wstring name = ini.ReadString(kGroup, ListKey(i), L"");
        // Blank lines are neither loaded nor kept, so the next Save leaves them out.
        if (name.empty()) {
            continue;
        }
        // The name comes from a file: only a folder directly inside the model folder is
        // taken, or removing the group could delete something outside it.
        if (!IsPlainPathComponent(name)) {
            LOG_ERR("TilebayModel::Load",
                    L"Skipped entry " << i << L" \"" << name << L"\" of " << GroupsFilePath());
            continue;
        }
        // Two groups on one folder would write over each other, and deleting one would
        // delete the other's files: the first entry wins.
        if (!seen.Insert(LongNameInFolder(mFolder, name))) {
            LOG_ERR("TilebayModel::Load",
                    L"Skipped repeated entry " << i << L" \"" << name << L"\" of " << GroupsFilePath());
            continue;
        }
        const std::wstring path = JoinPath(mFolder, name);
        if (!DirectoryExists(path)) {
            // A network or synchronised folder may be away for a while: the entry stays in
            // its place and loads again once the folder is back.
            LOG_INF("TilebayModel::Load", L"Group folder not found, kept in the list: " << path);
            // The kept line is given the last group loaded so far as its place in the list, or
            // null before the first one.
            mKeptEntries.Add(name, true, mGroups.empty() ? nullptr : mGroups.back().get());
            continue;
        }
        auto group = std::make_unique<LinkGroupModel>();
        LoadGroup(group.get(), path);
        // Appending at mGroups.size() keeps the file's order; Adopt also hands the group the
        // shared journal.
        Adopt(std::move(group), mGroups.size());
    }
}

bool TilebayModel::Save()
{
    if (mFolder.empty()) {
        return false;
    }
    Forms::IniFile ini(GroupsFilePath());
    // Each slot has either a group (element) or a kept line (entry). A group is written by the
    // last part of its mPath and a kept line by its stored text.
    const auto slots = mKeptEntries.Merge(mGroups);
    ini.EraseSection(kGroup);
    ini.WriteInteger(kGroup, L"Count", static_cast<int>(slots.size()));
    for (std::size_t i = 0; i < slots.size(); ++i) {
        ini.WriteString(kGroup, ListKey(static_cast<int>(i)),
                        slots[i].element != nullptr ? ExtractFileName(slots[i].element->mPath)
                                                    : slots[i].entry->text);
    }
    if (!ini.Commit()) {
        LOG_ERR("TilebayModel::Save", L"Cannot write " << GroupsFilePath());
        return false;
    }
    return true;
}

LinkGroupModel* TilebayModel::AddGroup(const std::wstring& name)
{
    // Only a single plain name is accepted, so a group folder is always a direct child of the
    // model folder.
    if (mFolder.empty() || !IsPlainPathComponent(name)) {
        LOG_ERR("TilebayModel::AddGroup",
                L"Refused folder name \"" << name << L"\" in \"" << mFolder << L"\"");
        return nullptr;
    }
    const std::wstring path = JoinPath(mFolder, name);
    // Only the folder names of listed groups are compared here; kept lines are handled by the
    // Remove below.
    for (const auto& group : mGroups) {
        if (SamePath(ExtractFileName(group->mPath), name)) {
            LOG_ERR("TilebayModel::AddGroup", L"Folder already listed: \"" << name << L"\"");
            return nullptr;
        }
    }
    // A group added on the folder of a kept entry takes that entry's line.
    mKeptEntries.Remove(name);
    // An existing folder is reused as it is. If the create fails it is logged, and the group is
    // still loaded and listed.
    if (!PathExists(path) && !EnsureFolderExists(path)) {
        LOG_ERR("TilebayModel::AddGroup", L"Cannot create " << path);
    }
    auto group = std::make_unique<LinkGroupModel>();
    LoadGroup(group.get(), path);
    LinkGroupModel* added = Adopt(std::move(group), mGroups.size());
    // Every add saves, so groups.txt lists the new group at the end at once.
    Save();
    return added;
}

LinkGroupModel* TilebayModel::CreateGroup()
{
    const SYSTEMTIME now = mNow.empty() ? LocalNow() : mNow();
    wchar_t stamp[32] = {};
    // Seventeen digits (4 for the year, 2 each for month, day, hour, minute and second, 3 for
    // milliseconds) fit the 32-character buffer with its terminator.
    std::swprintf(stamp, 32, L"%04u%02u%02u%02u%02u%02u%03u", static_cast<unsigned>(now.wYear),
                  static_cast<unsigned>(now.wMonth), static_cast<unsigned>(now.wDay),
                  static_cast<unsigned>(now.wHour), static_cast<unsigned>(now.wMinute),
                  static_cast<unsigned>(now.wSecond), static_cast<unsigned>(now.wMilliseconds));
    std::wstring name = stamp;
    // A file of that name would block the folder as much as a folder would, and the name
    // of a folder that is away for now stays reserved for it.
    NameSet reserved;
    for (const auto& entry : mKeptEntries.Entries()) {
        reserved.Insert(entry.text);
    }
    // Each clash appends one "0": a taken stamp S becomes S0, then S00, until no path and no kept
    // line uses the name.
    while (PathExists(JoinPath(mFolder, name)) || reserved.Contains(name)) {
        name += L"0";
    }
    return AddGroup(name);
}

void TilebayModel::RemoveGroup(LinkGroupModel* group)
{
    // The group is found by pointer identity; a pointer that is not in the list leaves everything
    // unchanged.
    const auto found =
        std::find_if(mGroups.begin(), mGroups.end(),
                     [group](const std::unique_ptr<LinkGroupModel>& g) { return g.get() == group; });
    if (found == mGroups.end()) {
        return;
    }
    // The path is copied because the erase below destroys the group object.
    const std::wstring path = (*found)->mPath;
    // Only a folder directly inside the model folder is ever deleted.
    const bool deletable = SamePath(ExtractFileDir(path), ExtractFileDir(JoinPath(mFolder, L"x"))) &&
                           IsPlainPathComponent(ExtractFileName(path)) && DirectoryExists(path);
    // Read before anything changes: the folder's files and the group's line.
    std::optional<UndoJournal::Gesture> gesture;
    // The index passed is the group's position in mGroups; Undo hands it to RestoreGroupAt to put
    // the group back in the same place.
    if (deletable) {
        gesture = mJournal.GroupDelete(GroupsFilePath(), **found, static_cast<int>(found - mGroups.begin()));
    }
    // Detach gets the group and the group before it (null for the first) while both are still in
    // the list.
    mKeptEntries.Detach(found->get(), found == mGroups.begin() ? nullptr : (found - 1)->get());
    // A pending drag of this group is dropped, since EndGroupPlace can no longer match it.
    if (mPlaceBefore && SamePath(mPlaceBefore->GroupPath, path)) {
        mPlaceBefore.reset();
    }
    mGroups.erase(found);
    // groups.txt is rewritten before the folder goes, so the gesture's captured bytes show the old
    // list and Record below reads the new list as the after-state.
    Save();

    // When the folder cannot be deleted nothing is recorded, and the previous gesture stays the
    // one Undo takes back.
    if (!deletable) {
        LOG_ERR("TilebayModel::RemoveGroup", L"Not deleted: " << path);
        return;
    }
    RecycleBin::RecycleOrDelete(path, "TilebayModel::RemoveGroup");
    mJournal.Record(std::move(*gesture));
}

void TilebayModel::MoveGroupToEnd(LinkGroupModel* group)
{
    // An empty list, or a group that is already last, returns without saving.
    if (mGroups.empty() || mGroups.back().get() == group) {
        return;
    }
    const auto last = mGroups.end() - 1;
    // The search stops before the last element, which was checked above; a group that is not found
    // also returns.
    const auto found = std::find_if(mGroups.begin(), last, [group](const std::unique_ptr<LinkGroupModel>& g) {
        return g.get() == group;
    });
    if (found == last) {
        return;
    }
    // Detach is given the group and its predecessor before the group leaves its place, as in
    // RemoveGroup.
    mKeptEntries.Detach(found->get(), found == mGroups.begin() ? nullptr : (found - 1)->get());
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
    // Settings are read before links, both from the folder just set.
    group->mSettings.Load();
    group->LoadLinks();
}

LinkGroupModel* TilebayModel::Adopt(std::unique_ptr<LinkGroupModel> group, std::size_t position)
{
    // Every adopted group records into the model's single journal, so a gesture in any group
    // replaces an earlier one.
    group->mJournal = &mJournal;
    // A position past the end appends: 7 in a list of 3 inserts at 3.
    const std::size_t at = std::min(position, mGroups.size());
    mGroups.insert(mGroups.begin() + static_cast<std::ptrdiff_t>(at), std::move(group));
    return mGroups[at].get();
}

LinkGroupModel* TilebayModel::RestoreGroupAt(const std::wstring& name, int position)
{
    // The folder must already exist; Undo writes it before calling this.
    if (mFolder.empty() || !IsPlainPathComponent(name) || !DirectoryExists(JoinPath(mFolder, name))) {
        LOG_ERR("TilebayModel::RestoreGroupAt", L"No group folder \"" << name << L"\" in " << mFolder);
        return nullptr;
    }
    // The kept line of that name is removed so the folder is not listed twice.
    mKeptEntries.Remove(name);
    auto group = std::make_unique<LinkGroupModel>();
    LoadGroup(group.get(), JoinPath(mFolder, name));
    // A negative position becomes 0.
    return Adopt(std::move(group), static_cast<std::size_t>(std::max(position, 0)));
}

void TilebayModel::BeginGroupPlace(const LinkGroupModel* group)
{
    // Any earlier unfinished drag is dropped first, so a null group leaves nothing pending.
    mPlaceBefore.reset();
    if (group != nullptr) {
        mPlaceBefore = UndoJournal::GroupPlace(*group);
    }
}

void TilebayModel::EndGroupPlace(const LinkGroupModel* group)
{
    // Only the group whose drag began is matched, by path; a call for any other group leaves the
    // pending gesture in place.
    if (!mPlaceBefore || group == nullptr || !SamePath(mPlaceBefore->GroupPath, group->mPath)) {
        return;
    }
    UndoJournal::Gesture before = std::move(*mPlaceBefore);
    mPlaceBefore.reset();
    const LinkGroupSettings& now = group->mSettings;
    // Only X, Y and Column are compared; a drag that ends where it began is dropped.
    if (now.X == before.X && now.Y == before.Y && now.Column == before.Column) {
        return;
    }
    mJournal.Record(std::move(before));
}

UndoOutcome TilebayModel::Undo()
{
    // A pending drag is dropped, so its later EndGroupPlace finds nothing and cannot record over
    // the restored state.
    mPlaceBefore.reset();
    return mJournal.Undo(*this);
}
