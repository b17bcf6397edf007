/*
 * Exercises IconCache, which keys shortcut looks by path without regard to case, returns a look
 * only while its stamp matches, shares equal images, and saves to a file made of a 28-byte header
 * and a zlib-compressed body. The helpers build looks whose pixels follow from a seed, compare
 * looks field by field, and read and patch little-endian words. Round trips go through Store with
 * Save and Load, or with SaveToBytes and LoadFromBytes. The damage table patches a valid saved
 * cache, with Repack recomputing the lengths and CRC so that body damage gets past the checksum,
 * and expects each damaged file to be refused with one log line.
 */
#include "ModelTestSupport.h"

#include "model/IconCache.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using ModelTest::TempFolder;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a square image whose pixels depend only on seed and position, so equal seeds and sizes
// give equal pixel vectors, while each call allocates its own copy.
std::shared_ptr<const Forms::PixelImage> MakeImage(int size, std::uint32_t seed)
{
    auto image = std::make_shared<Forms::PixelImage>();
    image->Width = size;
    image->Height = size;
    image->Pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < image->Pixels.size(); ++i) {
        image->Pixels[i] = seed * 2654435761u + static_cast<std::uint32_t>(i);
    }
    return image;
}

// Builds a look with a 32- and a 16-pixel image from the same seed. Its name, icon source, source
// write time and stamp size all depend on the seed, so seed 2 gives stamp {102, write} and
// IconSourceWrite 779.
ShortcutLook MakeLook(std::uint32_t seed, std::uint64_t write = 1000)
{
    ShortcutLook look;
    look.Large = MakeImage(32, seed);
    look.Small = MakeImage(16, seed);
    look.Name = L"Name " + std::to_wstring(seed);
    look.IconSource = L"C:\\Programs\\app" + std::to_wstring(seed) + L".exe";
    look.IconSourceWrite = 777 + seed;
    look.Stamp = ShortcutStamp{100 + seed, write};
    return look;
}

// Images are compared by width and pixels. A null on one side only stops the test at once through
// ASSERT, before the pointers are dereferenced.
void ExpectSameLook(const ShortcutLook& expected, const ShortcutLook& actual)
{
    ASSERT_EQ(expected.Large != nullptr, actual.Large != nullptr);
    ASSERT_EQ(expected.Small != nullptr, actual.Small != nullptr);
    if (expected.Large) {
        EXPECT_EQ(expected.Large->Width, actual.Large->Width);
        EXPECT_EQ(expected.Large->Pixels, actual.Large->Pixels);
    }
    if (expected.Small) {
        EXPECT_EQ(expected.Small->Width, actual.Small->Width);
        EXPECT_EQ(expected.Small->Pixels, actual.Small->Pixels);
    }
    EXPECT_EQ(expected.Name, actual.Name);
    EXPECT_EQ(expected.Failed, actual.Failed);
    EXPECT_EQ(expected.IconSource, actual.IconSource);
    EXPECT_EQ(expected.IconSourceWrite, actual.IconSourceWrite);
    EXPECT_EQ(expected.Stamp, actual.Stamp);
}

// Reads a little-endian 32-bit word at byte offset at; the caller must keep at + 3 inside b.
std::uint32_t Le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

// Writes value little-endian over four existing bytes, so b must already be long enough.
void PutLe32(Bytes& b, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The file with its body changed by `change` and its lengths and CRC made right again, so
// that the damage reaches the checks behind the CRC.
Bytes Repack(const Bytes& file, const std::function<void(Bytes& body)>& change)
{
    // Header word 16 holds the body's unpacked length, and the zlib stream starts at byte 28,
    // after seven 32-bit header words.
    Bytes body(Le32(file, 16));
    uLongf length = static_cast<uLongf>(body.size());
    EXPECT_EQ(Z_OK,
              ::uncompress(body.data(), &length, file.data() + 28, static_cast<uLong>(file.size() - 28)));
    change(body);
    uLongf stored = ::compressBound(static_cast<uLong>(body.size()));
    // Header bytes 0 to 27 are copied unchanged, so magic, version and counts stay as they were;
    // only the two lengths and the CRC are rewritten below.
    Bytes out(file.begin(), file.begin() + 28);
    out.resize(28 + stored);
    EXPECT_EQ(Z_OK, ::compress(out.data() + 28, &stored, body.data(), static_cast<uLong>(body.size())));
    // compress writes the real packed length into stored, so the buffer is cut to that length
    // before the CRC is taken.
    out.resize(28 + stored);
    PutLe32(out, 16, static_cast<std::uint32_t>(body.size()));
    PutLe32(out, 20, static_cast<std::uint32_t>(stored));
    // Word 20 is the packed length and word 24 the CRC32 of the packed bytes, not of the unpacked
    // body.
    PutLe32(out, 24, static_cast<std::uint32_t>(::crc32(0, out.data() + 28, static_cast<uInt>(stored))));
    return out;
}

TEST(IconCacheTest, SavedLooksComeBackOnlyWhileTheStampMatches)
{
    TempFolder folder;
    const std::wstring file = folder / L"cache\\IconCache.bin"; // the folder is made by the save
    IconCache cache;
    const ShortcutLook first = MakeLook(1);
    ShortcutLook failed;
    failed.Failed = true;
    failed.Name = L"Broken";
    failed.Stamp = ShortcutStamp{5, 6};
    // Each Store marks the cache as changed, and a successful Save clears that flag.
    cache.Store(L"C:\\Data\\g\\First.lnk", first);
    cache.Store(L"C:\\Data\\g\\Broken.lnk", failed);
    ASSERT_TRUE(cache.Changed());
    ASSERT_TRUE(cache.Save(file));
    EXPECT_FALSE(cache.Changed());

    IconCache loaded;
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_EQ(2u, loaded.EntryCount());
    // The key is the path without regard to case.
    const auto found = loaded.Find(L"c:\\DATA\\G\\first.LNK", first.Stamp);
    ASSERT_TRUE(found);
    ExpectSameLook(first, *found);
    // A failed look with no images and an empty icon source still comes back whole, Failed flag
    // included.
    const auto foundFailed = loaded.Find(L"C:\\Data\\g\\Broken.lnk", failed.Stamp);
    ASSERT_TRUE(foundFailed);
    ExpectSameLook(failed, *foundFailed);

    // A stamp that differs only in write time, or only in size, hides the entry, and so does an
    // unknown path.
    EXPECT_FALSE(
        loaded.Find(L"C:\\Data\\g\\First.lnk", ShortcutStamp{first.Stamp.Size, first.Stamp.LastWrite + 1}));
    EXPECT_FALSE(
        loaded.Find(L"C:\\Data\\g\\First.lnk", ShortcutStamp{first.Stamp.Size + 1, first.Stamp.LastWrite}));
    EXPECT_FALSE(loaded.Find(L"C:\\Data\\g\\Other.lnk", first.Stamp));
}

TEST(IconCacheTest, EqualImagesAreKeptOnceAndShared)
{
    TempFolder folder;
    IconCache cache;
    // 900 shortcuts, 9 distinct icons, each look with its own copies of the pixels.
    for (std::uint32_t i = 0; i < 900; ++i) {
        // i % 9 cycles through seeds 0 to 8, so the 900 looks carry 9 large and 9 small distinct
        // images, 18 in all; distinct stamps keep every entry separate.
        ShortcutLook look = MakeLook(i % 9);
        look.Stamp = ShortcutStamp{i, i};
        cache.Store(L"C:\\g\\item" + std::to_wstring(i) + L".lnk", look);
    }
    EXPECT_EQ(18u, cache.ImageCount());
    ASSERT_TRUE(cache.Save(folder / L"IconCache.bin"));
    // 18 images of at most 4 KB and 900 short entries: well under what 900 copies would take.
    EXPECT_LT(ModelTest::ReadBytes(folder / L"IconCache.bin").size(), 60000u);

    IconCache loaded;
    ASSERT_TRUE(loaded.Load(folder / L"IconCache.bin"));
    EXPECT_EQ(18u, loaded.ImageCount());
    // item4 and item13 both use seed 4 (4 % 9 and 13 % 9), so after loading they point at the same
    // image objects, while a look's large and small images stay distinct.
    const auto a = loaded.Find(L"C:\\g\\item4.lnk", ShortcutStamp{4, 4});
    const auto b = loaded.Find(L"C:\\g\\item13.lnk", ShortcutStamp{13, 13});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Large.get(), b->Large.get());
    EXPECT_EQ(a->Small.get(), b->Small.get());
    EXPECT_NE(a->Large.get(), a->Small.get());
}

TEST(IconCacheTest, EntriesNotUsedInARunAreDroppedAtSave)
{
    TempFolder folder;
    const std::wstring file = folder / L"IconCache.bin";
    {
        IconCache cache;
        cache.Store(L"C:\\g\\Kept.lnk", MakeLook(1));
        cache.Store(L"C:\\g\\Gone.lnk", MakeLook(2));
        cache.Store(L"C:\\g\\Stale.lnk", MakeLook(3));
        ASSERT_TRUE(cache.Save(file));
    }
    {
        IconCache cache;
        ASSERT_TRUE(cache.Load(file));
        // A lookup with a matching stamp marks Kept as used in this run.
        EXPECT_TRUE(cache.Find(L"C:\\g\\Kept.lnk", MakeLook(1).Stamp));
        // Looked up with another stamp: still a shortcut of the panel, about to be read again.
        EXPECT_FALSE(cache.Find(L"C:\\g\\Stale.lnk", ShortcutStamp{1, 1}));
        // Gone is neither looked up nor stored in this run, so this save drops it.
        cache.Store(L"C:\\g\\New.lnk", MakeLook(4));
        ASSERT_TRUE(cache.Save(file));
    }
    IconCache cache;
    ASSERT_TRUE(cache.Load(file));
    // Kept, Stale and New survive, each with a 32- and a 16-pixel image.
    EXPECT_EQ(3u, cache.EntryCount());
    EXPECT_TRUE(cache.Find(L"C:\\g\\Kept.lnk", MakeLook(1).Stamp));
    EXPECT_TRUE(cache.Find(L"C:\\g\\New.lnk", MakeLook(4).Stamp));
    EXPECT_FALSE(cache.Find(L"C:\\g\\Gone.lnk", MakeLook(2).Stamp));
    // The images of the dropped entry went with it.
    EXPECT_EQ(6u, cache.ImageCount());
}

TEST(IconCacheTest, AMissingFileIsAnEmptyCacheWithoutALogLine)
{
    TempFolder folder;
    ModelTest::CapturedLog log;
    IconCache cache;
    cache.Store(L"C:\\g\\a.lnk", MakeLook(1));
    // Load on a missing file fails, clears the entry stored before it, and writes nothing to the
    // log.
    EXPECT_FALSE(cache.Load(folder / L"none\\IconCache.bin"));
    EXPECT_EQ(0u, cache.EntryCount());
    EXPECT_EQ(L"", log.Text());
}

TEST(IconCacheTest, ALookWithAnImageOfASizeOutOfRangeOrTornIsNotKept)
{
    // torn has one pixel fewer than 32 × 32. oblong keeps its 256 pixels, which match 32 × 8, so
    // its shape is the only thing wrong with it.
    auto torn = std::make_shared<Forms::PixelImage>(*MakeImage(32, 2));
    torn->Pixels.pop_back();
    auto oblong = std::make_shared<Forms::PixelImage>(*MakeImage(16, 3));
    oblong->Width = 32;
    oblong->Height = 8;
    // 7 and 257 lie just outside the accepted range. Each refused image goes in as the large image
    // of an otherwise valid look.
    const std::shared_ptr<const Forms::PixelImage> refused[] = {MakeImage(7, 1), MakeImage(257, 1), torn,
                                                                oblong};
    for (const auto& image : refused) {
        SCOPED_TRACE(image->Width);
        IconCache cache;
        ShortcutLook look = MakeLook(1);
        look.Large = image;
        // Store reports the refusal and adds no entry.
        EXPECT_FALSE(cache.Store(L"C:\\g\\a.lnk", look));
        EXPECT_EQ(0u, cache.EntryCount());
    }
    // The ends of the range are kept.
    IconCache cache;
    ShortcutLook look = MakeLook(1);
    // 256 and 8 are the ends of the accepted range, and both survive SaveToBytes and
    // LoadFromBytes; the last two arguments of Find are the large and small sizes asked for.
    look.Large = MakeImage(256, 1);
    look.Small = MakeImage(8, 1);
    EXPECT_TRUE(cache.Store(L"C:\\g\\a.lnk", look));
    IconCache loaded;
    const Bytes bytes = cache.SaveToBytes();
    ASSERT_TRUE(loaded.LoadFromBytes(bytes.data(), bytes.size()));
    ExpectSameLook(look, *loaded.Find(L"C:\\g\\a.lnk", look.Stamp, 256, 8));
}

TEST(IconCacheTest, ALookAt150PercentRoundTripsAndIsFoundOnlyAtItsOwnSizes)
{
    // 48 and 24 are the 150 % counterparts of 32 and 16.
    ShortcutLook look = MakeLook(5);
    look.Large = MakeImage(48, 5);
    look.Small = MakeImage(24, 5);
    IconCache cache;
    ASSERT_TRUE(cache.Store(L"C:\\g\\a.lnk", look));
    const Bytes bytes = cache.SaveToBytes();
    IconCache loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(bytes.data(), bytes.size()));
    const auto found = loaded.Find(L"C:\\g\\a.lnk", look.Stamp, 48, 24);
    ASSERT_TRUE(found);
    ExpectSameLook(look, *found);

    // At 100 % the entry is there (fresh), but holds neither size.
    const auto other = loaded.Find(L"C:\\g\\a.lnk", look.Stamp, 32, 16);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->Large);
    EXPECT_FALSE(other->Small);
    EXPECT_EQ(look.Name, other->Name);
    // Either role may be asked at either size: a 24-pixel large icon is the same picture.
    EXPECT_EQ(found->Small, loaded.Find(L"C:\\g\\a.lnk", look.Stamp, 24, 48)->Large);
}

TEST(IconCacheTest, NewSizesJoinTheKeptOnesWhileTheShortcutAndItsSourceAreUnchanged)
{
    const std::wstring path = L"C:\\g\\a.lnk";
    // Builds a look holding only the given sizes, with 0 meaning none. The pixels are seeded by
    // the size, so each size is a different picture, and every look shares seed 1's name, source
    // and stamp.
    auto only = [](int large, int small, std::uint32_t seed) {
        ShortcutLook look = MakeLook(seed);
        look.Large = large != 0 ? MakeImage(large, seed + static_cast<std::uint32_t>(large)) : nullptr;
        look.Small = small != 0 ? MakeImage(small, seed + static_cast<std::uint32_t>(small)) : nullptr;
        return look;
    };
    // Lists the sizes, in ascending order, that the cache returns as a large image for the given
    // stamp; each hit also counts as asking for that size.
    auto held = [&](IconCache& cache, const ShortcutLook& stamp) {
        std::vector<int> sizes;
        for (int size : {16, 20, 24, 32, 40, 48, 64}) {
            const auto found = cache.Find(path, stamp.Stamp, size, 0);
            if (found && found->Large) {
                sizes.push_back(size);
            }
        }
        return sizes;
    };

    IconCache cache;
    ASSERT_TRUE(cache.Store(path, only(32, 16, 1)));
    ShortcutLook named = only(48, 0, 1);
    named.Name.clear(); // not asked this time: the kept name stays
    // The 48-pixel image joins the kept 32 and 16 because the stamp and the icon source write time
    // are unchanged.
    ASSERT_TRUE(cache.Store(path, named));
    EXPECT_EQ((std::vector<int>{16, 32, 48}), held(cache, named));
    // Asking for sizes 0 and 0 requests no image but still finds the entry and its name.
    EXPECT_EQ(L"Name 1", cache.Find(path, named.Stamp, 0, 0)->Name);

    // At most four sizes: a fifth pushes out the one asked for longest ago. After the
    // lookups above (smallest first) 16 is the oldest; asked for again now, 32 is.
    cache.Find(path, named.Stamp, 16, 0);
    // 24 brings the count to four. 64 is the fifth, so 32 leaves and 16, 24, 48 and 64 remain.
    ASSERT_TRUE(cache.Store(path, only(24, 0, 1)));
    ASSERT_TRUE(cache.Store(path, only(64, 0, 1)));
    EXPECT_EQ((std::vector<int>{16, 24, 48, 64}), held(cache, named));

    // Another version of the icon source: what was kept is dropped.
    ShortcutLook changed = only(20, 0, 1);
    // With IconSourceWrite one higher, the kept sizes are dropped and only 20 remains.
    changed.IconSourceWrite += 1;
    ASSERT_TRUE(cache.Store(path, changed));
    EXPECT_EQ((std::vector<int>{20}), held(cache, changed));
    // Another version of the shortcut, or a failed read: the same.
    ShortcutLook restamped = only(40, 0, 1);
    restamped.IconSourceWrite = changed.IconSourceWrite;
    restamped.Stamp.LastWrite += 1;
    ASSERT_TRUE(cache.Store(path, restamped));
    EXPECT_EQ((std::vector<int>{40}), held(cache, restamped));
    ShortcutLook failed;
    failed.Large = MakeImage(16, 9);
    failed.Failed = true;
    failed.Stamp = restamped.Stamp;
    // A failed look with the same stamp also replaces everything and keeps just its own 16-pixel
    // image.
    ASSERT_TRUE(cache.Store(path, failed));
    EXPECT_EQ((std::vector<int>{16}), held(cache, failed));
}

// A cache file as the first version wrote it: one 32- and one 16-pixel image and one entry
// naming both by index.
Bytes VersionOneFile(const std::wstring& path, const ShortcutStamp& stamp)
{
    // The body is written with little-endian helpers: two u16 make a u32, two u32 make a u64, and
    // text is a 16-bit length followed by that many UTF-16 units.
    Bytes body;
    auto u8 = [&](std::uint8_t v) { body.push_back(v); };
    auto u16 = [&](std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    };
    auto u64 = [&](std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    };
    auto text = [&](const std::wstring& t) {
        u16(static_cast<std::uint16_t>(t.size()));
        for (wchar_t c : t) {
            u16(static_cast<std::uint16_t>(c));
        }
    };
    // Two square images, 32 then 16, each with width and height as 16-bit words and every pixel
    // the same value.
    for (int size : {32, 16}) {
        u16(static_cast<std::uint16_t>(size));
        u16(static_cast<std::uint16_t>(size));
        for (int i = 0; i < size * size; ++i) {
            u32(0xFF102030u);
        }
    }
    // The entry holds the path, the stamp's size and write time, the name, a zero flag byte, an
    // empty icon source, a zero source write time, and then the two image indexes.
    text(path);
    u64(stamp.Size);
    u64(stamp.LastWrite);
    text(L"Old name");
    u8(0);
    text(L"");
    u64(0);
    u32(0); // the large image
    u32(1); // the small image
    uLongf stored = ::compressBound(static_cast<uLong>(body.size()));
    Bytes file(28 + stored);
    EXPECT_EQ(Z_OK, ::compress(file.data() + 28, &stored, body.data(), static_cast<uLong>(body.size())));
    file.resize(28 + stored);
    // The header words are the magic word, version 1, one entry, two images, and then the lengths
    // and CRC laid out as in Repack.
    PutLe32(file, 0, 0x43494C50u);
    PutLe32(file, 4, 1);
    PutLe32(file, 8, 1);
    PutLe32(file, 12, 2);
    PutLe32(file, 16, static_cast<std::uint32_t>(body.size()));
    PutLe32(file, 20, static_cast<std::uint32_t>(stored));
    PutLe32(file, 24, static_cast<std::uint32_t>(::crc32(0, file.data() + 28, static_cast<uInt>(stored))));
    return file;
}

TEST(IconCacheTest, AFileOfTheFirstVersionIsDroppedWithOneLogLineAndWrittenAnew)
{
    TempFolder folder;
    const std::wstring file = folder / L"IconCache.bin";
    const ShortcutStamp stamp{300, 400};
    const Bytes old = VersionOneFile(L"C:\\g\\a.lnk", stamp);
    ModelTest::WriteBytes(file, std::string(old.begin(), old.end()));
    // The test proves something only while the current version differs from 1.
    ASSERT_NE(IconCache::kVersion, 1u);

    ModelTest::CapturedLog log;
    IconCache cache;
    // Load refuses the version-1 file, leaves the cache empty and logs exactly one line.
    EXPECT_FALSE(cache.Load(file));
    EXPECT_EQ(0u, cache.EntryCount());
    EXPECT_EQ(0u, cache.ImageCount());
    EXPECT_FALSE(cache.Find(L"C:\\g\\a.lnk", stamp));
    const std::wstring text = log.Text();
    EXPECT_NE(std::wstring::npos, text.find(L"another version")) << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), L'\n')) << text;

    // A save after the refused load writes the current version into header word 4, and that file
    // loads.
    cache.Store(L"C:\\g\\a.lnk", MakeLook(1));
    ASSERT_TRUE(cache.Save(file));
    const std::string written = ModelTest::ReadBytes(file);
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(IconCache::kVersion, Le32(Bytes(written.begin(), written.end()), 4));
    IconCache again;
    EXPECT_TRUE(again.Load(file));
}

TEST(IconCacheTest, AFailedWriteKeepsTheOldFile)
{
    TempFolder folder;
    const std::wstring file = folder / L"IconCache.bin";
    IconCache cache;
    cache.Store(L"C:\\g\\a.lnk", MakeLook(1));
    ASSERT_TRUE(cache.Save(file));
    const std::string before = ModelTest::ReadBytes(file);
    // The temporary file's name is taken by a folder: the write cannot start.
    ASSERT_TRUE(::CreateDirectoryW((file + L".tmp").c_str(), nullptr));
    cache.Store(L"C:\\g\\b.lnk", MakeLook(2));
    ModelTest::CapturedLog log;
    // Save fails, and the cache stays marked as changed so that a later save can retry. The old
    // file stays byte for byte the same, and the log line names the file.
    EXPECT_FALSE(cache.Save(file));
    EXPECT_TRUE(cache.Changed());
    EXPECT_EQ(before, ModelTest::ReadBytes(file));
    EXPECT_NE(std::wstring::npos, log.Text().find(L"IconCache.bin"));
    ::RemoveDirectoryW((file + L".tmp").c_str());
}

// One damage case: a name for the test and a function that turns a valid saved cache into damaged
// bytes.
struct Damage
{
    const char* name;
    std::function<Bytes(const Bytes&)> make;
};

class IconCacheDamageTest : public testing::TestWithParam<Damage>
{};

TEST_P(IconCacheDamageTest, ADamagedFileIsIgnoredWithOneLogLine)
{
    TempFolder folder;
    const std::wstring file = folder / L"IconCache.bin";
    IconCache cache;
    cache.Store(L"C:\\g\\a.lnk", MakeLook(1));
    // A valid one-look file holding a 16- and a 32-pixel image, which is the layout kEntryAt
    // assumes.
    const Bytes valid = cache.SaveToBytes();
    const Bytes damaged = GetParam().make(valid);
    // Each damage must actually change the bytes; otherwise the case would be testing a valid
    // file.
    ASSERT_NE(valid, damaged);
    ModelTest::WriteBytes(file, std::string(damaged.begin(), damaged.end()));

    ModelTest::CapturedLog log;
    IconCache loaded;
    // This entry, stored before Load, must be gone after the refused load.
    loaded.Store(L"C:\\g\\old.lnk", MakeLook(2));
    EXPECT_FALSE(loaded.Load(file));
    EXPECT_EQ(0u, loaded.EntryCount());
    EXPECT_EQ(0u, loaded.ImageCount());
    EXPECT_FALSE(loaded.Find(L"C:\\g\\a.lnk", MakeLook(1).Stamp));
    const std::wstring text = log.Text();
    EXPECT_NE(std::wstring::npos, text.find(L"Ignored damaged")) << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), L'\n')) << text;

    // The next save writes a good file again.
    loaded.Store(L"C:\\g\\a.lnk", MakeLook(1));
    ASSERT_TRUE(loaded.Save(file));
    IconCache again;
    EXPECT_TRUE(again.Load(file));
    EXPECT_TRUE(again.Find(L"C:\\g\\a.lnk", MakeLook(1).Stamp));
}

// The body of one look: a 16-pixel image (4 + 1024 bytes), a 32-pixel one (4 + 4096), then
// the entry, whose path length comes first and whose image count and two image indexes
// end it.
constexpr std::size_t kEntryAt = 4 + 16 * 16 * 4 + 4 + 32 * 32 * 4;

// Header damage comes first (magic at 0, version at 4, entry count at 8, image count at 12, body
// length at 16, packed length at 20, CRC at 24), then body damage through Repack so that the CRC
// still matches.
const Damage kDamages[] = {
    {"Empty", [](const Bytes&) { return Bytes{}; }},
    {"HeaderCut", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + 20); }},
    {"BodyCut", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 5); }},
    {"ByteAdded",
     [](Bytes b) {
         b.push_back(0);
         return b;
     }},
    {"WrongMagic",
     [](Bytes b) {
         b[0] ^= 0x20;
         return b;
     }},
    {"FirstVersion",
     [](Bytes b) {
         PutLe32(b, 4, 1);
         return b;
     }},
    {"NextVersion",
     [](Bytes b) {
         PutLe32(b, 4, IconCache::kVersion + 1);
         return b;
     }},
    {"FlippedCrcByte",
     [](Bytes b) {
         // Byte 26 lies inside the CRC word at offset 24.
         b[26] ^= 0x01;
         return b;
     }},
    {"FlippedBodyByte",
     [](Bytes b) {
         // Flips a bit in the packed body, so the stored CRC no longer matches.
         b[b.size() / 2] ^= 0x40;
         return b;
     }},
    {"HugeEntryCount",
     [](Bytes b) {
         PutLe32(b, 8, 0xFFFFFFFFu);
         return b;
     }},
    {"HugeImageCount",
     [](Bytes b) {
         PutLe32(b, 12, 0x7FFFFFFFu);
         return b;
     }},
    {"OneImageMore",
     [](Bytes b) {
         // Claims one image more than the body holds.
         PutLe32(b, 12, Le32(b, 12) + 1);
         return b;
     }},
    {"HugeBodyLength",
     [](Bytes b) {
         PutLe32(b, 16, 0xFFFFFFF0u);
         return b;
     }},
    {"BodyLengthShort",
     [](Bytes b) {
         // States an unpacked length one byte shorter than the stream holds.
         PutLe32(b, 16, Le32(b, 16) - 1);
         return b;
     }},
    {"ImageTooSmall",
     [](const Bytes& b) {
         return Repack(b, [](Bytes& body) {
             // Bytes 0 and 2 are the low bytes of the first image's width and height, so the image
             // becomes 7 × 7.
             body[0] = 7;
             body[2] = 7;
         });
     }},
    {"ImageTooLarge",
     [](const Bytes& b) {
         return Repack(b, [](Bytes& body) {
             body[1] = 1; // 16 + 256
             body[3] = 1;
         });
     }},
    {"ImageNotSquare", [](const Bytes& b) { return Repack(b, [](Bytes& body) { body[2] ^= 1; }); }},
    {"TwoImagesOfOneSize",
     [](const Bytes& b) { return Repack(b, [](Bytes& body) { PutLe32(body, body.size() - 4, 0); }); }},
    {"TooManySizes",
     [](const Bytes& b) { return Repack(b, [](Bytes& body) { body[body.size() - 9] = 5; }); }},
    {"IndexOutOfRange",
     [](const Bytes& b) { return Repack(b, [](Bytes& body) { PutLe32(body, body.size() - 8, 2); }); }},
    {"NegativeIndex",
     [](const Bytes& b) {
         // The last body word is the second image index, and 0xFFFFFFFE is negative when read as
         // signed. The first index sits at size - 8 and the size count byte at size - 9; the cases
         // above set these to 2 and 5, and setting the second index to 0 makes both indexes name
         // one image.
         return Repack(b, [](Bytes& body) { PutLe32(body, body.size() - 4, 0xFFFFFFFEu); });
     }},
    {"PathTooLong",
     [](const Bytes& b) {
         return Repack(b, [](Bytes& body) {
             // Sets the path length to 0xFFFF, far more units than the entry holds.
             body[kEntryAt] = 0xFF;
             body[kEntryAt + 1] = 0xFF;
         });
     }},
    {"PathEmpty",
     [](const Bytes& b) {
         return Repack(b, [](Bytes& body) {
             // Reads only the low byte of the path length, which is enough for the short path
             // here, then removes its UTF-16 units and sets the length to 0.
             const std::size_t length = body[kEntryAt];
             body.erase(body.begin() + kEntryAt + 2,
                        body.begin() + static_cast<std::ptrdiff_t>(kEntryAt + 2 + 2 * length));
             body[kEntryAt] = 0;
         });
     }},
    {"EntryCut", [](const Bytes& b) { return Repack(b, [](Bytes& body) { body.resize(body.size() - 3); }); }},
    {"BytesAfterTheEntries",
     [](const Bytes& b) { return Repack(b, [](Bytes& body) { body.push_back(7); }); }},
};

// Each instance is named after its damage, so a failure shows which case broke.
INSTANTIATE_TEST_SUITE_P(Damages, IconCacheDamageTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
