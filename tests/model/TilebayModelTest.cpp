/*
 * Tests the group list of TilebayModel: seeding a data folder on first run, loading groups.txt
 * into mGroups, saving it back, and creating, moving and removing groups. The fixture places both
 * the starting-data folder and the data folder inside a temporary folder. GroupNames reads the
 * list the model holds, as the last path component of each group. FileNames reads the list on
 * disk, from the Group section's Count and numbered keys. Most tests call SetFolder, then Load,
 * then act, and then compare the names in memory with those in the file. SetFolder writes
 * groups.txt itself when it seeds.
 */
#include "ModelTestSupport.h"

#include "forms/IniFile.h"
#include "model/TilebayModel.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>

using ModelTest::TempFolder;
using Orvel::Common::DirectoryExists;
using Orvel::Common::EnsureFolderExists;
using Orvel::Common::ExtractFileName;
using Orvel::Common::FileExists;

namespace {

using Names = std::vector<std::wstring>;

// Fills only the date and time fields. Value-initialisation leaves wDayOfWeek at zero.
SYSTEMTIME MakeTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = ms;
    return time;
}

// A fixed clock for mNow, so that generated group names can be predicted. Year, month, day, hour,
// minute and second give two digits each (four for the year) and milliseconds give three, so this
// clock yields the 17-digit name 20110517140307123.
SYSTEMTIME May17()
{
    return MakeTime(2011, 5, 17, 14, 3, 7, 123);
}

// A second fixed clock, which must give a plain stamp (20240102030405006) once names from May17
// exist.
SYSTEMTIME January2()
{
    return MakeTime(2024, 1, 2, 3, 4, 5, 6);
}

class ModelRootTest : public ::testing::Test
{
protected:
    // Points the starting data into the temporary folder, so no test ever copies real starting
    // data.
    ModelRootTest() { mModel.mInitDataFolder = mTemp / L"Program\\InitData"; }

    std::wstring Data(const std::wstring& name) const { return mData + L"\\" + name; }

    void WriteGroups(const std::wstring& text) { ModelTest::WriteUtf8File(Data(L"groups.txt"), text); }

    // A group folder with a settings file whose X marks it, and one shortcut.
    void MakeGroupFolder(const std::wstring& root, const std::wstring& name, int x)
    {
        // The settings file sets only X, which lets a test tell which folder a loaded group came
        // from. config.txt lists item.lnk, so each folder made here loads with exactly one
        // shortcut.
        const std::wstring folder = root + L"\\" + name;
        ModelTest::WriteUtf8File(folder + L"\\settings.txt", L"[Rect]\r\nX=" + std::to_wstring(x) + L"\r\n");
        // The shared target is rewritten on every call; it is harmless to repeat.
        ModelTest::WriteUtf8File(mTemp / L"target.txt", L"x");
        ModelTest::MakeLink(folder + L"\\item.lnk", mTemp / L"target.txt");
        ModelTest::WriteUtf8File(folder + L"\\config.txt", L"[Link]\r\nCount=1\r\n0=item.lnk\r\n");
    }

    // Returns folder names in list order, so a comparison also checks the order.
    static Names GroupNames(const TilebayModel& model)
    {
        Names names;
        for (const auto& group : model.mGroups) {
            names.push_back(ExtractFileName(group->mPath));
        }
        return names;
    }

    Names FileNames() const
    {
        const Forms::IniFile ini(Data(L"groups.txt"));
        Names names;
        // The default of -1 gives an empty list when groups.txt or its Count is missing.
        const int count = ini.ReadInteger(L"Group", L"Count", -1);
        for (int i = 0; i < count; ++i) {
            // A numbered key that is absent reads as "<missing>", so a gap in the file shows up in
            // comparisons instead of being skipped.
            names.push_back(ini.ReadString(L"Group", std::to_wstring(i), L"<missing>"));
        }
        return names;
    }

    TempFolder mTemp;
    // Depends on mTemp being declared and so constructed first.
    const std::wstring mData = mTemp / L"Pellora\\Data";
    TilebayModel mModel;
};

} // namespace

// SetFolder on a fresh data folder with no starting data writes six default groups at once. Their
// names are time stamps of at least 17 digits, each differing from the one before.
TEST_F(ModelRootTest, AFirstRunWithoutStartingDataMakesTheSixDefaultGroups)
{
    mModel.SetFolder(mData);
    const Names names = FileNames();
    ASSERT_EQ(names.size(), 6u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_GE(names[i].size(), 17u) << names[i];
        EXPECT_EQ(names[i].find_first_not_of(L"0123456789"), std::wstring::npos) << names[i];
        if (i > 0) {
            EXPECT_NE(names[i], names[i - 1]);
        }
    }

    struct Expected
    {
        int x, y, column;
        bool large, titles;
        int background;
    };
    // One row per group in file order: place, column, icon style and background index.
    const Expected table[] = {
        {40, 48, 0, true, false, 5},  {440, 424, 1, false, false, 4}, {440, 216, 0, true, true, 1},
        {40, 224, 0, true, false, 6}, {440, 48, 0, true, false, 0},   {40, 408, 0, true, false, 3},
    };
    TilebayModel loaded;
    loaded.mInitDataFolder = mModel.mInitDataFolder;
    loaded.SetFolder(mData);
    loaded.Load();
    ASSERT_EQ(GroupNames(loaded), names);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Forms::IniFile ini(Data(names[i] + L"\\settings.txt"));
        // Reads the background index from settings.txt itself, so the defaults are shown to be on
        // disk and not only in memory.
        EXPECT_EQ(ini.ReadInteger(L"Background", L"Index", -1), table[i].background);
        const LinkGroupSettings& s = loaded.mGroups[i]->mSettings;
        EXPECT_EQ(s.X, table[i].x);
        EXPECT_EQ(s.Y, table[i].y);
        EXPECT_EQ(s.Column, table[i].column);
        EXPECT_EQ(s.IsLarge, table[i].large);
        EXPECT_EQ(s.IsTitleVisible, table[i].titles);
        EXPECT_EQ(s.BackgroundIndex, table[i].background);
        // Default groups come with no shortcuts.
        EXPECT_TRUE(loaded.mGroups[i]->mLinks.empty());
    }
    // groups.txt now exists, so there is nothing left to seed.
    EXPECT_FALSE(loaded.SeedIfNeeded());
}

TEST_F(ModelRootTest, AFirstRunCopiesTheStartingData)
{
    const std::wstring init = mModel.mInitDataFolder;
    MakeGroupFolder(init, L"G1", 11);
    MakeGroupFolder(init, L"G2", 22);
    // The list order (G2 before G1) differs from alphabetical order, and the load must keep it.
    ModelTest::WriteUtf8File(init + L"\\groups.txt", L"[Group]\r\nCount=2\r\n0=G2\r\n1=G1\r\n");
    ModelTest::WriteBytes(init + L"\\Back.bmp", "picture");

    mModel.SetFolder(mData);
    EXPECT_EQ(ModelTest::FolderEntries(mData), (Names{L"Back.bmp", L"G1", L"G2", L"groups.txt"}));
    mModel.Load();
    ASSERT_EQ(GroupNames(mModel), (Names{L"G2", L"G1"}));
    // X=22 proves that the first loaded group is really G2's folder.
    EXPECT_EQ(mModel.mGroups[0]->mSettings.X, 22);
    ASSERT_EQ(mModel.mGroups[1]->mLinks.size(), 1u);
    // The starting data is copied, not moved.
    EXPECT_TRUE(DirectoryExists(init + L"\\G1")); // a copy: the starting data stays
}

TEST_F(ModelRootTest, WithoutGroupsFileTheGroupFoldersAreListedAgainAndOnlyAnEmptyFolderIsSeeded)
{
    const std::wstring init = mModel.mInitDataFolder;
    MakeGroupFolder(init, L"Start", 11);
    ModelTest::WriteUtf8File(init + L"\\groups.txt", L"[Group]\r\nCount=1\r\n0=Start\r\n");

    struct Case
    {
        const char* what;
        boost::function<void()> arrange;
        bool seeded;        // what SeedIfNeeded reports
        Names groups;       // the list Load gives afterwards
        Names extraEntries; // entries of the model folder besides the groups' folders
    };
    // Four starting states of the data folder, each paired with what seeding and loading must
    // produce.
    const Case cases[] = {
        {"group folders are listed again, oldest first; nothing is seeded beside them",
         [&] {
             // Made in the order of their age too, for file systems that keep no
             // creation time of their own.
             MakeGroupFolder(mData, L"B old", 2);
             ::Sleep(20);
             MakeGroupFolder(mData, L"C middle", 3);
             ::Sleep(20);
             MakeGroupFolder(mData, L"A new", 1);
             // Creation times are set explicitly to 1, 30 and 10 minutes ago. The relisting must
             // therefore follow the order B old, C middle, A new, which is not the alphabetical
             // order.
             ModelTest::SetCreatedMinutesAgo(Data(L"A new"), 1);
             ModelTest::SetCreatedMinutesAgo(Data(L"B old"), 30);
             ModelTest::SetCreatedMinutesAgo(Data(L"C middle"), 10);
             // This folder has no settings.txt, so it is not taken as a group and stays only as a
             // plain entry.
             ModelTest::WriteUtf8File(Data(L"No settings\\config.txt"), L"[Link]\r\nCount=0\r\n");
             ModelTest::WriteBytes(Data(L"Back.bmp"), "picture");
         },
         true,
         {L"B old", L"C middle", L"A new"},
         {L"Back.bmp", L"No settings", L"groups.txt"}},
        {"a folder with other things but no group folder is left alone",
         [&] {
             ModelTest::WriteBytes(Data(L"Back.bmp"), "user picture");
             ModelTest::WriteUtf8File(Data(L"Mine\\notes.txt"), L"mine");
         },
         false,
         {},
         {L"Back.bmp", L"Mine"}},
        {"an empty folder gets the starting data",
         [&] { ASSERT_TRUE(EnsureFolderExists(mData)); },
         true,
         {L"Start"},
         {L"groups.txt"}},
        {"a missing folder gets the starting data", [] {}, true, {L"Start"}, {L"groups.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Each case starts from a missing data folder.
        std::filesystem::remove_all(std::filesystem::path(mData), ignored);
        c.arrange();

        TilebayModel model;
        model.mInitDataFolder = init;
        // Setting mFolder directly skips the seeding that SetFolder does, so SeedIfNeeded can be
        // called and checked on its own.
        model.mFolder = mData;
        EXPECT_EQ(model.SeedIfNeeded(), c.seeded);
        model.Load();
        EXPECT_EQ(GroupNames(model), c.groups);
        // The folder should hold the groups' folders plus the extra entries, sorted into the order
        // FolderEntries is compared in.
        Names expected = c.groups;
        expected.insert(expected.end(), c.extraEntries.begin(), c.extraEntries.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ModelTest::FolderEntries(mData), expected);
        if (!c.groups.empty()) {
            // Whenever groups were found or copied, groups.txt was written with them in the same
            // order.
            EXPECT_EQ(FileNames(), c.groups);
            EXPECT_FALSE(model.SeedIfNeeded()); // groups.txt is there now
        }
    }
}

TEST_F(ModelRootTest, NewGroupNamesAreTimeStampsMadeUnique)
{
    // Every call sees the same instant, so names must be made unique. Here the first name is the
    // bare stamp, the second appends "0" and the third appends "00".
    mModel.mNow = &May17;
    mModel.mFolder = mData;
    LinkGroupModel* first = mModel.CreateGroup();
    LinkGroupModel* second = mModel.CreateGroup();
    LinkGroupModel* third = mModel.CreateGroup();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(GroupNames(mModel),
              (Names{L"20110517140307123", L"201105171403071230", L"2011051714030712300"}));
    EXPECT_EQ(FileNames(), GroupNames(mModel));
    // CreateGroup makes the folder as well as adding the entry.
    EXPECT_TRUE(DirectoryExists(Data(L"201105171403071230")));

    mModel.mNow = &January2;
    EXPECT_EQ(ExtractFileName(mModel.CreateGroup()->mPath), L"20240102030405006");
}

TEST_F(ModelRootTest, MoveGroupToEndWritesOnlyWhenTheOrderChanges)
{
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        ASSERT_TRUE(EnsureFolderExists(Data(name)));
    }
    WriteGroups(L"[Group]\r\nCount=3\r\n0=A\r\n1=B\r\n2=C\r\n");
    mModel.SetFolder(mData);
    mModel.Load();
    ASSERT_EQ(mModel.mGroups.size(), 3u);

    // Ages the file, so an unchanged write time proves that nothing rewrote it.
    ModelTest::MakeOld(Data(L"groups.txt"));
    const FILETIME old = ModelTest::LastWriteTime(Data(L"groups.txt"));
    // The last group is already at the end, and stranger is not in the list. Neither call changes
    // the order or writes the file.
    mModel.MoveGroupToEnd(mModel.mGroups[2].get());
    LinkGroupModel stranger;
    mModel.MoveGroupToEnd(&stranger);
    EXPECT_TRUE(ModelTest::SameTime(old, ModelTest::LastWriteTime(Data(L"groups.txt"))));
    EXPECT_EQ(GroupNames(mModel), (Names{L"A", L"B", L"C"}));

    // Moving A to the end rewrites both the list in memory and groups.txt.
    mModel.MoveGroupToEnd(mModel.mGroups[0].get());
    EXPECT_EQ(GroupNames(mModel), (Names{L"B", L"C", L"A"}));
    EXPECT_EQ(FileNames(), (Names{L"B", L"C", L"A"}));
}

TEST_F(ModelRootTest, AMissingKeyIsSkippedAndDroppedAtTheNextSave)
{
    for (const wchar_t* name : {L"A", L"C"}) {
        ASSERT_TRUE(EnsureFolderExists(Data(name)));
    }
    // Count is 4, but key 1 is missing and key 3 is empty. Only A and C load.
    WriteGroups(L"[Group]\r\nCount=4\r\n0=A\r\n2=C\r\n3=\r\n");
    mModel.SetFolder(mData);
    mModel.Load();
    EXPECT_EQ(GroupNames(mModel), (Names{L"A", L"C"}));
    // Load leaves the file as it was, so it still reports all four slots.
    EXPECT_EQ(FileNames().size(), 4u); // loading writes nothing
    // Save writes only the loaded groups, which compacts the keys.
    mModel.Save();
    EXPECT_EQ(FileNames(), (Names{L"A", L"C"}));
}

TEST_F(ModelRootTest, AnEntryWhoseFolderIsAwayKeepsItsPlaceAndLoadsWhenItIsBack)
{
    struct Case
    {
        const char* what;
        // Each key line ends with "=", so counting "=" gives the Count to write.
        const wchar_t* groups;                    // groups.txt
        boost::function<void(TilebayModel&)> act; // a change that saves the list
        Names loaded;                             // groups loaded at first
        Names written;                            // groups.txt after the change
        Names reloaded;                           // groups loaded once every folder is back
    };
    auto save = [](TilebayModel& m) { m.Save(); };
    const Case cases[] = {
        {"in the middle",
         L"0=A\r\n1=Away\r\n2=B",
         save,
         {L"A", L"B"},
         {L"A", L"Away", L"B"},
         {L"A", L"Away", L"B"}},
        {"first and last",
         L"0=Away\r\n1=A\r\n2=B\r\n3=Gone",
         save,
         {L"A", L"B"},
         {L"Away", L"A", L"B", L"Gone"},
         {L"Away", L"A", L"B", L"Gone"}},
        {"a file where the folder was",
         L"0=A\r\n1=File\r\n2=B",
         save,
         {L"A", L"B"},
         {L"A", L"File", L"B"},
         {L"A", L"File", L"B"}},
        {"the group before it is removed",
         L"0=A\r\n1=Away\r\n2=B",
         [](TilebayModel& m) { m.RemoveGroup(m.mGroups[0].get()); },
         {L"A", L"B"},
         {L"Away", L"B"},
         {L"Away", L"B"}},
        {"the group before it moves to the end",
         L"0=A\r\n1=Away\r\n2=B",
         [](TilebayModel& m) { m.MoveGroupToEnd(m.mGroups[0].get()); },
         {L"A", L"B"},
         {L"Away", L"B", L"A"},
         {L"Away", L"B", L"A"}},
        {"a new group never takes its name",
         L"0=A\r\n1=20110517140307123",
         [](TilebayModel& m) {
             // The clock's bare stamp is already listed for an absent folder. CreateGroup must
             // therefore take the next free name, 201105171403071230.
             m.mNow = &May17;
             m.CreateGroup();
         },
         {L"A"},
         {L"A", L"20110517140307123", L"201105171403071230"},
         {L"A", L"20110517140307123", L"201105171403071230"}},
        {"a repeat of it is still dropped",
         L"0=Away\r\n1=A\r\n2=away",
         save,
         {L"A"},
         {L"Away", L"A"},
         {L"Away", L"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(mData), ignored);
        for (const wchar_t* name : {L"A", L"B"}) {
            MakeGroupFolder(mData, name, 1);
        }
        ModelTest::WriteUtf8File(Data(L"File"), L"not a folder");
        const std::wstring text = c.groups;
        // Count is the number of "=" in the key lines. For example, "0=A\r\n1=Away\r\n2=B" gives
        // 3.
        WriteGroups(L"[Group]\r\nCount=" + std::to_wstring(std::count(text.begin(), text.end(), L'=')) +
                    L"\r\n" + text + L"\r\n");

        TilebayModel model;
        model.mInitDataFolder = mModel.mInitDataFolder;
        model.SetFolder(mData);
        model.Load();
        EXPECT_EQ(GroupNames(model), c.loaded);
        // Every change saves the list. Absent entries are written back in their places among the
        // loaded groups.
        c.act(model);
        EXPECT_EQ(FileNames(), c.written);

        // The folders are back (the file gives way to a folder of that name).
        ::DeleteFileW(Data(L"File").c_str());
        for (const std::wstring& name : c.written) {
            if (!DirectoryExists(Data(name))) {
                // The recreated folders get X=2 and one shortcut, so they load in the second
                // model.
                MakeGroupFolder(mData, name, 2);
            }
        }
        TilebayModel later;
        later.mInitDataFolder = mModel.mInitDataFolder;
        later.SetFolder(mData);
        later.Load();
        EXPECT_EQ(GroupNames(later), c.reloaded);
        // Index 0 is read only when the list matched, so a mismatch cannot fail on an empty list.
        if (GroupNames(later) == c.reloaded) {
            EXPECT_EQ(later.mGroups[0]->mLinks.size(), 1u);
        }
    }
}

TEST_F(ModelRootTest, FolderNamesThatReachOutsideAreSkippedAndNeverDeleted)
{
    ModelTest::WriteUtf8File(mTemp / L"Outside\\precious.txt", L"keep");
    ModelTest::WriteUtf8File(mTemp / L"Pellora\\Settings.ini", L"keep");
    ASSERT_TRUE(EnsureFolderExists(Data(L"Mine")));
    const std::wstring absolute = mTemp / L"Outside";
    // Parent steps, an absolute path, ".", "...", forward slashes and a drive-relative name must
    // all be skipped. Only Mine, a plain child, loads.
    WriteGroups(L"[Group]\r\nCount=8\r\n0=..\\..\\Outside\r\n1=" + absolute +
                L"\r\n2=..\r\n3=...\r\n4=.\r\n"
                L"5=../../Outside\r\n6=Mine\r\n7=C:Outside\r\n");
    mModel.SetFolder(mData);
    mModel.Load();
    ASSERT_EQ(GroupNames(mModel), (Names{L"Mine"}));
    // Removing every loaded group must delete only Mine. Files outside the data folder and
    // groups.txt itself stay.
    while (!mModel.mGroups.empty()) {
        mModel.RemoveGroup(mModel.mGroups.front().get());
    }
    EXPECT_FALSE(DirectoryExists(Data(L"Mine")));
    EXPECT_TRUE(FileExists(mTemp / L"Outside\\precious.txt"));
    EXPECT_TRUE(FileExists(mTemp / L"Pellora\\Settings.ini"));
    EXPECT_TRUE(FileExists(Data(L"groups.txt")));

    // AddGroup refuses names that reach outside and returns nullptr.
    EXPECT_EQ(mModel.AddGroup(L"..\\..\\Outside"), nullptr);
    EXPECT_EQ(mModel.AddGroup(absolute), nullptr);
    EXPECT_TRUE(mModel.mGroups.empty());
}

TEST_F(ModelRootTest, ASecondEntryOnTheSameFolderIsSkipped)
{
    MakeGroupFolder(mData, L"Shared", 1);
    ASSERT_TRUE(EnsureFolderExists(Data(L"Other")));
    // Names are compared without case, so SHARED is the same folder as Shared and is skipped.
    WriteGroups(L"[Group]\r\nCount=3\r\n0=Shared\r\n1=SHARED\r\n2=Other\r\n");
    mModel.SetFolder(mData);
    mModel.Load();
    ASSERT_EQ(GroupNames(mModel), (Names{L"Shared", L"Other"}));
    // AddGroup rejects a repeat in any case as well.
    EXPECT_EQ(mModel.AddGroup(L"shared"), nullptr);

    mModel.RemoveGroup(mModel.mGroups[0].get());
    EXPECT_FALSE(DirectoryExists(Data(L"Shared")));
    // Once Shared is removed, the skipped SHARED entry is gone from the file too.
    EXPECT_EQ(FileNames(), (Names{L"Other"}));
    mModel.Load();
    EXPECT_EQ(GroupNames(mModel), (Names{L"Other"}));
}

TEST_F(ModelRootTest, AHugeCountIsBoundedByTheKeysInTheFile)
{
    ASSERT_TRUE(EnsureFolderExists(Data(L"A")));
    ASSERT_TRUE(EnsureFolderExists(Data(L"B")));
    // Loading must not walk all two billion indices. The time limit and the loading of the far key
    // B show that lookups go by the keys actually present.
    WriteGroups(L"[Group]\r\nCount=2000000000\r\n1999999999=B\r\n0=A\r\n");
    mModel.SetFolder(mData);
    const auto start = std::chrono::steady_clock::now();
    mModel.Load();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(GroupNames(mModel), (Names{L"A", L"B"}));
}

TEST_F(ModelRootTest, RemoveGroupTakesItsFolderAway)
{
    MakeGroupFolder(mData, L"A", 1);
    MakeGroupFolder(mData, L"B", 2);
    MakeGroupFolder(mData, L"C", 3);
    WriteGroups(L"[Group]\r\nCount=3\r\n0=A\r\n1=B\r\n2=C\r\n");
    mModel.SetFolder(mData);
    mModel.Load();
    // Groups are held by pointer, so the pointer to C stays valid after an earlier group is
    // removed.
    LinkGroupModel* c = mModel.mGroups[2].get();
    mModel.RemoveGroup(mModel.mGroups[1].get());
    EXPECT_FALSE(Orvel::Common::PathExists(Data(L"B")));
    EXPECT_EQ(GroupNames(mModel), (Names{L"A", L"C"}));
    EXPECT_EQ(mModel.mGroups[1].get(), c);
    EXPECT_EQ(FileNames(), (Names{L"A", L"C"}));

    LinkGroupModel stranger;
    // A group outside the list and a null pointer are both ignored.
    mModel.RemoveGroup(&stranger);
    mModel.RemoveGroup(nullptr);
    EXPECT_EQ(GroupNames(mModel), (Names{L"A", L"C"}));
    // Removing B leaves the other groups' files in place.
    EXPECT_TRUE(FileExists(Data(L"A\\item.lnk")));
}

TEST_F(ModelRootTest, NoGroupsFileLoadsAnEmptyList)
{
    ASSERT_TRUE(EnsureFolderExists(Data(L"A")));
    // Without SetFolder nothing is seeded. Load alone neither relists folder A nor creates
    // groups.txt.
    mModel.mFolder = mData;
    mModel.Load();
    EXPECT_TRUE(mModel.mGroups.empty());
    EXPECT_FALSE(FileExists(Data(L"groups.txt")));
}

TEST_F(ModelRootTest, AShortAliasOfAListedFolderIsARepeatToo)
{
    ASSERT_TRUE(EnsureFolderExists(Data(L"20110517140307123")));
    wchar_t shortPath[MAX_PATH + 1] = {};
    ::GetShortPathNameW(Data(L"20110517140307123").c_str(), shortPath, MAX_PATH + 1);
    const std::wstring alias = ExtractFileName(shortPath);
    if (alias.empty() || alias == L"20110517140307123") {
        GTEST_SKIP() << "this file system gives the folder no short alias";
    }
    WriteGroups(L"[Group]\r\nCount=2\r\n0=" + alias + L"\r\n1=20110517140307123\r\n");
    mModel.SetFolder(mData);
    mModel.Load();
    // The alias and the long name reach the same folder, so the second entry is a repeat and only
    // the first one loads.
    EXPECT_EQ(GroupNames(mModel), (Names{alias}));
}

TEST(ModelWithoutFolder, NeverReadsOrWritesTheCurrentFolder)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"target.txt", L"x");
    // The current directory is filled with things a model might pick up: a shortcut, a groups.txt
    // and a group folder.
    ModelTest::MakeLink(temp / L"stray.lnk", temp / L"target.txt");
    ModelTest::WriteUtf8File(temp / L"groups.txt", L"[Group]\r\nCount=1\r\n0=G\r\n");
    ASSERT_TRUE(EnsureFolderExists(temp / L"G"));
    const std::vector<std::wstring> before = ModelTest::FolderEntries(temp.Path());

    wchar_t previous[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryW(MAX_PATH + 1, previous);
    // Switching to the temporary folder makes any use of an empty path land where the test can see
    // it.
    ASSERT_TRUE(::SetCurrentDirectoryW(temp.Path().c_str()));
    {
        LinkGroupModel group;
        group.LoadLinks();
        EXPECT_TRUE(group.mLinks.empty());
        // A group without a folder refuses imports. InsertLink and MoveLink are called only to
        // show they leave no trace.
        EXPECT_FALSE(group.ImportLinkFile(temp / L"stray.lnk", 0));
        group.InsertLink(temp / L"stray.lnk", 0);
        group.MoveLink(0, 1);

        TilebayModel model;
        model.mInitDataFolder = temp / L"none";
        // An empty folder gives an empty list and no new group, and Save writes nothing.
        model.SetFolder(L"");
        model.Load();
        EXPECT_TRUE(model.mGroups.empty());
        EXPECT_EQ(model.CreateGroup(), nullptr);
        model.Save();
    }
    ::SetCurrentDirectoryW(previous);
    EXPECT_EQ(ModelTest::FolderEntries(temp.Path()), before);
}
