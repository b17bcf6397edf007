#pragma once
// The panel window's OLE drop target. While the shell drags files over the panel it
// records the drag in the drag state holder (type "Common/LinkItem") and hands the pointer
// to the view root, so the group under it shows where the shortcut would go. On the drop
// it writes a shell link for the first dropped item into the temporary folder and gives it
// to the view root, which copies it into the group; the temporary files are removed after.
//
// The object lives as long as the window that registered it; the reference count only
// answers COM and never deletes it.

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <boost/function.hpp>

#include <string>

class IDragDropManager;
class IElementView;
class IOsSpecific;

class PanelDropTarget final : public IDropTarget
{
public:
    // `osSpecific` is the owner's strategy pointer, read at each call (it is set after
    // construction and may stay null).
    PanelDropTarget(IDragDropManager& dragDropManager, IElementView& view, IOsSpecific* const& osSpecific);
    ~PanelDropTarget();
    PanelDropTarget(const PanelDropTarget&) = delete;
    PanelDropTarget& operator=(const PanelDropTarget&) = delete;

    // Creates the shell's drag-image object (without it only the drag image is missing)
    // and registers the window for OLE drops. False when the registration failed.
    bool Register(HWND window);
    // Ends the registration; called before the window goes.
    void Revoke();
    // The window whose client coordinates the view root works in.
    void SetWindow(HWND window) { mWindow = window; }
    HWND Window() const { return mWindow; }
    bool HasDropTargetHelper() const { return mDropTargetHelper != nullptr; }
    LONG RefCount() const { return mRefCount; }

    // The folder of the temporary files; empty asks the system.
    std::wstring mTempFolder;
    // The link path of the last drop (for the log and for tests).
    std::wstring mLastLinkPath;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDropTarget
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

private:
    // Lets the OS strategy adjust the effect before the drag-image object sees it; false
    // when there is no drag-image object to tell.
    bool PrepareHelper(DWORD* effect);
    POINT ToClient(POINTL point) const;

    IDragDropManager& mDragDropManager;
    IElementView& mView;
    IOsSpecific* const& mOsSpecific;
    Microsoft::WRL::ComPtr<IDropTargetHelper> mDropTargetHelper;
    HWND mWindow = nullptr;
    bool mRegistered = false;
    volatile LONG mRefCount = 0;
};

// A fresh path "zzzXXXX.lnk" in the folder for a drop's shell link, with the empty
// "zzzXXXX.tmp" the system made to reserve the name in `tempFile`. A link left behind
// at that path by an earlier run is removed, so the drop can never import a stale one.
// False when no temporary name could be made.
bool MakeTempLinkPath(const std::wstring& folder, std::wstring& tempFile, std::wstring& linkPath);

// The user's temporary folder (with a trailing backslash), or empty.
std::wstring SystemTempFolder();
