#pragma once
// A picture that a canvas can draw: a bitmap or a PNG image.

#include "forms/Exception.h"

#include <windows.h>

#include <string>

namespace Forms {

class Graphic
{
public:
    virtual ~Graphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // Draws the whole picture stretched into `rect` of the device context. An empty
    // graphic draws nothing.
    virtual void Draw(HDC dc, const RECT& rect) const = 0;
};

// A picture that cannot be loaded: a missing resource or file, or corrupt image data.
// The message names the resource or file.
class ImageError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace Forms
