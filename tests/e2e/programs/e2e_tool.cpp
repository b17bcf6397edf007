// Helper of the end-to-end tests, run under Wine beside the program under test. It asks
// the window system what a user would see and plays the parts of other programs:
//   e2e_tool windows                        one JSON line per top-level window
//   e2e_tool children HWND                  one JSON line per descendant window of HWND
//   e2e_tool serve                          answers "windows" and "children HWND" lines
//                                           from standard input, each answer ended by
//                                           a line "end" (saves a start per question)
//   e2e_tool mklink LINK TARGET             writes a shell link to TARGET
//   e2e_tool drag --file PATH X Y           a drag source window at (X, Y) that drags the
//   e2e_tool drag --text TEXT X Y           file (CF_HDROP) or the text when pressed
//   e2e_tool drag --bad-hdrop KIND X Y      ... or a malformed CF_HDROP block: KIND is
//                                           "offset-past-end" (the list offset points far
//                                           beyond the block) or "short" (the block is
//                                           shorter than a DROPFILES header)
// Output is UTF-8 on standard output.

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Writes the bytes straight to the standard output handle, with no CRT buffer in between. A test
// reading the serve answers through a pipe therefore sees each answer as soon as it is written.
void WriteOut(const std::string& text)
{
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
                nullptr);
}

// The same two-pass conversion in the other direction. The explicit length keeps the terminator
// out of the result.
std::string Utf8(const std::wstring& text)
{
    if (text.empty()) {
        return std::string();
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                          nullptr, nullptr);
    return result;
}

std::string JsonString(const std::wstring& text)
{
    std::string out = "\"";
    for (const char c : Utf8(text)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// An array of left, top, right and bottom, for example [0, 0, 800, 600].
std::string JsonRect(const RECT& r)
{
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right, r.bottom);
    return buffer;
}

// The text a window shows: asked of the window itself, so edits and buttons of another
// process answer with their current text.
std::wstring WindowText(HWND window)
{
    wchar_t buffer[1024] = {};
    DWORD_PTR copied = 0;
    // SMTO_ABORTIFHUNG with a 2-second timeout keeps a hung window from stalling the tool. When
    // the message fails or times out, GetWindowTextW is used instead.
    if (!::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                               2000, &copied)) {
        ::GetWindowTextW(window, buffer, 1024);
    }
    // Forces a terminator in case the answer filled the whole buffer.
    buffer[1023] = L'\0';
    return buffer;
}

// Builds one JSON object per window, ended by a newline, so each window is one line of output. The
// handle is printed in decimal, which is the form DescribeChildren parses back.
std::string Describe(HWND window)
{
    wchar_t className[256] = {};
    ::GetClassNameW(window, className, 256);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    RECT windowRect{};
    ::GetWindowRect(window, &windowRect);
    RECT client{};
    ::GetClientRect(window, &client);
    // The client rectangle always starts at (0, 0). Moving it by the screen position of the client
    // origin puts it in the same screen coordinates as the window rectangle.
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    ::OffsetRect(&client, origin.x, origin.y);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    // Stays -1 unless the window is layered and has an alpha value set; otherwise it holds that
    // value, from 0 to 255.
    int alpha = -1;
    if ((exStyle & WS_EX_LAYERED) != 0) {
        BYTE value = 0;
        DWORD flags = 0;
        if (::GetLayeredWindowAttributes(window, nullptr, &value, &flags) && (flags & LWA_ALPHA) != 0) {
            alpha = value;
        }
    }
    // Stays -1 for windows whose class is not Button, and when the query fails or times out.
    // Otherwise it holds the value BM_GETCHECK returns.
    int checked = -1;
    if (std::wcscmp(className, L"Button") == 0) {
        DWORD_PTR state = 0;
        if (::SendMessageTimeoutW(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state)) {
            checked = static_cast<int>(state);
        }
    }
    // The fixed-size numeric part goes into a 256-byte buffer. The class, the title and the
    // rectangles are appended separately because their length has no bound.
    char head[256];
    std::snprintf(head, sizeof(head),
                  "{\"hwnd\": %llu, \"pid\": %lu, \"visible\": %d, \"enabled\": %d, "
                  "\"topmost\": %d, \"style\": %lld, \"exstyle\": %lld, \"alpha\": %d, \"checked\": %d, ",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)), pid,
                  ::IsWindowVisible(window) ? 1 : 0, ::IsWindowEnabled(window) ? 1 : 0,
                  (exStyle & WS_EX_TOPMOST) != 0 ? 1 : 0, static_cast<long long>(style),
                  static_cast<long long>(exStyle), alpha, checked);
    return std::string(head) + "\"class\": " + JsonString(className) +
           ", \"title\": " + JsonString(WindowText(window)) + ", \"window\": " + JsonRect(windowRect) +
           ", \"client\": " + JsonRect(client) + "}\n";
}

// Callback shared by EnumWindows and EnumChildWindows: the LPARAM carries the vector, and
// returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The handles are gathered first and described afterwards, so the messages Describe sends are sent
// after EnumWindows has returned.
std::string DescribeWindows()
{
    std::vector<HWND> windows;
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    std::string out;
    for (HWND window : windows) {
        out += Describe(window);
    }
    return out;
}

// Empty when there is no such window.
std::string DescribeChildren(const std::wstring& handle)
{
    // Parses the decimal handle as Describe prints it. Text that is not a number gives 0, which
    // IsWindow rejects, so the answer is empty.
    const auto parent =
        reinterpret_cast<HWND>(static_cast<UINT_PTR>(_wcstoui64(handle.c_str(), nullptr, 10)));
    if (!::IsWindow(parent)) {
        return std::string();
    }
    // EnumChildWindows visits every descendant, not only the direct children.
    std::vector<HWND> windows;
    ::EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    std::string out;
    for (HWND window : windows) {
        out += Describe(window);
    }
    return out;
}

// Reads one byte at a time so nothing past the newline is consumed. CRs are dropped, so CR LF
// input compares equal to LF input. Returns false only when input ends with nothing pending; a
// last line without a newline is still returned.
bool ReadLine(std::string& line)
{
    line.clear();
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD read = 0;
    while (::ReadFile(input, &c, 1, &read, nullptr) && read == 1) {
        if (c == '\n') {
            return true;
        }
        if (c != '\r') {
            line += c;
        }
    }
    return !line.empty();
}

int Serve()
{
    std::string line;
    while (ReadLine(line)) {
        if (line == "windows") {
            WriteOut(DescribeWindows());
        } else if (line.rfind("children ", 0) == 0) {
            WriteOut(DescribeChildren(std::wstring(line.begin() + 9, line.end())));
        } else if (line == "quit") {
            break;
        }
        // Every other line gets "end", including unknown commands, which get nothing before it. A
        // reader can therefore always wait for "end".
        WriteOut("end\n");
    }
    return 0;
}

// Needs COM initialized on the thread, as wmain does for mklink. Exits with 3 when the ShellLink
// object cannot be created and 4 when SetPath, the IPersistFile query or Save fails. Each
// interface obtained is released before returning.
int MakeLink(const wchar_t* linkPath, const wchar_t* target)
{
    IShellLinkW* link = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link));
    if (FAILED(hr)) {
        return 3;
    }
    IPersistFile* file = nullptr;
    hr = link->SetPath(target);
    if (SUCCEEDED(hr)) {
        hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    }
    if (SUCCEEDED(hr)) {
        hr = file->Save(linkPath, TRUE);
        file->Release();
    }
    link->Release();
    return SUCCEEDED(hr) ? 0 : 4;
}

// ------------------------------------------------------------------ drag source

// A data object with one format: a file list (CF_HDROP) or Unicode text. With `malformed`
// the file list is a broken block of that kind.
class DataObject : public IDataObject
{
public:
    // The format is CF_HDROP or CF_UNICODETEXT. The payload is a path or text, and malformed is
    // empty, "short" or "offset-past-end".
    DataObject(CLIPFORMAT format, std::wstring payload, std::wstring malformed = std::wstring())
        : mFormat(format)
        , mPayload(std::move(payload))
        , mMalformed(std::move(malformed))
    {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count goes up and down but the object never deletes itself. Its lifetime is its owner's:
    // RunDragSource keeps it on the stack for the whole drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&mRefs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(::InterlockedDecrement(&mRefs)); }

    // Each call builds a new HGLOBAL. With pUnkForRelease null, the receiver frees the memory
    // through ReleaseStgMedium.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (QueryGetData(format) != S_OK) {
            return DV_E_FORMATETC;
        }
        medium->tymed = TYMED_HGLOBAL;
        medium->pUnkForRelease = nullptr;
        medium->hGlobal = MakeGlobal();
        return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        // Any requested tymed that includes TYMED_HGLOBAL is accepted, so a request for HGLOBAL or
        // a stream is answered with HGLOBAL.
        if (format == nullptr || format->cfFormat != mFormat || (format->tymed & TYMED_HGLOBAL) == 0) {
            return DV_E_FORMATETC;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        // ptd is cleared even though E_NOTIMPL is returned.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override
    {
        if (direction != DATADIR_GET) {
            return E_NOTIMPL;
        }
        // The one format offered; lindex -1 means all of the content.
        FORMATETC format{mFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return ::SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // Allocates with GMEM_ZEROINIT, so every byte not written here is zero.
    HGLOBAL MakeGlobal() const
    {
        if (mMalformed == L"short") {
            // Half a header: whoever reads a whole DROPFILES reads past the block.
            HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) / 2);
            auto* bytes = static_cast<BYTE*>(::GlobalLock(global));
            std::memset(bytes, 0x41, sizeof(DROPFILES) / 2);
            ::GlobalUnlock(global);
            return global;
        }
        // For the payload C:\a.txt, which is 8 characters, this gives 10: the name, its terminator
        // and the empty name that ends the list. Zero-initialization supplies both zeros.
        const std::size_t chars = mPayload.size() + 2; // text, its terminator, the list's end
        if (mFormat == CF_HDROP) {
            // The header followed by the wide characters: sizeof(DROPFILES) + 10 * 2 bytes for the
            // example above.
            const std::size_t size = sizeof(DROPFILES) + chars * sizeof(wchar_t);
            HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
            auto* drop = static_cast<DROPFILES*>(::GlobalLock(global));
            // "offset-past-end": the names are there, but the header points 16 MB beyond them.
            drop->pFiles = mMalformed == L"offset-past-end" ? 0x01000000u : sizeof(DROPFILES);
            // Marks the names as UTF-16. pt and fNC stay zero from the allocation.
            drop->fWide = TRUE;
            std::memcpy(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES), mPayload.c_str(),
                        mPayload.size() * sizeof(wchar_t));
            ::GlobalUnlock(global);
            return global;
        }
        // Unicode text: the text and zeros after it; the one extra character stays zero.
        HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, chars * sizeof(wchar_t));
        std::memcpy(::GlobalLock(global), mPayload.c_str(), mPayload.size() * sizeof(wchar_t));
        ::GlobalUnlock(global);
        return global;
    }

    // Starts at 1 for the creator's own reference.
    LONG mRefs = 1;
    CLIPFORMAT mFormat;
    std::wstring mPayload;
    std::wstring mMalformed;
};

// Decides when the drag ends. AddRef and Release return constants because the object lives on the
// stack of the window procedure for the length of DoDragDrop.
class DropSource : public IDropSource
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IDropSource) {
            *object = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        if (escape) {
            return DRAGDROP_S_CANCEL;
        }
        // Drops when the left button is released, continues while it is held, and cancels on
        // Escape.
        return (keys & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// Set by RunDragSource before the window exists, because the window procedure has no other way to
// reach the data object.
DataObject* gData = nullptr;

LRESULT CALLBACK DragWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // DoDragDrop runs its own loop until a drop or a cancel. Afterwards the HRESULT is printed in
    // hex and the effect as decimal DROPEFFECT bits. Destroying the window then posts the quit
    // that ends the main loop.
    case WM_LBUTTONDOWN: {
        DropSource source;
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT hr =
            ::DoDragDrop(gData, &source, DROPEFFECT_COPY | DROPEFFECT_LINK | DROPEFFECT_MOVE, &effect);
        char line[96];
        std::snprintf(line, sizeof(line), "drag result 0x%08lx effect %lu\n", static_cast<unsigned long>(hr),
                      effect);
        WriteOut(line);
        ::DestroyWindow(window);
        return 0;
    }
    // A gray fill makes the 60 x 60 target visible where the test presses.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        RECT client;
        ::GetClientRect(window, &client);
        ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// The arguments are checked before OLE is started, so a bad call exits with 2 and touches nothing.
int RunDragSource(const wchar_t* kind, const wchar_t* payload, int x, int y)
{
    const bool isFile = std::wcscmp(kind, L"--file") == 0;
    const bool isBad = std::wcscmp(kind, L"--bad-hdrop") == 0;
    // For --bad-hdrop the payload argument names the kind of broken block, so only the two known
    // kinds pass.
    if (isBad && std::wcscmp(payload, L"offset-past-end") != 0 && std::wcscmp(payload, L"short") != 0) {
        std::fputs("--bad-hdrop needs offset-past-end or short\n", stderr);
        return 2;
    }
    if (!isFile && !isBad && std::wcscmp(kind, L"--text") != 0) {
        std::fputs("drag needs --file, --text or --bad-hdrop\n", stderr);
        return 2;
    }
    // DoDragDrop requires OLE initialized on the thread; COM initialization alone is not enough.
    if (FAILED(::OleInitialize(nullptr))) {
        return 3;
    }
    // With --bad-hdrop the file list holds a fixed path, and the payload argument becomes the
    // malformed kind. --file also uses CF_HDROP, and --text uses CF_UNICODETEXT.
    DataObject data(isFile || isBad ? static_cast<CLIPFORMAT>(CF_HDROP)
                                    : static_cast<CLIPFORMAT>(CF_UNICODETEXT),
                    isBad ? std::wstring(L"C:\\windows\\notepad.exe") : std::wstring(payload),
                    isBad ? std::wstring(payload) : std::wstring());
    gData = &data;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DragWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"E2EDragSource";
    ::RegisterClassW(&windowClass);
    // A topmost 60 x 60 popup placed with its corner at (X, Y), so a press just inside that point
    // lands on it above other windows.
    HWND window = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"E2EDragSource", L"E2E Drag Source",
                                    WS_POPUP | WS_VISIBLE, x, y, 60, 60, nullptr, nullptr,
                                    windowClass.hInstance, nullptr);
    if (window == nullptr) {
        return 4;
    }
    // Tells the test that the window exists and can be pressed.
    WriteOut("drag source ready\n");
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::OleUninitialize();
    return 0;
}

int Usage()
{
    std::fputs("usage: e2e_tool windows | children HWND | serve | mklink LINK TARGET | "
               "drag (--file PATH | --text TEXT | --bad-hdrop offset-past-end|short) X Y\n",
               stderr);
    return 2;
}

} // namespace

// Each command requires an exact argument count; anything else prints the usage and exits with 2.
int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        return Usage();
    }
    const std::wstring command = argv[1];
    if (command == L"windows" && argc == 2) {
        WriteOut(DescribeWindows());
        return 0;
    }
    if (command == L"children" && argc == 3) {
        WriteOut(DescribeChildren(argv[2]));
        return 0;
    }
    if (command == L"serve" && argc == 2) {
        return Serve();
    }
    // COM is started only for mklink; the window queries and serve need none.
    if (command == L"mklink" && argc == 4) {
        ::CoInitialize(nullptr);
        const int result = MakeLink(argv[2], argv[3]);
        ::CoUninitialize();
        return result;
    }
    // X and Y are parsed with _wtoi, so text that is not a number becomes 0.
    if (command == L"drag" && argc == 6) {
        return RunDragSource(argv[2], argv[3], _wtoi(argv[4]), _wtoi(argv[5]));
    }
    return Usage();
}
