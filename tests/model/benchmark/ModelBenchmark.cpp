// Builds a model folder of 100 groups x 100 shortcuts under the temporary folder, then
// times a full load (the model root's SetFolder and Load), the best of five more, and the reading of both icons
// and the display name of every shortcut by one ShortcutReader, and the save and load
// of an icon cache file for as many shortcuts with 90 distinct icons. Run it by hand:
//   model_benchmark [groups [shortcuts per group]] [--keep] [--load-only] [--no-lists]
// (100 and 100 by default; --keep leaves the folder in place; --load-only times the loads
// and skips the icons, which cost the shell's time rather than the model's; --no-lists
// writes no config.txt, so that the first load finds each group's shortcuts by a scan).

#include "model/IconCache.h"
#include "model/ShellUtil.h"
#include "model/ShortcutReader.h"
#include "model/TilebayModel.h"
#include "toolkit/Paths.h"

#include <ole2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int kGroups = 100;
int kLinksPerGroup = 100;
// Leaves every group without config.txt, so that loading finds the shortcuts by a scan.
bool kNoLists = false;

// Each phase is reported as soon as it ends, so a slow one shows where the time goes.
void Report(const char* what, double seconds)
{
    std::printf("%-34s %9.3f s\n", what, seconds);
    std::fflush(stdout);
}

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

void WriteText(const std::wstring& path, const std::string& text)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << text;
}

// The model folder: a few template shortcuts (a text file, a folder, a program, a missing
// target) copied under distinct names into every group, with their lists and settings.
bool BuildModelFolder(const std::wstring& root, const std::wstring& data)
{
    using Orvel::Common::EnsureFolderExists;
    using Orvel::Common::JoinPath;
    const std::wstring targets = JoinPath(root, L"targets");
    EnsureFolderExists(JoinPath(targets, L"folder"));
    WriteText(JoinPath(targets, L"notes.txt"), "notes");
    WriteText(JoinPath(targets, L"gone.txt"), "gone");
    wchar_t system[MAX_PATH + 1] = {};
    ::GetSystemDirectoryW(system, MAX_PATH + 1);

    const std::wstring templates = JoinPath(root, L"templates");
    EnsureFolderExists(templates);
    const std::vector<std::pair<std::wstring, std::wstring>> kinds = {
        {L"Notes.lnk", JoinPath(targets, L"notes.txt")},
        {L"Folder.lnk", JoinPath(targets, L"folder")},
        {L"Notepad.lnk", JoinPath(system, L"notepad.exe")},
        {L"Gone.lnk", JoinPath(targets, L"gone.txt")},
    };
    for (const auto& [name, target] : kinds) {
        if (FAILED(CreateLinkFromPath(JoinPath(templates, name), target))) {
            std::fwprintf(stderr, L"cannot create a shortcut to %ls\n", target.c_str());
            return false;
        }
    }
    ::DeleteFileW(JoinPath(targets, L"gone.txt").c_str());
    std::vector<std::string> templateBytes;
    for (const auto& kind : kinds) {
        std::ifstream in(std::filesystem::path(JoinPath(templates, kind.first)), std::ios::binary);
        templateBytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string groups = "[Group]\r\nCount=" + std::to_string(kGroups) + "\r\n";
    for (int g = 0; g < kGroups; ++g) {
        const std::string groupName = "group" + std::to_string(g);
        const std::wstring folder = JoinPath(data, std::wstring(groupName.begin(), groupName.end()));
        EnsureFolderExists(folder);
        groups += std::to_string(g) + "=" + groupName + "\r\n";
        std::string config = "[Link]\r\nCount=" + std::to_string(kLinksPerGroup) + "\r\n";
        std::string tips = "[LinkIsShowingToolTip]\r\n";
        for (int i = 0; i < kLinksPerGroup; ++i) {
            const std::string name = "item" + std::to_string(i) + ".lnk";
            const std::wstring wide(name.begin(), name.end());
            // The template's bytes are written rather than copied: a file copy costs
            // tens of milliseconds under some hosts and would dominate large builds.
            WriteText(JoinPath(folder, wide), templateBytes[static_cast<std::size_t>(i) % kinds.size()]);
            config += std::to_string(i) + "=" + name + "\r\n";
            tips += std::to_string(i) + "=1\r\n";
        }
        if (!kNoLists) {
            WriteText(JoinPath(folder, L"config.txt"), config + tips);
        }
        WriteText(JoinPath(folder, L"settings.txt"),
                  "[Rect]\r\nX=" + std::to_string(8 * g) +
                      "\r\nY=16\r\nColumn=10\r\n[IconStyle]\r\nIsLarge=1\r\n"
                      "IsTitleVisible=1\r\n[Background]\r\nIndex=" +
                      std::to_string(g % 7) + "\r\n");
    }
    WriteText(JoinPath(data, L"groups.txt"), groups);
    return true;
}

// Times the icon cache of one look per shortcut of the folder: 90 distinct icons of each
// size shared among them, as a large panel has. Returns false when the file cannot be
// written or read back whole.
bool BenchmarkIconCache(const std::wstring& root, std::size_t shortcuts)
{
    constexpr int kDistinctIcons = 90;
    std::vector<std::shared_ptr<const Forms::PixelImage>> large;
    std::vector<std::shared_ptr<const Forms::PixelImage>> small;
    for (int i = 0; i < kDistinctIcons; ++i) {
        for (int size : {32, 16}) {
            auto image = std::make_shared<Forms::PixelImage>();
            image->Width = image->Height = size;
            image->Pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
            for (std::size_t p = 0; p < image->Pixels.size(); ++p) {
                // Icon-like: a few colours in runs, with transparent corners.
                image->Pixels[p] =
                    (p % 7 == 0) ? 0 : 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u + p / 5);
            }
            (size == 32 ? large : small).push_back(image);
        }
    }
    std::vector<std::wstring> paths;
    IconCache cache;
    for (std::size_t n = 0; n < shortcuts; ++n) {
        ShortcutLook look;
        look.Large = large[n % kDistinctIcons];
        look.Small = small[n % kDistinctIcons];
        look.Name = L"Shortcut number " + std::to_wstring(n);
        look.IconSource =
            L"C:\\Program Files\\Vendor " + std::to_wstring(n % kDistinctIcons) + L"\\program.exe";
        look.IconSourceWrite = 133000000000000000ull + n % kDistinctIcons;
        look.Stamp = ShortcutStamp{1000 + n % 300, 133500000000000000ull + n};
        paths.push_back(Orvel::Common::JoinPath(root, L"Data\\group" + std::to_wstring(n / 100) + L"\\item" +
                                                          std::to_wstring(n % 100) + L".lnk"));
        cache.Store(paths.back(), look);
    }
    const std::wstring file = Orvel::Common::JoinPath(root, L"cache\\IconCache.bin");
    const LARGE_INTEGER saveStart = Now();
    if (!cache.Save(file)) {
        std::fprintf(stderr, "the icon cache cannot be saved\n");
        return false;
    }
    const double saveSeconds = Seconds(saveStart, Now());
    Report("icon cache save:", saveSeconds);

    IconCache loaded;
    const LARGE_INTEGER loadStart = Now();
    const bool read = loaded.Load(file);
    const double loadSeconds = Seconds(loadStart, Now());
    Report("icon cache load:", loadSeconds);
    std::size_t found = 0;
    const LARGE_INTEGER findStart = Now();
    for (std::size_t n = 0; n < paths.size(); ++n) {
        found += loaded.Find(paths[n], ShortcutStamp{1000 + n % 300, 133500000000000000ull + n}) ? 1 : 0;
    }
    Report("icon cache look-ups, all items:", Seconds(findStart, Now()));

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data);
    std::printf("icon cache: %zu shortcuts, %zu distinct images, %lu bytes; save %.1f ms, load %.1f ms\n",
                shortcuts, loaded.ImageCount(), static_cast<unsigned long>(data.nFileSizeLow),
                1000.0 * saveSeconds, 1000.0 * loadSeconds);
    return read && found == shortcuts;
}

} // namespace

int main(int argc, char** argv)
{
    bool keep = false;
    bool loadOnly = false;
    int counts = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else if (std::strcmp(argv[i], "--no-lists") == 0) {
            kNoLists = true;
        } else if (std::strcmp(argv[i], "--load-only") == 0) {
            loadOnly = true;
        } else if (counts++ == 0) {
            kGroups = std::max(1, std::atoi(argv[i]));
        } else {
            kLinksPerGroup = std::max(1, std::atoi(argv[i]));
        }
    }
    if (FAILED(::OleInitialize(nullptr))) {
        std::fprintf(stderr, "OLE cannot be initialised\n");
        return 1;
    }
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring root =
        std::wstring(temp) + L"pellora-model-benchmark-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring data = Orvel::Common::JoinPath(root, L"Data");

    const LARGE_INTEGER buildStart = Now();
    if (!BuildModelFolder(root, data)) {
        return 1;
    }
    const LARGE_INTEGER buildEnd = Now();
    Report("build of the folder:", Seconds(buildStart, buildEnd));

    std::size_t items = 0;
    double loadSeconds = 0;
    double largeSeconds = 0;
    double smallSeconds = 0;
    double secondLoadSeconds = 0;
    std::size_t withLarge = 0;
    std::size_t withSmall = 0;
    std::size_t withName = 0;
    {
        TilebayModel model;
        model.mInitDataFolder = Orvel::Common::JoinPath(root, L"no InitData");
        const LARGE_INTEGER loadStart = Now();
        model.SetFolder(data);
        model.Load();
        const LARGE_INTEGER loadEnd = Now();
        loadSeconds = Seconds(loadStart, loadEnd);
        Report("load (SetFolder + Load):", loadSeconds);

        for (const auto& group : model.mGroups) {
            items += group->mLinks.size();
        }
        // One reader for the whole run, as the loader's worker keeps one.
        ShortcutReader reader;
        for (const auto& group : model.mGroups) {
            for (const auto& item : group->mLinks) {
                if (loadOnly) {
                    break;
                }
                const ShortcutLook look = reader.Read(LookRequest{item->GetPath(), true, false, true});
                withLarge += look.Large ? 1 : 0;
                withName += look.Name.empty() ? 0 : 1;
            }
        }
        const LARGE_INTEGER largeEnd = Now();
        largeSeconds = Seconds(loadEnd, largeEnd);
        Report("large icons + names, all items:", largeSeconds);
        for (const auto& group : model.mGroups) {
            for (const auto& item : group->mLinks) {
                if (loadOnly) {
                    break;
                }
                withSmall += reader.Read(LookRequest{item->GetPath(), false, true, false}).Small ? 1 : 0;
            }
        }
        smallSeconds = Seconds(largeEnd, Now());
        Report("small icons, all items:", smallSeconds);

        // Read() per shortcut, first and repeated icon location: each group gets a new
        // reader, so its first shortcut of each kind pays for the extraction (and the
        // conversion to pixels with the arrow) and the others find it read.
        const std::size_t kinds = 4;
        std::vector<double> firstSeconds(kinds, 0.0);
        std::vector<double> repeatSeconds(kinds, 0.0);
        std::vector<std::size_t> repeats(kinds, 0);
        for (const auto& group : model.mGroups) {
            if (loadOnly) {
                break;
            }
            ShortcutReader fresh;
            for (std::size_t i = 0; i < group->mLinks.size(); ++i) {
                const LARGE_INTEGER start = Now();
                fresh.Read(LookRequest{group->mLinks[i]->GetPath(), true, true, false});
                const double seconds = Seconds(start, Now());
                if (i < kinds) {
                    firstSeconds[i] += seconds;
                } else {
                    repeatSeconds[i % kinds] += seconds;
                    ++repeats[i % kinds];
                }
            }
        }
        const char* kindNames[] = {"text file", "folder", "program", "missing target"};
        for (std::size_t k = 0; !loadOnly && k < kinds; ++k) {
            std::printf("Read (both icons), %-14s first %7.3f ms, repeated %7.3f ms\n", kindNames[k],
                        1000.0 * firstSeconds[k] / static_cast<double>(model.mGroups.size()),
                        repeats[k] != 0 ? 1000.0 * repeatSeconds[k] / static_cast<double>(repeats[k]) : 0.0);
        }

        // A single load varies much with the host's other work: the best of five more
        // loads tells what the code costs.
        secondLoadSeconds = 1e9;
        for (int repeat = 0; repeat < 5; ++repeat) {
            TilebayModel again;
            again.mInitDataFolder = model.mInitDataFolder;
            const LARGE_INTEGER secondStart = Now();
            again.SetFolder(data);
            again.Load();
            secondLoadSeconds = std::min(secondLoadSeconds, Seconds(secondStart, Now()));
        }
        Report("best of five more loads:", secondLoadSeconds);
    }
    const bool cacheRead = BenchmarkIconCache(root, items);

    std::printf("summary: %d groups x %d shortcuts, %zu shortcuts loaded\n", kGroups, kLinksPerGroup, items);
    std::printf("load: %.1f ms, best of five more: %.1f ms\n", 1000.0 * loadSeconds,
                1000.0 * secondLoadSeconds);
    std::printf("large icons + names, all items: %8.3f s (%.3f ms each; %zu icons, %zu names)\n",
                largeSeconds, items != 0 ? 1000.0 * largeSeconds / static_cast<double>(items) : 0.0,
                withLarge, withName);
    std::printf("small icons, all items:         %8.3f s (%.3f ms each; %zu icons)\n", smallSeconds,
                items != 0 ? 1000.0 * smallSeconds / static_cast<double>(items) : 0.0, withSmall);

    if (!keep) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ::OleUninitialize();
    return items == static_cast<std::size_t>(kGroups) * kLinksPerGroup && cacheRead ? 0 : 2;
}
