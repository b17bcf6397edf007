#pragma once
// A PNG image decoded with zlib's inflate and kept as a premultiplied 32-bit DIB section,
// drawn stretched and blended by its alpha.
//
// Decodes every colour type and bit depth of the PNG standard (grey 1/2/4/8/16, RGB 8/16,
// palette 1/2/4/8 with or without tRNS, grey with alpha 8/16, RGBA 8/16), the five row
// filters and Adam7 interlacing. 16-bit samples keep their high byte. Colour-space
// chunks (gAMA, cHRM, sRGB, iCCP) are ignored.
//
// Input is checked before it is used: a bad signature, a chunk that runs past the end,
// a CRC mismatch, a bad header, a missing or misplaced chunk, a zlib error, too little
// image data, a bad row filter or a palette index outside the palette raises ImageError
// naming the image. Images of more than kMaxPixels pixels are refused before anything is
// allocated.

#include "forms/Graphic.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Forms {

class PngImage : public Graphic
{
public:
    static constexpr std::uint64_t kMaxPixels = 1u << 24; // 16 million, e.g. 4096 x 4096
    static constexpr std::uint32_t kMaxDimension = 1u << 16;

    PngImage() = default;
    PngImage(PngImage&& other) noexcept;
    PngImage& operator=(PngImage&& other) noexcept;
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    // The RT_RCDATA resource `name` of `module` (null: the program itself). A missing
    // resource raises ImageError too.
    void LoadFromResourceName(HINSTANCE module, const std::wstring& name);
    // PNG bytes; `name` is used in error messages.
    void LoadFromBytes(const void* data, std::size_t size, const std::wstring& name);
    void LoadFromFile(const std::wstring& path);

    int Width() const override { return mWidth; }
    int Height() const override { return mHeight; }
    // Alpha-blends the image stretched into `rect`.
    void Draw(HDC dc, const RECT& rect) const override;

    // Pixel (x, y) as premultiplied 0xAARRGGBB; 0 outside the image.
    std::uint32_t Pixel(int x, int y) const;
    // The DIB section, top-down, premultiplied BGRA.
    HBITMAP Handle() const { return mBitmap.get(); }

private:
    Orvel::Common::UniqueBitmap mBitmap;
    std::uint32_t* mBits = nullptr; // owned by mBitmap
    int mWidth = 0;
    int mHeight = 0;
};

} // namespace Forms
