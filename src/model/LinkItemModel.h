#pragma once
// One shortcut of a group: a shell-link (.lnk) file inside the group's folder. Its icons
// and name are read off the window's thread (ShortcutReader) and handed to the item as a
// look; only a name needed at once (a tooltip) is read on the caller's thread. What cannot
// be read is shown with a stand-in (the system's program icon, the shortcut's file name).

#include "model/ShortcutLook.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <boost/function.hpp>

#include <string>

class LinkItemModel
{
public:
    // What the item asks the shell to run: ShellExecuteExW with these fields, no owner
    // window and no mask flags. Empty strings stand for "none".
    struct ShellRequest
    {
        std::wstring File;
        std::wstring Verb;
        std::wstring Parameters;
        int Show = SW_SHOWNORMAL;
    };
    using Launcher = boost::function<void(const ShellRequest&)>;

    LinkItemModel();
    virtual ~LinkItemModel();
    LinkItemModel(const LinkItemModel&) = delete;
    LinkItemModel& operator=(const LinkItemModel&) = delete;

    void SetPath(const std::wstring& path);
    const std::wstring& GetPath() const { return mPath; }

    // The target's display name, or the shortcut's file name without ".lnk" when the
    // target gives none (no ID list, a target gone, a file that cannot be read). The look's
    // name when one has been set; else read on the first call, on the calling thread (which
    // must have COM initialised), and kept. Never empty for a path with a file name.
    const std::wstring& GetDisplayName() const;

    // What the panel paints, handed over by the icon loader on the window's thread. A look
    // fills in what it carries (icons, name) and keeps the rest. Null images: not loaded
    // yet, and the painter shows its neutral placeholder.
    void SetLook(const ShortcutLook& look);
    const Forms::PixelImage* LargeImage() const { return mLook.Large.get(); }
    const Forms::PixelImage* SmallImage() const { return mLook.Small.get(); }
    bool HasLookName() const { return !mLook.Name.empty(); }
    // The same images as owners, for a painter that keeps a copy of each image (an atlas)
    // and must not mistake a freed image for a new one at the same address.
    const std::shared_ptr<const Forms::PixelImage>& SharedLargeImage() const { return mLook.Large; }
    const std::shared_ptr<const Forms::PixelImage>& SharedSmallImage() const { return mLook.Small; }
    // The name the loader handed over; empty until then.
    const std::wstring& LookName() const { return mLook.Name; }
    // What is still missing for a paint in the given style and not yet asked for; marks
    // it as asked. Nothing missing: the request's Path is empty. An icon of any size will
    // do; the request names the default sizes.
    LookRequest TakeMissingLook(bool large, bool small, bool name);
    // The same for icons of the given pixel sizes: an icon of another size (read for a
    // display of another scaling) is missing too, and is asked for once per size.
    LookRequest TakeMissingLook(bool large, bool small, bool name, int largeSize, int smallSize);
    // Forgets what was asked for, so that a later paint asks again (the file changed).
    void ForgetLookRequest()
    {
        mLargeAsked = mSmallAsked = 0;
        mNameAsked = false;
    }

    // Whether reading the shortcut went wrong (a damaged file, or a look that failed); it is
    // then shown with the placeholder and its file name.
    bool HasReadFailure() const { return mReadFailed || mLook.Failed; }
    // Whether the .lnk file is damaged in a way the shell's reader cannot be trusted with;
    // decided on the first call and kept. Such a file is never handed to the shell: no
    // icon, name or target is read from it and it is not launched. A file that cannot be
    // opened at all is not damaged (the shell reports a missing file its own way).
    bool IsDamaged() const;

    // The path the shortcut points to; empty when it cannot be read.
    std::wstring GetTargetPath() const;
    bool TargetExists() const;

    void Open() const;               // the .lnk file's default action
    void OpenProperties() const;     // the shell's properties window of the .lnk file
    void OpenTargetLocation() const; // a new file-manager window with the target selected

    // The request OpenTargetLocation passes to the launcher (exposed for its test).
    ShellRequest MakeOpenTargetLocationRequest() const;

    // Replaces the function every item uses to run shell requests (the default calls
    // ShellExecuteExW); returns the previous one. An empty function restores the default.
    static Launcher SetLauncher(Launcher launcher);

    // The display-name rule: the name cut before its last "." when it has one.
    static std::wstring CutAtLastDot(const std::wstring& name);
    // The name shown when the target gives none: the file name without ".lnk".
    static std::wstring FileNameWithoutLnk(const std::wstring& path);

private:
    void NoteReadFailure(const char* what, const std::wstring& detail) const;

    std::wstring mPath;
    // The name read for GetDisplayName when no look carries one; read once.
    mutable std::wstring mDisplayName;
    mutable bool mNameRead = false;
    mutable bool mReadFailed = false;
    mutable bool mDamageChecked = false;
    mutable bool mDamaged = false;
    ShortcutLook mLook;
    // The sizes the icons were last asked for at; 0: not asked.
    int mLargeAsked = 0;
    int mSmallAsked = 0;
    bool mNameAsked = false;

public:
    // Whether hovering the item shows its tooltip; kept in the group's config.txt.
    bool mIsShowingToolTip = true;
};
