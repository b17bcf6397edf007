#include "forms/Dpi.h"

#include "toolkit/Handles.h"

namespace Forms {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();

// Looked up once: user32 is loaded in every GUI process, and a static import would keep
// the program from starting on a system without these calls.
template <typename Fn>
Fn User32Call(const char* name)
{
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, name)))
                             : nullptr;
}

int ScreenDcDpi()
{
    const auto screen = Orvel::Common::UniqueWindowDc::FromWindow(nullptr);
    return screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : Orvel::Common::kBaseDpi;
}

int Valid(int dpi)
{
    return dpi > 0 ? dpi : Orvel::Common::kBaseDpi;
}

} // namespace

int SystemDpi()
{
    static const GetDpiForSystemFn forSystem = User32Call<GetDpiForSystemFn>("GetDpiForSystem");
    return Valid(forSystem != nullptr ? static_cast<int>(forSystem()) : ScreenDcDpi());
}

int WindowDpi(HWND window)
{
    static const GetDpiForWindowFn forWindow = User32Call<GetDpiForWindowFn>("GetDpiForWindow");
    if (window != nullptr && forWindow != nullptr) {
        if (const UINT dpi = forWindow(window); dpi > 0) {
            return static_cast<int>(dpi);
        }
    }
    return SystemDpi();
}

} // namespace Forms
