#pragma once
// The root of the launcher's data: the ordered list of groups and the model folder holding
// groups.txt and one folder per group. Every change to the list rewrites groups.txt at once.

#include "model/LinkGroupModel.h"

#include <windows.h>

#include <boost/function.hpp>

#include <memory>
#include <string>
#include <vector>

class TilebayModel {
public:
    TilebayModel();
    virtual ~TilebayModel();
    TilebayModel(const TilebayModel&) = delete;
    TilebayModel& operator=(const TilebayModel&) = delete;

    // Stores the model folder, then seeds it when it has no groups.txt.
    void SetFolder(const std::wstring& path);
    // Fills a model folder without groups.txt with the starting data (the "InitData" folder
    // beside the program, or six default groups). False when groups.txt already existed.
    bool SeedIfNeeded();
    // Replaces the list by the groups groups.txt names. Writes nothing.
    void Load();
    // Rewrites groups.txt from the list.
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

    std::wstring GroupsFilePath() const;  // mFolder + "\groups.txt"

    std::wstring mFolder;
    std::vector<std::unique_ptr<LinkGroupModel>> mGroups;

    // The starting-data folder; by default "InitData" in the program file's folder.
    std::wstring mInitDataFolder;
    // The local time used for new group names (GetLocalTime by default).
    boost::function<SYSTEMTIME()> mNow;
};
