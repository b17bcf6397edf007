/*
 * Tests how a link group gets its shortcuts: from the list in config.txt when it names any, else
 * by scanning its folder and writing what it found, and how edits (move, insert, remove, import,
 * move to another group) rewrite that list. The GroupTest fixture builds the folder in a temporary
 * tree, writes config text, and loads a fresh LinkGroupModel through TilebayModel::LoadGroup.
 * Results are checked by reading config.txt back through Forms::IniFile, names by index under
 * [Link] and flags under [LinkIsShowingToolTip], and by mConfigWrites, the count of list writes.
 * The last tests cover settings.txt: defaults, round trip, and clamping of geometry.
 */
#include "ModelTestSupport.h"

#include "forms/IniFile.h"
#include "model/LinkGroupModel.h"
#include "model/TilebayModel.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

using ModelTest::TempFolder;
using Orvel::Common::DirectoryExists;
using Orvel::Common::EnsureFolderExists;
using Orvel::Common::ExtractFileName;
using Orvel::Common::FileExists;

namespace {

// mTemp is declared before mFolder, so mFolder is built from an existing temporary folder;
// swapping the two members would break that.
class GroupTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test before its body runs.
    void SetUp() override { ASSERT_TRUE(EnsureFolderExists(mFolder)); }

    // A real shell link in the group folder.
    void AddLinkFile(const std::wstring& name)
    {
        // Every link points at the same target.txt, rewritten on each call.
        ModelTest::WriteUtf8File(mTemp / L"targets\\target.txt", L"x");
        ModelTest::MakeLink(Path(name), mTemp / L"targets\\target.txt");
    }
    // Overwrites config.txt in the group folder, encoded as UTF-8.
    void WriteConfig(const std::wstring& text) { ModelTest::WriteUtf8File(Path(L"config.txt"), text); }
    std::wstring Path(const std::wstring& name) const { return mFolder + L"\\" + name; }

    // Loads the group as the model root does: settings first, then links.
    std::unique_ptr<LinkGroupModel> Load()
    {
        // The root is local and only the group is returned, so nothing loaded may depend on the
        // root staying alive.
        auto group = std::make_unique<LinkGroupModel>();
        TilebayModel root;
        // The group is passed by raw pointer; the unique_ptr keeps ownership.
        root.LoadGroup(group.get(), mFolder);
        return group;
    }

    static std::vector<std::wstring> ItemNames(const LinkGroupModel& group)
    {
        std::vector<std::wstring> names;
        // File names only, in the group's order, so they compare with the names in config.txt.
        for (const auto& item : group.mLinks) {
            names.push_back(ExtractFileName(item->GetPath()));
        }
        return names;
    }

    // The list config.txt holds now: the names by index, and each entry's tooltip flag.
    std::vector<std::wstring> ConfigNames() const
    {
        const Forms::IniFile ini(Path(L"config.txt"));
        std::vector<std::wstring> names;
        // A missing Count reads as -1, so the loop runs no times and an absent list compares as
        // empty.
        const int count = ini.ReadInteger(L"Link", L"Count", -1);
        for (int i = 0; i < count; ++i) {
            // An index key that is missing shows as "<missing>" in a failed comparison.
            names.push_back(ini.ReadString(L"Link", std::to_wstring(i), L"<missing>"));
        }
        return names;
    }
    std::vector<bool> ConfigToolTips() const
    {
        const Forms::IniFile ini(Path(L"config.txt"));
        std::vector<bool> flags;
        const int count = ini.ReadInteger(L"Link", L"Count", -1);
        for (int i = 0; i < count; ++i) {
            // EXPECT rather than ASSERT so the rest of the flags are still read; every saved entry
            // needs its own key.
            EXPECT_TRUE(ini.ValueExists(L"LinkIsShowingToolTip", std::to_wstring(i)));
            flags.push_back(ini.ReadBool(L"LinkIsShowingToolTip", std::to_wstring(i), false));
        }
        return flags;
    }

    TempFolder mTemp;
    const std::wstring mFolder = mTemp / L"Data\\group";
};

using Names = std::vector<std::wstring>;

} // namespace

TEST_F(GroupTest, AListThatNamesNothingScansTheFolderAndWritesWhatItFound)
{
    // Each config gives no entry that can be read, so every case must fall back to the scan; in
    // the last one the keys 2 and 01 are not the indices 0 and 1 that Count=2 asks for.
    const wchar_t* configs[] = {
        nullptr, // no config.txt at all
        L"[Link]\r\nCount=0\r\n",
        L"[Link]\r\n0=a.lnk\r\n",  // keys but no count
        L"[Link]\r\nCount=-4\r\n", // malformed: read as 0
        L"[Link]\r\nCount=lots\r\n",
        // A count whose entries are all absent: not one entry can be read.
        L"[Link]\r\nCount=3\r\n",
        L"[Link]\r\nCount=2\r\n0=\r\n1=\r\n[LinkIsShowingToolTip]\r\n0=0\r\n1=0\r\n",
        L"[Link]\r\nCount=2\r\n2=a.lnk\r\n01=b.lnk\r\n",
    };
    for (const wchar_t* config : configs) {
        SCOPED_TRACE(config == nullptr ? L"none" : config);
        ::DeleteFileW(Path(L"config.txt").c_str());
        if (config != nullptr) {
            WriteConfig(config);
        }
        for (const wchar_t* name : {L"a.lnk", L"b.lnk", L"c.lnk"}) {
            AddLinkFile(name);
        }
        // A text file and a folder named like a shortcut, neither of which may become an item.
        ModelTest::WriteUtf8File(Path(L"notes.txt"), L"not a link");
        ASSERT_TRUE(EnsureFolderExists(Path(L"folder.lnk")));

        auto group = Load();
        const Names names = ItemNames(*group);
        // Compared as a set, since the test does not fix the scan's order.
        const std::set<std::wstring> found(names.begin(), names.end());
        EXPECT_EQ(found, (std::set<std::wstring>{L"a.lnk", L"b.lnk", L"c.lnk"}));
        // Whatever order the scan gave, the written list has the same order.
        EXPECT_EQ(ConfigNames(), ItemNames(*group));
        // The scan's list is written exactly once per load.
        EXPECT_EQ(group->mConfigWrites, 1u);
        // Entries found by a scan all get their tooltip on.
        EXPECT_EQ(ConfigToolTips(), (std::vector<bool>{true, true, true}));
    }
}

// An entry stands for a file of the folder as the file system finds it: in any case, by its
// short alias too, and never a folder of that name.
TEST_F(GroupTest, AnEntryIsPresentOnlyForAFileTheFileSystemFindsByThatName)
{
    AddLinkFile(L"Mail.lnk");
    AddLinkFile(L"A rather long shortcut name.lnk");
    // A folder with a .lnk name, listed below as entry 1, must not load.
    ASSERT_TRUE(EnsureFolderExists(Path(L"Folder.lnk")));
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD length =
        ::GetShortPathNameW(Path(L"A rather long shortcut name.lnk").c_str(), shortPath, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring alias = ExtractFileName(shortPath);
    // If the volume keeps no short names the alias equals the long name and the test stops here.
    ASSERT_NE(L"A rather long shortcut name.lnk", alias);
    // Four entries: a case change, a folder, the short alias and a missing file; only the first
    // and third load.
    WriteConfig(L"[Link]\r\nCount=4\r\n0=MAIL.LNK\r\n1=Folder.lnk\r\n2=" + alias + L"\r\n3=Gone.lnk\r\n");

    auto group = Load();
    ASSERT_EQ(2u, group->mLinks.size());
    EXPECT_TRUE(Orvel::Common::SamePath(Path(L"Mail.lnk"), group->mLinks[0]->GetPath()));
    // Named by its alias, the entry is the file itself: a second entry with the long name
    // would be a repeat.
    EXPECT_TRUE(Orvel::Common::SamePath(Path(L"A rather long shortcut name.lnk"),
                                        Orvel::Common::LongPathName(group->mLinks[1]->GetPath())));
}

TEST_F(GroupTest, AListedFileThatIsGoneIsSkippedAndDroppedAtTheNextSave)
{
    AddLinkFile(L"b.lnk");
    // a.lnk is missing; b.lnk's tooltip key is 1, its index in the file.
    WriteConfig(L"[Link]\r\nCount=2\r\n0=a.lnk\r\n1=b.lnk\r\n[LinkIsShowingToolTip]\r\n0=1\r\n1=0\r\n");
    auto group = Load();
    ASSERT_EQ(ItemNames(*group), (Names{L"b.lnk"}));
    // b's flag comes from key 1 even though a was skipped, so flags follow the file's indices.
    EXPECT_FALSE(group->mLinks[0]->mIsShowingToolTip);
    EXPECT_EQ(ConfigNames(), (Names{L"a.lnk", L"b.lnk"})); // loading writes nothing
    // Saving drops the missing entry and writes b's flag at its new index 0.
    group->SaveLinks();
    EXPECT_EQ(ConfigNames(), (Names{L"b.lnk"}));
    EXPECT_EQ(ConfigToolTips(), (std::vector<bool>{false}));
}

TEST_F(GroupTest, ACountWhoseFilesAreAllGoneDoesNotScanTheFolder)
{
    AddLinkFile(L"other.lnk");
    // Count=2 names two files that are both missing while other.lnk is there unlisted.
    WriteConfig(L"[Link]\r\nCount=2\r\n0=a.lnk\r\n1=b.lnk\r\n");
    auto group = Load();
    EXPECT_TRUE(group->mLinks.empty());
    // The save writes a list with no entries, which the next load treats as naming nothing.
    group->SaveLinks();
    // Only a load after a save with no entries scans.
    auto again = Load();
    EXPECT_EQ(ItemNames(*again), (Names{L"other.lnk"}));
}

TEST_F(GroupTest, ALoadWritesTheListAtMostOnce)
{
    struct Case
    {
        const char* what;
        int files;
        const wchar_t* config; // null: none
        std::size_t writes;
        std::size_t items;
    };
    const Case cases[] = {
        {"a scan of many files", 200, nullptr, 1, 200},
        {"a scan that finds nothing", 0, nullptr, 0, 0},
        {"a list", 3, L"[Link]\r\nCount=3\r\n0=f0.lnk\r\n1=f1.lnk\r\n2=f2.lnk\r\n", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error is ignored because removing a folder that is not there is not a failure here.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(mFolder), ignored);
        ASSERT_TRUE(EnsureFolderExists(mFolder));
        for (int i = 0; i < c.files; ++i) {
            // Finding the shortcuts reads no file's contents.
            ModelTest::WriteBytes(Path(L"f" + std::to_wstring(i) + L".lnk"), "link");
        }
        if (c.config != nullptr) {
            WriteConfig(c.config);
        }
        auto group = Load();
        EXPECT_EQ(group->mLinks.size(), c.items);
        EXPECT_EQ(group->mConfigWrites, c.writes);
        // config.txt exists only when the case wrote one or a scan found items to write.
        EXPECT_EQ(FileExists(Path(L"config.txt")), c.config != nullptr || c.items > 0);
        if (c.config == nullptr && c.items > 0) {
            EXPECT_EQ(ConfigNames(), ItemNames(*group));
        }
        // Loading asked the shell for nothing: no item has a look yet, and each still asks
        // for all of it.
        for (const auto& item : group->mLinks) {
            EXPECT_FALSE(item->HasLookName());
            EXPECT_EQ(item->LargeImage(), nullptr);
            // All three parts are asked for and the request names the item's own file, so nothing
            // was filled in during the load.
            EXPECT_EQ(item->TakeMissingLook(true, true, true).Path, item->GetPath());
        }
    }
}

TEST_F(GroupTest, AnEntryIsNeverDroppedWhileItsFileMayStillBeThere)
{
    struct Case
    {
        const char* what;
        Names files;   // .lnk files in the folder
        Names entries; // the list in config.txt (written as UTF-8)
        Names items;   // what the group shows
        Names written; // config.txt after a save (empty: not compared)
    };
    const std::wstring chinese = L"\u8BB0\u4E8B\u672C.lnk";       // a name written by a Chinese system
    const std::wstring misread = L"\u00E8\u00AE\u00B0\u00E4.lnk"; // its bytes read in another code page
    // A misread entry is kept while an unlisted file it may stand for is in the folder, and
    // dropped when no such file is left; an ASCII name cannot be misread, so a missing one is
    // dropped even beside an unlisted file.
    const Case cases[] = {
        {"inner blanks",
         {L"My  Notes.lnk", L"b.lnk"},
         {L"My  Notes.lnk", L"b.lnk"},
         {L"My  Notes.lnk", L"b.lnk"},
         {L"My  Notes.lnk", L"b.lnk"}},
        // An old list read trimmed: the entry finds its file, and the written list quotes the blank.
        {"a leading blank the list lost",
         {L" Notes.lnk", L"b.lnk"},
         {L"b.lnk", L"Notes.lnk"},
         {L"b.lnk", L" Notes.lnk"},
         {L"b.lnk", L" Notes.lnk"}},
        {"a misread name beside an unlisted file",
         {L"a.lnk", chinese, L"b.lnk"},
         {L"a.lnk", misread, L"b.lnk"},
         {L"a.lnk", L"b.lnk"},
         {L"a.lnk", misread, L"b.lnk"}},
        {"a misread name at the start",
         {chinese, L"b.lnk"},
         {misread, L"b.lnk"},
         {L"b.lnk"},
         {misread, L"b.lnk"}},
        {"a misread name whose file is gone",
         {L"a.lnk", L"b.lnk"},
         {L"a.lnk", misread, L"b.lnk"},
         {L"a.lnk", L"b.lnk"},
         {L"a.lnk", L"b.lnk"}},
        {"an ASCII name reads the same in every encoding",
         {L"a.lnk", chinese},
         {L"a.lnk", L"gone.lnk"},
         {L"a.lnk"},
         {L"a.lnk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(mFolder), ignored);
        ASSERT_TRUE(EnsureFolderExists(mFolder));
        // The bytes "link" are enough: these cases only need the files to exist.
        for (const std::wstring& file : c.files) {
            ModelTest::WriteBytes(Path(file), "link");
        }
        // Built as a wide string; WriteConfig stores it as UTF-8.
        std::wstring config = L"[Link]\r\nCount=" + std::to_wstring(c.entries.size()) + L"\r\n";
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            config += std::to_wstring(i) + L"=" + c.entries[i] + L"\r\n";
        }
        WriteConfig(config);
        auto group = Load();
        EXPECT_EQ(ItemNames(*group), c.items);
        // The save must keep the kept entries at their places between the shown items.
        group->SaveLinks();
        if (!c.written.empty()) {
            EXPECT_EQ(ConfigNames(), c.written);
        }
        // A second load of what was written keeps the same list.
        auto again = Load();
        EXPECT_EQ(ItemNames(*again), c.items);
        // Saving the reloaded group again must write the same list, so the kept entries are stable
        // across rounds.
        again->SaveLinks();
        if (!c.written.empty()) {
            EXPECT_EQ(ConfigNames(), c.written);
        }
    }
}

// The INI layer keeps a value's leading and trailing blanks by quoting them.
TEST_F(GroupTest, ANameWithALeadingBlankIsWrittenWithIt)
{
    // A file name that starts with a blank; Count=0 makes the load scan.
    ModelTest::WriteBytes(Path(L" Notes.lnk"), "link");
    WriteConfig(L"[Link]\r\nCount=0\r\n");
    auto group = Load();
    ASSERT_EQ(ItemNames(*group), (Names{L" Notes.lnk"}));
    // The scan's write kept the blank.
    EXPECT_EQ(ConfigNames(), (Names{L" Notes.lnk"}));
    auto again = Load();
    EXPECT_EQ(ItemNames(*again), (Names{L" Notes.lnk"}));
    // The second load reads the list back, finds the file, and writes nothing.
    EXPECT_EQ(again->mConfigWrites, 0u);
}

TEST_F(GroupTest, AKeptEntryStaysInItsPlaceWhenTheListChanges)
{
    const std::wstring chinese = L"\u8BB0\u4E8B\u672C.lnk";
    const std::wstring misread = L"\u00E8\u00AE\u00B0\u00E4.lnk";
    struct Case
    {
        const char* what;
        // boost::function holds each edit; the insert captures this to build its path.
        boost::function<void(LinkGroupModel&)> act;
        Names written;
    };
    // Indices are of the shown items (a.lnk, b.lnk); the kept misread entry stays after the item
    // it followed, e.g. removing item 1 (b.lnk) writes a.lnk then the misread name.
    const Case cases[] = {
        {"the entry before it is removed", [](LinkGroupModel& g) { g.RemoveLink(0); }, {misread, L"b.lnk"}},
        {"the entry after it is removed", [](LinkGroupModel& g) { g.RemoveLink(1); }, {L"a.lnk", misread}},
        {"the entry before it moves to the end",
         [](LinkGroupModel& g) { g.MoveLink(0, 2); },
         {misread, L"b.lnk", L"a.lnk"}},
        {"a shortcut is inserted after it",
         [this](LinkGroupModel& g) { g.InsertLink(Path(L"new.lnk"), 1); },
         {L"a.lnk", misread, L"new.lnk", L"b.lnk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round recreates the files, since RemoveLink deleted one in the round before.
        for (const std::wstring& file : Names{L"a.lnk", chinese, L"b.lnk", L"new.lnk"}) {
            ModelTest::WriteBytes(Path(file), "link");
        }
        // The misread entry at index 1 stands for the Chinese file, which is on disk but unlisted.
        WriteConfig(L"[Link]\r\nCount=3\r\n0=a.lnk\r\n1=" + misread + L"\r\n2=b.lnk\r\n");
        auto group = Load();
        c.act(*group);
        EXPECT_EQ(ConfigNames(), c.written);
    }
}

TEST_F(GroupTest, AFileOfMixedEncodingsLosesNoEntryWhoseFileIsThere)
{
    // One line in UTF-8, one in the legacy code page: whichever way the lines are decoded,
    // no entry whose file is in the folder is lost from the written list.
    const std::wstring utf8Name = L"\u8BB0.lnk";
    const std::wstring ansiName = L"caf\u00E9.lnk";
    ModelTest::WriteBytes(Path(utf8Name), "link");
    ModelTest::WriteBytes(Path(ansiName), "link");
    // The first name's bytes are UTF-8, the second's é is a single legacy code page byte, both in
    // one file.
    ModelTest::WriteBytes(Path(L"config.txt"),
                          "[Link]\r\nCount=2\r\n0=\xE8\xAE\xB0.lnk\r\n1=caf\xE9.lnk\r\n");
    auto group = Load();
    // Each line is decoded on its own, so both entries find their files.
    EXPECT_EQ(ItemNames(*group), (Names{utf8Name, ansiName}));
    // No entry is held back as unmatched, since both entries found their files.
    EXPECT_TRUE(group->KeptLinkEntries().Entries().empty());
    group->SaveLinks();
    // The save writes both names back in one encoding, so a further load reads them alike.
    EXPECT_EQ(ConfigNames(), (Names{utf8Name, ansiName}));
}

TEST_F(GroupTest, AListThatCannotBeReadIsShownFromTheFolderAndNeverOverwritten)
{
    AddLinkFile(L"a.lnk");
    // A list above the size limit: a valid head, then filler lines.
    std::string big = "[Link]\r\nCount=1\r\n0=a.lnk\r\n";
    // Grows the file with INI comment lines until it passes kMaxIniFileBytes.
    while (big.size() <= Forms::kMaxIniFileBytes) {
        big += "; filler line of a damaged list...........................\r\n";
    }
    ModelTest::WriteBytes(Path(L"config.txt"), big);
    auto group = Load();
    // The list is not read, so the items come from a scan of the folder.
    EXPECT_EQ(ItemNames(*group), (Names{L"a.lnk"}));
    // Even with items found by that scan, the list is not written.
    EXPECT_EQ(group->mConfigWrites, 0u);
    // The damaged file stays byte for byte as it was.
    EXPECT_EQ(ModelTest::ReadBytes(Path(L"config.txt")), big);
}

TEST_F(GroupTest, MissingToolTipKeysReadAsOn)
{
    AddLinkFile(L"a.lnk");
    AddLinkFile(L"b.lnk");
    // No [LinkIsShowingToolTip] section at all.
    WriteConfig(L"[Link]\r\nCount=2\r\n0=b.lnk\r\n1=a.lnk\r\n");
    auto group = Load();
    ASSERT_EQ(ItemNames(*group), (Names{L"b.lnk", L"a.lnk"}));
    EXPECT_TRUE(group->mLinks[0]->mIsShowingToolTip);
    EXPECT_TRUE(group->mLinks[1]->mIsShowingToolTip);
}

TEST_F(GroupTest, MoveLinkPutsTheEntryInFrontOfTheTargetAndAlwaysRewrites)
{
    struct Case
    {
        int from;
        int to;
        Names expected;
    };
    // The entry goes in front of the target index as counted before the move: {0, 3} puts A in
    // front of D, {1, 2} leaves B in front of C where it was; a target past the end or -1 appends;
    // a source out of range moves nothing.
    const Case cases[] = {
        {2, 0, {L"C.lnk", L"A.lnk", L"B.lnk", L"D.lnk"}},  {0, 3, {L"B.lnk", L"C.lnk", L"A.lnk", L"D.lnk"}},
        {1, 1, {L"A.lnk", L"B.lnk", L"C.lnk", L"D.lnk"}},  {1, 2, {L"A.lnk", L"B.lnk", L"C.lnk", L"D.lnk"}},
        {0, 99, {L"B.lnk", L"C.lnk", L"D.lnk", L"A.lnk"}}, {0, 4, {L"B.lnk", L"C.lnk", L"D.lnk", L"A.lnk"}},
        {3, -1, {L"A.lnk", L"B.lnk", L"C.lnk", L"D.lnk"}}, // -1 is the end, D is last already
        {0, -1, {L"B.lnk", L"C.lnk", L"D.lnk", L"A.lnk"}}, {3, 1, {L"A.lnk", L"D.lnk", L"B.lnk", L"C.lnk"}},
        {7, 0, {L"A.lnk", L"B.lnk", L"C.lnk", L"D.lnk"}}, // no such entry: nothing moves
    };
    for (const wchar_t* name : {L"A.lnk", L"B.lnk", L"C.lnk", L"D.lnk"}) {
        AddLinkFile(name);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to);
        // A stale key shows whether config.txt was rewritten.
        WriteConfig(L"[Link]\r\nCount=4\r\n0=A.lnk\r\n1=B.lnk\r\n2=C.lnk\r\n3=D.lnk\r\n9=stale.lnk\r\n");
        auto group = Load();
        // Item 1 is B at load time, so B is the only entry whose flag is off.
        group->mLinks[1]->mIsShowingToolTip = false; // travels with B
        group->MoveLink(c.from, c.to);
        EXPECT_EQ(ItemNames(*group), c.expected);
        EXPECT_EQ(ConfigNames(), c.expected);
        const Forms::IniFile ini(Path(L"config.txt"));
        // Rewritten even when the order did not change.
        EXPECT_FALSE(ini.ValueExists(L"Link", L"9"));
        std::vector<bool> flags;
        for (const std::wstring& name : c.expected) {
            // The expected flags follow B to wherever it went.
            flags.push_back(name != L"B.lnk");
        }
        EXPECT_EQ(ConfigToolTips(), flags);
    }
}

TEST_F(GroupTest, InsertLinkOutsideTheListAppends)
{
    struct Case
    {
        int position;
        Names expected;
    };
    // -1, a position past the end and 3 (the count) all append; 0 and 1 insert in front of the
    // item there.
    const Case cases[] = {
        {-1, {L"A.lnk", L"B.lnk", L"C.lnk", L"new.lnk"}}, {99, {L"A.lnk", L"B.lnk", L"C.lnk", L"new.lnk"}},
        {3, {L"A.lnk", L"B.lnk", L"C.lnk", L"new.lnk"}},  {0, {L"new.lnk", L"A.lnk", L"B.lnk", L"C.lnk"}},
        {1, {L"A.lnk", L"new.lnk", L"B.lnk", L"C.lnk"}},
    };
    for (const wchar_t* name : {L"A.lnk", L"B.lnk", L"C.lnk", L"new.lnk"}) {
        AddLinkFile(name);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        WriteConfig(L"[Link]\r\nCount=3\r\n0=A.lnk\r\n1=B.lnk\r\n2=C.lnk\r\n");
        auto group = Load();
        group->InsertLink(Path(L"new.lnk"), c.position);
        EXPECT_EQ(ItemNames(*group), c.expected);
        EXPECT_EQ(ConfigNames(), c.expected);
        // The new entry's tooltip is on, and the other flags are kept.
        EXPECT_EQ(ConfigToolTips(), (std::vector<bool>(4, true)));
    }
}

TEST_F(GroupTest, RemoveLinkDeletesTheFileAndRewrites)
{
    AddLinkFile(L"A.lnk");
    AddLinkFile(L"B.lnk");
    WriteConfig(L"[Link]\r\nCount=2\r\n0=A.lnk\r\n1=B.lnk\r\n");
    auto group = Load();
    // Removing an entry deletes its file from the group folder.
    group->RemoveLink(0);
    EXPECT_FALSE(FileExists(Path(L"A.lnk")));
    EXPECT_EQ(ItemNames(*group), (Names{L"B.lnk"}));
    EXPECT_EQ(ConfigNames(), (Names{L"B.lnk"}));

    // Indices out of range do nothing: no item removed and no file deleted.
    group->RemoveLink(5);
    group->RemoveLink(-1);
    EXPECT_EQ(ItemNames(*group), (Names{L"B.lnk"}));
    EXPECT_TRUE(FileExists(Path(L"B.lnk")));

    // An entry whose file lies outside the group folder is removed from the list only.
    const std::wstring outside = mTemp / L"outside.lnk";
    ModelTest::WriteUtf8File(outside, L"keep");
    // An entry whose file is outside the group folder, inserted at the front.
    group->InsertLink(outside, 0);
    group->RemoveLink(0);
    EXPECT_TRUE(FileExists(outside));
    EXPECT_EQ(ConfigNames(), (Names{L"B.lnk"}));
}

TEST_F(GroupTest, ImportTakesTheFirstFreeCopyName)
{
    // Notes.lnk and Notes copy0.lnk are taken, so the import must skip both names.
    AddLinkFile(L"Notes.lnk");
    AddLinkFile(L"Notes copy0.lnk");
    WriteConfig(L"[Link]\r\nCount=2\r\n0=Notes.lnk\r\n1=Notes copy0.lnk\r\n");
    ModelTest::WriteUtf8File(mTemp / L"drop\\Notes.lnk", L"dropped bytes");
    auto group = Load();
    // Copy names count from copy0; the first free is copy1, inserted at position 1.
    EXPECT_TRUE(group->ImportLinkFile(mTemp / L"drop\\Notes.lnk", 1));
    EXPECT_EQ(ItemNames(*group), (Names{L"Notes.lnk", L"Notes copy1.lnk", L"Notes copy0.lnk"}));
    EXPECT_EQ(ConfigNames(), ItemNames(*group));
    // The new file holds the dropped file's bytes.
    EXPECT_EQ(ModelTest::ReadBytes(Path(L"Notes copy1.lnk")), "dropped bytes");
    EXPECT_TRUE(FileExists(mTemp / L"drop\\Notes.lnk")); // a copy, not a move
}

TEST_F(GroupTest, ImportOfANonLinkFileAddsTheExtension)
{
    ModelTest::WriteUtf8File(mTemp / L"drop\\Report.txt", L"report bytes");
    ModelTest::WriteUtf8File(mTemp / L"drop\\Upper.LNK", L"upper bytes");
    auto group = Load();
    // A name without the .lnk extension gets it appended after its own.
    EXPECT_TRUE(group->ImportLinkFile(mTemp / L"drop\\Report.txt", 0));
    // Upper.LNK keeps its name, since the extension is matched without regard to case; position 5
    // is past the end, so it appends.
    EXPECT_TRUE(group->ImportLinkFile(mTemp / L"drop\\Upper.LNK", 5));
    EXPECT_EQ(ItemNames(*group), (Names{L"Report.txt.lnk", L"Upper.LNK"}));
    EXPECT_EQ(ModelTest::ReadBytes(Path(L"Report.txt.lnk")), "report bytes");

    // A second Report.txt: the copy names keep the inner dot.
    EXPECT_TRUE(group->ImportLinkFile(mTemp / L"drop\\Report.txt", 99));
    EXPECT_EQ(ItemNames(*group).back(), L"Report.txt copy0.lnk");
}

TEST_F(GroupTest, AFailedImportInsertsNothing)
{
    AddLinkFile(L"A.lnk");
    WriteConfig(L"[Link]\r\nCount=1\r\n0=A.lnk\r\n");
    auto group = Load();
    // A missing file, a path ending in a separator, an empty path and a folder: each must fail.
    const std::wstring sources[] = {
        mTemp / L"drop\\missing.lnk", // no such file
        mTemp.Path() + L"\\",         // no file name at all
        L"",
        mTemp / L"Data", // a folder, not a file
    };
    for (const std::wstring& source : sources) {
        EXPECT_FALSE(group->ImportLinkFile(source, 0));
    }
    EXPECT_EQ(ItemNames(*group), (Names{L"A.lnk"}));
    EXPECT_EQ(ConfigNames(), (Names{L"A.lnk"}));
    // The folder holds only what it held before, so no failed import left a file behind.
    EXPECT_EQ(ModelTest::FolderEntries(mFolder), (Names{L"A.lnk", L"config.txt"}));
}

TEST_F(GroupTest, MovingAShortcutToAnotherGroupLosesNothingWhenTheCopyFails)
{
    AddLinkFile(L"A.lnk");
    AddLinkFile(L"B.lnk");
    WriteConfig(L"[Link]\r\nCount=2\r\n0=A.lnk\r\n1=B.lnk\r\n");
    auto source = Load();

    LinkGroupModel target;
    target.mPath = mTemp / L"Data\\other";
    ASSERT_TRUE(EnsureFolderExists(target.mPath));
    // Moving the first shortcut to the target at position 0 takes its file out of the source
    // folder.
    EXPECT_TRUE(source->MoveLinkToGroup(0, target, 0));
    EXPECT_EQ(ItemNames(*source), (Names{L"B.lnk"}));
    EXPECT_FALSE(FileExists(Path(L"A.lnk")));
    EXPECT_EQ(ItemNames(target), (Names{L"A.lnk"}));
    EXPECT_TRUE(FileExists(target.mPath + L"\\A.lnk"));

    // The target's folder is gone: the copy fails and B stays where it was.
    LinkGroupModel gone;
    gone.mPath = mTemp / L"Data\\gone";
    // Data\gone was never created, so the copy fails and the source keeps B's file and entry.
    EXPECT_FALSE(source->MoveLinkToGroup(0, gone, 0));
    EXPECT_EQ(ItemNames(*source), (Names{L"B.lnk"}));
    EXPECT_TRUE(FileExists(Path(L"B.lnk")));
    EXPECT_EQ(ConfigNames(), (Names{L"B.lnk"}));
    EXPECT_TRUE(gone.mLinks.empty());
}

TEST_F(GroupTest, NamesThatReachOutsideTheFolderAreSkippedAndNeverDeleted)
{
    // Files outside the group folder that a hostile config.txt points at.
    ModelTest::WriteUtf8File(mTemp / L"Data\\victim.lnk", L"keep");
    ModelTest::WriteUtf8File(mTemp / L"victim2.lnk", L"keep");
    AddLinkFile(L"ok.lnk");
    const std::wstring absolute = mTemp / L"victim2.lnk";
    // Seven entries: parent paths with either slash, an absolute path, and the names "..", "..."
    // and "."; only ok.lnk may load.
    WriteConfig(L"[Link]\r\nCount=7\r\n0=..\\victim.lnk\r\n1=" + absolute +
                L"\r\n2=../victim.lnk\r\n3=ok.lnk\r\n"
                L"4=..\r\n5=...\r\n6=.\r\n");
    auto group = Load();
    ASSERT_EQ(ItemNames(*group), (Names{L"ok.lnk"}));
    // Removing every loaded item deletes only ok.lnk.
    while (!group->mLinks.empty()) {
        group->RemoveLink(0);
    }
    EXPECT_TRUE(FileExists(mTemp / L"Data\\victim.lnk"));
    EXPECT_TRUE(FileExists(mTemp / L"victim2.lnk"));
    EXPECT_TRUE(DirectoryExists(mFolder));
    // The shared link target outside the group folder is also left.
    EXPECT_TRUE(FileExists(mTemp / L"targets\\target.txt"));
}

TEST_F(GroupTest, RepeatedEntriesLoadOnce)
{
    AddLinkFile(L"A.lnk");
    AddLinkFile(L"B.lnk");
    // a.LNK differs from A.lnk only in case, and A.lnk is listed twice; each file loads once.
    WriteConfig(L"[Link]\r\nCount=4\r\n0=A.lnk\r\n1=a.LNK\r\n2=B.lnk\r\n3=A.lnk\r\n");
    auto group = Load();
    EXPECT_EQ(ItemNames(*group), (Names{L"A.lnk", L"B.lnk"}));
    // Deleting the one entry leaves no second entry on a deleted file.
    group->RemoveLink(0);
    auto again = Load();
    EXPECT_EQ(ItemNames(*again), (Names{L"B.lnk"}));
}

TEST_F(GroupTest, AHugeCountIsBoundedByTheKeysInTheFile)
{
    AddLinkFile(L"A.lnk");
    AddLinkFile(L"B.lnk");
    // Count says two billion; the keys are 0, 1999999999 and 01, and 01 is not read as index 1.
    WriteConfig(L"[Link]\r\nCount=2000000000\r\n0=A.lnk\r\n1999999999=B.lnk\r\n01=A.lnk\r\n");
    const auto start = std::chrono::steady_clock::now();
    auto group = Load();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // A then B, in index order, and within 10 seconds, so the load goes by the keys the file has
    // rather than every index up to the count.
    EXPECT_EQ(ItemNames(*group), (Names{L"A.lnk", L"B.lnk"}));
    EXPECT_LT(elapsed, std::chrono::seconds(10));
}

TEST_F(GroupTest, AChineseNameSurvivesASaveAndALoad)
{
    const std::wstring name = L"记事本 笔记.lnk";
    AddLinkFile(name);
    WriteConfig(L"[Link]\r\nCount=0\r\n");
    {
        auto group = Load();
        // The scan wrote the list during this load; the group is released before the file is read.
        ASSERT_EQ(ItemNames(*group), (Names{name}));
    }
    // Written as UTF-8, whatever the ANSI code page.
    EXPECT_NE(ModelTest::ReadBytes(Path(L"config.txt")).find("\xE8\xAE\xB0\xE4\xBA\x8B\xE6\x9C\xAC"),
              std::string::npos);
    AddLinkFile(L"zzz.lnk"); // a scan would find it: the reload must come from the list
    auto group = Load();
    EXPECT_EQ(ItemNames(*group), (Names{name}));
    // One item moved to the end stays where it is, but the list is rewritten and the name must
    // survive that write.
    group->MoveLink(0, 1);
    EXPECT_EQ(ConfigNames(), (Names{name}));
}

TEST_F(GroupTest, SettingsDefaultsAndRoundTrip)
{
    // BackgroundIndex is not checked here because a missing index is chosen at random.
    LinkGroupSettings settings;
    settings.mFilePath = Path(L"settings.txt");
    settings.Load();
    EXPECT_EQ(settings.X, 0);
    EXPECT_EQ(settings.Y, 0);
    EXPECT_EQ(settings.Column, 0);
    EXPECT_TRUE(settings.IsLarge);
    EXPECT_FALSE(settings.IsTitleVisible);
    EXPECT_FALSE(FileExists(settings.mFilePath)); // loading writes nothing

    // An unrelated section and an extra key in [Rect] that Save must not lose.
    ModelTest::WriteUtf8File(settings.mFilePath, L"[Other]\r\nKeep=yes\r\n[Rect]\r\nExtra=1\r\n");
    settings.X = -13;
    settings.Y = 424;
    settings.Column = 3;
    settings.IsLarge = false;
    settings.IsTitleVisible = true;
    settings.BackgroundIndex = 12;
    // Save returns true when the file was written.
    EXPECT_TRUE(settings.Save());

    LinkGroupSettings loaded;
    loaded.mFilePath = settings.mFilePath;
    loaded.Load();
    EXPECT_EQ(loaded.X, -13);
    EXPECT_EQ(loaded.Y, 424);
    EXPECT_EQ(loaded.Column, 3);
    EXPECT_FALSE(loaded.IsLarge);
    EXPECT_TRUE(loaded.IsTitleVisible);
    EXPECT_EQ(loaded.BackgroundIndex, 12);

    const Forms::IniFile ini(settings.mFilePath);
    EXPECT_EQ(ini.ReadString(L"Other", L"Keep", L""), L"yes");
    EXPECT_EQ(ini.ReadString(L"Rect", L"Extra", L""), L"1");
    // IsLarge is stored under [IconStyle] as 0 or 1, the background index under [Background].
    EXPECT_EQ(ini.ReadString(L"IconStyle", L"IsLarge", L""), L"0");
    EXPECT_EQ(ini.ReadString(L"IconStyle", L"IsTitleVisible", L""), L"1");
    EXPECT_EQ(ini.ReadString(L"Background", L"Index", L""), L"12");
}

TEST_F(GroupTest, NumbersOutsideTheGeometryAreClampedLoggedAndLeftInTheFile)
{
    struct Case
    {
        const wchar_t* rect; // the [Rect] lines
        int x;
        int y;
        int column;
        bool logged;
    };
    // X and Y are clamped to -32768 through 32767; an int out of range is not read and gives the
    // default 0 without a log; a Column above 1024, or one whose width wraps, becomes 1 and is
    // logged; 0 or less is kept.
    const Case cases[] = {
        {L"X=40\r\nY=48\r\nColumn=3", 40, 48, 3, false},
        {L"X=32767\r\nY=-32768\r\nColumn=1024", 32767, -32768, 1024, false},
        {L"X=2147483647\r\nY=2147483647", 32767, 32767, 0, true}, // the group that vanished
        {L"X=-2147483648\r\nY=-2147483648", -32768, -32768, 0, true},
        {L"X=32768\r\nY=-32769", 32767, -32768, 0, true},
        {L"X=99999999999\r\nY=abc", 0, 0, 0, false}, // unreadable: the default
        // A width that wraps the right edge before the left: the smallest group there.
        {L"X=400\r\nY=8\r\nColumn=2147483647", 400, 8, 1, true},
        {L"X=400\r\nY=8\r\nColumn=35791395", 400, 8, 1, true},
        {L"Column=1025", 0, 0, 1, true},
        {L"Column=-7", 0, 0, -7, false}, // 0 or less: the view's default column count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect);
        // A [Background] section after [Rect], so [Rect] is not the last section.
        const std::wstring text = L"[Rect]\r\n" + std::wstring(c.rect) + L"\r\n[Background]\r\nIndex=2\r\n";
        ModelTest::WriteUtf8File(Path(L"settings.txt"), text);
        const std::string before = ModelTest::ReadBytes(Path(L"settings.txt"));
        ModelTest::CapturedLog log;
        LinkGroupSettings settings;
        settings.mFilePath = Path(L"settings.txt");
        settings.Load();
        EXPECT_EQ(settings.X, c.x);
        EXPECT_EQ(settings.Y, c.y);
        EXPECT_EQ(settings.Column, c.column);
        // Loading never writes the clamped values back.
        EXPECT_EQ(ModelTest::ReadBytes(Path(L"settings.txt")), before);
        const std::wstring lines = log.Text();
        // Only a clamped value logs a line, and that line names the file and the [Rect] section.
        EXPECT_EQ(lines.find(L"settings.txt") != std::wstring::npos, c.logged) << lines;
        if (c.logged) {
            EXPECT_NE(lines.find(L"[Rect]"), std::wstring::npos) << lines;
        }
        // Whatever the file held, the group's right and bottom stay beyond its left and top.
        const long long widest = 120LL * (settings.Column > 0 ? settings.Column : 5) + 38;
        EXPECT_LT(settings.X + widest, 2147483647LL);
    }
}

TEST_F(GroupTest, AMissingBackgroundIndexIsRandomFromZeroToSix)
{
    // A [Background] section with no Index key.
    ModelTest::WriteUtf8File(Path(L"settings.txt"), L"[Rect]\r\nX=8\r\n[Background]\r\nOther=1\r\n");
    std::set<int> seen;
    // Sixty loads; the test fails only if every one of them returns the same index.
    for (int i = 0; i < 60; ++i) {
        LinkGroupSettings settings;
        settings.mFilePath = Path(L"settings.txt");
        settings.Load();
        EXPECT_GE(settings.BackgroundIndex, 0);
        EXPECT_LE(settings.BackgroundIndex, 6);
        seen.insert(settings.BackgroundIndex);
    }
    EXPECT_GT(seen.size(), 1u);
}
