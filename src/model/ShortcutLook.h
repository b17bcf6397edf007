#pragma once
// What the panel shows of a shortcut besides its place: its icons and its display name.
// Read off the window's thread (by the icon loader) or taken from the icon cache, then
// handed to the item; painting only ever reads the result.

#include "forms/PixelImage.h"

#include <cstdint>
#include <memory>
#include <string>

// What identifies one version of a .lnk file without opening it: a cached look is only
// trusted while the file's size and last-write time are unchanged.
struct ShortcutStamp
{
    std::uint64_t Size = 0;
    std::uint64_t LastWrite = 0; // FILETIME ticks
    bool operator==(const ShortcutStamp& other) const
    {
        return Size == other.Size && LastWrite == other.LastWrite;
    }
    bool operator!=(const ShortcutStamp& other) const { return !(*this == other); }
};

// What is wanted of one shortcut.
struct LookRequest
{
    std::wstring Path;  // the .lnk file
    bool Large = true;  // the large icon (32 pixels at 100 % scaling)
    bool Small = false; // the small icon (16 pixels at 100 % scaling)
    bool Name = false;  // the display name (only where a caption shows it)
    // The edge lengths in pixels the panel draws at its display's scaling (48 and 24 at
    // 150 %).
    int LargeSize = 32;
    int SmallSize = 16;
};

struct ShortcutLook
{
    // Shared between every shortcut with the same icon; null when not asked for.
    std::shared_ptr<const Forms::PixelImage> Large;
    std::shared_ptr<const Forms::PixelImage> Small;
    // Empty when not asked for; else the target's display name or the file name.
    std::wstring Name;
    // The shortcut could not be read (damaged, or the shell failed): the icons are the
    // stand-in and the name is the file name.
    bool Failed = false;
    // The file the icon came from and its last-write time; a cached look is stale once
    // that file changes. Empty for stand-ins and type icons.
    std::wstring IconSource;
    std::uint64_t IconSourceWrite = 0;
    ShortcutStamp Stamp;
    // Answered from the icon cache rather than read; not kept in the cache itself.
    bool FromCache = false;
};
