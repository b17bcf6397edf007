#pragma once

// The few drawing operations the views need of the form library's images, kept in one
// place so the views themselves stay on plain GDI calls.

#include <windows.h>

#include <boost/function.hpp>

namespace Forms {
class Canvas;
class Graphic;
} // namespace Forms

namespace ViewGraphics {

// Width and height of the image; (0, 0) for none.
SIZE GraphicSize(const Forms::Graphic* graphic);
// Draws the image stretched into the rectangle; nothing for none.
void StretchGraphic(HDC dc, const RECT& rect, const Forms::Graphic* graphic);
// Draws the image at its own size with its top-left corner at (x, y).
void DrawGraphic(HDC dc, int x, int y, const Forms::Graphic* graphic);

// Makes a canvas on the device context and lets the callback paint the frame around the
// rectangle; nothing when the callback is empty.
void PaintDecoration(HDC dc, RECT& rect, const boost::function<void(Forms::Canvas*, RECT&)>& decorate);

} // namespace ViewGraphics
