// A drag source for the end-to-end drop test: a small window that, when pressed, starts an
// OLE drag of the files named on its command line (as the shell's file drag does).
//   panel_drag_source.exe X Y FILE...   (the window's top-left corner on the screen)
// Prints "drop effect N" and ends when the drag is over.

#include "../PanelTestSupport.h"

#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Filled from the command line before the window exists; every press drags this same list.
std::vector<std::wstring> gFiles;

// Lives on the stack for one DoDragDrop call, so AddRef and Release keep no count and nothing
// deletes it.
class DropSource final : public IDropSource
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
            *object = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keyState) override
    {
        // Escape cancels the drag, letting go of the left button drops at the cursor, and
        // otherwise the drag goes on.
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keyState & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN) {
        PanelTest::FileDropData data(gFiles);
        DropSource source;
        DWORD effect = DROPEFFECT_NONE;
        // DoDragDrop runs its own modal loop and returns only once the drag is dropped or
        // cancelled, leaving in effect what the target chose.
        const HRESULT hr =
            ::DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
        std::printf("drop result 0x%08lx effect %lu\n", static_cast<unsigned long>(hr),
                    static_cast<unsigned long>(effect));
        // Flushed at once so a parent reading through a pipe sees the result before the process
        // ends.
        std::fflush(stdout);
        ::PostQuitMessage(0);
        return 0;
    }
    if (msg == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, msg, wParam, lParam);
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    // X, Y and at least one file make four arguments; anything less exits with code 2.
    if (argc < 4) {
        std::fprintf(stderr, "usage: panel_drag_source X Y FILE...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i)
        gFiles.push_back(argv[i]);
    ::OleInitialize(nullptr);
    // The OleInitialize call above has to come before any press, since DoDragDrop needs OLE on
    // this thread.
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"PanelDragSource";
    ::RegisterClassW(&wc);
    // A topmost 120 by 120 popup at X, Y keeps the spot the test presses fixed and above ordinary
    // windows.
    HWND window =
        ::CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Panel drag source", WS_POPUP | WS_VISIBLE,
                          std::wcstol(argv[1], nullptr, 10), std::wcstol(argv[2], nullptr, 10), 120, 120,
                          nullptr, nullptr, wc.hInstance, nullptr);
    if (window == nullptr)
        return 1;
    // Flushed so the test knows the window is up before it presses it.
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    // Ends on the WM_QUIT posted after the drag or when the window is destroyed.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::OleUninitialize();
    return 0;
}
