/*
 * Serves the accessibility tree of a window that shows lists. The client area is a pane object,
 * its children are list objects, and each list's entries are simple children named by 1-based
 * child ids. ListPaneAccessibleHost makes one shared Connection holding the window and the source,
 * and every object it hands out keeps that Connection. When the host is destroyed it nulls the
 * source, so objects a reader still holds answer CO_E_OBJNOTCONNECTED. AccessibleBase does the
 * pointer, child-id and connection checks once, and the two object kinds only supply facts.
 * GetObject answers the flags and object id of a WM_GETOBJECT message, and the Notify methods
 * raise WinEvents.
 */
#include "forms/ListPaneAccessible.h"

// IID_IAccessible is defined by both the uuid and the oleacc libraries: the code names
// the interface through __uuidof so that neither definition is pulled in.

#include "toolkit/Log.h"

#include <oleacc.h>
#include <wrl/client.h>

#include <atomic>

namespace Forms {

// Shared by the host and every object it hands out, so it outlives the host for as long as a
// reader holds an object.
struct ListPaneAccessibleHost::Connection
{
    // Used for the keyboard-focus test, the pane's screen bounds, the pane's parent and every
    // WinEvent raised.
    HWND Window = nullptr;
    // Null once the host is gone.
    IListPaneSource* Source = nullptr;
};

namespace {

using ConnectionPtr = std::shared_ptr<ListPaneAccessibleHost::Connection>;

// A failing query must never reach the screen reader as an exception: every method runs
// its body through this and answers E_FAIL for whatever escapes.
template <typename Body>
HRESULT Guarded(const wchar_t* what, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& error) {
        LOG_ERR("ListPaneAccessible", what << L" failed: " << error.what());
    } catch (...) {
        LOG_ERR("ListPaneAccessible", what << L" failed");
    }
    // Reached only after one of the handlers has logged the failure.
    return E_FAIL;
}

// Clears `out` before anything else, so a caller never sees an old pointer. Empty text answers
// S_FALSE with a null BSTR. A failed allocation answers E_OUTOFMEMORY.
HRESULT ReturnText(const std::wstring& text, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (text.empty())
        return S_FALSE;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Writes over the VARIANT without clearing it, so callers call VariantInit first. It also carries
// role and state numbers, not only child ids.
void SetChildId(VARIANT* out, LONG id)
{
    out->vt = VT_I4;
    out->lVal = id;
}

// The rectangle is half-open. With left 0 and right 10, x = 9 is inside and x = 10 is not.
bool Inside(const RECT& r, LONG x, LONG y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// One object of the tree. Every IAccessible method is answered here once: pointers are
// checked, out values emptied, a host that has gone answers "not connected", a child id
// is checked against the children there are now, and whatever a source throws becomes
// E_FAIL. The two kinds of object below only say what they are.
class AccessibleBase : public IAccessible
{
public:
    // The count starts at 1, and that reference belongs to whoever called new. GetObject releases
    // it, and out parameters pass it on to the caller.
    explicit AccessibleBase(ConnectionPtr connection)
        : mConnection(std::move(connection))
    {}
    virtual ~AccessibleBase() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override
    {
        if (object == nullptr)
            return E_POINTER;
        // IAccessible derives from IDispatch, so one pointer answers all three identities. Any
        // other interface gets a null pointer.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++mRefCount; }
    ULONG STDMETHODCALLTYPE Release() noexcept override
    {
        // The result is kept in a local because the object may be deleted before the return.
        const ULONG count = --mRefCount;
        if (count == 0)
            delete this;
        return count;
    }

    // Screen readers call IAccessible directly; there is no type library to dispatch by.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override
    {
        if (count == nullptr)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) noexcept override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) noexcept override
    {
        if (parent == nullptr)
            return E_POINTER;
        *parent = nullptr;
        // `parent` is nulled before Answer runs, so a disconnected object or a throwing source
        // leaves it null.
        return Answer(L"get_accParent", [&] { return Parent(parent); });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) noexcept override
    {
        if (count == nullptr)
            return E_POINTER;
        return Answer(L"get_accChildCount", [&] {
            *count = ChildCount();
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) noexcept override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // `self` is false here because an object is not its own child. A list's entries answer
        // S_FALSE with a null object.
        return AnswerFor(L"get_accChild", child, false,
                         [&](int index) { return ChildObject(index, object); });
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) noexcept override
    {
        return AnswerText(L"get_accName", child, name, [&](int index) { return Name(index); });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) noexcept override
    {
        return AnswerText(L"get_accDefaultAction", child, action,
                          [&](int index) { return DefaultAction(index); });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) noexcept override
    {
        return AnswerNumber(L"get_accRole", child, role, [&](int index) { return Role(index); });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) noexcept override
    {
        return AnswerNumber(L"get_accState", child, state, [&](int index) { return State(index); });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) noexcept override
    {
        return AnswerVariant(L"get_accFocus", focus, [&] { return FocusChild(focus); });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) noexcept override
    {
        return AnswerVariant(L"get_accSelection", selection, [&] { return SelectedChild(selection); });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) noexcept override
    {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
            return E_POINTER;
        // Width and height come from the rectangle: left 10 and right 60 give a width of 50.
        return AnswerFor(L"accLocation", child, true, [&](int index) {
            const RECT r = Location(index);
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) noexcept override
    {
        // The out VARIANT is emptied first, so every S_FALSE or error leaves it VT_EMPTY.
        return AnswerVariant(L"accNavigate", end, [&] {
            int index = 0;
            if (!ChildIndex(start, true, index))
                return E_INVALIDARG;
            const int count = ChildCount();
            int target = -1;
            // From the object itself only FIRSTCHILD and LASTCHILD lead anywhere. With no
            // children, LASTCHILD gives -1 and the call answers S_FALSE.
            if (index < 0) {
                target = direction == NAVDIR_FIRSTCHILD ? 0 : direction == NAVDIR_LASTCHILD ? count - 1 : -1;
            } else if (direction == NAVDIR_NEXT ||
                       (Simple() && (direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT))) {
                // The spatial directions move only among a list's entries. In the pane they match
                // no branch, so the target stays -1.
                target = index + 1;
            } else if (direction == NAVDIR_PREVIOUS ||
                       (Simple() && (direction == NAVDIR_UP || direction == NAVDIR_LEFT))) {
                target = index - 1;
            }
            // Stepping past either end answers S_FALSE. With 3 children, NEXT from child id 3
            // (index 2) gives target 3, which is out of range.
            if (target < 0 || target >= count)
                return S_FALSE;
            return ReturnChild(target, end);
        });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) noexcept override
    {
        return AnswerVariant(L"accHitTest", child, [&] {
            // A point outside the object's own bounds leaves the VARIANT empty. A point inside it
            // but on no child answers CHILDID_SELF.
            if (!Inside(Location(-1), x, y))
                return S_FALSE;
            // Later children are drawn on top: search from the end.
            for (int index = ChildCount() - 1; index >= 0; --index) {
                if (Inside(Location(index), x, y))
                    return ReturnChild(index, child);
            }
            SetChildId(child, CHILDID_SELF);
            return S_OK;
        });
    }
    // CHILDID_SELF is allowed here. For a list it answers DISP_E_MEMBERNOTFOUND, and only entries
    // act.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) noexcept override
    {
        return AnswerFor(L"accDoDefaultAction", child, true,
                         [&](int index) { return DoDefaultAction(index); });
    }

    // This text and the four below are constant and empty. They skip the connection check, so even
    // a disconnected object answers S_FALSE.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) noexcept override
    {
        return ReturnText(L"", value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* description) noexcept override
    {
        return ReturnText(L"", description);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) noexcept override
    {
        return ReturnText(L"", help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) noexcept override
    {
        // `topic` may be null, so it is set only when given.
        if (topic != nullptr)
            *topic = 0;
        return ReturnText(L"", file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) noexcept override
    {
        return ReturnText(L"", shortcut);
    }
    // Selection is never changed from outside, for the whole object and for any child.
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) noexcept override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) noexcept override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) noexcept override { return E_NOTIMPL; }

protected:
    // What an object is, asked only while connected; `index` -1 is the object itself,
    // otherwise a child that exists.
    virtual bool Connected() const = 0;
    // Children are simple elements named by their id (entries), not objects (lists).
    virtual bool Simple() const = 0;
    virtual int ChildCount() const = 0;
    virtual HRESULT Parent(IDispatch** parent) const = 0;
    virtual HRESULT ChildObject(int index, IDispatch** object) const = 0;
    virtual std::wstring Name(int index) const = 0;
    virtual std::wstring DefaultAction(int index) const = 0;
    virtual LONG Role(int index) const = 0;
    virtual LONG State(int index) const = 0;
    virtual RECT Location(int index) const = 0;
    virtual HRESULT DoDefaultAction(int index) const = 0;
    virtual HRESULT FocusChild(VARIANT* out) const = 0;
    virtual HRESULT SelectedChild(VARIANT* out) const = 0;
    // A child into a VARIANT: its id, or its object for children that are objects.
    virtual HRESULT ReturnChild(int index, VARIANT* out) const = 0;

    // Null once the host is gone, so call it only after Connected() has returned true.
    IListPaneSource* Source() const { return mConnection->Source; }
    HWND Window() const { return mConnection->Window; }
    // GetFocus reports the focus of the calling thread's queue. The window counts as focused when
    // it or any descendant has the focus.
    bool FocusInWindow() const
    {
        const HWND focus = ::GetFocus();
        return focus != nullptr && (focus == Window() || ::IsChild(Window(), focus));
    }
    // The keyboard's place while the window has it.
    std::optional<AccessibleFocus> KeyboardFocus() const
    {
        // A focus the source reports while the window lacks the keyboard is treated as no focus.
        return FocusInWindow() ? Source()->Focus() : std::nullopt;
    }

    ConnectionPtr mConnection;

private:
    template <typename Body>
    HRESULT Answer(const wchar_t* what, Body&& body) noexcept
    {
        // Connected() runs inside Guarded because a list's check calls into the source, which may
        // throw.
        return Guarded(what, [&]() -> HRESULT { return Connected() ? body() : CO_E_OBJNOTCONNECTED; });
    }
    template <typename Body>
    HRESULT AnswerVariant(const wchar_t* what, VARIANT* out, Body&& body) noexcept
    {
        // VariantInit leaves `out` VT_EMPTY on every path that does not fill it.
        if (out == nullptr)
            return E_POINTER;
        ::VariantInit(out);
        return Answer(what, body);
    }
    // For methods that name a child: -1 for CHILDID_SELF (when `self` allows it), else
    // the 0-based child; false for an id that names nothing.
    bool ChildIndex(const VARIANT& child, bool self, int& index) const
    {
        // Only VT_I4 ids are accepted, and CHILDID_SELF (0) is -1. With 3 children, id 3 is index
        // 2 and id 4 is refused.
        if (child.vt != VT_I4)
            return false;
        if (child.lVal == CHILDID_SELF) {
            index = -1;
            return self;
        }
        // The count is read on each call, so an id kept from before a list shrank is refused
        // rather than passed on.
        if (child.lVal < 1 || child.lVal > ChildCount())
            return false;
        index = child.lVal - 1;
        return true;
    }
    template <typename Body>
    HRESULT AnswerFor(const wchar_t* what, const VARIANT& child, bool self, Body&& body) noexcept
    {
        return Answer(what, [&]() -> HRESULT {
            int index = 0;
            return ChildIndex(child, self, index) ? body(index) : E_INVALIDARG;
        });
    }
    template <typename Body>
    HRESULT AnswerText(const wchar_t* what, const VARIANT& child, BSTR* out, Body&& body) noexcept
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // The source's text is fetched only after the id has been checked, then copied into a new
        // BSTR.
        return AnswerFor(what, child, true, [&](int index) { return ReturnText(body(index), out); });
    }
    template <typename Body>
    HRESULT AnswerNumber(const wchar_t* what, const VARIANT& child, VARIANT* out, Body&& body) noexcept
    {
        if (out == nullptr)
            return E_POINTER;
        ::VariantInit(out);
        return AnswerFor(what, child, true, [&](int index) {
            // Roles and states travel as VT_I4, the same shape as a child id.
            SetChildId(out, body(index));
            return S_OK;
        });
    }

    // Atomic, so AddRef and Release made on different threads cannot lose a count.
    std::atomic<ULONG> mRefCount{1};
};

// One list: its entries are simple children, named by their 1-based index.
class ListAccessible final : public AccessibleBase
{
public:
    // `list` is the 0-based list index in the source. Its object id as GetObject sees it is one
    // higher.
    ListAccessible(ConnectionPtr connection, int list)
        : AccessibleBase(std::move(connection))
        , mList(list)
    {}

protected:
    // Lists may go while a reader holds one.
    bool Connected() const override { return Source() != nullptr && mList < Source()->ListCount(); }
    bool Simple() const override { return true; }
    // The count is asked of the source on each call, never cached.
    int ChildCount() const override { return Source()->EntryCount(mList); }
    HRESULT Parent(IDispatch** parent) const override;
    // Entries are simple elements: the list answers for them.
    HRESULT ChildObject(int, IDispatch**) const override { return S_FALSE; }
    std::wstring Name(int index) const override
    {
        // -1 names the list itself, and any other index names an entry of this list.
        return index < 0 ? Source()->List(mList).Name : Source()->Entry(mList, index).Name;
    }
    std::wstring DefaultAction(int index) const override
    {
        return index < 0 ? std::wstring() : Source()->Entry(mList, index).DefaultAction;
    }
    LONG Role(int index) const override { return index < 0 ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM; }
    // The list itself counts as focused when the keyboard is on it with no entry. An entry is
    // focused and selected together when the keyboard is on it, so selection follows focus.
    LONG State(int index) const override
    {
        const std::optional<AccessibleFocus> focus = KeyboardFocus();
        const bool here = focus && focus->List == mList;
        if (index < 0)
            return STATE_SYSTEM_FOCUSABLE | (here && !focus->Entry ? STATE_SYSTEM_FOCUSED : 0);
        LONG bits = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
        // Comparing the optional entry with an int is false when no entry is set.
        if (here && focus->Entry == index)
            bits |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED;
        return bits;
    }
    RECT Location(int index) const override
    {
        return index < 0 ? Source()->List(mList).Bounds : Source()->Entry(mList, index).Bounds;
    }
    // The list itself has no action. The source's false becomes E_FAIL.
    HRESULT DoDefaultAction(int index) const override
    {
        if (index < 0)
            return DISP_E_MEMBERNOTFOUND;
        return Source()->DoDefaultAction(mList, index) ? S_OK : E_FAIL;
    }
    // The keyboard on entry 0 of this list answers child id 1. The keyboard on the list itself
    // answers CHILDID_SELF, and anywhere else answers S_FALSE.
    HRESULT FocusChild(VARIANT* out) const override
    {
        const std::optional<AccessibleFocus> now = KeyboardFocus();
        if (!now || now->List != mList)
            return S_FALSE;
        SetChildId(out, now->Entry ? *now->Entry + 1 : CHILDID_SELF);
        return S_OK;
    }
    HRESULT SelectedChild(VARIANT* out) const override
    {
        // This reads the source's focus directly, not the keyboard's, so the selected entry is
        // reported even while the window lacks focus.
        const std::optional<AccessibleFocus> now = Source()->Focus();
        if (!now || now->List != mList || !now->Entry)
            return S_FALSE;
        SetChildId(out, *now->Entry + 1);
        return S_OK;
    }
    // Child ids are 1-based: index 0 is child id 1.
    HRESULT ReturnChild(int index, VARIANT* out) const override
    {
        SetChildId(out, index + 1);
        return S_OK;
    }

private:
    // Compared with the source's list count on each call, because lists may disappear while this
    // object lives.
    int mList;
};

// The window's client area holding the lists, each an object of its own.
class PaneAccessible final : public AccessibleBase
{
public:
    using AccessibleBase::AccessibleBase;

protected:
    // The pane stays connected for as long as the host lives.
    bool Connected() const override { return Source() != nullptr; }
    bool Simple() const override { return false; }
    int ChildCount() const override { return Source()->ListCount(); }
    HRESULT Parent(IDispatch** parent) const override
    {
        // The window's own object (its frame) is the pane's parent.
        return ::AccessibleObjectFromWindow(Window(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                            reinterpret_cast<void**>(parent));
    }
    // The caller receives the new object's initial reference.
    HRESULT ChildObject(int index, IDispatch** object) const override
    {
        if (index < 0)
            return E_INVALIDARG;
        *object = new ListAccessible(mConnection, index);
        return S_OK;
    }
    std::wstring Name(int index) const override
    {
        return index < 0 ? Source()->PaneName() : Source()->List(index).Name;
    }
    std::wstring DefaultAction(int) const override { return {}; }
    LONG Role(int index) const override { return index < 0 ? ROLE_SYSTEM_PANE : ROLE_SYSTEM_LIST; }
    // The pane counts as focused when the window has the keyboard but the source reports no focus.
    // A list counts as focused only when the keyboard is on it with no entry.
    LONG State(int index) const override
    {
        const std::optional<AccessibleFocus> focus = KeyboardFocus();
        const bool focused =
            index < 0 ? FocusInWindow() && !focus : focus && focus->List == index && !focus->Entry;
        return STATE_SYSTEM_FOCUSABLE | (focused ? STATE_SYSTEM_FOCUSED : 0);
    }
    RECT Location(int index) const override
    {
        // A list's bounds come from the source as they are. The pane's own bounds are the client
        // rectangle mapped to screen coordinates through its two corner points.
        if (index >= 0)
            return Source()->List(index).Bounds;
        RECT r{};
        ::GetClientRect(Window(), &r);
        ::MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    HRESULT DoDefaultAction(int) const override { return DISP_E_MEMBERNOTFOUND; }
    // Focus on a list or on one of its entries both report the list object, since entries belong
    // to the list.
    HRESULT FocusChild(VARIANT* out) const override
    {
        if (!FocusInWindow())
            return S_FALSE;
        const std::optional<AccessibleFocus> now = Source()->Focus();
        if (!now) {
            SetChildId(out, CHILDID_SELF);
            return S_OK;
        }
        return ReturnChild(now->List, out);
    }
    // The pane has no selection of its own.
    HRESULT SelectedChild(VARIANT*) const override { return S_FALSE; }
    HRESULT ReturnChild(int index, VARIANT* out) const override
    {
        // The VARIANT takes over the new object's initial reference.
        out->vt = VT_DISPATCH;
        out->pdispVal = new ListAccessible(mConnection, index);
        return S_OK;
    }
};

// Each call makes a new pane object on the same Connection.
HRESULT ListAccessible::Parent(IDispatch** parent) const
{
    *parent = new PaneAccessible(mConnection);
    return S_OK;
}

// For example, OBJID_CLIENT sent zero-extended as 0xFFFFFFFC still casts back to -4.
LONG ObjectIdOf(LPARAM objectId)
{
    // The id travels in the low 32 bits; 64-bit senders do not always sign-extend it.
    return static_cast<LONG>(static_cast<DWORD>(objectId));
}

} // namespace

ListPaneAccessibleHost::ListPaneAccessibleHost(HWND window, IListPaneSource& source)
    : mConnection(std::make_shared<Connection>(Connection{window, &source}))
{}

ListPaneAccessibleHost::~ListPaneAccessibleHost()
{
    // The source is nulled before the event is raised, so a reader that asks again finds the
    // objects disconnected.
    mConnection->Source = nullptr;
    // Readers that cached the tree learn it is gone.
    if (mConnection->Window != nullptr && ::IsWindow(mConnection->Window))
        ::NotifyWinEvent(EVENT_OBJECT_REORDER, mConnection->Window, OBJID_CLIENT, CHILDID_SELF);
}

// OBJID_CLIENT gives the pane, and ids 1 to the list count give list id - 1. Any other id gives
// nullopt.
std::optional<LRESULT> ListPaneAccessibleHost::GetObject(WPARAM flags, LPARAM objectId)
{
    const LONG id = ObjectIdOf(objectId);
    AccessibleBase* object = nullptr;
    if (id == OBJID_CLIENT)
        object = new PaneAccessible(mConnection);
    else if (id >= 1 && id <= mConnection->Source->ListCount())
        object = new ListAccessible(mConnection, id - 1);
    else
        return std::nullopt;
    // LresultFromObject takes its own reference, so releasing the creation reference leaves the
    // object alive for the reader. If that call fails, the release deletes the object.
    const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), flags, object);
    object->Release();
    return result;
}

// An entry e is reported as child id e + 1, and no entry is reported as the list itself.
void ListPaneAccessibleHost::NotifyFocus(const AccessibleFocus& focus)
{
    const LONG child = focus.Entry ? *focus.Entry + 1 : CHILDID_SELF;
    ::NotifyWinEvent(EVENT_OBJECT_FOCUS, mConnection->Window, ListObjectId(focus.List), child);
    // The selection event goes only with an entry, matching State, where selection follows focus.
    if (focus.Entry)
        ::NotifyWinEvent(EVENT_OBJECT_SELECTION, mConnection->Window, ListObjectId(focus.List), child);
}

// Tells readers to fetch the pane's children again after lists or entries change.
void ListPaneAccessibleHost::NotifyStructureChanged()
{
    ::NotifyWinEvent(EVENT_OBJECT_REORDER, mConnection->Window, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace Forms
