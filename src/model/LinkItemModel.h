#pragma once
// One shortcut of a group: a shell-link (.lnk) file inside the group's folder. Icons and the
// display name are asked of the shell on first use and kept for the item's life.

#include "forms/Handles.h"

#include <windows.h>

#include <boost/function.hpp>

#include <string>

class LinkItemModel {
public:
    // What the item asks the shell to run: ShellExecuteExW with these fields, no owner
    // window and no mask flags. Empty strings stand for "none".
    struct ShellRequest {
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

    // Empty until an icon has been fetched; empty too when the shortcut cannot be read.
    const std::wstring& GetDisplayName() const { return mDisplayName; }

    // 32x32 and 16x16 shell icons of the .lnk file, fetched (with the display name) on the
    // first call and owned by the item. May be null when the shell gives none.
    HICON GetLargeIcon();
    HICON GetSmallIcon();

    // The path the shortcut points to; empty when it cannot be read.
    std::wstring GetTargetPath() const;
    bool TargetExists() const;

    void Open() const;                // the .lnk file's default action
    void OpenProperties() const;      // the shell's properties window of the .lnk file
    void OpenTargetLocation() const;  // a new file-manager window with the target selected

    // The request OpenTargetLocation passes to the launcher (exposed for its test).
    ShellRequest MakeOpenTargetLocationRequest() const;

    // Replaces the function every item uses to run shell requests (the default calls
    // ShellExecuteExW); returns the previous one. An empty function restores the default.
    static Launcher SetLauncher(Launcher launcher);

    // The display-name rule: the name cut before its last "." when it has one.
    static std::wstring CutAtLastDot(const std::wstring& name);

private:
    HICON FetchIconAndName(bool large);

    std::wstring mPath;
    std::wstring mDisplayName;
    Forms::UniqueIcon mLargeIcon;
    Forms::UniqueIcon mSmallIcon;

public:
    // Whether hovering the item shows its tooltip; kept in the group's config.txt.
    bool mIsShowingToolTip = true;
};
