/*
 * Builds the panel's top band and popup menus, and runs the commands behind them. The constructor
 * creates the five band controls at their designed places and the three fixed menus, binding each
 * item and control to a handler here; BuildAdMenu fills the fourth menu. ApplyTexts writes
 * captions through the item pointers that BuildMenus stores, so it must run after construction.
 * Every placement comes from the designed table through TopRowBounds. Opening the shortcut or
 * group menu stores a PanelMenuContext first, and each handler checks it again through
 * ContextGroup or ContextLink before acting, so a group or shortcut removed in the meantime is
 * left alone.
 */
#include "windows/PanelCommands.h"

#include "app/CultureManager.h"
#include "toolkit/Handles.h"
#include "model/LinkGroupModel.h"
#include "model/LinkItemModel.h"
#include "toolkit/Log.h"
#include "views/GroupGeometry.h"
#include "views/LinkGroupView.h"
#include "windows/PanelArtwork.h"
#include "windows/PanelRules.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

#include <initializer_list>

using boost::placeholders::_1;

// The handlers are traced under the panel window's name, TMainForm, as they always were:
// the log and what reads it stay the same.

namespace {
// Passed to SetColor of both link labels.
constexpr COLORREF kLabelColor = RGB(124, 124, 124);
// The stick button is a toggle: the one button of its group, which may be all up.
constexpr int kStickButtonGroup = 10;
// The link labels' font height at 96 DPI, in pixels (negative: without internal leading).
constexpr int kLinkFontHeight = -13;
// The panel's client width the band was designed for.
constexpr int kDesignClientWidth = 1284;

// The band as designed at 96 DPI for the designed client width; the controls right of
// the middle keep their distance from the right edge.
struct DesignedPlace
{
    // Which band control this entry places; each of the five TopRowControl values appears exactly
    // once in the table.
    TopRowControl Control;
    // Designed left, top, right and bottom at 96 DPI for a 1284-pixel client width, not yet
    // scaled.
    RECT Bounds;
    // When true, TopRowBounds keeps the scaled gap between Bounds.left and the designed right
    // edge, so the control follows the window's right edge as the width changes.
    bool FromRight;
};
// Looked up linearly by TopRowBounds. A control missing from this table would get an empty
// rectangle.
constexpr DesignedPlace kDesignedTopRow[] = {
    {TopRowControl::AdMenuButton, {2, 2, 23, 24}, false},
    {TopRowControl::LinkLabel, {28, 5, 145, 21}, false},
    {TopRowControl::ProductNameLabel, {1084, 5, 1171, 21}, true},
    {TopRowControl::StickButton, {1229, 2, 1252, 26}, true},
    {TopRowControl::AddButton, {1254, 2, 1277, 26}, true},
};

// Labels grow to their caption, as the designed labels size themselves to their text.
void FitLabelWidth(Forms::Label& label)
{
    // A screen DC is enough because only text extents are measured. Without one, the label keeps
    // its current width.
    const Orvel::Common::UniqueWindowDc dc = Orvel::Common::UniqueWindowDc::FromWindow(nullptr);
    if (!dc)
        return;
    // The label's own font must be selected, or the extent would be measured in the DC's default
    // font.
    const Orvel::Common::ScopedSelectObject font(dc.get(), label.FontHandle());
    SIZE size{0, 0};
    const std::wstring& text = label.Caption();
    // An empty caption or a failed measurement leaves the width as it is. Otherwise two pixels are
    // added to the text width, e.g. a caption 87 pixels wide gives a width of 89.
    if (::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size) && size.cx > 0)
        label.SetWidth(size.cx + 2);
}
} // namespace

// Both band labels get this font, from CreateTopRow and again from SetScale. Only the height
// depends on the scaling.
Forms::FontSpec TopRowLinkFont(Orvel::Common::DpiScale scale)
{
    Forms::FontSpec font;
    font.Name = L"Verdana";
    font.Height = scale.Px(kLinkFontHeight);
    font.Color = Forms::Colors::White;
    font.Underline = true;
    return font;
}

// At 96 DPI the designed numbers are the pixels. StickButton on a 1600-wide client gets left =
// 1600 - (1284 - 1229) = 1545 and width 23. The AdMenuButton keeps its designed left of 2 whatever
// the width.
RECT TopRowBounds(TopRowControl control, int clientWidth, Orvel::Common::DpiScale scale)
{
    for (const DesignedPlace& place : kDesignedTopRow) {
        if (place.Control != control)
            continue;
        const RECT& b = place.Bounds;
        // The width and height come from the designed size alone, so only the left position
        // depends on clientWidth.
        const int width = scale.Px(b.right - b.left);
        const int left =
            place.FromRight ? clientWidth - scale.Px(kDesignClientWidth - b.left) : scale.Px(b.left);
        const int top = scale.Px(b.top);
        return RECT{left, top, left + width, top + scale.Px(b.bottom - b.top)};
    }
    // Only reached for a control with no table entry.
    return RECT{0, 0, 0, 0};
}

// At 96 DPI on a 1284-wide client with site items shown and leftEnd 145: left = max(157, 320) =
// 320 and right = 1084 - 12 = 1072. With the site items hidden the stick button bounds the note
// instead: 1229 - 12 = 1217.
RECT BandNoteBounds(int clientWidth, int leftEnd, bool siteItemsShown, Orvel::Common::DpiScale scale)
{
    // The gap keeps the note clear of the controls' hover frames.
    constexpr int kGap = 12;
    constexpr int kNoteLeft = 320;
    constexpr int kNoteTop = 5;
    constexpr int kNoteBottom = 23;
    // The product name label is the leftmost right-hand control only while it shows; hidden, the
    // stick button is.
    const TopRowControl rightNeighbour =
        siteItemsShown ? TopRowControl::ProductNameLabel : TopRowControl::StickButton;
    const int left = std::max(leftEnd + scale.Px(kGap), scale.Px(kNoteLeft));
    const int right = TopRowBounds(rightNeighbour, clientWidth, scale).left - scale.Px(kGap);
    // A client too narrow for the note gives an empty rectangle instead of an inverted one.
    if (right <= left)
        return RECT{0, 0, 0, 0};
    return RECT{left, scale.Px(kNoteTop), right, scale.Px(kNoteBottom)};
}

// The left end is the link label's designed right edge, or its actual right edge when that lies
// further right and the label is visible.
RECT PanelCommands::NoteBounds(int clientWidth) const
{
    const RECT link = TopRowBounds(TopRowControl::LinkLabel, clientWidth, mScale);
    int leftEnd = link.right;
    // A label fitted to a long advertisement reaches further than designed.
    if (mLbLink.Visible())
        leftEnd = std::max(leftEnd, mLbLink.Left() + mLbLink.Width());
    return BandNoteBounds(clientWidth, leftEnd, mSiteItemsShown, mScale);
}

// Both a null manager and an empty text for the key give the fallback, so a missing translation
// never blanks a caption.
std::wstring CultureText(ICultureManager* culture, const wchar_t* key, const wchar_t* fallback)
{
    if (culture == nullptr)
        return fallback;
    std::wstring text = culture->GetText(key);
    return text.empty() ? std::wstring(fallback) : text;
}

// ======================================================================== creation

PanelCommands::PanelCommands(Forms::Control& parent, PanelArtwork& artwork, Window& window)
    : mWindow(window)
    , mArtwork(artwork)
    , mBtnStick(&parent)
    , mBtnAdd(&parent)
    , mLbLink(&parent)
    , mBtnShowAdMenu(&parent)
    , mLbProductName(&parent)
{
    // The controls must exist before BuildMenus only in the sense that both run here; after this,
    // ApplyTexts and SetScale may be called.
    CreateTopRow(artwork);
    BuildMenus(artwork);
}

// Places every control for the designed client width with mScale as it is now. PlaceTopRow and
// SetScale later move them for the real width.
void PanelCommands::CreateTopRow(PanelArtwork& artwork)
{
    // Unlike the lambda in PlaceTopRow, this one sets the designed size as well as the position.
    const auto place = [this](Forms::Control& control, TopRowControl which) {
        const RECT b = TopRowBounds(which, kDesignClientWidth, mScale);
        control.SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
    };
    place(mBtnStick, TopRowControl::StickButton);
    mBtnStick.SetFlat(true);
    mBtnStick.SetAllowAllUp(true);
    // A group index together with SetAllowAllUp makes the button stay down after one click and
    // come up after the next, which mBtnStickClick reads.
    mBtnStick.SetGroupIndex(kStickButtonGroup);
    mBtnStick.SetGlyph(&artwork.Glyph(PanelGlyph::Stick), GlyphCount(PanelGlyph::Stick));
    mBtnStick.SetHint(L"Enable/disable auto hide");
    mBtnStick.OnClick = boost::bind(&PanelCommands::mBtnStickClick, this, _1);

    place(mBtnAdd, TopRowControl::AddButton);
    mBtnAdd.SetFlat(true);
    mBtnAdd.SetGlyph(&artwork.Glyph(PanelGlyph::Add), GlyphCount(PanelGlyph::Add));
    mBtnAdd.SetHint(L"Add a new group");
    mBtnAdd.OnClick = boost::bind(&PanelCommands::mBtnAddClick, this, _1);

    const Forms::FontSpec linkFont = TopRowLinkFont(mScale);
    place(mLbLink, TopRowControl::LinkLabel);
    mLbLink.SetCaption(L"Get More Apps ...");
    mLbLink.SetCursor(Forms::Cursor::HandPoint);
    mLbLink.SetFont(linkFont);
    mLbLink.SetColor(kLabelColor);
    // The index of the advertisement the label shows.
    mLbLink.Tag = 0;
    mLbLink.OnClick = boost::bind(&PanelCommands::mLbLinkClick, this, _1);

    place(mBtnShowAdMenu, TopRowControl::AdMenuButton);
    mBtnShowAdMenu.SetFlat(true);
    mBtnShowAdMenu.SetAllowAllUp(true);
    mBtnShowAdMenu.SetGlyph(&artwork.Glyph(PanelGlyph::AdMenu), GlyphCount(PanelGlyph::AdMenu));
    mBtnShowAdMenu.OnClick = boost::bind(&PanelCommands::mBtnShowAdMenuClick, this, _1);

    place(mLbProductName, TopRowControl::ProductNameLabel);
    mLbProductName.SetCaption(L"ProductName");
    mLbProductName.SetCursor(Forms::Cursor::HandPoint);
    mLbProductName.SetFont(linkFont);
    mLbProductName.SetColor(kLabelColor);
    mLbProductName.OnClick = boost::bind(&PanelCommands::mLbProductNameClick, this, _1);
}

// The three icon-style items share one handler, which tells them apart by address. The background
// items share another, which reads their Tag.
void PanelCommands::BuildMenus(PanelArtwork& artwork)
{
    Forms::MenuItem& linkItems = mPopupMenuLinkItem.Items();
    mMenuItemOpenFileLocation = &linkItems.Add(
        L"Open File Location ...", boost::bind(&PanelCommands::mMenuItemOpenFileLocationClick, this, _1));
    mMenuItemShowToolTip =
        &linkItems.Add(L"Show Tooltip", boost::bind(&PanelCommands::mMenuItemShowToolTipClick, this, _1));
    // Initial check only; ShowLinkItemMenu resets it from the shortcut each time the menu opens.
    mMenuItemShowToolTip->Checked = true;
    mMenuItemLinkItemOpenProperties = &linkItems.Add(
        L"Properties ...", boost::bind(&PanelCommands::mMenuItemLinkItemOpenPropertiesClick, this, _1));
    linkItems.AddSeparator();
    mMenuItemDeleteLinkItem = &linkItems.Add(
        L"Delete Shortcut", boost::bind(&PanelCommands::mMenuItemDeleteLinkItemClick, this, _1));

    Forms::MenuItem& groupItems = mPopupMenuLinkGroup.Items();
    mMenuItemGroupIconStyle = &groupItems.Add(L"Icon Style");
    mMenuItemIconStyleLarge = &mMenuItemGroupIconStyle->Add(
        L"Large", boost::bind(&PanelCommands::MenuItemChangeIconStyleClick, this, _1));
    mMenuItemIconStyleLargeWithText = &mMenuItemGroupIconStyle->Add(
        L"Large With Text", boost::bind(&PanelCommands::MenuItemChangeIconStyleClick, this, _1));
    mMenuItemIconStyleSmall = &mMenuItemGroupIconStyle->Add(
        L"Small", boost::bind(&PanelCommands::MenuItemChangeIconStyleClick, this, _1));
    mMenuItemGroupBackground = &groupItems.Add(L"Background");
    // One item per background index, 0 to kGroupBackgroundCount - 1, each with its swatch bitmap
    // and its index in Tag.
    for (int i = 0; i < PanelRules::kGroupBackgroundCount; ++i) {
        Forms::MenuItem& item = mMenuItemGroupBackground->Add(
            artwork.GroupBackgroundName(i),
            boost::bind(&PanelCommands::OnGroupBackgroundMenuItemClick, this, _1));
        item.Bitmap = &artwork.GroupBackgroundSwatch(i);
        // The background index the item stands for.
        item.Tag = i;
    }
    groupItems.AddSeparator();
    mMenuItemDeleteGroup =
        &groupItems.Add(L"Delete Group", boost::bind(&PanelCommands::mMenuItemDeleteGroupClick, this, _1));

    Forms::MenuItem& panelItems = mPopupMenuTilebayView.Items();
    mMenuItemOptions =
        &panelItems.Add(L"Options ...", boost::bind(&PanelCommands::mMenuItemOptionsClick, this, _1));
    mMenuItemAbout =
        &panelItems.Add(L"About ...", boost::bind(&PanelCommands::mMenuItemAboutClick, this, _1));
    panelItems.AddSeparator();
    mMenuItemExitApplication = &panelItems.Add(
        L"Exit Application", boost::bind(&PanelCommands::mMenuItemExitApplicationClick, this, _1));
}

// Each caption falls back to the English text it was created with. The link label's caption is not
// touched here; ShowAdLink sets it.
void PanelCommands::ApplyTexts(ICultureManager* culture)
{
    const auto text = [culture](const wchar_t* key, const wchar_t* fallback) {
        return CultureText(culture, key, fallback);
    };
    mMenuItemOpenFileLocation->Caption = text(L"MainWindow_Menu_OpenFileLocation", L"Open File Location ...");
    mMenuItemShowToolTip->Caption = text(L"MainWindow_Menu_ShowToolTip", L"Show Tooltip");
    mMenuItemLinkItemOpenProperties->Caption = text(L"MainWindow_Menu_Properties", L"Properties ...");
    mMenuItemDeleteLinkItem->Caption = text(L"MainWindow_Menu_DeleteShortcut", L"Delete Shortcut");
    mMenuItemGroupIconStyle->Caption = text(L"MainWindow_Menu_GroupIconStyle", L"Icon Style");
    mMenuItemIconStyleLarge->Caption = text(L"MainWindow_Menu_GroupIconStyleLarge", L"Large");
    mMenuItemIconStyleLargeWithText->Caption =
        text(L"MainWindow_Menu_GroupIconStyleLargeWithText", L"Large With Text");
    mMenuItemIconStyleSmall->Caption = text(L"MainWindow_Menu_GroupIconStyleSmall", L"Small");
    mMenuItemGroupBackground->Caption = text(L"MainWindow_Menu_GroupBackground", L"Background");
    mMenuItemDeleteGroup->Caption = text(L"MainWindow_Menu_DeleteGroup", L"Delete Group");
    mMenuItemOptions->Caption = text(L"MainWindow_Menu_Options", L"Options ...");
    mMenuItemAbout->Caption = text(L"MainWindow_Menu_About", L"About ...");
    mMenuItemExitApplication->Caption = text(L"MainWindow_Menu_ExitApplication", L"Exit Application");
    mBtnAdd.SetHint(text(L"MainWindow_Btn_AddNewGroup", L"Add a new group"));
    mBtnStick.SetHint(text(L"MainWindow_Btn_EnableOrDisableAutoHide", L"Enable/disable auto hide"));
    mLbProductName.SetCaption(text(L"MainWindow_Lb_ProductName", L"Pellora"));
    // The product name's caption has just changed, so its width is fitted to the new text.
    FitLabelWidth(mLbProductName);
}

// Use after a client width change. Widths and heights stay as they are, so a label fitted by
// FitLabelWidth keeps its fitted width.
void PanelCommands::PlaceTopRow(int clientWidth)
{
    // Only the places follow the width: sizes are the scaling's, labels' widths their captions'.
    const auto place = [clientWidth, this](Forms::Control& control, TopRowControl which) {
        const RECT b = TopRowBounds(which, clientWidth, mScale);
        control.SetBounds(b.left, b.top, control.Width(), control.Height());
    };
    place(mBtnShowAdMenu, TopRowControl::AdMenuButton);
    place(mLbLink, TopRowControl::LinkLabel);
    place(mBtnAdd, TopRowControl::AddButton);
    place(mBtnStick, TopRowControl::StickButton);
    place(mLbProductName, TopRowControl::ProductNameLabel);
}

// mArtwork.SetScale runs first because the glyphs set below are taken from the artwork after it
// has rebuilt them.
void PanelCommands::SetScale(Orvel::Common::DpiScale scale, int clientWidth)
{
    mScale = scale;
    mArtwork.SetScale(scale);
    // Gives every control its designed scaled size, including both labels. The two fits below then
    // widen the labels again.
    const auto size = [clientWidth, scale](Forms::Control& control, TopRowControl which) {
        const RECT b = TopRowBounds(which, clientWidth, scale);
        control.SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
    };
    size(mBtnShowAdMenu, TopRowControl::AdMenuButton);
    size(mBtnStick, TopRowControl::StickButton);
    size(mBtnAdd, TopRowControl::AddButton);
    size(mLbLink, TopRowControl::LinkLabel);
    size(mLbProductName, TopRowControl::ProductNameLabel);
    // The glyph bitmaps were made again in place: the buttons draw them at their new size.
    mBtnShowAdMenu.SetGlyph(&mArtwork.Glyph(PanelGlyph::AdMenu), GlyphCount(PanelGlyph::AdMenu));
    mBtnStick.SetGlyph(&mArtwork.Glyph(PanelGlyph::Stick), GlyphCount(PanelGlyph::Stick));
    mBtnAdd.SetGlyph(&mArtwork.Glyph(PanelGlyph::Add), GlyphCount(PanelGlyph::Add));
    // The fonts must be set before the fits, since FitLabelWidth measures with the label's current
    // font.
    const Forms::FontSpec linkFont = TopRowLinkFont(scale);
    mLbLink.SetFont(linkFont);
    mLbProductName.SetFont(linkFont);
    // The product name always fits its text; the link label once it shows an advertisement.
    FitLabelWidth(mLbProductName);
    // Before any advertisement, the link label keeps the scaled designed width.
    if (mLinkLabelFitted)
        FitLabelWidth(mLbLink);
    for (Forms::Control* control : std::initializer_list<Forms::Control*>{
             &mBtnShowAdMenu, &mBtnStick, &mBtnAdd, &mLbLink, &mLbProductName})
        control->Invalidate();
}

// The link label needs both flags: once HideAdLink has run it stays hidden whatever `shown` is.
void PanelCommands::ShowSiteItems(bool shown)
{
    mSiteItemsShown = shown;
    mBtnShowAdMenu.SetVisible(shown);
    mLbProductName.SetVisible(shown);
    mLbLink.SetVisible(shown && mAdLinkAllowed);
    // Rebuilt from the stored list so that hiding empties the advertisement menu and showing
    // refills it.
    BuildAdMenu(mAds);
}

// ======================================================================== opening the menus

void PanelCommands::ShowLinkItemMenu(LinkGroupView* view, int index, POINT point)
{
    // A negative index stores no shortcut, so ContextLink gives null and every shortcut command
    // does nothing. The context is stored before the popup because the handlers read it.
    mLinkItemMenuContext = PanelMenuContext{
        view, index >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(index)) : std::nullopt, point};
    LinkItemModel* link = ContextLink();
    // With no shortcut the item is disabled and the tooltip item unchecked; the other items stay
    // enabled but their handlers check ContextLink.
    mMenuItemOpenFileLocation->Enabled = link != nullptr && link->TargetExists();
    mMenuItemShowToolTip->Checked = link != nullptr && link->mIsShowingToolTip;
    mWindow.PopupAt(mPopupMenuLinkItem, point);
}

void PanelCommands::ShowGroupMenu(LinkGroupView* view, POINT point)
{
    // The group menu context carries no shortcut index.
    mGroupMenuContext = PanelMenuContext{view, std::nullopt, point};
    UpdateGroupMenuChecks(view);
    mWindow.PopupAt(mPopupMenuLinkGroup, point);
}

void PanelCommands::ShowPanelMenu(POINT point)
{
    mWindow.PopupAt(mPopupMenuTilebayView, point);
}

void PanelCommands::UpdateGroupMenuChecks(LinkGroupView* view)
{
    // Leaves the previous checks in place when there is no group or model.
    if (view == nullptr || view->mModel == nullptr)
        return;
    const PanelRules::GroupMenuChecks checks = PanelRules::GroupMenuChecksFor(view->mModel->mSettings);
    mMenuItemIconStyleLarge->Checked = checks.Large;
    mMenuItemIconStyleLargeWithText->Checked = checks.LargeWithText;
    mMenuItemIconStyleSmall->Checked = checks.Small;
    for (int i = 0; i < mMenuItemGroupBackground->Count(); ++i) {
        Forms::MenuItem& item = mMenuItemGroupBackground->Items(i);
        // Exactly the background item whose Tag equals the settings' background gets the check.
        item.Checked = item.Tag == checks.Background;
    }
}

// Checked through the window each time, because a menu can outlive the group it was opened for.
LinkGroupView* PanelCommands::ContextGroup(const PanelMenuContext& context) const
{
    // A group deleted since the menu opened is never touched.
    return mWindow.HasGroupView(context.mGroupView) ? context.mGroupView : nullptr;
}

LinkItemModel* PanelCommands::ContextLink() const
{
    const LinkGroupView* view = ContextGroup(mLinkItemMenuContext);
    const std::optional<std::size_t> index = mLinkItemMenuContext.mLinkIndex;
    // An index beyond the group's current shortcut count means the shortcut is gone, e.g. index 3
    // in a group now holding 3 shortcuts.
    if (view == nullptr || !index || *index >= view->mModel->mLinks.size())
        return nullptr;
    return view->mModel->mLinks[*index].get();
}

// ======================================================================== the shortcut menu

void PanelCommands::mMenuItemOpenFileLocationClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemOpenFileLocationClick");
    if (LinkItemModel* link = ContextLink())
        link->OpenTargetLocation();
}

void PanelCommands::mMenuItemShowToolTipClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemShowToolTipClick");
    LinkItemModel* link = ContextLink();
    if (link == nullptr)
        return;
    // The item's check is toggled first and then copied to the shortcut, so the menu and the model
    // agree.
    sender.Checked = !sender.Checked;
    link->mIsShowingToolTip = sender.Checked;
    // ContextLink succeeded, so the context's group view is still valid here.
    mLinkItemMenuContext.mGroupView->mModel->SaveLinks();
}

void PanelCommands::mMenuItemLinkItemOpenPropertiesClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemLinkItemOpenPropertiesClick");
    if (LinkItemModel* link = ContextLink())
        link->OpenProperties();
}

void PanelCommands::mMenuItemDeleteLinkItemClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemDeleteLinkItemClick");
    // A non-null ContextLink guarantees that the index is present and in range for the cast and
    // the deletion below.
    if (ContextLink() == nullptr)
        return;
    mLinkItemMenuContext.mGroupView->DeleteLink(static_cast<int>(*mLinkItemMenuContext.mLinkIndex));
    mWindow.ShortcutsChanged();
}

// Overwrites the shortcut menu's context, just as opening the menu would, then runs the same
// Delete command without a popup.
void PanelCommands::DeleteLink(LinkGroupView* view, int index, POINT point)
{
    mLinkItemMenuContext = PanelMenuContext{
        view, index >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(index)) : std::nullopt, point};
    mMenuItemDeleteLinkItemClick(*mMenuItemDeleteLinkItem);
}

// ======================================================================== the group menu

void PanelCommands::MenuItemChangeIconStyleClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::MenuItemChangeIconStyleClick");
    LinkGroupView* view = ContextGroup(mGroupMenuContext);
    // Choosing the style that is already checked changes and saves nothing.
    if (view == nullptr || sender.Checked)
        return;
    // The Large item, or any other sender, keeps this default.
    GroupGeometry::IconStyle style = GroupGeometry::IconStyle::Large;
    if (&sender == mMenuItemIconStyleLargeWithText)
        style = GroupGeometry::IconStyle::LargeWithText;
    else if (&sender == mMenuItemIconStyleSmall)
        style = GroupGeometry::IconStyle::Small;
    const PanelRules::IconStylePair pair = PanelRules::IconStyleSettings(style);
    LinkGroupSettings& settings = view->mModel->mSettings;
    settings.IsLarge = pair.IsLarge;
    settings.IsTitleVisible = pair.IsTitleVisible;
    // The checks are updated before the save and the refresh, so the menu shows the new style even
    // if either of them throws.
    UpdateGroupMenuChecks(view);
    settings.Save();
    view->Refresh();
}

void PanelCommands::OnGroupBackgroundMenuItemClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::OnGroupBackgroundMenuItemClick");
    LinkGroupView* view = ContextGroup(mGroupMenuContext);
    if (view == nullptr)
        return;
    // The same index goes to both the settings and the artwork, so the saved background and the
    // drawn one match.
    const int b = PanelRules::GroupBackgroundIndex(static_cast<int>(sender.Tag));
    view->mModel->mSettings.BackgroundIndex = b;
    view->mModel->mSettings.Save();
    view->mBackground = &mArtwork.GroupBackground(b);
    view->Refresh();
}

void PanelCommands::mMenuItemDeleteGroupClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemDeleteGroupClick");
    LinkGroupView* view = ContextGroup(mGroupMenuContext);
    if (view == nullptr)
        return;
    // Neither menu acts on the group once it is gone.
    if (mLinkItemMenuContext.mGroupView == view)
        mLinkItemMenuContext = PanelMenuContext{};
    mGroupMenuContext = PanelMenuContext{};
    mWindow.DeleteGroup(view);
}

// ======================================================================== the panel menu

void PanelCommands::mMenuItemOptionsClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemOptionsClick");
    // Options and About open the same dialog; the flag selects the about page.
    if (!mWindow.ShowOptionsDialog(false))
        LOG_INF("TMainForm::mMenuItemOptionsClick", L"No options dialog");
}

void PanelCommands::mMenuItemAboutClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemAboutClick");
    if (!mWindow.ShowOptionsDialog(true))
        LOG_INF("TMainForm::mMenuItemAboutClick", L"No options dialog");
}

void PanelCommands::mMenuItemExitApplicationClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemExitApplicationClick");
    mWindow.RequestExitApplication();
}

// ======================================================================== the top band

void PanelCommands::mBtnStickClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::mBtnStickClick");
    // Down() is read after the click has toggled the button, so it gives the new state.
    mWindow.StickChanged(mBtnStick.Down());
}

void PanelCommands::mBtnAddClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::mBtnAddClick");
    mWindow.AddGroup();
}

void PanelCommands::mLbLinkClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::mLbLinkClick");
    // Clicks arriving while the site items are hidden are ignored. The label's Tag holds the index
    // set by ShowAdLink.
    if (!mSiteItemsShown)
        return;
    mWindow.OpenAdLink(static_cast<int>(mLbLink.Tag));
}

void PanelCommands::mBtnShowAdMenuClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::mBtnShowAdMenuClick");
    if (!mSiteItemsShown)
        return;
    const RECT bounds = mBtnShowAdMenu.BoundsRect();
    // The menu opens at the button's top-right corner.
    mWindow.PopupAt(mPopupMenuAd, POINT{bounds.right, bounds.top});
}

void PanelCommands::mLbProductNameClick(Forms::Control&)
{
    // Does nothing while the site items are hidden, like the other handlers that open the site.
    if (!mSiteItemsShown)
        return;
    mWindow.OpenProductPage();
}

// ======================================================================== advertisements

void PanelCommands::OnAdMenuItemClick(int index)
{
    TRACE_FUNC_USER("TMainForm::OnAdMenuItemClick");
    // Ignored while the site items are hidden, even if an item of an older menu is chosen.
    if (!mSiteItemsShown)
        return;
    mWindow.OpenAdLink(index);
}

void PanelCommands::BuildAdMenu(const AdItemList* ads)
{
    // A shared empty list, used when there is nothing to list.
    static const AdItemList kNoAds;
    // Kept even while hidden, so ShowSiteItems(true) can refill the menu later.
    mAds = ads;
    // Without the site the menu has nothing to open: no items at all.
    ::BuildAdMenu(mPopupMenuAd, ads != nullptr && mSiteItemsShown ? *ads : kNoAds,
                  boost::bind(&PanelCommands::OnAdMenuItemClick, this, _1));
}

void PanelCommands::ShowAdLink(const AdItem& ad, std::size_t index)
{
    // Visibility is left unchanged: ShowSiteItems and HideAdLink decide whether the label shows.
    mLbLink.SetCaption(ad.Text);
    mLbLink.SetHint(ad.Tooltip);
    // The index mLbLinkClick passes to OpenAdLink.
    mLbLink.Tag = static_cast<std::intptr_t>(index);
    FitLabelWidth(mLbLink);
    // From now on SetScale refits the label instead of keeping its designed width.
    mLinkLabelFitted = true;
}

void PanelCommands::HideAdLink()
{
    // Clearing the flag keeps the label hidden for good, since ShowSiteItems shows it only while
    // the flag is set.
    mAdLinkAllowed = false;
    mLbLink.Hide();
}
