/*
 * Answers a screen reader's questions about the panel from the views as they stand at each call,
 * keeping nothing between calls. Groups are the LinkGroupView children of the view. GroupFacts and
 * Group both count only those children, in child order, so their indexes agree, and ReadingOrder
 * turns these indexes into the reader's list numbers. Entries are a group's shortcuts, placed on
 * the screen through the window. The focus comes from the mFocus callback and is translated back
 * into a list number.
 */
#include "windows/PanelAccessSource.h"

#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "views/GroupGeometry.h"
#include "views/LinkGroupView.h"
#include "views/TilebayView.h"

#include <algorithm>
#include <cwchar>

PanelAccessSource::PanelAccessSource(HWND window, TilebayView& view)
    : mWindow(window)
    , mView(view)
{}

std::wstring PanelAccessSource::ShortcutName(const LinkGroupView& group, int item)
{
    // A null model, or an item outside the model's links, gives an empty name.
    if (group.mModel == nullptr || item < 0 || item >= static_cast<int>(group.mModel->mLinks.size()))
        return {};
    const LinkItemModel& link = *group.mModel->mLinks[static_cast<std::size_t>(item)];
    return link.HasLookName() ? link.LookName() : LinkItemModel::FileNameWithoutLnk(link.GetPath());
}

std::vector<PanelKeyboard::GroupFacts> PanelAccessSource::GroupFacts(const TilebayView& view)
{
    std::vector<PanelKeyboard::GroupFacts> facts;
    for (IElementView* child : view.mChildren) {
        auto* group = dynamic_cast<LinkGroupView*>(child);
        if (group == nullptr)
            continue;
        // A group that reports zero or fewer columns is counted as one column.
        facts.push_back(PanelKeyboard::GroupFacts{group->GetRect(), group->ItemCount(),
                                                  std::max(1, group->mColumnCount)});
    }
    return facts;
}

int PanelAccessSource::ListCount()
{
    return static_cast<int>(GroupFacts(mView).size());
}

int PanelAccessSource::GroupOfList(int list) const
{
    // The order is worked out again on every call, and a list number outside it gives -1.
    const std::vector<int> order = PanelKeyboard::ReadingOrder(GroupFacts(mView));
    return list >= 0 && list < static_cast<int>(order.size()) ? order[static_cast<std::size_t>(list)] : -1;
}

int PanelAccessSource::ListOfGroup(int group) const
{
    const std::vector<int> order = PanelKeyboard::ReadingOrder(GroupFacts(mView));
    const auto at = std::find(order.begin(), order.end(), group);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

LinkGroupView* PanelAccessSource::Group(int list) const
{
    const int group = GroupOfList(list);
    int index = 0;
    for (IElementView* child : mView.mChildren) {
        if (auto* view = dynamic_cast<LinkGroupView*>(child)) {
            // A -1 from GroupOfList never matches, since index starts at 0, so the loop ends and
            // returns null.
            if (index++ == group)
                return view;
        }
    }
    return nullptr;
}

// The rectangle's left-top and right-bottom corners are mapped as two points, and a null target
// window means the screen.
RECT PanelAccessSource::ToScreen(RECT r) const
{
    ::MapWindowPoints(mWindow, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

Forms::AccessibleEntry PanelAccessSource::List(int list)
{
    LinkGroupView* group = Group(list);
    if (group == nullptr)
        return {};
    std::wstring name(mTexts.Group.size() + 16, L'\0');
    // The buffer allows 16 characters beyond the template for the number: with "Group %d" and list
    // 1 the name is "Group 2". A failed format gives an empty name.
    const int length = std::swprintf(name.data(), name.size(), mTexts.Group.c_str(), list + 1);
    name.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return Forms::AccessibleEntry{name, ToScreen(group->GetRect()), L""};
}

int PanelAccessSource::EntryCount(int list)
{
    LinkGroupView* group = Group(list);
    return group != nullptr ? group->ItemCount() : 0;
}

Forms::AccessibleEntry PanelAccessSource::Entry(int list, int entry)
{
    LinkGroupView* group = Group(list);
    // Entry is bounded by the group's item rectangles and DoDefaultAction by its model's links;
    // each checks the container it reads.
    if (group == nullptr || entry < 0 || entry >= static_cast<int>(group->mItemRects.size()))
        return {};
    const RECT cell = GroupGeometry::CellRect(GroupGeometry::Metrics(group->Scale()), group->GetRect(),
                                              group->mItemRects[static_cast<std::size_t>(entry)]);
    return Forms::AccessibleEntry{ShortcutName(*group, entry), ToScreen(cell), mTexts.Open};
}

bool PanelAccessSource::DoDefaultAction(int list, int entry)
{
    LinkGroupView* group = Group(list);
    if (group == nullptr || group->mModel == nullptr || entry < 0 ||
        entry >= static_cast<int>(group->mModel->mLinks.size()))
        return false;
    group->mModel->mLinks[static_cast<std::size_t>(entry)]->Open();
    return true;
}

std::optional<Forms::AccessibleFocus> PanelAccessSource::Focus()
{
    const std::optional<PanelKeyboard::Focus> focus = mFocus ? mFocus() : std::nullopt;
    if (!focus)
        return std::nullopt;
    const int list = ListOfGroup(focus->Group);
    // A focused group that is not in the reading order gives no focus rather than a wrong list.
    if (list < 0)
        return std::nullopt;
    return Forms::AccessibleFocus{list, focus->Item};
}
