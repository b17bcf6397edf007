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

#include <gtest/gtest.h>

#include <windows.h>

#include <boost/function.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace PanelTest;

namespace {
class HideListener
{
public:
    void OnRequestToHide(void*, void*) { ++count; }
    int count = 0;
};

class FormMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        TMainForm::mIsPressed = false;
        TMainForm::mIsDragging = false;
        mRoot = MakeTempFolder(L"pnl");
        mSettings.SetFolder(mRoot);
        mSettings.SetConfigItemList(&mConfig.mItems);
        mCulture.DetectCulture(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
        LoadCultureTexts(mCulture, L"CultureText");
        LoadLinkAds(mCulture, mAds);
    }
    void TearDown() override
    {
        mForm.reset();
        RemoveTree(mRoot);
    }

    std::wstring Data() const { return mRoot + L"\\Data"; }

    // A panel as the edge window makes it: collaborators first, then the first show.
    TMainForm& Open(int width = 1000, int height = 640)
    {
        mSettings.Load();
        mForm = std::make_unique<TMainForm>(mSettings, mConfig, mCulture, mAds, mRoot);
        mForm->mOnShow = [this] { ++mShows; };
        mForm->mPopupMenuAt = [this](Forms::PopupMenu& menu, POINT p) {
            mPopups.push_back(&menu);
            mPopupPoints.push_back(p);
        };
        mForm->mOpenUrl = [this](const std::wstring& url) { mUrls.push_back(url); };
        mForm->AfterConstruction();
        mForm->SetBounds(0, 0, width, height);
        mForm->Show();
        PumpFor(50);
        return *mForm;
    }

    LinkGroupView* ViewAt(int index) { return mForm->mGroupViews.at(static_cast<std::size_t>(index)).get(); }

    std::wstring mRoot;
    ConfigItems mConfig;
    UserSettings mSettings{[] { return RECT{0, 0, 1280, 800}; }};
    CultureManager mCulture;
    AdItemList mAds;
    std::unique_ptr<TMainForm> mForm;
    int mShows = 0;
    std::vector<Forms::PopupMenu*> mPopups;
    std::vector<POINT> mPopupPoints;
    std::vector<std::wstring> mUrls;
};
} // namespace

TEST_F(FormMainTest, FirstShowLoadsTheSixSeededGroupsWithTheirBackgrounds)
{
    mConfig.mLastBackgroundImageIndex.mValue = 7;
    TMainForm& form = Open();
    EXPECT_EQ(mShows, 1);
    ASSERT_EQ(form.mModel.mGroups.size(), 6u);
    ASSERT_EQ(form.mGroupViews.size(), 6u);
    ASSERT_EQ(form.mView.mChildren.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        LinkGroupView* view = ViewAt(i);
        EXPECT_EQ(form.mView.mChildren[static_cast<std::size_t>(i)], view);
        EXPECT_EQ(view->mModel, form.mModel.mGroups[static_cast<std::size_t>(i)].get());
        const int b = PanelRules::GroupBackgroundIndex(view->mModel->mSettings.BackgroundIndex);
        EXPECT_EQ(view->mBackground, &form.mBackgroundBitmaps[static_cast<std::size_t>(b)]);
        EXPECT_FALSE(view->mIsBuffered);
        // Laid out: a real rectangle at the stored place.
        EXPECT_EQ(view->GetRect().left, view->mModel->mSettings.X);
        EXPECT_GT(view->GetRect().right, view->GetRect().left);
    }
    // No background file: the built-in gradient, and the stored index stays.
    EXPECT_TRUE(form.mBackgroundFile.empty());
    EXPECT_EQ(form.mView.mBackground, &form.mBackgroundBitmap);
    EXPECT_EQ(form.mBackgroundBitmap.Width(), 7);
    EXPECT_EQ(form.mBackgroundBitmap.Height(), 696);
    EXPECT_EQ(mConfig.mLastBackgroundImageIndex.mValue, 7);
    EXPECT_FALSE(form.mView.mIsBuffered);

    // Texts from the culture manager; the caption is gone, the sizing border stays.
    EXPECT_EQ(form.mMenuItemDeleteGroup->Caption, L"Delete Group");
    EXPECT_EQ(form.mMenuItemIconStyleLargeWithText->Caption, L"Large With Text");
    EXPECT_EQ(form.mLbProductName.Caption(), L"Pellora");
    EXPECT_EQ(form.mBtnAdd.Hint(), L"Add a new group");
    EXPECT_EQ(form.mView.mNoGroupText, L"Please click the \"+\" button to create a new group.");
    const LONG style = ::GetWindowLongW(form.Handle(), GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_THICKFRAME, 0);
    // The first run is today: no advertisement yet.
    EXPECT_FALSE(form.mLbLink.Visible());
    EXPECT_EQ(form.mPopupMenuAd.Items().Count(), static_cast<int>(mAds.size()));
}

TEST_F(FormMainTest, BackgroundFilesAreTakenInTurnAcrossStarts)
{
    EnsureFolder(Data());
    for (const wchar_t* name : {L"Back.bmp", L"Back2.bmp", L"Back5.bmp"})
        WriteBmp(Data() + L"\\" + name, 4, 3, RGB(10, 200, 30));
    // Present but not a picture: passed over.
    std::ofstream((Data() + L"\\Back4.bmp").c_str()) << "not a bitmap";
    mConfig.mLastBackgroundImageIndex.mValue = 3;
    Open();
    EXPECT_EQ(mConfig.mLastBackgroundImageIndex.mValue, 5);
    EXPECT_EQ(mForm->mBackgroundFile, Data() + L"\\Back5.bmp");
    EXPECT_EQ(mForm->mBackgroundBitmap.Width(), 4);

    // The next start comes round to Back.bmp.
    mForm.reset();
    Open();
    EXPECT_EQ(mConfig.mLastBackgroundImageIndex.mValue, 0);
    EXPECT_EQ(mForm->mBackgroundFile, Data() + L"\\Back.bmp");
}

TEST_F(FormMainTest, GroupMenuShowsTheChecksAfterStyleAndBackgroundChanges)
{
    TMainForm& form = Open();
    LinkGroupView* view = ViewAt(0);
    LinkGroupSettings& settings = view->mModel->mSettings;
    settings.IsLarge = true;
    settings.IsTitleVisible = false;
    settings.BackgroundIndex = 5;

    form.OnGroupContextMenu(view, POINT{50, 60});
    ASSERT_EQ(mPopups.size(), 1u);
    EXPECT_EQ(mPopups[0], &form.mPopupMenuLinkGroup);
    EXPECT_EQ(form.mPopupMenuLinkGroup.Tag, reinterpret_cast<std::intptr_t>(view));
    const POINT screen = form.ClientToScreen(POINT{50, 60});
    EXPECT_EQ(mPopupPoints[0].x, screen.x);
    EXPECT_EQ(mPopupPoints[0].y, screen.y);
    EXPECT_TRUE(form.mMenuItemIconStyleLarge->Checked);
    EXPECT_FALSE(form.mMenuItemIconStyleSmall->Checked);

    form.mMenuItemIconStyleSmall->Click();
    EXPECT_FALSE(settings.IsLarge);
    EXPECT_TRUE(settings.IsTitleVisible);
    EXPECT_EQ(ReadIni(settings.mFilePath, L"IsLarge"), L"0");
    form.mMenuItemGroupBackground->Items(2).Click();
    EXPECT_EQ(settings.BackgroundIndex, 2);
    EXPECT_EQ(view->mBackground, &form.mBackgroundBitmaps[2]);

    // Opened again, the menu shows the new state.
    form.OnGroupContextMenu(view, POINT{50, 60});
    EXPECT_FALSE(form.mMenuItemIconStyleLarge->Checked);
    EXPECT_FALSE(form.mMenuItemIconStyleLargeWithText->Checked);
    EXPECT_TRUE(form.mMenuItemIconStyleSmall->Checked);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(form.mMenuItemGroupBackground->Items(i).Checked, i == 2) << i;

    // One click from Small back to Large With Text.
    form.mMenuItemIconStyleLargeWithText->Click();
    EXPECT_TRUE(settings.IsLarge);
    EXPECT_TRUE(settings.IsTitleVisible);
    EXPECT_TRUE(form.mMenuItemIconStyleLargeWithText->Checked);

    // The checked style again changes and saves nothing.
    const std::wstring before = ReadFile(settings.mFilePath);
    settings.X += 8; // in memory only: a save would write it
    form.mMenuItemIconStyleLargeWithText->Click();
    EXPECT_EQ(ReadFile(settings.mFilePath), before);
}

TEST_F(FormMainTest, BackgroundMenuShowsSmallSwatchesOfTheGroupBackgrounds)
{
    TMainForm& form = Open();
    // Top-row colours of the seven gradients, in menu order.
    const COLORREF tops[7] = {RGB(245, 255, 230), RGB(240, 234, 249), RGB(255, 229, 229), RGB(236, 236, 236),
                              RGB(225, 232, 245), RGB(228, 249, 255), RGB(255, 235, 218)};
    ASSERT_EQ(form.mMenuItemGroupBackground->Count(), 7);
    HDC dc = ::CreateCompatibleDC(nullptr);
    for (int i = 0; i < 7; ++i) {
        const Forms::Bitmap* swatch = form.mMenuItemGroupBackground->Items(i).Bitmap;
        ASSERT_NE(swatch, nullptr) << i;
        // A full-size gradient would make each menu entry hundreds of pixels tall.
        EXPECT_EQ(swatch->Width(), 16) << i;
        EXPECT_EQ(swatch->Height(), 16) << i;
        HGDIOBJ old = ::SelectObject(dc, swatch->Handle());
        ASSERT_NE(old, nullptr) << i;
        EXPECT_EQ(::GetPixel(dc, 8, 0), tops[i]) << i;
        ::SelectObject(dc, old);
    }
    ::DeleteDC(dc);
}

TEST_F(FormMainTest, ThreeNewGroupsCascadeBy20Pixels)
{
    TMainForm& form = Open();
    for (int i = 0; i < 3; ++i)
        form.mBtnAdd.OnClick(form.mBtnAdd);
    ASSERT_EQ(form.mGroupViews.size(), 9u);
    ASSERT_EQ(form.mModel.mGroups.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        LinkGroupView* view = ViewAt(6 + i);
        const int offset = 20 * (i + 1);
        EXPECT_EQ(view->GetRect().left, offset);
        EXPECT_EQ(view->GetRect().top, offset);
        EXPECT_EQ(form.mView.mChildren.back() == view, i == 2);
        // The place is kept for the next start.
        EXPECT_EQ(ReadIni(view->mModel->mSettings.mFilePath, L"X"), std::to_wstring(offset));
    }
    EXPECT_EQ(form.mCascadeX, 80);
    EXPECT_EQ(form.mCascadeY, 80);
}

TEST_F(FormMainTest, LinkMenuDisablesOpenFileLocationForAMissingTarget)
{
    TMainForm& form = Open();
    LinkGroupView* view = ViewAt(0);
    const std::wstring kept = mRoot + L"\\kept.txt";
    const std::wstring gone = mRoot + L"\\gone.txt";
    std::ofstream(kept.c_str()) << "x";
    std::ofstream(gone.c_str()) << "x";
    ASSERT_TRUE(MakeLink(mRoot + L"\\Kept.lnk", kept));
    ASSERT_TRUE(MakeLink(mRoot + L"\\Gone.lnk", gone));
    ASSERT_TRUE(view->mModel->ImportLinkFile(mRoot + L"\\Kept.lnk", 0));
    ASSERT_TRUE(view->mModel->ImportLinkFile(mRoot + L"\\Gone.lnk", 1));
    ::DeleteFileW(gone.c_str());
    view->Refresh();

    form.OnLinkItemContextMenu(view, 1, POINT{60, 70});
    EXPECT_EQ(mPopups.back(), &form.mPopupMenuLinkItem);
    EXPECT_FALSE(form.mMenuItemOpenFileLocation->Enabled);
    EXPECT_TRUE(form.mMenuItemShowToolTip->Enabled);
    EXPECT_TRUE(form.mMenuItemLinkItemOpenProperties->Enabled);
    EXPECT_TRUE(form.mMenuItemDeleteLinkItem->Enabled);
    EXPECT_EQ(form.mMenuItemDeleteLinkItem->Tag, 1);
    EXPECT_TRUE(form.mMenuItemShowToolTip->Checked);

    form.OnLinkItemContextMenu(view, 0, POINT{60, 70});
    EXPECT_TRUE(form.mMenuItemOpenFileLocation->Enabled);

    // Switching the tooltip off is saved with the list.
    form.mMenuItemShowToolTip->Click();
    EXPECT_FALSE(view->mModel->mLinks[0]->mIsShowingToolTip);
    EXPECT_NE(ReadFile(view->mModel->ConfigFilePath()).find(L"0"), std::wstring::npos);

    // Delete Shortcut removes the entry and its file.
    const std::wstring file = view->mModel->mLinks[1]->GetPath();
    form.OnLinkItemContextMenu(view, 1, POINT{60, 70});
    form.mMenuItemDeleteLinkItem->Click();
    ASSERT_EQ(view->mModel->mLinks.size(), 1u);
    EXPECT_FALSE(FileExists(file));
}

TEST_F(FormMainTest, DeleteGroupRemovesTheViewTheListEntryAndTheFolder)
{
    TMainForm& form = Open();
    LinkGroupView* view = ViewAt(2);
    const std::wstring folder = view->mModel->mPath;
    ASSERT_TRUE(FileExists(folder));
    form.OnGroupContextMenu(view, POINT{10, 10});
    form.mMenuItemDeleteGroup->Click();
    EXPECT_EQ(form.mGroupViews.size(), 5u);
    EXPECT_EQ(form.mView.mChildren.size(), 5u);
    EXPECT_EQ(form.mModel.mGroups.size(), 5u);
    EXPECT_FALSE(FileExists(folder));
    EXPECT_EQ(form.mPopupMenuLinkGroup.Tag, 0);
    // A stale menu does nothing.
    form.mMenuItemDeleteGroup->Click();
    EXPECT_EQ(form.mGroupViews.size(), 5u);
}

TEST_F(FormMainTest, AdvertisementLabelMenuAndProductPage)
{
    WriteText(mRoot + L"\\Settings.ini", L"[App]\r\nSiteAddress=https://pellora.example.org/\r\n");
    TMainForm& form = Open();
    ASSERT_EQ(mAds.size(), 14u);
    EXPECT_EQ(form.mLbLink.Caption(), L"Get More Apps ...");
    EXPECT_EQ(form.mLbLink.Tag, 0);

    form.SelectLinkAd(40000);
    EXPECT_EQ(form.mLbLink.Tag, 40000 % 14);
    EXPECT_EQ(form.mLbLink.Caption(), mAds[2].Text);
    EXPECT_EQ(form.mLbLink.Hint(), mAds[2].Tooltip);

    form.mLbLink.OnClick(form.mLbLink);
    ASSERT_EQ(mUrls.size(), 1u);
    const std::wstring prefix = L"https://pellora.example.org/Pellora/More.php?id=antispyware&v=";
    EXPECT_EQ(mUrls[0].substr(0, prefix.size()), prefix);
    EXPECT_EQ(mUrls[0].substr(prefix.size()), ProgramVersionText());

    form.mPopupMenuAd.Items().Items(0).Click();
    ASSERT_EQ(mUrls.size(), 2u);
    EXPECT_NE(mUrls[1].find(L"/Pellora/More.php?id=apps&v="), std::wstring::npos);

    form.mBtnShowAdMenu.OnClick(form.mBtnShowAdMenu);
    EXPECT_EQ(mPopups.back(), &form.mPopupMenuAd);
    const RECT b = form.mBtnShowAdMenu.BoundsRect();
    const POINT corner = form.ClientToScreen(POINT{b.right, b.top});
    EXPECT_EQ(mPopupPoints.back().x, corner.x);
    EXPECT_EQ(mPopupPoints.back().y, corner.y);

    form.mLbProductName.OnClick(form.mLbProductName);
    EXPECT_EQ(mUrls.back(), L"https://pellora.example.org/Pellora/");
}

TEST_F(FormMainTest, EmptyAdvertisementListIsGuarded)
{
    mAds.clear();
    TMainForm& form = Open();
    EXPECT_EQ(form.mPopupMenuAd.Items().Count(), 0);
    form.SelectLinkAd(5);
    EXPECT_EQ(form.mLbLink.Caption(), L"Get More Apps ...");
    form.mLbLink.OnClick(form.mLbLink);
    EXPECT_TRUE(mUrls.empty());
    // The product page does not need the list.
    form.mLbProductName.OnClick(form.mLbProductName);
    ASSERT_EQ(mUrls.size(), 1u);
    EXPECT_EQ(mUrls[0], std::wstring(L"https://www.example.com/Pellora/"));
}

TEST_F(FormMainTest, LinkLabelShowsFromTheDayAfterTheFirstRun)
{
    WriteText(mRoot + L"\\Settings.ini",
              L"[App]\r\nFirstRunDate=" + std::to_wstring(TodayDaySerial() - 1) + L"\r\n");
    Open();
    ASSERT_EQ(mSettings.GetFirstRunDate(), TodayDaySerial() - 1);
    EXPECT_TRUE(mForm->mLbLink.Visible());
}

TEST_F(FormMainTest, StickExitAndOptionsReachTheirCallbacksOnlyWhenSet)
{
    TMainForm& form = Open();
    // Unset callbacks are simply not called.
    form.mBtnStick.OnClick(form.mBtnStick);
    form.mMenuItemExitApplication->Click();
    form.mMenuItemOptions->Click();

    std::vector<bool> sticks;
    int exits = 0;
    std::vector<bool> dialogs;
    form.mOnStickChanged = [&sticks](bool stick) { sticks.push_back(stick); };
    form.mOnRequestExitApplication = [&exits] { ++exits; };
    form.mShowOptionsDialog = [&dialogs](bool about) { dialogs.push_back(about); };
    form.mBtnStick.SetDown(!form.mBtnStick.Down());
    form.mBtnStick.OnClick(form.mBtnStick);
    form.mMenuItemExitApplication->Click();
    form.mMenuItemOptions->Click();
    form.mMenuItemAbout->Click();
    EXPECT_EQ(sticks, std::vector<bool>{form.mBtnStick.Down()});
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(dialogs, (std::vector<bool>{false, true}));
}

TEST_F(FormMainTest, ClickWithinOnePixelOfThePressAsksToHide)
{
    TMainForm& form = Open();
    HideListener listener;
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
    for (Case c : {Case{0, 0, 1}, Case{1, -1, 1}, Case{2, 0, 0}, Case{0, 2, 0}}) {
        listener.count = 0;
        const POINT release{press.x + c.dx, press.y + c.dy};
        const POINT screen = form.ClientToScreen(release);
        ::SetCursorPos(screen.x, screen.y);
        form.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        form.Perform(WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
        EXPECT_EQ(listener.count, c.hides) << c.dx << "," << c.dy;
        EXPECT_FALSE(TMainForm::mIsPressed);
        EXPECT_EQ(form.mMouseDownX, release.x);
    }
}

TEST_F(FormMainTest, DecorateRectDrawsTheReflectionOnlyWhenEnabled)
{
    TMainForm& form = Open();
    const RECT r{40, 40, 140, 100};
    for (bool enabled : {false, true}) {
        mSettings.SetDrawingReflectionEnabled(enabled);
        DibSurface surface(200, 200);
        {
            Forms::Canvas canvas(surface.Dc());
            RECT rect = r;
            form.DecorateRect(&canvas, rect);
        }
        // Inside: filled with the canvas brush (white); the pen draws no outline.
        EXPECT_EQ(surface.Pixel(90, 70), RGB(255, 255, 255));
        EXPECT_EQ(surface.Pixel(40 + 10, 40), RGB(255, 255, 255));
        // Below the bottom edge, inside the reflection's strip.
        const COLORREF below = surface.Pixel(90, 110);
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
    DibSurface surface(form.ClientWidth(), form.ClientHeight());
    form.Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.Dc()), PRF_CLIENT);
    const int x = form.ClientWidth() - 5;
    const int inBand = GetRValue(surface.Pixel(x, 14));
    const int belowBand = GetRValue(surface.Pixel(x, 40));
    // The dark gradient starts at 64; the band lets 60 % through.
    EXPECT_NEAR(belowBand, 65, 4);
    EXPECT_NEAR(inBand, 64 * 60 / 100, 4);
    EXPECT_LT(GetRValue(surface.Pixel(x, 27)), GetRValue(surface.Pixel(x, 28)));
}

TEST_F(FormMainTest, ShellDropOnAGroupAddsTheShortcutToItsFolderAndList)
{
    TMainForm& form = Open();
    LinkGroupView* view = ViewAt(4);
    const std::wstring target = mRoot + L"\\Notes.txt";
    std::ofstream(target.c_str()) << "notes";
    FileDropData data({target});

    const RECT content = view->GetContentRect();
    const POINT at = form.ClientToScreen(POINT{content.left + 30, content.top + 30});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    ASSERT_EQ(form.mDropTarget.DragEnter(&data, MK_LBUTTON, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_TRUE(form.mDragDropManager.IsActive());
    form.mDropTarget.DragOver(MK_LBUTTON, POINTL{at.x, at.y}, &effect);
    ASSERT_EQ(form.mDropTarget.Drop(&data, 0, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_FALSE(form.mDragDropManager.IsActive());

    ASSERT_EQ(view->mModel->mLinks.size(), 1u);
    const std::wstring link = view->mModel->mLinks[0]->GetPath();
    EXPECT_TRUE(FileExists(link));
    EXPECT_EQ(link.substr(0, view->mModel->mPath.size()), view->mModel->mPath);
    EXPECT_NE(ReadFile(view->mModel->ConfigFilePath()).find(link.substr(link.find_last_of(L'\\') + 1)),
              std::wstring::npos);
    // The temporary link is gone; the group keeps its own copy.
    EXPECT_FALSE(FileExists(form.mDropTarget.mLastLinkPath));
}
