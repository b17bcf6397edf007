// The panel window from the keyboard: Ctrl+Z, type to find, the focus keys, Delete and the
// band's note, through the real window with the real model and views.

#include "windows/FormMain.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "views/GroupGeometry.h"
#include "views/LinkGroupView.h"
#include "windows/AdItem.h"

#include "../forms/AccessibleReaderRun.h"
#include "PanelTestSupport.h"
#include "helpers/PanelTestAccess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace PanelTest;

namespace {
// Records every launch instead of running it, for the life of the object.
class RecordingLauncher
{
public:
    // Installs a recording launcher and keeps whatever SetLauncher hands back, which the
    // destructor puts back. The lambda captures this, so launches are recorded only while this
    // object lives.
    RecordingLauncher()
        : mPrevious(LinkItemModel::SetLauncher(
              [this](const LinkItemModel::ShellRequest& request) { mFiles.push_back(request.File); }))
    {}
    // Puts back the launcher that was in place at construction, so later code launches through it
    // again.
    ~RecordingLauncher() { LinkItemModel::SetLauncher(mPrevious); }
    // The File of each request, in the order the launches came.
    std::vector<std::wstring> mFiles;

private:
    // What SetLauncher returned when this object was built.
    LinkItemModel::Launcher mPrevious;
};

// Counts the form's requests to hide. Open subscribes it to mRequestToHide, and both pointer
// arguments are ignored.
class HideListener
{
public:
    void OnRequestToHide(void*, void*) { ++count; }
    int count = 0;
};

// The reader's lines that start with the kind ("list", "item"), split at the tabs.
std::vector<std::vector<std::string>> Lines(const std::string& output, const std::string& kind)
{
    // Splits the output into lines and each line at its tabs. A line is kept only when its first
    // field equals kind exactly. For example, "item\tx\ty" with kind "item" gives
    // {"item","x","y"}, while a line starting "items" is dropped. Empty lines give no fields and
    // are skipped.
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t'))
            fields.push_back(field);
        if (!fields.empty() && fields[0] == kind)
            lines.push_back(fields);
    }
    return lines;
}

// Each test gets a fresh temporary folder, settings stored in it, and US English texts. Open then
// builds the real form on these.
class PanelKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application is initialized before any form or window is made.
        Forms::Application::Instance().Initialize();
        mRoot = MakeTempFolder(L"pky");
        mSettings.SetFolder(mRoot);
        mSettings.SetConfigItemList(&mConfig.mItems);
        // The culture is detected before its texts are loaded. A test that wants another language
        // repeats both steps before calling Open.
        mCulture.DetectCulture(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
        LoadCultureTexts(mCulture, L"CultureText");
    }
    void TearDown() override
    {
        // The form is destroyed first, while the folder it was built on still exists, and only
        // then is the tree removed.
        mForm.reset();
        RemoveTree(mRoot);
    }

    // Loads the settings and builds the form. It swaps the popup, URL and hide hooks for test
    // ones, then runs AfterConstruction, sizes the window, shows it and pumps messages for 50.
    // Each test calls it once; a second call would replace mForm.
    TMainForm& Open()
    {
        mSettings.Load();
        mForm = std::make_unique<TMainForm>(mSettings, mConfig, mCulture, mAds, mRoot);
        // Menus are recorded instead of shown: the menu's address and the point it was given. The
        // menu-keys test compares these with the panel's menus and converts the point with
        // ScreenToClient.
        mForm->mPopupMenuAt = [this](Forms::PopupMenu& menu, POINT p) {
            mPopups.push_back(&menu);
            mPopupPoints.push_back(p);
        };
        mForm->mOpenUrl = [](const std::wstring&) {};
        mForm->mSiteAddress = L"https://pellora.app/";
        // Every hide request from the form raises mHide.count, which the Enter and Escape tests
        // check.
        mForm->mRequestToHide.Subscribe(Orvel::Lang::delegate2<HideListener, HideListener, void*, void*>(
            &mHide, &HideListener::OnRequestToHide));
        // All the hooks are set before AfterConstruction and Show run.
        mForm->AfterConstruction();
        // A 1000 by 640 window, inside the 1280 by 800 screen rectangle that mSettings is given.
        mForm->SetBounds(0, 0, 1000, 640);
        mForm->Show();
        PumpFor(50);
        return *mForm;
    }

    // The panel's groups in the keyboard's order (the view root's).
    LinkGroupView* Group(int index)
    {
        // Only LinkGroupView children are counted, because i++ runs only once the cast has
        // succeeded. For example, with children [group, other, group], index 1 returns the third
        // child. The result is nullptr when there are fewer groups than index + 1.
        int i = 0;
        for (IElementView* child : PanelTestAccess(*mForm).View().mChildren)
            if (auto* group = dynamic_cast<LinkGroupView*>(child); group != nullptr && i++ == index)
                return group;
        return nullptr;
    }

    // Adds shortcuts of those names to the group, in that order, each to a file of its own;
    // the group shows them in one row (`columns` wide).
    void AddShortcuts(LinkGroupView* view, const std::vector<std::wstring>& names, int columns = 4)
    {
        // The column count is saved before the imports, so the group lays the new shortcuts out at
        // that width.
        view->mModel->mSettings.Column = columns;
        view->mModel->mSettings.Save();
        // For each name, this writes name.txt holding "x", makes name.lnk pointing at it, and
        // imports the link at ItemCount(), which appends it. A failed ASSERT returns from this
        // function early, leaving the rest of the names unadded.
        for (const std::wstring& name : names) {
            const std::wstring target = mRoot + L"\\" + name + L".txt";
            std::ofstream(target.c_str()) << "x";
            ASSERT_TRUE(MakeLink(mRoot + L"\\" + name + L".lnk", target));
            ASSERT_TRUE(view->mModel->ImportLinkFile(mRoot + L"\\" + name + L".lnk", view->ItemCount()));
        }
        // The view is refreshed only after all the imports.
        view->Refresh();
    }

    static std::vector<std::wstring> Names(const LinkGroupView* view)
    {
        std::vector<std::wstring> names;
        for (const auto& link : view->mModel->mLinks)
            names.push_back(LinkItemModel::FileNameWithoutLnk(link->GetPath()));
        return names;
    }

    std::wstring mRoot;
    ConfigItems mConfig;
    // The settings get a fixed 1280 by 800 rectangle from this lambda.
    UserSettings mSettings{[] { return RECT{0, 0, 1280, 800}; }};
    CultureManager mCulture;
    AdItemList mAds;
    HideListener mHide;
    std::unique_ptr<TMainForm> mForm;
    // Addresses of the form's own menus, in the order they were asked for.
    std::vector<Forms::PopupMenu*> mPopups;
    std::vector<POINT> mPopupPoints;
};
} // namespace

TEST_F(PanelKeysTest, CtrlZAfterADeleteBringsTheShortcutBackInItsPlace)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    LinkGroupView* view = Group(0);
    AddShortcuts(view, {L"Alpha", L"Beta", L"Gamma"});
    // The path is taken before the delete, while index 1 is still Beta.
    const std::wstring deleted = view->mModel->mLinks[1]->GetPath();
    // The group's config file as it stood before the delete. After the undo it must match byte for
    // byte, order included.
    const std::wstring config = ReadFile(view->mModel->ConfigFilePath());
    EXPECT_EQ(form.BandNote(), L"");

    // Opens the shortcut menu for index 1 (Beta), so the delete command acts on Beta.
    view->mOnLinkItemContextMenu(view, 1, POINT{0, 0});
    panel.DeleteLinkItem().Click();
    ASSERT_FALSE(FileExists(deleted));
    ASSERT_EQ(Names(view), (std::vector<std::wstring>{L"Alpha", L"Gamma"}));
    EXPECT_EQ(form.BandNote(), L"Ctrl+Z: undo deleting \u201C"
                               L"Beta\u201D");

    // Z without Ctrl is no undo.
    panel.Key('Z');
    EXPECT_FALSE(FileExists(deleted));

    // The third flag of Key is Ctrl. With it held, Z restores the file, the list order and the
    // config.
    EXPECT_TRUE(panel.Key('Z', false, true));
    EXPECT_TRUE(FileExists(deleted));
    EXPECT_EQ(Names(view), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gamma"}));
    EXPECT_EQ(view->ItemCount(), 3);
    EXPECT_EQ(ReadFile(view->mModel->ConfigFilePath()), config);
    EXPECT_EQ(form.BandNote(), L"");
    // Nothing is left to undo: a second Ctrl+Z changes nothing.
    panel.Key('Z', false, true);
    EXPECT_EQ(view->ItemCount(), 3);
}

TEST_F(PanelKeysTest, CtrlZAfterAGroupMoveOrResizePutsItBack)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    struct Case
    {
        const char* name;
        int dx, dy;  // how far the press moves
        bool corner; // resize by the bottom-right corner, else move by the top band
    };
    const Case cases[] = {{"move", 120, 60, false}, {"resize", 150, 0, true}};
    for (const Case& c : cases) {
        // Group 1 is fetched on every pass. Shortcuts are added only on the first pass; the resize
        // case reuses them.
        LinkGroupView* view = Group(1);
        if (view->ItemCount() == 0)
            AddShortcuts(view, {L"One", L"Two", L"Three", L"Four"});
        const LinkGroupSettings before = view->mModel->mSettings;
        const RECT rectBefore = view->GetRect();
        const RECT r = view->GetRect();
        // A move presses 40 right and 5 down from the top-left corner, in the top band. A resize
        // presses 3 in from the bottom-right corner.
        const POINT press = c.corner ? POINT{r.right - 3, r.bottom - 3} : POINT{r.left + 40, r.top + 5};
        view->BeginDrag(press);
        view->DragMove(DragRecord{POINT{press.x + c.dx, press.y + c.dy}, form.Handle()});
        view->EndDrag(DragRecord{POINT{press.x + c.dx, press.y + c.dy}, form.Handle()});
        const LinkGroupSettings moved = view->mModel->mSettings;
        // At least one of X, Y and Column must change. A resize 150 wide with no height change may
        // change Column alone.
        ASSERT_TRUE(moved.X != before.X || moved.Y != before.Y || moved.Column != before.Column) << c.name;
        EXPECT_EQ(form.BandNote(), L"Ctrl+Z: undo moving the group") << c.name;

        EXPECT_TRUE(panel.Key('Z', false, true)) << c.name;
        // After the undo the group is looked up again instead of reusing view, so the checks hold
        // even if the view is rebuilt.
        LinkGroupView* again = Group(1);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->mModel->mSettings.X, before.X) << c.name;
        EXPECT_EQ(again->mModel->mSettings.Y, before.Y) << c.name;
        EXPECT_EQ(again->mModel->mSettings.Column, before.Column) << c.name;
        const RECT rectAfter = again->GetRect();
        EXPECT_TRUE(::EqualRect(&rectBefore, &rectAfter)) << c.name;
        // The place is on disk too.
        EXPECT_EQ(ReadIni(again->mModel->mSettings.mFilePath, L"X"), std::to_wstring(before.X)) << c.name;
        EXPECT_EQ(form.BandNote(), L"") << c.name;
    }
}

TEST_F(PanelKeysTest, CtrlZAfterDeletingAGroupGivesItsViewBack)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    LinkGroupView* view = Group(2);
    AddShortcuts(view, {L"Kept"});
    // The folder and the rectangle are taken before the delete, so the group brought back can be
    // compared with them.
    const std::wstring folder = view->mModel->mPath;
    const RECT place = view->GetRect();
    // Opens the group's own menu, so the delete command removes the whole group, including its one
    // shortcut.
    view->mOnGroupContextMenu(view, POINT{10, 10});
    panel.DeleteGroupItem().Click();
    // Six groups become five after the delete.
    ASSERT_EQ(panel.GroupViews().size(), 5u);
    EXPECT_EQ(form.BandNote(), L"Ctrl+Z: undo deleting a group of 1 shortcuts");

    panel.Key('Z', false, true);
    // Both the owned group views and the view root's children must be back at six, and the folder
    // must exist again.
    ASSERT_EQ(panel.GroupViews().size(), 6u);
    ASSERT_EQ(panel.View().mChildren.size(), 6u);
    EXPECT_TRUE(FileExists(folder));
    // The restored view is found by a case-insensitive path compare, not by position. It must hold
    // Kept again and sit in the same rectangle.
    const auto restored = std::find_if(panel.GroupViews().begin(), panel.GroupViews().end(),
                                       [&folder](const std::unique_ptr<LinkGroupView>& v) {
                                           return ::lstrcmpiW(v->mModel->mPath.c_str(), folder.c_str()) == 0;
                                       });
    ASSERT_NE(restored, panel.GroupViews().end());
    EXPECT_EQ(Names(restored->get()), std::vector<std::wstring>{L"Kept"});
    const RECT back = (*restored)->GetRect();
    EXPECT_TRUE(::EqualRect(&place, &back));
}

TEST_F(PanelKeysTest, TypingFindsAShortcutAndEnterLaunchesItAndAsksToHide)
{
    RecordingLauncher launcher;
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    AddShortcuts(Group(0), {L"Alpha", L"Beta"});
    AddShortcuts(Group(3), {L"Betamax", L"Gamma"});

    // Typing uppercase BET matches Beta and Betamax, in two different groups.
    panel.Type(L"BET");
    EXPECT_EQ(panel.Filter().MatchCount(), 2u);
    EXPECT_EQ(form.BandNote(), L"Find: BET");
    // The views draw Alpha and Gamma dimmed, both Betas as usual.
    ASSERT_TRUE(Group(0)->mIsDimmed);
    EXPECT_TRUE(Group(0)->mIsDimmed(0));
    EXPECT_FALSE(Group(0)->mIsDimmed(1));
    EXPECT_FALSE(Group(3)->mIsDimmed(0));
    EXPECT_TRUE(Group(3)->mIsDimmed(1));
    std::optional<int> item;
    // Reading order decides which Beta comes first: the first group is above or left.
    LinkGroupView* first = panel.Focused(item);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(item.has_value());
    const std::wstring firstName = Names(first)[static_cast<std::size_t>(*item)];
    EXPECT_TRUE(firstName == L"Beta" || firstName == L"Betamax");

    // The arrows walk the matches; a control character (Ctrl+Z's 26) types nothing.
    panel.Key(VK_DOWN);
    LinkGroupView* second = panel.Focused(item);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(Names(second)[static_cast<std::size_t>(*item)], firstName);
    ::SendMessageW(form.Handle(), WM_CHAR, 26, 0);
    EXPECT_EQ(panel.Filter().Text(), L"BET");

    // "BETA" then Backspace is "BET" again; "BETAM" leaves only Betamax.
    panel.Type(L"AX");
    EXPECT_EQ(panel.Filter().MatchCount(), 0u);
    panel.Key(VK_BACK);
    panel.Key(VK_BACK);
    panel.Type(L"am");
    EXPECT_EQ(panel.Filter().MatchCount(), 1u);
    // Betamax is index 0 of group 3 because it was added there first.
    const std::wstring betamax = Group(3)->mModel->mLinks[0]->GetPath();

    // Enter launches the single match through the recorder, asks once to hide, and ends the
    // search.
    EXPECT_TRUE(panel.Key(VK_RETURN));
    ASSERT_EQ(launcher.mFiles.size(), 1u);
    EXPECT_EQ(launcher.mFiles[0], betamax);
    EXPECT_EQ(mHide.count, 1);
    EXPECT_FALSE(panel.Filter().IsActive());
}

TEST_F(PanelKeysTest, EscapeClearsTheTextThenAsksToHide)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    AddShortcuts(Group(0), {L"Alpha"});
    panel.Type(L"al");
    ASSERT_TRUE(panel.Filter().IsActive());
    // The first Escape only clears the text and the note, with no hide request. The second Escape,
    // with no search running, asks to hide.
    panel.Key(VK_ESCAPE);
    EXPECT_FALSE(panel.Filter().IsActive());
    EXPECT_EQ(form.BandNote(), L"");
    EXPECT_EQ(mHide.count, 0);
    panel.Key(VK_ESCAPE);
    EXPECT_EQ(mHide.count, 1);
}

TEST_F(PanelKeysTest, TabArrowsAndEnterLaunchTheFocusedShortcut)
{
    RecordingLauncher launcher;
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    std::optional<int> item;
    EXPECT_EQ(panel.Focused(item), nullptr);

    // The first Tab lands on the first group in reading order: find it by its place.
    ASSERT_TRUE(panel.Key(VK_TAB));
    LinkGroupView* first = panel.Focused(item);
    ASSERT_NE(first, nullptr);
    // The shortcuts are added after the group got the focus, so the group, not an item, is still
    // what is focused.
    AddShortcuts(first, {L"One", L"Two", L"Three"});
    // An empty group has the focus itself: Enter launches nothing.
    EXPECT_FALSE(item.has_value());
    panel.Key(VK_RETURN);
    EXPECT_TRUE(launcher.mFiles.empty());

    // The second flag of Key gives the reverse Tab. From the first group it wraps round to the
    // last, and a plain Tab wraps back again.
    panel.Key(VK_TAB, true); // round to the last group...
    LinkGroupView* last = panel.Focused(item);
    EXPECT_NE(last, first);
    panel.Key(VK_TAB); // ...and back
    EXPECT_EQ(panel.Focused(item), first);
    // Coming back into a group that now has shortcuts focuses item 0.
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(*item, 0);
    EXPECT_EQ(first->mFocusIndex, 0);

    // Right, Right, Left goes 0 to 1 to 2 to 1.
    panel.Key(VK_RIGHT);
    panel.Key(VK_RIGHT);
    panel.Key(VK_LEFT);
    EXPECT_EQ(panel.Focused(item), first);
    EXPECT_EQ(*item, 1);
    EXPECT_EQ(first->mFocusIndex, 1);
    panel.Key(VK_END);
    // The comma runs Focused to refresh item and then reads it. End lands on 2, the last of three.
    EXPECT_EQ(*(panel.Focused(item), item), 2);
    // Home then Right focuses 1, so Enter launches Two.
    panel.Key(VK_HOME);
    panel.Key(VK_RIGHT);
    panel.Key(VK_RETURN);
    ASSERT_EQ(launcher.mFiles.size(), 1u);
    EXPECT_EQ(launcher.mFiles[0], first->mModel->mLinks[1]->GetPath());
    EXPECT_EQ(mHide.count, 1);
}

TEST_F(PanelKeysTest, MenuKeysOpenTheFocusedShortcutsMenuAtItsCell)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    panel.Key(VK_TAB);
    std::optional<int> item;
    LinkGroupView* group = panel.Focused(item);
    ASSERT_NE(group, nullptr);

    // On the group itself: its menu.
    panel.Key(VK_APPS);
    ASSERT_EQ(mPopups.size(), 1u);
    EXPECT_EQ(mPopups[0], &panel.GroupMenu());
    EXPECT_EQ(panel.GroupMenuContext().mGroupView, group);

    AddShortcuts(group, {L"One", L"Two"});
    // With two shortcuts, End focuses index 1. The menu key combined with F10 then opens that
    // shortcut's menu.
    panel.Key(VK_END);
    EXPECT_TRUE(panel.Key(VK_F10, true));
    ASSERT_EQ(mPopups.size(), 2u);
    EXPECT_EQ(mPopups[1], &panel.LinkItemMenu());
    EXPECT_EQ(panel.LinkItemMenuContext().mGroupView, group);
    ASSERT_TRUE(panel.LinkItemMenuContext().mLinkIndex.has_value());
    EXPECT_EQ(*panel.LinkItemMenuContext().mLinkIndex, 1u);
    const RECT cell = group->ItemCellRect(1);
    const POINT at = form.ScreenToClient(mPopupPoints[1]);
    // PtInRect treats the bottom edge as outside, so widening the cell by 1 accepts a point on the
    // cell's lower border.
    const RECT below{cell.left, cell.top, cell.right, cell.bottom + 1};
    EXPECT_TRUE(::PtInRect(&below, at));
    // F10 alone is not the menu key.
    EXPECT_FALSE(panel.Key(VK_F10));
}

TEST_F(PanelKeysTest, DeleteRemovesTheFocusedShortcutAsTheMenuDoesAndCtrlZUndoesIt)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    panel.Key(VK_TAB);
    std::optional<int> item;
    LinkGroupView* group = panel.Focused(item);
    ASSERT_NE(group, nullptr);
    AddShortcuts(group, {L"One", L"Two", L"Three"});
    // Home then Right focuses index 1, which is Two.
    panel.Key(VK_HOME);
    panel.Key(VK_RIGHT);
    const std::wstring two = group->mModel->mLinks[1]->GetPath();

    EXPECT_TRUE(panel.Key(VK_DELETE));
    EXPECT_FALSE(FileExists(two));
    EXPECT_EQ(Names(group), (std::vector<std::wstring>{L"One", L"Three"}));
    // The focus stays in the place: on Three now.
    EXPECT_EQ(panel.Focused(item), group);
    // The list is now One, Three, and the focus stays at index 1, so Three has it.
    EXPECT_EQ(*item, 1);
    EXPECT_EQ(form.BandNote(), L"Ctrl+Z: undo deleting \u201CTwo\u201D");

    // Without a shortcut focused Delete does nothing.
    panel.Key(VK_END);
    // End focuses Three at index 1. The first Delete removes Three and the second removes One,
    // emptying the group; the third Delete finds nothing.
    panel.Key(VK_DELETE);
    panel.Key(VK_DELETE);
    EXPECT_EQ(group->ItemCount(), 0);
    panel.Key(VK_DELETE);

    // A single Ctrl+Z brings back only the latest deletion, One.
    panel.Key('Z', false, true);
    EXPECT_EQ(Names(group), (std::vector<std::wstring>{L"One"}));
}

TEST_F(PanelKeysTest, AScreenReaderInAnotherProcessReadsTheGroupsAndShortcutsByName)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    AddShortcuts(Group(0), {L"Alpha", L"Beta"});
    AddShortcuts(Group(4), {L"Gamma"});

    // The reader runs in another process and is given only the form's window handle.
    const std::string output = TestSupport::RunAccessibleReader(form.Handle());
    ASSERT_EQ(output.rfind("pane\tShortcuts\t", 0), 0u) << output;
    const auto lists = Lines(output, "list");
    // Six lists, named Group 1 to Group 6 in field 2, in the order they are read.
    ASSERT_EQ(lists.size(), 6u) << output;
    for (std::size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(lists[i].at(2), "Group " + std::to_string(i + 1)) << output;

    // Each shortcut is an item of its group's list, by name, with "Open" as its action.
    std::vector<std::string> names;
    // Field 3 of each item line is its name and field 6 its action. The names are sorted because
    // the order across groups is not checked.
    for (const auto& item : Lines(output, "item")) {
        names.push_back(item.at(3));
        EXPECT_EQ(item.at(6), "Open") << output;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Gamma"})) << output;

    // A removed shortcut is gone from the tree the next time it is read.
    panel.Key(VK_TAB);
    std::optional<int> item;
    LinkGroupView* first = panel.Focused(item);
    ASSERT_NE(first, nullptr);
    if (first->ItemCount() > 0) {
        panel.Key(VK_HOME);
        panel.Key(VK_DELETE);
        EXPECT_EQ(Lines(TestSupport::RunAccessibleReader(form.Handle()), "item").size(), 2u);
    }
}

TEST_F(PanelKeysTest, TheNotesSpeakTheCulturesLanguage)
{
    // The culture is changed before Open, so the form is built with that culture's texts.
    mCulture.DetectCulture(MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT));
    LoadCultureTexts(mCulture, L"CultureText");
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    LinkGroupView* view = Group(0);
    AddShortcuts(view, {L"Alpha", L"Beta"});
    view->mOnLinkItemContextMenu(view, 1, POINT{0, 0});
    panel.DeleteLinkItem().Click();
    // The expected notes are that culture's texts, with the shortcut name and the typed text left
    // as they are.
    EXPECT_EQ(form.BandNote(), L"Ctrl+Z\uFF1A\u64A4\u9500\u5220\u9664\u201C"
                               L"Beta\u201D");
    panel.Type(L"al");
    EXPECT_EQ(form.BandNote(), L"\u67E5\u627E\uFF1A"
                               L"al");
    // The screen reader's names too.
    const std::string output = TestSupport::RunAccessibleReader(form.Handle());
    const auto lists = Lines(output, "list");
    ASSERT_FALSE(lists.empty()) << output;
    EXPECT_EQ(lists[0].at(2), "\xE7\xBB\x84 1") << output;
}

TEST_F(PanelKeysTest, ThePanelTakesTheKeyboardWhenTheSlideEnablesItOnScreenOnly)
{
    TMainForm& form = Open();
    // A visible popup window of another class, to hold the foreground and the focus.
    const HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // Out of sight above the screen, enabling takes nothing.
    form.SetEnabled(false);
    // At y -700 with height 640, the bottom edge is at -60, so no part of the panel is on screen.
    form.SetBounds(0, -700, 1000, 640);
    ::SetForegroundWindow(other);
    ::SetFocus(other);
    form.SetEnabled(true);
    PumpFor(20);
    EXPECT_NE(::GetFocus(), form.Handle());
    // Slid down and enabled at the slide's end: the panel has the keyboard.
    form.SetEnabled(false);
    // Back at y 0 the whole panel is visible, and enabling it now takes the focus from the other
    // window.
    form.SetBounds(0, 0, 1000, 640);
    form.SetEnabled(true);
    PumpFor(20);
    EXPECT_EQ(::GetFocus(), form.Handle());
    ::DestroyWindow(other);
}
