#pragma once
// One group: a folder in the model folder with settings.txt (where the group sits and how it
// looks), config.txt (which shortcuts it shows, in order) and the .lnk files themselves.
// Every change to the shortcut list is written to config.txt at once.

#include "model/LinkItemModel.h"

#include <memory>
#include <string>
#include <vector>

// Position, column count, icon style and background of a group, kept in settings.txt.
struct LinkGroupSettings {
    int X = 0;
    int Y = 0;
    std::wstring mFilePath;  // the group folder + "\settings.txt"; not stored
    int Column = 0;          // 0 or less: the view's default column count
    bool IsLarge = true;
    bool IsTitleVisible = false;
    int BackgroundIndex = 0;

    // Reads all six values; a missing key keeps its default (a missing background index
    // becomes a random number from 0 to 6). Writes nothing.
    void Load();
    // Writes the six values in the order X, Y, Column, IsLarge, IsTitleVisible, Index.
    // Other keys of the file stay. True when the file was written.
    bool Save() const;
};

class LinkGroupModel {
public:
    LinkGroupModel();
    virtual ~LinkGroupModel();
    LinkGroupModel(const LinkGroupModel&) = delete;
    LinkGroupModel& operator=(const LinkGroupModel&) = delete;

    // Fills mLinks from config.txt, or from the folder's *.lnk files when it lists nothing.
    void LoadLinks();
    // Rewrites the "Link" and "LinkIsShowingToolTip" sections of config.txt from mLinks.
    void SaveLinks();

    // Creates an item for the full path and appends it. Writes nothing.
    LinkItemModel* AppendLink(const std::wstring& path);
    // Inserts an item before the entry at the position (a position outside 0..count appends),
    // then saves.
    void InsertLink(const std::wstring& path, int position);
    // Moves entry `from` in front of the entry now at `to` (count or more: the end), then
    // saves, also when nothing moved.
    void MoveLink(int from, int to);
    // Deletes the entry's .lnk file, destroys the item and saves. An index outside the list
    // does nothing.
    void RemoveLink(int index);
    // Copies a shortcut file into the folder under the first free name (Notes.lnk,
    // Notes copy0.lnk, Notes copy1.lnk, ...) and inserts it at the position. Returns false,
    // inserting nothing, when the copy fails.
    bool ImportLinkFile(const std::wstring& sourcePath, int position);
    // Moves the entry at `index` into another group at `position`: imports its file there and
    // removes it here only when the import succeeded, so a failed move loses nothing.
    bool MoveLinkToGroup(int index, LinkGroupModel& target, int position);

    std::wstring ConfigFilePath() const;  // mPath + "\config.txt"

    std::vector<std::unique_ptr<LinkItemModel>> mLinks;  // display order
    std::wstring mPath;  // the group folder, no trailing backslash
    LinkGroupSettings mSettings;
};
