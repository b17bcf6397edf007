/*
 * Drives the system tab control. Each TabSheet adds itself to its PageControl when made and
 * removes itself when destroyed, and mPages mirrors the tab items index for index, so a sheet's
 * position in the list is its tab index in every message. Tabs for sheets added before the window
 * exists are inserted in HandleCreated; later changes are sent as they happen. Only the active
 * sheet is visible, and SetActivePage keeps visibility, mActive and the tab selection together.
 */
#include "forms/ComCtrls.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

namespace Forms {

PageControl::PageControl(Control* parent)
    : Control(parent)
{}

const wchar_t* PageControl::WindowClassName() const
{
    return WC_TABCONTROLW;
}

void PageControl::AdjustCreateParams(CreateParams& params)
{
    Control::AdjustCreateParams(params);
    // The sheets are children of the tab strip: it must not paint over them.
    params.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
    // WS_EX_CONTROLPARENT lets dialog keyboard navigation move on into the controls of the sheets.
    params.ExStyle |= WS_EX_CONTROLPARENT;
    params.Id = 900;
}

TabSheet& PageControl::Pages(int index) const
{
    // Throws std::out_of_range instead of handing back a reference to nothing.
    if (index < 0 || index >= PageCount()) {
        throw std::out_of_range("page index out of range");
    }
    return *mPages[static_cast<size_t>(index)];
}

int PageControl::ActivePageIndex() const
{
    auto it = std::find(mPages.begin(), mPages.end(), mActive);
    // Gives -1 when no page is active.
    return it == mPages.end() ? -1 : static_cast<int>(it - mPages.begin());
}

void PageControl::AddPage(TabSheet* page)
{
    mPages.push_back(page);
    // The first page added becomes active and stays visible; each later one starts hidden.
    if (mActive == nullptr) {
        mActive = page;
    } else {
        page->SetVisible(false);
    }
    // The new sheet is last in mPages, so its tab goes in at index size - 1, keeping list and tabs
    // in step.
    if (mHandle != nullptr) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(page->Caption().c_str());
        ::SendMessageW(mHandle, TCM_INSERTITEMW, mPages.size() - 1, reinterpret_cast<LPARAM>(&item));
    }
}

void PageControl::RemovePage(TabSheet* page)
{
    auto it = std::find(mPages.begin(), mPages.end(), page);
    if (it == mPages.end()) {
        return;
    }
    // The tab is deleted at the sheet's index before the list entry is erased, while that index
    // still matches.
    if (mHandle != nullptr) {
        ::SendMessageW(mHandle, TCM_DELETEITEM, static_cast<WPARAM>(it - mPages.begin()), 0);
    }
    mPages.erase(it);
    // Removing the active page activates the first remaining one, or none when the list is empty.
    if (mActive == page) {
        mActive = nullptr;
        SetActivePage(mPages.empty() ? nullptr : mPages.front());
    }
}

void PageControl::UpdateTab(TabSheet* page)
{
    auto it = std::find(mPages.begin(), mPages.end(), page);
    if (mHandle == nullptr || it == mPages.end()) {
        return;
    }
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(page->Caption().c_str());
    ::SendMessageW(mHandle, TCM_SETITEMW, static_cast<WPARAM>(it - mPages.begin()),
                   reinterpret_cast<LPARAM>(&item));
}

void PageControl::HandleCreated()
{
    // Inserts the tabs in list order, then selects the active one, since sheets added before the
    // window existed have no tab item yet.
    for (size_t i = 0; i < mPages.size(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(mPages[i]->Caption().c_str());
        ::SendMessageW(mHandle, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    int index = ActivePageIndex();
    if (index >= 0) {
        ::SendMessageW(mHandle, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    LayoutPages();
}

void PageControl::LayoutPages()
{
    if (mHandle == nullptr) {
        return;
    }
    RECT r;
    ::GetClientRect(mHandle, &r);
    ::SendMessageW(mHandle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    for (TabSheet* page : mPages) {
        page->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

void PageControl::SetActivePage(TabSheet* page)
{
    mActive = page;
    // The pages are the live sheets that added themselves; none is null.
    for (TabSheet* p : mPages) {
        p->SetVisible(p == page); // NOLINT(clang-analyzer-core.CallAndMessage)
    }
    // The index is found after mActive is set; a page not in the list gives -1 and no tab is
    // selected.
    int index = ActivePageIndex();
    if (mHandle != nullptr && index >= 0) {
        ::SendMessageW(mHandle, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

LRESULT PageControl::HandleNotify(NMHDR& header)
{
    if (header.code == static_cast<UINT>(TCN_SELCHANGE)) {
        // TCN_SELCHANGE follows the user's choice of tab; the index is checked because
        // TCM_GETCURSEL gives -1 when no tab is selected, and OnChange runs only for this change,
        // not for SetActivePage called from code.
        int index = static_cast<int>(::SendMessageW(mHandle, TCM_GETCURSEL, 0, 0));
        if (index >= 0 && index < PageCount()) {
            SetActivePage(mPages[static_cast<size_t>(index)]);
            if (OnChange) {
                OnChange(*this);
            }
        }
    }
    return 0;
}

TabSheet::TabSheet(PageControl* owner)
    : Control(owner)
    , mOwner(owner)
{
    mDoubleBuffered = true;
    // The owner must be non-null; the sheet registers itself at once, and unless it is the first
    // page it starts hidden.
    mOwner->AddPage(this);
}

TabSheet::~TabSheet()
{
    // The owner is used here, so it must still exist when a sheet is destroyed.
    mOwner->RemovePage(this);
}

void TabSheet::AdjustCreateParams(CreateParams& params)
{
    Control::AdjustCreateParams(params);
    params.ExStyle |= WS_EX_CONTROLPARENT;
    // The sheet's window gets no caption text of its own; its caption is shown on its tab.
    params.Caption.clear();
}

void TabSheet::CaptionChanged()
{
    // Keeps the tab text in step with the caption; before the window exists nothing is sent, and
    // HandleCreated reads the captions then.
    mOwner->UpdateTab(this);
}

} // namespace Forms
