#pragma once

// What a cell shows while its shortcut's image has not arrived (or a cell failed to
// paint): a quiet, light rounded square with a soft grey edge, see-through enough that
// the group background under it shows.

#include "forms/PixelImage.h"

#include <memory>

namespace PlaceholderImage {

// The placeholder of the given edge length, made once per size and kept for the
// program's life (the atlas then holds it once as well).
const std::shared_ptr<const Forms::PixelImage>& OfSize(int size);
// Builds a new one; exposed for its test.
Forms::PixelImage Make(int size);

} // namespace PlaceholderImage
