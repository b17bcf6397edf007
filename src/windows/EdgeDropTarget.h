#pragma once
// The edge button's OLE drop target. Something dragged over the button brings the panel
// out, so that it can be dropped there; nothing is added by a drop on the button itself.
// The button owns it and registers it on its window when that is made.

#include "forms/DropTarget.h"

#include <windows.h>
#include <ole2.h>
#include <wrl/client.h>

#include <boost/function.hpp>

class IOsSpecific;

class EdgeDropTarget final : public Forms::DropTarget
{
public:
    // `osSpecific` picks the effect the drag image shows (null: the effect as proposed);
    // `onDragEnter` is the button's answer to a drag arriving over it.
    EdgeDropTarget(IOsSpecific* osSpecific, boost::function<void()> onDragEnter);

    // Registers the window for OLE drops (see Forms::DropTarget). False when that failed.
    bool Register(HWND window) { return RegisterDropTarget(window); }
    // Ends the registration and forgets a drag under way.
    void Revoke();
    // The data of the drag over the button, null when there is none.
    IDataObject* DragData() const { return mDragData.Get(); }

private:
    void OnDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD& effect) override;
    void OnDragOver(DWORD keyState, POINTL point, DWORD& effect) override;
    void OnDragLeave() override;
    void OnDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD& effect) override;
    void AdjustDragImageEffect(DWORD& effect) override;
    void OnDragFailed() override;

    IOsSpecific* mOsSpecific;
    boost::function<void()> mOnDragEnter;
    Microsoft::WRL::ComPtr<IDataObject> mDragData;
};
