#pragma once

// One group on the panel: a rounded, framed rectangle with a grid of shortcut cells.
// Where things lie comes from GroupGeometry; this class paints, tracks the pointer and
// turns drags, drops and clicks into changes of its group model.

#include "forms/PixelImage.h"
#include "model/ShortcutLook.h"
#include "toolkit/Dpi.h"
#include "views/BitmapCache.h"
#include "views/ElementViewBase.h"
#include "views/GroupGeometry.h"
#include "views/IconAtlas.h"
#include "views/StretchedBackgrounds.h"
#include "views/ViewGraphics.h"

#include <boost/function.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class LinkGroupModel;
class LinkItemModel;

class LinkGroupView : public ElementViewBase
{
public:
    // What a press on the group started: dragging one of its items, moving the group by
    // its top band or resizing it by its bottom-right corner.
    enum class DragMode : std::int32_t
    {
        Item = 0,
        Move = 1,
        Resize = 2
    };
    // mHoverIndex and GetLinkIndexByPos off the content area (the value GroupGeometry's
    // hit test gives there).
    static constexpr int kOutsideContent = -1;
    // mHoverIndex once the pointer has left the group, or before it ever came.
    static constexpr int kPointerGone = -2;

    LinkGroupView() = default;

    // Geometry.
    // Reads the model again: columns, cell size of its icon style, left and top, one
    // (not yet laid out) cell per item. Callers follow it with
    // SetShownRect(GetPreferredRect()) and LayoutContents().
    void LoadModel();
    // The display scaling the group is drawn at (96 DPI until told). A change reads the
    // model again and lays the group out at the new sizes; its stored place stays.
    void SetScale(Orvel::Common::DpiScale scale);
    Orvel::Common::DpiScale Scale() const { return mMetrics.scale; }
    // The rectangle the group is shown inside (the panel's); empty for no limit. Takes
    // effect at the next layout.
    void SetBounds(const RECT& bounds) { mBounds = bounds; }
    RECT GetContentRect() const;
    int GetRowCount(int columns) const;
    GroupGeometry::Grid ComputeGrid() const;
    RECT GetRectForGrid(int columns, int rows) const;
    // The rectangle for the column setting and item count at the stored place, pulled
    // inside the bounds when the panel is too small for it.
    RECT GetPreferredRect() override;
    void LayoutContents() override;
    // The group is put here (moved or resized by the user, or a new group's first place):
    // shown here, and the model's X and Y become this place in 96-DPI units (in memory;
    // saved when a drag ends).
    void SetRect(const RECT& rect) override;
    // Shows the group here and leaves its stored place alone: a layout, which may have
    // pulled the group inside a smaller panel.
    void SetShownRect(const RECT& rect);
    RECT GetPaintRect() override;
    // The inside of the content, when the background covers it: a Forms::Bitmap is drawn
    // by copying, so nothing of a group below shows through there.
    RECT GetOpaqueRect() override;
    bool GetClipRegion(HRGN region) override;
    std::string GetTypeName() override { return "IElementView/LinkGroupView"; }
    // An item index, the item count (inside the content but on no item; the flag is set),
    // or kOutsideContent (the flag is left as it was).
    int GetLinkIndexByPos(POINT point, bool& insertAfter);
    int GetLinkIndexByPos(POINT point);
    int ItemCount() const;

    // Painting. Icons come from the items' images through the atlas; a cell whose image
    // has not arrived shows the placeholder, and what the painted cells miss is handed to
    // mOnLooksWanted at the end of the paint.
    void PaintContents(HDC dc, const RECT& updateRect);
    // Asks for the repaint of one item's cell (its look arrived).
    void RepaintLink(int index);
    // The dragged item's image (the placeholder while it has none) into the rectangle.
    void PaintDraggedImage(HDC dc, const RECT& rect);

    // Pointer.
    void MouseEnter(const MouseRecord& record) override;
    void MouseMove(const MouseRecord& record) override;
    void MouseLeave(const MouseRecord& record) override;
    void Click(const MouseRecord& record) override;
    void DragEnter(const DragRecord& record) override;
    void DragOver(const DragRecord& record) override;
    void DragLeave(const DragRecord& record) override;
    void BeginDrag(POINT point) override;
    void DragMove(const DragRecord& record) override;
    void EndDrag(const DragRecord& record) override;

    // Changes of the group's items; each reloads the view and asks for a repaint.
    void DropLink(const std::wstring& path, POINT point) override;
    // DropLink that tells whether the shortcut file could be imported.
    bool ImportLinkAt(const std::wstring& path, POINT point);
    // Takes item `index` of `source` into this group at the place under the point. The
    // source loses it only when the import here succeeded.
    bool AcceptLinkFrom(LinkGroupView& source, int index, POINT point);
    void MoveLinkTo(int index, POINT point);
    void DeleteLink(int index);
    void Refresh();
    void ShowContextMenu(int x, int y) override;

    // Callbacks bound by the panel window; each is skipped while empty.
    // Paints the group's frame around the content rectangle (and its reflection below).
    boost::function<void(Forms::Canvas*, RECT&)> mOnPaintDecoration;
    boost::function<void(LinkGroupView*, int, POINT)> mOnLinkItemContextMenu;
    boost::function<void(LinkGroupView*, POINT)> mOnGroupContextMenu;
    boost::function<void(LinkGroupView*, std::wstring&, POINT)> mOnShowToolTip;
    boost::function<void()> mOnHideToolTip;
    // Receives, once per paint and in paint order, what the painted cells still miss and
    // have not asked for before: the icon of the group's style, and the name where the
    // style shows captions. The panel window hands the requests to the icon loader.
    boost::function<void(const std::vector<LookRequest>&)> mOnLooksWanted;
    // Whether the left button is down; empty asks the platform. Painting shows the hover
    // highlight with the button up and the insertion marker with it down.
    boost::function<bool()> mIsLeftButtonDown;
    // A move or resize drag of the group begins (before its place changes) and ends (after
    // the new place is saved): the panel keeps the gesture so that it can be taken back.
    boost::function<void(LinkGroupModel*)> mOnPlaceBegin;
    boost::function<void(LinkGroupModel*)> mOnPlaceEnd;
    // Whether an item is drawn dimmed (it does not match the panel's type-to-find text);
    // empty: none is.
    boost::function<bool(int)> mIsDimmed;
    // The item that has the keyboard focus (a focus mark around its cell); -1 for none.
    int mFocusIndex = -1;
    // The item's cell in panel coordinates as painted; empty for an index off the list.
    RECT ItemCellRect(int index) const;

    LinkGroupModel* mModel = nullptr;
    // Stretched over the content rectangle; not owned.
    const Forms::Graphic* mBackground = nullptr;
    // Where the icons are drawn from, shared by every group of the panel; not owned. While
    // null the view makes one of its own.
    IconAtlas* mAtlas = nullptr;
    // The stretched copies of the background, shared by every group of the panel; not
    // owned. While null the view keeps its own.
    StretchedBackgrounds* mBackgrounds = nullptr;

    RECT mDragStartRect{0, 0, 0, 0};
    POINT mDragStartPoint{0, 0};
    // The item under the pointer: an index, the item count (inside the group but on no
    // item), kOutsideContent or kPointerGone.
    int mHoverIndex = kPointerGone;
    bool mIsInsertAfter = false;
    DragMode mDragMode = DragMode::Item;
    // Held here so that the picture outlives an item that goes away during the drag;
    // null while the item had no image yet.
    std::shared_ptr<const Forms::PixelImage> mDraggedImage;
    std::wstring mDraggedPath;
    int mDraggedIndex = 0;
    int mColumnCount = 0;
    int mRowCount = 0;
    // Each item's cell relative to the item area's origin.
    std::vector<RECT> mItemRects;
    // In pixels at the group's scaling.
    int mCellWidth = 60;
    int mCellHeight = 48;

protected:
    void PaintOnDc(HDC dc, const RECT& updateRect) override;

private:
    GroupGeometry::CellSize Cell() const { return GroupGeometry::CellSize{mCellWidth, mCellHeight}; }
    GroupGeometry::IconStyle Style() const;
    // The model's place in pixels at the group's scaling (the rectangle's left and top
    // only); the shown place when there is no model.
    RECT StoredPlace() const;
    // The model's X and Y from a shown place.
    void StorePlace(const RECT& rect);
    LinkItemModel* Item(int index) const;
    bool LeftButtonDown() const;
    IconAtlas& Atlas();
    StretchedBackgrounds& Backgrounds();
    // The background stretched over the content rectangle, from the cache (made again
    // when the picture, its size or the content's size changed).
    void PaintBackground(HDC dc, const RECT& content);
    // One item's icon and caption in its cell.
    void PaintItem(HDC dc, int index, LinkItemModel& item, const RECT& cell, bool placeholder);
    struct FittedText;
    // The caption cut to fit the width with an ellipsis, remembered per cell.
    const FittedText& FittedCaption(HDC dc, int index, const std::wstring& name, int width);
    // What the hover highlight or insertion marker of a hover index can touch: the cell
    // and the marker's room left of it; empty for none.
    RECT HoverArea(int hoverIndex) const;
    // Sets the hover and asks for the repaint of the cells it left and reached.
    void SetHover(int index, bool insertAfter);
    // The insertion point in the item list for a drop or move at the point.
    int InsertPositionAt(POINT point);
    // LoadModel, preferred rectangle, layout, repaint request.
    void Reload();

    GroupGeometry::Metrics mMetrics;
    RECT mBounds{0, 0, 0, 0};
    // Shortcuts whose cell failed to paint once: logged once, then drawn as placeholders.
    std::set<std::wstring> mFailedItems;
    std::unique_ptr<IconAtlas> mOwnAtlas;
    // Fitting a caption with an ellipsis measures the text; a cell keeps its last result
    // and measures again only when its name, width or font changed.
    struct FittedText
    {
        std::wstring name;
        int width = -1;
        HGDIOBJ font = nullptr;
        std::wstring fitted;
        int extent = 0; // the fitted text's width
    };
    std::vector<FittedText> mCaptions;
    std::unique_ptr<StretchedBackgrounds> mOwnBackgrounds;
};
