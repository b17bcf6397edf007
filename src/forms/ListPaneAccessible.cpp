#include "forms/ListPaneAccessible.h"

// IID_IAccessible is defined by both the uuid and the oleacc libraries: the code names
// the interface through __uuidof so that neither definition is pulled in.

#include "toolkit/Log.h"

#include <oleacc.h>
#include <wrl/client.h>

#include <atomic>

namespace Forms {

struct ListPaneAccessibleHost::Connection
{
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
    return E_FAIL;
}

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

void SetChildId(VARIANT* out, LONG id)
{
    out->vt = VT_I4;
    out->lVal = id;
}

bool Inside(const RECT& r, LONG x, LONG y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// The IUnknown, IDispatch and unused IAccessible parts both objects share.
class AccessibleBase : public IAccessible
{
public:
    explicit AccessibleBase(ConnectionPtr connection)
        : mConnection(std::move(connection))
    {}
    virtual ~AccessibleBase() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override
    {
        if (object == nullptr)
            return E_POINTER;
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
        if (topic != nullptr)
            *topic = 0;
        return ReturnText(L"", file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) noexcept override
    {
        return ReturnText(L"", shortcut);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) noexcept override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) noexcept override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) noexcept override { return E_NOTIMPL; }

protected:
    // The source while the host lives, else null (the caller answers "not connected").
    IListPaneSource* Source() const { return mConnection->Source; }
    HWND Window() const { return mConnection->Window; }
    bool FocusInWindow() const
    {
        const HWND focus = ::GetFocus();
        return focus != nullptr && (focus == Window() || ::IsChild(Window(), focus));
    }

    ConnectionPtr mConnection;

private:
    std::atomic<ULONG> mRefCount{1};
};

// Gives a freshly made object (reference count 1) to the caller as IDispatch.
HRESULT ReturnObject(AccessibleBase* object, VARIANT* out)
{
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
}

class ListAccessible;

// The window's client area holding the lists.
class PaneAccessible final : public AccessibleBase
{
public:
    using AccessibleBase::AccessibleBase;

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) noexcept override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) noexcept override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) noexcept override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) noexcept override;

private:
    // A child id of the pane names a list (1-based); false for anything else.
    bool ListOf(const VARIANT& child, int& list) const
    {
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > Source()->ListCount())
            return false;
        list = child.lVal - 1;
        return true;
    }
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
};

// One list: its entries are simple children, named by their 1-based index.
class ListAccessible final : public AccessibleBase
{
public:
    ListAccessible(ConnectionPtr connection, int list)
        : AccessibleBase(std::move(connection))
        , mList(list)
    {}

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) noexcept override
    {
        if (parent == nullptr)
            return E_POINTER;
        *parent = nullptr;
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        *parent = new PaneAccessible(mConnection);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) noexcept override
    {
        return Guarded(L"get_accChildCount", [&]() -> HRESULT {
            if (count == nullptr)
                return E_POINTER;
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            *count = Source()->EntryCount(mList);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) noexcept override
    {
        return Guarded(L"get_accChild", [&]() -> HRESULT {
            if (object == nullptr)
                return E_POINTER;
            *object = nullptr;
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            int entry = 0;
            // Entries are simple elements: the list answers for them.
            return EntryOf(child, entry) ? S_FALSE : E_INVALIDARG;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) noexcept override
    {
        return Guarded(L"get_accName", [&]() -> HRESULT {
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            int entry = 0;
            if (IsSelf(child))
                return ReturnText(Source()->List(mList).Name, name);
            if (!EntryOf(child, entry))
                return E_INVALIDARG;
            return ReturnText(Source()->Entry(mList, entry).Name, name);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) noexcept override
    {
        return Guarded(L"get_accRole", [&]() -> HRESULT {
            if (role == nullptr)
                return E_POINTER;
            ::VariantInit(role);
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            int entry = 0;
            if (IsSelf(child))
                SetChildId(role, ROLE_SYSTEM_LIST);
            else if (EntryOf(child, entry))
                SetChildId(role, ROLE_SYSTEM_LISTITEM);
            else
                return E_INVALIDARG;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) noexcept override
    {
        return Guarded(L"get_accState", [&]() -> HRESULT {
            if (state == nullptr)
                return E_POINTER;
            ::VariantInit(state);
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            const std::optional<AccessibleFocus> focus = FocusInWindow() ? Source()->Focus() : std::nullopt;
            const bool here = focus && focus->List == mList;
            int entry = 0;
            LONG bits = STATE_SYSTEM_FOCUSABLE;
            if (IsSelf(child)) {
                if (here && !focus->Entry)
                    bits |= STATE_SYSTEM_FOCUSED;
            } else if (EntryOf(child, entry)) {
                bits |= STATE_SYSTEM_SELECTABLE;
                if (here && focus->Entry == entry)
                    bits |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED;
            } else {
                return E_INVALIDARG;
            }
            SetChildId(state, bits);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) noexcept override
    {
        return Guarded(L"get_accFocus", [&]() -> HRESULT {
            if (focus == nullptr)
                return E_POINTER;
            ::VariantInit(focus);
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            const std::optional<AccessibleFocus> now = FocusInWindow() ? Source()->Focus() : std::nullopt;
            if (!now || now->List != mList)
                return S_FALSE;
            SetChildId(focus, now->Entry ? *now->Entry + 1 : CHILDID_SELF);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) noexcept override
    {
        return Guarded(L"get_accSelection", [&]() -> HRESULT {
            if (selection == nullptr)
                return E_POINTER;
            ::VariantInit(selection);
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            const std::optional<AccessibleFocus> now = Source()->Focus();
            if (!now || now->List != mList || !now->Entry)
                return S_FALSE;
            SetChildId(selection, *now->Entry + 1);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) noexcept override
    {
        return Guarded(L"get_accDefaultAction", [&]() -> HRESULT {
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            int entry = 0;
            if (IsSelf(child))
                return ReturnText(L"", action);
            if (!EntryOf(child, entry))
                return E_INVALIDARG;
            return ReturnText(Source()->Entry(mList, entry).DefaultAction, action);
        });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) noexcept override
    {
        return Guarded(L"accLocation", [&]() -> HRESULT {
            if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
                return E_POINTER;
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            int entry = 0;
            RECT r{};
            if (IsSelf(child))
                r = Source()->List(mList).Bounds;
            else if (EntryOf(child, entry))
                r = Source()->Entry(mList, entry).Bounds;
            else
                return E_INVALIDARG;
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) noexcept override
    {
        return Guarded(L"accNavigate", [&]() -> HRESULT {
            if (end == nullptr)
                return E_POINTER;
            ::VariantInit(end);
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            const int count = Source()->EntryCount(mList);
            int entry = 0;
            int target = -1;
            if (IsSelf(start)) {
                if (direction == NAVDIR_FIRSTCHILD)
                    target = 0;
                else if (direction == NAVDIR_LASTCHILD)
                    target = count - 1;
            } else if (EntryOf(start, entry)) {
                if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT)
                    target = entry + 1;
                else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT)
                    target = entry - 1;
            } else {
                return E_INVALIDARG;
            }
            if (target < 0 || target >= count)
                return S_FALSE;
            SetChildId(end, target + 1);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) noexcept override
    {
        return Guarded(L"accHitTest", [&]() -> HRESULT {
            if (child == nullptr)
                return E_POINTER;
            ::VariantInit(child);
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            if (!Inside(Source()->List(mList).Bounds, x, y))
                return S_FALSE;
            const int count = Source()->EntryCount(mList);
            for (int entry = 0; entry < count; ++entry) {
                if (Inside(Source()->Entry(mList, entry).Bounds, x, y)) {
                    SetChildId(child, entry + 1);
                    return S_OK;
                }
            }
            SetChildId(child, CHILDID_SELF);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) noexcept override
    {
        return Guarded(L"accDoDefaultAction", [&]() -> HRESULT {
            if (!Valid())
                return CO_E_OBJNOTCONNECTED;
            int entry = 0;
            if (IsSelf(child))
                return DISP_E_MEMBERNOTFOUND;
            if (!EntryOf(child, entry))
                return E_INVALIDARG;
            return Source()->DoDefaultAction(mList, entry) ? S_OK : E_FAIL;
        });
    }

private:
    // Connected, and the list is still there (lists may go while a reader holds one).
    bool Valid() const { return Source() != nullptr && mList < Source()->ListCount(); }
    bool EntryOf(const VARIANT& child, int& entry) const
    {
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > Source()->EntryCount(mList))
            return false;
        entry = child.lVal - 1;
        return true;
    }
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    int mList;
};

HRESULT PaneAccessible::get_accParent(IDispatch** parent) noexcept
{
    if (parent == nullptr)
        return E_POINTER;
    *parent = nullptr;
    if (Source() == nullptr)
        return CO_E_OBJNOTCONNECTED;
    // The window's own object (its frame) is the pane's parent.
    return ::AccessibleObjectFromWindow(Window(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                        reinterpret_cast<void**>(parent));
}

HRESULT PaneAccessible::get_accChildCount(long* count) noexcept
{
    return Guarded(L"get_accChildCount", [&]() -> HRESULT {
        if (count == nullptr)
            return E_POINTER;
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        *count = Source()->ListCount();
        return S_OK;
    });
}

HRESULT PaneAccessible::get_accChild(VARIANT child, IDispatch** object) noexcept
{
    return Guarded(L"get_accChild", [&]() -> HRESULT {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        int list = 0;
        if (!ListOf(child, list))
            return E_INVALIDARG;
        *object = new ListAccessible(mConnection, list);
        return S_OK;
    });
}

HRESULT PaneAccessible::get_accName(VARIANT child, BSTR* name) noexcept
{
    return Guarded(L"get_accName", [&]() -> HRESULT {
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        int list = 0;
        if (IsSelf(child))
            return ReturnText(Source()->PaneName(), name);
        if (!ListOf(child, list))
            return E_INVALIDARG;
        return ReturnText(Source()->List(list).Name, name);
    });
}

HRESULT PaneAccessible::get_accRole(VARIANT child, VARIANT* role) noexcept
{
    return Guarded(L"get_accRole", [&]() -> HRESULT {
        if (role == nullptr)
            return E_POINTER;
        ::VariantInit(role);
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        int list = 0;
        if (IsSelf(child))
            SetChildId(role, ROLE_SYSTEM_PANE);
        else if (ListOf(child, list))
            SetChildId(role, ROLE_SYSTEM_LIST);
        else
            return E_INVALIDARG;
        return S_OK;
    });
}

HRESULT PaneAccessible::get_accState(VARIANT child, VARIANT* state) noexcept
{
    return Guarded(L"get_accState", [&]() -> HRESULT {
        if (state == nullptr)
            return E_POINTER;
        ::VariantInit(state);
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        int list = 0;
        LONG bits = STATE_SYSTEM_FOCUSABLE;
        const std::optional<AccessibleFocus> focus = FocusInWindow() ? Source()->Focus() : std::nullopt;
        if (IsSelf(child)) {
            if (FocusInWindow() && !focus)
                bits |= STATE_SYSTEM_FOCUSED;
        } else if (ListOf(child, list)) {
            if (focus && focus->List == list && !focus->Entry)
                bits |= STATE_SYSTEM_FOCUSED;
        } else {
            return E_INVALIDARG;
        }
        SetChildId(state, bits);
        return S_OK;
    });
}

HRESULT PaneAccessible::get_accFocus(VARIANT* focus) noexcept
{
    return Guarded(L"get_accFocus", [&]() -> HRESULT {
        if (focus == nullptr)
            return E_POINTER;
        ::VariantInit(focus);
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        if (!FocusInWindow())
            return S_FALSE;
        const std::optional<AccessibleFocus> now = Source()->Focus();
        if (!now) {
            SetChildId(focus, CHILDID_SELF);
            return S_OK;
        }
        return ReturnObject(new ListAccessible(mConnection, now->List), focus);
    });
}

HRESULT PaneAccessible::get_accSelection(VARIANT* selection) noexcept
{
    if (selection == nullptr)
        return E_POINTER;
    ::VariantInit(selection);
    return Source() == nullptr ? CO_E_OBJNOTCONNECTED : S_FALSE;
}

HRESULT PaneAccessible::get_accDefaultAction(VARIANT, BSTR* action) noexcept
{
    return Source() == nullptr ? CO_E_OBJNOTCONNECTED : ReturnText(L"", action);
}

HRESULT PaneAccessible::accLocation(long* left, long* top, long* width, long* height, VARIANT child) noexcept
{
    return Guarded(L"accLocation", [&]() -> HRESULT {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
            return E_POINTER;
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        int list = 0;
        RECT r{};
        if (IsSelf(child)) {
            ::GetClientRect(Window(), &r);
            ::MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        } else if (ListOf(child, list)) {
            r = Source()->List(list).Bounds;
        } else {
            return E_INVALIDARG;
        }
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    });
}

HRESULT PaneAccessible::accNavigate(long direction, VARIANT start, VARIANT* end) noexcept
{
    return Guarded(L"accNavigate", [&]() -> HRESULT {
        if (end == nullptr)
            return E_POINTER;
        ::VariantInit(end);
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        const int count = Source()->ListCount();
        int list = 0;
        int target = -1;
        if (IsSelf(start)) {
            if (direction == NAVDIR_FIRSTCHILD)
                target = 0;
            else if (direction == NAVDIR_LASTCHILD)
                target = count - 1;
        } else if (ListOf(start, list)) {
            if (direction == NAVDIR_NEXT)
                target = list + 1;
            else if (direction == NAVDIR_PREVIOUS)
                target = list - 1;
        } else {
            return E_INVALIDARG;
        }
        if (target < 0 || target >= count)
            return S_FALSE;
        return ReturnObject(new ListAccessible(mConnection, target), end);
    });
}

HRESULT PaneAccessible::accHitTest(long x, long y, VARIANT* child) noexcept
{
    return Guarded(L"accHitTest", [&]() -> HRESULT {
        if (child == nullptr)
            return E_POINTER;
        ::VariantInit(child);
        if (Source() == nullptr)
            return CO_E_OBJNOTCONNECTED;
        RECT client{};
        ::GetClientRect(Window(), &client);
        ::MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!Inside(client, x, y))
            return S_FALSE;
        // The last list is drawn on top: search from the end.
        for (int list = Source()->ListCount() - 1; list >= 0; --list) {
            if (Inside(Source()->List(list).Bounds, x, y))
                return ReturnObject(new ListAccessible(mConnection, list), child);
        }
        SetChildId(child, CHILDID_SELF);
        return S_OK;
    });
}

HRESULT PaneAccessible::accDoDefaultAction(VARIANT) noexcept
{
    return Source() == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
}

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
    mConnection->Source = nullptr;
    // Readers that cached the tree learn it is gone.
    if (mConnection->Window != nullptr && ::IsWindow(mConnection->Window))
        ::NotifyWinEvent(EVENT_OBJECT_REORDER, mConnection->Window, OBJID_CLIENT, CHILDID_SELF);
}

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
    const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), flags, object);
    object->Release();
    return result;
}

void ListPaneAccessibleHost::NotifyFocus(const AccessibleFocus& focus)
{
    const LONG child = focus.Entry ? *focus.Entry + 1 : CHILDID_SELF;
    ::NotifyWinEvent(EVENT_OBJECT_FOCUS, mConnection->Window, ListObjectId(focus.List), child);
    if (focus.Entry)
        ::NotifyWinEvent(EVENT_OBJECT_SELECTION, mConnection->Window, ListObjectId(focus.List), child);
}

void ListPaneAccessibleHost::NotifyStructureChanged()
{
    ::NotifyWinEvent(EVENT_OBJECT_REORDER, mConnection->Window, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace Forms
