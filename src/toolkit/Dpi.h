#pragma once
// Sizes at a display's scaling. Everything the program draws is designed at 96 dots per
// inch (100 %); a window on a display scaled to 150 % runs at 144 and draws every size
// half as large again. Stored places and sizes stay in 96-DPI units, so a file reads the
// same at any scaling and a change of scaling moves nothing.

#include <windows.h>

namespace Orvel::Common {

inline constexpr int kBaseDpi = 96;

class DpiScale
{
public:
    constexpr DpiScale() = default;
    // A DPI below 1 (a failed query) counts as 96.
    constexpr explicit DpiScale(int dpi)
        : mDpi(dpi > 0 ? dpi : kBaseDpi)
    {}

    constexpr int Dpi() const { return mDpi; }
    constexpr bool IsBase() const { return mDpi == kBaseDpi; }

    // A 96-DPI size in pixels at this scaling, rounded to the nearest pixel, halves away
    // from zero (so -11 at 150 % is -17, the mirror of 11).
    constexpr int Px(int units) const { return Round(static_cast<long long>(units) * mDpi, kBaseDpi); }
    // Pixels back in 96-DPI units, rounded the same way: at 96 DPI or
    // more Units(Px(v)) == v for every v.
    constexpr int Units(int pixels) const { return Round(static_cast<long long>(pixels) * kBaseDpi, mDpi); }

    constexpr RECT Px(const RECT& r) const { return RECT{Px(r.left), Px(r.top), Px(r.right), Px(r.bottom)}; }
    constexpr RECT Units(const RECT& r) const
    {
        return RECT{Units(r.left), Units(r.top), Units(r.right), Units(r.bottom)};
    }
    constexpr POINT Px(POINT p) const { return POINT{Px(p.x), Px(p.y)}; }
    constexpr POINT Units(POINT p) const { return POINT{Units(p.x), Units(p.y)}; }
    constexpr SIZE Px(SIZE s) const { return SIZE{Px(s.cx), Px(s.cy)}; }

    constexpr bool operator==(const DpiScale& other) const { return mDpi == other.mDpi; }
    constexpr bool operator!=(const DpiScale& other) const { return mDpi != other.mDpi; }

private:
    static constexpr int Round(long long numerator, long long denominator)
    {
        const long long half = denominator / 2;
        return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator
                                               : -((-numerator + half) / denominator));
    }

    int mDpi = kBaseDpi;
};

} // namespace Orvel::Common
