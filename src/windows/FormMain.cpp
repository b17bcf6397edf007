#include "windows/FormMain.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/DaySerial.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "forms/Canvas.h"
#include "forms/Encoding.h"
#include "forms/IniFile.h"
#include "forms/Screen.h"
#include "model/ShellUtil.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"
#include "views/LinkGroupView.h"
#include "windows/IOsSpecific.h"
#include "windows/OsSpecific.h"
#include "windows/SiteAddress.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;
using boost::placeholders::_4;
using boost::placeholders::_5;

TMainForm* MainForm = nullptr;
bool TMainForm::mIsPressed = false;
bool TMainForm::mIsDragging = false;

namespace {
struct GroupBackground
{
    const wchar_t* Caption;
    const wchar_t* Resource;
};

// Index order is the order of the background menu and of the stored index.
constexpr GroupBackground kGroupBackgrounds[PanelRules::kGroupBackgroundCount] = {
    {L"Green", L"gradient_green_light"},  {L"Purple", L"gradient_purple_light"},
    {L"Red", L"gradient_red_light"},      {L"Gray", L"gradient_black_light"},
    {L"Blue", L"gradient_blue_light"},    {L"Jade", L"gradient_jade_light"},
    {L"Orange", L"gradient_orange_light"}};

constexpr const wchar_t* kFrameResources[PanelRules::kFrameImageCount] = {
    L"PngTopLeft", L"PngTopRight",   L"PngLeft",        L"PngRight",      L"PngTop",
    L"PngBottom",  L"PngBottomLeft", L"PngBottomRight", L"PngReflection", L"transparent40percent"};

// Posted by the icon loader's worker when looks are ready to be collected.
constexpr UINT kLooksArrivedMessage = WM_APP + 40;

// The folder part of a path, case-blind: the group a shortcut's file belongs to.
std::wstring FolderKey(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return Forms::CaseBlindKey(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

constexpr const wchar_t* kPanelBackgroundResource = L"gradient_black_dark";
constexpr COLORREF kLabelColor = RGB(124, 124, 124);
// The glyphs are blended onto about the colour of the darkened top band.
constexpr COLORREF kGlyphBackground = RGB(40, 40, 40);

Forms::FontSpec LinkFont()
{
    Forms::FontSpec font;
    font.Name = L"Verdana";
    font.Height = -13;
    font.Color = Forms::Colors::White;
    font.Underline = true;
    return font;
}

// Labels grow to their caption, as the designed labels size themselves to their text.
void FitLabelWidth(Forms::Label& label)
{
    HDC dc = ::GetDC(nullptr);
    if (dc == nullptr)
        return;
    HGDIOBJ old = ::SelectObject(dc, label.FontHandle());
    SIZE size{0, 0};
    const std::wstring& text = label.Caption();
    if (::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) && size.cx > 0)
        label.SetWidth(size.cx + 2);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
}
} // namespace

// The side of a background swatch in the group menu, the size of a menu check mark.
constexpr int kMenuSwatchSize = 16;

void MakeGlyph(Forms::Bitmap& glyph, const Forms::PngImage& png, COLORREF background)
{
    glyph.SetSize(png.Width(), png.Height());
    Forms::Canvas& canvas = glyph.GetCanvas();
    canvas.SetBrushColor(background);
    const RECT all{0, 0, png.Width(), png.Height()};
    canvas.FillRect(all);
    png.Draw(canvas.Handle(), all);
    // A bitmap can be selected in one device context only; the button draws it in its own.
    glyph.ReleaseCanvas();
}

// ======================================================================== creation

TMainForm::TMainForm()
    : mDropTarget(mDragDropManager, mView, mOsSpecific)
    , mBtnStick(this)
    , mBtnAdd(this)
    , mLbLink(this)
    , mBtnShowAdMenu(this)
    , mLbProductName(this)
{
    TRACE_FUNC("TMainForm::TMainForm");
    SetCaption(L"MainForm");
    SetColor(Forms::Colors::SkyBlue);
    SetDoubleBuffered(true);
    Forms::FontSpec font;
    font.Name = L"Verdana";
    font.Height = -11;
    font.Color = Forms::Colors::Gray;
    SetFont(font);
    SetBorderStyle(Forms::BorderStyle::Sizable);
    SetPosition(Forms::Position::Designed);
    SetClientSize(1284, 762);

    LoadImages();
    CreateComponents();
    BuildMenus();

    OnCreate = boost::bind(&TMainForm::FormCreate, this, _1);
    OnShow = boost::bind(&TMainForm::FormShow, this, _1);
    OnDestroy = boost::bind(&TMainForm::FormDestroy, this, _1);
    OnPaint = boost::bind(&TMainForm::FormPaint, this, _1);
    OnResize = boost::bind(&TMainForm::FormResize, this, _1);
    OnClick = boost::bind(&TMainForm::FormClick, this, _1);
    OnContextPopup = boost::bind(&TMainForm::FormContextPopup, this, _1, _2, _3);
    OnMouseDown = boost::bind(&TMainForm::FormMouseDown, this, _1, _2, _3, _4, _5);
    OnMouseMove = boost::bind(&TMainForm::FormMouseMove, this, _1, _2, _3, _4);
    OnMouseUp = boost::bind(&TMainForm::FormMouseUp, this, _1, _2, _3, _4, _5);

    HookMessage(WM_ERASEBKGND, boost::bind(&TMainForm::OnWmEraseBkgnd, this, _1));
    HookMessage(WM_CLOSE, boost::bind(&TMainForm::OnWmClose, this, _1));
    HookMessage(WM_EXITSIZEMOVE, boost::bind(&TMainForm::OnWmExitSizeMove, this, _1));
    HookMessage(WM_CAPTURECHANGED, boost::bind(&TMainForm::OnWmCaptureChanged, this, _1));
    HookMessage(kLooksArrivedMessage, boost::bind(&TMainForm::OnLooksArrived, this, _1));
    for (UINT msg : {WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT, WM_NCACTIVATE})
        HookMessage(msg, boost::bind(&TMainForm::OnNonClientBefore, this, _1),
                    boost::bind(&TMainForm::OnNonClientAfter, this, _1));
}

TMainForm::~TMainForm()
{
    TRACE_FUNC("~TMainForm::TMainForm");
    // The worker ends first: it announces looks to the window and reads the items' files.
    mIconLoader.reset();
    // The window goes while every part its handlers use still exists.
    if (HandleAllocated())
        DestroyHandle();
    mDropTarget.Revoke();
    OnDestroy = {};
    OnPaint = {};
    OnResize = {};
    mView.mChildren.clear();
    mView.mHoverChild = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::LoadImages()
{
    for (int i = 0; i < PanelRules::kGroupBackgroundCount; ++i) {
        mBackgroundBitmaps[i].LoadFromResourceName(nullptr, kGroupBackgrounds[i].Resource);
        mBackgroundNames[i] = kGroupBackgrounds[i].Caption;
        Forms::Bitmap& swatch = mBackgroundMenuSwatches[i];
        swatch.SetSize(kMenuSwatchSize, kMenuSwatchSize);
        mBackgroundBitmaps[i].Draw(swatch.GetCanvas().Handle(), RECT{0, 0, kMenuSwatchSize, kMenuSwatchSize});
        // A bitmap can be selected in one device context only; the menu draws it in its own.
        swatch.ReleaseCanvas();
    }
    for (int i = 0; i < PanelRules::kFrameImageCount; ++i)
        mFramePngs[i].LoadFromResourceName(nullptr, kFrameResources[i]);

    Forms::PngImage png;
    png.LoadFromResourceName(nullptr, L"GlyphStick");
    MakeGlyph(mGlyphStick, png, kGlyphBackground);
    png.LoadFromResourceName(nullptr, L"GlyphAdd");
    MakeGlyph(mGlyphAdd, png, kGlyphBackground);
    png.LoadFromResourceName(nullptr, L"GlyphAdMenu");
    MakeGlyph(mGlyphAdMenu, png, kGlyphBackground);
}

void TMainForm::CreateComponents()
{
    mBtnStick.SetBounds(1229, 2, 23, 24);
    mBtnStick.SetFlat(true);
    mBtnStick.SetAllowAllUp(true);
    mBtnStick.SetGroupIndex(10);
    mBtnStick.SetGlyph(&mGlyphStick, 4);
    mBtnStick.SetHint(L"Enable/disable auto hide");
    mBtnStick.OnClick = boost::bind(&TMainForm::mBtnStickClick, this, _1);

    mBtnAdd.SetBounds(1254, 2, 23, 24);
    mBtnAdd.SetFlat(true);
    mBtnAdd.SetGlyph(&mGlyphAdd, 1);
    mBtnAdd.SetHint(L"Add a new group");
    mBtnAdd.OnClick = boost::bind(&TMainForm::mBtnAddClick, this, _1);

    const Forms::FontSpec linkFont = LinkFont();
    mLbLink.SetBounds(28, 5, 117, 16);
    mLbLink.SetCaption(L"Get More Apps ...");
    mLbLink.SetCursor(Forms::Cursor::HandPoint);
    mLbLink.SetFont(linkFont);
    mLbLink.SetColor(kLabelColor);
    mLbLink.Tag = 0;
    mLbLink.OnClick = boost::bind(&TMainForm::mLbLinkClick, this, _1);

    mBtnShowAdMenu.SetBounds(2, 2, 21, 22);
    mBtnShowAdMenu.SetFlat(true);
    mBtnShowAdMenu.SetAllowAllUp(true);
    mBtnShowAdMenu.SetGlyph(&mGlyphAdMenu, 1);
    mBtnShowAdMenu.OnClick = boost::bind(&TMainForm::mBtnShowAdMenuClick, this, _1);

    mLbProductName.SetBounds(1084, 5, 87, 16);
    mLbProductName.SetCaption(L"ProductName");
    mLbProductName.SetCursor(Forms::Cursor::HandPoint);
    mLbProductName.SetFont(linkFont);
    mLbProductName.SetColor(kLabelColor);
    mLbProductName.OnClick = boost::bind(&TMainForm::mLbProductNameClick, this, _1);
}

void TMainForm::BuildMenus()
{
    Forms::MenuItem& linkItems = mPopupMenuLinkItem.Items();
    mMenuItemOpenFileLocation = &linkItems.Add(
        L"Open File Location ...", boost::bind(&TMainForm::mMenuItemOpenFileLocationClick, this, _1));
    mMenuItemShowToolTip =
        &linkItems.Add(L"Show Tooltip", boost::bind(&TMainForm::mMenuItemShowToolTipClick, this, _1));
    mMenuItemShowToolTip->Checked = true;
    mMenuItemLinkItemOpenProperties = &linkItems.Add(
        L"Properties ...", boost::bind(&TMainForm::mMenuItemLinkItemOpenPropertiesClick, this, _1));
    linkItems.AddSeparator();
    mMenuItemDeleteLinkItem =
        &linkItems.Add(L"Delete Shortcut", boost::bind(&TMainForm::mMenuItemDeleteLinkItemClick, this, _1));

    Forms::MenuItem& groupItems = mPopupMenuLinkGroup.Items();
    mMenuItemGroupIconStyle = &groupItems.Add(L"Icon Style");
    mMenuItemIconStyleLarge = &mMenuItemGroupIconStyle->Add(
        L"Large", boost::bind(&TMainForm::MenuItemChangeIconStyleClick, this, _1));
    mMenuItemIconStyleLargeWithText = &mMenuItemGroupIconStyle->Add(
        L"Large With Text", boost::bind(&TMainForm::MenuItemChangeIconStyleClick, this, _1));
    mMenuItemIconStyleSmall = &mMenuItemGroupIconStyle->Add(
        L"Small", boost::bind(&TMainForm::MenuItemChangeIconStyleClick, this, _1));
    mMenuItemGroupBackground = &groupItems.Add(L"Background");
    for (int i = 0; i < PanelRules::kGroupBackgroundCount; ++i) {
        Forms::MenuItem& item = mMenuItemGroupBackground->Add(
            mBackgroundNames[i], boost::bind(&TMainForm::OnGroupBackgroundMenuItemClick, this, _1));
        item.Bitmap = &mBackgroundMenuSwatches[i];
        item.Tag = i;
    }
    groupItems.AddSeparator();
    mMenuItemDeleteGroup =
        &groupItems.Add(L"Delete Group", boost::bind(&TMainForm::mMenuItemDeleteGroupClick, this, _1));

    Forms::MenuItem& panelItems = mPopupMenuTilebayView.Items();
    mMenuItemOptions =
        &panelItems.Add(L"Options ...", boost::bind(&TMainForm::mMenuItemOptionsClick, this, _1));
    mMenuItemAbout = &panelItems.Add(L"About ...", boost::bind(&TMainForm::mMenuItemAboutClick, this, _1));
    panelItems.AddSeparator();
    mMenuItemExitApplication = &panelItems.Add(
        L"Exit Application", boost::bind(&TMainForm::mMenuItemExitApplicationClick, this, _1));
}

void TMainForm::FormCreate(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormCreate");
    mDropTarget.Register(Handle());
    // No caption; the sizing border stays. The frame is recomputed at once.
    const LONG style = ::GetWindowLongW(Handle(), GWL_STYLE);
    ::SetWindowLongW(Handle(), GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(style) & 0xFF3FFFFFu));
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
}

void TMainForm::FormDestroy(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormDestroy");
    mDropTarget.Revoke();
    // Nothing may be posted to the window once it is gone.
    mIconLoader.reset();
}

// ======================================================================== first show

void TMainForm::FormShow(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormShow");
    // The edge window always binds it; a panel shown on its own simply has no listener.
    if (mOnShow)
        mOnShow();

    const std::wstring dataPath = Orvel::Common::JoinPath(mFolder, L"Data");
    mModel.SetFolder(dataPath);
    mModel.Load();

    if (mSiteAddress.empty()) {
        Forms::IniFile ini(Orvel::Common::JoinPath(mFolder, L"Settings.ini"));
        mSiteAddress = SiteAddressFromSetting(ini.ReadString(kSiteAddressSection, kSiteAddressKey, L""));
    }

    ChoosePanelBackground(dataPath);
    // The view root covers the client area even when no resize came before the show.
    mView.SetRect(ClientRect());
    mView.mBackground = &mBackgroundBitmap;
    mView.mIsBuffered = false;
    mView.mBackgroundCache.mIsValid = false;

    mView.SetDragDropManager(&mDragDropManager);
    mView.mOnRequestRepaint = boost::bind(&TMainForm::OnViewRequestRepaint, this, _1, _2);
    mView.mOnContextMenu = boost::bind(&TMainForm::OnTilebayContextMenu, this, _1, _2);

    for (const std::unique_ptr<LinkGroupModel>& group : mModel.mGroups) {
        LinkGroupView* view = CreateGroupView(group.get());
        mView.mChildren.push_back(view);
        mView.UpdateLayout();
    }

    // Icons and names come from the worker: the first paint asks for what it shows, in
    // the order the groups are drawn.
    if (!mIconLoader) {
        const std::wstring cacheFile = mIconCacheFile.empty() ? IconCache::DefaultPath() : mIconCacheFile;
        const HWND window = Handle();
        mIconLoader = std::make_unique<IconLoader>(
            cacheFile, [window] { ::PostMessageW(window, kLooksArrivedMessage, 0, 0); });
    }
    mViewsReady = true;

    ApplyCultureTexts();
    BuildAdMenu();

    if (mUserSettings != nullptr) {
        const int firstRun = mUserSettings->GetFirstRunDate();
        // Nothing is advertised on the day of the first run.
        if (firstRun == -1 || firstRun == TodayDaySerial())
            mLbLink.Hide();
    }
}

void TMainForm::ChoosePanelBackground(const std::wstring& dataPath)
{
    const int last = mConfigItems != nullptr ? mConfigItems->mLastBackgroundImageIndex.mValue : -1;
    const std::optional<int> chosen =
        PanelRules::ChooseBackground(last, [this, &dataPath](const std::wstring& fileName) {
            const std::wstring path = Orvel::Common::JoinPath(dataPath, fileName);
            const DWORD attributes = ::GetFileAttributesW(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return false;
            try {
                mBackgroundBitmap.LoadFromFile(path);
            } catch (const Forms::ImageError&) {
                // A picture that cannot be read is passed over like a missing one.
                LOG_ERR("TMainForm::FormShow", L"Unreadable background: " << path);
                return false;
            }
            mBackgroundFile = path;
            return true;
        });
    if (chosen) {
        if (mConfigItems != nullptr)
            mConfigItems->mLastBackgroundImageIndex.mValue = *chosen;
        LOG_INF("TMainForm::FormShow", L"Background: " << mBackgroundFile);
    } else {
        mBackgroundFile.clear();
        mBackgroundBitmap.LoadFromResourceName(nullptr, kPanelBackgroundResource);
    }
}

LinkGroupView* TMainForm::CreateGroupView(LinkGroupModel* group)
{
    auto view = std::make_unique<LinkGroupView>();
    view->mOnRequestRepaint = boost::bind(&TMainForm::OnViewRequestRepaint, this, _1, _2);
    view->mOnRequestRepaintRect = [this](IElementView*, const RECT& rect) {
        if (HandleAllocated())
            InvalidateRect(rect, false);
    };
    view->mOnPaintDecoration = boost::bind(&TMainForm::DecorateRect, this, _1, _2);
    view->mOnGroupContextMenu = boost::bind(&TMainForm::OnGroupContextMenu, this, _1, _2);
    view->mOnLinkItemContextMenu = boost::bind(&TMainForm::OnLinkItemContextMenu, this, _1, _2, _3);
    view->mOnShowToolTip = boost::bind(&TMainForm::OnShowToolTip, this, _1, _2, _3);
    view->mOnHideToolTip = boost::bind(&TMainForm::OnHideToolTip, this);
    view->mOnLooksWanted = boost::bind(&TMainForm::OnLooksWanted, this, _1);
    view->mAtlas = &mIconAtlas;
    view->mBackgrounds = &mGroupBackgrounds;
    view->mIsBuffered = false;
    const int b = PanelRules::GroupBackgroundIndex(group->mSettings.BackgroundIndex);
    view->mBackground = &mBackgroundBitmaps[b];
    view->mModel = group;
    view->LoadModel();
    view->SetDragDropManager(&mDragDropManager);
    LinkGroupView* result = view.get();
    mGroupViews.push_back(std::move(view));
    return result;
}

std::wstring TMainForm::Text(const wchar_t* key, const wchar_t* fallback) const
{
    if (mCultureManager == nullptr)
        return fallback;
    std::wstring text = mCultureManager->GetText(key);
    return text.empty() ? std::wstring(fallback) : text;
}

void TMainForm::ApplyCultureTexts()
{
    mMenuItemOpenFileLocation->Caption = Text(L"MainWindow_Menu_OpenFileLocation", L"Open File Location ...");
    mMenuItemShowToolTip->Caption = Text(L"MainWindow_Menu_ShowToolTip", L"Show Tooltip");
    mMenuItemLinkItemOpenProperties->Caption = Text(L"MainWindow_Menu_Properties", L"Properties ...");
    mMenuItemDeleteLinkItem->Caption = Text(L"MainWindow_Menu_DeleteShortcut", L"Delete Shortcut");
    mMenuItemGroupIconStyle->Caption = Text(L"MainWindow_Menu_GroupIconStyle", L"Icon Style");
    mMenuItemIconStyleLarge->Caption = Text(L"MainWindow_Menu_GroupIconStyleLarge", L"Large");
    mMenuItemIconStyleLargeWithText->Caption =
        Text(L"MainWindow_Menu_GroupIconStyleLargeWithText", L"Large With Text");
    mMenuItemIconStyleSmall->Caption = Text(L"MainWindow_Menu_GroupIconStyleSmall", L"Small");
    mMenuItemGroupBackground->Caption = Text(L"MainWindow_Menu_GroupBackground", L"Background");
    mMenuItemDeleteGroup->Caption = Text(L"MainWindow_Menu_DeleteGroup", L"Delete Group");
    mMenuItemOptions->Caption = Text(L"MainWindow_Menu_Options", L"Options ...");
    mMenuItemAbout->Caption = Text(L"MainWindow_Menu_About", L"About ...");
    mMenuItemExitApplication->Caption = Text(L"MainWindow_Menu_ExitApplication", L"Exit Application");
    mBtnAdd.SetHint(Text(L"MainWindow_Btn_AddNewGroup", L"Add a new group"));
    mBtnStick.SetHint(Text(L"MainWindow_Btn_EnableOrDisableAutoHide", L"Enable/disable auto hide"));
    mLbProductName.SetCaption(Text(L"MainWindow_Lb_ProductName", L"Pellora"));
    FitLabelWidth(mLbProductName);
    mView.mNoGroupText =
        Text(L"MainWindow_AddNewGroupTip", L"Please click the \"+\" button to create a new group.");
}

// ======================================================================== painting

bool TMainForm::OnWmEraseBkgnd(Forms::Message& message)
{
    TRACE_FUNC("TMainForm::OnWmEraseBkgnd");
    // The view root paints every pixel: erasing first would only flicker.
    message.Result = 1;
    return true;
}

void TMainForm::DecorateRect(Forms::Canvas* canvas, RECT& rect)
{
    TRACE_FUNC("TMainForm::DecorateRect");
    if (canvas == nullptr)
        return;
    PanelRules::FrameSizes sizes{};
    for (int i = 0; i < PanelRules::kFrameImageCount; ++i)
        sizes[i] = SIZE{mFramePngs[i].Width(), mFramePngs[i].Height()};
    const bool reflection = mUserSettings != nullptr && mUserSettings->IsDrawingReflectionEnabled();
    for (const PanelRules::DecorationPiece& piece : PanelRules::DecorationPlan(rect, sizes, reflection))
        canvas->StretchDraw(piece.Rect, mFramePngs[piece.Image]);
    canvas->SetPenStyle(Forms::PenStyle::Clear);
    canvas->RoundRect(rect, 5, 5);
}

void TMainForm::FormPaint(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormPaint");
    Forms::Canvas& canvas = Canvas();
    const RECT clip = canvas.ClipRect();
    {
        // Shortcut captions are drawn in the panel's font, whatever font the (buffer's)
        // device context starts with.
        Orvel::Common::ScopedSelectObject font(canvas.Handle(), FontHandle());
        mView.Paint(canvas.Handle(), clip);
    }
    if (const std::optional<RECT> band = PanelRules::TopBandPart(ClientWidth(), clip))
        canvas.StretchDraw(*band, mFramePngs[PanelRules::FrameDarkBand]);
    NoteFirstPaints();
}

void TMainForm::NoteFirstPaints()
{
    if (!mViewsReady || mPanelPaintLogged)
        return;
    mPanelPaintLogged = true;
    for (const std::unique_ptr<LinkGroupModel>& group : mModel.mGroups)
        mFirstPaintShortcuts += group->mLinks.size();
    LOG_INF("PanelPainted", L"Panel painted: " << mModel.mGroups.size() << L" groups, "
                                               << mFirstPaintShortcuts << L" shortcuts, "
                                               << mFirstPaintWaiting.size() << L" icons to come");
    if (mFirstPaintWaiting.empty()) {
        mIconsShownLogged = true;
        LOG_INF("IconsShown",
                L"All icons shown: " << mFirstPaintShortcuts << L" shortcuts, 0 from the cache, 0 read");
    }
}

void TMainForm::OnLooksWanted(const std::vector<LookRequest>& requests)
{
    if (!mIconLoader)
        return;
    if (!mPanelPaintLogged)
        for (const LookRequest& request : requests)
            mFirstPaintWaiting.insert(Forms::CaseBlindKey(request.Path));
    mIconLoader->Request(requests);
}

bool TMainForm::OnLooksArrived(Forms::Message& message)
{
    message.Result = 0;
    if (!mIconLoader)
        return true;
    std::vector<std::pair<std::wstring, ShortcutLook>> results = mIconLoader->TakeResults();
    if (results.empty())
        return true;
    // Results come in batches of a few to a few hundred; only the groups they belong to
    // are searched for their items.
    std::unordered_map<std::wstring, std::vector<const std::pair<std::wstring, ShortcutLook>*>> byFolder;
    for (const auto& result : results)
        byFolder[FolderKey(result.first)].push_back(&result);
    for (const std::unique_ptr<LinkGroupView>& view : mGroupViews) {
        if (view->mModel == nullptr)
            continue;
        const auto found = byFolder.find(Forms::CaseBlindKey(view->mModel->mPath));
        if (found == byFolder.end())
            continue;
        const std::vector<std::unique_ptr<LinkItemModel>>& links = view->mModel->mLinks;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const std::wstring& path = links[i]->GetPath();
            for (const auto* result : found->second) {
                if (::CompareStringOrdinal(path.c_str(), static_cast<int>(path.size()), result->first.c_str(),
                                           static_cast<int>(result->first.size()), TRUE) != CSTR_EQUAL)
                    continue;
                links[i]->SetLook(result->second);
                view->RepaintLink(static_cast<int>(i));
            }
        }
    }

    if (mPanelPaintLogged && !mIconsShownLogged) {
        for (const auto& result : results)
            if (mFirstPaintWaiting.erase(Forms::CaseBlindKey(result.first)) != 0)
                ++(result.second.FromCache ? mFirstPaintFromCache : mFirstPaintRead);
        if (mFirstPaintWaiting.empty()) {
            // The cells are painted now (where the panel is on a screen), then the line is written.
            if (HandleAllocated())
                ::UpdateWindow(Handle());
            mIconsShownLogged = true;
            LOG_INF("IconsShown", L"All icons shown: " << mFirstPaintShortcuts << L" shortcuts, "
                                                       << mFirstPaintFromCache << L" from the cache, "
                                                       << mFirstPaintRead << L" read");
        }
    }
    return true;
}

void TMainForm::FormResize(Forms::Control&)
{
    TRACE_FUNC("TMainForm::FormResize");
    const int width = ClientWidth();
    mBtnShowAdMenu.SetBounds(2, 2, mBtnShowAdMenu.Width(), mBtnShowAdMenu.Height());
    mLbLink.SetBounds(28, 5, mLbLink.Width(), mLbLink.Height());
    mBtnAdd.SetBounds(width - 30, 2, mBtnAdd.Width(), mBtnAdd.Height());
    mBtnStick.SetBounds(width - 55, 2, mBtnStick.Width(), mBtnStick.Height());
    mLbProductName.SetBounds(width - 200, 5, mLbProductName.Width(), mLbProductName.Height());
    // The cached background is kept: the view renders it again only when the panel grows.
    mView.SetRect(ClientRect());
    mView.mIsContentDirty = true;
    Invalidate();
}

void TMainForm::OnViewRequestRepaint(IElementView* view, bool)
{
    if (view != nullptr && HandleAllocated())
        InvalidateRect(view->GetPaintRect(), false);
}

// ======================================================================== mouse

void TMainForm::FormMouseDown(Forms::Control&, Forms::MouseButton button, Forms::ShiftState, int x, int y)
{
    TRACE_FUNC_USER("TMainForm::FormMouseDown");
    mMouseDownX = x;
    mMouseDownY = y;
    if (button != Forms::MouseButton::Left)
        return;
    // A drag whose release never arrived must not carry on under this new press.
    if (mIsDragging)
        EndPress(POINT{x, y});
    mIsPressed = true;
}

void TMainForm::FormMouseMove(Forms::Control&, Forms::ShiftState, int x, int y)
{
    const bool down = IsLeftButtonDown();
    const POINT press{mMouseDownX, mMouseDownY};
    const POINT point{x, y};
    if (mIsPressed && !mIsDragging && down && PanelRules::IsDragStart(press, point)) {
        mIsDragging = true;
        if (IElementView* front = mView.BringGroupToFront(press.x, press.y)) {
            if (auto* group = dynamic_cast<LinkGroupView*>(front);
                group != nullptr && group->mModel != nullptr)
                mModel.MoveGroupToEnd(group->mModel);
        }
        mView.BeginDrag(press);
        mView.DragMove(DragRecord{point, Handle()});
    }
    if (mIsPressed && !down) {
        // The release went elsewhere: what was pressed or dragged ends here.
        EndPress(point);
    }
    if (!mIsDragging || !down)
        mView.MouseMove(MouseRecord{Handle(), point});
    else
        mView.DragMove(DragRecord{point, Handle()});
}

void TMainForm::FormMouseUp(Forms::Control&, Forms::MouseButton button, Forms::ShiftState, int x, int y)
{
    TRACE_FUNC_USER("TMainForm::FormMouseUp");
    mMouseDownX = x;
    mMouseDownY = y;
    // Only the left button's release ends a press: a right click during a drag does not
    // drop the group.
    if (button == Forms::MouseButton::Left)
        EndPress(POINT{x, y});
}

void TMainForm::EndPress(POINT point)
{
    const bool dragging = mIsDragging;
    mIsDragging = false;
    mIsPressed = false;
    if (dragging)
        mView.EndDrag(DragRecord{point, Handle()});
    mDragDropManager.Reset();
}

bool TMainForm::OnWmCaptureChanged(Forms::Message& message)
{
    // Another window took the pointer during a press (a menu, another program): the drag
    // ends where the pointer is, as if released there. (A release of our own gives the
    // capture to no window and ends the press in FormMouseUp.)
    const HWND taker = reinterpret_cast<HWND>(message.LParam);
    if (taker != nullptr && taker != Handle() && (mIsPressed || mIsDragging)) {
        POINT cursor{0, 0};
        ::GetCursorPos(&cursor);
        EndPress(ScreenToClient(cursor));
    }
    return false;
}

bool TMainForm::OnWmClose(Forms::Message& message)
{
    if (!mOnRequestClose)
        return false;
    TRACE_FUNC_USER("TMainForm::OnWmClose");
    mOnRequestClose();
    message.Result = 0;
    return true;
}

bool TMainForm::OnWmExitSizeMove(Forms::Message&)
{
    if (mOnBoundsChanged)
        mOnBoundsChanged();
    return false;
}

void TMainForm::FormClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::FormClick");
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    const POINT point = ScreenToClient(cursor);
    if (!PanelRules::IsClickAtPress(POINT{mMouseDownX, mMouseDownY}, point))
        return;
    Forms::Screen::SetCursor(Forms::Cursor::HourGlass);
    struct RestoreCursor
    {
        ~RestoreCursor() { Forms::Screen::SetCursor(Forms::Cursor::Default); }
    } restore;
    mRequestToHide.Fire(static_cast<void*>(this), nullptr);
    mView.Click(MouseRecord{Handle(), point});
}

void TMainForm::FormContextPopup(Forms::Control&, POINT mousePos, bool& handled)
{
    POINT p = mousePos;
    if (p.x == -1 && p.y == -1) {
        // The menu key: the menu of whatever lies under the pointer.
        ::GetCursorPos(&p);
        p = ScreenToClient(p);
    }
    mView.ShowContextMenu(p.x, p.y);
    handled = true;
}

// ======================================================================== non-client

bool TMainForm::OnNonClientBefore(Forms::Message& message)
{
    if (mOsSpecific == nullptr)
        return false;
    LRESULT result = message.Result;
    const bool finished = PreProcessStrategyMessage(mOsSpecific, message.Window, message.Msg, message.WParam,
                                                    message.LParam, result);
    message.Result = result;
    return finished;
}

void TMainForm::OnNonClientAfter(Forms::Message& message)
{
    if (mOsSpecific == nullptr)
        return;
    PostProcessStrategyMessage(mOsSpecific, message.Window, message.Msg, message.WParam, message.LParam,
                               message.Result);
}

// ======================================================================== menus

void TMainForm::PopupAt(Forms::PopupMenu& menu, POINT clientPoint)
{
    const POINT at = ClientToScreen(clientPoint);
    if (mPopupMenuAt)
        mPopupMenuAt(menu, at);
    else
        menu.Popup(at.x, at.y, Handle());
}

bool TMainForm::OwnsView(const LinkGroupView* view) const
{
    return view != nullptr &&
           std::any_of(mGroupViews.begin(), mGroupViews.end(),
                       [view](const std::unique_ptr<LinkGroupView>& v) { return v.get() == view; });
}

LinkGroupView* TMainForm::MenuView(const Forms::PopupMenu& menu) const
{
    auto* view = reinterpret_cast<LinkGroupView*>(menu.Tag);
    // A group deleted since the menu was prepared is never touched.
    return OwnsView(view) && view->mModel != nullptr ? view : nullptr;
}

void TMainForm::PrepareLinkItemMenu(LinkGroupView* view, int index)
{
    mPopupMenuLinkItem.Tag = reinterpret_cast<std::intptr_t>(view);
    for (Forms::MenuItem* item : {mMenuItemOpenFileLocation, mMenuItemShowToolTip, mMenuItemDeleteLinkItem,
                                  mMenuItemLinkItemOpenProperties})
        item->Tag = index;
    LinkItemModel* link = nullptr;
    if (view != nullptr && view->mModel != nullptr && index >= 0 &&
        index < static_cast<int>(view->mModel->mLinks.size()))
        link = view->mModel->mLinks[index].get();
    mMenuItemOpenFileLocation->Enabled = link != nullptr && link->TargetExists();
    mMenuItemShowToolTip->Checked = link != nullptr && link->mIsShowingToolTip;
}

void TMainForm::OnLinkItemContextMenu(LinkGroupView* view, int index, POINT point)
{
    PrepareLinkItemMenu(view, index);
    PopupAt(mPopupMenuLinkItem, point);
}

void TMainForm::UpdateGroupMenuChecks(LinkGroupView* view)
{
    if (view == nullptr || view->mModel == nullptr)
        return;
    const PanelRules::GroupMenuChecks checks = PanelRules::GroupMenuChecksFor(view->mModel->mSettings);
    mMenuItemIconStyleLarge->Checked = checks.Large;
    mMenuItemIconStyleLargeWithText->Checked = checks.LargeWithText;
    mMenuItemIconStyleSmall->Checked = checks.Small;
    for (int i = 0; i < mMenuItemGroupBackground->Count(); ++i) {
        Forms::MenuItem& item = mMenuItemGroupBackground->Items(i);
        item.Checked = item.Tag == checks.Background;
    }
}

void TMainForm::PrepareGroupMenu(LinkGroupView* view)
{
    mPopupMenuLinkGroup.Tag = reinterpret_cast<std::intptr_t>(view);
    UpdateGroupMenuChecks(view);
}

void TMainForm::OnGroupContextMenu(LinkGroupView* view, POINT point)
{
    PrepareGroupMenu(view);
    PopupAt(mPopupMenuLinkGroup, point);
}

void TMainForm::OnShowToolTip(LinkGroupView*, std::wstring& text, POINT point)
{
    SetHint(text);
    Forms::Application::Instance().ActivateHint(ClientToScreen(point), text);
}

void TMainForm::OnHideToolTip()
{
    SetHint(std::wstring());
    Forms::Application::Instance().HideHint();
}

void TMainForm::OnTilebayContextMenu(TilebayView*, POINT point)
{
    PopupAt(mPopupMenuTilebayView, point);
}

namespace {
LinkItemModel* MenuLink(LinkGroupView* view, std::intptr_t index)
{
    if (view == nullptr || view->mModel == nullptr || index < 0 ||
        index >= static_cast<std::intptr_t>(view->mModel->mLinks.size()))
        return nullptr;
    return view->mModel->mLinks[static_cast<std::size_t>(index)].get();
}
} // namespace

void TMainForm::mMenuItemOpenFileLocationClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemOpenFileLocationClick");
    if (LinkItemModel* link = MenuLink(MenuView(mPopupMenuLinkItem), sender.Tag))
        link->OpenTargetLocation();
}

void TMainForm::mMenuItemShowToolTipClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemShowToolTipClick");
    LinkGroupView* view = MenuView(mPopupMenuLinkItem);
    LinkItemModel* link = MenuLink(view, sender.Tag);
    if (link == nullptr)
        return;
    sender.Checked = !sender.Checked;
    link->mIsShowingToolTip = sender.Checked;
    view->mModel->SaveLinks();
}

void TMainForm::mMenuItemLinkItemOpenPropertiesClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemLinkItemOpenPropertiesClick");
    if (LinkItemModel* link = MenuLink(MenuView(mPopupMenuLinkItem), sender.Tag))
        link->OpenProperties();
}

void TMainForm::mMenuItemDeleteLinkItemClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemDeleteLinkItemClick");
    LinkGroupView* view = MenuView(mPopupMenuLinkItem);
    if (MenuLink(view, sender.Tag) != nullptr)
        view->DeleteLink(static_cast<int>(sender.Tag));
}

void TMainForm::MenuItemChangeIconStyleClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::MenuItemChangeIconStyleClick");
    LinkGroupView* view = MenuView(mPopupMenuLinkGroup);
    if (view == nullptr || sender.Checked)
        return;
    GroupGeometry::IconStyle style = GroupGeometry::IconStyle::Large;
    if (&sender == mMenuItemIconStyleLargeWithText)
        style = GroupGeometry::IconStyle::LargeWithText;
    else if (&sender == mMenuItemIconStyleSmall)
        style = GroupGeometry::IconStyle::Small;
    const PanelRules::IconStylePair pair = PanelRules::IconStyleSettings(style);
    LinkGroupSettings& settings = view->mModel->mSettings;
    settings.IsLarge = pair.IsLarge;
    settings.IsTitleVisible = pair.IsTitleVisible;
    UpdateGroupMenuChecks(view);
    settings.Save();
    view->Refresh();
}

void TMainForm::OnGroupBackgroundMenuItemClick(Forms::MenuItem& sender)
{
    TRACE_FUNC_USER("TMainForm::OnGroupBackgroundMenuItemClick");
    LinkGroupView* view = MenuView(mPopupMenuLinkGroup);
    if (view == nullptr)
        return;
    const int b = PanelRules::GroupBackgroundIndex(static_cast<int>(sender.Tag));
    view->mModel->mSettings.BackgroundIndex = b;
    view->mModel->mSettings.Save();
    view->mBackground = &mBackgroundBitmaps[b];
    view->Refresh();
}

void TMainForm::mMenuItemDeleteGroupClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemDeleteGroupClick");
    LinkGroupView* view = MenuView(mPopupMenuLinkGroup);
    if (view == nullptr)
        return;
    LinkGroupModel* group = view->mModel;
    mView.RemoveGroupView(view);
    if (mPopupMenuLinkItem.Tag == mPopupMenuLinkGroup.Tag)
        mPopupMenuLinkItem.Tag = 0;
    mPopupMenuLinkGroup.Tag = 0;
    if (mDragDropManager.GetSource() == view)
        mDragDropManager.Reset();
    mGroupViews.erase(
        std::find_if(mGroupViews.begin(), mGroupViews.end(),
                     [view](const std::unique_ptr<LinkGroupView>& v) { return v.get() == view; }));
    mModel.RemoveGroup(group);
    Invalidate();
}

void TMainForm::mMenuItemOptionsClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemOptionsClick");
    if (mShowOptionsDialog)
        mShowOptionsDialog(false);
    else
        LOG_INF("TMainForm::mMenuItemOptionsClick", L"No options dialog");
}

void TMainForm::mMenuItemAboutClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemAboutClick");
    if (mShowOptionsDialog)
        mShowOptionsDialog(true);
    else
        LOG_INF("TMainForm::mMenuItemAboutClick", L"No options dialog");
}

void TMainForm::mMenuItemExitApplicationClick(Forms::MenuItem&)
{
    TRACE_FUNC_USER("TMainForm::mMenuItemExitApplicationClick");
    if (mOnRequestExitApplication)
        mOnRequestExitApplication();
}

void TMainForm::mBtnStickClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::mBtnStickClick");
    if (mOnStickChanged)
        mOnStickChanged(mBtnStick.Down());
}

void TMainForm::mBtnAddClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::mBtnAddClick");
    LinkGroupModel* group = mModel.CreateGroup();
    if (group == nullptr) {
        LOG_ERR("TMainForm::mBtnAddClick", L"No new group in " << mModel.mFolder);
        return;
    }
    LinkGroupView* view = CreateGroupView(group);
    const RECT r = GroupGeometry::Offset(view->GetRect(), mCascadeX, mCascadeY);
    view->SetRect(r);
    mCascadeX += PanelRules::kCascadeStep;
    mCascadeY += PanelRules::kCascadeStep;
    mView.mChildren.push_back(view);
    mView.UpdateLayout();
    // The new group keeps its place on the next start too.
    group->mSettings.Save();
    Invalidate();
}

void TMainForm::mLbLinkClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::mLbLinkClick");
    OpenAdLink(static_cast<int>(mLbLink.Tag));
}

void TMainForm::mBtnShowAdMenuClick(Forms::Control&)
{
    TRACE_FUNC_USER("TMainForm::mBtnShowAdMenuClick");
    const RECT bounds = mBtnShowAdMenu.BoundsRect();
    PopupAt(mPopupMenuAd, POINT{bounds.right, bounds.top});
}

void TMainForm::mLbProductNameClick(Forms::Control&)
{
    const std::wstring url =
        JoinSiteUrl(mSiteAddress.empty() ? std::wstring(kDefaultSiteAddress) : mSiteAddress,
                    std::wstring(kAdProductName) + L"/");
    if (mOpenUrl)
        mOpenUrl(url);
    else
        ShellOpenUrl(url);
}

void TMainForm::OnAdMenuItemClick(int index)
{
    TRACE_FUNC_USER("TMainForm::OnAdMenuItemClick");
    OpenAdLink(index);
}

// ======================================================================== advertisements

void TMainForm::BuildAdMenu()
{
    static const AdItemList kNoAds;
    ::BuildAdMenu(mPopupMenuAd, mAdItems != nullptr ? *mAdItems : kNoAds,
                  boost::bind(&TMainForm::OnAdMenuItemClick, this, _1));
}

void TMainForm::SelectLinkAd(int n)
{
    if (mAdItems == nullptr)
        return;
    const std::optional<std::size_t> i = SelectLinkAdIndex(n, mAdItems->size());
    if (!i)
        return;
    const AdItem& ad = (*mAdItems)[*i];
    mLbLink.SetCaption(ad.Text);
    mLbLink.SetHint(ad.Tooltip);
    mLbLink.Tag = static_cast<std::intptr_t>(*i);
    FitLabelWidth(mLbLink);
}

void TMainForm::OpenAdLink(int index)
{
    if (mAdItems == nullptr)
        return;
    const std::wstring site = mSiteAddress.empty() ? std::wstring(kDefaultSiteAddress) : mSiteAddress;
    const UrlOpener open = mOpenUrl ? UrlOpener(mOpenUrl) : UrlOpener(&ShellOpenUrl);
    ::OpenAdLink(*mAdItems, index, site, ProgramVersionText(), open);
}
