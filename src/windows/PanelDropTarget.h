#pragma once
// The panel window's OLE drop target. While the shell drags files over the panel it
// records the drag in the drag state holder (type "Common/LinkItem") and hands the pointer
// to the view root, so the group under it shows where the shortcut would go. On the drop
// it writes a shell link for the first dropped item into a private folder of the temporary
// folder, named after that item ("Notes.txt" gives "Notes.lnk"), and gives it to the view
// root, which copies it into the group under that name; the temporary files are removed
// after. Leaving, cancelling or dropping ends the drag in the views too, so no insertion
// marker stays behind.

#include "forms/DropTarget.h"

#include <string>

class IDragDropManager;
class IElementView;
class IOsSpecific;

class PanelDropTarget final : public Forms::DropTarget
{
public:
    // `osSpecific` is the owner's strategy pointer, read at each call (it is set after
    // construction and may stay null).
    PanelDropTarget(IDragDropManager& dragDropManager, IElementView& view, IOsSpecific* const& osSpecific);

    // Registers the window for OLE drops (see Forms::DropTarget). False when that failed.
    bool Register(HWND window) { return RegisterDropTarget(window); }
    void Revoke() { RevokeDropTarget(); }
    // The window whose client coordinates the view root works in.
    void SetWindow(HWND window) { SetDropWindow(window); }
    HWND Window() const { return DropWindow(); }

    // The folder of the temporary files; empty asks the system.
    std::wstring mTempFolder;
    // The link path of the last drop (for the log and for tests).
    std::wstring mLastLinkPath;

private:
    void OnDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD& effect) override;
    void OnDragOver(DWORD keyState, POINTL point, DWORD& effect) override;
    void OnDragLeave() override;
    void OnDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD& effect) override;
    // The OS strategy picks the effect the drag image shows.
    void AdjustDragImageEffect(DWORD& effect) override;
    void OnDragFailed() override;

    POINT ToClient(POINTL point) const;
    // Ends the shell drag in the views (the marker goes) and in the drag state holder.
    void EndShellDrag();

    IDragDropManager& mDragDropManager;
    IElementView& mView;
    IOsSpecific* const& mOsSpecific;
};

// The temporary files of one drop: an empty "zzzXXXX.tmp" that the system made to reserve
// the name, a folder "zzzXXXX" beside it, and the link path in that folder under the name
// the shortcut is to have. All of them are removed when the object goes.
class TempDropLink
{
public:
    TempDropLink() = default;
    ~TempDropLink();
    TempDropLink(const TempDropLink&) = delete;
    TempDropLink& operator=(const TempDropLink&) = delete;

    // Reserves the names in `folder` for a link called `linkName`. A link left at that path
    // by an earlier run is removed, so the drop can never import a stale one. False when no
    // temporary name or folder could be made.
    bool Create(const std::wstring& folder, const std::wstring& linkName);

    const std::wstring& TempFile() const { return mTempFile; }
    const std::wstring& LinkFolder() const { return mLinkFolder; }
    const std::wstring& LinkPath() const { return mLinkPath; }

private:
    void Remove();

    std::wstring mTempFile;
    std::wstring mLinkFolder;
    std::wstring mLinkPath;
};

// The user's temporary folder (with a trailing backslash), or empty.
std::wstring SystemTempFolder();
