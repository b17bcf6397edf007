/*
 * Tests the model's undo journal. The model records the latest gesture: deleting a shortcut or a
 * group, moving a shortcut to another group, reordering shortcuts, or placing a group. Undo must
 * restore both the bytes on disk and the lists in memory. The fixture writes three groups whose
 * shortcut files are plain bytes naming their targets. ReadDisk and ReadMemory take snapshots, so
 * each gesture can be compared before, after and after undo, and Differences gives a short failure
 * message. FailingBin makes the recycle bin fail for the length of a scope. Under Wine, a
 * file-scope object prepares a Trash folder before any test, so one test can look into the bin.
 */
#include "ModelTestSupport.h"

#include "model/RecycleBin.h"
#include "model/TilebayModel.h"
#include "model/UndoJournal.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using ModelTest::TempFolder;
using Orvel::Common::DirectoryExists;
using Orvel::Common::ExtractFileName;
using Orvel::Common::FileExists;

namespace {

namespace fs = std::filesystem;

// Every file of a folder tree by its relative path, with its bytes; folders as "<folder>".
using DiskState = std::map<std::wstring, std::string>;

// Keys are paths relative to root, and the map keeps them sorted, so comparisons ignore the order
// of the walk. Folders are recorded as "<folder>", so an empty folder still counts.
// recursive_directory_iterator throws when root is missing.
DiskState ReadDisk(const std::wstring& root)
{
    DiskState state;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::wstring relative = entry.path().lexically_relative(root).wstring();
        state[relative] = entry.is_directory() ? std::string("<folder>") : ModelTest::ReadBytes(entry.path());
    }
    return state;
}

// What the model holds in memory: each group's folder, place and shortcuts with their flags.
struct GroupState
{
    std::wstring Folder;
    int X = 0;
    int Y = 0;
    int Column = 0;
    // Each shortcut's full path paired with its tooltip flag.
    std::vector<std::pair<std::wstring, bool>> Links;
    bool operator==(const GroupState& other) const
    {
        return Folder == other.Folder && X == other.X && Y == other.Y && Column == other.Column &&
               Links == other.Links;
    }
};

// Lets gtest print a GroupState when a comparison fails: folder, place, column count and shortcut
// file names.
void PrintTo(const GroupState& group, std::ostream* out)
{
    *out << fs::path(group.Folder).string() << " at " << group.X << "," << group.Y << " columns "
         << group.Column << ":";
    for (const auto& [path, flag] : group.Links) {
        *out << " " << fs::path(path).filename().string() << (flag ? "" : "(no tip)");
    }
}

// The paths whose presence or bytes differ between two states, for a short failure message.
std::string Differences(const DiskState& actual, const DiskState& expected)
{
    // Returns an empty string only when both maps hold the same paths with the same bytes. For
    // example, a path present only in actual adds " extra <path>;".
    std::string text;
    for (const auto& [path, bytes] : actual) {
        const auto other = expected.find(path);
        if (other == expected.end()) {
            text += " extra " + fs::path(path).string() + ";";
        } else if (other->second != bytes) {
            text += " changed " + fs::path(path).string() + ";";
        }
    }
    for (const auto& entry : expected) {
        if (actual.count(entry.first) == 0) {
            text += " missing " + fs::path(entry.first).string() + ";";
        }
    }
    return text;
}

std::vector<GroupState> ReadMemory(const TilebayModel& model)
{
    std::vector<GroupState> groups;
    for (const auto& group : model.mGroups) {
        // Records only the fields that undo must bring back: folder, X, Y and Column.
        GroupState state{group->mPath, group->mSettings.X, group->mSettings.Y, group->mSettings.Column, {}};
        for (const auto& item : group->mLinks) {
            state.Links.emplace_back(item->GetPath(), item->mIsShowingToolTip);
        }
        groups.push_back(state);
    }
    return groups;
}

// Makes the bin fail for as long as it exists, as on a drive without one.
class FailingBin
{
public:
    // SetRecycler returns the recycler it replaces. Keeping it lets the destructor put it back.
    FailingBin()
        : mPrevious(RecycleBin::SetRecycler([](const std::wstring&) { return false; }))
    {}
    ~FailingBin() { RecycleBin::SetRecycler(mPrevious); }
    // Not copyable, so the old recycler is restored exactly once.
    FailingBin(const FailingBin&) = delete;
    FailingBin& operator=(const FailingBin&) = delete;

private:
    RecycleBin::Recycler mPrevious;
};

// Three groups as a user's files may hold them: a list file with a section of its own and
// tooltip flags, one without flags, a group with a sub-folder; shortcuts to distinct targets.
class UndoTest : public ::testing::Test
{
protected:
    // A has a tooltip section and an unrelated Extra section, which must survive rewrites. B has
    // a1.lnk, a name A also uses. C has a user's sub-folder. Calling this again on the same folder
    // through SetFolder also clears the journal.
    void SetUp() override
    {
        WriteFile(L"groups.txt", "[Group]\r\nCount=3\r\n0=A\r\n1=B\r\n2=C\r\n");
        WriteFile(L"A\\settings.txt", "[Rect]\r\nX=40\r\nY=48\r\nColumn=2\r\n[IconStyle]\r\nIsLarge=1\r\n"
                                      "IsTitleVisible=0\r\n[Background]\r\nIndex=3\r\n");
        WriteFile(L"A\\config.txt",
                  "[Link]\r\nCount=3\r\n0=a1.lnk\r\n1=a2.lnk\r\n2=a3.lnk\r\n"
                  "[LinkIsShowingToolTip]\r\n0=1\r\n1=0\r\n2=1\r\n[Extra]\r\nNote=kept\r\n");
        Link(L"A\\a1.lnk", L"Alpha.txt");
        Link(L"A\\a2.lnk", L"Beta.txt");
        Link(L"A\\a3.lnk", L"Gamma.txt");
        WriteFile(L"B\\settings.txt", "[Rect]\r\nX=440\r\nY=216\r\n");
        WriteFile(L"B\\config.txt", "[Link]\r\nCount=2\r\n0=b1.lnk\r\n1=a1.lnk\r\n");
        Link(L"B\\b1.lnk", L"Delta.txt");
        Link(L"B\\a1.lnk", L"Epsilon.txt");
        WriteFile(L"C\\settings.txt", "[Rect]\r\nX=40\r\nY=408\r\nColumn=1\r\n");
        WriteFile(L"C\\config.txt", "[Link]\r\nCount=1\r\n0=c1.lnk\r\n");
        Link(L"C\\c1.lnk", L"Zeta.txt");
        WriteFile(L"C\\notes\\readme.txt", "a file of the user's own");
        mModel.SetFolder(mData);
        mModel.Load();
        ASSERT_EQ(mModel.mGroups.size(), 3u);
    }

    void WriteFile(const std::wstring& name, const std::string& bytes)
    {
        ModelTest::WriteBytes(Data(name), bytes);
    }
    // A shortcut file; its bytes name its target, which is all the journal needs to tell
    // one file from another (real shell links cost a shell call each).
    void Link(const std::wstring& name, const std::wstring& target)
    {
        // The tail is built with an explicit length of 3 so its null byte is kept. Byte
        // comparisons then cover non-text bytes.
        WriteFile(name, "shortcut bytes for " + fs::path(target).string() + std::string("\0\x01\xff", 3));
    }
    std::wstring Data(const std::wstring& name) const { return mData + L"\\" + name; }
    // at() throws for an index past the list, instead of reading past it.
    LinkGroupModel& Group(std::size_t index) { return *mModel.mGroups.at(index); }

    TempFolder mTemp;
    const std::wstring mData = mTemp / L"Data";
    TilebayModel mModel;
};

struct GestureCase
{
    const char* name;
    boost::function<void(TilebayModel&)> gesture;
    UndoKind kind;
    // A file of the data folder the gesture takes away (empty: none).
    const wchar_t* goneFile;
};

// BeginGroupPlace and EndGroupPlace bracket the change. The settings are saved in between, so
// EndGroupPlace can see whether anything moved. A drag that ends where it began records nothing.
void DragGroup(TilebayModel& model, std::size_t index, int dx, int dy, int columns)
{
    LinkGroupModel& group = *model.mGroups.at(index);
    model.BeginGroupPlace(&group);
    group.mSettings.X += dx;
    group.mSettings.Y += dy;
    group.mSettings.Column = columns;
    group.mSettings.Save();
    model.EndGroupPlace(&group);
}

// MoveLink takes insertion slots, so MoveLink(0, 3) in a three-link group moves the first to the
// end. Index 9 in the B move is beyond B's two links, and B already holds an a1.lnk, so the moved
// file needs another name.
const GestureCase kGestures[] = {
    {"delete a shortcut", [](TilebayModel& m) { m.mGroups[0]->RemoveLink(1); }, UndoKind::ShortcutDeleted,
     L"A\\a2.lnk"},
    {"delete the last shortcut of a group", [](TilebayModel& m) { m.mGroups[2]->RemoveLink(0); },
     UndoKind::ShortcutDeleted, L"C\\c1.lnk"},
    {"delete a group", [](TilebayModel& m) { m.RemoveGroup(m.mGroups[1].get()); }, UndoKind::GroupDeleted,
     L"B"},
    {"delete a group with a sub-folder", [](TilebayModel& m) { m.RemoveGroup(m.mGroups[2].get()); },
     UndoKind::GroupDeleted, L"C\\notes\\readme.txt"},
    {"delete the first group", [](TilebayModel& m) { m.RemoveGroup(m.mGroups[0].get()); },
     UndoKind::GroupDeleted, L"A"},
    {"move a shortcut to another group",
     [](TilebayModel& m) { EXPECT_TRUE(m.mGroups[0]->MoveLinkToGroup(1, *m.mGroups[2], 0)); },
     UndoKind::ShortcutMovedToGroup, L"A\\a2.lnk"},
    {"move a shortcut to a group that has its name",
     [](TilebayModel& m) { EXPECT_TRUE(m.mGroups[0]->MoveLinkToGroup(0, *m.mGroups[1], 9)); },
     UndoKind::ShortcutMovedToGroup, L"A\\a1.lnk"},
    {"reorder a group", [](TilebayModel& m) { m.mGroups[0]->MoveLink(0, 3); }, UndoKind::ShortcutsReordered,
     nullptr},
    {"reorder backwards", [](TilebayModel& m) { m.mGroups[0]->MoveLink(2, 0); }, UndoKind::ShortcutsReordered,
     nullptr},
    {"move a group", [](TilebayModel& m) { DragGroup(m, 1, 120, -16, 0); }, UndoKind::GroupPlaced, nullptr},
    {"resize a group", [](TilebayModel& m) { DragGroup(m, 0, 0, 0, 5); }, UndoKind::GroupPlaced, nullptr},
};

} // namespace

TEST_F(UndoTest, EachGestureIsUndoneToTheSameBytesAndLists)
{
    for (const GestureCase& test : kGestures) {
        SCOPED_TRACE(test.name);
        // Each gesture starts from freshly written files and a freshly loaded model.
        std::filesystem::remove_all(mData);
        SetUp();
        const DiskState diskBefore = ReadDisk(mData);
        const std::vector<GroupState> memoryBefore = ReadMemory(mModel);

        ModelTest::CapturedLog log;
        test.gesture(mModel);
        // Guards against a gesture that did nothing, which would make the undo checks pass
        // vacuously.
        ASSERT_NE(Differences(ReadDisk(mData), diskBefore), "") << "the gesture changed nothing";
        if (test.goneFile != nullptr) {
            EXPECT_FALSE(Orvel::Common::PathExists(Data(test.goneFile)));
        }
        // The note names the gesture's kind before any undo.
        EXPECT_EQ(mModel.UndoNote().Kind, test.kind);
        ASSERT_TRUE(mModel.CanUndo()) << log.Text();

        const UndoOutcome outcome = mModel.Undo();
        EXPECT_EQ(outcome.Kind, test.kind);
        EXPECT_TRUE(outcome.Succeeded) << log.Text();
        EXPECT_EQ(Differences(ReadDisk(mData), diskBefore), "");
        EXPECT_EQ(ReadMemory(mModel), memoryBefore);
        ASSERT_NE(outcome.Group, nullptr);
        // The group the outcome points at must be one the model still holds.
        EXPECT_TRUE(std::any_of(mModel.mGroups.begin(), mModel.mGroups.end(),
                                [&](const auto& g) { return g.get() == outcome.Group; }));

        // One level: the second undo finds nothing.
        EXPECT_FALSE(mModel.CanUndo());
        // Only one gesture is kept, so a second undo reports None and changes nothing.
        EXPECT_EQ(mModel.Undo().Kind, UndoKind::None);
        EXPECT_EQ(Differences(ReadDisk(mData), diskBefore), "");
        EXPECT_EQ(ReadMemory(mModel), memoryBefore);
    }
}

TEST_F(UndoTest, TheNoteNamesWhatWasDone)
{
    EXPECT_EQ(mModel.UndoNote().Kind, UndoKind::None);
    // A real shell link: the note names its target as the panel shows it.
    ModelTest::WriteUtf8File(mTemp / L"targets\\Quarterly report.txt", L"x");
    // Replaces a2.lnk with a real shell link, so its display name comes from the target and not
    // from the file name.
    ModelTest::MakeLink(Data(L"A\\a2.lnk"), mTemp / L"targets\\Quarterly report.txt");
    mModel.Load();
    const std::wstring name = Group(0).mLinks[1]->GetDisplayName();
    ASSERT_NE(name, L"a2");
    Group(0).RemoveLink(1);
    EXPECT_EQ(mModel.UndoNote().Kind, UndoKind::ShortcutDeleted);
    EXPECT_EQ(mModel.UndoNote().Name, name);
    EXPECT_TRUE(mModel.UndoNote().Undoable);

    mModel.RemoveGroup(&Group(1));
    EXPECT_EQ(mModel.UndoNote().Kind, UndoKind::GroupDeleted);
    EXPECT_EQ(mModel.UndoNote().Name, L"B");
    // The note for a deleted group gives its folder name and its number of shortcuts; B has two.
    EXPECT_EQ(mModel.UndoNote().ShortcutCount, 2);
}

TEST_F(UndoTest, UndoWithNothingRecordedChangesNothing)
{
    const DiskState before = ReadDisk(mData);
    EXPECT_FALSE(mModel.CanUndo());
    const UndoOutcome outcome = mModel.Undo();
    EXPECT_EQ(outcome.Kind, UndoKind::None);
    EXPECT_EQ(outcome.Group, nullptr);
    EXPECT_EQ(Differences(ReadDisk(mData), before), "");

    // What changes nothing records nothing: a drop on its own place, a drag back to where it
    // began, a delete outside the list.
    Group(0).MoveLink(1, 2);
    DragGroup(mModel, 0, 0, 0, Group(0).mSettings.Column);
    Group(0).RemoveLink(7);
    EXPECT_FALSE(mModel.CanUndo());
}

TEST_F(UndoTest, ANewGestureReplacesTheOneKept)
{
    const DiskState before = ReadDisk(mData);
    // Only the second delete is kept. Undo brings back b1, while a1 stays deleted.
    Group(0).RemoveLink(0); // a1
    const DiskState afterFirst = ReadDisk(mData);
    Group(1).RemoveLink(0); // b1
    EXPECT_EQ(mModel.UndoNote().Kind, UndoKind::ShortcutDeleted);

    EXPECT_TRUE(mModel.Undo().Succeeded);
    EXPECT_EQ(Differences(ReadDisk(mData), afterFirst), "");
    EXPECT_FALSE(FileExists(Data(L"A\\a1.lnk")));
    EXPECT_EQ(mModel.Undo().Kind, UndoKind::None);
    EXPECT_NE(Differences(ReadDisk(mData), before), "");

    // A drag that does not end where it began replaces a delete too, and a drag that does
    // leaves the delete undoable.
    Group(2).RemoveLink(0);
    // A drag back to the start records nothing and keeps the delete. A drag of 8 pixels replaces
    // it, and undoing that drag leaves c1 gone.
    DragGroup(mModel, 1, 0, 0, Group(1).mSettings.Column);
    EXPECT_EQ(mModel.UndoNote().Kind, UndoKind::ShortcutDeleted);
    DragGroup(mModel, 1, 8, 0, Group(1).mSettings.Column);
    EXPECT_EQ(mModel.UndoNote().Kind, UndoKind::GroupPlaced);
    EXPECT_EQ(mModel.Undo().Kind, UndoKind::GroupPlaced);
    EXPECT_FALSE(FileExists(Data(L"C\\c1.lnk")));
}

TEST_F(UndoTest, AShortcutNameTakenMeanwhileGetsAFreeName)
{
    const std::string original = ModelTest::ReadBytes(Data(L"A\\a2.lnk"));
    Group(0).RemoveLink(1);
    // The user has since taken a2.lnk and "a2 copy0.lnk". The restored file must not overwrite
    // either, so it takes the next free name, "a2 copy1.lnk".
    WriteFile(L"A\\a2.lnk", "the user's new file");
    WriteFile(L"A\\a2 copy0.lnk", "another of the user's");

    const UndoOutcome outcome = mModel.Undo();
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_EQ(outcome.Group, &Group(0));
    EXPECT_EQ(ModelTest::ReadBytes(Data(L"A\\a2.lnk")), "the user's new file");
    EXPECT_EQ(ModelTest::ReadBytes(Data(L"A\\a2 copy0.lnk")), "another of the user's");
    EXPECT_EQ(ModelTest::ReadBytes(Data(L"A\\a2 copy1.lnk")), original);
    ASSERT_EQ(Group(0).mLinks.size(), 3u);
    EXPECT_EQ(ExtractFileName(Group(0).mLinks[1]->GetPath()), L"a2 copy1.lnk");
    // The restored shortcut keeps its old place in the list and its flag, which was 0 in
    // config.txt.
    EXPECT_FALSE(Group(0).mLinks[1]->mIsShowingToolTip);

    // The list on disk names the restored file in its place, flags and the rest kept.
    TilebayModel reloaded;
    reloaded.SetFolder(mData);
    reloaded.Load();
    // A fresh load matches memory, so config.txt on disk names the renamed file in the same place.
    EXPECT_EQ(ReadMemory(reloaded), ReadMemory(mModel));
    EXPECT_NE(ModelTest::ReadBytes(Data(L"A\\config.txt")).find("Note=kept"), std::string::npos);
}

TEST_F(UndoTest, AGroupFolderNameTakenMeanwhileGetsAFreeName)
{
    const DiskState groupB = ReadDisk(Data(L"B"));
    mModel.RemoveGroup(&Group(1));
    // A user's folder now holds the name B, so the restored group comes back as B0. groups.txt
    // lists B0 in B's old slot.
    WriteFile(L"B\\mine.txt", "the user's folder");

    const UndoOutcome outcome = mModel.Undo();
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_EQ(Differences(ReadDisk(Data(L"B")), (DiskState{{L"mine.txt", "the user's folder"}})), "");
    EXPECT_EQ(Differences(ReadDisk(Data(L"B0")), groupB), "");
    ASSERT_EQ(mModel.mGroups.size(), 3u);
    EXPECT_EQ(outcome.Group, &Group(1));
    EXPECT_EQ(ExtractFileName(Group(1).mPath), L"B0");
    EXPECT_EQ(ModelTest::ReadBytes(Data(L"groups.txt")), "[Group]\r\nCount=3\r\n0=A\r\n1=B0\r\n2=C\r\n");
}

TEST_F(UndoTest, WhenTheBinFailsTheFilesAreDeletedForGoodAndUndoStillRestoresThem)
{
    const DiskState before = ReadDisk(mData);
    // The shortcut round restores A's file before the group round starts, so both rounds compare
    // against the same starting snapshot.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "a shortcut" : "a group");
        ModelTest::CapturedLog log;
        {
            // The bin fails only inside this scope. The delete falls back to deleting for good and
            // says so in the log.
            FailingBin bin;
            if (round == 0) {
                Group(0).RemoveLink(2);
            } else {
                mModel.RemoveGroup(&Group(2));
            }
        }
        EXPECT_FALSE(Orvel::Common::PathExists(round == 0 ? Data(L"A\\a3.lnk") : Data(L"C")));
        EXPECT_NE(log.Text().find(L"deleted for good"), std::wstring::npos) << log.Text();
        // With nothing in the bin, undo restores from what the journal kept.
        EXPECT_TRUE(mModel.Undo().Succeeded);
        EXPECT_EQ(Differences(ReadDisk(mData), before), "");
    }
}

TEST_F(UndoTest, AGroupWhoseFolderWasRemovedByHandIsRestoredAsAWhole)
{
    // The shortcut's group folder vanished after the delete (and the bin was emptied).
    const std::string bytes = ModelTest::ReadBytes(Data(L"A\\a1.lnk"));
    Group(0).RemoveLink(0);
    // The whole group folder is gone, not only the shortcut. Undo must rebuild A with its settings
    // and list as well as the file.
    std::filesystem::remove_all(Data(L"A"));

    UndoOutcome outcome = mModel.Undo();
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_EQ(ModelTest::ReadBytes(Data(L"A\\a1.lnk")), bytes);
    // A separate load checks that the rebuilt files on disk, not just memory, hold A's place,
    // column and shortcut.
    TilebayModel reloaded;
    reloaded.SetFolder(mData);
    reloaded.Load();
    ASSERT_EQ(reloaded.mGroups.size(), 3u);
    const LinkGroupModel& a = *reloaded.mGroups[0];
    EXPECT_EQ(a.mSettings.X, 40);
    EXPECT_EQ(a.mSettings.Y, 48);
    EXPECT_EQ(a.mSettings.Column, 2);
    ASSERT_FALSE(a.mLinks.empty());
    EXPECT_EQ(ExtractFileName(a.mLinks[0]->GetPath()), L"a1.lnk");

    // A deleted group comes back from the journal alone, with nothing of it left anywhere.
    const DiskState before = ReadDisk(mData);
    {
        // With the bin failing, nothing of B remains on disk. The journal alone must bring it
        // back.
        FailingBin bin;
        mModel.RemoveGroup(&Group(1));
    }
    outcome = mModel.Undo();
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_EQ(Differences(ReadDisk(mData), before), "");
}

TEST_F(UndoTest, ARestoreThatCannotWriteReportsFailureAndCanBeTriedAgain)
{
    const DiskState before = ReadDisk(mData);
    Group(2).RemoveLink(0);
    // The group folder is gone and a file holds its name: nothing can be written there.
    std::filesystem::remove_all(Data(L"C"));
    // A file now stands where the folder C was, so the restore cannot write and must leave that
    // file untouched.
    WriteFile(L"C", "a file where the folder was");

    ModelTest::CapturedLog log;
    const UndoOutcome failed = mModel.Undo();
    EXPECT_EQ(failed.Kind, UndoKind::ShortcutDeleted);
    EXPECT_FALSE(failed.Succeeded);
    EXPECT_FALSE(log.Text().empty());
    EXPECT_EQ(ModelTest::ReadBytes(Data(L"C")), "a file where the folder was");
    EXPECT_TRUE(Group(2).mLinks.empty());
    // A failed undo keeps the gesture, so it can be tried again once the obstacle is gone.
    EXPECT_TRUE(mModel.CanUndo());

    std::filesystem::remove(Data(L"C"));
    EXPECT_TRUE(mModel.Undo().Succeeded);
    EXPECT_EQ(ReadDisk(mData).at(L"C\\c1.lnk"), before.at(L"C\\c1.lnk"));
    ASSERT_EQ(Group(2).mLinks.size(), 1u);
}

TEST_F(UndoTest, AGroupBeyondTheLimitIsDeletedButCannotBeUndone)
{
    Group(0).RemoveLink(0);
    // The group's files are larger than this limit. The delete still happens, but the journal
    // keeps no copy, so the note is marked not undoable.
    mModel.Journal().mMaxGroupBytes = 64; // less than a shortcut file
    mModel.RemoveGroup(&Group(1));
    EXPECT_FALSE(DirectoryExists(Data(L"B")));
    EXPECT_EQ(mModel.UndoNote().Kind, UndoKind::GroupDeleted);
    EXPECT_FALSE(mModel.UndoNote().Undoable);
    EXPECT_FALSE(mModel.CanUndo());

    // It replaced the shortcut's delete: nothing comes back.
    const DiskState after = ReadDisk(mData);
    // The oversized delete replaced the earlier shortcut delete, so a1.lnk does not come back
    // either.
    EXPECT_EQ(mModel.Undo().Kind, UndoKind::None);
    EXPECT_EQ(Differences(ReadDisk(mData), after), "");
    EXPECT_FALSE(FileExists(Data(L"A\\a1.lnk")));
}

TEST_F(UndoTest, UndoingAMoveKeepsWhatChangedInTheTargetAndItsNewNeighbours)
{
    ASSERT_TRUE(Group(0).MoveLinkToGroup(1, Group(2), 0));
    const std::wstring moved = Group(2).mLinks[0]->GetPath();
    // Changes made to the moved file in the target are carried back by the undo, not replaced by
    // the old bytes.
    ModelTest::WriteBytes(moved, "properties changed in the target");
    // A shortcut dropped into the target after the move stays there.
    WriteFile(L"drop\\new.lnk", "dropped");
    // A shortcut added to the target after the move is not part of the gesture and stays there.
    ASSERT_TRUE(Group(2).ImportLinkFile(Data(L"drop\\new.lnk"), 0));

    EXPECT_TRUE(mModel.Undo().Succeeded);
    EXPECT_EQ(ModelTest::ReadBytes(Data(L"A\\a2.lnk")), "properties changed in the target");
    EXPECT_FALSE(FileExists(moved));
    ASSERT_EQ(Group(2).mLinks.size(), 2u);
    EXPECT_EQ(ExtractFileName(Group(2).mLinks[0]->GetPath()), L"new.lnk");
    EXPECT_EQ(ExtractFileName(Group(0).mLinks[1]->GetPath()), L"a2.lnk");
}

TEST_F(UndoTest, ANewModelFolderForgetsTheGesture)
{
    Group(0).RemoveLink(0);
    // Setting the folder again, even the same one, clears the journal.
    mModel.SetFolder(mData);
    EXPECT_FALSE(mModel.CanUndo());
}

// ---- Wine's own bin -----------------------------------------------------------------

namespace {

bool UnderWine()
{
    // Only Wine's ntdll exports wine_get_version, which makes it a cheap test for running under
    // Wine.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Wine's bin: "<XDG_DATA_HOME or ~/.local/share>/Trash", used only when its parent exists
// before the process first deletes anything. Empty when it cannot be told.
std::wstring WineDataHome()
{
    wchar_t buffer[1024] = {};
    // GetEnvironmentVariableW returns 0 when the variable is unset. The path is guessed only when
    // XDG_DATA_HOME is absent.
    if (!UnderWine() || ::GetEnvironmentVariableW(L"XDG_DATA_HOME", buffer, 1024) != 0) {
        return std::wstring();
    }
    const DWORD length = ::GetEnvironmentVariableW(L"WINEHOMEDIR", buffer, 1024);
    // A length of 1024 or more means the buffer was too small, so the home is treated as unknown.
    std::wstring home(buffer, length > 0 && length < 1024 ? length : 0);
    if (home.rfind(L"\\??\\", 0) == 0) {
        home = home.substr(4);
    }
    return home.empty() ? std::wstring() : home + L"\\.local\\share";
}

// Before any test runs, gives a home without a data folder (the tests' private one) a bin,
// marked as the tests' own and emptied at the end; a user's own data folder is left alone.
class WineBinForTests
{
public:
    WineBinForTests()
    {
        const std::wstring share = WineDataHome();
        if (share.empty()) {
            return;
        }
        std::error_code ignored;
        // A share folder the tests create gets a marker file. A share folder that already existed
        // gets none and is never touched.
        if (!fs::exists(share, ignored)) {
            fs::create_directories(share, ignored);
            ModelTest::WriteBytes(share + L"\\" + kMarker, "");
        }
        // Only a marked share has its Trash cleared, before the tests and again at exit.
        if (fs::exists(share + L"\\" + kMarker, ignored)) {
            mOwnTrash = share + L"\\Trash";
            fs::remove_all(mOwnTrash, ignored);
        }
    }
    ~WineBinForTests()
    {
        std::error_code ignored;
        if (!mOwnTrash.empty()) {
            fs::remove_all(mOwnTrash, ignored);
        }
    }
    WineBinForTests(const WineBinForTests&) = delete;
    WineBinForTests& operator=(const WineBinForTests&) = delete;

private:
    static constexpr const wchar_t* kMarker = L"made-by-pellora-tests";
    std::wstring mOwnTrash;
};

// Built during static initialisation, before main and so before any test deletes anything.
const WineBinForTests gWineBin;

} // namespace

TEST_F(UndoTest, UnderWineADeletedShortcutLandsInTheBin)
{
    const std::wstring share = WineDataHome();
    if (share.empty()) {
        GTEST_SKIP() << "the bin is looked into under Wine only";
    }
    // A name no other test uses, so that the bin's entry is this one's.
    const std::wstring name = L"undo-bin-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount()) + L".lnk";
    WriteFile(L"A\\" + name, "bytes for the bin");
    // Appended last so it can be removed by index without disturbing the fixture's shortcuts.
    Group(0).AppendLink(Data(L"A\\" + name));
    Group(0).RemoveLink(static_cast<int>(Group(0).mLinks.size()) - 1);
    EXPECT_FALSE(FileExists(Data(L"A\\" + name)));

    const std::wstring trashed = share + L"\\Trash\\files\\" + name;
    const std::wstring info = share + L"\\Trash\\info\\" + name + L".trashinfo";
    EXPECT_EQ(ModelTest::ReadBytes(trashed), "bytes for the bin");
    // The freedesktop trash keeps a .trashinfo file with a Path= line for each trashed file.
    EXPECT_NE(ModelTest::ReadBytes(info).find("Path="), std::string::npos);
    std::error_code ignored;
    // Removes this test's entries from the bin, ignoring any error.
    fs::remove(trashed, ignored);
    fs::remove(info, ignored);
}
