// Popup menus: the system menu made from the items, and choices made with real keys.

#include "WindowTestSupport.h"

#include "forms/Application.h"
#include "forms/Bitmap.h"
#include "forms/Menus.h"
#include "forms/Timer.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

using namespace FormsTest;

namespace {

class MenuTest : public ::testing::Test
{
protected:
    // Each test gets a fresh form, shown and brought to the foreground, so the popup menu and the
    // keys typed into it go to this process.
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        mForm = std::make_unique<TestForm>(100, 100, 300, 200);
        mForm->Show();
        ::SetForegroundWindow(mForm->Handle());
        PumpFor(50);

        // Items in order: Open, Show Tooltip (checked, Tag 7), a separator, the Icon Style submenu
        // holding Large and Small (Tag 42), then disabled Delete. The tests use these positions, 0
        // to 4.
        auto& items = mMenu.Items();
        mOpen = &items.Add(L"&Open", boost::bind(&MenuTest::Clicked, this, boost::placeholders::_1));
        mTip = &items.Add(L"Show &Tooltip", boost::bind(&MenuTest::Clicked, this, boost::placeholders::_1));
        mTip->Checked = true;
        mTip->Tag = 7;
        items.AddSeparator();
        mStyle = &items.Add(L"Icon &Style");
        mLarge = &mStyle->Add(L"&Large", boost::bind(&MenuTest::Clicked, this, boost::placeholders::_1));
        mSmall = &mStyle->Add(L"S&mall", boost::bind(&MenuTest::Clicked, this, boost::placeholders::_1));
        mSmall->Tag = 42;
        mDelete = &items.Add(L"&Delete", boost::bind(&MenuTest::Clicked, this, boost::placeholders::_1));
        mDelete->Enabled = false;
    }
    void TearDown() override
    {
        mForm.reset();
        PumpFor(20);
    }

    void Clicked(Forms::MenuItem& item) { mClicked.push_back(&item); }

    // Opens the menu and types the keys once it is open.
    Forms::MenuItem* PopupWithKeys(std::initializer_list<WORD> keys)
    {
        // Popup returns only once the menu closes, so the keys come from a timer that fires inside
        // the menu's own message loop. The 150 ms delay lets the menu open first.
        Forms::Timer typist;
        typist.SetInterval(150);
        std::vector<WORD> list(keys);
        typist.OnTimer = [list](Forms::Timer& t) {
            // The timer disables itself at once, so the keys are typed only one time.
            t.SetEnabled(false);
            for (WORD k : list) {
                PressKeys({k});
                ::Sleep(30);
            }
        };
        // After 4 s the watchdog closes any menu still open, so a key that went astray cannot hang
        // the test.
        Forms::Timer watchdog;
        watchdog.SetInterval(4000);
        watchdog.OnTimer = [](Forms::Timer& t) {
            t.SetEnabled(false);
            ::EndMenu();
        };
        // Returns the chosen item, or nullptr when the menu closed without a choice.
        return mMenu.Popup(150, 150, mForm->Handle());
    }

    std::unique_ptr<TestForm> mForm;
    Forms::PopupMenu mMenu;
    Forms::MenuItem* mOpen = nullptr;
    Forms::MenuItem* mTip = nullptr;
    Forms::MenuItem* mStyle = nullptr;
    Forms::MenuItem* mLarge = nullptr;
    Forms::MenuItem* mSmall = nullptr;
    Forms::MenuItem* mDelete = nullptr;
    std::vector<Forms::MenuItem*> mClicked;
};

UINT StateAt(HMENU menu, UINT position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_FTYPE;
    EXPECT_TRUE(::GetMenuItemInfoW(menu, position, TRUE, &info));
    // The separator type bit is added to the state bits, so one value answers both kinds of check.
    return info.fState | (info.fType & MFT_SEPARATOR);
}

std::wstring TextAt(HMENU menu, UINT position)
{
    wchar_t buffer[100] = {};
    ::GetMenuStringW(menu, position, buffer, 100, MF_BYPOSITION);
    return buffer;
}

TEST_F(MenuTest, SystemMenuMirrorsCaptionsChecksStatesSeparatorsAndSubItems)
{
    std::vector<Forms::MenuItem*> commands;
    // BuildMenu fills commands so that command id n leads to commands[n - 1], with ids starting at
    // 1.
    Orvel::Common::UniqueMenu menu = mMenu.BuildMenu(commands);
    ASSERT_EQ(5, ::GetMenuItemCount(menu.get()));
    EXPECT_EQ(L"&Open", TextAt(menu.get(), 0));
    EXPECT_EQ(0u, StateAt(menu.get(), 0) & (MFS_CHECKED | MFS_DISABLED));
    EXPECT_NE(0u, StateAt(menu.get(), 1) & MFS_CHECKED);
    EXPECT_NE(0u, StateAt(menu.get(), 2) & MFT_SEPARATOR);
    EXPECT_NE(0u, StateAt(menu.get(), 4) & MFS_DISABLED);
    HMENU sub = ::GetSubMenu(menu.get(), 3);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(2, ::GetMenuItemCount(sub));
    EXPECT_EQ(L"S&mall", TextAt(sub, 1));
    // Every command id leads back to its item.
    UINT smallId = ::GetMenuItemID(sub, 1);
    ASSERT_GE(smallId, 1u);
    ASSERT_LE(smallId, commands.size());
    EXPECT_EQ(mSmall, commands[smallId - 1]);

    // A change of the items shows in the next menu; hidden items are left out.
    mTip->Checked = false;
    // With Open hidden, Show Tooltip moves to position 0 of the rebuilt menu.
    mOpen->Visible = false;
    menu = mMenu.BuildMenu(commands);
    ASSERT_EQ(4, ::GetMenuItemCount(menu.get()));
    EXPECT_EQ(0u, StateAt(menu.get(), 0) & MFS_CHECKED);
}

TEST_F(MenuTest, ItemBitmapReachesTheSystemMenu)
{
    Forms::Bitmap bitmap;
    bitmap.SetSize(16, 16);
    mLarge->Bitmap = &bitmap;
    std::vector<Forms::MenuItem*> commands;
    Orvel::Common::UniqueMenu menu = mMenu.BuildMenu(commands);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    ASSERT_TRUE(::GetMenuItemInfoW(::GetSubMenu(menu.get(), 3), 0, TRUE, &info));
    EXPECT_EQ(bitmap.Handle(), info.hbmpItem);
}

TEST_F(MenuTest, ChoosingAnItemByKeyRunsItsHandlerWithItselfAsSender)
{
    // The first Down highlights Open, and the second highlights Show Tooltip.
    Forms::MenuItem* chosen = PopupWithKeys({VK_DOWN, VK_DOWN, VK_RETURN});
    ASSERT_EQ(mTip, chosen);
    ASSERT_EQ(1u, mClicked.size());
    EXPECT_EQ(7, mClicked[0]->Tag);
}

TEST_F(MenuTest, AcceleratorLettersReachSubItems)
{
    // 'S' opens Icon Style through its accelerator, and 'M' then chooses Small inside it.
    Forms::MenuItem* chosen = PopupWithKeys({'S', 'M'});
    ASSERT_EQ(mSmall, chosen);
    ASSERT_EQ(1u, mClicked.size());
    EXPECT_EQ(42, mClicked[0]->Tag);
    EXPECT_EQ(mStyle, mClicked[0]->Parent());
}

TEST_F(MenuTest, DismissedMenuAndDisabledItemRunNothing)
{
    EXPECT_EQ(nullptr, PopupWithKeys({VK_ESCAPE}));
    // 'D' names the disabled Delete, which neither closes the menu nor runs a handler, so Escape
    // is still needed.
    EXPECT_EQ(nullptr, PopupWithKeys({'D', VK_ESCAPE}));
    EXPECT_TRUE(mClicked.empty());
}

TEST_F(MenuTest, OnPopupMayChangeTheItemsBeforeTheMenuOpens)
{
    mMenu.Tag = 99;
    // OnPopup runs before the menu opens, so disabling Open here makes 'O' do nothing.
    mMenu.OnPopup = [this](Forms::PopupMenu& sender) {
        EXPECT_EQ(99, sender.Tag);
        mOpen->Enabled = false;
    };
    EXPECT_EQ(nullptr, PopupWithKeys({'O', VK_ESCAPE}));
    EXPECT_TRUE(mClicked.empty());
}

TEST(MenuItemTest, SubItemsAreOwnedAndRemovable)
{
    Forms::MenuItem root;
    auto& a = root.Add(L"a");
    root.Add(L"b");
    EXPECT_EQ(2, root.Count());
    EXPECT_EQ(&root, a.Parent());
    root.Remove(a);
    ASSERT_EQ(1, root.Count());
    EXPECT_EQ(L"b", root.Items(0).Caption);
    // After the removal only index 0 exists.
    EXPECT_THROW(root.Items(1), std::out_of_range);
    root.Clear();
    EXPECT_EQ(0, root.Count());
}

} // namespace
