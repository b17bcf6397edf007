/*
 * Gives the panel tests small Win32 helpers with no shared state: folder setup and cleanup, text
 * files, a message pump, shell links, a stack-held IDataObject that serves a file list, and a GDI
 * surface whose pixels can be read or saved. DibSurface::Bits holds pixels top-down as 0x00RRGGBB,
 * the layout WritePng reads, so a drawn surface can be written out directly. The link helpers
 * create COM objects, so COM must already be initialised on the calling thread; otherwise they
 * return false or an empty string.
 */
#pragma once
// Helpers of the panel window tests: temporary folders, small files, shell links, a data
// object of dropped files, a drawing surface with readable pixels, and a PNG writer.

#include <windows.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace PanelTest {

inline bool FileExists(const std::wstring& path)
{
    // Any attributes count, so an existing folder also reports true.
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Also creates missing parent folders; the result is ignored, so an existing folder is not an
// error.
inline void EnsureFolder(const std::wstring& path)
{
    ::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
}

// A new empty folder in the user's temporary folder.
inline std::wstring MakeTempFolder(const wchar_t* prefix)
{
    // GetTempFileNameW with a unique number of 0 creates an empty file under a fresh name;
    // deleting it frees that name for the folder.
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    wchar_t unique[MAX_PATH];
    ::GetTempFileNameW(temp, prefix, 0, unique);
    ::DeleteFileW(unique);
    ::CreateDirectoryW(unique, nullptr);
    return unique;
}

inline void RemoveTree(const std::wstring& path)
{
    // An empty path returns at once without calling the shell.
    if (path.empty())
        return;
    // pFrom must end with two nulls: the appended L'\0' plus the terminator that c_str adds give
    // them.
    std::wstring from = path + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // FOF_NO_UI asks for no confirmation or progress dialogs, so a test run never blocks on one.
    op.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&op);
}

inline void PumpFor(DWORD ms)
{
    // Unsigned subtraction of tick counts stays correct across a GetTickCount wrap.
    const DWORD start = ::GetTickCount();
    // Runs at least one pass, even for 0 ms, so messages already queued are always dispatched.
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (::GetTickCount() - start < ms);
}

// The file's bytes as text: UTF-16 with a byte-order mark, otherwise UTF-8.
inline std::wstring ReadFile(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the 0xFF 0xFE mark is taken as UTF-16; an odd trailing byte is dropped by the division.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // A leading UTF-8 mark is stripped so it does not become a character of the text.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    // UTF-8 never yields more UTF-16 units than it has bytes, so a buffer of bytes.size() always
    // suffices.
    std::wstring text(bytes.size(), L'\0');
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                        static_cast<int>(text.size()));
    // Conversion failure returns 0, giving an empty string; max keeps the size from going
    // negative.
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

inline void WriteText(const std::wstring& path, const std::wstring& text)
{
    // Four bytes per UTF-16 unit is more than any conversion needs; the extra byte is never
    // written.
    std::string bytes(text.size() * 4 + 1, '\0');
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                        static_cast<int>(bytes.size()), nullptr, nullptr);
    // Writes no byte-order mark, so ReadFile reads the result back as UTF-8. On conversion failure
    // n is 0 and an empty file is written.
    std::ofstream(path.c_str(), std::ios::binary).write(bytes.data(), n);
}

// The value of the first "key=value" line of an INI-style file, empty when absent.
inline std::wstring ReadIni(const std::wstring& path, const std::wstring& key)
{
    const std::wstring text = ReadFile(path);
    std::size_t start = 0;
    while (start < text.size()) {
        // CR and LF both end a line; a CRLF pair leaves an empty line between them, which never
        // matches.
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        // The key must be followed directly by '='. For key "Top", "Top=5" gives "5", but "Top =5"
        // and "Top" alone do not match. "Top=" gives an empty value, the same result as an absent
        // key.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == L'=')
            return line.substr(key.size() + 1);
        start = end + 1;
    }
    return L"";
}

// A 24-bit bottom-up .bmp of one colour.
inline void WriteBmp(const std::wstring& path, int width, int height, COLORREF color)
{
    // Each row is padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<DWORD>(stride * height);
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, with no colour table.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    // Zero-filled, so each row's padding bytes stay 0.
    std::vector<char> pixels(info.biSizeImage, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* p = &pixels[static_cast<std::size_t>(y * stride + x * 3)];
            // Each pixel is stored blue, green, red, the reverse of the COLORREF order.
            p[0] = static_cast<char>(GetBValue(color));
            p[1] = static_cast<char>(GetGValue(color));
            p[2] = static_cast<char>(GetRValue(color));
        }
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

inline bool MakeLink(const std::wstring& linkPath, const std::wstring& target)
{
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    Microsoft::WRL::ComPtr<IPersistFile> file;
    // The && chain stops at the first failed call, so later calls never use a null interface.
    return SUCCEEDED(
               ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) &&
           SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link.As(&file)) &&
           SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

inline std::wstring LinkTarget(const std::wstring& linkPath)
{
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    Microsoft::WRL::ComPtr<IPersistFile> file;
    // Any failure returns an empty string without calling GetPath.
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(linkPath.c_str(), STGM_READ)))
        return L"";
    // Zero-filled, so an unresolved link still yields an empty string.
    wchar_t target[MAX_PATH] = {};
    link->GetPath(target, MAX_PATH, nullptr, 0);
    return target;
}

// A data object offering only a CF_HDROP list of files, as the shell does for a file drag.
class FileDropData final : public IDataObject
{
public:
    explicit FileDropData(std::vector<std::wstring> files)
        : mFiles(std::move(files))
    {}

    // Answers only IUnknown and IDataObject; every other request clears *object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack: the count only answers COM.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mRefs; }
    // Release never deletes the object, because the object lives on the test's stack. The count
    // starts at 1.
    ULONG STDMETHODCALLTYPE Release() override { return --mRefs; }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (QueryGetData(format) != S_OK)
            return DV_E_FORMATETC;
        // One character for the list's final terminator, plus each name and its own null. For "a"
        // and "bc" this gives 6, laid out as a, null, b, c, null, null.
        std::size_t chars = 1;
        for (const auto& f : mFiles)
            chars += f.size() + 1;
        HGLOBAL memory =
            ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
        auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
        // pFiles is the byte offset of the first name, right after the header; fWide marks the
        // names as UTF-16.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
        for (const auto& f : mFiles) {
            std::copy(f.begin(), f.end(), text);
            text += f.size() + 1;
        }
        ::GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // With no pUnkForRelease, the receiver owns the HGLOBAL and frees it, for example through
        // ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        // An empty file list is refused, so GetData also fails for it.
        return !mFiles.empty() && format != nullptr && format->cfFormat == CF_HDROP &&
                       (format->tymed & TYMED_HGLOBAL) != 0
                   ? S_OK
                   : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        // Clears ptd even when refusing, as callers may read it.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::wstring> mFiles;
    // Starts at 1, the reference the test itself holds.
    ULONG mRefs = 1;
};

// A 32-bit top-down DIB section, black at first, with a memory device context.
class DibSurface
{
public:
    DibSurface(int width, int height)
        : mWidth(width)
        , mHeight(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows top-down, so row 0 is the top of the image.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        mDc = ::CreateCompatibleDC(nullptr);
        mBitmap =
            ::CreateDIBSection(mDc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&mBits), nullptr, 0);
        // Keeps the DC's previous bitmap so the destructor can restore it; a bitmap still selected
        // into a DC cannot be deleted.
        mOld = ::SelectObject(mDc, mBitmap);
        // Clears every pixel to black.
        std::fill(mBits, mBits + static_cast<std::size_t>(width) * height, 0u);
    }
    ~DibSurface()
    {
        ::SelectObject(mDc, mOld);
        ::DeleteObject(mBitmap);
        ::DeleteDC(mDc);
    }
    // Owns GDI handles, so copies would free them twice.
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC Dc() const { return mDc; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    COLORREF Pixel(int x, int y) const
    {
        ::GdiFlush();
        const std::uint32_t p = mBits[static_cast<std::size_t>(y) * mWidth + x];
        // Pixels sit in memory as 0x00RRGGBB; RGB repacks them into COLORREF order.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    const std::uint32_t* Bits() const { return mBits; }

private:
    int mWidth;
    int mHeight;
    HDC mDc = nullptr;
    HBITMAP mBitmap = nullptr;
    HGDIOBJ mOld = nullptr;
    std::uint32_t* mBits = nullptr;
};

// Writes 0x00RRGGBB pixels (top-down) as an 8-bit RGB PNG.
inline bool WritePng(const std::wstring& path, int width, int height, const std::uint32_t* pixels)
{
    // Appends v as four big-endian bytes.
    auto put32 = [](std::string& s, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            s.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    // A chunk's length counts only its data, while its CRC covers the type and the data.
    auto chunk = [&put32](std::string& out, const char* type, const std::string& data) {
        put32(out, static_cast<std::uint32_t>(data.size()));
        std::string body(type, 4);
        body += data;
        out += body;
        put32(out, static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                      static_cast<uInt>(body.size()))));
    };
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // Each row starts with a filter byte of 0, so raw holds height times (width times 3 plus
        // 1) bytes.
        raw.push_back('\0');
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.push_back(static_cast<char>((p >> 16) & 0xFF));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    // compressBound gives a buffer large enough for any input; compress2 then overwrites
    // packedSize with the actual length.
    uLongf packedSize = ::compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (::compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                    reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    // The header holds width and height as big-endian values, followed by five fixed bytes.
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", std::string());
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // False if any write failed.
    return static_cast<bool>(out);
}

} // namespace PanelTest
