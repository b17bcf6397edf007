// Times the INI layer on a shortcut list of many entries (not a test). Run it by hand:
//   ini_benchmark [entries]
// (100000 by default). It writes a config.txt with sections "Link" and
// "LinkIsShowingToolTip" of that many entries under the temporary folder, reads it the
// way a group reads its list (every key of the section, then each entry by its key),
// and saves the list again the way a group saves it.

#include "forms/IniFile.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now;
}

void Report(const char* what, double seconds)
{
    std::printf("%-40s %9.3f s\n", what, seconds);
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const int entries = argc > 1 ? std::max(1, _wtoi(argv[1])) : 100000;
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path folder =
        std::filesystem::path(temp) / (L"ini-benchmark-" + std::to_wstring(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::wstring path = (folder / L"config.txt").wstring();
    {
        std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
        out << "[Link]\r\nCount=" << entries << "\r\n";
        for (int i = 0; i < entries; ++i) {
            out << i << "=Item " << i << ".lnk\r\n";
        }
        out << "[LinkIsShowingToolTip]\r\n";
        for (int i = 0; i < entries; ++i) {
            out << i << "=1\r\n";
        }
    }
    std::printf("%d entries, %llu bytes\n", entries,
                static_cast<unsigned long long>(std::filesystem::file_size(folder / L"config.txt")));

    LARGE_INTEGER start = Now();
    std::size_t found = 0;
    {
        const Forms::IniFile ini(path);
        const LARGE_INTEGER parsed = Now();
        Report("open and parse", Seconds(start, parsed));
        const auto keys = ini.ReadSection(L"Link");
        const LARGE_INTEGER listed = Now();
        Report("list the keys of a section", Seconds(parsed, listed));
        for (int i = 0; i < entries; ++i) {
            const std::wstring key = std::to_wstring(i);
            if (!ini.ReadString(L"Link", key, L"").empty() &&
                ini.ReadBool(L"LinkIsShowingToolTip", key, false)) {
                ++found;
            }
        }
        Report("read every entry by its key", Seconds(listed, Now()));
        if (keys.size() != static_cast<std::size_t>(entries) + 1 ||
            found != static_cast<std::size_t>(entries)) {
            std::printf("unexpected: %zu keys, %zu entries found\n", keys.size(), found);
        }
    }
    Report("whole read", Seconds(start, Now()));

    start = Now();
    {
        Forms::IniFile ini(path);
        ini.EraseSection(L"Link");
        ini.WriteInteger(L"Link", L"Count", entries);
        for (int i = 0; i < entries; ++i) {
            ini.WriteString(L"Link", std::to_wstring(i), L"Item " + std::to_wstring(i) + L".lnk");
        }
        ini.EraseSection(L"LinkIsShowingToolTip");
        for (int i = 0; i < entries; ++i) {
            ini.WriteBool(L"LinkIsShowingToolTip", std::to_wstring(i), true);
        }
        const LARGE_INTEGER written = Now();
        Report("write every entry", Seconds(start, written));
        if (!ini.Commit()) {
            std::printf("the commit failed\n");
        }
        Report("commit", Seconds(written, Now()));
    }
    Report("whole save", Seconds(start, Now()));
    std::filesystem::remove_all(folder);
    return 0;
}
