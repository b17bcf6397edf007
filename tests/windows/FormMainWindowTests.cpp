// The panel window under a real display: created in a temporary data folder with the
// real model, views, settings, texts and advertisements.

#include "windows/FormMain.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/DaySerial.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "forms/Canvas.h"
#include "model/LinkGroupModel.h"
#include "views/LinkGroupView.h"
#include "windows/AdItem.h"

#include "PanelTestSupport.h"
#include "helpers/PanelTestAccess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <boost/function.hpp>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace PanelTest;

namespace {
// Drives the panel's main form through a real window. The fixture builds a temporary folder,
// settings, culture texts and advertisements, and Open constructs the form, replaces its show,
// popup-menu and URL hooks with recorders, and then shows it. Each test reaches the form's
// internals through PanelTestAccess and checks several things: what the first show loaded, what
// the group, shortcut and advertisement menus do, how a shell drop becomes a shortcut, and what
// painting draws. HideListener counts the hide requests the form raises through its delegate.
class HideListener
{
public:
    // Has the two-pointer signature that delegate2 subscribes to; both arguments are ignored, and
    // only the number of calls is kept.
    void OnRequestToHide(void*, void*) { ++count; }
    int count = 0;
};

class FormMainTest : public ::testing::Test
{
protected:
    // The culture is fixed to US English before the texts and advertisements load, so the captions
    // the tests compare are the English ones. The settings get their folder and config list here,
    // but they are loaded only in Open.
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        mRoot = MakeTempFolder(L"pnl");
        mSettings.SetFolder(mRoot);
        mSettings.SetConfigItemList(&mConfig.mItems);
        mCulture.DetectCulture(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
        LoadCultureTexts(mCulture, L"CultureText");
        LoadLinkAds(mCulture, mAds);
    }
    void TearDown() override
    {
        // The form is destroyed before the folder is removed, so nothing built on mRoot outlives
        // the tree it was given.
        mForm.reset();
        RemoveTree(mRoot);
    }

    std::wstring Data() const { return mRoot + L"\\Data"; }

    // A panel as the edge window makes it: collaborators first, then the first show.
    TMainForm& Open(int width = 1000, int height = 640)
    {
        // Settings are loaded again on every Open, so a Settings.ini written by a test before the
        // call, or a second Open after mForm.reset(), is read as it stands at that moment.
        mSettings.Load();
        mForm = std::make_unique<TMainForm>(mSettings, mConfig, mCulture, mAds, mRoot);
        // The hooks are set before AfterConstruction and Show, so the first show is counted, and
        // every popup and URL request lands in mPopups, mPopupPoints and mUrls.
        mForm->mOnShow = [this] { ++mShows; };
        mForm->mPopupMenuAt = [this](Forms::PopupMenu& menu, POINT p) {
            mPopups.push_back(&menu);
            mPopupPoints.push_back(p);
        };
        mForm->mOpenUrl = [this](const std::wstring& url) { mUrls.push_back(url); };
        mForm->mSiteAddress = mSiteAddress;
        mForm->AfterConstruction();
        mForm->SetBounds(0, 0, width, height);
        mForm->Show();
        // Pumps the queued window messages, so layout and the show handler have run before the
        // test looks at anything.
        PumpFor(50);
        return *mForm;
    }

    LinkGroupView* ViewAt(int index)
    {
        // at() throws for an index past the last group view, which fails the test instead of
        // reading out of range; the views stay owned by the form.
        return PanelTestAccess(*mForm).GroupViews().at(static_cast<std::size_t>(index)).get();
    }

    std::wstring mRoot;
    // A real site configured, so the items that open it show; empty: Settings.ini's.
    std::wstring mSiteAddress = L"https://pellora.app/";
    ConfigItems mConfig;
    // The settings get a fixed 1280 x 800 rectangle from this lambda, so every machine sees the
    // same numbers.
    UserSettings mSettings{[] { return RECT{0, 0, 1280, 800}; }};
    CultureManager mCulture;
    AdItemList mAds;
    std::unique_ptr<TMainForm> mForm;
    // Counts calls to the form's mOnShow hook; only the first show happens during Open.
    int mShows = 0;
    std::vector<Forms::PopupMenu*> mPopups;
    std::vector<POINT> mPopupPoints;
    std::vector<std::wstring> mUrls;
};
} // namespace

TEST_F(FormMainTest, FirstShowLoadsTheSixSeededGroupsWithTheirBackgrounds)
{
    // Set to 7 before Open to show that, with no background file on disk, the stored index is left
    // as it was.
    mConfig.mLastBackgroundImageIndex.mValue = 7;
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    EXPECT_EQ(mShows, 1);
    // These are ASSERTs, so the loop below never indexes past six.
    ASSERT_EQ(panel.Model().mGroups.size(), 6u);
    ASSERT_EQ(panel.GroupViews().size(), 6u);
    ASSERT_EQ(panel.View().mChildren.size(), 6u);
    // Each view must be the child at the same position and must point at the model group of the
    // same index, so the three lists stay parallel.
    for (int i = 0; i < 6; ++i) {
        LinkGroupView* view = ViewAt(i);
        EXPECT_EQ(panel.View().mChildren[static_cast<std::size_t>(i)], view);
        EXPECT_EQ(view->mModel, panel.Model().mGroups[static_cast<std::size_t>(i)].get());
        // The group's stored index passes through PanelRules::GroupBackgroundIndex before the
        // lookup, and the view is expected to share that artwork entry, compared by address.
        const int b = PanelRules::GroupBackgroundIndex(view->mModel->mSettings.BackgroundIndex);
        EXPECT_EQ(view->mBackground, &panel.Artwork().GroupBackground(b));
        EXPECT_FALSE(view->mIsBuffered);
        // Laid out: a real rectangle at the stored place.
        EXPECT_EQ(view->GetRect().left, view->mModel->mSettings.X);
        EXPECT_GT(view->GetRect().right, view->GetRect().left);
    }
    // No background file: the built-in gradient, and the stored index stays.
    EXPECT_TRUE(panel.Artwork().PanelBackgroundFile().empty());
    EXPECT_EQ(panel.View().mBackground, &panel.Artwork().PanelBackground());
    EXPECT_EQ(panel.Artwork().PanelBackground().Width(), 7);
    EXPECT_EQ(panel.Artwork().PanelBackground().Height(), 696);
    EXPECT_EQ(mConfig.mLastBackgroundImageIndex.mValue, 7);
    EXPECT_FALSE(panel.View().mIsBuffered);

    // Texts from the culture manager; the caption is gone, the sizing border stays.
    EXPECT_EQ(panel.DeleteGroupItem().Caption, L"Delete Group");
    EXPECT_EQ(panel.IconStyleLargeWithTextItem().Caption, L"Large With Text");
    EXPECT_EQ(panel.ProductNameLabel().Caption(), L"Pellora");
    EXPECT_EQ(panel.AddButton().Hint(), L"Add a new group");
    EXPECT_EQ(panel.View().mNoGroupText, L"Please click the \"+\" button to create a new group.");
    // WS_CAPTION combines two style bits, so a zero result means neither is set, while the thick
    // sizing frame is still present.
    const LONG style = ::GetWindowLongW(form.Handle(), GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_THICKFRAME, 0);
    // The first run is today: no advertisement yet.
    EXPECT_FALSE(panel.LinkLabel().Visible());
    // The advertisement menu holds every loaded ad even while the label is hidden.
    EXPECT_EQ(panel.AdMenu().Items().Count(), static_cast<int>(mAds.size()));
}

TEST_F(FormMainTest, BackgroundFilesAreTakenInTurnAcrossStarts)
{
    EnsureFolder(Data());
    for (const wchar_t* name : {L"Back.bmp", L"Back2.bmp", L"Back5.bmp"})
        WriteBmp(Data() + L"\\" + name, 4, 3, RGB(10, 200, 30));
    // Present but not a picture: passed over.
    std::ofstream((Data() + L"\\Back4.bmp").c_str()) << "not a bitmap";
    // Starting from 3, the next candidate is Back4.bmp. It is unreadable and is skipped, so
    // Back5.bmp is taken and 5 is stored. The next start finds no file above 5 and wraps to
    // Back.bmp, which is stored as 0, even though Back2.bmp also exists.
    mConfig.mLastBackgroundImageIndex.mValue = 3;
    Open();
    EXPECT_EQ(mConfig.mLastBackgroundImageIndex.mValue, 5);
    EXPECT_EQ(PanelTestAccess(*mForm).Artwork().PanelBackgroundFile(), Data() + L"\\Back5.bmp");
    EXPECT_EQ(PanelTestAccess(*mForm).Artwork().PanelBackground().Width(), 4);

    // The next start comes round to Back.bmp.
    mForm.reset();
    // mConfig keeps 5 in memory across the reset, so this second Open continues from there.
    Open();
    EXPECT_EQ(mConfig.mLastBackgroundImageIndex.mValue, 0);
    EXPECT_EQ(PanelTestAccess(*mForm).Artwork().PanelBackgroundFile(), Data() + L"\\Back.bmp");
}

TEST_F(FormMainTest, GroupMenuShowsTheChecksAfterStyleAndBackgroundChanges)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    LinkGroupView* view = ViewAt(0);
    LinkGroupSettings& settings = view->mModel->mSettings;
    // Changed in memory only, after the first show. The menu must read these values when it opens
    // rather than keep what it saw at show time.
    settings.IsLarge = true;
    settings.IsTitleVisible = false;
    settings.BackgroundIndex = 5;

    // Calls the view's hook directly, as a right-click would. The point is in client coordinates,
    // and the form is expected to convert it to screen coordinates before popping up.
    view->mOnGroupContextMenu(view, POINT{50, 60});
    ASSERT_EQ(mPopups.size(), 1u);
    EXPECT_EQ(mPopups[0], &panel.GroupMenu());
    EXPECT_EQ(panel.GroupMenuContext().mGroupView, view);
    const POINT screen = form.ClientToScreen(POINT{50, 60});
    EXPECT_EQ(mPopupPoints[0].x, screen.x);
    EXPECT_EQ(mPopupPoints[0].y, screen.y);
    EXPECT_TRUE(panel.IconStyleLargeItem().Checked);
    EXPECT_FALSE(panel.IconStyleSmallItem().Checked);

    // Small clears IsLarge, turns IsTitleVisible back on and writes the group's ini file at once.
    panel.IconStyleSmallItem().Click();
    EXPECT_FALSE(settings.IsLarge);
    EXPECT_TRUE(settings.IsTitleVisible);
    EXPECT_EQ(ReadIni(settings.mFilePath, L"IsLarge"), L"0");
    // Entry 2 of the background submenu stores index 2 and switches the view to the shared artwork
    // at 2.
    panel.BackgroundItems().Items(2).Click();
    EXPECT_EQ(settings.BackgroundIndex, 2);
    EXPECT_EQ(view->mBackground, &panel.Artwork().GroupBackground(2));

    // Opened again, the menu shows the new state.
    view->mOnGroupContextMenu(view, POINT{50, 60});
    EXPECT_FALSE(panel.IconStyleLargeItem().Checked);
    EXPECT_FALSE(panel.IconStyleLargeWithTextItem().Checked);
    EXPECT_TRUE(panel.IconStyleSmallItem().Checked);
    // Exactly one of the seven background entries is checked: the one matching the stored index.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(panel.BackgroundItems().Items(i).Checked, i == 2) << i;

    // One click from Small back to Large With Text.
    panel.IconStyleLargeWithTextItem().Click();
    EXPECT_TRUE(settings.IsLarge);
    EXPECT_TRUE(settings.IsTitleVisible);
    EXPECT_TRUE(panel.IconStyleLargeWithTextItem().Checked);

    // The checked style again changes and saves nothing.
    const std::wstring before = ReadFile(settings.mFilePath);
    settings.X += 8; // in memory only: a save would write it
    panel.IconStyleLargeWithTextItem().Click();
    EXPECT_EQ(ReadFile(settings.mFilePath), before);
}

TEST_F(FormMainTest, BackgroundMenuShowsSmallSwatchesOfTheGroupBackgrounds)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    // Top-row colours of the seven gradients, in menu order.
    const COLORREF tops[7] = {RGB(245, 255, 230), RGB(240, 234, 249), RGB(255, 229, 229), RGB(236, 236, 236),
                              RGB(225, 232, 245), RGB(228, 249, 255), RGB(255, 235, 218)};
    ASSERT_EQ(panel.BackgroundItems().Count(), 7);
    // A memory DC compatible with the screen lets GetPixel read each swatch once it is selected
    // in.
    HDC dc = ::CreateCompatibleDC(nullptr);
    for (int i = 0; i < 7; ++i) {
        const Forms::Bitmap* swatch = panel.BackgroundItems().Items(i).Bitmap;
        ASSERT_NE(swatch, nullptr) << i;
        // A full-size gradient would make each menu entry hundreds of pixels tall.
        EXPECT_EQ(swatch->Width(), 16) << i;
        EXPECT_EQ(swatch->Height(), 16) << i;
        // The previous object is put back after each read, because a GDI bitmap can be selected
        // into only one DC at a time and the menu keeps using these bitmaps.
        HGDIOBJ old = ::SelectObject(dc, swatch->Handle());
        ASSERT_NE(old, nullptr) << i;
        // (8, 0) is the middle of the swatch's top row, so it must match the first colour of that
        // gradient.
        EXPECT_EQ(::GetPixel(dc, 8, 0), tops[i]) << i;
        ::SelectObject(dc, old);
    }
    ::DeleteDC(dc);
}

TEST_F(FormMainTest, ThreeNewGroupsCascadeBy20Pixels)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    for (int i = 0; i < 3; ++i)
        panel.AddButton().OnClick(panel.AddButton());
    ASSERT_EQ(panel.GroupViews().size(), 9u);
    ASSERT_EQ(panel.Model().mGroups.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        LinkGroupView* view = ViewAt(6 + i);
        // The new groups land at 20, 40 and 60 on both axes, and the cascade point then stands one
        // step further, at 80.
        const int offset = 20 * (i + 1);
        EXPECT_EQ(view->GetRect().left, offset);
        EXPECT_EQ(view->GetRect().top, offset);
        // Only the last new view is the last child, so each new group is appended after the
        // earlier ones.
        EXPECT_EQ(panel.View().mChildren.back() == view, i == 2);
        // The place is kept for the next start.
        EXPECT_EQ(ReadIni(view->mModel->mSettings.mFilePath, L"X"), std::to_wstring(offset));
    }
    EXPECT_EQ(panel.Cascade().x, 80);
    EXPECT_EQ(panel.Cascade().y, 80);
}

TEST_F(FormMainTest, LinkMenuDisablesOpenFileLocationForAMissingTarget)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    LinkGroupView* view = ViewAt(0);
    const std::wstring kept = mRoot + L"\\kept.txt";
    const std::wstring gone = mRoot + L"\\gone.txt";
    std::ofstream(kept.c_str()) << "x";
    std::ofstream(gone.c_str()) << "x";
    ASSERT_TRUE(MakeLink(mRoot + L"\\Kept.lnk", kept));
    ASSERT_TRUE(MakeLink(mRoot + L"\\Gone.lnk", gone));
    // The second argument gives the position, so Kept is link 0 and Gone is link 1; the later
    // checks index them that way.
    ASSERT_TRUE(view->mModel->ImportLinkFile(mRoot + L"\\Kept.lnk", 0));
    ASSERT_TRUE(view->mModel->ImportLinkFile(mRoot + L"\\Gone.lnk", 1));
    ::DeleteFileW(gone.c_str());
    // The target is deleted after the import, so only Refresh lets the view see that the file is
    // missing.
    view->Refresh();

    view->mOnLinkItemContextMenu(view, 1, POINT{60, 70});
    EXPECT_EQ(mPopups.back(), &panel.LinkItemMenu());
    EXPECT_FALSE(panel.OpenFileLocationItem().Enabled);
    EXPECT_TRUE(panel.ShowToolTipItem().Enabled);
    EXPECT_TRUE(panel.PropertiesItem().Enabled);
    EXPECT_TRUE(panel.DeleteLinkItem().Enabled);
    EXPECT_EQ(panel.LinkItemMenuContext().mLinkIndex, std::optional<std::size_t>(1));
    // Tooltips are on for a freshly imported shortcut, so the click below switches this one off.
    EXPECT_TRUE(panel.ShowToolTipItem().Checked);

    view->mOnLinkItemContextMenu(view, 0, POINT{60, 70});
    EXPECT_TRUE(panel.OpenFileLocationItem().Enabled);

    // Switching the tooltip off is saved with the list.
    panel.ShowToolTipItem().Click();
    EXPECT_FALSE(view->mModel->mLinks[0]->mIsShowingToolTip);
    // A loose check: the saved list now holds a 0 somewhere.
    EXPECT_NE(ReadFile(view->mModel->ConfigFilePath()).find(L"0"), std::wstring::npos);

    // Delete Shortcut removes the entry and its file.
    const std::wstring file = view->mModel->mLinks[1]->GetPath();
    view->mOnLinkItemContextMenu(view, 1, POINT{60, 70});
    panel.DeleteLinkItem().Click();
    ASSERT_EQ(view->mModel->mLinks.size(), 1u);
    EXPECT_FALSE(FileExists(file));
}

TEST_F(FormMainTest, ShortcutMenuActsOnlyOnTheShortcutItWasOpenedFor)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    LinkGroupView* view = ViewAt(0);
    const std::wstring target = mRoot + L"\\target.txt";
    std::ofstream(target.c_str()) << "x";
    ASSERT_TRUE(MakeLink(mRoot + L"\\Target.lnk", target));
    ASSERT_TRUE(view->mModel->ImportLinkFile(mRoot + L"\\Target.lnk", 0));
    view->Refresh();
    const std::wstring config = ReadFile(view->mModel->ConfigFilePath());

    // A menu opened beyond the list (or before it) names no shortcut: nothing is enabled
    // that needs one, and no command touches the group.
    for (int index : {1, 7, -1}) {
        // Index 1 is one past the only shortcut, 7 is far past it, and -1 is before it. Each keeps
        // the group view and point but has nothing to check, so the two clicks below must leave
        // the list and its file as they were.
        view->mOnLinkItemContextMenu(view, index, POINT{60, 70});
        EXPECT_EQ(panel.LinkItemMenuContext().mGroupView, view) << index;
        EXPECT_EQ(panel.LinkItemMenuContext().mPoint.x, 60) << index;
        EXPECT_EQ(panel.LinkItemMenuContext().mPoint.y, 70) << index;
        EXPECT_FALSE(panel.OpenFileLocationItem().Enabled) << index;
        EXPECT_FALSE(panel.ShowToolTipItem().Checked) << index;
        panel.ShowToolTipItem().Click();
        panel.DeleteLinkItem().Click();
        ASSERT_EQ(view->mModel->mLinks.size(), 1u) << index;
        EXPECT_TRUE(view->mModel->mLinks[0]->mIsShowingToolTip) << index;
        EXPECT_EQ(ReadFile(view->mModel->ConfigFilePath()), config) << index;
    }

    // The group of an open shortcut menu is deleted through its group menu: the shortcut
    // menu forgets it, and its commands reach no other group.
    view->mOnLinkItemContextMenu(view, 0, POINT{60, 70});
    EXPECT_TRUE(panel.OpenFileLocationItem().Enabled);
    // The group menu is opened on the same view that owns the open shortcut menu, so deleting the
    // group must clear both contexts.
    view->mOnGroupContextMenu(view, POINT{60, 70});
    panel.DeleteGroupItem().Click();
    EXPECT_EQ(panel.LinkItemMenuContext().mGroupView, nullptr);
    EXPECT_FALSE(panel.LinkItemMenuContext().mLinkIndex.has_value());
    const std::size_t groups = panel.GroupViews().size();
    panel.DeleteLinkItem().Click();
    panel.ShowToolTipItem().Click();
    EXPECT_EQ(panel.GroupViews().size(), groups);

    // A shortcut menu of another group is kept when a group is deleted.
    LinkGroupView* other = ViewAt(1);
    LinkGroupView* third = ViewAt(2);
    other->mOnLinkItemContextMenu(other, 0, POINT{5, 6});
    third->mOnGroupContextMenu(third, POINT{7, 8});
    panel.DeleteGroupItem().Click();
    EXPECT_EQ(panel.LinkItemMenuContext().mGroupView, other);
    EXPECT_EQ(panel.GroupMenuContext().mGroupView, nullptr);
}

TEST_F(FormMainTest, DeleteGroupRemovesTheViewTheListEntryAndTheFolder)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    LinkGroupView* view = ViewAt(2);
    // The path is copied first, because the model that owns mPath goes away with the group.
    const std::wstring folder = view->mModel->mPath;
    ASSERT_TRUE(FileExists(folder));
    view->mOnGroupContextMenu(view, POINT{10, 10});
    panel.DeleteGroupItem().Click();
    EXPECT_EQ(panel.GroupViews().size(), 5u);
    EXPECT_EQ(panel.View().mChildren.size(), 5u);
    EXPECT_EQ(panel.Model().mGroups.size(), 5u);
    EXPECT_FALSE(FileExists(folder));
    EXPECT_EQ(panel.GroupMenuContext().mGroupView, nullptr);
    // A stale menu does nothing.
    panel.DeleteGroupItem().Click();
    EXPECT_EQ(panel.GroupViews().size(), 5u);
}

TEST_F(FormMainTest, AdvertisementLabelMenuAndProductPage)
{
    WriteText(mRoot + L"\\Settings.ini", L"[App]\r\nSiteAddress=https://www.pellora.app/\r\n");
    mSiteAddress.clear();
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    // The list has 14 entries, which the modulo check below relies on.
    ASSERT_EQ(mAds.size(), 14u);
    EXPECT_EQ(panel.LinkLabel().Caption(), L"Get More Apps ...");
    EXPECT_EQ(panel.LinkLabel().Tag, 0);

    // 40000 % 14 is 2, so ad 2's text and tooltip show and the label's Tag holds 2.
    form.SelectLinkAd(40000);
    EXPECT_EQ(panel.LinkLabel().Tag, 40000 % 14);
    EXPECT_EQ(panel.LinkLabel().Caption(), mAds[2].Text);
    EXPECT_EQ(panel.LinkLabel().Hint(), mAds[2].Tooltip);

    // The label opens ad 2's page, with the program version appended after the fixed prefix.
    panel.LinkLabel().OnClick(panel.LinkLabel());
    ASSERT_EQ(mUrls.size(), 1u);
    const std::wstring prefix = L"https://www.pellora.app/Pellora/More.php?id=antispyware&v=";
    EXPECT_EQ(mUrls[0].substr(0, prefix.size()), prefix);
    EXPECT_EQ(mUrls[0].substr(prefix.size()), ProgramVersionText());

    // Menu entry 0 opens the first ad's page, whose id differs from the label's ad.
    panel.AdMenu().Items().Items(0).Click();
    ASSERT_EQ(mUrls.size(), 2u);
    EXPECT_NE(mUrls[1].find(L"/Pellora/More.php?id=apps&v="), std::wstring::npos);

    panel.AdMenuButton().OnClick(panel.AdMenuButton());
    EXPECT_EQ(mPopups.back(), &panel.AdMenu());
    // The menu pops up at the button's top-right corner, converted from client to screen
    // coordinates.
    const RECT b = panel.AdMenuButton().BoundsRect();
    const POINT corner = form.ClientToScreen(POINT{b.right, b.top});
    EXPECT_EQ(mPopupPoints.back().x, corner.x);
    EXPECT_EQ(mPopupPoints.back().y, corner.y);

    panel.ProductNameLabel().OnClick(panel.ProductNameLabel());
    EXPECT_EQ(mUrls.back(), L"https://www.pellora.app/Pellora/");
}

TEST_F(FormMainTest, ItemsThatOpenTheSiteShowOnlyForARealSite)
{
    struct Case
    {
        const wchar_t* setting;
        bool shown;
    };
    // Only the last case counts as a real site; an empty setting, the example-domain address and a
    // local program path all hide the items that open the site.
    const Case cases[] = {
        {L"", false}, // the build's placeholder
        {L"SiteAddress=https://pellora.example.org/\r\n", false},
        {L"SiteAddress=C:\\Windows\\notepad.exe\r\n", false},
        {L"SiteAddress=https://pellora.app/\r\n", true},
    };
    for (const Case& c : cases) {
        // From the day after the first run, when the link label would show an advertisement.
        WriteText(mRoot + L"\\Settings.ini",
                  L"[App]\r\nFirstRunDate=" + std::to_wstring(TodayDaySerial() - 1) + L"\r\n" + c.setting);
        mSiteAddress.clear();
        mUrls.clear();
        mPopups.clear();
        TMainForm& form = Open();
        const PanelTestAccess panel(form);
        // The setting is printed through gtest, so a failure names its case with the escapes
        // shown.
        const std::string label = testing::PrintToString(std::wstring(c.setting));
        EXPECT_EQ(panel.ProductNameLabel().Visible(), c.shown) << label;
        EXPECT_EQ(panel.AdMenuButton().Visible(), c.shown) << label;
        EXPECT_EQ(panel.LinkLabel().Visible(), c.shown) << label;
        EXPECT_EQ(panel.AdMenu().Items().Count(), c.shown ? static_cast<int>(mAds.size()) : 0) << label;
        // The band's own buttons stay.
        EXPECT_TRUE(panel.StickButton().Visible()) << label;
        EXPECT_TRUE(panel.AddButton().Visible()) << label;

        // Showing an advertisement does not bring the label back, and no command opens a page.
        form.SelectLinkAd(1);
        EXPECT_EQ(panel.LinkLabel().Visible(), c.shown) << label;
        panel.ProductNameLabel().OnClick(panel.ProductNameLabel());
        panel.LinkLabel().OnClick(panel.LinkLabel());
        panel.AdMenuButton().OnClick(panel.AdMenuButton());
        // With a real site, the product label and the link label each open one URL and the ad
        // button pops up one menu; without one, all three do nothing.
        EXPECT_EQ(mUrls.size(), c.shown ? 2u : 0u) << label;
        EXPECT_EQ(mPopups.size(), c.shown ? 1u : 0u) << label;
        // Reset at the end of each pass, so the next Open builds a new form from the next
        // Settings.ini.
        mForm.reset();
    }
}

TEST_F(FormMainTest, EmptyAdvertisementListIsGuarded)
{
    mAds.clear();
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    EXPECT_EQ(panel.AdMenu().Items().Count(), 0);
    // With an empty list, SelectLinkAd(5) must not index into it; the label keeps its default
    // caption, and clicking it opens nothing.
    form.SelectLinkAd(5);
    EXPECT_EQ(panel.LinkLabel().Caption(), L"Get More Apps ...");
    panel.LinkLabel().OnClick(panel.LinkLabel());
    EXPECT_TRUE(mUrls.empty());
    // The product page does not need the list.
    panel.ProductNameLabel().OnClick(panel.ProductNameLabel());
    ASSERT_EQ(mUrls.size(), 1u);
    EXPECT_EQ(mUrls[0], std::wstring(L"https://pellora.app/Pellora/"));
}

TEST_F(FormMainTest, LinkLabelShowsFromTheDayAfterTheFirstRun)
{
    WriteText(mRoot + L"\\Settings.ini",
              L"[App]\r\nFirstRunDate=" + std::to_wstring(TodayDaySerial() - 1) + L"\r\n");
    Open();
    // Yesterday's day serial survives Load and is read back unchanged.
    ASSERT_EQ(mSettings.GetFirstRunDate(), TodayDaySerial() - 1);
    EXPECT_TRUE(PanelTestAccess(*mForm).LinkLabel().Visible());
}

TEST_F(FormMainTest, StickExitAndOptionsReachTheirCallbacksOnlyWhenSet)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    // Unset callbacks are simply not called.
    panel.StickButton().OnClick(panel.StickButton());
    panel.ExitItem().Click();
    panel.OptionsItem().Click();

    std::vector<bool> sticks;
    int exits = 0;
    std::vector<bool> dialogs;
    form.mOnStickChanged = [&sticks](bool stick) { sticks.push_back(stick); };
    form.mOnRequestExitApplication = [&exits] { ++exits; };
    form.mShowOptionsDialog = [&dialogs](bool about) { dialogs.push_back(about); };
    // The button is toggled first, so the click reports its new state whatever it started as.
    panel.StickButton().SetDown(!panel.StickButton().Down());
    panel.StickButton().OnClick(panel.StickButton());
    panel.ExitItem().Click();
    panel.OptionsItem().Click();
    panel.AboutItem().Click();
    EXPECT_EQ(sticks, std::vector<bool>{panel.StickButton().Down()});
    EXPECT_EQ(exits, 1);
    // Options and About reach the same dialog callback, with false and true respectively.
    EXPECT_EQ(dialogs, (std::vector<bool>{false, true}));
}

TEST_F(FormMainTest, ClickWithinOnePixelOfThePressAsksToHide)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    HideListener listener;
    // Subscribes the listener's member function through delegate2, so each hide request increments
    // its count.
    form.mRequestToHide.Subscribe(Orvel::Lang::delegate2<HideListener, HideListener, void*, void*>(
        &listener, &HideListener::OnRequestToHide));
    struct Case
    {
        int dx;
        int dy;
        int hides;
    };
    // Over empty panel space (right of every group): no shortcut is launched.
    const POINT press{form.ClientWidth() - 40, form.ClientHeight() - 40};
    // A move of 0 or 1 pixel on each axis counts as a click and asks to hide once; 2 pixels on
    // either axis does not.
    for (Case c : {Case{0, 0, 1}, Case{1, -1, 1}, Case{2, 0, 0}, Case{0, 2, 0}}) {
        listener.count = 0;
        const POINT release{press.x + c.dx, press.y + c.dy};
        const POINT screen = form.ClientToScreen(release);
        ::SetCursorPos(screen.x, screen.y);
        form.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        form.Perform(WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
        EXPECT_EQ(listener.count, c.hides) << c.dx << "," << c.dy;
        EXPECT_FALSE(panel.IsPressed());
        // After every release the pressed state is cleared and the stored mouse-down point has
        // moved to the release point, so one case does not carry into the next.
        EXPECT_EQ(panel.MouseDown().x, release.x);
    }
}

TEST_F(FormMainTest, DecorateRectDrawsTheReflectionOnlyWhenEnabled)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    const RECT r{40, 40, 140, 100};
    for (bool enabled : {false, true}) {
        // Set on the form's real settings after Open, so DecorateRect reads the flag on each call.
        mSettings.SetDrawingReflectionEnabled(enabled);
        // A fresh surface on each pass, black where nothing is drawn, so the reflection from the
        // enabled pass cannot leak into the disabled one.
        DibSurface surface(200, 200);
        {
            Forms::Canvas canvas(surface.Dc());
            RECT rect = r;
            // The canvas is destroyed at the end of the block, before any pixel is read.
            form.DecorateRect(&canvas, rect);
        }
        // Inside: filled with the canvas brush (white); the pen draws no outline.
        EXPECT_EQ(surface.Pixel(90, 70), RGB(255, 255, 255));
        EXPECT_EQ(surface.Pixel(40 + 10, 40), RGB(255, 255, 255));
        // Below the bottom edge, inside the reflection's strip.
        const COLORREF below = surface.Pixel(90, 110);
        // y 110 is 10 pixels below the bottom edge at 100. With the reflection its red is above
        // 10; without it the surface stays black.
        if (enabled)
            EXPECT_GT(GetRValue(below), 10) << enabled;
        else
            EXPECT_EQ(below, RGB(0, 0, 0));
        // Far outside: untouched either way.
        EXPECT_EQ(surface.Pixel(190, 190), RGB(0, 0, 0));
    }
}

TEST_F(FormMainTest, PaintDarkensTheTopBand)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    DibSurface surface(form.ClientWidth(), form.ClientHeight());
    // WM_PRINTCLIENT renders the client area into the test's DC instead of the screen, so the
    // pixels can be read back.
    form.Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.Dc()), PRF_CLIENT);
    const int x = form.ClientWidth() - 5;
    const int inBand = GetRValue(surface.Pixel(x, 14));
    const int belowBand = GetRValue(surface.Pixel(x, 40));
    // The dark gradient starts at 64; the band lets 60 % through.
    EXPECT_NEAR(belowBand, 65, 4);
    // 64 * 60 / 100 is 38 in integer arithmetic; both checks allow 4 either side.
    EXPECT_NEAR(inBand, 64 * 60 / 100, 4);
    // The band ends between rows 27 and 28: row 27 is darker than the row just below it.
    EXPECT_LT(GetRValue(surface.Pixel(x, 27)), GetRValue(surface.Pixel(x, 28)));
}

TEST_F(FormMainTest, ShellDropOnAGroupAddsTheShortcutToItsFolderAndList)
{
    TMainForm& form = Open();
    const PanelTestAccess panel(form);
    LinkGroupView* view = ViewAt(4);
    const std::wstring target = mRoot + L"\\Notes.txt";
    std::ofstream(target.c_str()) << "notes";
    FileDropData data({target});

    const RECT content = view->GetContentRect();
    const POINT at = form.ClientToScreen(POINT{content.left + 30, content.top + 30});
    // Both copy and link are offered, and the drop is expected to settle on link alone.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    // Runs the drop target through DragEnter, DragOver and Drop with screen coordinates, the order
    // the shell uses. The drag state is active in between and inactive afterwards.
    ASSERT_EQ(panel.DropTarget().DragEnter(&data, MK_LBUTTON, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_TRUE(panel.DragDrop().IsActive());
    panel.DropTarget().DragOver(MK_LBUTTON, POINTL{at.x, at.y}, &effect);
    ASSERT_EQ(panel.DropTarget().Drop(&data, 0, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_FALSE(panel.DragDrop().IsActive());

    ASSERT_EQ(view->mModel->mLinks.size(), 1u);
    const std::wstring link = view->mModel->mLinks[0]->GetPath();
    EXPECT_TRUE(FileExists(link));
    // The new shortcut lies under the group's folder, and its file name appears in the group's
    // list file.
    EXPECT_EQ(link.substr(0, view->mModel->mPath.size()), view->mModel->mPath);
    EXPECT_NE(ReadFile(view->mModel->ConfigFilePath()).find(link.substr(link.find_last_of(L'\\') + 1)),
              std::wstring::npos);
    // The temporary link is gone; the group keeps its own copy.
    EXPECT_FALSE(FileExists(panel.DropTarget().mLastLinkPath));
}
