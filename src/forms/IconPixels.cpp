#include "forms/IconPixels.h"

#include "toolkit/Handles.h"

#include <algorithm>
#include <optional>

namespace Forms {

using Orvel::Common::ScopedSelectObject;
using Orvel::Common::UniqueBitmap;
using Orvel::Common::UniqueHdc;

namespace {

// A blank size x size 32-bit top-down DIB section selected into its own memory context.
class DibCanvas
{
public:
    explicit DibCanvas(int size)
        : mSize(size)
        , mDc(::CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = size;
        info.bmiHeader.biHeight = -size; // top row first, as PixelImage keeps it
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        if (mDc) {
            mBitmap.reset(::CreateDIBSection(mDc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        }
        if (mBitmap && bits != nullptr) {
            mBits = static_cast<std::uint32_t*>(bits);
            mSelection.emplace(mDc.get(), mBitmap.get());
        }
    }

    bool Valid() const { return mBits != nullptr; }
    HDC Dc() const { return mDc.get(); }
    void Fill(std::uint32_t value) { std::fill(mBits, mBits + Count(), value); }
    // GDI may still be drawing into the section until it is flushed.
    const std::uint32_t* Pixels() const
    {
        ::GdiFlush();
        return mBits;
    }
    std::size_t Count() const { return static_cast<std::size_t>(mSize) * static_cast<std::size_t>(mSize); }

private:
    int mSize;
    UniqueHdc mDc;
    UniqueBitmap mBitmap;
    std::uint32_t* mBits = nullptr;
    std::optional<ScopedSelectObject> mSelection;
};

} // namespace

std::optional<PixelImage> IconToPixels(HICON icon, int size)
{
    if (icon == nullptr || size <= 0) {
        return std::nullopt;
    }
    DibCanvas image(size);
    if (!image.Valid()) {
        return std::nullopt;
    }
    // Drawn onto transparent black: an icon with alpha is blended onto nothing, which
    // leaves its colours premultiplied and its alpha in place.
    image.Fill(0);
    if (!::DrawIconEx(image.Dc(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL)) {
        return std::nullopt;
    }
    PixelImage result;
    result.Width = size;
    result.Height = size;
    result.Pixels.assign(image.Pixels(), image.Pixels() + image.Count());
    const bool hasAlpha = std::any_of(result.Pixels.begin(), result.Pixels.end(),
                                      [](std::uint32_t p) { return (p >> 24) != 0; });
    if (hasAlpha) {
        return result;
    }

    // No alpha: the mask decides. Drawn alone onto white, it leaves set (transparent)
    // pixels white and clear (opaque) ones black.
    DibCanvas mask(size);
    if (!mask.Valid()) {
        return std::nullopt;
    }
    mask.Fill(0x00FFFFFF);
    if (!::DrawIconEx(mask.Dc(), 0, 0, icon, size, size, 0, nullptr, DI_MASK)) {
        return std::nullopt;
    }
    const std::uint32_t* bits = mask.Pixels();
    for (std::size_t i = 0; i < result.Pixels.size(); ++i) {
        const bool opaque = (bits[i] & 0x00FFFFFF) == 0;
        result.Pixels[i] = opaque ? (result.Pixels[i] | 0xFF000000u) : 0u;
    }
    return result;
}

void CompositeOver(PixelImage& base, const PixelImage& overlay)
{
    if (base.Empty() || overlay.Empty()) {
        return;
    }
    const int width = std::min(base.Width, overlay.Width);
    const int height = std::min(base.Height, overlay.Height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t top = overlay.At(x, y);
            const std::uint32_t rest = 255 - (top >> 24);
            std::uint32_t& under =
                base.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(base.Width) +
                            static_cast<std::size_t>(x)];
            std::uint32_t out = 0;
            // Each channel, alpha included: top + under * (1 - top alpha), rounded.
            for (int shift = 0; shift < 32; shift += 8) {
                const std::uint32_t a = (top >> shift) & 0xFF;
                const std::uint32_t b = (under >> shift) & 0xFF;
                const std::uint32_t mixed = a + (b * rest + 127) / 255;
                out |= std::min<std::uint32_t>(mixed, 255) << shift;
            }
            under = out;
        }
    }
}

} // namespace Forms
