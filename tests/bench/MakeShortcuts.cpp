// Writes real shell links for the bench's shortcut sets, all in one start of Wine.
//   make_shortcuts.exe <list file>      each line "<link path>\t<target path>" (UTF-8)
//   make_shortcuts.exe --icons <path>...  prints "<path>\t<exists 0/1>\t<icon count>"
// Exits non-zero when a link cannot be written.

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <cstdio>
#include <fstream>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

// Converts a UTF-8 field of the list file to UTF-16 in two passes: the first call, with no buffer,
// returns the wide length, and the second fills a string of exactly that size. Because the byte
// count is passed explicitly, no terminator is converted or stored.
std::wstring FromUtf8(const std::string& text)
{
    // Empty input skips both calls, since a zero-length conversion reports a size of 0 either way.
    if (text.empty())
        return std::wstring();
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Needs COM initialized on the calling thread, which wmain does first. Returns false when the
// ShellLink object cannot be created, has no IPersistFile, or cannot be saved; the results of
// SetPath and SetWorkingDirectory are not checked.
bool WriteLink(const std::wstring& linkPath, const std::wstring& target)
{
    ComPtr<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
        return false;
    link->SetPath(target.c_str());
    // The working directory is the target's folder: for C:\Tools\app.exe it is C:\Tools. A target
    // with no backslash gets none.
    const std::size_t slash = target.find_last_of(L'\\');
    if (slash != std::wstring::npos)
        link->SetWorkingDirectory(target.substr(0, slash).c_str());
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file)))
        return false;
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

// Runs without COM. ExtractIconExW with index -1 and no output arrays returns the number of icons
// in the file, and a missing file reports 0 without being asked.
int PrintIcons(int argc, wchar_t** argv)
{
    for (int i = 2; i < argc; ++i) {
        const bool exists = ::GetFileAttributesW(argv[i]) != INVALID_FILE_ATTRIBUTES;
        const UINT icons = exists ? ::ExtractIconExW(argv[i], -1, nullptr, nullptr, 0) : 0;
        std::wprintf(L"%ls\t%d\t%u\n", argv[i], exists ? 1 : 0, icons);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Checked before the argument count, so --icons accepts any number of paths, including none.
    if (argc >= 2 && std::wstring(argv[1]) == L"--icons")
        return PrintIcons(argc, argv);
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: make_shortcuts <list file> | --icons <path>...\n");
        return 2;
    }
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    // Opened in binary mode so the UTF-8 bytes pass through unchanged; a CR before each LF is
    // removed by hand below.
    std::ifstream list(argv[1], std::ios::binary);
    if (!list) {
        std::fwprintf(stderr, L"cannot read %ls\n", argv[1]);
        return 1;
    }
    int written = 0;
    int failed = 0;
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line with no tab is skipped silently and counts neither as written nor as failed.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::wstring linkPath = FromUtf8(line.substr(0, tab));
        if (WriteLink(linkPath, FromUtf8(line.substr(tab + 1))))
            ++written;
        else {
            ++failed;
            std::fwprintf(stderr, L"cannot write %ls\n", linkPath.c_str());
        }
    }
    ::CoUninitialize();
    std::wprintf(L"%d links written\n", written);
    // A single failed link makes the exit code 1, even when the others were written.
    return failed == 0 ? 0 : 1;
}
