/*
 * Reads, queries, updates and writes the icon cache. LoadFromBytes checks the header, length, CRC
 * and size bounds first, then inflates the body and parses images and entries through Reader; the
 * members are filled only once every record has passed, and any refusal leaves the cache empty.
 * Find and Store work on entries keyed by the case-blind path. Store passes images through
 * AddImage, which shares equal images by means of a hash multimap. SaveToBytes writes only the
 * entries marked used, with their images renumbered, compresses the body with zlib and patches the
 * stored length and CRC into the header; Save writes those bytes atomically.
 */
#include "model/IconCache.h"

#include "forms/Encoding.h"
#include "forms/FileBytes.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <windows.h>
#include <shlobj.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// "PLIC" as little-endian bytes.
constexpr std::uint32_t kMagic = 0x43494C50;
// Version 1 kept one 32- and one 16-pixel image per shortcut; version 2 any sizes.
constexpr std::uint32_t kVersion = IconCache::kVersion;
// Magic, version, entry count, image count, body length, stored length, CRC of the stored body.
constexpr std::size_t kHeaderBytes = 7 * 4;
// The most deflate can shrink data by, with room for its framing: a body claimed larger
// than this for its stored length is a lie.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Width and height (2 bytes each) and at least the smallest image's pixels.
constexpr std::size_t kMinImageBytes =
    4 + std::size_t{IconCache::kMinImageSize} * std::size_t{IconCache::kMinImageSize} * 4;
// Three lengths of 2 bytes, three 8-byte numbers, a flag byte and an image count byte,
// with a path of at least one character and no image.
constexpr std::size_t kMinEntryBytes = 3 * 2 + 3 * 8 + 1 + 1 + 2;

// Both bounds are inclusive.
bool IsImageSize(int size)
{
    return size >= IconCache::kMinImageSize && size <= IconCache::kMaxImageSize;
}

// A null image counts as storable because a look may lack one size; a present image must be
// square, within the size bounds and not empty.
bool IsStorable(const std::shared_ptr<const Forms::PixelImage>& image)
{
    return !image || (image->Width == image->Height && IsImageSize(image->Width) && !image->Empty());
}

// Equal images always give equal hashes, but different ones may collide, so callers still compare
// the whole image.
std::uint64_t HashImage(const Forms::PixelImage& image)
{
    // FNV-1a over the size and the pixels: only a first sort, equal images are compared whole.
    std::uint64_t hash = 1469598103934665603ull;
    // Feeds the four bytes of a value, lowest first, into the hash.
    auto mix = [&](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((value >> shift) & 0xFF)) * 1099511628211ull;
        }
    };
    mix(static_cast<std::uint32_t>(image.Width));
    mix(static_cast<std::uint32_t>(image.Height));
    for (std::uint32_t pixel : image.Pixels) {
        mix(pixel);
    }
    return hash;
}

// Little-endian writing of the body.
class Writer
{
public:
    void U8(std::uint8_t value) { mBytes.push_back(value); }
    void U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    void U64(std::uint64_t value)
    {
        U32(static_cast<std::uint32_t>(value));
        U32(static_cast<std::uint32_t>(value >> 32));
    }
    // The length is cut to 16 bits; Store refuses texts over kMaxTextChars (32767), so every
    // stored text fits the prefix.
    void Text(const std::wstring& text)
    {
        U16(static_cast<std::uint16_t>(text.size()));
        for (wchar_t c : text) {
            U16(static_cast<std::uint16_t>(c));
        }
    }
    // Copies the pixels as raw 32-bit words, four bytes each.
    void Pixels(const std::vector<std::uint32_t>& pixels)
    {
        const std::size_t at = mBytes.size();
        mBytes.resize(at + pixels.size() * 4);
        // Windows is little-endian, as the file is.
        std::memcpy(mBytes.data() + at, pixels.data(), pixels.size() * 4);
    }
    std::vector<std::uint8_t>& Bytes() { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

// Little-endian reading that never passes the end: a read past it marks the reader failed
// and gives zeros, so the parser checks Failed() once per record.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : mData(data)
        , mSize(size)
    {}

    std::size_t Left() const { return mSize - mAt; }
    bool Failed() const { return mFailed; }
    // Once failed, every later Take fails as well, so one Failed() check after a run of reads
    // covers all of them.
    bool Take(std::size_t count)
    {
        if (mFailed || count > Left()) {
            mFailed = true;
            return false;
        }
        mAt += count;
        return true;
    }
    // Assembles the bytes from the last to the first; for example, the bytes 01 02 give 0x0201
    // (513).
    std::uint64_t Number(int bytes)
    {
        const std::size_t at = mAt;
        if (!Take(static_cast<std::size_t>(bytes))) {
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            value = (value << 8) | mData[at + static_cast<std::size_t>(i)];
        }
        return value;
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Number(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Number(4)); }
    std::uint64_t U64() { return Number(8); }
    // A length-prefixed text; refused (failed) when longer than `limit`.
    std::wstring Text(std::size_t limit)
    {
        // A failed U16 gives 0, and Take(0) then fails too because mFailed is already set.
        const std::size_t length = U16();
        const std::size_t at = mAt;
        if (length > limit || !Take(length * 2)) {
            mFailed = true;
            return {};
        }
        std::wstring text(length, L'\0');
        for (std::size_t i = 0; i < length; ++i) {
            // Each character is two bytes, low byte first, matching Writer::Text.
            text[i] = static_cast<wchar_t>(mData[at + 2 * i] | (mData[at + 2 * i + 1] << 8));
        }
        return text;
    }
    void Pixels(std::vector<std::uint32_t>& pixels, std::size_t count)
    {
        const std::size_t at = mAt;
        // count is compared with Left() / 4 before count * 4 is formed, so that product cannot
        // overflow.
        if (count > Left() / 4 || !Take(count * 4)) {
            mFailed = true;
            return;
        }
        pixels.resize(count);
        std::memcpy(pixels.data(), mData + at, count * 4);
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
    bool mFailed = false;
};

// The caller must supply four readable bytes; LoadFromBytes checks the header size before its
// first call.
std::uint32_t ReadLe32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    uLong crc = ::crc32(0, nullptr, 0);
    while (size > 0) {
        // zlib's crc32 takes a uInt length, so large inputs are fed in chunks of at most 2^30
        // bytes.
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = ::crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

// Exactly `expected` bytes inflated from the stream, or nothing.
std::optional<std::vector<std::uint8_t>> Inflate(const std::uint8_t* data, std::size_t size,
                                                 std::size_t expected)
{
    // The whole output is allocated up front; LoadFromBytes has already bounded expected before
    // calling.
    std::vector<std::uint8_t> out(expected);
    z_stream stream{};
    if (::inflateInit(&stream) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    // One byte more than expected, so that a longer stream shows as one.
    std::uint8_t spare = 0;
    // With an empty output, the spare byte gives next_out a valid address.
    stream.next_out = out.empty() ? &spare : out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int result = ::inflate(&stream, Z_FINISH);
    // The first call filled the buffer without reaching the end of the stream, so a second call
    // gets one spare byte; any output there makes total_out exceed expected.
    if (result != Z_STREAM_END && stream.avail_out == 0 && !out.empty()) {
        stream.next_out = &spare;
        stream.avail_out = 1;
        result = ::inflate(&stream, Z_FINISH);
    }
    // The output must be exactly as long as expected (expected 100 with 101 produced is refused),
    // and avail_in must be 0 so no bytes follow the stream.
    const bool exact = result == Z_STREAM_END && stream.total_out == expected && stream.avail_in == 0;
    ::inflateEnd(&stream);
    if (!exact) {
        return std::nullopt;
    }
    return out;
}

} // namespace

// Returns an empty path and logs the error when the folder cannot be found.
std::wstring IconCache::DefaultPath()
{
    // The folder's memory is freed even when the call fails.
    Orvel::Common::UniqueTaskMem<wchar_t> folder;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, folder.put());
    std::wstring path;
    if (SUCCEEDED(result) && folder) {
        path = Orvel::Common::JoinPath(Orvel::Common::JoinPath(folder.get(), L"Pellora"), L"IconCache.bin");
    } else {
        LOG_ERR("IconCache::DefaultPath", L"No local application data folder, error " << result);
    }
    return path;
}

// A cleared cache has nothing to save, so Changed() is reset as well.
void IconCache::Clear()
{
    mEntries.clear();
    mImages.clear();
    mImagesByHash.clear();
    mChanged = false;
}

// A missing file or folder returns false without a log line; every other read error is logged.
// Either way the cache is left empty.
bool IconCache::Load(const std::wstring& path)
{
    Clear();
    DWORD error = ERROR_SUCCESS;
    const auto bytes = Forms::ReadFileBytes(path, &error, kMaxFileBytes);
    if (!bytes) {
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            LOG_ERR("IconCache::Load", L"Ignored " << path << L": cannot be read, error " << error);
        }
        return false;
    }
    std::wstring why;
    if (!LoadFromBytes(bytes->data(), bytes->size(), &why)) {
        LOG_ERR("IconCache::Load", L"Ignored damaged " << path << L": " << why);
        return false;
    }
    return true;
}

bool IconCache::LoadFromBytes(const std::uint8_t* data, std::size_t size, std::wstring* why)
{
    // The cache is emptied up front, so a refusal at any point below leaves it empty.
    Clear();
    // Empties whatever was built so far, records the reason when asked and returns false.
    auto refuse = [&](const wchar_t* reason) {
        Clear();
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    if (size > kMaxFileBytes) {
        return refuse(L"too large");
    }
    // The header must be complete before ReadLe32 reads any of its fields.
    if (size < kHeaderBytes) {
        return refuse(L"shorter than its header");
    }
    if (ReadLe32(data) != kMagic) {
        return refuse(L"not an icon cache");
    }
    if (ReadLe32(data + 4) != kVersion) {
        return refuse(L"another version");
    }
    const std::uint32_t entryCount = ReadLe32(data + 8);
    const std::uint32_t imageCount = ReadLe32(data + 12);
    const std::uint32_t bodyLength = ReadLe32(data + 16);
    const std::uint32_t storedLength = ReadLe32(data + 20);
    const std::uint32_t crc = ReadLe32(data + 24);
    // The stored length must equal the bytes after the header exactly; size is at least
    // kHeaderBytes here, so the subtraction cannot wrap.
    if (storedLength != size - kHeaderBytes) {
        return refuse(L"its length does not match the header");
    }
    // The CRC covers only the compressed bytes; the header fields are checked by the bounds that
    // follow.
    if (Crc32(data + kHeaderBytes, storedLength) != crc) {
        return refuse(L"CRC mismatch");
    }
    // Bounded before anything is allocated: by the file limit, by what deflate could have
    // made of the stored bytes, and by what the counts need at the least.
    if (bodyLength > kMaxFileBytes || bodyLength > kMaxDeflateRatio * std::uint64_t{storedLength} + 64) {
        return refuse(L"body length out of range");
    }
    // For example, 10 images and 100 entries need at least 10 * kMinImageBytes + 100 * 34 bytes of
    // body, or the counts are refused before any reserve.
    if (std::uint64_t{imageCount} * kMinImageBytes + std::uint64_t{entryCount} * kMinEntryBytes >
        bodyLength) {
        return refuse(L"counts larger than the body");
    }
    const auto body = Inflate(data + kHeaderBytes, storedLength, bodyLength);
    if (!body) {
        return refuse(L"the body does not inflate to its length");
    }

    // The images come first, then the entries, in the same order SaveToBytes writes them.
    Reader in(body->data(), body->size());
    std::vector<std::shared_ptr<const Forms::PixelImage>> images;
    images.reserve(imageCount);
    for (std::uint32_t i = 0; i < imageCount; ++i) {
        auto image = std::make_shared<Forms::PixelImage>();
        image->Width = in.U16();
        image->Height = in.U16();
        // The size is checked before any pixels are allocated, and the pixel count is width times
        // height.
        if (in.Failed() || image->Width != image->Height || !IsImageSize(image->Width)) {
            return refuse(L"an image of a wrong size");
        }
        in.Pixels(image->Pixels,
                  static_cast<std::size_t>(image->Width) * static_cast<std::size_t>(image->Height));
        if (in.Failed()) {
            return refuse(L"an image cut short");
        }
        images.push_back(std::move(image));
    }
    std::unordered_map<std::wstring, Entry> entries;
    entries.reserve(entryCount);
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        Entry entry;
        // The field order must match the entry loop of SaveToBytes exactly.
        entry.path = in.Text(kMaxTextChars);
        entry.stamp.Size = in.U64();
        entry.stamp.LastWrite = in.U64();
        entry.name = in.Text(kMaxTextChars);
        // A single byte, which only 0 (not failed) or 1 (failed) may fill.
        const auto flags = static_cast<std::uint32_t>(in.Number(1));
        entry.iconSource = in.Text(kMaxTextChars);
        entry.iconSourceWrite = in.U64();
        const auto sizes = static_cast<std::size_t>(in.Number(1));
        // Checked before the indexes are read, so no more than kMaxSizesPerEntry are ever pushed.
        if (sizes > kMaxSizesPerEntry) {
            return refuse(L"an entry with too many sizes");
        }
        for (std::size_t k = 0; k < sizes; ++k) {
            entry.images.push_back(static_cast<std::int32_t>(in.U32()));
        }
        // One check covers every read of the record, including a text longer than kMaxTextChars.
        if (in.Failed()) {
            return refuse(L"an entry cut short or with a text too long");
        }
        if (entry.path.empty() || flags > 1) {
            return refuse(L"an entry without a path or with unknown flags");
        }
        entry.failed = flags == 1;
        // Each index must point at an image that was read, and no two images of an entry may share
        // a width; the check compares each image with all those before it.
        for (std::size_t k = 0; k < entry.images.size(); ++k) {
            const int index = entry.images[k];
            if (index < 0 || index >= static_cast<int>(images.size())) {
                return refuse(L"an image index out of range");
            }
            for (std::size_t before = 0; before < k; ++before) {
                if (images[static_cast<std::size_t>(entry.images[before])]->Width ==
                    images[static_cast<std::size_t>(index)]->Width) {
                    return refuse(L"an entry with two images of one size");
                }
            }
        }
        // emplace keeps the first entry for a case-blind path; a later duplicate is dropped.
        entries.emplace(Forms::CaseBlindKey(entry.path), std::move(entry));
    }
    // The entry records must end exactly where the body ends.
    if (in.Left() != 0) {
        return refuse(L"bytes after the last entry");
    }
    // mImages is empty after Clear, so the file's image indexes become the positions in mImages
    // unchanged. Loaded entries stay unused until Find or Store marks them.
    mEntries = std::move(entries);
    for (const auto& image : images) {
        mImagesByHash.emplace(HashImage(*image), static_cast<int>(mImages.size()));
        mImages.push_back(image);
    }
    return true;
}

// Looks the shortcut up by case-blind path and builds the look from the entry's images of the two
// sizes asked for.
std::optional<ShortcutLook> IconCache::Find(const std::wstring& path, const ShortcutStamp& stamp,
                                            int largeSize, int smallSize)
{
    const auto found = mEntries.find(Forms::CaseBlindKey(path));
    if (found == mEntries.end()) {
        return std::nullopt;
    }
    Entry& entry = found->second;
    // Set before the stamp check, so an entry whose stamp no longer matches is still saved until a
    // Store replaces it.
    entry.used = true;
    if (entry.stamp != stamp) {
        return std::nullopt;
    }
    ShortcutLook look;
    // Each Take moves the image it finds to the end of the entry's list, so these two sizes become
    // the last to be dropped.
    look.Large = Take(entry, largeSize);
    look.Small = Take(entry, smallSize);
    look.Name = entry.name;
    look.Failed = entry.failed;
    look.IconSource = entry.iconSource;
    look.IconSourceWrite = entry.iconSourceWrite;
    look.Stamp = entry.stamp;
    return look;
}

// Returns -1 for null. An image counts as equal only when its width, height and pixels all match
// one sharing its hash.
int IconCache::AddImage(const std::shared_ptr<const Forms::PixelImage>& image)
{
    if (!image) {
        return -1;
    }
    const std::uint64_t hash = HashImage(*image);
    const auto [from, to] = mImagesByHash.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        const Forms::PixelImage& kept = *mImages[static_cast<std::size_t>(it->second)];
        if (kept.Width == image->Width && kept.Height == image->Height && kept.Pixels == image->Pixels) {
            return it->second;
        }
    }
    const int index = static_cast<int>(mImages.size());
    mImages.push_back(image);
    mImagesByHash.emplace(hash, index);
    return index;
}

// Uses the width as the size key, since stored images are square.
std::shared_ptr<const Forms::PixelImage> IconCache::Take(Entry& entry, int size)
{
    for (auto it = entry.images.begin(); it != entry.images.end(); ++it) {
        const int index = *it;
        if (mImages[static_cast<std::size_t>(index)]->Width == size) {
            // The loop returns right after erasing, so the invalidated iterator is never used
            // again; for example, a list [a, b, c] where a matches becomes [b, c, a].
            entry.images.erase(it);
            entry.images.push_back(index);
            return mImages[static_cast<std::size_t>(index)];
        }
    }
    return nullptr;
}

bool IconCache::Store(const std::wstring& path, const ShortcutLook& look)
{
    // These limits keep each text within its 16-bit length prefix and every image within the size
    // range LoadFromBytes accepts.
    if (path.empty() || path.size() > kMaxTextChars || look.Name.size() > kMaxTextChars ||
        look.IconSource.size() > kMaxTextChars || !IsStorable(look.Large) || !IsStorable(look.Small)) {
        return false;
    }
    Entry entry;
    entry.path = path;
    entry.stamp = look.Stamp;
    entry.name = look.Name;
    entry.failed = look.Failed;
    entry.iconSource = look.IconSource;
    entry.iconSourceWrite = look.IconSourceWrite;
    entry.used = true;
    std::wstring key = Forms::CaseBlindKey(path);
    const auto kept = mEntries.find(key);
    // The images kept are of the same shortcut, read from the same icon source: the new
    // sizes join them (a group showing large icons keeps its small ones, a panel moved
    // back to its first display its first sizes).
    if (kept != mEntries.end() && !kept->second.failed && !look.Failed && kept->second.stamp == look.Stamp &&
        kept->second.iconSource == look.IconSource && kept->second.iconSourceWrite == look.IconSourceWrite) {
        entry.images = kept->second.images;
        if (entry.name.empty()) {
            entry.name = kept->second.name;
        }
    }
    // The small image first, so that of two images of one size the large one is kept.
    for (const auto& image : {look.Small, look.Large}) {
        if (!image) {
            continue;
        }
        const int index = AddImage(image);
        // Drops any held image of the same width, so each width appears at most once.
        std::erase_if(entry.images, [&](int held) {
            return mImages[static_cast<std::size_t>(held)]->Width == image->Width;
        });
        entry.images.push_back(index);
    }
    // The front holds the sizes asked for longest ago; for example, five images lose the first
    // one.
    if (entry.images.size() > kMaxSizesPerEntry) {
        entry.images.erase(entry.images.begin(),
                           entry.images.end() - static_cast<std::ptrdiff_t>(kMaxSizesPerEntry));
    }
    // Replaces any earlier entry for the same case-blind path.
    mEntries[std::move(key)] = std::move(entry);
    mChanged = true;
    return true;
}

std::vector<std::uint8_t> IconCache::SaveToBytes() const
{
    // Only the images of the entries written, numbered anew in the order first met.
    std::vector<int> newIndex(mImages.size(), -1);
    std::vector<int> written;
    std::vector<const Entry*> entries;
    // Assigns the next new number to an image the first time it is met and returns the same number
    // on later calls.
    auto renumber = [&](int index) {
        if (index < 0) {
            return -1;
        }
        int& mapped = newIndex[static_cast<std::size_t>(index)];
        if (mapped < 0) {
            mapped = static_cast<int>(written.size());
            written.push_back(index);
        }
        return mapped;
    };
    // This first pass numbers every image of the used entries, so the renumber calls in the entry
    // loop below only look up existing numbers.
    for (const auto& [key, entry] : mEntries) {
        if (entry.used) {
            entries.push_back(&entry);
            for (int index : entry.images) {
                renumber(index);
            }
        }
    }
    Writer body;
    for (int index : written) {
        const Forms::PixelImage& image = *mImages[static_cast<std::size_t>(index)];
        body.U16(static_cast<std::uint16_t>(image.Width));
        body.U16(static_cast<std::uint16_t>(image.Height));
        body.Pixels(image.Pixels);
    }
    for (const Entry* entry : entries) {
        body.Text(entry->path);
        body.U64(entry->stamp.Size);
        body.U64(entry->stamp.LastWrite);
        body.Text(entry->name);
        body.U8(entry->failed ? 1 : 0);
        body.Text(entry->iconSource);
        body.U64(entry->iconSourceWrite);
        // One byte is enough, since Store trims each entry to kMaxSizesPerEntry and LoadFromBytes
        // refuses entries with more.
        body.U8(static_cast<std::uint8_t>(entry->images.size()));
        for (int index : entry->images) {
            body.U32(static_cast<std::uint32_t>(renumber(index)));
        }
    }
    const std::vector<std::uint8_t>& raw = body.Bytes();
    // compressBound is the largest size compress2 can produce, and the buffer is sized for it
    // before compressing.
    uLongf storedLength = ::compressBound(static_cast<uLong>(raw.size()));
    Writer file;
    file.U32(kMagic);
    file.U32(kVersion);
    file.U32(static_cast<std::uint32_t>(entries.size()));
    file.U32(static_cast<std::uint32_t>(written.size()));
    file.U32(static_cast<std::uint32_t>(raw.size()));
    // Header bytes 20 to 23 (stored length) and 24 to 27 (CRC) are patched below.
    file.U32(0); // the stored length and the CRC follow the compression
    file.U32(0);
    std::vector<std::uint8_t>& bytes = file.Bytes();
    bytes.resize(kHeaderBytes + storedLength);
    // The fastest level: the images (most of the bytes) shrink well at any level, and the
    // save runs whenever the loader falls idle.
    if (::compress2(bytes.data() + kHeaderBytes, &storedLength, raw.data(), static_cast<uLong>(raw.size()),
                    Z_BEST_SPEED) != Z_OK) {
        // An empty result tells Save that compression failed.
        return {};
    }
    // Shrinks the buffer to the compressed length that compress2 reported.
    bytes.resize(kHeaderBytes + storedLength);
    const std::uint32_t crc = Crc32(bytes.data() + kHeaderBytes, storedLength);
    // Writes both values little-endian, lowest byte first, to match ReadLe32.
    for (int i = 0; i < 4; ++i) {
        bytes[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(storedLength >> (8 * i));
        bytes[24 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    return bytes;
}

// Changed() stays set after any failure, so a later save is still needed.
bool IconCache::Save(const std::wstring& path)
{
    const std::vector<std::uint8_t> bytes = SaveToBytes();
    if (bytes.empty()) {
        LOG_ERR("IconCache::Save", L"Cannot compress the icon cache; " << path << L" kept");
        return false;
    }
    const std::wstring folder = Orvel::Common::ExtractFileDir(path);
    if (!folder.empty() && !Orvel::Common::EnsureFolderExists(folder)) {
        LOG_ERR("IconCache::Save", L"Cannot create the folder " << folder);
        return false;
    }
    // The bytes go to path + ".tmp" before replacing the file.
    if (!Forms::ReplaceFileAtomically(path, path + L".tmp", bytes.data(), bytes.size())) {
        return false; // logged by the replace
    }
    mChanged = false;
    return true;
}
