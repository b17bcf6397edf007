#pragma once
// The last destructive gesture since the program started, kept so that it can be taken
// back: a shortcut or a group deleted, a shortcut moved to another group, a group's
// shortcuts put in another order, a group moved or resized. One level only: a new gesture
// replaces the one kept. What is kept is enough to restore without the Recycle Bin (the
// bytes of the deleted files), so an emptied bin or a failed recycle loses nothing while
// the program runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LinkGroupModel;
class TilebayModel;

enum class UndoKind
{
    None,
    ShortcutDeleted,
    GroupDeleted,
    ShortcutMovedToGroup,
    ShortcutsReordered,
    GroupPlaced, // moved or resized
};

// What the panel shows about the gesture kept (for its "undo" note).
struct UndoDescription
{
    UndoKind Kind = UndoKind::None;
    // The shortcut's display name; for a group its folder name (groups have no title).
    std::wstring Name;
    // For a deleted group: how many shortcuts it held.
    int ShortcutCount = 0;
    // False for a gesture too large to keep (a group folder beyond the journal's limit) or
    // whose files could not be read: it replaced the previous gesture but cannot be undone.
    bool Undoable = false;
};

// What Undo did, for the panel to reload the right views and say what came back.
struct UndoOutcome
{
    UndoKind Kind = UndoKind::None; // None: nothing was undone
    bool Succeeded = false;         // false: a log line tells what could not be restored
    std::wstring Name;
    // The group whose shortcuts or place changed (the group restored, the source of a move),
    // and the target of a move; owned by the model, null when not concerned.
    LinkGroupModel* Group = nullptr;
    LinkGroupModel* OtherGroup = nullptr;
};

class UndoJournal
{
public:
    using Bytes = std::vector<std::uint8_t>;

    // A list or settings file a gesture rewrites, as it was before and just after. Undo puts
    // the old bytes back when the file is still as the gesture left it; a file changed since
    // is written again from the restored lists instead.
    struct ListFile
    {
        enum class Role
        {
            Groups,     // groups.txt
            Links,      // config.txt of the gesture's group
            OtherLinks, // config.txt of the move's target group
            Settings,   // settings.txt of the gesture's group
        };
        Role FileRole = Role::Links;
        std::wstring Path;
        // Whether the file could be read before and after the gesture.
        bool BeforeKnown = false;
        bool AfterKnown = false;
        bool ExistedBefore = false;
        Bytes Before;
        bool ExistedAfter = false;
        Bytes After;
    };

    // A file or folder of a deleted group, by its path inside the group folder.
    struct SavedEntry
    {
        std::wstring RelativePath;
        bool IsFolder = false;
        Bytes Content;
    };

    struct Gesture
    {
        UndoDescription Description;
        std::wstring GroupPath;      // the gesture's group folder (the source of a move)
        std::wstring OtherGroupPath; // the target group folder of a move
        int Index = -1;              // the shortcut's or group's list position before
        // The shortcut deleted or moved away: its path (a file of GroupPath, unless the list
        // named one elsewhere, which no delete touches) and the file's bytes.
        std::wstring FilePath;
        bool FileExisted = false;
        Bytes FileContent;
        bool ToolTip = true;
        std::wstring MovedPath; // the file the move made in the target group
        // A reorder: the names and tooltip flags in their old order.
        std::vector<std::pair<std::wstring, bool>> Order;
        // A group place.
        int X = 0;
        int Y = 0;
        int Column = 0;
        std::vector<SavedEntry> Entries; // a deleted group's folder
        std::vector<ListFile> Lists;
    };

    // A group folder holding more than this is deleted without being kept.
    static constexpr std::size_t kDefaultMaxGroupBytes = 16u * 1024u * 1024u;

    // Gestures as they are about to happen: each reads what it needs to restore (names,
    // positions, file bytes, the list files as they are now). Nothing is kept yet.
    static Gesture ShortcutDelete(const LinkGroupModel& group, int index);
    static Gesture ShortcutMove(const LinkGroupModel& source, int index, const LinkGroupModel& target);
    static Gesture Reorder(const LinkGroupModel& group);
    Gesture GroupDelete(const std::wstring& groupsFile, const LinkGroupModel& group, int index) const;
    static Gesture GroupPlace(const LinkGroupModel& group);

    // Keeps the gesture, which has now happened, in place of the last one: the list files
    // are read again as the gesture left them.
    void Record(Gesture gesture);
    // Forgets the gesture kept (a new model folder).
    void Clear();

    // Takes the gesture kept back in the model: files, lists and places as they were before
    // it, saved. What is in the way now is never overwritten (a file name taken since gets a
    // free name). The gesture is forgotten once anything was changed, so a second call does
    // nothing; a restore that failed before changing anything keeps it for another try.
    UndoOutcome Undo(TilebayModel& model);

    bool CanUndo() const { return mGesture.Description.Undoable; }
    const UndoDescription& Description() const { return mGesture.Description; }
    // The gesture kept, for the model's own restore.
    const Gesture& Kept() const { return mGesture; }

    // The limit of a group's kept files (kDefaultMaxGroupBytes unless a test lowers it).
    std::size_t mMaxGroupBytes = kDefaultMaxGroupBytes;

private:
    Gesture mGesture;
};
