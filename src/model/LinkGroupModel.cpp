#include "model/LinkGroupModel.h"

#include "forms/Handles.h"
#include "forms/IniFile.h"
#include "model/IniList.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <random>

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

} // namespace

void LinkGroupSettings::Load()
{
    const Forms::IniFile ini(mFilePath);
    X = ini.ReadInteger(kRect, L"X", 0);
    Y = ini.ReadInteger(kRect, L"Y", 0);
    Column = ini.ReadInteger(kRect, L"Column", 0);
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
    // A group not yet pointed at its folder must not read or scan the current folder.
    if (mPath.empty()) {
        return;
    }
    int count = 0;
    {
        const Forms::IniFile ini(ConfigFilePath());
        count = ini.ReadInteger(kLink, L"Count", 0);
        std::vector<std::wstring> seen;
        for (int i : ReadListIndexes(ini, kLink, count)) {
            const std::wstring name = ini.ReadString(kLink, ListKey(i), L"");
            const bool flag = ini.ReadBool(kToolTip, ListKey(i), true);
            if (name.empty()) {
                continue;
            }
            // The name comes from a file: only an entry directly inside this folder is
            // taken, or a later delete could reach outside it.
            if (!IsPlainPathComponent(name)) {
                LOG_ERR("LinkGroupModel::LoadLinks", L"Skipped entry " << i << L" \"" << name << L"\" of " << ConfigFilePath());
                continue;
            }
            const std::wstring full = JoinPath(mPath, name);
            if (!FileExists(full)) {
                continue;
            }
            // Two entries on one file would make deleting one delete the other's file too.
            const std::wstring identity = LongNameInFolder(mPath, name);
            bool repeated = false;
            for (const std::wstring& other : seen) {
                repeated = repeated || SamePath(other, identity);
            }
            if (repeated) {
                LOG_ERR("LinkGroupModel::LoadLinks", L"Skipped repeated entry " << i << L" \"" << name << L"\" of " << ConfigFilePath());
                continue;
            }
            seen.push_back(identity);
            AppendLink(full)->mIsShowingToolTip = flag;
        }
    }
    // A negative count is malformed and reads as 0 like any other bad value.
    if (count > 0) {
        return;
    }
    WIN32_FIND_DATAW found{};
    Forms::UniqueFindHandle find(::FindFirstFileW(JoinPath(mPath, L"*.lnk").c_str(), &found));
    if (!find) {
        return;
    }
    do {
        const std::wstring name = found.cFileName;
        // The pattern also matches 8.3 aliases such as "x.lnkx"; take real .lnk files only.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !HasLinkExtension(name)) {
            continue;
        }
        AppendLink(JoinPath(mPath, name));
        SaveLinks();
    } while (::FindNextFileW(find.get(), &found));
}

void LinkGroupModel::SaveLinks()
{
    if (mPath.empty()) {
        return;
    }
    // One object, one atomic replace of the file for the whole list.
    Forms::IniFile ini(ConfigFilePath());
    const int count = static_cast<int>(mLinks.size());
    ini.EraseSection(kLink);
    ini.WriteInteger(kLink, L"Count", count);
    for (int i = 0; i < count; ++i) {
        ini.WriteString(kLink, ListKey(i), ExtractFileName(mLinks[i]->GetPath()));
    }
    ini.EraseSection(kToolTip);
    for (int i = 0; i < count; ++i) {
        ini.WriteBool(kToolTip, ListKey(i), mLinks[i]->mIsShowingToolTip);
    }
    if (!ini.Commit()) {
        LOG_ERR("LinkGroupModel::SaveLinks", L"Cannot write " << ConfigFilePath());
    }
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
    if (from >= 0 && static_cast<std::size_t>(from) < count) {
        const std::size_t source = static_cast<std::size_t>(from);
        if (target != source && target != source + 1) {
            if (target > source) {
                --target;
            }
            std::unique_ptr<LinkItemModel> item = std::move(mLinks[source]);
            mLinks.erase(mLinks.begin() + static_cast<std::ptrdiff_t>(source));
            mLinks.insert(mLinks.begin() + static_cast<std::ptrdiff_t>(target), std::move(item));
        }
    }
    SaveLinks();
}

void LinkGroupModel::RemoveLink(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mLinks.size()) {
        return;
    }
    const std::wstring path = mLinks[index]->GetPath();
    // Only a file of this group's own folder is ever deleted.
    if (SamePath(ExtractFileDir(path), mPath) && IsPlainPathComponent(ExtractFileName(path))) {
        if (!::DeleteFileW(path.c_str())) {
            const DWORD error = ::GetLastError();
            LOG_ERR("LinkGroupModel::RemoveLink", L"Cannot delete " << path << L", error " << error);
        }
    } else {
        LOG_ERR("LinkGroupModel::RemoveLink", L"Not deleted, outside the group folder: " << path);
    }
    mLinks.erase(mLinks.begin() + index);
    SaveLinks();
}

bool LinkGroupModel::ImportLinkFile(const std::wstring& sourcePath, int position)
{
    std::wstring name = ExtractFileName(sourcePath);
    if (mPath.empty() || !IsPlainPathComponent(name)) {
        LOG_ERR("LinkGroupModel::ImportLinkFile", L"No file name in \"" << sourcePath << L"\"");
        return false;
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
        LOG_ERR("LinkGroupModel::ImportLinkFile", L"Cannot copy " << sourcePath << L" to " << target
                                                                  << L", error " << error);
        return false;
    }
    InsertLink(target, position);
    return true;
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
    if (!target.ImportLinkFile(mLinks[index]->GetPath(), position)) {
        return false;
    }
    RemoveLink(index);
    return true;
}
