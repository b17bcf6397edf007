#pragma once
// Reads what the panel shows of shortcuts: icons as pixels (the arrow overlay already on
// them) and display names. Made to run off the window's thread: it needs only a thread
// that has called CoInitializeEx(COINIT_APARTMENTTHREADED), and it touches no window.
// One reader belongs to one thread. It remembers every icon it has read, so shortcuts that
// share an icon file and index (or a file type) cost one extraction per size between them.

#include "forms/PixelImage.h"
#include "model/ShortcutLook.h"
#include "toolkit/Handles.h"

#include <windows.h>

#include <boost/function.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class ShortcutReader
{
public:
    // Where an icon lives: a file and an index into its icons (negative: a resource ID).
    struct IconLocation
    {
        std::wstring File;
        int Index = 0;
    };
    // What the reader asks the shell. Every member may throw; an empty one means the real
    // shell. Paths are the .lnk file's unless named otherwise. An icon asked for at `size`
    // pixels may come at another size (the reader scales it); null means there is none.
    struct Shell
    {
        // The link's own icon location as saved in it (environment strings not yet
        // expanded); nothing when it names no file.
        boost::function<std::optional<IconLocation>(const std::wstring& link)> IconLocation;
        // The link's target file or folder; empty when it has none.
        boost::function<std::wstring(const std::wstring& link)> TargetPath;
        // Icon `index` of a file (negative: a resource ID) as the file's own image best
        // drawn at `size`: that size, else the nearest larger, else its largest.
        boost::function<Orvel::Common::UniqueIcon(const std::wstring& file, int index, int size)> Extract;
        // The shell's icon for a file type (an extension such as ".txt", possibly empty)
        // or, with folder set, for a folder.
        boost::function<Orvel::Common::UniqueIcon(const std::wstring& extension, bool folder, int size)>
            TypeIcon;
        // The shell's own icon of the .lnk file, arrow included.
        boost::function<Orvel::Common::UniqueIcon(const std::wstring& link, int size)> LinkIcon;
        // The display name of the target's ID list; empty without one.
        boost::function<std::wstring(const std::wstring& link)> TargetName;
        // The shortcut arrow drawn over icons.
        boost::function<Orvel::Common::UniqueIcon(int size)> Overlay;
    };

    explicit ShortcutReader(Shell shell = Shell());
    ~ShortcutReader();
    ShortcutReader(const ShortcutReader&) = delete;
    ShortcutReader& operator=(const ShortcutReader&) = delete;

    // Everything the request asks for, the icons exactly LargeSize and SmallSize pixels
    // wide (a size out of range is replaced by its default, logged). Never throws: a
    // shortcut that cannot be read gives Failed with the stand-in icons at those sizes and
    // its file name, logged once per path.
    ShortcutLook Read(const LookRequest& request);
    // The display name alone: the target's name cut at its last dot, else the file name
    // without ".lnk". Never empty for a path that has a file name.
    std::wstring ReadName(const std::wstring& path);

    // What is wrong with a .lnk file that the shell must not be given; empty when it is
    // sound or cannot be opened at all (the shell reports a missing file its own way).
    static std::string Damage(const std::wstring& path);

    // The stand-in of a shortcut that cannot be read: the system's program icon, as near
    // to `size` pixels as the system has it. Null only when the system has none.
    static Orvel::Common::UniqueIcon StandInIcon(int size);

private:
    using Image = std::shared_ptr<const Forms::PixelImage>;
    // One picture at every size asked for so far, each made once.
    struct Sized
    {
        std::map<int, Image> BySize;
        // The first size asked gave nothing: the source has no icon and is not asked again.
        bool None = false;
    };
    struct Source
    {
        Image Large;
        Image Small;
        std::wstring File; // empty unless the icons came from a file's own icons
        std::uint64_t FileWrite = 0;
    };
    struct LocationEntry
    {
        Sized Icons;
        std::uint64_t FileWrite = 0;
    };
    using Fetch = boost::function<Orvel::Common::UniqueIcon(int size)>;

    Source ReadIcons(const std::wstring& path, const LookRequest& request);
    // The source's images for the request's sizes into `source`; false when it has none.
    bool Take(Sized& images, const Fetch& fetch, bool overlay, const LookRequest& request, Source& source);
    // The picture at `size`, fetched and made on first use; null when there is none.
    Image At(Sized& images, int size, const Fetch& fetch, bool overlay);
    LocationEntry& Location(const IconLocation& location);
    std::wstring NameOf(const std::wstring& path);
    // The icon as size x size pixels: drawn at its own size and shrunk when larger, so
    // that a 48-pixel image read for 40 pixels stays sharp; with the arrow when asked.
    Image Convert(HICON icon, int size, bool overlay);
    void NoteFailure(const std::wstring& path, const std::wstring& detail);

    // The real shell's answers; the link is loaded once per path and kept until the next.
    std::optional<IconLocation> ShellIconLocation(const std::wstring& link);
    std::wstring ShellTargetPath(const std::wstring& link);
    std::wstring ShellTargetName(const std::wstring& link);
    struct LoadedLink;
    LoadedLink& Load(const std::wstring& link);

    Shell mShell;
    std::unique_ptr<LoadedLink> mLink;
    // Keys are lower case: "file|index" for locations, the extension or "<folder>" for types.
    std::map<std::wstring, LocationEntry> mLocations;
    std::map<std::wstring, Sized> mTypes;
    Sized mStandIn;
    Sized mOverlay;
    std::set<std::wstring> mLoggedFailures;
    std::set<int> mLoggedSizes; // wrong icon sizes asked for, logged once each
};
