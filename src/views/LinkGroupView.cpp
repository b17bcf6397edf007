/*
 * Shows one group of shortcuts as a rounded panel of cells and turns pointer and drag events into
 * changes of its model. The model's settings give the column count, the icon style and a position
 * in scale-free units. LoadModel and Reload turn these into pixel cell sizes, a preferred
 * rectangle and per-item cell rectangles from GroupGeometry. Painting clips to the rounded content
 * and draws the background, then each visible cell's hover or drop marker, its icon (through an
 * IconAtlas, falling back to a placeholder), its cached caption and its focus mark. Each change to
 * the items goes to the model first and is followed by Reload, which rebuilds the caches and asks
 * for a repaint.
 */
#include "views/LinkGroupView.h"

#include "forms/Bitmap.h"
#include "forms/KeyState.h"
#include "model/LinkGroupModel.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "views/IDragDropManager.h"
#include "views/PlaceholderImage.h"

#include <exception>
#include <optional>

using namespace GroupGeometry;

// ---- geometry ----------------------------------------------------------------------

IconStyle LinkGroupView::Style() const
{
    // Without a model the style falls back to Large.
    if (mModel == nullptr)
        return IconStyle::Large;
    return StyleOf(mModel->mSettings.IsLarge, mModel->mSettings.IsTitleVisible);
}

LinkItemModel* LinkGroupView::Item(int index) const
{
    // Null for no model or for any index outside the list, including a hover index that marks no
    // item, so callers test the result rather than the range.
    if (mModel == nullptr || index < 0 || index >= static_cast<int>(mModel->mLinks.size()))
        return nullptr;
    return mModel->mLinks[index].get();
}

int LinkGroupView::ItemCount() const
{
    return mModel != nullptr ? static_cast<int>(mModel->mLinks.size()) : 0;
}

void LinkGroupView::LoadModel()
{
    if (mModel == nullptr)
        return;
    const LinkGroupSettings& s = mModel->mSettings;
    mColumnCount = s.Column;
    const CellSize cell = CellSizeFor(mMetrics, StyleOf(s.IsLarge, s.IsTitleVisible));
    mCellWidth = cell.width;
    mCellHeight = cell.height;
    // Only left and top come from the stored place; the size is set later by Reload through
    // SetShownRect. Both caches are sized to the link count so painting can index them in step
    // with the model.
    const RECT place = StoredPlace();
    mRect.left = place.left;
    mRect.top = place.top;
    mItemRects.assign(mModel->mLinks.size(), RECT{0, 0, 0, 0});
    mCaptions.assign(mModel->mLinks.size(), FittedText{});
    mIsContentDirty = true;
}

void LinkGroupView::SetScale(Orvel::Common::DpiScale scale)
{
    if (scale == mMetrics.scale)
        return;
    // The repaint is asked for before the metrics change, so the area at the old scale is
    // invalidated; Reload asks again for the new one.
    RequestRepaint();
    mMetrics = GroupGeometry::Metrics(scale);
    // Without a model only the cell size follows the new scale.
    if (mModel == nullptr) {
        const CellSize cell = CellSizeFor(mMetrics, Style());
        mCellWidth = cell.width;
        mCellHeight = cell.height;
        return;
    }
    Reload();
}

RECT LinkGroupView::StoredPlace() const
{
    if (mModel == nullptr)
        return mRect;
    const Orvel::Common::DpiScale scale = mMetrics.scale;
    // The model keeps the position in scale-independent units. Only left and top are filled; right
    // and bottom stay zero.
    return RECT{scale.Px(mModel->mSettings.X), scale.Px(mModel->mSettings.Y), 0, 0};
}

void LinkGroupView::StorePlace(const RECT& rect)
{
    if (mModel == nullptr)
        return;
    mModel->mSettings.X = mMetrics.scale.Units(rect.left);
    mModel->mSettings.Y = mMetrics.scale.Units(rect.top);
}

RECT LinkGroupView::GetContentRect() const
{
    return ContentRect(mMetrics, mRect);
}

int LinkGroupView::GetRowCount(int columns) const
{
    return RowCount(ItemCount(), columns);
}

Grid LinkGroupView::ComputeGrid() const
{
    return GroupGeometry::ComputeGrid(mMetrics, mRect, Cell(), ItemCount());
}

RECT LinkGroupView::GetRectForGrid(int columns, int rows) const
{
    return RectForGrid(mMetrics, mRect, Cell(), columns, rows);
}

// The size comes from the column and item counts at the stored position, and the rectangle is then
// pulled inside mBounds.
RECT LinkGroupView::GetPreferredRect()
{
    return PulledInside(PreferredRect(mMetrics, StoredPlace(), Cell(), mColumnCount, ItemCount()), mBounds);
}

void LinkGroupView::LayoutContents()
{
    LayoutItems(mMetrics, mRect, Cell(), mItemRects);
}

void LinkGroupView::SetRect(const RECT& rect)
{
    ElementViewBase::SetRect(rect);
    StorePlace(rect);
}

// Shows the rectangle without storing it. SetRect above also writes the place to the model, which
// would let a rectangle that Reload pulled inside mBounds replace the chosen position.
void LinkGroupView::SetShownRect(const RECT& rect)
{
    ElementViewBase::SetRect(rect);
}

RECT LinkGroupView::GetPaintRect()
{
    return PaintRect(mMetrics, mRect);
}

RECT LinkGroupView::GetOpaqueRect()
{
    // Only a non-empty Forms::Bitmap background counts as covering; any other background gives an
    // empty rectangle.
    const auto* bitmap = dynamic_cast<const Forms::Bitmap*>(mBackground);
    if (bitmap == nullptr || bitmap->Empty())
        return RECT{0, 0, 0, 0};
    // Inside the rounded corners (and the region's missing last column and row).
    const RECT c = GetContentRect();
    const int corner = mMetrics.cornerSize;
    return RECT{c.left + corner, c.top + corner, c.right - corner, c.bottom - corner};
}

bool LinkGroupView::GetClipRegion(HRGN region)
{
    const RECT c = GetContentRect();
    const int corner = mMetrics.cornerSize;
    // The rounded content is joined with a strip running from the last content row to 2 scaled
    // pixels below it, between the corners. The temporary regions are freed once combined.
    Orvel::Common::UniqueRegion rounded(
        ::CreateRoundRectRgn(c.left, c.top, c.right, c.bottom, corner, corner));
    Orvel::Common::UniqueRegion strip(
        ::CreateRectRgn(c.left + corner, c.bottom - 1, c.right - corner, c.bottom + mMetrics.Px(2)));
    ::CombineRgn(region, rounded.get(), strip.get(), RGN_OR);
    return true;
}

int LinkGroupView::GetLinkIndexByPos(POINT point, bool& insertAfter)
{
    TRACE_FUNC("LinkGroupView::GetLinkIndexByPos");
    return LinkIndexByPos(mMetrics, mRect, mItemRects, Cell(), point, insertAfter);
}

int LinkGroupView::GetLinkIndexByPos(POINT point)
{
    bool ignored = false;
    return GetLinkIndexByPos(point, ignored);
}

// ---- painting ----------------------------------------------------------------------

bool LinkGroupView::LeftButtonDown() const
{
    // When mIsLeftButtonDown is set, it replaces the real button state.
    if (mIsLeftButtonDown)
        return mIsLeftButtonDown();
    return Forms::IsLeftButtonDown();
}

void LinkGroupView::PaintOnDc(HDC dc, const RECT& updateRect)
{
    TRACE_FUNC("LinkGroupView::PaintOnDc");
    // Nothing is painted when the update rectangle misses the whole paint area.
    if (!Intersects(updateRect, GetPaintRect()))
        return;

    // The clip region, text colour, background mode and selected objects come back as
    // they were before the group painted.
    const Orvel::Common::UniqueSavedDc saved(dc);
    // Clip regions are in device units, so the rounded region is later moved by the device
    // position of the logical origin before it is selected.
    POINT origin{0, 0};
    ::LPtoDP(dc, &origin, 1);

    RECT content = GetContentRect();
    Orvel::Common::UniqueRegion region(::CreateRoundRectRgn(
        content.left, content.top, content.right, content.bottom, mMetrics.cornerSize, mMetrics.cornerSize));

    // Whatever the frame would paint inside the opaque background is painted over at once,
    // so a repaint that stays there (a hover, an arriving icon) leaves the frame out.
    RECT drawable{0, 0, 0, 0};
    const int clipKind = ::GetClipBox(dc, &drawable);
    // A null clip means nothing can be drawn. An ERROR result counts as not inside the background,
    // so the decoration is still painted.
    if (clipKind == NULLREGION)
        return;
    const RECT opaque = GetOpaqueRect();
    const bool insideBackground = clipKind != ERROR && drawable.left >= opaque.left &&
                                  drawable.top >= opaque.top && drawable.right <= opaque.right &&
                                  drawable.bottom <= opaque.bottom && opaque.left < opaque.right &&
                                  opaque.top < opaque.bottom;
    if (!insideBackground)
        ViewGraphics::PaintDecoration(dc, content, mOnPaintDecoration);

    // The background and the items stay inside the rounded content; any clip the caller
    // set stays in force as well.
    if (region) {
        ::OffsetRgn(region.get(), origin.x, origin.y);
        ::ExtSelectClipRgn(dc, region.get(), RGN_AND);
    }
    // The background goes down before the cells, inside the clip that was ANDed above.
    PaintBackground(dc, content);
    PaintContents(dc, updateRect);
}

void LinkGroupView::PaintBackground(HDC dc, const RECT& content)
{
    Backgrounds().Draw(dc, content, mBackground);
}

StretchedBackgrounds& LinkGroupView::Backgrounds()
{
    // Uses the shared cache when one was given; otherwise the view makes its own on first use and
    // keeps it.
    if (mBackgrounds != nullptr)
        return *mBackgrounds;
    if (!mOwnBackgrounds)
        mOwnBackgrounds = std::make_unique<StretchedBackgrounds>();
    return *mOwnBackgrounds;
}

IconAtlas& LinkGroupView::Atlas()
{
    // Same rule as Backgrounds: the shared atlas first, otherwise one of this view's own, made on
    // first use.
    if (mAtlas != nullptr)
        return *mAtlas;
    if (!mOwnAtlas)
        mOwnAtlas = std::make_unique<IconAtlas>();
    return *mOwnAtlas;
}

namespace {
// The keyboard focus mark's line width at 96 DPI.
constexpr int kFocusMarkWidth = 2;
// How much of the background shows through a dimmed item, out of 255 (60 %).
constexpr BYTE kDimAlpha = 153;

// Keeps what lies under a cell before an item is drawn there; when it goes, it blends the
// kept pixels back over the item.
class DimLayer
{
public:
    // Both the memory DC and the bitmap must be made. If either fails, nothing is kept and the
    // item is drawn undimmed.
    DimLayer(HDC dc, const RECT& cell)
        : mDc(dc)
        , mCell(cell)
        , mMemory(::CreateCompatibleDC(dc))
        , mBitmap(::CreateCompatibleBitmap(dc, cell.right - cell.left, cell.bottom - cell.top))
    {
        if (mMemory != nullptr && mBitmap != nullptr) {
            mOld = ::SelectObject(mMemory, mBitmap);
            ::BitBlt(mMemory, 0, 0, Width(), Height(), dc, cell.left, cell.top, SRCCOPY);
        }
    }
    ~DimLayer()
    {
        if (mMemory != nullptr && mBitmap != nullptr) {
            // Constant alpha 153 with no per-pixel alpha gives 153/255 of the kept pixels plus
            // 102/255 of the item. A background of 200 over an item of 0 ends at 120.
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, kDimAlpha, 0};
            ::GdiAlphaBlend(mDc, mCell.left, mCell.top, Width(), Height(), mMemory, 0, 0, Width(), Height(),
                            blend);
            ::SelectObject(mMemory, mOld);
        }
        if (mBitmap != nullptr)
            ::DeleteObject(mBitmap);
        if (mMemory != nullptr)
            ::DeleteDC(mMemory);
    }
    DimLayer(const DimLayer&) = delete;
    DimLayer& operator=(const DimLayer&) = delete;

private:
    int Width() const { return mCell.right - mCell.left; }
    int Height() const { return mCell.bottom - mCell.top; }
    HDC mDc;
    RECT mCell;
    HDC mMemory;
    HBITMAP mBitmap;
    HGDIOBJ mOld = nullptr;
};

// A black rectangle of that line width just inside the cell: seen on light and dark
// backgrounds alike, and apart from the hover's grey.
void PaintFocusMark(HDC dc, const RECT& cell, int width)
{
    const HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    // Four bands of the given width; the corners are filled twice.
    const RECT sides[] = {
        {cell.left, cell.top, cell.right, cell.top + width},
        {cell.left, cell.bottom - width, cell.right, cell.bottom},
        {cell.left, cell.top, cell.left + width, cell.bottom},
        {cell.right - width, cell.top, cell.right, cell.bottom},
    };
    for (const RECT& side : sides)
        ::FillRect(dc, &side, brush);
}
} // namespace

RECT LinkGroupView::ItemCellRect(int index) const
{
    // An index out of range gives an empty rectangle.
    if (index < 0 || static_cast<std::size_t>(index) >= mItemRects.size())
        return RECT{0, 0, 0, 0};
    return PaintCellRect(mMetrics, mRect, mItemRects[static_cast<std::size_t>(index)], Cell());
}

// The update rectangle is not used; the DC's clip box decides which cells are skipped.
void LinkGroupView::PaintContents(HDC dc, const RECT&)
{
    TRACE_FUNC("LinkGroupView::PaintContents");
    const int n = ItemCount();
    if (n == 0)
        return;
    const bool leftDown = LeftButtonDown();
    const CellSize cell = Cell();
    const IconStyle style = Style();

    bool markerWanted = false;
    // A drop marker is drawn only while the button is down and a shortcut or shell item is being
    // dragged.
    if (leftDown && mDragDropManager != nullptr && mDragDropManager->IsActive()) {
        const std::string type = mDragDropManager->GetType();
        markerWanted = type == DragTypes::LinkItem || type == DragTypes::ShellItem;
    }
    // Cells the device context cannot draw into (outside the update, or under a group
    // painted above this one) show nothing and are skipped. The marker may lie just left
    // of its cell, so the test widens the cell by the marker's width.
    RECT visible{0, 0, 0, 0};
    const int clipKind = ::GetClipBox(dc, &visible);
    if (clipKind == NULLREGION)
        return;
    // When the clip box cannot be read, no cell is skipped. With a complex clip, each cell is also
    // tested with RectVisible.
    const bool canSkip = clipKind != ERROR;
    const bool complexClip = clipKind == COMPLEXREGION;

    const HBRUSH grey = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    const HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::SetBkMode(dc, TRANSPARENT);

    std::vector<LookRequest> wanted;
    // Large asks for the large icon only and Small for the small icon and the name. Any other
    // style asks for the large icon and the name.
    const bool askLarge = style != IconStyle::Small;
    const bool askSmall = style == IconStyle::Small;
    const bool askName = style != IconStyle::Large;

    for (int i = 0; i < n; ++i) {
        LinkItemModel* item = Item(i);
        const RECT c = PaintCellRect(mMetrics, mRect, mItemRects[i], cell);
        const RECT reach{c.left - mMetrics.markerWidth, c.top, c.right, c.bottom};
        // A skipped cell also makes no look request below, so only cells that can be seen ask for
        // their icons.
        if (canSkip && !Intersects(reach, visible))
            continue;
        if (complexClip && !::RectVisible(dc, &reach))
            continue;

        // Hover shows as a grey frame of highlightBorder width with white inside, but only while
        // the button is up.
        if (!leftDown && mHoverIndex == i) {
            ::FillRect(dc, &c, grey);
            const int border = mMetrics.highlightBorder;
            const RECT inner{c.left + border, c.top + border, c.right - border, c.bottom - border};
            ::FillRect(dc, &inner, white);
        } else if (markerWanted && (mHoverIndex == i || (i == n - 1 && mHoverIndex == n))) {
            const RECT marker = MarkerRect(mMetrics, c, mIsInsertAfter);
            ::FillRect(dc, &marker, grey);
        }

        // One shortcut that cannot be painted costs its own cell, never the whole panel.
        const bool failedBefore = mFailedItems.count(item->GetPath()) != 0;
        // A dimmed item is drawn over a copy of what lies behind its cell, and the copy
        // is blended back over it at 60 %: the item fades towards the group's background.
        const bool dimmed = mIsDimmed && mIsDimmed(i);
        std::optional<DimLayer> dim;
        if (dimmed)
            dim.emplace(dc, c);
        // The first failure for a path is logged, since insert reports whether the path is new,
        // and the cell is painted again as a placeholder. A failure there leaves the cell as it
        // stands.
        try {
            PaintItem(dc, i, *item, c, failedBefore);
        } catch (const std::exception& error) {
            if (mFailedItems.insert(item->GetPath()).second) {
                LOG_ERR("LinkGroupView::PaintContents", L"Cannot paint shortcut "
                                                            << item->GetPath() << L": "
                                                            << Orvel::Common::Logging::Widen(error.what()));
            }
            try {
                PaintItem(dc, i, *item, c, true);
            } catch (...) {
            }
        }
        // The dimming is blended back before the focus mark, so the mark stays at full strength.
        dim.reset();
        if (mFocusIndex == i)
            PaintFocusMark(dc, c, mMetrics.scale.Px(kFocusMarkWidth));
        if (mOnLooksWanted) {
            // An image of another size (read at another scaling) counts as missing: it is
            // drawn stretched until the one of this size arrives, asked for once per size.
            LookRequest request =
                item->TakeMissingLook(askLarge, askSmall, askName, mMetrics.largeIcon, mMetrics.smallIcon);
            if (!request.Path.empty()) {
                wanted.push_back(std::move(request));
            }
        }
    }
    // All requests from this paint go out in one call.
    if (!wanted.empty())
        mOnLooksWanted(wanted);
}

void LinkGroupView::PaintItem(HDC dc, int index, LinkItemModel& item, const RECT& c, bool placeholder)
{
    const IconStyle style = Style();
    const CellSize cell = Cell();
    const POINT iconOffset = IconOffset(mMetrics, style, cell);
    const int iconSize = IconSize(mMetrics, style);
    const bool small = style == IconStyle::Small;

    // Example: with an icon offset of (8, 4) and an icon size of 32, a cell at (100, 50) gets the
    // icon rectangle (108, 54, 140, 86).
    const RECT iconRect{c.left + iconOffset.x, c.top + iconOffset.y, c.left + iconOffset.x + iconSize,
                        c.top + iconOffset.y + iconSize};
    IconAtlas& atlas = Atlas();
    const bool drawn =
        !placeholder && atlas.Draw(dc, small ? item.SharedSmallImage() : item.SharedLargeImage(), iconRect);
    // A forced placeholder, a missing image, or an image the atlas cannot hold all fall back to
    // the placeholder of the icon's size.
    if (!drawn)
        atlas.Draw(dc, PlaceholderImage::OfSize(iconSize), iconRect);

    // Large style shows no caption.
    if (style == IconStyle::Large)
        return;
    RECT caption = CaptionRect(mMetrics, style, c, cell);
    // Never the shell's display name here: that may read the file.
    const std::wstring name = !placeholder && item.HasLookName()
                                  ? item.LookName()
                                  : LinkItemModel::FileNameWithoutLnk(item.GetPath());
    // The caption is cut to width once and cached per item, and reused until the name, width or
    // font changes.
    const FittedText& text = FittedCaption(dc, index, name, caption.right - caption.left);
    if (text.fitted.empty())
        return;
    // Drawn where a single-line DrawText puts it (top line; left, or centred), without
    // measuring again.
    ::SetTextColor(dc, small ? RGB(50, 50, 50) : RGB(100, 100, 100));
    // Small captions start at the left; others are centred. A caption 80 wide with a text extent
    // of 50 starts 15 pixels in.
    const int x = small ? caption.left : caption.left + (caption.right - caption.left - text.extent) / 2;
    ::ExtTextOutW(dc, x, caption.top, ETO_CLIPPED, &caption, text.fitted.c_str(),
                  static_cast<UINT>(text.fitted.size()), nullptr);
}

const LinkGroupView::FittedText& LinkGroupView::FittedCaption(HDC dc, int index, const std::wstring& name,
                                                              int width)
{
    // The cache grows when an index beyond its size arrives.
    if (index >= static_cast<int>(mCaptions.size()))
        mCaptions.resize(index + 1);
    FittedText& entry = mCaptions[index];
    const HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);
    // A cache hit needs the same width, font handle and name.
    if (entry.width == width && entry.font == font && entry.name == name)
        return entry;
    // DT_MODIFYSTRING writes the cut text (with its ellipsis) back; it needs room for
    // the ellipsis beyond the name.
    std::vector<wchar_t> buffer(name.begin(), name.end());
    // The buffer is zero-filled past the name, so the assign below stops at the end of whatever
    // DrawTextW wrote back.
    buffer.resize(name.size() + 5, L'\0');
    // DT_CALCRECT only measures and draws nothing; the height of 1000 just leaves room for the
    // single line.
    RECT r{0, 0, width, 1000};
    // No prefix processing: an "&" in a shortcut's name is shown as it is.
    ::DrawTextW(dc, buffer.data(), static_cast<int>(name.size()), &r,
                DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT);
    entry.name = name;
    entry.width = width;
    entry.font = font;
    entry.fitted.assign(buffer.data());
    // The cut text's extent is measured once here, so painting can centre it without measuring
    // again.
    SIZE extent{0, 0};
    ::GetTextExtentPoint32W(dc, entry.fitted.c_str(), static_cast<int>(entry.fitted.size()), &extent);
    entry.extent = extent.cx;
    return entry;
}

void LinkGroupView::RepaintLink(int index)
{
    // Only the item's own cell is asked to repaint.
    if (Item(index) == nullptr || index >= static_cast<int>(mItemRects.size()))
        return;
    RequestRepaintRect(PaintCellRect(mMetrics, mRect, mItemRects[index], Cell()));
}

void LinkGroupView::PaintDraggedImage(HDC dc, const RECT& rect)
{
    IconAtlas& atlas = Atlas();
    // mDraggedImage was taken at BeginDrag. When it cannot be drawn, a placeholder sized by the
    // rectangle's width is drawn instead.
    if (!atlas.Draw(dc, mDraggedImage, rect))
        atlas.Draw(dc, PlaceholderImage::OfSize(rect.right - rect.left), rect);
}

RECT LinkGroupView::HoverArea(int hoverIndex) const
{
    const int n = static_cast<int>(mItemRects.size());
    // Empty for no items, a negative index, or an index past n. The area includes the marker strip
    // to the left of the cell.
    if (n == 0 || hoverIndex < 0 || hoverIndex > n)
        return RECT{0, 0, 0, 0};
    // The place after the last item marks the last cell's right edge.
    const int i = hoverIndex == n ? n - 1 : hoverIndex;
    const RECT c = PaintCellRect(mMetrics, mRect, mItemRects[i], Cell());
    return RECT{c.left - mMetrics.markerWidth, c.top, c.right, c.bottom};
}

void LinkGroupView::SetHover(int index, bool insertAfter)
{
    const int oldIndex = mHoverIndex;
    const bool oldAfter = mIsInsertAfter;
    mHoverIndex = index;
    mIsInsertAfter = insertAfter;
    // The new state is stored before the check; nothing is asked for when neither the index nor
    // the side changed.
    if (oldIndex == index && oldAfter == insertAfter)
        return;
    const RECT before = HoverArea(oldIndex);
    const RECT after = HoverArea(index);
    if (before.right > before.left)
        RequestRepaintRect(before);
    // When only the side flips within one cell, both areas match and just one request is made.
    if (after.right > after.left && !SameRect(after, before))
        RequestRepaintRect(after);
}

// ---- pointer -----------------------------------------------------------------------

void LinkGroupView::MouseEnter(const MouseRecord& record)
{
    // Seeded with the current side, so a lookup that does not write it keeps the marker where it
    // was.
    bool after = mIsInsertAfter;
    const int i = GetLinkIndexByPos(record.point, after);
    SetHover(i, after);
}

void LinkGroupView::MouseMove(const MouseRecord& record)
{
    bool after = mIsInsertAfter;
    const int i = GetLinkIndexByPos(record.point, after);
    // The tooltip changes only when the pointer moves to another index. Moving onto a place with
    // no item neither shows nor hides it.
    const bool changed = i != mHoverIndex;
    SetHover(i, after);
    if (changed) {
        if (LinkItemModel* item = Item(i)) {
            if (item->mIsShowingToolTip) {
                if (mOnShowToolTip) {
                    std::wstring text = item->GetDisplayName();
                    mOnShowToolTip(this, text, ToolTipPoint(mMetrics, mRect, mItemRects[i]));
                }
            } else if (mOnHideToolTip) {
                mOnHideToolTip();
            }
        }
    }
}

void LinkGroupView::MouseLeave(const MouseRecord&)
{
    // Leaving clears the hover, repaints its old cell and hides any tooltip.
    SetHover(kPointerGone, mIsInsertAfter);
    if (mOnHideToolTip)
        mOnHideToolTip();
}

void LinkGroupView::Click(const MouseRecord&)
{
    // The last hover decides, not the click point.
    if (LinkItemModel* item = Item(mHoverIndex))
        item->Open();
}

// A drag marks the place between cells; only the cells whose marker changed repaint.
void LinkGroupView::DragEnter(const DragRecord& record)
{
    bool after = mIsInsertAfter;
    const int i = GetLinkIndexByPos(record.point, after);
    SetHover(i, after);
}

void LinkGroupView::DragOver(const DragRecord& record)
{
    // Behaves the same as entering: the hover and the marker follow the pointer.
    DragEnter(record);
}

void LinkGroupView::DragLeave(const DragRecord&)
{
    SetHover(kPointerGone, mIsInsertAfter);
}

void LinkGroupView::BeginDrag(POINT p)
{
    mDragStartRect = GetRect();
    mDragStartPoint = p;
    // Outside the items zone, the move band moves the group and any other zone resizes it. The
    // drag manager is told that a group is being dragged.
    const DragZone zone = ZoneAt(mMetrics, mRect, p);
    if (zone != DragZone::Items) {
        mDragMode = zone == DragZone::MoveBand ? DragMode::Move : DragMode::Resize;
        if (mOnPlaceBegin && mModel != nullptr)
            mOnPlaceBegin(mModel);
        if (mDragDropManager != nullptr) {
            mDragDropManager->SetSource(this);
            mDragDropManager->SetType(DragTypes::LinkGroup);
        }
        return;
    }
    // Item mode is set even when no drag starts below, so EndDrag still saves the settings but
    // does not call mOnPlaceEnd.
    mDragMode = DragMode::Item;
    if (mDragDropManager == nullptr)
        return;
    const int i = GetLinkIndexByPos(p);
    LinkItemModel* item = Item(i);
    // On the margin or the frame no drag starts.
    if (item == nullptr)
        return;
    mDragDropManager->SetSource(this);
    mDragDropManager->SetType(DragTypes::LinkItem);
    mDragDropManager->SetSize(SIZE{mMetrics.dragImageSize, mMetrics.dragImageSize});
    mDragDropManager->SetPoint(p);
    mDraggedIndex = i;
    // This image is what PaintDraggedImage draws while the drag lasts.
    mDraggedImage = item->SharedLargeImage();
    mDraggedPath = item->GetPath();
}

void LinkGroupView::DragMove(const DragRecord& record)
{
    // Offsets are measured from the start point and applied to the start rectangle, so each move
    // recomputes from the same base instead of adding up. SetRect also stores the place each time.
    const int dx = record.point.x - mDragStartPoint.x;
    const int dy = record.point.y - mDragStartPoint.y;
    if (mDragMode == DragMode::Move) {
        SetRect(MovedRect(mMetrics, mDragStartRect, dx, dy));
    } else if (mDragMode == DragMode::Resize) {
        // Resizing changes the grid, so the content is marked dirty and the cells are laid out
        // again.
        mIsContentDirty = true;
        SetRect(ResizedRect(mMetrics, mDragStartRect, dx, dy));
        LayoutContents();
    }
    // Dragging an item: the panel view moves the drag icon.
}

void LinkGroupView::EndDrag(const DragRecord&)
{
    if (mDragDropManager != nullptr)
        mDragDropManager->SetSource(nullptr);
    // A resize ends by snapping to the grid that fits: the columns and rows come from ComputeGrid
    // and the rectangle from GetRectForGrid.
    if (mDragMode == DragMode::Resize) {
        // The group snaps to the exact size of its grid.
        const Grid grid = ComputeGrid();
        mColumnCount = grid.columns;
        mRowCount = grid.rows;
        mIsContentDirty = true;
        SetRect(GetRectForGrid(grid.columns, grid.rows));
        LayoutContents();
    }
    // Every drag end saves the column count and place into the model's settings; mOnPlaceEnd is
    // called only after a move or resize.
    if (mModel != nullptr) {
        mModel->mSettings.Column = mColumnCount;
        StorePlace(mRect);
        mModel->mSettings.Save();
        if (mDragMode != DragMode::Item && mOnPlaceEnd)
            mOnPlaceEnd(mModel);
    }
}

// ---- changes of the items ------------------------------------------------------------

void LinkGroupView::Reload()
{
    // The order matters. LoadModel resets the caches and the left and top, the preferred rectangle
    // gives the size, the layout needs that final rectangle, and the repaint comes last.
    LoadModel();
    SetShownRect(GetPreferredRect());
    LayoutContents();
    RequestRepaint();
}

int LinkGroupView::InsertPositionAt(POINT point)
{
    bool after = false;
    const int i = GetLinkIndexByPos(point, after);
    // On the frame: the end of the list.
    if (i == kOutsideContent)
        return ItemCount();
    // With insertAfter set for item 2 the position is 3; otherwise it is 2.
    return after ? i + 1 : i;
}

void LinkGroupView::MoveLinkTo(int index, POINT point)
{
    if (mModel == nullptr)
        return;
    mModel->MoveLink(index, InsertPositionAt(point));
    // The model moves the link first, then the view rebuilds from it.
    Reload();
}

bool LinkGroupView::ImportLinkAt(const std::wstring& path, POINT point)
{
    if (mModel == nullptr)
        return false;
    const bool imported = mModel->ImportLinkFile(path, InsertPositionAt(point));
    // The view is reloaded even when the import fails.
    Reload();
    return imported;
}

void LinkGroupView::DropLink(const std::wstring& path, POINT point)
{
    ImportLinkAt(path, point);
}

bool LinkGroupView::AcceptLinkFrom(LinkGroupView& source, int index, POINT point)
{
    if (mModel == nullptr || source.mModel == nullptr)
        return false;
    // Within one group the link is only moved.
    if (&source == this) {
        MoveLinkTo(index, point);
        return true;
    }
    // The position is taken before either model changes.
    const int position = InsertPositionAt(point);
    // The source's old rectangle must be repainted before it shrinks.
    source.RequestRepaint();
    const bool moved = source.mModel->MoveLinkToGroup(index, *mModel, position);
    Reload();
    source.Reload();
    return moved;
}

void LinkGroupView::DeleteLink(int index)
{
    // Asked for before the removal, so the group's current, larger area is repainted.
    RequestRepaint();
    if (mModel != nullptr)
        mModel->RemoveLink(index);
    Reload();
}

void LinkGroupView::Refresh()
{
    RequestRepaint();
    Reload();
}

void LinkGroupView::ShowContextMenu(int x, int y)
{
    const POINT p{x, y};
    const int i = GetLinkIndexByPos(p);
    // An index of a real item gets the item menu; any other index gets the group menu, including
    // the place after the last item.
    if (i >= 0 && i < ItemCount()) {
        if (mOnLinkItemContextMenu)
            mOnLinkItemContextMenu(this, i, p);
    } else if (mOnGroupContextMenu) {
        mOnGroupContextMenu(this, p);
    }
}
