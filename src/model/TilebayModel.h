#pragma once
// The root of the launcher's data: the ordered list of groups and the model folder holding
// groups.txt and one folder per group. Every change to the list rewrites groups.txt at once.

#include "model/IniList.h"
#include "model/LinkGroupModel.h"
#include "model/UndoJournal.h"

#include <windows.h>

#include <boost/function.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TilebayModel
{
public:
    TilebayModel();
    virtual ~TilebayModel();
    TilebayModel(const TilebayModel&) = delete;
    TilebayModel& operator=(const TilebayModel&) = delete;

    // Stores the model folder, then seeds it when it has no groups.txt. The gesture kept for
    // undo belongs to the folder before and is forgotten.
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
    // Rewrites groups.txt from the list and the entries Load kept. False (logged) when the
    // file could not be written.
    bool Save();
    // Creates and appends a group on the folder of that name (a single plain name inside the
    // model folder; anything else is refused with null).
    LinkGroupModel* AddGroup(const std::wstring& name);
    // AddGroup with a new time-stamped folder name ("yyyyMMddhhmmsszzz", "0"s appended
    // until the name is free).
    LinkGroupModel* CreateGroup();
    // Removes the group from the list, saves, and sends its folder to the Recycle Bin
    // (deleted for good only when the bin fails). The journal keeps the folder's files (up
    // to its limit; beyond it the delete is kept as one that cannot be undone).
    void RemoveGroup(LinkGroupModel* group);
    // Moves the group to the end of the list and saves; nothing when it is last already.
    void MoveGroupToEnd(LinkGroupModel* group);
    // Points the group at its folder and loads its settings and links.
    void LoadGroup(LinkGroupModel* group, const std::wstring& path);
    // Loads the group on that folder of the model folder and lists it at the position (a
    // position outside the list appends). Writes nothing; used by undo.
    LinkGroupModel* RestoreGroupAt(const std::wstring& name, int position);

    // Undo of the last destructive gesture. Deletes and moves of shortcuts and groups are
    // recorded by the operations themselves; a drag that moves or resizes a group calls
    // BeginGroupPlace before it changes the group's X, Y or Column and EndGroupPlace once
    // the new place is saved (a drag that ends where it began records nothing, so the
    // gesture before it stays undoable). Bringing the group to the front (MoveGroupToEnd) is
    // not part of the gesture: undo puts the group back in its place, not in its layer.
    void BeginGroupPlace(const LinkGroupModel* group);
    void EndGroupPlace(const LinkGroupModel* group);
    bool CanUndo() const { return mJournal.CanUndo(); }
    // The gesture Undo would take back (Kind None when there is none).
    const UndoDescription& UndoNote() const { return mJournal.Description(); }
    UndoOutcome Undo();
    UndoJournal& Journal() { return mJournal; }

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

    // Adopts a group into the list at that place, with the journal for its gestures.
    LinkGroupModel* Adopt(std::unique_ptr<LinkGroupModel> group, std::size_t position);

    KeptEntries<LinkGroupModel> mKeptEntries;
    UndoJournal mJournal;
    std::optional<UndoJournal::Gesture> mPlaceBefore; // between Begin- and EndGroupPlace
};
