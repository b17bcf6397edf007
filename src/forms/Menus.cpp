/*
 * Keeps a tree of menu items, each owning its sub-items, and turns it into a new Windows popup
 * menu every time Popup is called. BuildLevel walks the visible items depth first and appends each
 * non-separator to a shared commands vector. Its command id is its one-based position there, so
 * the id that TrackPopupMenuEx returns leads straight back to the item. Popup runs OnPopup, builds
 * the menu, shows it modally and then calls Click on the chosen item.
 */
#include "forms/Menus.h"

#include "forms/Application.h"
#include "forms/Bitmap.h"

#include <algorithm>
#include <stdexcept>

namespace Forms {

using Orvel::Common::UniqueMenu;

MenuItem& MenuItem::Add(std::wstring caption, boost::function<void(MenuItem&)> onClick)
{
    auto item = std::make_unique<MenuItem>(std::move(caption));
    item->OnClick = std::move(onClick);
    return Add(std::move(item));
}

MenuItem& MenuItem::Add(std::unique_ptr<MenuItem> item)
{
    // The parent is set before the move, because `item` is empty once it has been pushed.
    item->mParent = this;
    mItems.push_back(std::move(item));
    return *mItems.back();
}

MenuItem& MenuItem::AddSeparator()
{
    return Add(L"-");
}

// Matches by address among the direct sub-items only; an item that is not there leaves the list
// unchanged. A removed item is destroyed with its unique_ptr, so references to it become dangling.
void MenuItem::Remove(MenuItem& item)
{
    mItems.erase(
        std::remove_if(mItems.begin(), mItems.end(), [&](const auto& p) { return p.get() == &item; }),
        mItems.end());
}

void MenuItem::Clear()
{
    mItems.clear();
}

MenuItem& MenuItem::Items(int index) const
{
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("menu item index out of range");
    }
    return *mItems[static_cast<size_t>(index)];
}

void MenuItem::Click()
{
    if (OnClick) {
        OnClick(*this);
    }
}

namespace {

// Example of the numbering: top-level items A (with sub-item B) and C give A id 1, B id 2 and C id
// 3. Ids start at 1 because 0 is what TrackPopupMenuEx returns when nothing is chosen.
HMENU BuildLevel(const MenuItem& parent, std::vector<MenuItem*>& commands)
{
    HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) {
        throw std::runtime_error("CreatePopupMenu failed");
    }
    UINT position = 0;
    for (int i = 0; i < parent.Count(); ++i) {
        MenuItem& item = parent.Items(i);
        // A hidden item takes its sub-items with it; none of them gets an id.
        if (!item.Visible) {
            continue;
        }
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        if (item.IsSeparator()) {
            info.fMask = MIIM_FTYPE;
            info.fType = MFT_SEPARATOR;
        } else {
            info.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID;
            info.dwTypeData = const_cast<wchar_t*>(item.Caption.c_str());
            info.fState = (item.Checked ? MFS_CHECKED : 0u) | (item.Enabled ? 0u : MFS_DISABLED);
            commands.push_back(&item);
            // An item with sub-items also takes an id here, before its children do.
            info.wID = static_cast<UINT>(commands.size());
            if (item.Count() > 0) {
                info.fMask |= MIIM_SUBMENU;
                // The recursion numbers the sub-items right after their parent and before its
                // later siblings.
                info.hSubMenu = BuildLevel(item, commands);
            }
            // A bitmap without a handle leaves the caption shown alone.
            if (item.Bitmap != nullptr && item.Bitmap->Handle() != nullptr) {
                info.fMask |= MIIM_BITMAP;
                info.hbmpItem = item.Bitmap->Handle();
            }
        }
        ::InsertMenuItemW(menu, position++, TRUE, &info);
    }
    return menu;
}

} // namespace

UniqueMenu PopupMenu::BuildMenu(std::vector<MenuItem*>& commands)
{
    // Cleared so that the ids of this menu start again at 1.
    commands.clear();
    return UniqueMenu(BuildLevel(mItems, commands));
}

MenuItem* PopupMenu::Popup(int x, int y, HWND owner)
{
    if (OnPopup) {
        OnPopup(*this);
    }
    std::vector<MenuItem*> commands;
    UniqueMenu menu = BuildMenu(commands);
    // Falls back first to the active window and then to the application window, so the menu always
    // has an owner.
    if (owner == nullptr) {
        owner = ::GetActiveWindow();
    }
    if (owner == nullptr) {
        owner = Application::Instance().Handle();
    }
    Application::Instance().HideHint();
    // Without the owner in the foreground a click elsewhere would not close the menu.
    ::SetForegroundWindow(owner);
    // The menu's top-left corner at the point (left and top alignment are the zero flags).
    UINT command = static_cast<UINT>(
        ::TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, owner, nullptr));
    ::PostMessageW(owner, WM_NULL, 0, 0);
    // 0 means the menu was dismissed; the upper bound keeps the index inside `commands`.
    if (command == 0 || command > commands.size()) {
        return nullptr;
    }
    MenuItem* chosen = commands[command - 1];
    chosen->Click();
    return chosen;
}

} // namespace Forms
