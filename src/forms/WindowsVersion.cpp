#include "forms/WindowsVersion.h"

namespace Forms {

std::optional<OSVERSIONINFOW> WindowsVersion()
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // RtlGetVersion is not in the import libraries' stable surface; ntdll is always loaded.
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    if (const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
        const auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
            reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
        if (rtlGetVersion != nullptr && rtlGetVersion(&info) == 0)
            return info;
    }
    info = OSVERSIONINFOW{};
    info.dwOSVersionInfoSize = sizeof info;
    if (::GetVersionExW(&info))
        return info;
    return std::nullopt;
}

} // namespace Forms
