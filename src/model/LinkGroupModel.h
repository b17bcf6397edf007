#pragma once
// One group: a folder in the model folder with settings.txt (where the group sits and how it
// looks), config.txt (which shortcuts it shows, in order) and the .lnk files themselves.
// Every change to the shortcut list is written to config.txt at once.

#include "model/IniList.h"
#include "model/LinkItemModel.h"

#include <cstddef>

#include <memory>
#include <string>
#include <vector>

class UndoJournal;

// The range a group's numbers are read in from settings.txt. Pointer messages carry 16-bit
// signed coordinates, so a group beyond +-32767 could never be reached or moved back; inside
// the range, a coordinate plus the widest group still fits an int with room to spare.
inline constexpr int kMinGroupCoordinate = -32768;
inline constexpr int kMaxGroupCoordinate = 32767;
// More columns than this fit no screen (1024 of the narrowest, 60-pixel cells are already
// 61,440 pixels wide), and 1024 of the widest (120 pixels) keep the width far from overflow.
inline constexpr int kMaxGroupColumns = 1024;

// Position, column count, icon style and background of a group, kept in settings.txt.
struct LinkGroupSettings
{
    int X = 0;
    int Y = 0;
    std::wstring mFilePath; // the group folder + "\settings.txt"; not stored
    int Column = 0;         // 0 or less: the view's default column count
    bool IsLarge = true;
    bool IsTitleVisible = false;
    int BackgroundIndex = 0;

    // Reads all six values; a missing key keeps its default (a missing background index
    // becomes a random number from 0 to 6). X and Y are clamped to the coordinate range; a
    // column count beyond kMaxGroupColumns reads as 1, the smallest group at that place.
    // Each such correction is logged. Writes nothing.
    void Load();
    // Writes the six values in the order X, Y, Column, IsLarge, IsTitleVisible, Index.
    // Other keys of the file stay. True when the file was written.
    bool Save() const;
};

class LinkGroupModel
{
public:
    LinkGroupModel();
    virtual ~LinkGroupModel();
    LinkGroupModel(const LinkGroupModel&) = delete;
    LinkGroupModel& operator=(const LinkGroupModel&) = delete;

    // Fills mLinks from config.txt, or from the folder's *.lnk files when not one entry of
    // the list can be read (then config.txt is written once with what was found). Entries
    // whose file is gone are dropped at the next save; an entry that may still stand for an
    // unlisted file of the folder (a name in another encoding) is kept in its place.
    // Reads names only: nothing here asks the shell for a name or an icon.
    void LoadLinks();
    // Rewrites the "Link" and "LinkIsShowingToolTip" sections of config.txt from mLinks and
    // the entries kept by LoadLinks. False (logged) when the file could not be written.
    bool SaveLinks();

    // Creates an item for the full path and appends it. Writes nothing.
    LinkItemModel* AppendLink(const std::wstring& path);
    // Inserts an item before the entry at the position (a position outside 0..count appends),
    // then saves.
    void InsertLink(const std::wstring& path, int position);
    // Moves entry `from` in front of the entry now at `to` (count or more: the end), then
    // saves, also when nothing moved. A move that changes the order is kept in the journal.
    void MoveLink(int from, int to);
    // Sends the entry's .lnk file to the Recycle Bin (deleted for good only when the bin
    // fails), destroys the item and saves; the journal keeps the file's bytes, its place
    // and tooltip flag. An index outside the list does nothing.
    void RemoveLink(int index);
    // Copies a shortcut file into the folder under the first free name (Notes.lnk,
    // Notes copy0.lnk, Notes copy1.lnk, ...) and inserts it at the position. Returns false,
    // inserting nothing, when the copy fails.
    bool ImportLinkFile(const std::wstring& sourcePath, int position);
    // Moves the entry at `index` into another group at `position`: imports its file there and
    // removes it here (file included, the copy being in the target) only when the import
    // succeeded, so a failed move loses nothing. Within this group: MoveLink.
    bool MoveLinkToGroup(int index, LinkGroupModel& target, int position);

    std::wstring ConfigFilePath() const; // mPath + "\config.txt"
    // Entries of config.txt kept in their place though no item shows them (see LoadLinks).
    const KeptEntries<LinkItemModel>& KeptLinkEntries() const { return mKeptEntries; }

    std::vector<std::unique_ptr<LinkItemModel>> mLinks; // display order
    std::wstring mPath;                                 // the group folder, no trailing backslash
    LinkGroupSettings mSettings;
    // How often this group has replaced its config.txt; a load writes it at most once.
    std::size_t mConfigWrites = 0;
    // Where deletes and moves of shortcuts are recorded for undo: the journal of the model
    // that lists the group; null for a group no model lists (nothing is recorded).
    UndoJournal* mJournal = nullptr;

private:
    // Names of the real .lnk files of the folder, in the order the listing gives them.
    std::vector<std::wstring> LinkFilesInFolder() const;
    // Appends an item for every .lnk file of the folder and, when `save`, writes the list once.
    void ScanFolder(bool save);
    // ImportLinkFile; the path of the file made, empty when the copy failed.
    std::wstring ImportLink(const std::wstring& sourcePath, int position);
    // Takes the entry out of the list (kept entries stay in their places) and saves.
    void EraseLink(std::size_t index);

    KeptEntries<LinkItemModel> mKeptEntries;
};
