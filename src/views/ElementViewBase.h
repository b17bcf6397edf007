#pragma once

#include "toolkit/Handles.h"
#include "views/IElementView.h"

// Defaults for every view: keeps the view's rectangle and can paint through an
// off-screen buffer. In this product every view paints directly (mIsBuffered false);
// the buffered path stays available to views that want it.
class ElementViewBase : public virtual IElementView
{
public:
    ElementViewBase() = default;
    ElementViewBase(const ElementViewBase&) = delete;
    ElementViewBase& operator=(const ElementViewBase&) = delete;

    RECT GetRect() override { return mRect; }
    RECT GetPaintRect() override { return mRect; }
    RECT GetOpaqueRect() override { return RECT{0, 0, 0, 0}; }
    bool GetClipRegion(HRGN region) override;
    RECT GetPreferredRect() override { return mRect; }
    void SetRect(const RECT& rect) override;
    IElementView* HitTest(int x, int y) override;
    void Click(const MouseRecord&) override {}
    void MouseMove(const MouseRecord&) override {}
    void MouseEnter(const MouseRecord&) override {}
    void MouseLeave(const MouseRecord&) override {}
    void DragOver(const DragRecord&) override {}
    void DragEnter(const DragRecord&) override {}
    void DragLeave(const DragRecord&) override {}
    void LayoutContents() override {}
    void SetDragDropManager(IDragDropManager* manager) override { mDragDropManager = manager; }
    std::string GetTypeName() override { return "ElementViewBase"; }
    void Paint(HDC dc, const RECT& updateRect) override;

    bool mIsBuffered = false;
    bool mIsContentDirty = true;
    bool mIsBufferDirty = true;

protected:
    // The view's own picture; concrete views draw here.
    virtual void PaintOnDc(HDC dc, const RECT& updateRect);

    // Declared in the order they must outlive each other: the surface's own bitmap is
    // selected back before the surface goes, and the surface goes before the buffer's
    // bitmap.
    Orvel::Common::UniqueBitmap mBufferBitmap;
    Orvel::Common::UniqueHdc mBufferDc;
    Orvel::Common::ScopedSelectObject mBufferSelection;
    RECT mRect{0, 0, 0, 0};
    IDragDropManager* mDragDropManager = nullptr;
};
