#pragma once
// The root of the launcher's data: the ordered list of groups and the model folder holding
// groups.txt and one folder per group. Every change to the list rewrites groups.txt at once.

#include "model/IniList.h"
#include "model/LinkGroupModel.h"

#include <windows.h>

#include <boost/function.hpp>

#include <memory>
#include <string>
#include <vector>

class TilebayModel
{
public:
    TilebayModel();
    virtual ~TilebayModel();
    TilebayModel(const TilebayModel&) = delete;
    TilebayModel& operator=(const TilebayModel&) = delete;

    // Stores the model folder, then seeds it when it has no groups.txt.
    void SetFolder(const std::wstring& path);
    // Makes groups.txt for a model folder that has none. When the folder holds group folders
    // (sub-folders with a settings.txt), they are listed again, oldest first. Only a folder
    // that is missing or holds nothing at all is seeded with the starting data (the
    // "InitData" folder beside the program, or six default groups). True when groups.txt
    // was made; false when it existed, or the folder holds other things but no group.
    bool SeedIfNeeded();
    // Replaces the list by the groups groups.txt names. An entry whose folder is not there
    // (a network or synchronised folder away for a while) is kept in its place and written
    // back by Save, so it loads again when the folder returns. Writes nothing.
    void Load();
    // Rewrites groups.txt from the list and the entries Load kept.
    void Save();
    // Creates and appends a group on the folder of that name (a single plain name inside the
    // model folder; anything else is refused with null).
    LinkGroupModel* AddGroup(const std::wstring& name);
    // AddGroup with a new time-stamped folder name ("yyyyMMddhhmmsszzz", "0"s appended
    // until the name is free).
    LinkGroupModel* CreateGroup();
    // Removes the group from the list, saves, and deletes its folder for good.
    void RemoveGroup(LinkGroupModel* group);
    // Moves the group to the end of the list and saves; nothing when it is last already.
    void MoveGroupToEnd(LinkGroupModel* group);
    // Points the group at its folder and loads its settings and links.
    void LoadGroup(LinkGroupModel* group, const std::wstring& path);

    std::wstring GroupsFilePath() const; // mFolder + "\groups.txt"

    std::wstring mFolder;
    std::vector<std::unique_ptr<LinkGroupModel>> mGroups;

    // The starting-data folder; by default "InitData" in the program file's folder.
    std::wstring mInitDataFolder;
    // The local time used for new group names (GetLocalTime by default).
    boost::function<SYSTEMTIME()> mNow;

    // Entries of groups.txt kept in their place though their folder is away (see Load).
    const KeptEntries<LinkGroupModel>& KeptGroupEntries() const { return mKeptEntries; }

private:
    struct GroupFolder
    {
        std::wstring name;
        FILETIME created;
    };
    // The group folders of mFolder; `empty` tells whether it holds nothing at all.
    std::vector<GroupFolder> FindGroupFolders(bool& empty) const;
    void RebuildGroupsFile(std::vector<GroupFolder> groups);

    KeptEntries<LinkGroupModel> mKeptEntries;
};
