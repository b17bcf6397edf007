/*
 * Thin wrappers over the form library's images: a null image or an empty callback draws nothing;
 * otherwise the work goes to the image's own Draw or to a canvas on the device context.
 */
#include "views/ViewGraphics.h"

#include "forms/Canvas.h"
#include "forms/Graphic.h"

namespace ViewGraphics {

SIZE GraphicSize(const Forms::Graphic* graphic)
{
    if (graphic == nullptr)
        return SIZE{0, 0};
    return SIZE{graphic->Width(), graphic->Height()};
}

void StretchGraphic(HDC dc, const RECT& rect, const Forms::Graphic* graphic)
{
    if (graphic != nullptr)
        graphic->Draw(dc, rect);
}

void DrawGraphic(HDC dc, int x, int y, const Forms::Graphic* graphic)
{
    if (graphic == nullptr)
        return;
    // The target rectangle equals the image size, so Draw does not scale it.
    graphic->Draw(dc, RECT{x, y, x + graphic->Width(), y + graphic->Height()});
}

void PaintDecoration(HDC dc, RECT& rect, const boost::function<void(Forms::Canvas*, RECT&)>& decorate)
{
    if (!decorate)
        return;
    Forms::Canvas canvas(dc);
    decorate(&canvas, rect);
}

} // namespace ViewGraphics
