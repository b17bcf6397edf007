#include "model/LinkGroupModel.h"

#include "forms/Encoding.h"
#include "forms/IniFile.h"
#include "model/IniList.h"
#include "model/RecycleBin.h"
#include "model/UndoJournal.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <algorithm>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>

using Orvel::Common::ExtractFileDir;
using Orvel::Common::ExtractFileExt;
using Orvel::Common::ExtractFileName;
using Orvel::Common::FileExists;
using Orvel::Common::IsPlainPathComponent;
using Orvel::Common::JoinPath;
using Orvel::Common::LongNameInFolder;
using Orvel::Common::PathExists;
using Orvel::Common::SamePath;

namespace {

const wchar_t* const kRect = L"Rect";
const wchar_t* const kIconStyle = L"IconStyle";
const wchar_t* const kBackground = L"Background";
const wchar_t* const kLink = L"Link";
const wchar_t* const kToolTip = L"LinkIsShowingToolTip";

// A uniform choice among the seven group backgrounds.
int RandomBackgroundIndex()
{
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> distribution(0, 6);
    return distribution(generator);
}

bool HasLinkExtension(const std::wstring& name)
{
    return SamePath(ExtractFileExt(name), L".lnk");
}

// What one listing of a group folder tells: which names are files (by case-blind key, with
// their 8.3 aliases, as the file system finds a file by either) and the real .lnk files in
// listing order. One listing of a folder costs less than asking for each of its files by
// name (about 60 % as much under an emulated file system).
struct FolderListing
{
    bool Listed = false;
    std::unordered_set<std::wstring> Files;
    std::vector<std::wstring> LinkFiles;
};

FolderListing ListFolder(const std::wstring& folder)
{
    FolderListing listing;
    WIN32_FIND_DATAW found{};
    Orvel::Common::UniqueFindHandle find(::FindFirstFileExW(JoinPath(folder, L"*").c_str(),
                                                            FindExInfoStandard, &found, FindExSearchNameMatch,
                                                            nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        return listing;
    }
    listing.Listed = true;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        const std::wstring name = found.cFileName;
        listing.Files.insert(Forms::CaseBlindKey(name));
        if (found.cAlternateFileName[0] != L'\0') {
            listing.Files.insert(Forms::CaseBlindKey(found.cAlternateFileName));
        }
        if (HasLinkExtension(name)) {
            listing.LinkFiles.push_back(name);
        }
    } while (::FindNextFileW(find.get(), &found));
    return listing;
}

} // namespace

void LinkGroupSettings::Load()
{
    const Forms::IniFile ini(mFilePath);
    // The file itself is left as it is: only a move or resize of the group writes it.
    auto coordinate = [&](const wchar_t* key) {
        const int value = ini.ReadInteger(kRect, key, 0);
        const int clamped = std::clamp(value, kMinGroupCoordinate, kMaxGroupCoordinate);
        if (clamped != value) {
            LOG_ERR("LinkGroupSettings::Load", L"[Rect] " << key << L"=" << value << L" of " << mFilePath
                                                          << L" is out of range, read as " << clamped);
        }
        return clamped;
    };
    X = coordinate(L"X");
    Y = coordinate(L"Y");
    Column = ini.ReadInteger(kRect, L"Column", 0);
    if (Column > kMaxGroupColumns) {
        // So many columns fit no screen, and most such values wrap the group's right edge
        // before its left: the group is read as the smallest one at its place.
        LOG_ERR("LinkGroupSettings::Load",
                L"[Rect] Column=" << Column << L" of " << mFilePath << L" is out of range, read as 1");
        Column = 1;
    }
    IsLarge = ini.ReadBool(kIconStyle, L"IsLarge", true);
    IsTitleVisible = ini.ReadBool(kIconStyle, L"IsTitleVisible", false);
    BackgroundIndex = ini.ValueExists(kBackground, L"Index")
                          ? ini.ReadInteger(kBackground, L"Index", RandomBackgroundIndex())
                          : RandomBackgroundIndex();
}

bool LinkGroupSettings::Save() const
{
    if (mFilePath.empty()) {
        return false;
    }
    Forms::IniFile ini(mFilePath);
    ini.WriteInteger(kRect, L"X", X);
    ini.WriteInteger(kRect, L"Y", Y);
    ini.WriteInteger(kRect, L"Column", Column);
    ini.WriteBool(kIconStyle, L"IsLarge", IsLarge);
    ini.WriteBool(kIconStyle, L"IsTitleVisible", IsTitleVisible);
    ini.WriteInteger(kBackground, L"Index", BackgroundIndex);
    if (!ini.Commit()) {
        LOG_ERR("LinkGroupSettings::Save", L"Cannot write " << mFilePath);
        return false;
    }
    return true;
}

LinkGroupModel::LinkGroupModel() = default;

LinkGroupModel::~LinkGroupModel() = default;

std::wstring LinkGroupModel::ConfigFilePath() const
{
    return JoinPath(mPath, L"config.txt");
}

void LinkGroupModel::LoadLinks()
{
    mLinks.clear();
    mKeptEntries.Clear();
    // A group not yet pointed at its folder must not read or scan the current folder.
    if (mPath.empty()) {
        return;
    }
    struct Entry
    {
        int index;
        std::wstring name;
        bool flag;
    };
    int count = 0;
    std::vector<Entry> entries;
    bool listRefused = false;
    {
        const Forms::IniFile ini(ConfigFilePath());
        listRefused = ini.LoadFailed();
        count = ini.ReadInteger(kLink, L"Count", 0);
        for (int i : ReadListIndexes(ini, kLink, count)) {
            std::wstring name = ini.ReadString(kLink, ListKey(i), L"");
            if (name.empty()) {
                continue;
            }
            entries.push_back(Entry{i, std::move(name), ini.ReadBool(kToolTip, ListKey(i), true)});
        }
    }

    // A list from which not one entry could be read (no count, a count of 0, or a count
    // whose keys are all absent) lists nothing: the folder's shortcuts are found instead.
    if (count <= 0 || entries.empty()) {
        // A list that exists but could not be read (locked, too large) is shown from the
        // folder for this run of the program and never overwritten by the scan.
        ScanFolder(!listRefused);
        return;
    }

    // A folder that cannot be listed is asked about each entry by name.
    const FolderListing listing = ListFolder(mPath);
    std::vector<bool> present(entries.size(), false);
    bool anyAbsent = false;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const Entry& entry = entries[k];
        // The name comes from a file: only an entry directly inside this folder is taken,
        // or a later delete could reach outside it.
        if (!IsPlainPathComponent(entry.name)) {
            LOG_ERR("LinkGroupModel::LoadLinks", L"Skipped entry " << entry.index << L" \"" << entry.name
                                                                   << L"\" of " << ConfigFilePath());
            continue;
        }
        present[k] = listing.Listed ? listing.Files.count(Forms::CaseBlindKey(entry.name)) != 0
                                    : FileExists(JoinPath(mPath, entry.name));
        anyAbsent = anyAbsent || !present[k];
    }

    // Entries whose file was not found may still stand for a file of the folder that no
    // entry names: the listing tells.
    NameSet listed;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (present[k]) {
            listed.Insert(LongNameInFolder(mPath, entries[k].name));
        }
    }
    std::unordered_map<std::wstring, std::wstring> unlistedByTrimmedName;
    bool unlistedNonAscii = false;
    if (anyAbsent) {
        for (const std::wstring& file : listing.Listed ? listing.LinkFiles : LinkFilesInFolder()) {
            if (listed.Contains(JoinPath(mPath, file))) {
                continue;
            }
            unlistedByTrimmedName.emplace(Forms::CaseBlindKey(Forms::TrimBlanks(file)), file);
            unlistedNonAscii = unlistedNonAscii || !IsAsciiName(file);
        }
    }

    NameSet seen;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const Entry& entry = entries[k];
        std::wstring name = entry.name;
        if (!present[k]) {
            if (!IsPlainPathComponent(name)) {
                continue;
            }
            // The value was read trimmed: a file whose name has blanks around the same text
            // (" Notes.lnk") is the entry's own file.
            const auto trimmed = unlistedByTrimmedName.find(Forms::CaseBlindKey(Forms::TrimBlanks(name)));
            if (trimmed != unlistedByTrimmedName.end()) {
                name = trimmed->second;
                unlistedByTrimmedName.erase(trimmed);
            } else if (!IsAsciiName(name) && unlistedNonAscii) {
                // A name outside ASCII may have been written in another encoding than it was
                // read in, and a file of the folder that no entry names may be its own: the
                // entry is kept in its place so that the list never loses it.
                LOG_INF("LinkGroupModel::LoadLinks", L"Kept entry " << entry.index << L" \"" << name
                                                                    << L"\" whose file is not found in "
                                                                    << mPath);
                mKeptEntries.Add(name, entry.flag, mLinks.empty() ? nullptr : mLinks.back().get());
                continue;
            } else {
                // The file is gone: the entry disappears with the next save.
                continue;
            }
        }
        // Two entries on one file would make deleting one delete the other's file too.
        if (!seen.Insert(LongNameInFolder(mPath, name))) {
            LOG_ERR("LinkGroupModel::LoadLinks", L"Skipped repeated entry " << entry.index << L" \"" << name
                                                                            << L"\" of " << ConfigFilePath());
            continue;
        }
        AppendLink(JoinPath(mPath, name))->mIsShowingToolTip = entry.flag;
    }
}

std::vector<std::wstring> LinkGroupModel::LinkFilesInFolder() const
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    Orvel::Common::UniqueFindHandle find(::FindFirstFileW(JoinPath(mPath, L"*.lnk").c_str(), &found));
    if (!find) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        // The pattern also matches 8.3 aliases such as "x.lnkx"; take real .lnk files only.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && HasLinkExtension(name)) {
            names.push_back(name);
        }
    } while (::FindNextFileW(find.get(), &found));
    return names;
}

void LinkGroupModel::ScanFolder(bool save)
{
    // Only names and paths are taken here; icons and display names are fetched later, on
    // first use. The list is written once for the whole scan.
    for (const std::wstring& name : LinkFilesInFolder()) {
        AppendLink(JoinPath(mPath, name));
    }
    if (!mLinks.empty()) {
        LOG_INF("LinkGroupModel::LoadLinks", L"Found " << mLinks.size() << L" shortcuts in " << mPath);
        if (save) {
            SaveLinks();
        }
    }
}

bool LinkGroupModel::SaveLinks()
{
    if (mPath.empty()) {
        return false;
    }
    // One object, one atomic replace of the file for the whole list.
    Forms::IniFile ini(ConfigFilePath());
    const auto slots = mKeptEntries.Merge(mLinks);
    const int count = static_cast<int>(slots.size());
    ini.EraseSection(kLink);
    ini.WriteInteger(kLink, L"Count", count);
    for (int i = 0; i < count; ++i) {
        const auto& slot = slots[static_cast<std::size_t>(i)];
        ini.WriteString(kLink, ListKey(i),
                        slot.element != nullptr ? ExtractFileName(slot.element->GetPath())
                                                : slot.entry->text);
    }
    ini.EraseSection(kToolTip);
    for (int i = 0; i < count; ++i) {
        const auto& slot = slots[static_cast<std::size_t>(i)];
        ini.WriteBool(kToolTip, ListKey(i),
                      slot.element != nullptr ? slot.element->mIsShowingToolTip : slot.entry->flag);
    }
    if (!ini.Commit()) {
        LOG_ERR("LinkGroupModel::SaveLinks", L"Cannot write " << ConfigFilePath());
        return false;
    }
    ++mConfigWrites;
    return true;
}

LinkItemModel* LinkGroupModel::AppendLink(const std::wstring& path)
{
    auto item = std::make_unique<LinkItemModel>();
    item->SetPath(path);
    mLinks.push_back(std::move(item));
    return mLinks.back().get();
}

void LinkGroupModel::InsertLink(const std::wstring& path, int position)
{
    auto item = std::make_unique<LinkItemModel>();
    item->SetPath(path);
    // Compared unsigned: a negative position is huge and so appends too.
    std::size_t at = static_cast<unsigned int>(position);
    if (at > mLinks.size()) {
        at = mLinks.size();
    }
    mLinks.insert(mLinks.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    SaveLinks();
}

void LinkGroupModel::MoveLink(int from, int to)
{
    const std::size_t count = mLinks.size();
    std::size_t target = static_cast<unsigned int>(to);
    if (target > count) {
        target = count;
    }
    std::optional<UndoJournal::Gesture> reorder;
    if (from >= 0 && static_cast<std::size_t>(from) < count) {
        const std::size_t source = static_cast<std::size_t>(from);
        if (target != source && target != source + 1) {
            if (mJournal != nullptr) {
                reorder = UndoJournal::Reorder(*this);
                reorder->Description.Name = mLinks[source]->GetDisplayName();
            }
            if (target > source) {
                --target;
            }
            mKeptEntries.Detach(mLinks[source].get(), source > 0 ? mLinks[source - 1].get() : nullptr);
            std::unique_ptr<LinkItemModel> item = std::move(mLinks[source]);
            mLinks.erase(mLinks.begin() + static_cast<std::ptrdiff_t>(source));
            mLinks.insert(mLinks.begin() + static_cast<std::ptrdiff_t>(target), std::move(item));
        }
    }
    SaveLinks();
    if (reorder) {
        mJournal->Record(std::move(*reorder));
    }
}

void LinkGroupModel::EraseLink(std::size_t index)
{
    mKeptEntries.Detach(mLinks[index].get(), index > 0 ? mLinks[index - 1].get() : nullptr);
    mLinks.erase(mLinks.begin() + static_cast<std::ptrdiff_t>(index));
    SaveLinks();
}

void LinkGroupModel::RemoveLink(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mLinks.size()) {
        return;
    }
    // Read before anything changes: the file's bytes, its place and flag.
    std::optional<UndoJournal::Gesture> gesture;
    if (mJournal != nullptr) {
        gesture = UndoJournal::ShortcutDelete(*this, index);
    }
    const std::wstring path = mLinks[index]->GetPath();
    // Only a file of this group's own folder is ever deleted.
    if (SamePath(ExtractFileDir(path), mPath) && IsPlainPathComponent(ExtractFileName(path))) {
        if (FileExists(path)) {
            RecycleBin::RecycleOrDelete(path, "LinkGroupModel::RemoveLink");
        }
    } else {
        LOG_ERR("LinkGroupModel::RemoveLink", L"Not deleted, outside the group folder: " << path);
    }
    EraseLink(static_cast<std::size_t>(index));
    if (gesture) {
        mJournal->Record(std::move(*gesture));
    }
}

bool LinkGroupModel::ImportLinkFile(const std::wstring& sourcePath, int position)
{
    return !ImportLink(sourcePath, position).empty();
}

std::wstring LinkGroupModel::ImportLink(const std::wstring& sourcePath, int position)
{
    std::wstring name = ExtractFileName(sourcePath);
    if (mPath.empty() || !IsPlainPathComponent(name)) {
        LOG_ERR("LinkGroupModel::ImportLinkFile", L"No file name in \"" << sourcePath << L"\"");
        return std::wstring();
    }
    if (!HasLinkExtension(name)) {
        name += L".lnk";
    }
    const std::wstring base = name.substr(0, name.size() - ExtractFileExt(name).size());
    std::wstring target = JoinPath(mPath, name);
    for (int k = 0; PathExists(target); ++k) {
        name = base + L" copy" + std::to_wstring(k) + L".lnk";
        target = JoinPath(mPath, name);
    }
    if (!::CopyFileW(sourcePath.c_str(), target.c_str(), TRUE)) {
        const DWORD error = ::GetLastError();
        // No entry without its file: the caller learns the import failed.
        LOG_ERR("LinkGroupModel::ImportLinkFile",
                L"Cannot copy " << sourcePath << L" to " << target << L", error " << error);
        return std::wstring();
    }
    InsertLink(target, position);
    return target;
}

bool LinkGroupModel::MoveLinkToGroup(int index, LinkGroupModel& target, int position)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mLinks.size()) {
        return false;
    }
    if (&target == this) {
        MoveLink(index, position);
        return true;
    }
    std::optional<UndoJournal::Gesture> gesture;
    if (mJournal != nullptr) {
        gesture = UndoJournal::ShortcutMove(*this, index, target);
    }
    const std::wstring path = mLinks[index]->GetPath();
    const std::wstring copy = target.ImportLink(path, position);
    if (copy.empty()) {
        return false;
    }
    // The file lives on in the target group: the one here is deleted, not recycled.
    if (SamePath(ExtractFileDir(path), mPath) && IsPlainPathComponent(ExtractFileName(path))) {
        if (!::DeleteFileW(path.c_str())) {
            const DWORD error = ::GetLastError();
            LOG_ERR("LinkGroupModel::MoveLinkToGroup", L"Cannot delete " << path << L", error " << error);
        }
    } else {
        LOG_ERR("LinkGroupModel::MoveLinkToGroup", L"Not deleted, outside the group folder: " << path);
    }
    EraseLink(static_cast<std::size_t>(index));
    if (gesture) {
        gesture->MovedPath = copy;
        mJournal->Record(std::move(*gesture));
    }
    return true;
}
