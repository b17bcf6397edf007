#pragma once
// Popup menus built from a tree of items. The system menu is made afresh from the items
// on each popup, so captions, checks, enabled states and bitmaps are always current.

#include "toolkit/Handles.h"

#include <windows.h>

#include <boost/function.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Forms {

class Bitmap;

class MenuItem
{
public:
    MenuItem() = default;
    explicit MenuItem(std::wstring caption)
        : Caption(std::move(caption))
    {}
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // "-" makes a separator. '&' marks the accelerator letter.
    std::wstring Caption;
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    std::intptr_t Tag = 0;
    // Shown beside the caption; not owned, and it must not be selected into a device
    // context (a bitmap's own canvas) while the menu is open.
    const Forms::Bitmap* Bitmap = nullptr;
    boost::function<void(MenuItem& sender)> OnClick;

    // Sub-items, owned by this item.
    MenuItem& Add(std::wstring caption, boost::function<void(MenuItem&)> onClick = {});
    MenuItem& Add(std::unique_ptr<MenuItem> item);
    MenuItem& AddSeparator();
    // Removes and destroys a sub-item.
    void Remove(MenuItem& item);
    void Clear();
    int Count() const { return static_cast<int>(mItems.size()); }
    MenuItem& Items(int index) const;
    MenuItem* Parent() const { return mParent; }
    bool IsSeparator() const { return Caption == L"-"; }

    // Runs OnClick as if the user had chosen the item.
    void Click();

private:
    std::vector<std::unique_ptr<MenuItem>> mItems;
    MenuItem* mParent = nullptr;
};

class PopupMenu
{
public:
    PopupMenu() = default;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // The top-level items.
    MenuItem& Items() { return mItems; }
    std::intptr_t Tag = 0;
    // Runs just before the menu opens (the items may still change).
    boost::function<void(PopupMenu& sender)> OnPopup;

    // Opens the menu with its top-left corner at a screen point, waits for the user and
    // runs the chosen item's OnClick. Returns the chosen item, or null when the menu was
    // dismissed. The owner receives the menu's messages; by default the program's active
    // window, or the application window.
    MenuItem* Popup(int x, int y, HWND owner = nullptr);

    // The system menu for the current items; `commands[id - 1]` is the item of command id.
    Orvel::Common::UniqueMenu BuildMenu(std::vector<MenuItem*>& commands);

private:
    MenuItem mItems;
};

} // namespace Forms
