#pragma once
// What a screen reader sees of a window that draws its own lists: the window's client
// area as a pane, each list in it as a list object, each entry as a list item with a
// default action. Microsoft Active Accessibility asks the window for the pane through
// WM_GETOBJECT; the host answers it and raises the focus and selection events.
//
// Nothing is copied: every question goes to the source at the moment it is asked, so
// the tree is as current as the window. The COM objects may outlive the window (a screen
// reader holds them as long as it likes); once the host is gone they answer that they
// are no longer connected.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace Forms {

// One list or one entry as the source describes it.
struct AccessibleEntry
{
    std::wstring Name;
    // Screen coordinates.
    RECT Bounds{0, 0, 0, 0};
    // Empty when the entry has no default action.
    std::wstring DefaultAction;
};

// Where the keyboard is: a list and, when on an entry, its index.
struct AccessibleFocus
{
    int List = 0;
    std::optional<int> Entry;
};

class IListPaneSource
{
public:
    virtual ~IListPaneSource() = default;
    virtual std::wstring PaneName() = 0;
    virtual int ListCount() = 0;
    virtual AccessibleEntry List(int list) = 0;
    virtual int EntryCount(int list) = 0;
    virtual AccessibleEntry Entry(int list, int entry) = 0;
    // Runs the entry's default action; false when it could not.
    virtual bool DoDefaultAction(int list, int entry) = 0;
    virtual std::optional<AccessibleFocus> Focus() = 0;
};

class ListPaneAccessibleHost
{
public:
    // The source must outlive the host; the window is the one that draws the lists.
    ListPaneAccessibleHost(HWND window, IListPaneSource& source);
    ~ListPaneAccessibleHost();
    ListPaneAccessibleHost(const ListPaneAccessibleHost&) = delete;
    ListPaneAccessibleHost& operator=(const ListPaneAccessibleHost&) = delete;

    // The answer to WM_GETOBJECT: the pane for the client object, a list for its own
    // object id (see ListObjectId); nullopt for anything else, which the window passes on
    // to its default handling.
    std::optional<LRESULT> GetObject(WPARAM flags, LPARAM objectId);

    // Each list is an object of its own: event receivers find it by this id.
    static LONG ListObjectId(int list) { return list + 1; }
    // The keyboard moved to a list (no entry) or an entry: focus and selection events.
    void NotifyFocus(const AccessibleFocus& focus);
    // Lists or entries were added, removed or renamed.
    void NotifyStructureChanged();

    struct Connection;

private:
    std::shared_ptr<Connection> mConnection;
};

} // namespace Forms
