#pragma once
// Reads what the panel shows of shortcuts: icons as pixels (the arrow overlay already on
// them) and display names. Made to run off the window's thread: it needs only a thread
// that has called CoInitializeEx(COINIT_APARTMENTTHREADED), and it touches no window.
// One reader belongs to one thread. It remembers every icon it has read, so shortcuts that
// share an icon file and index (or a file type) cost one extraction between them.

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
    // A 32- and a 16-pixel icon, either may be missing.
    struct IconPair
    {
        Orvel::Common::UniqueIcon Large;
        Orvel::Common::UniqueIcon Small;
        bool Any() const { return Large || Small; }
    };

    // What the reader asks the shell. Every member may throw; an empty one means the real
    // shell. Paths are the .lnk file's unless named otherwise.
    struct Shell
    {
        // The link's own icon location as saved in it (environment strings not yet
        // expanded); nothing when it names no file.
        boost::function<std::optional<IconLocation>(const std::wstring& link)> IconLocation;
        // The link's target file or folder; empty when it has none.
        boost::function<std::wstring(const std::wstring& link)> TargetPath;
        // ExtractIconExW on a file: both sizes in one call; none when the file has no icon.
        boost::function<IconPair(const std::wstring& file, int index)> Extract;
        // The shell's icon for a file type (an extension such as ".txt", possibly empty)
        // or, with folder set, for a folder.
        boost::function<IconPair(const std::wstring& extension, bool folder)> TypeIcon;
        // The shell's own icon of the .lnk file, arrow included.
        boost::function<IconPair(const std::wstring& link)> LinkIcon;
        // The display name of the target's ID list; empty without one.
        boost::function<std::wstring(const std::wstring& link)> TargetName;
        // The shortcut arrow drawn over icons, at both sizes.
        boost::function<IconPair()> Overlay;
    };

    explicit ShortcutReader(Shell shell = Shell());
    ~ShortcutReader();
    ShortcutReader(const ShortcutReader&) = delete;
    ShortcutReader& operator=(const ShortcutReader&) = delete;

    // Everything the request asks for. Never throws: a shortcut that cannot be read gives
    // Failed with the stand-in icons and its file name, logged once per path.
    ShortcutLook Read(const LookRequest& request);
    // The display name alone: the target's name cut at its last dot, else the file name
    // without ".lnk". Never empty for a path that has a file name.
    std::wstring ReadName(const std::wstring& path);

    // What is wrong with a .lnk file that the shell must not be given; empty when it is
    // sound or cannot be opened at all (the shell reports a missing file its own way).
    static std::string Damage(const std::wstring& path);

    // Pixel sizes of the large and the small icon.
    static int LargeSize();
    static int SmallSize();

private:
    struct Images
    {
        std::shared_ptr<const Forms::PixelImage> Large;
        std::shared_ptr<const Forms::PixelImage> Small;
        bool Any() const { return Large || Small; }
    };
    struct Source
    {
        Images Icons;
        std::wstring File; // empty unless the icons came from a file's own icons
        std::uint64_t FileWrite = 0;
    };

    struct LocationEntry
    {
        Images Icons;
        std::uint64_t FileWrite = 0;
    };

    Source ReadIcons(const std::wstring& path);
    const LocationEntry& FromLocation(const IconLocation& location);
    const Images& FromType(const std::wstring& target);
    std::wstring NameOf(const std::wstring& path);
    Images Convert(const IconPair& icons, bool overlay);
    const Images& StandIn();
    const Images& OverlayImages();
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
    std::map<std::wstring, Images> mTypes;
    std::optional<Images> mStandIn;
    std::optional<Images> mOverlay;
    std::set<std::wstring> mLoggedFailures;
};
