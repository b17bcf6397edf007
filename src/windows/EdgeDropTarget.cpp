#include "windows/EdgeDropTarget.h"

#include "windows/IOsSpecific.h"

#include <utility>

EdgeDropTarget::EdgeDropTarget(IOsSpecific* osSpecific, boost::function<void()> onDragEnter)
    // The name the log gives the button's drop-target failures.
    : Forms::DropTarget(L"TEdgeForm")
    , mOsSpecific(osSpecific)
    , mOnDragEnter(std::move(onDragEnter))
{}

void EdgeDropTarget::Revoke()
{
    RevokeDropTarget();
    mDragData.Reset();
}

void EdgeDropTarget::AdjustDragImageEffect(DWORD& effect)
{
    if (mOsSpecific != nullptr)
        mOsSpecific->AdjustDropEffect(effect);
}

void EdgeDropTarget::OnDragEnter(IDataObject* data, DWORD, POINTL, DWORD& effect)
{
    mDragData = data;
    if (mOnDragEnter)
        mOnDragEnter();
    effect = DROPEFFECT_LINK;
}

void EdgeDropTarget::OnDragOver(DWORD, POINTL, DWORD&)
{
    // The effect stays as proposed, or as the drag image's adjustment left it.
}

void EdgeDropTarget::OnDragLeave()
{
    mDragData.Reset();
}

void EdgeDropTarget::OnDrop(IDataObject*, DWORD, POINTL, DWORD& effect)
{
    // Nothing is added here: files are added by dropping them on the panel.
    mDragData.Reset();
    effect = DROPEFFECT_LINK;
}

void EdgeDropTarget::OnDragFailed()
{
    mDragData.Reset();
}
