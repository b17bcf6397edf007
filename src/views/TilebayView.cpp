/*
 * Acts as the root view that holds the group views in a list ordered bottom first: the last entry
 * paints last and is hit first. Layout passes the panel's scale and rectangle down to each group.
 * Painting copies the damaged part of a cached background, paints the children clipped against the
 * opaque rectangles of the ones above them, then the dragged shortcut image. Pointer, drag, drop
 * and menu events are hit-tested topmost first and passed to the child found. `mHoverChild`,
 * shared by the mouse and drag paths, remembers which child last got an enter so it can later get
 * the matching leave.
 */
#include "views/TilebayView.h"

#include "forms/Canvas.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "views/GroupGeometry.h"
#include "views/IDragDropManager.h"
#include "views/LinkGroupView.h"

#include <algorithm>

using GroupGeometry::DragImageRect;
using GroupGeometry::Height;
using GroupGeometry::Width;

LinkGroupView* TilebayView::AsGroup(IElementView* view) const
{
    // HitTest returns this view over empty space, so both null and self count as "no group"; any
    // other child that is not a LinkGroupView also gives null through the dynamic_cast.
    if (view == nullptr || view == static_cast<const IElementView*>(this))
        return nullptr;
    return dynamic_cast<LinkGroupView*>(view);
}

// Only group views start drags of the two in-panel types, and they put themselves in
// the holder as LinkGroupView pointers.
LinkGroupView* TilebayView::DragSource() const
{
    // The static_cast depends on the rule above; a holder filled by any other kind of view would
    // make this pointer invalid.
    return mDragDropManager != nullptr ? static_cast<LinkGroupView*>(mDragDropManager->GetSource()) : nullptr;
}

void TilebayView::InvalidateRect(HWND window, const RECT& rect)
{
    // A set callback replaces the window call entirely, and the window handle is then ignored.
    // FALSE asks Windows not to erase, since the paint covers the area from the background cache.
    if (mOnInvalidateRect) {
        mOnInvalidateRect(rect);
    } else if (window != nullptr) {
        ::InvalidateRect(window, &rect, FALSE);
    }
}

void TilebayView::UpdateWindow(HWND window)
{
    // The same rule as InvalidateRect: the callback wins, and the window is used only when no
    // callback is set.
    if (mOnUpdateWindow) {
        mOnUpdateWindow();
    } else if (window != nullptr) {
        ::UpdateWindow(window);
    }
}

// ---- layout ------------------------------------------------------------------------

void TilebayView::UpdateLayout()
{
    TRACE_FUNC("TilebayView::UpdateLayout");
    // Each group gets its scale and bounds before SetShownRect reads its preferred rectangle, so
    // that rectangle is worked out at the new scale and pulled inside the new panel.
    for (IElementView* child : mChildren) {
        if (LinkGroupView* group = AsGroup(child)) {
            group->SetScale(mScale);
            group->SetBounds(mRect);
            group->SetShownRect(group->GetPreferredRect());
        } else {
            child->SetRect(child->GetPreferredRect());
        }
        child->LayoutContents();
    }
}

void TilebayView::SetScale(Orvel::Common::DpiScale scale)
{
    // An unchanged scale returns at once, so repeated notifications of the same scaling cost no
    // layout pass.
    if (scale == mScale)
        return;
    mScale = scale;
    UpdateLayout();
}

void TilebayView::RemoveGroupView(IElementView* view)
{
    // std::find stops at the first match, so a view listed twice stays in the list once.
    auto it = std::find(mChildren.begin(), mChildren.end(), view);
    if (it != mChildren.end())
        mChildren.erase(it);
    // The caller destroys the view: nothing may point at it afterwards.
    if (mHoverChild == view)
        mHoverChild = nullptr;
    // The layout runs after the hover pointer is cleared, so no step of it can reach the removed
    // view through the hover.
    UpdateLayout();
}

IElementView* TilebayView::BringGroupToFront(int x, int y)
{
    // Walking the list from the back visits the topmost child first, matching the paint order.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        IElementView* child = *it;
        if (child->HitTest(x, y) != nullptr) {
            // std::next(it).base() is the forward iterator for the element `it` points at. With
            // three children and a hit on the last, it is begin() + 2. The child pointer is copied
            // before the erase, and push_back makes it the topmost.
            mChildren.erase(std::next(it).base());
            mChildren.push_back(child);
            return child;
        }
    }
    return nullptr;
}

IElementView* TilebayView::HitTest(int x, int y)
{
    // Returns whatever the topmost child's own HitTest gives, so a covered child is never reached
    // while a higher one claims the point.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        if (IElementView* hit = (*it)->HitTest(x, y))
            return hit;
    }
    return this;
}

void TilebayView::SetRect(const RECT& rect)
{
    // The comparison must run before the base SetRect overwrites mRect. The cache is resized on
    // every call, but layout only runs when the rectangle really changed.
    const bool changed = !GroupGeometry::SameRect(rect, mRect);
    ElementViewBase::SetRect(rect);
    mBackgroundCache.SetSize(Width(rect), Height(rect));
    if (changed)
        UpdateLayout();
}

void TilebayView::LayoutContents()
{
    for (IElementView* child : mChildren)
        child->LayoutContents();
}

// ---- painting ----------------------------------------------------------------------

void TilebayView::PaintOnDc(HDC dc, const RECT& updateRect)
{
    TRACE_FUNC("TilebayView::PaintOnDc");
    // The cache's size, not the view rectangle, limits both the background drawing and the copy
    // below.
    const SIZE size = mBackgroundCache.GetSize();
    const int w = size.cx;
    const int h = size.cy;
    // The background is drawn again only when the cache was marked invalid or must be reallocated;
    // otherwise a repaint just copies from it.
    if (!mBackgroundCache.mIsValid || mBackgroundCache.mNeedsRealloc) {
        HDC cache = mBackgroundCache.GetDc(dc);
        if (cache != nullptr) {
            const SIZE image = ViewGraphics::GraphicSize(mBackground);
            // With no picture the whole cache is filled with the stock black brush.
            if (mBackground == nullptr) {
                const RECT all{0, 0, w, h};
                ::FillRect(cache, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
            } else if (image.cx < w || image.cy < h) {
                ViewGraphics::StretchGraphic(cache, RECT{0, 0, w, h}, mBackground);
            } else {
                // Large enough: centred, unscaled, cut at the edges.
                ViewGraphics::DrawGraphic(cache, (w - image.cx) / 2, (h - image.cy) / 2, mBackground);
            }
            // The flag is set only after a device context was obtained, so a failed GetDc makes
            // the next paint try again.
            mBackgroundCache.mIsValid = true;
        }
    }
    // Only the update rectangle is copied: a hover repaints a cell, not the panel.
    const RECT copy{std::max(0L, updateRect.left), std::max(0L, updateRect.top),
                    std::min<LONG>(w, updateRect.right), std::min<LONG>(h, updateRect.bottom)};
    // The copy rectangle is clamped to the cache: an update rectangle of (-10, 5, 2000, 50) on a
    // 1024×768 cache copies (0, 5, 1024, 50). An empty or inverted result copies nothing.
    if (HDC cache = mBackgroundCache.GetDc(dc);
        cache != nullptr && copy.left < copy.right && copy.top < copy.bottom) {
        ::BitBlt(dc, copy.left, copy.top, copy.right - copy.left, copy.bottom - copy.top, cache, copy.left,
                 copy.top, SRCCOPY);
    }

    // The hint is painted only when there are no children, and after them.
    PaintChildren(dc, updateRect);
    if (mChildren.empty())
        PaintWhenNoGroupFound(dc);

    // The dragged image is painted last so it shows over every group, and only during a shortcut
    // drag that still has a source.
    if (mDragDropManager != nullptr && mDragDropManager->IsActive() &&
        DragTypes::HasPrefix(mDragDropManager->GetType(), DragTypes::LinkItem)) {
        LinkGroupView* source = DragSource();
        const POINT p = mDragDropManager->GetPoint();
        const SIZE s = mDragDropManager->GetSize();
        if (source != nullptr)
            source->PaintDraggedImage(dc, DragImageRect(p, s));
    }
}

void TilebayView::PaintChildren(HDC dc, const RECT& updateRect)
{
    // Children paint bottom first. Each one is clipped to what the children above it
    // leave uncovered, so cells hidden under a later group cost nothing.
    std::vector<RECT> covers;
    // Every opaque rectangle is collected up front, so the loop below can test a child against all
    // the children above it.
    covers.reserve(mChildren.size());
    for (IElementView* child : mChildren)
        covers.push_back(child->GetOpaqueRect());
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        IElementView* child = mChildren[i];
        const RECT paint = child->GetPaintRect();
        if (!GroupGeometry::Intersects(paint, updateRect))
            continue;
        // The saved DC restores the clip region when each iteration ends, so one child's
        // exclusions never clip the next child.
        const Orvel::Common::UniqueSavedDc saved(dc);
        bool hidden = false;
        // Only later entries, which lie above this child, are excluded. The loop stops once the
        // clip region becomes empty (NULLREGION), and the child is then skipped.
        for (std::size_t j = i + 1; j < covers.size() && !hidden; ++j) {
            const RECT& cover = covers[j];
            if (!GroupGeometry::Intersects(cover, paint))
                continue;
            hidden = ::ExcludeClipRect(dc, cover.left, cover.top, cover.right, cover.bottom) == NULLREGION;
        }
        if (!hidden)
            child->Paint(dc, updateRect);
    }
}

void TilebayView::PaintWhenNoGroupFound(HDC dc)
{
    TRACE_FUNC("TilebayView::PaintWhenNoGroupFound");
    // The canvas keeps the panel's font face and gives the device context back as it was.
    Forms::Canvas canvas(dc);
    canvas.SetFontSize(16);
    canvas.SetFontColor(RGB(220, 220, 220));
    canvas.SetBrushStyle(Forms::BrushStyle::Clear);
    // The text rectangle is the view rectangle moved up by a scaled 60 pixels, so the vertically
    // centred hint sits above the middle.
    const RECT r = GroupGeometry::Offset(GetRect(), 0, -mScale.Px(60));
    canvas.TextRect(r, mNoGroupText,
                    Forms::TextFormat::Center | Forms::TextFormat::SingleLine |
                        Forms::TextFormat::VerticalCenter | Forms::TextFormat::NoPrefix);
}

// ---- pointer -----------------------------------------------------------------------

void TilebayView::MouseMove(const MouseRecord& record)
{
    // A change of hovered target sends leave to the old one and enter to the new one before the
    // move. This view never gets these calls itself, but mHoverChild may hold it.
    IElementView* child = HitTest(record.point.x, record.point.y);
    if (child != mHoverChild) {
        if (mHoverChild != nullptr && mHoverChild != this)
            mHoverChild->MouseLeave(record);
        mHoverChild = child;
        if (child != this)
            child->MouseEnter(record);
    }
    if (child != this)
        child->MouseMove(record);
}

void TilebayView::Click(const MouseRecord& record)
{
    // A click over empty panel space goes nowhere.
    IElementView* child = HitTest(record.point.x, record.point.y);
    if (child != this)
        child->Click(record);
}

void TilebayView::BeginDrag(POINT point)
{
    // Only a child under the point can start a drag.
    IElementView* child = HitTest(point.x, point.y);
    if (child != this)
        child->BeginDrag(point);
}

void TilebayView::DragMove(const DragRecord& record)
{
    // Each drag branch invalidates the old area before the move and the new area after it, so the
    // vacated pixels are repainted too.
    const POINT q = record.point;
    if (mDragDropManager != nullptr && mDragDropManager->IsActive()) {
        // The type is copied once, and the checks go by prefix, so subtypes of the two in-panel
        // kinds take the same branch.
        const std::string type = mDragDropManager->GetType();
        if (DragTypes::HasPrefix(type, DragTypes::LinkGroup)) {
            if (LinkGroupView* source = DragSource()) {
                InvalidateRect(record.window, source->GetPaintRect());
                source->DragMove(record);
                InvalidateRect(record.window, source->GetPaintRect());
            }
            mIsContentDirty = true;
        } else if (DragTypes::HasPrefix(type, DragTypes::LinkItem)) {
            InvalidateRect(record.window,
                           DragImageRect(mDragDropManager->GetPoint(), mDragDropManager->GetSize()));
            mDragDropManager->SetPoint(q);
            InvalidateRect(record.window, DragImageRect(q, mDragDropManager->GetSize()));
            mIsContentDirty = true;
        }
    }

    // Hover follows the same enter, over and leave rules as MouseMove, but with the drag calls.
    IElementView* child = HitTest(q.x, q.y);
    if (child == mHoverChild) {
        if (child != this)
            child->DragOver(record);
    } else {
        if (mHoverChild != nullptr && mHoverChild != this)
            mHoverChild->DragLeave(record);
        mHoverChild = child;
        if (child != this)
            child->DragEnter(record);
    }
    // UpdateWindow paints everything invalidated above at once, instead of waiting for a later
    // paint.
    UpdateWindow(record.window);
}

void TilebayView::EndDrag(const DragRecord& record)
{
    // With no active drag there is nothing to end, and the hover is left unchanged.
    if (mDragDropManager == nullptr || !mDragDropManager->IsActive())
        return;
    const std::string type = mDragDropManager->GetType();
    const POINT q = record.point;
    if (DragTypes::HasPrefix(type, DragTypes::LinkGroup)) {
        if (LinkGroupView* source = DragSource()) {
            InvalidateRect(record.window, source->GetPaintRect());
            source->EndDrag(record);
            InvalidateRect(record.window, source->GetPaintRect());
        }
        mIsContentDirty = true;
        UpdateWindow(record.window);
    } else if (DragTypes::HasPrefix(type, DragTypes::LinkItem)) {
        // The image's last rectangle is invalidated so the dragged icon vanishes, whatever the
        // drop does.
        InvalidateRect(record.window,
                       DragImageRect(mDragDropManager->GetPoint(), mDragDropManager->GetSize()));
        LinkGroupView* source = DragSource();
        IElementView* target = HitTest(q.x, q.y);
        if (source != nullptr) {
            // A drop back on its own group reorders inside that group, using the index stored when
            // the drag began.
            if (target == static_cast<IElementView*>(source)) {
                source->MoveLinkTo(source->mDraggedIndex, q);
            } else if (LinkGroupView* group = AsGroup(target)) {
                // Copied into the target first; the source loses it only when that worked.
                group->AcceptLinkFrom(*source, source->mDraggedIndex, q);
            }
            // Over empty panel space nothing changes.
            // The drag is over: the picture is not kept for the next one.
            source->mDraggedImage.reset();
        }
        mIsContentDirty = true;
    } else if (type == DragTypes::ShellItem) {
        // A shell drag that left, was cancelled or has dropped: the group under it loses its
        // insertion marker now, not at some later repaint.
        if (mHoverChild != nullptr && mHoverChild != this)
            mHoverChild->DragLeave(record);
        mHoverChild = nullptr;
        UpdateWindow(record.window);
    }
}

void TilebayView::DropLink(const std::wstring& path, POINT point)
{
    TRACE_FUNC("TilebayView::DropLink");
    // A drop on empty panel space adds nothing.
    if (LinkGroupView* group = AsGroup(HitTest(point.x, point.y)))
        group->DropLink(path, point);
}

void TilebayView::ShowContextMenu(int x, int y)
{
    TRACE_FUNC("TilebayView::ShowContextMenu");
    IElementView* target = HitTest(x, y);
    // Over a child, that child shows its own menu; over empty space the panel callback is used,
    // and nothing happens when it is unset.
    if (target != this) {
        target->ShowContextMenu(x, y);
    } else if (mOnContextMenu) {
        mOnContextMenu(this, POINT{x, y});
    }
}
