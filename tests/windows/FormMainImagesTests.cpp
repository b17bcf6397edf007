// The panel window's pictures and painting with damaged input: background files that are
// cut short or lie about their sizes, shortcut files the shell cannot read, the captions'
// font and the cached background across resizes.

#include "windows/FormMain.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "model/ShortcutReader.h"
#include "toolkit/Log.h"
#include "views/GroupGeometry.h"
#include "views/LinkGroupView.h"
#include "windows/AdItem.h"

#include "PanelTestSupport.h"
#include "helpers/PanelTestAccess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace PanelTest;

namespace {
class StringAppender : public Orvel::Common::Logging::IAppender
{
public:
    std::wostream& GetStream() override { return mStream; }
    std::wostringstream mStream;
};

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::wstring& path, const std::string& bytes)
{
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

void Put32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The program beside this test whose only icon is one plain colour.
std::wstring IconProgram()
{
    wchar_t self[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    std::wstring folder(self);
    folder.resize(folder.find_last_of(L"\\/"));
    return folder + L"\\model_icon_program.exe";
}

constexpr COLORREF kProgramColour =
    RGB((PELLORA_TEST_ICON_COLOUR >> 16) & 0xFF, (PELLORA_TEST_ICON_COLOUR >> 8) & 0xFF,
        PELLORA_TEST_ICON_COLOUR & 0xFF);

// Pumps messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD ms)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms)
            return false;
        PumpFor(20);
    }
    return true;
}

class FormMainImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        mRoot = MakeTempFolder(L"pim");
        mSettings.SetFolder(mRoot);
        mSettings.SetConfigItemList(&mConfig.mItems);
        mCulture.DetectCulture(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
        mLogRegistration.emplace(mLog);
    }
    void TearDown() override
    {
        mForm.reset();
        mLogRegistration.reset();
        RemoveTree(mRoot);
    }

    std::wstring Data() const { return mRoot + L"\\Data"; }

    TMainForm& Open(int width = 1000, int height = 640)
    {
        mSettings.Load();
        mForm = std::make_unique<TMainForm>(mSettings, mConfig, mCulture, mAds, mRoot);
        mForm->mIconCacheFile = mRoot + L"\\IconCache.bin";
        mForm->mOnShow = [] {};
        mForm->mPopupMenuAt = [](Forms::PopupMenu&, POINT) {};
        mForm->mOpenUrl = [](const std::wstring&) {};
        mForm->AfterConstruction();
        mForm->SetBounds(0, 0, width, height);
        mForm->Show();
        PumpFor(50);
        return *mForm;
    }

    void Print(DibSurface& surface)
    {
        mForm->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.Dc()), PRF_CLIENT);
    }

    // The top group, switched to large icons with captions and given shortcuts to files
    // with these names.
    LinkGroupView* TopGroupWith(const std::vector<std::wstring>& names)
    {
        auto* view = dynamic_cast<LinkGroupView*>(PanelTestAccess(*mForm).View().mChildren.back());
        EXPECT_NE(view, nullptr);
        view->mModel->mSettings.IsLarge = true;
        view->mModel->mSettings.IsTitleVisible = true;
        for (const std::wstring& name : names) {
            const std::wstring target = mRoot + L"\\" + name + L".txt";
            WriteText(target, L"x");
            const std::wstring link = mRoot + L"\\" + name + L".lnk";
            EXPECT_TRUE(MakeLink(link, target));
            EXPECT_TRUE(view->mModel->ImportLinkFile(link, static_cast<int>(view->mModel->mLinks.size())));
        }
        view->LoadModel();
        view->SetRect(view->GetPreferredRect());
        view->LayoutContents();
        return view;
    }

    RECT CellOf(LinkGroupView* view, std::size_t i) const
    {
        return GroupGeometry::PaintCellRect(view->GetRect(), view->mItemRects[i],
                                            GroupGeometry::CellSize{view->mCellWidth, view->mCellHeight});
    }

    std::wstring mRoot;
    ConfigItems mConfig;
    UserSettings mSettings{[] { return RECT{0, 0, 1280, 800}; }};
    CultureManager mCulture;
    AdItemList mAds;
    std::unique_ptr<TMainForm> mForm;
    StringAppender mLog;
    std::optional<Orvel::Common::Logging::ScopedAppender> mLogRegistration;
};
} // namespace

TEST_F(FormMainImages, DamagedBackgroundsArePassedOverForTheNextOne)
{
    EnsureFolder(Data());
    WriteBmp(Data() + L"\\Back3.bmp", 4, 3, RGB(10, 200, 30));
    const std::string good = ReadAll(Data() + L"\\Back3.bmp");
    ASSERT_GT(good.size(), 54u);
    // Each damage has crashed or could crash a loader that trusts the headers.
    const std::vector<std::function<void(std::string&)>> damages = {
        [](std::string& b) { Put32(b, 10, 0x7FFFFF00); }, // pixels far past the end
        [](std::string& b) { b.resize(30); },             // header cut short
        [](std::string& b) { Put32(b, 22, 0x80000000); }, // most negative height
        [](std::string& b) {
            Put32(b, 18, 0x10000);
            Put32(b, 22, 0x10000);
        }, // pixel count overflows
    };
    const wchar_t* names[] = {L"Back1.bmp", L"Back2.bmp", L"Back4.bmp", L"Back5.bmp"};
    for (std::size_t i = 0; i < damages.size(); ++i) {
        std::string bad = good;
        damages[i](bad);
        WriteAll(Data() + L"\\" + names[i], bad);
    }
    WriteAll(Data() + L"\\Back.bmp", good.substr(0, 40));

    mConfig.mLastBackgroundImageIndex.mValue = 0;
    TMainForm& form = Open();
    EXPECT_EQ(mConfig.mLastBackgroundImageIndex.mValue, 3);
    EXPECT_EQ(PanelTestAccess(form).Artwork().PanelBackgroundFile(), Data() + L"\\Back3.bmp");
    EXPECT_EQ(PanelTestAccess(form).Artwork().PanelBackground().Width(), 4);
    const std::wstring log = mLog.mStream.str();
    for (const wchar_t* name : {L"Back1.bmp", L"Back2.bmp"})
        EXPECT_NE(log.find(std::wstring(L"Unreadable background: ") + Data() + L"\\" + name),
                  std::wstring::npos)
            << name;

    // Only damaged ones left: the built-in gradient, and the stored index stays.
    mForm.reset();
    ASSERT_TRUE(::DeleteFileW((Data() + L"\\Back3.bmp").c_str()));
    Open();
    EXPECT_TRUE(PanelTestAccess(*mForm).Artwork().PanelBackgroundFile().empty());
    EXPECT_EQ(PanelTestAccess(*mForm).Artwork().PanelBackground().Width(), 7);
    EXPECT_EQ(PanelTestAccess(*mForm).Artwork().PanelBackground().Height(), 696);
    EXPECT_EQ(mConfig.mLastBackgroundImageIndex.mValue, 3);
}

TEST_F(FormMainImages, CaptionsAreDrawnInThePanelsFont)
{
    TMainForm& form = Open();
    const std::wstring name = L"Wide gy";
    LinkGroupView* view = TopGroupWith({name});
    DibSurface surface(form.ClientWidth(), form.ClientHeight());
    Print(surface);

    const RECT cell = CellOf(view, view->mModel->mLinks.size() - 1);
    const RECT caption =
        GroupGeometry::CaptionRect(GroupGeometry::IconStyle::LargeWithText, cell,
                                   GroupGeometry::CellSize{view->mCellWidth, view->mCellHeight});
    // The group background is a vertical gradient: a pixel unlike the first of its row
    // is ink.
    int left = caption.right, right = caption.left - 1, top = caption.bottom, bottom = caption.top - 1;
    for (int y = caption.top; y < caption.bottom && y < surface.Height(); ++y)
        for (int x = caption.left; x < caption.right; ++x)
            if (surface.Pixel(x, y) != surface.Pixel(caption.left, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LE(left, right) << "no caption drawn";
    const int inkWidth = right - left + 1;
    const int inkHeight = bottom - top + 1;

    // The same text drawn alone in each font: the ink box it makes.
    auto inkBox = [&](HFONT font) {
        DibSurface alone(200, 40);
        RECT all{0, 0, 200, 40};
        ::FillRect(alone.Dc(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        HGDIOBJ old = font != nullptr ? ::SelectObject(alone.Dc(), font) : nullptr;
        ::SetBkMode(alone.Dc(), TRANSPARENT);
        ::DrawTextW(alone.Dc(), name.c_str(), static_cast<int>(name.size()), &all,
                    DT_SINGLELINE | DT_NOPREFIX);
        if (old != nullptr)
            ::SelectObject(alone.Dc(), old);
        int l = 200, r = -1, t = 40, b = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (alone.Pixel(x, y) != RGB(255, 255, 255)) {
                    l = std::min(l, x);
                    r = std::max(r, x);
                    t = std::min(t, y);
                    b = std::max(b, y);
                }
        return SIZE{r - l + 1, b - t + 1};
    };
    const SIZE panelFont = inkBox(form.FontHandle());
    const SIZE contextFont = inkBox(nullptr);
    ASSERT_GT(std::abs(panelFont.cx - contextFont.cx) + std::abs(panelFont.cy - contextFont.cy), 3)
        << "the two fonts must be told apart";
    EXPECT_NEAR(inkWidth, panelFont.cx, 2) << "the context's own font gives " << contextFont.cx;
    EXPECT_NEAR(inkHeight, panelFont.cy, 1) << "the context's own font gives " << contextFont.cy;
}

TEST_F(FormMainImages, AnUnreadableShortcutCostsOnlyItsOwnCell)
{
    TMainForm& form = Open();
    LinkGroupView* view = TopGroupWith({L"First", L"Broken", L"Third"});
    const std::size_t n = view->mModel->mLinks.size();
    ASSERT_GE(n, 3u);
    // The middle one of the three: an ID list of size 1, which the shell's reader hangs on.
    LinkItemModel* broken = view->mModel->mLinks[n - 2].get();
    std::string bytes(0x4C, '\0');
    Put32(bytes, 0, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    std::copy(std::begin(clsid), std::end(clsid), bytes.begin() + 4);
    Put32(bytes, 0x14, 1);
    bytes += std::string("\x01\x00", 2);
    WriteAll(broken->GetPath(), bytes);

    DibSurface surface(form.ClientWidth(), form.ClientHeight());
    Print(surface);
    // The paint reads nothing of the files (it shows what was handed over, else the
    // placeholder); the items read their names when asked.
    EXPECT_EQ(view->mModel->mLinks[n - 3]->GetDisplayName(), L"First");
    EXPECT_EQ(view->mModel->mLinks[n - 1]->GetDisplayName(), L"Third");
    EXPECT_EQ(broken->GetDisplayName(), LinkItemModel::FileNameWithoutLnk(broken->GetPath()));
    EXPECT_TRUE(broken->IsDamaged());
    ShortcutReader reader;
    EXPECT_TRUE(reader.Read(LookRequest{broken->GetPath(), true, false, false}).Failed);
    // Every cell of the three shows an icon: pixels unlike the background at the icon.
    for (std::size_t i = n - 3; i < n; ++i) {
        const RECT cell = CellOf(view, i);
        const int x0 = cell.left + (view->mCellWidth - 32) / 2, y0 = cell.top + 14;
        int ink = 0;
        for (int y = y0; y < y0 + 32; ++y)
            for (int x = x0; x < x0 + 32; ++x)
                if (surface.Pixel(x, y) != surface.Pixel(cell.left + 2, y))
                    ++ink;
        EXPECT_GT(ink, 40) << "cell " << i;
    }
    // The whole panel was painted: the top-left corner is the background, not black.
    EXPECT_NE(surface.Pixel(2, 40), RGB(0, 0, 0));
}

TEST_F(FormMainImages, ShrinkingKeepsTheCachedBackgroundGrowingRendersItAgain)
{
    // The built-in background is a vertical gradient stretched over the whole panel, so
    // the bottom row tells which height it was stretched to.
    TMainForm& form = Open(1000, 640);
    const int x = form.ClientWidth() - 5;
    DibSurface first(form.ClientWidth(), form.ClientHeight());
    Print(first);
    ASSERT_TRUE(PanelTestAccess(form).View().mBackgroundCache.mIsValid);

    form.SetBounds(0, 0, 900, 560);
    EXPECT_TRUE(PanelTestAccess(form).View().mBackgroundCache.mIsValid)
        << "a smaller panel keeps the picture";
    EXPECT_FALSE(PanelTestAccess(form).View().mBackgroundCache.mNeedsRealloc);
    PumpFor(20);
    const int shrunk = form.ClientHeight();
    DibSurface second(form.ClientWidth(), shrunk);
    Print(second);
    EXPECT_EQ(second.Pixel(x - 100, shrunk - 1), first.Pixel(x - 100, shrunk - 1))
        << "the top-left part of the picture as it was, not stretched again";

    form.SetBounds(0, 0, 1100, 700);
    PumpFor(20);
    DibSurface third(form.ClientWidth(), form.ClientHeight());
    Print(third);
    // Stretched again to the new height: the bottom row is the gradient's last colour.
    EXPECT_NEAR(GetRValue(third.Pixel(form.ClientWidth() - 5, form.ClientHeight() - 1)), 126, 2);
    EXPECT_GT(GetRValue(second.Pixel(x - 100, shrunk - 1)) + 3, GetRValue(first.Pixel(x - 100, shrunk - 1)));
}

TEST_F(FormMainImages, AShortcutShowsItsProgramsOwnIconOnceTheWorkerHasReadIt)
{
    TMainForm& form = Open();
    auto* view = dynamic_cast<LinkGroupView*>(PanelTestAccess(form).View().mChildren.back());
    ASSERT_NE(view, nullptr);
    view->mModel->mSettings.IsLarge = true;
    view->mModel->mSettings.IsTitleVisible = false;
    const std::wstring link = mRoot + L"\\Coloured.lnk";
    ASSERT_TRUE(MakeLink(link, IconProgram()));
    ASSERT_TRUE(view->mModel->ImportLinkFile(link, 0));
    view->Refresh();
    LinkItemModel* item = view->mModel->mLinks[0].get();
    ASSERT_EQ(item->LargeImage(), nullptr) << "nothing is read before a paint asks for it";

    // The paint asks; the worker reads; the answer comes back through the window's queue.
    form.Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return item->LargeImage() != nullptr; }, 15000)) << "no icon arrived";
    EXPECT_FALSE(item->HasReadFailure());
    PumpFor(50);

    DibSurface surface(form.ClientWidth(), form.ClientHeight());
    Print(surface);
    const RECT cell = CellOf(view, 0);
    const GroupGeometry::CellSize size{view->mCellWidth, view->mCellHeight};
    const POINT offset = GroupGeometry::IconOffset(GroupGeometry::IconStyle::Large, size);
    ASSERT_EQ(GroupGeometry::IconSize(GroupGeometry::IconStyle::Large), 32);
    const int x0 = cell.left + offset.x, y0 = cell.top + offset.y;
    int program = 0;
    int programInArrowQuarter = 0;
    for (int y = y0; y < y0 + 32; ++y)
        for (int x = x0; x < x0 + 32; ++x)
            if (surface.Pixel(x, y) == kProgramColour) {
                ++program;
                if (x < x0 + 16 && y >= y0 + 16)
                    ++programInArrowQuarter;
            }
    // The program's colour fills the icon but where the shortcut arrow lies over it.
    EXPECT_GT(program, 32 * 32 * 3 / 4 - 20);
    EXPECT_LT(programInArrowQuarter, 16 * 16 - 30) << "no arrow over the bottom-left quarter";
}

TEST_F(FormMainImages, TheSecondStartTakesItsIconsFromTheCacheFile)
{
    std::size_t shortcuts = 0;
    {
        TMainForm& form = Open();
        auto* view = dynamic_cast<LinkGroupView*>(PanelTestAccess(form).View().mChildren.back());
        ASSERT_NE(view, nullptr);
        for (const wchar_t* name : {L"One", L"Two"}) {
            const std::wstring link = mRoot + L"\\" + name + L".lnk";
            ASSERT_TRUE(MakeLink(link, IconProgram()));
            ASSERT_TRUE(view->mModel->ImportLinkFile(link, 0));
        }
        for (const auto& group : PanelTestAccess(form).Model().mGroups)
            shortcuts += group->mLinks.size();
        view->Refresh();
        form.Invalidate();
        // Until the paint has asked and both looks came back: an idle loader alone may
        // only mean that nothing was asked yet, and the window going stops the reading.
        const auto arrived = [](const LinkItemModel& item) {
            return item.LargeImage() != nullptr || item.SmallImage() != nullptr;
        };
        ASSERT_TRUE(PumpUntil(
            [&] {
                return arrived(*view->mModel->mLinks[0]) && arrived(*view->mModel->mLinks[1]) &&
                       PanelTestAccess(form).Loader()->Idle();
            },
            20000));
        PumpFor(50);
        mForm.reset();
    }
    ASSERT_TRUE(FileExists(mRoot + L"\\IconCache.bin"));

    mLog.mStream.str(L"");
    Open();
    ASSERT_TRUE(
        PumpUntil([&] { return mLog.mStream.str().find(L"All icons shown") != std::wstring::npos; }, 20000))
        << mLog.mStream.str();
    const std::wstring log = mLog.mStream.str();
    std::wsmatch painted;
    std::wsmatch shown;
    ASSERT_TRUE(std::regex_search(
        log, painted, std::wregex(LR"(Panel painted: \d+ groups, (\d+) shortcuts, (\d+) icons to come)")));
    ASSERT_TRUE(std::regex_search(
        log, shown, std::wregex(LR"(All icons shown: (\d+) shortcuts, (\d+) from the cache, (\d+) read)")));
    EXPECT_EQ(std::stoul(painted[1].str()), shortcuts);
    EXPECT_GE(std::stoul(painted[2].str()), 2u);
    EXPECT_EQ(shown[2].str(), painted[2].str())
        << "every icon the first paint waited for came from the cache";
    EXPECT_EQ(shown[3].str(), L"0");
}

TEST_F(FormMainImages, ClosingWhileIconsLoadIsPromptAndQuiet)
{
    {
        TMainForm& form = Open();
        auto* view = dynamic_cast<LinkGroupView*>(PanelTestAccess(form).View().mChildren.back());
        ASSERT_NE(view, nullptr);
        const std::wstring link = mRoot + L"\\Many.lnk";
        ASSERT_TRUE(MakeLink(link, IconProgram()));
        for (int i = 0; i < 150; ++i)
            ASSERT_TRUE(view->mModel->ImportLinkFile(link, 0));
        mForm.reset();
    }
    Open();
    const DWORD start = ::GetTickCount();
    // The first paint has asked for 150 looks; the window goes at once.
    mForm->Invalidate();
    ::UpdateWindow(mForm->Handle());
    mForm.reset();
    EXPECT_LT(::GetTickCount() - start, 5000u);
    // Whatever the worker announced before it ended is dropped with the window.
    PumpFor(100);
}
