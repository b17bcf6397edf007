#pragma once
// A bitmap picture: from a named bitmap resource, from a .bmp file, or blank of a given
// size; drawn by copying (stretched when the target rectangle has another size); with a
// canvas of its own for drawing into it.

#include "forms/Canvas.h"
#include "forms/Graphic.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Forms {

class Bitmap : public Graphic
{
public:
    Bitmap() = default;
    ~Bitmap() override;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // The RT_BITMAP resource `name` of `module` (null: the program itself); a missing
    // resource raises ImageError naming it.
    void LoadFromResourceName(HINSTANCE module, const std::wstring& name);
    // A .bmp file, decoded here from its checked bytes (never handed to the system's
    // loader); a missing, unreadable or damaged file raises ImageError naming it and the
    // bitmap keeps what it held.
    void LoadFromFile(const std::wstring& path);
    // The bytes of a .bmp file; `what` names them in the error.
    void LoadFromBmpBytes(const void* data, std::size_t size, const std::wstring& what);
    // A blank (black) 32-bit bitmap of that size; 0 by 0 empties the bitmap.
    void SetSize(int width, int height);

    int Width() const override { return mWidth; }
    int Height() const override { return mHeight; }
    void Draw(HDC dc, const RECT& rect) const override;

    // A canvas over a memory device context that holds this bitmap; made on first use.
    Canvas& GetCanvas();
    // Ends the canvas, so that the bitmap can be selected elsewhere (a menu item draws
    // its bitmap in a context of its own, and a bitmap can be in one context only).
    void ReleaseCanvas();

    HBITMAP Handle() const { return mBitmap.get(); }

private:
    void Take(HBITMAP bitmap, const std::wstring& what);

    Orvel::Common::UniqueBitmap mBitmap;
    int mWidth = 0;
    int mHeight = 0;
    // Declared after the bitmap so that they end first.
    Orvel::Common::UniqueHdc mDc;
    std::unique_ptr<Orvel::Common::ScopedSelectObject> mSelection;
    std::unique_ptr<Canvas> mCanvas;
};

} // namespace Forms
