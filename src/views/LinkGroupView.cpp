#include "views/LinkGroupView.h"

#include "model/LinkGroupModel.h"
#include "toolkit/Log.h"
#include "views/IDragDropManager.h"

#include <exception>

using namespace GroupGeometry;

namespace {

// Keeps the device context's clip region, text colour, background mode and selected
// objects as they were before a group painted.
class SavedDcState {
public:
  explicit SavedDcState(HDC dc) : mDc(dc), mSaved(::SaveDC(dc)) {}
  ~SavedDcState() {
    if (mSaved != 0) ::RestoreDC(mDc, mSaved);
  }
  SavedDcState(const SavedDcState&) = delete;
  SavedDcState& operator=(const SavedDcState&) = delete;

private:
  HDC mDc;
  int mSaved;
};

}  // namespace

// ---- geometry ----------------------------------------------------------------------

IconStyle LinkGroupView::Style() const {
  if (mModel == nullptr) return IconStyle::Large;
  return StyleOf(mModel->mSettings.IsLarge, mModel->mSettings.IsTitleVisible);
}

LinkItemModel* LinkGroupView::Item(int index) const {
  if (mModel == nullptr || index < 0 || index >= static_cast<int>(mModel->mLinks.size())) return nullptr;
  return mModel->mLinks[index].get();
}

int LinkGroupView::ItemCount() const {
  return mModel != nullptr ? static_cast<int>(mModel->mLinks.size()) : 0;
}

void LinkGroupView::LoadModel() {
  if (mModel == nullptr) return;
  const LinkGroupSettings& s = mModel->mSettings;
  mColumnCount = s.Column;
  const CellSize cell = CellSizeFor(StyleOf(s.IsLarge, s.IsTitleVisible));
  mCellWidth = cell.width;
  mCellHeight = cell.height;
  mRect.left = s.X;
  mRect.top = s.Y;
  mItemRects.assign(mModel->mLinks.size(), RECT{0, 0, 0, 0});
  mIsContentDirty = true;
}

RECT LinkGroupView::GetContentRect() const { return ContentRect(mRect); }

int LinkGroupView::GetRowCount(int columns) const { return RowCount(ItemCount(), columns); }

Grid LinkGroupView::ComputeGrid() const { return GroupGeometry::ComputeGrid(mRect, Cell(), ItemCount()); }

RECT LinkGroupView::GetRectForGrid(int columns, int rows) const {
  return RectForGrid(mRect, Cell(), columns, rows);
}

RECT LinkGroupView::GetPreferredRect() { return PreferredRect(mRect, Cell(), mColumnCount, ItemCount()); }

void LinkGroupView::LayoutContents() { LayoutItems(mRect, Cell(), mItemRects); }

void LinkGroupView::SetRect(const RECT& rect) {
  ElementViewBase::SetRect(rect);
  if (mModel != nullptr) {
    mModel->mSettings.X = rect.left;
    mModel->mSettings.Y = rect.top;
  }
}

RECT LinkGroupView::GetPaintRect() { return PaintRect(mRect); }

bool LinkGroupView::GetClipRegion(HRGN region) {
  const RECT c = GetContentRect();
  Forms::UniqueRegion rounded(::CreateRoundRectRgn(c.left, c.top, c.right, c.bottom, CornerSize, CornerSize));
  Forms::UniqueRegion strip(::CreateRectRgn(c.left + 5, c.bottom - 1, c.right - 5, c.bottom + 2));
  ::CombineRgn(region, rounded.get(), strip.get(), RGN_OR);
  return true;
}

int LinkGroupView::GetLinkIndexByPos(POINT point, bool& insertAfter) {
  TRACE_FUNC("LinkGroupView::GetLinkIndexByPos");
  return LinkIndexByPos(mRect, mItemRects, Cell(), point, insertAfter);
}

int LinkGroupView::GetLinkIndexByPos(POINT point) {
  bool ignored = false;
  return GetLinkIndexByPos(point, ignored);
}

// ---- painting ----------------------------------------------------------------------

bool LinkGroupView::LeftButtonDown() const {
  if (mIsLeftButtonDown) return mIsLeftButtonDown();
  return (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
}

void LinkGroupView::PaintOnDc(HDC dc, const RECT& updateRect) {
  TRACE_FUNC("LinkGroupView::PaintOnDc");
  if (!Intersects(updateRect, GetPaintRect())) return;

  SavedDcState saved(dc);
  POINT origin{0, 0};
  ::LPtoDP(dc, &origin, 1);

  RECT content = GetContentRect();
  Forms::UniqueRegion region(
      ::CreateRoundRectRgn(content.left, content.top, content.right, content.bottom, CornerSize, CornerSize));

  ViewGraphics::PaintDecoration(dc, content, mOnPaintDecoration);

  // The background and the items stay inside the rounded content; any clip the caller
  // set stays in force as well.
  if (region) {
    ::OffsetRgn(region.get(), origin.x, origin.y);
    ::ExtSelectClipRgn(dc, region.get(), RGN_AND);
  }
  ViewGraphics::StretchGraphic(dc, content, mBackground);
  PaintContents(dc, updateRect);
}

void LinkGroupView::PaintContents(HDC dc, const RECT&) {
  TRACE_FUNC("LinkGroupView::PaintContents");
  const int n = ItemCount();
  if (n == 0) return;
  const bool leftDown = LeftButtonDown();
  const CellSize cell = Cell();

  bool markerWanted = false;
  if (leftDown && mDragDropManager != nullptr && mDragDropManager->IsActive()) {
    const std::string type = mDragDropManager->GetType();
    markerWanted = type == DragTypes::LinkItem || type == DragTypes::ShellItem;
  }
  // Cells wholly outside what the device context can draw show nothing, so they are
  // skipped: drawing an icon is the costly part of a paint. The marker may lie just left
  // of its cell, so the test widens the cell by the marker's width.
  RECT visible{0, 0, 0, 0};
  const int clipKind = ::GetClipBox(dc, &visible);
  if (clipKind == NULLREGION) return;
  const bool canSkip = clipKind != ERROR;

  const HBRUSH grey = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
  const HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  ::SetBkMode(dc, TRANSPARENT);

  for (int i = 0; i < n; ++i) {
    LinkItemModel* item = Item(i);
    const RECT c = PaintCellRect(mRect, mItemRects[i], cell);
    if (canSkip && !Intersects(RECT{c.left - MarkerWidth, c.top, c.right, c.bottom}, visible)) continue;

    if (!leftDown && mHoverIndex == i) {
      ::FillRect(dc, &c, grey);
      const RECT inner{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
      ::FillRect(dc, &inner, white);
    } else if (markerWanted && (mHoverIndex == i || (i == n - 1 && mHoverIndex == n))) {
      const RECT marker = MarkerRect(c, mIsInsertAfter);
      ::FillRect(dc, &marker, grey);
    }

    // One shortcut that cannot be painted costs its own cell, never the whole panel.
    const bool failedBefore = mFailedItems.count(item->GetPath()) != 0;
    try {
      PaintItem(dc, *item, c, failedBefore);
    } catch (const std::exception& error) {
      if (mFailedItems.insert(item->GetPath()).second) {
        LOG_ERR("LinkGroupView::PaintContents",
                L"Cannot paint shortcut " << item->GetPath() << L": " << Orvel::Common::Logging::Widen(error.what()));
      }
      try {
        PaintItem(dc, *item, c, true);
      } catch (...) {
      }
    }
  }
}

void LinkGroupView::PaintItem(HDC dc, LinkItemModel& item, const RECT& c, bool placeholder) {
  const IconStyle style = Style();
  const CellSize cell = Cell();
  const POINT iconOffset = IconOffset(style, cell);
  const int iconSize = IconSize(style);
  const bool small = style == IconStyle::Small;

  // Icons are no longer read at paint time; until the item's pixel images are painted,
  // every item shows the stand-in.
  HICON icon = LinkItemModel::PlaceholderIcon(!small);
  if (icon != nullptr) {
    ::DrawIconEx(dc, c.left + iconOffset.x, c.top + iconOffset.y, icon, iconSize, iconSize, 0, nullptr,
                 DI_NORMAL | DI_COMPAT);
  }

  if (style == IconStyle::Large) return;
  RECT caption = CaptionRect(style, c, cell);
  const std::wstring name =
      placeholder ? LinkItemModel::FileNameWithoutLnk(item.GetPath()) : item.GetDisplayName();
  // No prefix processing: an "&" in a shortcut's name is shown as it is.
  UINT format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
  if (small) {
    ::SetTextColor(dc, RGB(50, 50, 50));
    format |= DT_LEFT;
  } else {
    ::SetTextColor(dc, RGB(100, 100, 100));
    format |= DT_CENTER;
  }
  ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &caption, format);
}

// ---- pointer -----------------------------------------------------------------------

void LinkGroupView::MouseEnter(const MouseRecord& record) {
  const int i = GetLinkIndexByPos(record.point, mIsInsertAfter);
  if (i != mHoverIndex) Invalidate();
  mHoverIndex = i;
}

void LinkGroupView::MouseMove(const MouseRecord& record) {
  const int i = GetLinkIndexByPos(record.point, mIsInsertAfter);
  if (i != mHoverIndex) {
    Invalidate();
    if (LinkItemModel* item = Item(i)) {
      if (item->mIsShowingToolTip) {
        if (mOnShowToolTip) {
          std::wstring text = item->GetDisplayName();
          mOnShowToolTip(this, text, ToolTipPoint(mRect, mItemRects[i]));
        }
      } else if (mOnHideToolTip) {
        mOnHideToolTip();
      }
    }
  }
  mHoverIndex = i;
}

void LinkGroupView::MouseLeave(const MouseRecord&) {
  mHoverIndex = -2;
  Invalidate();
  if (mOnHideToolTip) mOnHideToolTip();
}

void LinkGroupView::Click(const MouseRecord&) {
  // The last hover decides, not the click point.
  if (LinkItemModel* item = Item(mHoverIndex)) item->Open();
}

void LinkGroupView::DragEnter(const DragRecord& record) {
  mHoverIndex = GetLinkIndexByPos(record.point, mIsInsertAfter);
  Invalidate();
}

void LinkGroupView::DragOver(const DragRecord& record) {
  mHoverIndex = GetLinkIndexByPos(record.point, mIsInsertAfter);
  Invalidate();
}

void LinkGroupView::DragLeave(const DragRecord&) {
  mHoverIndex = -2;
  Invalidate();
}

void LinkGroupView::BeginDrag(POINT p) {
  mDragStartRect = GetRect();
  mDragStartPoint = p;
  const DragZone zone = ZoneAt(mRect, p);
  if (zone != DragZone::Items) {
    mDragMode = zone == DragZone::MoveBand ? DragModeMove : DragModeResize;
    if (mDragDropManager != nullptr) {
      mDragDropManager->SetSource(this);
      mDragDropManager->SetType(DragTypes::LinkGroup);
    }
    return;
  }
  mDragMode = DragModeItem;
  if (mDragDropManager == nullptr) return;
  const int i = GetLinkIndexByPos(p);
  LinkItemModel* item = Item(i);
  // On the margin or the frame no drag starts.
  if (item == nullptr) return;
  mDragDropManager->SetSource(this);
  mDragDropManager->SetType(DragTypes::LinkItem);
  mDragDropManager->SetSize(SIZE{DragImageSize, DragImageSize});
  mDragDropManager->SetPoint(p);
  mDraggedIndex = i;
  mDraggedIcon = LinkItemModel::PlaceholderIcon(true);
  mDraggedPath = item->GetPath();
}

void LinkGroupView::DragMove(const DragRecord& record) {
  const int dx = record.point.x - mDragStartPoint.x;
  const int dy = record.point.y - mDragStartPoint.y;
  if (mDragMode == DragModeMove) {
    SetRect(MovedRect(mDragStartRect, dx, dy));
  } else if (mDragMode == DragModeResize) {
    mIsContentDirty = true;
    SetRect(ResizedRect(mDragStartRect, dx, dy));
    LayoutContents();
  }
  // Dragging an item: the panel view moves the drag icon.
}

void LinkGroupView::EndDrag(const DragRecord&) {
  if (mDragDropManager != nullptr) mDragDropManager->SetSource(nullptr);
  if (mDragMode == DragModeResize) {
    // The group snaps to the exact size of its grid.
    const Grid grid = ComputeGrid();
    mColumnCount = grid.columns;
    mRowCount = grid.rows;
    mIsContentDirty = true;
    SetRect(GetRectForGrid(grid.columns, grid.rows));
    LayoutContents();
  }
  if (mModel != nullptr) {
    mModel->mSettings.Column = mColumnCount;
    mModel->mSettings.X = mRect.left;
    mModel->mSettings.Y = mRect.top;
    mModel->mSettings.Save();
  }
}

// ---- changes of the items ------------------------------------------------------------

void LinkGroupView::Reload() {
  LoadModel();
  SetRect(GetPreferredRect());
  LayoutContents();
  RequestRepaint();
}

int LinkGroupView::InsertPositionAt(POINT point) {
  bool after = false;
  const int i = GetLinkIndexByPos(point, after);
  // On the frame: the end of the list.
  if (i == -1) return ItemCount();
  return after ? i + 1 : i;
}

void LinkGroupView::MoveLinkTo(int index, POINT point) {
  if (mModel == nullptr) return;
  mModel->MoveLink(index, InsertPositionAt(point));
  Reload();
}

bool LinkGroupView::ImportLinkAt(const std::wstring& path, POINT point) {
  if (mModel == nullptr) return false;
  const bool imported = mModel->ImportLinkFile(path, InsertPositionAt(point));
  Reload();
  return imported;
}

void LinkGroupView::DropLink(const std::wstring& path, POINT point) { ImportLinkAt(path, point); }

bool LinkGroupView::AcceptLinkFrom(LinkGroupView& source, int index, POINT point) {
  if (mModel == nullptr || source.mModel == nullptr) return false;
  if (&source == this) {
    MoveLinkTo(index, point);
    return true;
  }
  const int position = InsertPositionAt(point);
  // The source's old rectangle must be repainted before it shrinks.
  source.RequestRepaint();
  const bool moved = source.mModel->MoveLinkToGroup(index, *mModel, position);
  Reload();
  source.Reload();
  return moved;
}

void LinkGroupView::DeleteLink(int index) {
  RequestRepaint();
  if (mModel != nullptr) mModel->RemoveLink(index);
  Reload();
}

void LinkGroupView::Refresh() {
  RequestRepaint();
  Reload();
}

void LinkGroupView::ShowContextMenu(int x, int y) {
  const POINT p{x, y};
  const int i = GetLinkIndexByPos(p);
  if (i >= 0 && i < ItemCount()) {
    if (mOnLinkItemContextMenu) mOnLinkItemContextMenu(this, i, p);
  } else if (mOnGroupContextMenu) {
    mOnGroupContextMenu(this, p);
  }
}
