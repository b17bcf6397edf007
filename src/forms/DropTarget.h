#pragma once
// The common half of a window's OLE drop target: IUnknown, registration, the shell's
// drag-image object, and a guard around every IDropTarget method. OLE calls these methods
// from its drag loop, so nothing may escape them: what a handler throws is caught, logged
// and answered with a failure code and no drop effect, and the owner is told to forget
// the drag so that the next one starts clean.
//
// The object lives as long as the window that registered it; the reference count only
// answers COM and never deletes it.

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <string>

namespace Forms {

class DropTarget : public IDropTarget
{
public:
    // `name` tells the log whose drop target failed.
    explicit DropTarget(std::wstring name);
    virtual ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // Creates the shell's drag-image object (without it only the drag image is missing)
    // and registers the window for OLE drops. False when the registration failed.
    bool RegisterDropTarget(HWND window);
    // Ends the registration and lets the drag-image object go; called before the window goes.
    void RevokeDropTarget();
    // The window that the drag image is drawn for.
    void SetDropWindow(HWND window) { mDropWindow = window; }
    HWND DropWindow() const { return mDropWindow; }
    bool HasDropTargetHelper() const { return mDropTargetHelper != nullptr; }
    LONG RefCount() const { return mRefCount; }

    // IUnknown: IUnknown and IDropTarget only.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept final;
    ULONG STDMETHODCALLTYPE AddRef() noexcept final;
    ULONG STDMETHODCALLTYPE Release() noexcept final;

    // IDropTarget: the drag-image object is told first, then the owner's handler runs.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                        DWORD* effect) noexcept final;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) noexcept final;
    HRESULT STDMETHODCALLTYPE DragLeave() noexcept final;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point,
                                   DWORD* effect) noexcept final;

protected:
    // The owner's side of each method; `effect` is what OLE will be answered.
    virtual void OnDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD& effect) = 0;
    virtual void OnDragOver(DWORD keyState, POINTL point, DWORD& effect) = 0;
    virtual void OnDragLeave() = 0;
    virtual void OnDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD& effect) = 0;
    // Changes the effect before the drag-image object sees it; by default nothing.
    virtual void AdjustDragImageEffect(DWORD& effect);
    // After a handler threw: put the owner back to "no drag under way". What this throws
    // is caught and logged too.
    virtual void OnDragFailed();

private:
    template <typename Body>
    HRESULT Guard(const char* method, DWORD* effect, Body&& body) noexcept;

    std::wstring mName;
    Microsoft::WRL::ComPtr<IDropTargetHelper> mDropTargetHelper;
    HWND mDropWindow = nullptr;
    bool mRegistered = false;
    volatile LONG mRefCount = 0;
};

} // namespace Forms
