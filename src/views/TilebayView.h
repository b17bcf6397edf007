#pragma once

// The root of the view tree: covers the panel's whole client area, paints the panel
// background from a cache, lets every group paint itself, shows a hint when there is
// no group and draws the icon of a shortcut being dragged. It passes the pointer,
// drags, drops and menu requests on to the group under the pointer.

#include "toolkit/Dpi.h"
#include "views/BitmapCache.h"
#include "views/ElementViewBase.h"
#include "views/ViewGraphics.h"

#include <boost/function.hpp>

#include <string>
#include <vector>

class LinkGroupView;

class TilebayView : public ElementViewBase
{
public:
    TilebayView() = default;

    // Gives every child its preferred rectangle and lays it out. A group first gets the
    // panel's scaling and rectangle, and is shown at its stored place, pulled inside the
    // panel when the panel is too small for it.
    void UpdateLayout();
    // The display scaling of the panel; a change lays every group out again at it.
    void SetScale(Orvel::Common::DpiScale scale);
    Orvel::Common::DpiScale Scale() const { return mScale; }
    // Removes the first entry equal to the view and lays out again; the caller destroys it.
    void RemoveGroupView(IElementView* view);
    // Moves the topmost child under (x, y) to the end of the list and returns it; null
    // over empty space.
    IElementView* BringGroupToFront(int x, int y);

    // The topmost child under (x, y), or this view over empty space; never null.
    IElementView* HitTest(int x, int y) override;
    // A change lays the groups out again: a smaller panel pulls them inside, a
    // larger one gives them back their stored places.
    void SetRect(const RECT& rect) override;
    void LayoutContents() override;
    void PaintWhenNoGroupFound(HDC dc);

    void MouseMove(const MouseRecord& record) override;
    void Click(const MouseRecord& record) override;
    void BeginDrag(POINT point) override;
    void DragMove(const DragRecord& record) override;
    void EndDrag(const DragRecord& record) override;
    void DropLink(const std::wstring& path, POINT point) override;
    void ShowContextMenu(int x, int y) override;

    // Asks the panel window for its panel menu at a point; skipped while empty.
    boost::function<void(TilebayView*, POINT)> mOnContextMenu;
    // Invalidates a rectangle of the panel window without erasing, and paints what is
    // invalid at once. While empty, the window handle of the drag record is used.
    boost::function<void(const RECT&)> mOnInvalidateRect;
    boost::function<void()> mOnUpdateWindow;

    // The panel background; not owned.
    const Forms::Graphic* mBackground = nullptr;
    // The group views, bottom first; not owned.
    std::vector<IElementView*> mChildren;
    BitmapCache mBackgroundCache;
    IElementView* mHoverChild = nullptr;
    std::wstring mNoGroupText;

protected:
    void PaintOnDc(HDC dc, const RECT& updateRect) override;

private:
    LinkGroupView* AsGroup(IElementView* view) const;
    LinkGroupView* DragSource() const;
    void InvalidateRect(HWND window, const RECT& rect);
    void PaintChildren(HDC dc, const RECT& updateRect);
    void UpdateWindow(HWND window);

    Orvel::Common::DpiScale mScale;
};
