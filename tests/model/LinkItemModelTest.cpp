/*
 * Tests LinkItemModel's naming, target lookup, shell launches and icon requests against real
 * shortcuts made in temporary folders. RecordingLauncher replaces the model's launcher, so Open,
 * OpenProperties and OpenTargetLocation leave ShellRequest records instead of starting anything.
 * Names follow CutAtLastDot for readable targets and FileNameWithoutLnk when the shortcut cannot
 * be read, and a name handed over in a ShortcutLook replaces the one read. The icon test
 * alternates TakeMissingLook and SetLook, so each step depends on the looks handed over in the
 * steps before it.
 */
#include "ModelTestSupport.h"

#include "model/LinkItemModel.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include <memory>
#include <vector>

using ModelTest::TempFolder;

namespace {

// Records every shell request instead of running it, for the life of the object.
class RecordingLauncher
{
public:
    // boost::bind ties Record to this object. The launcher that SetLauncher returns is kept, and
    // the destructor puts it back.
    RecordingLauncher()
        : mPrevious(LinkItemModel::SetLauncher(
              boost::bind(&RecordingLauncher::Record, this, boost::placeholders::_1)))
    {}
    ~RecordingLauncher() { LinkItemModel::SetLauncher(mPrevious); }

    std::vector<LinkItemModel::ShellRequest> mRequests;

private:
    void Record(const LinkItemModel::ShellRequest& request) { mRequests.push_back(request); }
    LinkItemModel::Launcher mPrevious;
};

std::wstring WindowsFolder()
{
    // Zero-filled with one spare character, so a failed call leaves an empty string and a full one
    // stays terminated.
    wchar_t folder[MAX_PATH + 1] = {};
    ::GetWindowsDirectoryW(folder, MAX_PATH + 1);
    return folder;
}

} // namespace

TEST(LinkItemModelNameRule, CutsBeforeTheLastDot)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* shown;
    };
    // The cut falls at the last dot even mid-name: "Release 2.1 Notes" keeps "Release 2", and a
    // leading dot, as in ".hidden", leaves nothing.
    const Case cases[] = {
        {L"notepad.exe", L"notepad"},
        {L"Release 2.1 Notes", L"Release 2"},
        {L"Plain Name", L"Plain Name"},
        {L"archive.tar.gz", L"archive.tar"},
        {L".hidden", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkItemModel::CutAtLastDot(c.name), c.shown) << c.name;
    }
}

TEST(LinkItemModel, DisplayNameOfAFolderTargetFollowsTheDotRule)
{
    TempFolder temp;
    struct Case
    {
        const wchar_t* folder;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"Release 2.1 Notes", L"Release 2"},
        {L"Plain Folder", L"Plain Folder"},
    };
    // A folder target is named by the same rule, so a dot in a folder name cuts it too.
    for (const Case& c : cases) {
        ASSERT_TRUE(Orvel::Common::EnsureFolderExists(temp / c.folder));
        const std::wstring link = temp / (std::wstring(c.folder) + L".lnk");
        ModelTest::MakeLink(link, temp / c.folder);
        LinkItemModel item;
        item.SetPath(link);
        EXPECT_EQ(item.GetDisplayName(), c.shown);
    }
}

TEST(LinkItemModel, TheNameIsReadOnceAndALooksNameWins)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"notes.txt", L"x");
    const std::wstring link = temp / L"notes.lnk";
    ModelTest::MakeLink(link, temp / L"notes.txt");

    LinkItemModel item;
    item.SetPath(link);
    EXPECT_FALSE(item.HasLookName());
    EXPECT_EQ(item.GetDisplayName(), L"notes");
    // Once read, nothing is asked of the shell again: even with the file gone the name stays.
    ASSERT_TRUE(::DeleteFileW(link.c_str()));
    EXPECT_EQ(item.GetDisplayName(), L"notes");

    // The name the loader hands over replaces the one read here; a look without one keeps it.
    ShortcutLook look;
    look.Name = L"From the loader";
    item.SetLook(look);
    EXPECT_TRUE(item.HasLookName());
    EXPECT_EQ(item.GetDisplayName(), L"From the loader");
    // An empty look keeps the earlier name and raises no read failure.
    item.SetLook(ShortcutLook());
    EXPECT_EQ(item.GetDisplayName(), L"From the loader");
    EXPECT_FALSE(item.HasReadFailure());
}

TEST(LinkItemModel, AnUnreadableShortcutShowsItsFileNameAndHasNoTarget)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"broken.lnk", L"not a shell link");
    // A file that is not a link and a file that does not exist both fall back to the file name and
    // an empty target.
    for (const std::wstring& path : {temp / L"broken.lnk", temp / L"missing.lnk"}) {
        LinkItemModel item;
        item.SetPath(path);
        EXPECT_EQ(item.GetDisplayName(), LinkItemModel::FileNameWithoutLnk(path));
        EXPECT_FALSE(item.GetDisplayName().empty());
        EXPECT_EQ(item.GetTargetPath(), L"");
        EXPECT_FALSE(item.TargetExists());
    }
}

TEST(LinkItemModel, TargetPathAndTargetExists)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"file.txt", L"x");
    ASSERT_TRUE(Orvel::Common::EnsureFolderExists(temp / L"folder"));
    ModelTest::MakeLink(temp / L"file.lnk", temp / L"file.txt");
    ModelTest::MakeLink(temp / L"folder.lnk", temp / L"folder");
    ModelTest::WriteUtf8File(temp / L"gone.txt", L"x");
    ModelTest::MakeLink(temp / L"gone.lnk", temp / L"gone.txt");
    ASSERT_TRUE(::DeleteFileW((temp / L"gone.txt").c_str()));

    LinkItemModel item;
    item.SetPath(temp / L"file.lnk");
    EXPECT_TRUE(Orvel::Common::SamePath(item.GetTargetPath(), temp / L"file.txt"));
    EXPECT_TRUE(item.TargetExists());
    // The same item is reused, and each SetPath reads its new shortcut.
    item.SetPath(temp / L"folder.lnk");
    EXPECT_TRUE(item.TargetExists());
    item.SetPath(temp / L"gone.lnk");
    EXPECT_TRUE(Orvel::Common::SamePath(item.GetTargetPath(), temp / L"gone.txt"));
    EXPECT_FALSE(item.TargetExists());
}

TEST(LinkItemModel, OpenAndPropertiesRunTheShortcutFileItself)
{
    RecordingLauncher launcher;
    LinkItemModel item;
    item.SetPath(L"C:\\Data\\g\\Notes.lnk");
    item.Open();
    item.OpenProperties();
    // Both requests go to the .lnk path itself, not its target: the first with no verb and a
    // normal show, the second with the "properties" verb.
    ASSERT_EQ(launcher.mRequests.size(), 2u);
    EXPECT_EQ(launcher.mRequests[0].File, L"C:\\Data\\g\\Notes.lnk");
    EXPECT_EQ(launcher.mRequests[0].Verb, L"");
    EXPECT_EQ(launcher.mRequests[0].Parameters, L"");
    EXPECT_EQ(launcher.mRequests[0].Show, SW_SHOWNORMAL);
    EXPECT_EQ(launcher.mRequests[1].File, L"C:\\Data\\g\\Notes.lnk");
    EXPECT_EQ(launcher.mRequests[1].Verb, L"properties");
}

TEST(LinkItemModel, OpenTargetLocationQuotesTheTargetAndUsesTheWindowsFolder)
{
    TempFolder temp;
    // A comma and a blank in the target would read as further switches if unquoted.
    const std::wstring target = temp / L"a,b c.txt";
    ModelTest::WriteUtf8File(target, L"x");
    ModelTest::MakeLink(temp / L"t.lnk", target);

    RecordingLauncher launcher;
    LinkItemModel item;
    item.SetPath(temp / L"t.lnk");
    item.OpenTargetLocation();
    ASSERT_EQ(launcher.mRequests.size(), 1u);
    const LinkItemModel::ShellRequest& request = launcher.mRequests[0];
    EXPECT_TRUE(
        Orvel::Common::SamePath(request.File, Orvel::Common::JoinPath(WindowsFolder(), L"explorer.exe")));
    EXPECT_EQ(request.Verb, L"");
    // For a target C:\T\a,b c.txt the parameters read /n,/select,"C:\T\a,b c.txt".
    EXPECT_EQ(request.Parameters, L"/n,/select,\"" + item.GetTargetPath() + L"\"");
    EXPECT_TRUE(Orvel::Common::SamePath(item.GetTargetPath(), target));
}

TEST(LinkItemModel, OpenTargetLocationOfAnUnreadableShortcutSelectsNothing)
{
    RecordingLauncher launcher;
    LinkItemModel item;
    item.SetPath(L"C:\\no\\such\\file.lnk");
    item.OpenTargetLocation();
    ASSERT_EQ(launcher.mRequests.size(), 1u);
    // With no target the switch ends at "/select," with no quotes, and the request is still sent.
    EXPECT_EQ(launcher.mRequests[0].Parameters, L"/n,/select,");
}

TEST(LinkItemModel, AnIconOfAnotherSizeIsAskedForOncePerSize)
{
    // Builds a square image of the given size, handed over as const.
    auto image = [](int size) {
        auto made = std::make_shared<Forms::PixelImage>();
        made->Width = made->Height = size;
        made->Pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0xFF000000u);
        return std::shared_ptr<const Forms::PixelImage>(made);
    };
    LinkItemModel item;
    item.SetPath(L"C:\\g\\a.lnk");
    // Each step: the sizes painted, and the size asked for (0: nothing asked).
    struct Step
    {
        int large;
        int asked;
        int arrives; // the size of the look handed over after the step, 0 for none
    };
    // Only the size of the last look handed over counts as held: after the 32 arrives, 48 is asked
    // for again even though a 48 arrived earlier.
    const Step steps[] = {
        {48, 48, 0},  // nothing yet: asked at 48
        {48, 0, 48},  // asked already; the 48 arrives
        {48, 0, 0},   // held at that size
        {32, 32, 0},  // the panel moved to 100 %: asked at 32
        {32, 0, 32},  // asked already; the 32 arrives
        {48, 48, 48}, // back at 150 %: asked again
        {48, 0, 0},
    };
    for (const Step& step : steps) {
        // SCOPED_TRACE labels any failure in this step with its painted size.
        const LookRequest request = item.TakeMissingLook(true, false, false, step.large, 16);
        SCOPED_TRACE(step.large);
        EXPECT_EQ(step.asked != 0, !request.Path.empty());
        EXPECT_EQ(step.asked != 0, request.Large);
        EXPECT_FALSE(request.Small);
        if (step.asked != 0) {
            EXPECT_EQ(step.asked, request.LargeSize);
            EXPECT_EQ(16, request.SmallSize);
        }
        if (step.arrives != 0) {
            ShortcutLook look;
            look.Large = image(step.arrives);
            item.SetLook(look);
        }
    }
    // Without sizes an icon of any size will do, and the request names the defaults.
    EXPECT_TRUE(item.TakeMissingLook(true, false, false).Path.empty());
    // When no sizes are passed, the request names 32 and 16.
    const LookRequest small = item.TakeMissingLook(true, true, false);
    EXPECT_FALSE(small.Large);
    EXPECT_TRUE(small.Small);
    EXPECT_EQ(32, small.LargeSize);
    EXPECT_EQ(16, small.SmallSize);
    // Forgotten (the file changed): asked for again at the size painted.
    item.ForgetLookRequest();
    const LookRequest again = item.TakeMissingLook(true, true, false, 48, 24);
    EXPECT_FALSE(again.Large) << "the 48 is held";
    EXPECT_TRUE(again.Small);
    EXPECT_EQ(24, again.SmallSize);
}
