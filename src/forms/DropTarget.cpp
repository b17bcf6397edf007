/*
 * Implements the shared part of an OLE drop target. Each IDropTarget method runs inside Guard: it
 * forwards the event to the shell's drag-image helper when one was created, then calls the
 * subclass handler, then writes the handler's effect back to OLE. RegisterDropTarget stores the
 * window and registers it. RevokeDropTarget, which the destructor also runs, undoes the
 * registration only when it succeeded and the window still exists. The reference count is
 * bookkeeping for COM only.
 */
#include "forms/DropTarget.h"

#include "toolkit/Log.h"

#include <exception>

namespace Forms {

using Orvel::Common::Logging::Widen;

DropTarget::DropTarget(std::wstring name)
    : mName(std::move(name))
{}

DropTarget::~DropTarget()
{
    RevokeDropTarget();
}

bool DropTarget::RegisterDropTarget(HWND window)
{
    // Stored before registering, so DropWindow reports the window even when the registration
    // fails.
    mDropWindow = window;
    IDropTargetHelper* helper = nullptr;
    const HRESULT created = ::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IDropTargetHelper, reinterpret_cast<void**>(&helper));
    // A missing helper is only logged. Every drag method checks the pointer and skips the helper
    // when it is empty.
    if (SUCCEEDED(created) && helper != nullptr)
        mDropTargetHelper.Attach(helper);
    else
        LOG_INF("DropTarget::RegisterDropTarget",
                mName << L": no drag image helper, 0x" << std::hex << created);
    const HRESULT registered = ::RegisterDragDrop(window, this);
    mRegistered = SUCCEEDED(registered);
    if (!mRegistered)
        LOG_ERR("DropTarget::RegisterDropTarget",
                mName << L": RegisterDragDrop failed, 0x" << std::hex << registered);
    return mRegistered;
}

void DropTarget::RevokeDropTarget()
{
    // The flag and the helper are cleared in every case, so a second call, such as the
    // destructor's after an explicit revoke, does nothing.
    if (mRegistered && mDropWindow != nullptr && ::IsWindow(mDropWindow))
        ::RevokeDragDrop(mDropWindow);
    mRegistered = false;
    mDropTargetHelper.Reset();
}

HRESULT STDMETHODCALLTYPE DropTarget::QueryInterface(REFIID riid, void** object) noexcept
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        // COM requires a reference for each interface that QueryInterface hands out.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DropTarget::AddRef() noexcept
{
    return static_cast<ULONG>(::InterlockedIncrement(&mRefCount));
}

ULONG STDMETHODCALLTYPE DropTarget::Release() noexcept
{
    // The window owns this object: a count of zero deletes nothing.
    return static_cast<ULONG>(::InterlockedDecrement(&mRefCount));
}

void DropTarget::AdjustDragImageEffect(DWORD&) {}

void DropTarget::OnDragFailed() {}

template <typename Body>
HRESULT DropTarget::Guard(const char* method, DWORD* effect, Body&& body) noexcept
{
    try {
        // Exceptions must stop here because every caller of Guard is noexcept, and an escaping
        // exception would end the program.
        body();
        return S_OK;
    } catch (const std::exception& error) {
        LOG_ERR(method, mName << L": the drag failed: " << Widen(error.what()));
    } catch (...) {
        LOG_ERR(method, mName << L": the drag failed with an unknown exception");
    }
    // Nothing was dropped, and the drag is over as far as the owner is concerned.
    if (effect != nullptr)
        *effect = DROPEFFECT_NONE;
    try {
        OnDragFailed();
    } catch (...) {
        LOG_ERR(method, mName << L": could not forget the failed drag");
    }
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                                DWORD* effect) noexcept
{
    return Guard("DropTarget::DragEnter", effect, [&] {
        // A null effect pointer is read as no effect, and nothing is written back to it.
        DWORD value = effect != nullptr ? *effect : DROPEFFECT_NONE;
        if (mDropTargetHelper != nullptr) {
            // Runs only when the helper exists. The adjusted value goes both to the helper and to
            // the handler as its starting effect.
            AdjustDragImageEffect(value);
            POINT p{point.x, point.y};
            // Wine's helper answers E_NOTIMPL: the drag works without its image.
            mDropTargetHelper->DragEnter(mDropWindow, data, &p, value);
        }
        OnDragEnter(data, keyState, point, value);
        if (effect != nullptr)
            *effect = value;
    });
}

HRESULT STDMETHODCALLTYPE DropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) noexcept
{
    return Guard("DropTarget::DragOver", effect, [&] {
        DWORD value = effect != nullptr ? *effect : DROPEFFECT_NONE;
        if (mDropTargetHelper != nullptr) {
            AdjustDragImageEffect(value);
            POINT p{point.x, point.y};
            mDropTargetHelper->DragOver(&p, value);
        }
        OnDragOver(keyState, point, value);
        if (effect != nullptr)
            *effect = value;
    });
}

HRESULT STDMETHODCALLTYPE DropTarget::DragLeave() noexcept
{
    // DragLeave has no effect to clear, so Guard is given null.
    return Guard("DropTarget::DragLeave", nullptr, [&] {
        if (mDropTargetHelper != nullptr)
            mDropTargetHelper->DragLeave();
        OnDragLeave();
    });
}

HRESULT STDMETHODCALLTYPE DropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point,
                                           DWORD* effect) noexcept
{
    return Guard("DropTarget::Drop", effect, [&] {
        DWORD value = effect != nullptr ? *effect : DROPEFFECT_NONE;
        if (mDropTargetHelper != nullptr) {
            AdjustDragImageEffect(value);
            POINT p{point.x, point.y};
            mDropTargetHelper->Drop(data, &p, value);
        }
        // As in DragEnter, the helper hears of the drop before the handler runs, and the handler's
        // final effect is what OLE receives.
        OnDrop(data, keyState, point, value);
        if (effect != nullptr)
            *effect = value;
    });
}

} // namespace Forms
