#pragma once

// A 32-bit top-down DIB section selected into a memory device context, so that a test
// can paint and then read back every pixel.

#include "toolkit/Handles.h"

#include <windows.h>

#include <cstdint>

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
        info.bmiHeader.biHeight = -height; // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        mBitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        mBits = static_cast<std::uint32_t*>(bits);
        mDc.reset(::CreateCompatibleDC(nullptr));
        mSelection = Orvel::Common::ScopedSelectObject(mDc.get(), mBitmap.get());
    }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC dc() const { return mDc.get(); }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    bool ok() const { return mDc && mBitmap && mBits != nullptr; }

    void Fill(COLORREF colour)
    {
        ::GdiFlush();
        const std::uint32_t v = ToPixel(colour);
        for (int i = 0; i < mWidth * mHeight; ++i)
            mBits[i] = v;
    }
    // The colour at (x, y) as a COLORREF (alpha dropped).
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        const std::uint32_t v = mBits[y * mWidth + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // How many pixels of the rectangle (clipped to the surface) have this colour.
    int Count(const RECT& r, COLORREF colour) const
    {
        int n = 0;
        for (int y = r.top < 0 ? 0 : r.top; y < r.bottom && y < mHeight; ++y)
            for (int x = r.left < 0 ? 0 : r.left; x < r.right && x < mWidth; ++x)
                if (At(x, y) == colour)
                    ++n;
        return n;
    }
    int CountNot(const RECT& r, COLORREF colour) const
    {
        int total = 0;
        for (int y = r.top < 0 ? 0 : r.top; y < r.bottom && y < mHeight; ++y)
            for (int x = r.left < 0 ? 0 : r.left; x < r.right && x < mWidth; ++x)
                ++total;
        return total - Count(r, colour);
    }

    static std::uint32_t ToPixel(COLORREF c)
    {
        return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }

private:
    int mWidth;
    int mHeight;
    // Declared in the order they must outlive each other.
    Orvel::Common::UniqueBitmap mBitmap;
    Orvel::Common::UniqueHdc mDc;
    Orvel::Common::ScopedSelectObject mSelection;
    std::uint32_t* mBits = nullptr;
};
