#include "windows/PanelDropTarget.h"

#include "model/ShellUtil.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"
#include "views/IDragDropManager.h"
#include "views/IElementView.h"
#include "windows/IOsSpecific.h"

PanelDropTarget::PanelDropTarget(IDragDropManager& dragDropManager, IElementView& view,
                                 IOsSpecific* const& osSpecific)
    : Forms::DropTarget(L"PanelDropTarget")
    , mDragDropManager(dragDropManager)
    , mView(view)
    , mOsSpecific(osSpecific)
{}

void PanelDropTarget::AdjustDragImageEffect(DWORD& effect)
{
    if (mOsSpecific != nullptr)
        mOsSpecific->AdjustDropEffect(effect);
}

POINT PanelDropTarget::ToClient(POINTL point) const
{
    POINT p{point.x, point.y};
    if (Window() != nullptr)
        ::ScreenToClient(Window(), &p);
    return p;
}

void PanelDropTarget::EndShellDrag()
{
    // The views end the drag while the holder still says it is a shell drag.
    mView.EndDrag(DragRecord{POINT{0, 0}, Window()});
    mDragDropManager.Reset();
}

void PanelDropTarget::OnDragEnter(IDataObject* data, DWORD, POINTL, DWORD& effect)
{
    TRACE_FUNC("PanelDropTarget::DragEnter");
    mDragDropManager.SetSource(data);
    mDragDropManager.SetType(DragTypes::ShellItem);
    effect = DROPEFFECT_LINK;
}

void PanelDropTarget::OnDragOver(DWORD, POINTL point, DWORD&)
{
    mView.DragMove(DragRecord{ToClient(point), Window()});
}

void PanelDropTarget::OnDragLeave()
{
    TRACE_FUNC("PanelDropTarget::DragLeave");
    EndShellDrag();
}

void PanelDropTarget::OnDrop(IDataObject* data, DWORD, POINTL point, DWORD& effect)
{
    TRACE_FUNC("PanelDropTarget::Drop");
    effect = DROPEFFECT_LINK;
    const POINT client = ToClient(point);

    const std::wstring folder = mTempFolder.empty() ? SystemTempFolder() : mTempFolder;
    // The dropped data is read once for the name and the link.
    DroppedItem item(data);
    const std::wstring linkName = item.LinkFileName();
    // Removes the temporary files however the drop ends.
    TempDropLink link;
    if (link.Create(folder, linkName)) {
        mLastLinkPath = link.LinkPath();
        const bool created = item.CreateLink(link.LinkPath());
        LOG_INF("PanelDropTarget::Drop", (created ? L"Link: " : L"No link from the dropped data: ")
                                             << link.LinkPath());
        // The group copies the link into its own folder under the link's name; a link that
        // could not be made names no file and adds nothing.
        mView.DropLink(link.LinkPath(), client);
    } else {
        LOG_ERR("PanelDropTarget::Drop", L"No temporary link for " << linkName << L" in " << folder);
    }
    EndShellDrag();
}

void PanelDropTarget::OnDragFailed()
{
    // The holder first: it cannot fail, and a view that just threw may throw again.
    mDragDropManager.Reset();
    mView.EndDrag(DragRecord{POINT{0, 0}, Window()});
}

TempDropLink::~TempDropLink()
{
    Remove();
}

void TempDropLink::Remove()
{
    if (!mLinkPath.empty())
        ::DeleteFileW(mLinkPath.c_str());
    // Fails, harmlessly, when something else lies in it.
    if (!mLinkFolder.empty())
        ::RemoveDirectoryW(mLinkFolder.c_str());
    if (!mTempFile.empty())
        ::DeleteFileW(mTempFile.c_str());
    mLinkPath.clear();
    mLinkFolder.clear();
    mTempFile.clear();
}

bool TempDropLink::Create(const std::wstring& folder, const std::wstring& linkName)
{
    Remove();
    if (folder.empty() || folder.size() >= MAX_PATH || linkName.empty())
        return false;
    wchar_t name[MAX_PATH] = {};
    if (::GetTempFileNameW(folder.c_str(), L"zzz", 0, name) == 0)
        return false;
    mTempFile = name;
    // The reserved "zzzXXXX.tmp" keeps "zzzXXXX" free for the folder; one left by an
    // earlier run is used again.
    if (mTempFile.size() <= 4)
        return false;
    const std::wstring linkFolder = mTempFile.substr(0, mTempFile.size() - 4);
    if (!::CreateDirectoryW(linkFolder.c_str(), nullptr) && !Orvel::Common::DirectoryExists(linkFolder))
        return false;
    mLinkFolder = linkFolder;
    // A folder that is not absolute gives no path: the link would land in the current folder.
    mLinkPath = Orvel::Common::JoinPath(linkFolder, linkName);
    if (mLinkPath.empty())
        return false;
    ::DeleteFileW(mLinkPath.c_str());
    return true;
}

std::wstring SystemTempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH, buffer);
    if (n == 0 || n > MAX_PATH)
        return std::wstring();
    return std::wstring(buffer, n);
}
