"""Pellora.exe must run on a bare Windows: it may import only the system's own DLLs
(the C++ runtime, threads and zlib are linked in statically). The common dialogs'
library is loaded only when the colour dialog opens, so the start does not pay for it:
it must not be imported."""

import re
import subprocess
import sys

SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll",
    "msimg32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll", "wininet.dll",
    "crypt32.dll", "bcrypt.dll", "dwmapi.dll", "urlmon.dll", "oleacc.dll",
}

# System DLLs that the program loads on demand instead.
LOADED_ON_DEMAND = {"comdlg32.dll"}


def main(objdump, exe):
    output = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
    dlls = sorted({name.lower() for name in re.findall(r"DLL Name: (\S+)", output)})
    if not dlls:
        print("FAILED: no imports found in %s" % exe)
        return 1
    foreign = [dll for dll in dlls if dll not in SYSTEM_DLLS and not dll.startswith("api-ms-win-")]
    print("imports: %s" % ", ".join(dlls))
    eager = [dll for dll in dlls if dll in LOADED_ON_DEMAND]
    if eager:
        print("FAILED: imported instead of loaded when needed: %s" % ", ".join(eager))
        return 1
    if foreign:
        print("FAILED: not part of Windows: %s" % ", ".join(foreign))
        return 1
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
