// Helper of the end-to-end tests: plays another program that holds a file open without
// sharing it, as an editor or a backup tool may.
//   e2e_lock PATH   opens PATH with no sharing, prints "locked" and holds it until its
//                   standard input ends, then prints "released"
// Ends with code 1 (and prints the error) when the file cannot be opened.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void WriteOut(const char* text)
{
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text,
                static_cast<DWORD>(std::char_traits<char>::length(text)), &written, nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        WriteOut("usage: e2e_lock PATH\n");
        return 2;
    }
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "error %lu\n", ::GetLastError());
        WriteOut(buffer);
        return 1;
    }
    WriteOut("locked\n");
    char buffer[256];
    DWORD read = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    }
    ::CloseHandle(file);
    WriteOut("released\n");
    return 0;
}
