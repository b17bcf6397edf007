#pragma once

// The interface through which the panel window and the views talk to any view. Views
// are plain objects, not windows: the panel window forwards its paint, mouse and drop
// events to the panel view, which passes them on to the group view under the pointer.
// All coordinates are client pixels of the panel window.

#include <windows.h>

#include <boost/function.hpp>

#include <string>

class IDragDropManager;

// A pointer event: the panel window and the pointer.
struct MouseRecord
{
    HWND window;
    POINT point;
};

// A drag event: the pointer and the panel window.
struct DragRecord
{
    POINT point;
    HWND window;
};

class IElementView
{
public:
    virtual ~IElementView() = default;

    virtual void LayoutContents() = 0;
    virtual RECT GetRect() = 0;
    // The area the view paints; the panel window invalidates it on a repaint request.
    virtual RECT GetPaintRect() = 0;
    // A rectangle the view covers wholly when it paints (empty for none): views painted
    // below it need not paint there.
    virtual RECT GetOpaqueRect() = 0;
    // Fills the region; answers whether a buffered copy should be clipped to it.
    virtual bool GetClipRegion(HRGN region) = 0;
    // Where the view wants to be.
    virtual RECT GetPreferredRect() = 0;
    virtual void SetRect(const RECT& rect) = 0;
    virtual void Paint(HDC dc, const RECT& updateRect) = 0;
    virtual void BeginDrag(POINT point) = 0;
    virtual void DragMove(const DragRecord& record) = 0;
    virtual void EndDrag(const DragRecord& record) = 0;
    virtual void Click(const MouseRecord& record) = 0;
    virtual void MouseMove(const MouseRecord& record) = 0;
    virtual void MouseEnter(const MouseRecord& record) = 0;
    virtual void MouseLeave(const MouseRecord& record) = 0;
    virtual void DragOver(const DragRecord& record) = 0;
    virtual void DragEnter(const DragRecord& record) = 0;
    virtual void DragLeave(const DragRecord& record) = 0;
    // The view under (x, y), or null.
    virtual IElementView* HitTest(int x, int y) = 0;
    virtual void SetDragDropManager(IDragDropManager* manager) = 0;
    virtual std::string GetTypeName() = 0;
    // A shell item turned into the shortcut file at path was dropped at point.
    virtual void DropLink(const std::wstring& path, POINT point) = 0;
    virtual void ShowContextMenu(int x, int y) = 0;

    // Called with this view and false whenever its content or size changed. The panel
    // window binds it to invalidating GetPaintRect() without erasing. Empty means
    // nobody listens.
    boost::function<void(IElementView*, bool)> mOnRequestRepaint;
    // Called with this view and a rectangle (client pixels) when only that area changed,
    // e.g. the cells a hover moved between. The panel window binds it to invalidating the
    // rectangle without erasing. Empty: the whole view is requested instead.
    boost::function<void(IElementView*, const RECT&)> mOnRequestRepaintRect;

protected:
    // Calls mOnRequestRepaint when someone listens (an empty function would throw).
    void RequestRepaint()
    {
        if (mOnRequestRepaint)
            mOnRequestRepaint(this, false);
    }
    // Asks for the rectangle only; falls back to the whole view when nobody listens.
    void RequestRepaintRect(const RECT& rect)
    {
        if (mOnRequestRepaintRect) {
            mOnRequestRepaintRect(this, rect);
        } else {
            RequestRepaint();
        }
    }
};
