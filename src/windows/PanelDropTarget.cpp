#include "windows/PanelDropTarget.h"

#include "model/ShellUtil.h"
#include "toolkit/Log.h"
#include "views/IDragDropManager.h"
#include "views/IElementView.h"
#include "windows/IOsSpecific.h"
#include "windows/PanelRules.h"

PanelDropTarget::PanelDropTarget(IDragDropManager& dragDropManager, IElementView& view,
                                 IOsSpecific* const& osSpecific)
    : mDragDropManager(dragDropManager), mView(view), mOsSpecific(osSpecific)
{
}

PanelDropTarget::~PanelDropTarget()
{
    Revoke();
}

bool PanelDropTarget::Register(HWND window)
{
    TRACE_FUNC("PanelDropTarget::Register");
    mWindow = window;
    IDropTargetHelper* helper = nullptr;
    const HRESULT created = ::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IDropTargetHelper, reinterpret_cast<void**>(&helper));
    if (SUCCEEDED(created) && helper != nullptr)
        mDropTargetHelper.Attach(helper);
    else
        LOG_INF("PanelDropTarget::Register", L"No drag image helper: 0x" << std::hex << created);
    const HRESULT registered = ::RegisterDragDrop(window, this);
    mRegistered = SUCCEEDED(registered);
    if (!mRegistered)
        LOG_ERR("PanelDropTarget::Register", L"RegisterDragDrop failed: 0x" << std::hex << registered);
    return mRegistered;
}

void PanelDropTarget::Revoke()
{
    if (mRegistered && mWindow != nullptr)
        ::RevokeDragDrop(mWindow);
    mRegistered = false;
    mDropTargetHelper.Reset();
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget))
    {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE PanelDropTarget::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&mRefCount));
}

ULONG STDMETHODCALLTYPE PanelDropTarget::Release()
{
    // The window owns this object: a count of zero deletes nothing.
    return static_cast<ULONG>(::InterlockedDecrement(&mRefCount));
}

bool PanelDropTarget::PrepareHelper(DWORD* effect)
{
    if (mDropTargetHelper == nullptr)
        return false;
    if (mOsSpecific != nullptr && effect != nullptr)
        mOsSpecific->AdjustDropEffect(*effect);
    return true;
}

POINT PanelDropTarget::ToClient(POINTL point) const
{
    POINT p{point.x, point.y};
    if (mWindow != nullptr)
        ::ScreenToClient(mWindow, &p);
    return p;
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect)
{
    TRACE_FUNC("PanelDropTarget::DragEnter");
    if (PrepareHelper(effect))
    {
        POINT p{point.x, point.y};
        // Wine's helper answers E_NOTIMPL: the drag works without its image.
        mDropTargetHelper->DragEnter(mWindow, data, &p, effect != nullptr ? *effect : DROPEFFECT_NONE);
    }
    mDragDropManager.SetSource(data);
    mDragDropManager.SetType(DragTypes::ShellItem);
    if (effect != nullptr)
        *effect = DROPEFFECT_LINK;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::DragOver(DWORD, POINTL point, DWORD* effect)
{
    if (PrepareHelper(effect))
    {
        POINT p{point.x, point.y};
        mDropTargetHelper->DragOver(&p, effect != nullptr ? *effect : DROPEFFECT_NONE);
    }
    mView.DragMove(DragRecord{ToClient(point), mWindow});
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::DragLeave()
{
    TRACE_FUNC("PanelDropTarget::DragLeave");
    if (PrepareHelper(nullptr))
        mDropTargetHelper->DragLeave();
    mView.EndDrag(DragRecord{POINT{0, 0}, mWindow});
    mDragDropManager.Reset();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PanelDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect)
{
    TRACE_FUNC("PanelDropTarget::Drop");
    if (PrepareHelper(effect))
    {
        POINT p{point.x, point.y};
        mDropTargetHelper->Drop(data, &p, effect != nullptr ? *effect : DROPEFFECT_NONE);
    }
    if (effect != nullptr)
        *effect = DROPEFFECT_LINK;
    const POINT client = ToClient(point);

    const std::wstring folder = mTempFolder.empty() ? SystemTempFolder() : mTempFolder;
    std::wstring tempFile;
    std::wstring linkPath;
    if (MakeTempLinkPath(folder, tempFile, linkPath))
    {
        mLastLinkPath = linkPath;
        CreateLinkFromDataObject(linkPath, data);
        LOG_INF("PanelDropTarget::Drop", L"Link: " << linkPath);
        // The group copies the link into its own folder; a link that could not be made
        // names no file and adds nothing.
        mView.DropLink(linkPath, client);
        // Both temporary files served only this drop.
        ::DeleteFileW(linkPath.c_str());
        ::DeleteFileW(tempFile.c_str());
    }
    else
    {
        LOG_ERR("PanelDropTarget::Drop", L"No temporary file name in " << folder);
    }
    mDragDropManager.Reset();
    return S_OK;
}

bool MakeTempLinkPath(const std::wstring& folder, std::wstring& tempFile, std::wstring& linkPath)
{
    if (folder.empty() || folder.size() >= MAX_PATH)
        return false;
    wchar_t name[MAX_PATH] = {};
    if (::GetTempFileNameW(folder.c_str(), L"zzz", 0, name) == 0)
        return false;
    tempFile = name;
    const std::optional<std::wstring> link = PanelRules::LinkPathForTempFile(tempFile);
    if (!link)
        return false;
    linkPath = *link;
    ::DeleteFileW(linkPath.c_str());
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
