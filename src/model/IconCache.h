#pragma once
// The icon cache file: what was last read of each shortcut (its icons, its name), so that
// a start shows the panel without asking the shell again for shortcuts that did not
// change. Each distinct image is kept once and shared by every shortcut that shows it
// (a panel of thousands of shortcuts has some tens of distinct icons).
//
// A shortcut keeps its images at several sizes (square, 8 to 256 pixels), so that a panel
// moved to a display of another scaling, or started on one, finds its icons ready: at most
// kMaxSizesPerEntry per shortcut, the sizes asked for longest ago giving way first.
//
// The file is a header (magic, version, lengths, CRC-32 of the stored body) followed by
// the body compressed with zlib. A file that is damaged in any way, or of another version,
// is ignored as a whole: the cache starts empty and is written again by the next save.
// Used by one thread.

#include "model/IconSizes.h"
#include "model/ShortcutLook.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class IconCache
{
public:
    // A file larger than this is refused before it is read.
    static constexpr std::uint64_t kMaxFileBytes = 64ull * 1024 * 1024;
    // The longest path, name or icon source an entry may hold (the longest Windows path).
    static constexpr std::size_t kMaxTextChars = 32767;
    // Images are square icons of kMinImageSize to kMaxImageSize pixels; a look with any
    // other is not kept.
    static constexpr int kMinImageSize = IconSizes::kMin;
    static constexpr int kMaxImageSize = IconSizes::kMax;
    // Two sizes (large and small) at two scalings: a laptop and its docked display.
    static constexpr std::size_t kMaxSizesPerEntry = 4;
    // The format of the file; a file of any other version is dropped.
    static constexpr std::uint32_t kVersion = 2;

    // The default place of the file: the user's local application data folder +
    // "\Pellora\IconCache.bin"; empty when the system names no such folder.
    static std::wstring DefaultPath();

    // Replaces the contents with the file's. A missing file gives an empty cache quietly;
    // a damaged or unreadable one an empty cache and one log line. True when the file was
    // read and trusted.
    bool Load(const std::wstring& path);
    // The same from the bytes of a file; `why` (when given) receives the reason of a refusal.
    bool LoadFromBytes(const std::uint8_t* data, std::size_t size, std::wstring* why = nullptr);

    // The look kept for the shortcut (path compared without regard to case), only while
    // its stamp is the one given: Large is its image of largeSize pixels and Small that of
    // smallSize, each null when not kept at that size. Marks the entry as used in this run
    // either way, and the sizes found as the latest asked for.
    std::optional<ShortcutLook> Find(const std::wstring& path, const ShortcutStamp& stamp, int largeSize = 32,
                                     int smallSize = 16);
    // Keeps the look (its Stamp included) for the shortcut and marks it used. Its images
    // join those kept at other sizes while the shortcut, its icon source and its state are
    // the ones they were made from; otherwise they replace everything kept. A look with an
    // image of a size the file cannot hold is not kept. False when it was not kept.
    bool Store(const std::wstring& path, const ShortcutLook& look);

    // The file's bytes: the entries used in this run (found or stored) and the images they
    // show. Entries never used are left out, so shortcuts that are gone leave the cache.
    std::vector<std::uint8_t> SaveToBytes() const;
    // Writes SaveToBytes() atomically (a temporary file beside it, then one move), creating
    // the folder when missing. A failed write keeps the old file and is logged. Clears
    // Changed() on success.
    bool Save(const std::wstring& path);

    // Something was stored since the last load or save.
    bool Changed() const { return mChanged; }
    std::size_t EntryCount() const { return mEntries.size(); }
    std::size_t ImageCount() const { return mImages.size(); }

private:
    struct Entry
    {
        std::wstring path; // as stored, for the file
        ShortcutStamp stamp;
        std::wstring name;
        bool failed = false;
        std::wstring iconSource;
        std::uint64_t iconSourceWrite = 0;
        // Indexes into mImages, one per size, the size asked for longest ago first.
        std::vector<int> images;
        bool used = false;
    };

    void Clear();
    // The index of an image equal to this one, added when new.
    int AddImage(const std::shared_ptr<const Forms::PixelImage>& image);
    // The entry's image of that size, moved to the end as the latest asked for; null when
    // it has none.
    std::shared_ptr<const Forms::PixelImage> Take(Entry& entry, int size);

    std::unordered_map<std::wstring, Entry> mEntries; // by case-blind path
    std::vector<std::shared_ptr<const Forms::PixelImage>> mImages;
    std::unordered_multimap<std::uint64_t, int> mImagesByHash;
    bool mChanged = false;
};
