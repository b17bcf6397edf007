#pragma once
// Icons turned into plain pixels, so that a picture read once (on any thread) can be kept,
// shared and blended without asking the shell or GDI for the icon again.

#include "forms/PixelImage.h"

#include <windows.h>

#include <optional>

namespace Forms {

// The icon drawn at size x size pixels (scaled when its own size differs). Icons with an
// alpha channel keep it; icons without one (every alpha 0 once drawn) are opaque where
// their mask is clear and fully transparent where it is set. Premultiplied. Nothing when
// the icon is null or cannot be drawn. Safe on any thread.
std::optional<PixelImage> IconToPixels(HICON icon, int size);

// Lays overlay over base, both premultiplied, top-left corners together ("over": what the
// overlay covers shows through by the overlay's transparency). Parts of the overlay
// outside base are cut off.
void CompositeOver(PixelImage& base, const PixelImage& overlay);

} // namespace Forms
