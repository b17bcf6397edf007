#pragma once
// A page control: the system's tab strip with one sheet per tab; only the chosen sheet is
// shown. Controls of a page are made with the sheet as their parent.

#include "forms/Control.h"

#include <windows.h>

#include <vector>

namespace Forms {

class TabSheet;

class PageControl : public Control
{
public:
    explicit PageControl(Control* parent);

    int PageCount() const { return static_cast<int>(mPages.size()); }
    TabSheet& Pages(int index) const;
    TabSheet* ActivePage() const { return mActive; }
    void SetActivePage(TabSheet* page);
    int ActivePageIndex() const;
    // Runs when the user picks another tab.
    NotifyEvent OnChange;

protected:
    const wchar_t* WindowClassName() const override;
    bool IsNativeControl() const override { return true; }
    void AdjustCreateParams(CreateParams& params) override;
    void HandleCreated() override;
    LRESULT HandleNotify(NMHDR& header) override;

private:
    friend class TabSheet;
    void AddPage(TabSheet* page);
    void RemovePage(TabSheet* page);
    void UpdateTab(TabSheet* page);
    void LayoutPages();

    std::vector<TabSheet*> mPages;
    TabSheet* mActive = nullptr;
};

class TabSheet : public Control
{
public:
    explicit TabSheet(PageControl* owner);
    ~TabSheet() override;
    PageControl& Owner() const { return *mOwner; }

protected:
    void AdjustCreateParams(CreateParams& params) override;
    void CaptionChanged() override;

private:
    PageControl* mOwner;
};

} // namespace Forms
