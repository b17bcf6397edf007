/*
 * Holds one GDI bitmap, loaded from a resource, a BMP file or BMP bytes, or made blank at a given
 * size as a 32-bit top-down DIB section. Every loader ends in Take, which checks the handle,
 * records the width and height and frees the canvas before the old bitmap is replaced. GetCanvas
 * makes a memory context with the bitmap selected into it on first use and keeps it until the next
 * ReleaseCanvas. Draw copies or stretches the bitmap onto another context, through the canvas's
 * context when one exists.
 */
#include "forms/Bitmap.h"

#include "forms/BmpCheck.h"
#include "forms/Encoding.h"
#include "forms/FileBytes.h"

#include <cstring>
#include <vector>

namespace Forms {

using Orvel::Common::ScopedSelectObject;
using Orvel::Common::UniqueBitmap;
using Orvel::Common::UniqueHdc;

Bitmap::~Bitmap()
{
    ReleaseCanvas();
}

void Bitmap::ReleaseCanvas()
{
    // Undone in reverse of how GetCanvas builds them: the canvas, then the selection, then the
    // context.
    mCanvas.reset();
    mSelection.reset();
    mDc.reset();
}

void Bitmap::Take(HBITMAP bitmap, const std::wstring& what)
{
    // Wrapped first, so a handle that fails the check is still freed when the throw leaves.
    UniqueBitmap owned(bitmap);
    BITMAP info{};
    if (!owned || ::GetObjectW(owned.get(), sizeof info, &info) == 0) {
        throw ImageError(what);
    }
    // The old bitmap may still be selected into the canvas's context, so that goes before the
    // bitmap is replaced.
    ReleaseCanvas();
    mBitmap = std::move(owned);
    mWidth = info.bmWidth;
    // A top-down DIB reports a negative height; the stored height is always its size.
    mHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
}

void Bitmap::LoadFromResourceName(HINSTANCE module, const std::wstring& name)
{
    if (module == nullptr) {
        // A null module means the program's own file.
        module = ::GetModuleHandleW(nullptr);
    }
    // LR_CREATEDIBSECTION asks for a DIB section; a missing resource gives null, which Take turns
    // into the error naming the resource.
    Take(static_cast<HBITMAP>(::LoadImageW(module, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)),
         L"Bitmap resource \"" + name + L"\" not found");
}

void Bitmap::LoadFromFile(const std::wstring& path)
{
    const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) {
        throw ImageError(L"Cannot read bitmap file \"" + path + L"\"");
    }
    LoadFromBmpBytes(bytes->data(), bytes->size(), L"bitmap file \"" + path + L"\"");
}

void Bitmap::LoadFromBmpBytes(const void* data, std::size_t size, const std::wstring& what)
{
    // The offsets and sizes used below all come from the layout this check returns.
    const BmpCheckResult check = CheckBmp(data, size);
    if (!check.Ok) {
        throw ImageError(L"Damaged " + what + L": " + Utf8ToWide(check.Problem));
    }
    const BmpLayout& layout = check.Layout;
    // The system sees only a plain header made here, never the file's own.
    std::vector<std::uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD) +
                                        layout.ColourTable.size());
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(infoBytes.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = layout.Width;
    header->biHeight = layout.TopDown ? -layout.Height : layout.Height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(layout.BitCount);
    header->biCompression = layout.HasMasks ? BI_BITFIELDS : BI_RGB;
    header->biClrUsed = static_cast<DWORD>(layout.ColourTable.size() / 4);
    std::uint8_t* after = infoBytes.data() + sizeof(BITMAPINFOHEADER);
    if (layout.HasMasks) {
        std::memcpy(after, layout.Masks, sizeof layout.Masks);
        after += sizeof layout.Masks;
    }
    if (!layout.ColourTable.empty()) {
        std::memcpy(after, layout.ColourTable.data(), layout.ColourTable.size());
    }
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(infoBytes.data()),
                                           DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) {
        throw ImageError(L"No memory for " + what);
    }
    // Rows of a DIB section are padded to 4 bytes, as in the file.
    std::memcpy(bits, static_cast<const std::uint8_t*>(data) + layout.BitsOffset, layout.BitsSize);
    Take(bitmap.release(), what);
}

void Bitmap::SetSize(int width, int height)
{
    ReleaseCanvas();
    // A size of zero or less leaves no bitmap and a 0 x 0 size instead of throwing.
    if (width <= 0 || height <= 0) {
        mBitmap.reset();
        mWidth = mHeight = 0;
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // Negative height makes the section top-down, the first row at the top.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // A failed CreateDIBSection returns null, which Take reports with this text.
    Take(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0),
         L"No memory for a " + std::to_wstring(width) + L" x " + std::to_wstring(height) + L" bitmap");
}

Canvas& Bitmap::GetCanvas()
{
    if (!mCanvas) {
        // Made once, screen-compatible; the bitmap stays selected into it until ReleaseCanvas.
        UniqueHdc dc(::CreateCompatibleDC(nullptr));
        if (!dc) {
            throw ImageError(L"No device context for a bitmap");
        }
        mSelection = std::make_unique<ScopedSelectObject>(dc.get(), mBitmap.get());
        mDc = std::move(dc);
        mCanvas = std::make_unique<Canvas>(mDc.get());
    }
    return *mCanvas;
}

void Bitmap::Draw(HDC dc, const RECT& rect) const
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!mBitmap || width <= 0 || height <= 0) {
        return;
    }
    // The bitmap can be selected into one context only: draw from the canvas's when it
    // exists.
    UniqueHdc temporary;
    std::unique_ptr<ScopedSelectObject> selection;
    // Drawing through the canvas's own context means this needs no second context while a canvas
    // exists.
    HDC source = mDc.get();
    if (source == nullptr) {
        temporary.reset(::CreateCompatibleDC(dc));
        if (!temporary) {
            return;
        }
        selection = std::make_unique<ScopedSelectObject>(temporary.get(), mBitmap.get());
        source = temporary.get();
    }
    // An equal size is copied as is; otherwise the bitmap is stretched, e.g. 100 x 50 into a 200 x
    // 100 rectangle.
    if (width == mWidth && height == mHeight) {
        ::BitBlt(dc, rect.left, rect.top, width, height, source, 0, 0, SRCCOPY);
    } else {
        const int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchBlt(dc, rect.left, rect.top, width, height, source, 0, 0, mWidth, mHeight, SRCCOPY);
        // A result of 0 means the mode could not be set, so there is nothing to put back.
        if (oldMode != 0) {
            ::SetStretchBltMode(dc, oldMode);
        }
    }
    selection.reset(); // before the temporary context goes
}

} // namespace Forms
