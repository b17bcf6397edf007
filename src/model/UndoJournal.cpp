/*
 * Keeps one undoable gesture at a time and takes it back. Capture functions run before a change
 * and keep what it will destroy or alter, plus the bytes of each list file involved. Record runs
 * after the change, reads those list files again as their after-state and replaces any earlier
 * gesture. Undo dispatches on the gesture's kind and rebuilds the shortcut, order, place or group
 * folder in the TilebayModel. It then puts each list file back byte for byte when the file is
 * still as the gesture left it, and otherwise saves it from the restored lists. The gesture is
 * cleared only once the model starts to change, so an earlier failure leaves it for another try.
 */
#include "model/UndoJournal.h"

#include "forms/FileBytes.h"
#include "forms/IniFile.h"
#include "model/LinkGroupModel.h"
#include "model/TilebayModel.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <windows.h>

#include <algorithm>
#include <optional>

using Orvel::Common::DirectoryExists;
using Orvel::Common::EnsureFolderExists;
using Orvel::Common::ExtractFileDir;
using Orvel::Common::ExtractFileExt;
using Orvel::Common::ExtractFileName;
using Orvel::Common::FileExists;
using Orvel::Common::IsPlainPathComponent;
using Orvel::Common::JoinPath;
using Orvel::Common::PathExists;
using Orvel::Common::SamePath;

namespace {

using Bytes = UndoJournal::Bytes;
using ListFile = UndoJournal::ListFile;

// Log source for everything written while restoring.
const char* const kUndo = "UndoJournal::Undo";

// A file as it is now: its bytes, or that it is not there. Nothing when it is there but
// cannot be read (or is larger than `maxBytes`).
struct FileState
{
    bool Exists = false;
    Bytes Content;
};

// Has three outcomes. A readable file gives its bytes. A not-found error on a path that is really
// absent gives Exists false and no bytes. Anything else gives nothing: an unreadable or too large
// file, or a not-found code for a path that still exists. The read's error code goes to `error`
// when one is passed.
std::optional<FileState> ReadState(const std::wstring& path, std::uint64_t maxBytes, DWORD* error = nullptr)
{
    DWORD code = ERROR_SUCCESS;
    std::optional<Bytes> bytes = Forms::ReadFileBytes(path, &code, maxBytes);
    if (error != nullptr) {
        *error = code;
    }
    if (bytes) {
        return FileState{true, std::move(*bytes)};
    }
    if ((code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) && !PathExists(path)) {
        return FileState{};
    }
    return std::nullopt;
}

// Before-state of a list file, taken before the gesture changes it.
ListFile CaptureList(ListFile::Role role, const std::wstring& path)
{
    ListFile file;
    file.FileRole = role;
    file.Path = path;
    // A file that cannot be read now is written from the lists by the restore.
    if (std::optional<FileState> state = ReadState(path, Forms::kMaxIniFileBytes)) {
        file.BeforeKnown = true;
        file.ExistedBefore = state->Exists;
        file.Before = std::move(state->Content);
    }
    return file;
}

// Writes a file that must not exist yet: a file that appeared in the meantime is never
// written over. On failure nothing is left behind.
bool WriteNewFile(const std::wstring& path, const Bytes& content)
{
    Orvel::Common::UniqueFile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        LOG_ERR(kUndo, L"Cannot create " << path << L", error " << ::GetLastError());
        return false;
    }
    std::size_t done = 0;
    while (done < content.size()) {
        // Each write is at most 1u << 20 bytes (1,048,576), so the size always fits a DWORD; a
        // file of 2,500,000 bytes needs at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
        DWORD written = 0;
        // A call that writes 0 bytes counts as a failure, so the loop cannot spin without
        // progress.
        if (!::WriteFile(file.get(), content.data() + done, chunk, &written, nullptr) || written == 0) {
            LOG_ERR(kUndo, L"Cannot write " << path << L", error " << ::GetLastError());
            // The handle is closed before DeleteFileW so it does not hold up the delete.
            file.reset();
            ::DeleteFileW(path.c_str());
            return false;
        }
        done += written;
    }
    return true;
}

// The name itself when nothing of that name is in the folder, else the first free
// "<name> copy<k><ext>", as an import names a second file of the same name.
std::wstring FreeFileName(const std::wstring& folder, const std::wstring& name)
{
    if (!PathExists(JoinPath(folder, name))) {
        return name;
    }
    const std::wstring extension = ExtractFileExt(name);
    const std::wstring base = name.substr(0, name.size() - extension.size());
    // Numbering starts at 0: a taken "Note.lnk" gives "Note copy0.lnk", then "Note copy1.lnk".
    for (int k = 0;; ++k) {
        const std::wstring candidate = base + L" copy" + std::to_wstring(k) + extension;
        if (!PathExists(JoinPath(folder, candidate))) {
            return candidate;
        }
    }
}

// Puts a list file back: its old bytes when it is still exactly as the gesture left it and
// the restore put everything back under its old name; otherwise `save` writes it from the
// restored lists (a file changed since keeps what changed and gains what came back).
template <typename Save>
bool RestoreList(const ListFile& file, bool exact, Save save)
{
    // A byte restore needs exact, plus both the before-state and the after-state read; otherwise
    // save() rebuilds the file.
    if (exact && file.BeforeKnown && file.AfterKnown) {
        const std::optional<FileState> now = ReadState(file.Path, Forms::kMaxIniFileBytes);
        // A file that cannot be read now, or that differs from the after bytes, has changed since
        // the gesture, so save() is used.
        if (now && now->Exists == file.ExistedAfter && now->Content == file.After) {
            // A list file that did not exist before is deleted again; a failed delete still counts
            // as done when the file is gone.
            if (!file.ExistedBefore) {
                if (::DeleteFileW(file.Path.c_str()) || !PathExists(file.Path)) {
                    return true;
                }
                LOG_ERR(kUndo, L"Cannot delete " << file.Path << L", error " << ::GetLastError());
                return false;
            }
            // The old bytes are written through the ini file's temporary path beside it.
            return Forms::ReplaceFileAtomically(file.Path, Forms::IniFile::TempPathFor(file.Path),
                                                file.Before.data(), file.Before.size());
        }
    }
    return save();
}

// First list of that role, or null when the gesture captured none.
const ListFile* FindList(const UndoJournal::Gesture& gesture, ListFile::Role role)
{
    for (const ListFile& file : gesture.Lists) {
        if (file.FileRole == role) {
            return &file;
        }
    }
    return nullptr;
}

template <typename Save>
bool RestoreRole(const UndoJournal::Gesture& gesture, ListFile::Role role, bool exact, Save save)
{
    const ListFile* file = FindList(gesture, role);
    // With no captured list of that role, save() writes the file from the model.
    return file != nullptr ? RestoreList(*file, exact, save) : save();
}

LinkGroupModel* FindGroup(TilebayModel& model, const std::wstring& path)
{
    // Groups are matched by path, because a gesture stores paths and may outlive the group object
    // it was taken from.
    for (const auto& group : model.mGroups) {
        if (SamePath(group->mPath, path)) {
            return group.get();
        }
    }
    return nullptr;
}

int FindLink(const LinkGroupModel& group, const std::wstring& path)
{
    for (std::size_t i = 0; i < group.mLinks.size(); ++i) {
        if (SamePath(group.mLinks[i]->GetPath(), path)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Whether the shortcut's file is one the gesture deleted (a file of the group's own folder).
bool IsOwnFile(const std::wstring& groupPath, const std::wstring& filePath)
{
    // A shortcut file elsewhere, or in a sub-folder, is not the group's own, so its bytes are
    // never kept or rewritten.
    return SamePath(ExtractFileDir(filePath), groupPath) && IsPlainPathComponent(ExtractFileName(filePath));
}

void InsertItem(LinkGroupModel& group, const std::wstring& path, int position, bool toolTip)
{
    auto item = std::make_unique<LinkItemModel>();
    item->SetPath(path);
    item->mIsShowingToolTip = toolTip;
    // Clamps to [0, size]: -3 inserts first, and 10 in a list of 4 inserts last.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(position, 0)), group.mLinks.size());
    group.mLinks.insert(group.mLinks.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

// A group whose folder was removed meanwhile gets it back with its settings, so that the
// restored shortcut has a group to load into.
bool EnsureGroupFolder(LinkGroupModel& group)
{
    if (DirectoryExists(group.mPath)) {
        return true;
    }
    if (!EnsureFolderExists(group.mPath)) {
        LOG_ERR(kUndo, L"Cannot create " << group.mPath << L", error " << ::GetLastError());
        return false;
    }
    LOG_INF(kUndo, L"Group folder made again: " << group.mPath);
    // Saving the settings writes settings.txt again, which is what marks the folder as a group
    // folder.
    return group.mSettings.Save();
}

// Gathers the entries of a group folder (folders before what they hold) with the bytes of
// its files. False when something cannot be read or the whole exceeds `budget`.
bool GatherFolder(const std::wstring& root, const std::wstring& relative, std::size_t& budget,
                  std::vector<UndoJournal::SavedEntry>& entries)
{
    // Called with an empty `relative` for the root; entries hold paths relative to root, joined
    // with backslashes.
    const std::wstring folder = relative.empty() ? root : JoinPath(root, relative);
    WIN32_FIND_DATAW found{};
    Orvel::Common::UniqueFindHandle find(::FindFirstFileW(JoinPath(folder, L"*").c_str(), &found));
    if (!find) {
        const DWORD error = ::GetLastError();
        // An empty folder lists as not found and gathers nothing.
        if (error == ERROR_FILE_NOT_FOUND) {
            return true;
        }
        LOG_ERR("UndoJournal::GroupDelete", L"Cannot list " << folder << L", error " << error);
        return false;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // A folder entry goes in before its contents, so writing in list order always makes
            // the parent first.
            entries.push_back(UndoJournal::SavedEntry{path, true, {}});
            if (!GatherFolder(root, path, budget, entries)) {
                return false;
            }
            continue;
        }
        DWORD error = ERROR_SUCCESS;
        // The remaining budget is the read's limit, and each file lowers it by its size. With a
        // budget of 100 and files of 60 and 50 bytes, the second read fails and so does the whole
        // gather.
        std::optional<Bytes> content = Forms::ReadFileBytes(JoinPath(root, path), &error, budget);
        if (!content) {
            LOG_ERR("UndoJournal::GroupDelete",
                    L"Cannot keep " << JoinPath(root, path) << L" for undo, error " << error);
            return false;
        }
        budget -= content->size();
        entries.push_back(UndoJournal::SavedEntry{path, false, std::move(*content)});
    } while (::FindNextFileW(find.get(), &found));
    return true;
}

// Writes a saved group folder as a new folder. On failure what was written is removed
// again, so that a second try starts clean.
bool WriteFolder(const std::wstring& folder, const std::vector<UndoJournal::SavedEntry>& entries)
{
    // CreateDirectoryW fails on an existing path, so nothing is ever written into a folder that is
    // already there.
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
        LOG_ERR(kUndo, L"Cannot create " << folder << L", error " << ::GetLastError());
        return false;
    }
    // Everything created is listed, the root first, so removing in reverse order takes files and
    // sub-folders out before the folders that hold them.
    std::vector<std::pair<std::wstring, bool>> made{{folder, true}};
    bool ok = true;
    for (const UndoJournal::SavedEntry& entry : entries) {
        const std::wstring path = JoinPath(folder, entry.RelativePath);
        if (entry.IsFolder) {
            ok = ::CreateDirectoryW(path.c_str(), nullptr) != FALSE;
            if (!ok) {
                LOG_ERR(kUndo, L"Cannot create " << path << L", error " << ::GetLastError());
            }
        } else {
            ok = WriteNewFile(path, entry.Content);
        }
        if (!ok) {
            break;
        }
        // Only an entry that was actually created joins the list.
        made.emplace_back(path, entry.IsFolder);
    }
    if (!ok) {
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if (it->second) {
                ::RemoveDirectoryW(it->first.c_str());
            } else {
                ::DeleteFileW(it->first.c_str());
            }
        }
    }
    return ok;
}

// Starting outcome of an undo: the gesture's kind and name with nothing else set. The paths that
// get further fill in the groups and Succeeded.
UndoOutcome Failed(const UndoJournal::Gesture& gesture)
{
    UndoOutcome outcome;
    outcome.Kind = gesture.Description.Kind;
    outcome.Name = gesture.Description.Name;
    return outcome;
}

} // namespace

// ---- recording ------------------------------------------------------------------------

UndoJournal::Gesture UndoJournal::ShortcutDelete(const LinkGroupModel& group, int index)
{
    Gesture gesture;
    // at() throws std::out_of_range for an index outside the links.
    const LinkItemModel& item = *group.mLinks.at(static_cast<std::size_t>(index));
    // Undoable starts true and becomes false only when the group's own file cannot be read.
    gesture.Description = UndoDescription{UndoKind::ShortcutDeleted, item.GetDisplayName(), 0, true};
    gesture.GroupPath = group.mPath;
    gesture.Index = index;
    gesture.FilePath = item.GetPath();
    gesture.ToolTip = item.mIsShowingToolTip;
    // Only the group's own file is read; an absent one is kept as FileExisted false with no bytes.
    if (IsOwnFile(group.mPath, item.GetPath())) {
        DWORD error = ERROR_SUCCESS;
        if (std::optional<FileState> state = ReadState(item.GetPath(), kDefaultMaxGroupBytes, &error)) {
            gesture.FileExisted = state->Exists;
            gesture.FileContent = std::move(state->Content);
        } else {
            LOG_ERR("UndoJournal::ShortcutDelete",
                    L"Cannot keep " << item.GetPath() << L" for undo, error " << error);
            gesture.Description.Undoable = false;
        }
    }
    // Record adds the after-state of this links file.
    gesture.Lists.push_back(CaptureList(ListFile::Role::Links, group.ConfigFilePath()));
    return gesture;
}

UndoJournal::Gesture UndoJournal::ShortcutMove(const LinkGroupModel& source, int index,
                                               const LinkGroupModel& target)
{
    // A move is a delete from the source plus the target's links file, so one restore path covers
    // both.
    Gesture gesture = ShortcutDelete(source, index);
    gesture.Description.Kind = UndoKind::ShortcutMovedToGroup;
    gesture.OtherGroupPath = target.mPath;
    gesture.Lists.push_back(CaptureList(ListFile::Role::OtherLinks, target.ConfigFilePath()));
    return gesture;
}

UndoJournal::Gesture UndoJournal::Reorder(const LinkGroupModel& group)
{
    Gesture gesture;
    gesture.Description = UndoDescription{UndoKind::ShortcutsReordered, L"", 0, true};
    gesture.GroupPath = group.mPath;
    for (const auto& item : group.mLinks) {
        // Path and tooltip flag of each link, in the order before the change.
        gesture.Order.emplace_back(item->GetPath(), item->mIsShowingToolTip);
    }
    gesture.Lists.push_back(CaptureList(ListFile::Role::Links, group.ConfigFilePath()));
    return gesture;
}

UndoJournal::Gesture UndoJournal::GroupDelete(const std::wstring& groupsFile, const LinkGroupModel& group,
                                              int index) const
{
    Gesture gesture;
    // The description counts the group's links at capture time.
    gesture.Description = UndoDescription{UndoKind::GroupDeleted, ExtractFileName(group.mPath),
                                          static_cast<int>(group.mLinks.size()), true};
    gesture.GroupPath = group.mPath;
    gesture.Index = index;
    // The budget starts at the journal's limit and is shared by all files of the folder.
    std::size_t budget = mMaxGroupBytes;
    if (!GatherFolder(group.mPath, L"", budget, gesture.Entries)) {
        LOG_ERR("UndoJournal::GroupDelete", L"The delete of " << group.mPath << L" cannot be undone");
        gesture.Description.Undoable = false;
        // Entries are cleared so that no partial folder can ever be written back.
        gesture.Entries.clear();
    }
    gesture.Lists.push_back(CaptureList(ListFile::Role::Groups, groupsFile));
    return gesture;
}

UndoJournal::Gesture UndoJournal::GroupPlace(const LinkGroupModel& group)
{
    Gesture gesture;
    gesture.Description = UndoDescription{UndoKind::GroupPlaced, ExtractFileName(group.mPath), 0, true};
    gesture.GroupPath = group.mPath;
    // Only X, Y and Column are kept, the same fields EndGroupPlace compares.
    gesture.X = group.mSettings.X;
    gesture.Y = group.mSettings.Y;
    gesture.Column = group.mSettings.Column;
    gesture.Lists.push_back(CaptureList(ListFile::Role::Settings, group.mSettings.mFilePath));
    return gesture;
}

void UndoJournal::Record(Gesture gesture)
{
    // Each list file is read again after the change. An unreadable one leaves AfterKnown false,
    // which makes the restore save from the lists.
    for (ListFile& file : gesture.Lists) {
        if (std::optional<FileState> state = ReadState(file.Path, Forms::kMaxIniFileBytes)) {
            file.AfterKnown = true;
            file.ExistedAfter = state->Exists;
            file.After = std::move(state->Content);
        }
    }
    // Only one gesture is kept: recording replaces the previous one.
    mGesture = std::move(gesture);
}

void UndoJournal::Clear()
{
    // Resetting to a default Gesture also drops the entries and bytes it held.
    mGesture = Gesture();
}

// ---- restoring ------------------------------------------------------------------------

UndoOutcome UndoJournal::Undo(TilebayModel& model)
{
    // With nothing to undo, a default outcome is returned and the model is untouched.
    if (!CanUndo()) {
        return UndoOutcome();
    }
    // A reference to mGesture, valid until the gesture is moved out below.
    const Gesture& gesture = mGesture;
    UndoOutcome outcome = Failed(gesture);
    switch (gesture.Description.Kind) {
    case UndoKind::ShortcutDeleted:
    case UndoKind::ShortcutMovedToGroup: {
        LinkGroupModel* group = FindGroup(model, gesture.GroupPath);
        if (group == nullptr) {
            LOG_ERR(kUndo, L"Not restored: the group " << gesture.GroupPath << L" is no longer listed");
            return outcome;
        }
        const bool moved = gesture.Description.Kind == UndoKind::ShortcutMovedToGroup;
        LinkGroupModel* target = moved ? FindGroup(model, gesture.OtherGroupPath) : nullptr;
        // Position of the moved copy in the target group, or -1 when the target or that link is
        // gone.
        const int targetIndex = target != nullptr ? FindLink(*target, gesture.MovedPath) : -1;
        std::wstring path = gesture.FilePath;
        bool exact = true;
        // The file is written back only when it is the group's own file and either existed at
        // capture or survives as the moved copy.
        if (IsOwnFile(group->mPath, gesture.FilePath) && (gesture.FileExisted || targetIndex >= 0)) {
            // A moved shortcut comes back as it is now in the target group (a change of its
            // properties there is kept); the bytes kept serve when that file is gone.
            Bytes content = gesture.FileContent;
            if (targetIndex >= 0) {
                if (std::optional<FileState> now = ReadState(gesture.MovedPath, kDefaultMaxGroupBytes)) {
                    if (now->Exists) {
                        content = std::move(now->Content);
                    }
                }
            }
            // Any return before the gesture is moved out leaves it recorded, so the undo can be
            // tried again.
            if (!EnsureGroupFolder(*group)) {
                return outcome;
            }
            const std::wstring name = FreeFileName(group->mPath, ExtractFileName(gesture.FilePath));
            // A file restored under a new name makes exact false, which sends the links file to
            // SaveLinks.
            exact = SamePath(name, ExtractFileName(gesture.FilePath));
            path = JoinPath(group->mPath, name);
            if (!WriteNewFile(path, content)) {
                return outcome;
            }
            if (!exact) {
                LOG_INF(kUndo, gesture.FilePath << L" is taken: restored as " << path);
            }
        }
        // From here on the model has changed: the gesture is done with.
        const Gesture done = std::move(mGesture);
        Clear();
        // InsertItem clamps done.Index, so in a list that has shrunk since, the shortcut goes at
        // the end.
        InsertItem(*group, path, done.Index, done.ToolTip);
        outcome.Group = group;
        bool ok = RestoreRole(done, ListFile::Role::Links, exact, [group] { return group->SaveLinks(); });
        if (target != nullptr && targetIndex >= 0) {
            target->mLinks.erase(target->mLinks.begin() + targetIndex);
            // A failed delete counts only while the file is still there.
            if (!::DeleteFileW(done.MovedPath.c_str()) && PathExists(done.MovedPath)) {
                LOG_ERR(kUndo, L"Cannot delete " << done.MovedPath << L", error " << ::GetLastError());
                ok = false;
            }
            // The target's list is restored even after a failed delete, and both results are
            // combined.
            ok = RestoreRole(done, ListFile::Role::OtherLinks, true,
                             [target] { return target->SaveLinks(); }) &&
                 ok;
            outcome.OtherGroup = target;
        }
        outcome.Succeeded = ok;
        return outcome;
    }
    case UndoKind::ShortcutsReordered: {
        LinkGroupModel* group = FindGroup(model, gesture.GroupPath);
        if (group == nullptr) {
            LOG_ERR(kUndo, L"Not restored: the group " << gesture.GroupPath << L" is no longer listed");
            return outcome;
        }
        const Gesture done = std::move(mGesture);
        Clear();
        // The old order for the shortcuts still there; any added since follow in their order.
        std::vector<std::unique_ptr<LinkItemModel>> rest = std::move(group->mLinks);
        // Clearing the moved-from vector gives it a defined empty state before it is refilled.
        group->mLinks.clear();
        // Saved order A, B, C with current links C, A, D gives A, C, D: B is gone and skipped, and
        // D, added since, follows.
        for (const auto& [path, toolTip] : done.Order) {
            const auto found = std::find_if(rest.begin(), rest.end(), [&path = path](const auto& item) {
                // Taken items are left as null in rest, hence the null check.
                return item != nullptr && SamePath(item->GetPath(), path);
            });
            if (found != rest.end()) {
                (*found)->mIsShowingToolTip = toolTip;
                group->mLinks.push_back(std::move(*found));
            }
        }
        for (auto& item : rest) {
            if (item != nullptr) {
                group->mLinks.push_back(std::move(item));
            }
        }
        outcome.Group = group;
        outcome.Succeeded =
            RestoreRole(done, ListFile::Role::Links, true, [group] { return group->SaveLinks(); });
        return outcome;
    }
    case UndoKind::GroupPlaced: {
        LinkGroupModel* group = FindGroup(model, gesture.GroupPath);
        if (group == nullptr) {
            LOG_ERR(kUndo, L"Not restored: the group " << gesture.GroupPath << L" is no longer listed");
            return outcome;
        }
        const Gesture done = std::move(mGesture);
        Clear();
        // Only the three placed values change; other settings edited since stay as they are.
        group->mSettings.X = done.X;
        group->mSettings.Y = done.Y;
        group->mSettings.Column = done.Column;
        outcome.Group = group;
        outcome.Succeeded =
            RestoreRole(done, ListFile::Role::Settings, true, [group] { return group->mSettings.Save(); });
        return outcome;
    }
    case UndoKind::GroupDeleted: {
        // The deleted folder must sit in the current model folder; a gesture from another folder
        // is refused.
        if (!SamePath(ExtractFileDir(gesture.GroupPath), ExtractFileDir(model.GroupsFilePath()))) {
            LOG_ERR(kUndo, L"Not restored: " << gesture.GroupPath << L" is not in " << model.mFolder);
            return outcome;
        }
        // The folder name, or a free one when a file or folder of that name is there now or a
        // line of groups.txt keeps it for a folder that is away.
        const std::wstring oldName = ExtractFileName(gesture.GroupPath);
        std::wstring name = oldName;
        const auto reserved = [&model](const std::wstring& candidate) {
            for (const auto& entry : model.KeptGroupEntries().Entries()) {
                if (SamePath(entry.text, candidate)) {
                    return true;
                }
            }
            return false;
        };
        // Each clash appends "0": G becomes G0, then G00.
        while (PathExists(JoinPath(model.mFolder, name)) || reserved(name)) {
            name += L"0";
        }
        // The folder is written before the gesture is cleared; a failed write removes what it made
        // and leaves the gesture for another try.
        if (!WriteFolder(JoinPath(model.mFolder, name), gesture.Entries)) {
            return outcome;
        }
        if (name != oldName) {
            LOG_INF(kUndo, gesture.GroupPath << L" is taken: the group is restored as " << name);
        }
        const Gesture done = std::move(mGesture);
        Clear();
        // RestoreGroupAt inserts at the old index, clamped, without saving; RestoreRole then
        // writes groups.txt.
        LinkGroupModel* group = model.RestoreGroupAt(name, done.Index);
        outcome.Group = group;
        // groups.txt goes back byte for byte only when the old name was free; a renamed group
        // needs Save to list its new name.
        outcome.Succeeded = group != nullptr && RestoreRole(done, ListFile::Role::Groups, name == oldName,
                                                            [&model] { return model.Save(); });
        return outcome;
    }
    // None falls through to a default outcome.
    case UndoKind::None:
        break;
    }
    return UndoOutcome();
}
