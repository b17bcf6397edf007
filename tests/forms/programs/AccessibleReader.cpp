// Reads a window's accessible tree the way a screen reader does, from a process of its
// own: AccessibleObjectFromWindow on the client area, then every child down two levels.
// One line per object, UTF-8, fields separated by tabs:
//   pane  <name> <role> <child count>
//   list  <index> <name> <role> <state> <left,top,width,height> <child count>
//   item  <list> <index> <name> <role> <state> <default action> <left,top,width,height>
// usage: accessible_reader HWND [--do LIST ITEM]   (decimal window handle; --do runs the
// default action of one item after the listing). Exit code 0, or 1 when the window gave
// no accessible object.

#include <windows.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

std::string Utf8(const std::wstring& text)
{
    // The first call passes no buffer and only measures; empty input gives size 0 and an empty
    // string.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                          nullptr);
    return out;
}

// A VT_I4 variant naming a child by id. CHILDID_SELF names the object itself, and callers pass a
// zero-based index plus 1 as the id.
VARIANT Child(LONG id)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::string Text(HRESULT hr, BSTR text)
{
    // S_FALSE means there is no value and gives an empty field, while any other failure or a null
    // text gives "?"; the BSTR is freed in every case.
    std::string out = SUCCEEDED(hr) && text != nullptr ? Utf8(text) : std::string(hr == S_FALSE ? "" : "?");
    ::SysFreeString(text);
    return out;
}

std::string Name(IAccessible* object, LONG id)
{
    BSTR text = nullptr;
    const HRESULT hr = object->get_accName(Child(id), &text);
    return Text(hr, text);
}

std::string Action(IAccessible* object, LONG id)
{
    BSTR text = nullptr;
    const HRESULT hr = object->get_accDefaultAction(Child(id), &text);
    return Text(hr, text);
}

long Number(IAccessible* object, LONG id, bool role)
{
    VARIANT value;
    ::VariantInit(&value);
    const HRESULT hr =
        role ? object->get_accRole(Child(id), &value) : object->get_accState(Child(id), &value);
    // -1 is printed for a failed call or for a value not held as VT_I4.
    return SUCCEEDED(hr) && value.vt == VT_I4 ? value.lVal : -1;
}

std::string Location(IAccessible* object, LONG id)
{
    long left = 0, top = 0, width = 0, height = 0;
    // A failed location prints "?" in place of the four numbers.
    if (FAILED(object->accLocation(&left, &top, &width, &height, Child(id))))
        return "?";
    return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) + "," +
           std::to_string(height);
}

long ChildCount(IAccessible* object)
{
    long count = -1;
    return SUCCEEDED(object->get_accChildCount(&count)) ? count : -1;
}

ComPtr<IAccessible> ListObject(IAccessible* pane, long index)
{
    ComPtr<IDispatch> dispatch;
    ComPtr<IAccessible> list;
    // List i is child i + 1 of the pane; only S_OK with a dispatch yields an object, and the
    // IAccessible query can still leave list empty.
    if (pane->get_accChild(Child(index + 1), dispatch.GetAddressOf()) == S_OK && dispatch)
        dispatch.As(&list);
    return list;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Without a handle argument the program exits with 2.
    if (argc < 2)
        return 2;
    // The first argument is a decimal window handle, converted to an HWND.
    const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::wcstoll(argv[1], nullptr, 10)));
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 0;
    {
        ComPtr<IAccessible> pane;
        // A failed call and a null object are both reported the same way, with exit code 1.
        if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                __uuidof(IAccessible),
                                                reinterpret_cast<void**>(pane.GetAddressOf()))) ||
            !pane) {
            std::printf("no accessible object\n");
            code = 1;
        } else {
            const long lists = ChildCount(pane.Get());
            std::printf("pane\t%s\t%ld\t%ld\n", Name(pane.Get(), CHILDID_SELF).c_str(),
                        Number(pane.Get(), CHILDID_SELF, true), lists);
            // A failed child count gives -1, so no lists are printed.
            for (long i = 0; i < lists; ++i) {
                ComPtr<IAccessible> list = ListObject(pane.Get(), i);
                if (!list) {
                    std::printf("list\t%ld\t?\n", i);
                    continue;
                }
                const long items = ChildCount(list.Get());
                std::printf("list\t%ld\t%s\t%ld\t%ld\t%s\t%ld\n", i, Name(list.Get(), CHILDID_SELF).c_str(),
                            Number(list.Get(), CHILDID_SELF, true), Number(list.Get(), CHILDID_SELF, false),
                            Location(list.Get(), CHILDID_SELF).c_str(), items);
                // Items are simple children addressed on their list by id j + 1, so every field is
                // asked of the list object.
                for (long j = 0; j < items; ++j)
                    std::printf("item\t%ld\t%ld\t%s\t%ld\t%ld\t%s\t%s\n", i, j,
                                Name(list.Get(), j + 1).c_str(), Number(list.Get(), j + 1, true),
                                Number(list.Get(), j + 1, false), Action(list.Get(), j + 1).c_str(),
                                Location(list.Get(), j + 1).c_str());
            }
            // --do needs both indexes; when the list is not found, the action is reported as
            // failed.
            if (argc >= 5 && std::wcscmp(argv[2], L"--do") == 0) {
                ComPtr<IAccessible> list = ListObject(pane.Get(), std::wcstol(argv[3], nullptr, 10));
                const HRESULT hr =
                    list ? list->accDoDefaultAction(Child(std::wcstol(argv[4], nullptr, 10) + 1)) : E_FAIL;
                std::printf("do\t%s\n", SUCCEEDED(hr) ? "ok" : "failed");
            }
        }
        std::fflush(stdout);
    }
    ::CoUninitialize();
    return code;
}
