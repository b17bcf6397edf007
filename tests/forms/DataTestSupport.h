/*
 * Helpers shared by the tests: RECT equality and printing for gtest, a temporary folder that lives
 * for one test, whole-file binary read and write functions, and DibSurface. DibSurface is a memory
 * device context with a 32-bit top-down DIB, whose pixel memory tests fill and read directly after
 * GDI has drawn into it.
 */
#pragma once
// Helpers shared by the tests of the INI, image and resource classes.

#include "toolkit/Handles.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

// Rectangles compared and printed in test expectations.
inline bool operator==(const RECT& a, const RECT& b)
{
    // EXPECT_EQ on RECT values uses this operator, and PrintTo lets gtest show failing RECTs as
    // (left, top, right, bottom).
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace FormsTest {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder
{
public:
    TempFolder()
    {
        // The counter together with the process id gives each folder a distinct name within a run
        // and across test processes running at the same time.
        static int counter = 0;
        wchar_t base[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, base);
        mPath = std::filesystem::path(base) / (L"forms-data-" + std::to_wstring(::GetCurrentProcessId()) +
                                               L"-" + std::to_wstring(++counter));
        // create_directories throws if the folder cannot be made.
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        // The error_code overloads keep the destructor from throwing, and any error they report is
        // ignored.
        std::error_code ignored;
        // Read-only files left by a test would stop remove_all.
        for (auto& entry : std::filesystem::recursive_directory_iterator(mPath, ignored)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // File only joins the name onto the folder path; it creates nothing.
    std::wstring File(const std::wstring& name) const { return (mPath / name).wstring(); }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

inline std::vector<std::uint8_t> ReadBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    // The whole file is read. A file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const std::wstring& path)
{
    const auto bytes = ReadBytes(path);
    // The bytes are copied unchanged, with no encoding conversion.
    return {bytes.begin(), bytes.end()};
}

inline void WriteBytes(const std::wstring& path, const void* data, std::size_t size)
{
    // trunc replaces any existing content of the file.
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void WriteText(const std::wstring& path, const std::string& text)
{
    WriteBytes(path, text.data(), text.size());
}

// A 32-bit top-down DIB section selected into a memory device context: something to
// paint into and read pixels back from.
class DibSurface
{
public:
    DibSurface(int width, int height)
        : mWidth(width)
        , mHeight(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so row 0 is the top and index y * width + x
        // matches the drawing coordinates.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // The pointer stored in bits addresses pixel memory owned by the bitmap, so mBits is valid
        // for as long as mBitmap lives.
        mBitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        mBits = static_cast<std::uint32_t*>(bits);
        mDc.reset(::CreateCompatibleDC(nullptr));
        // The DC's original bitmap is kept and reselected in the destructor. That way mBitmap is
        // no longer selected when mDc and then mBitmap are released, members being destroyed in
        // reverse order.
        mOld = ::SelectObject(mDc.get(), mBitmap.get());
    }
    ~DibSurface() { ::SelectObject(mDc.get(), mOld); }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC Dc() const { return mDc.get(); }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    void Fill(COLORREF color)
    {
        ::GdiFlush();
        // The DIB stores pixels as 0x00RRGGBB while COLORREF is 0x00BBGGRR, so the channels are
        // repacked. For example, RGB(10, 20, 30) becomes 0x000A141E.
        const std::uint32_t value = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        std::fill(mBits, mBits + static_cast<std::size_t>(mWidth) * mHeight, value);
    }
    // The colour at (x, y) as a COLORREF (the fourth byte ignored).
    COLORREF Pixel(int x, int y) const
    {
        ::GdiFlush();
        // There is no bounds check, so x and y must lie inside the surface.
        const std::uint32_t v = mBits[static_cast<std::size_t>(y) * mWidth + x];
        // This undoes Fill's packing and drops the top byte.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }

private:
    int mWidth;
    int mHeight;
    Orvel::Common::UniqueBitmap mBitmap;
    std::uint32_t* mBits = nullptr;
    Orvel::Common::UniqueHdc mDc;
    HGDIOBJ mOld = nullptr;
};

} // namespace FormsTest
