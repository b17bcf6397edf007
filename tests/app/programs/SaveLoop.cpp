// Saves the settings file and the group list over and over through the program's own INI
// layer, for the test that ends it hard in the middle of a save (kill_during_save.py).
// Each file takes turns between two complete contents, a small one (~500 bytes) and a
// large one (~2 MB).
//
//   app_save_loop contents <folder>
//       Writes the four complete contents as settings-small.ini, settings-large.ini,
//       list-small.txt and list-large.txt into <folder>, the way the loop saves them.
//   app_save_loop loop <dataFolder> <first>
//       Clears stale temporary files as the program does at start and prints
//       "cleaned <n>", then waits for one line on its input. Then saves for ever: save k
//       (counting from <first>) writes Settings.ini when k is even, else Data\groups.txt,
//       in the small content when (k / 2) is even, else the large one, and prints
//       "saved <count of saves done>". A failed save prints "error <k>" and ends with 2.
//   app_save_loop terminate <delayMs> <dataFolder> <first> [aim]
//       Runs "loop" as a child that shares this program's input and forwards its lines.
//       Once the child has saved once (with "aim": once a temporary file of a save shows
//       up, so that the kill lands in or right after the write), waits <delayMs>, ends it
//       with TerminateProcess, forwards what is left and prints "terminated".
//   app_save_loop cleanup <dataFolder>
//       Clears stale temporary files and prints "cleaned <n>".
//   app_save_loop wait
//       Does nothing until its input ends: it keeps Wine's server and desktop up between
//       the short runs of the test, which then start much faster.

#include "app/Startup.h"
#include "forms/IniFile.h"
#include "toolkit/Paths.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Section
{
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> entries;
};
using Content = std::vector<Section>;

enum class Kind
{
    Settings,
    List
};

// A long value made of a repeated pattern that differs per key, so that a file cut short
// or spliced from two versions cannot look complete.
std::wstring Filler(int seed, std::size_t length)
{
    static const wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text += kAlphabet[(static_cast<std::size_t>(seed) * 7 + i * 13) % 36];
    return text;
}

// Few keys with long values: the INI layer looks keys up one by one, and a large file of
// short keys would measure that instead of the save.
constexpr int kLargeKeys = 512;
constexpr std::size_t kLargeValue = 4000;

Content MakeContent(Kind kind, bool large)
{
    Content content;
    if (kind == Kind::Settings) {
        content.push_back({L"MainForm",
                           {{L"WindowPos", large ? L"3000020" : L"1000010"},
                            {L"WindowSize", large ? L"124000740" : L"64000480"},
                            {L"IsDrawingReflectionEnabled", large ? L"1" : L"0"},
                            {L"IsAutoStartEnabled", L"1"},
                            {L"LastBackgroundImageIndex", large ? L"7" : L"3"}}});
        content.push_back({L"StartButtonForm", {{L"StartButtonPos", large ? L"30000200" : L"20000100"}}});
        content.push_back({L"EdgeForm", {{L"VisbleHeight", large ? L"9" : L"5"}}});
        content.push_back({L"App", {{L"FirstRunDate", L"40544"}}});
        Section history{L"History", {}};
        const int keys = large ? kLargeKeys : 4;
        for (int i = 0; i < keys; ++i)
            history.entries.push_back({L"Entry" + std::to_wstring(i), Filler(i, large ? kLargeValue : 48)});
        content.push_back(std::move(history));
    } else {
        Section group{L"Group", {}};
        const int keys = large ? kLargeKeys : 8;
        group.entries.push_back({L"Count", std::to_wstring(keys)});
        for (int i = 0; i < keys; ++i)
            group.entries.push_back({std::to_wstring(i), L"2011051714" + std::to_wstring(1000000 + i) + L" " +
                                                             Filler(1000 + i, large ? kLargeValue : 36)});
        content.push_back(std::move(group));
    }
    return content;
}

// Every section either content of the file uses: each save erases them all first, so the
// file holds exactly the new content whatever it held before.
std::vector<std::wstring> AllSections(Kind kind)
{
    if (kind == Kind::Settings)
        return {L"MainForm", L"StartButtonForm", L"EdgeForm", L"App", L"History"};
    return {L"Group"};
}

bool Save(const std::wstring& path, Kind kind, bool large)
{
    Forms::IniFile ini(path);
    for (const std::wstring& section : AllSections(kind))
        ini.EraseSection(section);
    for (const Section& section : MakeContent(kind, large))
        for (const auto& [key, value] : section.entries)
            ini.WriteString(section.name, key, value);
    return ini.Commit();
}

std::wstring SettingsPath(const std::wstring& dataFolder)
{
    return Orvel::Common::JoinPath(dataFolder, L"Settings.ini");
}

std::wstring ListPath(const std::wstring& dataFolder)
{
    return Orvel::Common::JoinPath(Orvel::Common::JoinPath(dataFolder, L"Data"), L"groups.txt");
}

void Print(const std::string& line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

bool ReadLine(HANDLE input, std::string& line)
{
    line.clear();
    char c = 0;
    DWORD read = 0;
    while (ReadFile(input, &c, 1, &read, nullptr) && read == 1) {
        if (c == '\n')
            return true;
        line += c;
    }
    return false;
}

int Contents(const std::wstring& folder)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    const bool ok = Save(Orvel::Common::JoinPath(folder, L"settings-small.ini"), Kind::Settings, false) &&
                    Save(Orvel::Common::JoinPath(folder, L"settings-large.ini"), Kind::Settings, true) &&
                    Save(Orvel::Common::JoinPath(folder, L"list-small.txt"), Kind::List, false) &&
                    Save(Orvel::Common::JoinPath(folder, L"list-large.txt"), Kind::List, true);
    return ok ? 0 : 2;
}

int Cleanup(const std::wstring& dataFolder)
{
    Print("cleaned " + std::to_string(Startup::RemoveStaleTempFiles(dataFolder)));
    return 0;
}

int Loop(const std::wstring& dataFolder, long long first)
{
    Cleanup(dataFolder);
    std::string go;
    if (!ReadLine(GetStdHandle(STD_INPUT_HANDLE), go))
        return 1;
    const std::wstring settings = SettingsPath(dataFolder);
    const std::wstring list = ListPath(dataFolder);
    CreateDirectoryW(Orvel::Common::JoinPath(dataFolder, L"Data").c_str(), nullptr);
    for (long long done = 0;; ++done) {
        const long long k = first + done;
        const bool large = (k / 2) % 2 != 0;
        if (!(k % 2 == 0 ? Save(settings, Kind::Settings, large) : Save(list, Kind::List, large))) {
            Print("error " + std::to_string(k));
            return 2;
        }
        Print("saved " + std::to_string(done + 1));
    }
}

// Waits (at most 30 s) until a temporary file of a save exists.
void WaitForTempFile(const std::wstring& dataFolder)
{
    const std::wstring temps[] = {Forms::IniFile::TempPathFor(SettingsPath(dataFolder)),
                                  Forms::IniFile::TempPathFor(ListPath(dataFolder))};
    const ULONGLONG end = GetTickCount64() + 30000;
    while (GetTickCount64() < end) {
        for (const std::wstring& temp : temps)
            if (GetFileAttributesW(temp.c_str()) != INVALID_FILE_ATTRIBUTES)
                return;
        SwitchToThread();
    }
}

int Terminate(const std::wstring& delayMs, const std::wstring& dataFolder, const std::wstring& first,
              bool aim)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16))
        return 3;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE), GetCurrentProcess(), &input, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" loop \"" + dataFolder + L"\" " + first;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child))
        return 3;
    // Only the child may hold the write end, or the pipe never reports its end.
    CloseHandle(writeEnd);
    CloseHandle(input);

    // The child's first line ("cleaned <n>") must reach the driver, which answers it.
    std::string line;
    bool savedOnce = false;
    if (ReadLine(readEnd, line))
        Print(line);
    if (aim) {
        // The pipe holds the child's lines meanwhile; they are forwarded after the kill.
        WaitForTempFile(dataFolder);
        savedOnce = true;
    }
    while (!savedOnce && ReadLine(readEnd, line)) {
        Print(line);
        savedOnce = line.rfind("saved ", 0) == 0;
    }
    if (savedOnce) {
        Sleep(static_cast<DWORD>(std::wcstoul(delayMs.c_str(), nullptr, 10)));
        TerminateProcess(child.hProcess, 9);
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    while (ReadLine(readEnd, line))
        Print(line);
    Print(savedOnce ? "terminated" : "ended before saving");
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(readEnd);
    return savedOnce ? 0 : 4;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == L"contents")
        return Contents(args[1]);
    if (args.size() == 2 && args[0] == L"cleanup")
        return Cleanup(args[1]);
    if (args.size() == 3 && args[0] == L"loop")
        return Loop(args[1], std::wcstoll(args[2].c_str(), nullptr, 10));
    if ((args.size() == 4 || (args.size() == 5 && args[4] == L"aim")) && args[0] == L"terminate")
        return Terminate(args[1], args[2], args[3], args.size() == 5);
    if (args.size() == 1 && args[0] == L"wait") {
        Print("waiting");
        std::string line;
        while (ReadLine(GetStdHandle(STD_INPUT_HANDLE), line)) {
        }
        return 0;
    }
    std::fputs("usage: app_save_loop contents <folder> | cleanup <dataFolder> | loop <dataFolder> <first> | "
               "terminate <delayMs> <dataFolder> <first> [aim] | wait\n",
               stderr);
    return 1;
}
