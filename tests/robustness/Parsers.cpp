/*
 * Defines each parser the robustness run drives. For every format it supplies seed inputs, a
 * function that feeds one input to the program's own reader, a way to make new inputs, and a
 * ceiling for the largest single allocation. Most parse functions first copy the input into a
 * GuardedBuffer, so that any read past its end faults. The INI file, model and drop parsers
 * instead write the input into files under a per-process work folder or hand it over as dropped
 * data. Seed sets are built once in function statics, and PNG and icon cache inputs get checksums
 * made right again so that deeper checks are reached. Parsers() gathers everything into one table.
 */
#include "Parsers.h"

#include "Guards.h"

#include "app/CultureManager.h"
#include "forms/BmpCheck.h"
#include "forms/Encoding.h"
#include "forms/FileBytes.h"
#include "forms/IniFile.h"
#include "forms/PngImage.h"
#include "forms/ResourceStream.h"
#include "forms/StringList.h"
#include "model/IconCache.h"
#include "model/LinkFileCheck.h"
#include "model/ShellUtil.h"
#include "model/TilebayModel.h"
#include "windows/AdItem.h"
#include "windows/WebPage.h"

#include <windows.h>
#include <shlobj.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace Robustness {

namespace {

// ------------------------------------------------------------------ helpers

Bytes ResourceBytes(const wchar_t* name)
{
    // Looks in the running program's own resources. A missing seed throws, so a broken build stops
    // the run instead of fuzzing with no seeds.
    const auto stream = Forms::ResourceStream::Find(nullptr, name);
    if (!stream) {
        throw std::runtime_error("a seed resource is missing from the program");
    }
    return Bytes(stream->Data(), stream->Data() + stream->Size());
}

Bytes TextBytes(std::string_view text)
{
    // Copies the characters byte for byte, with no encoding step and no terminating zero.
    return Bytes(text.begin(), text.end());
}

// Little-endian UTF-16: the low byte comes first, so L"A" becomes 41 00. With `bom`, the two-byte
// order mark is prepended.
Bytes Utf16Bytes(std::wstring_view text, bool bom)
{
    Bytes bytes;
    if (bom) {
        bytes = {0xFF, 0xFE};
    }
    for (wchar_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// A folder of its own below the temporary folder, made on first use and kept for the run.
const std::wstring& WorkFolder()
{
    // Built on the first call only. The process id keeps parallel runs apart, and an already
    // existing folder is simply reused.
    static const std::wstring folder = [] {
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        std::wstring path =
            std::wstring(temp) + L"pellora-robustness-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }();
    return folder;
}

// CREATE_ALWAYS replaces whatever an earlier input left, so each parse sees only the bytes given
// now.
void WriteBytes(const std::wstring& path, const Bytes& bytes)
{
    HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot write a work file");
    }
    DWORD written = 0;
    // For empty bytes, WriteFile is skipped and the file is left created and empty, which is
    // itself a case worth parsing.
    const BOOL ok =
        bytes.empty() || ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    if (!ok) {
        throw std::runtime_error("cannot write a work file");
    }
}

// ------------------------------------------------------------------ text

void ParseDecodings(const Bytes& input)
{
    // The same guarded copy serves every decoder below, so each of them reads right up to the
    // guard page.
    const GuardedBuffer guarded(input.data(), input.size());
    const std::string_view view(reinterpret_cast<const char*>(guarded.Data()), guarded.Size());
    // Runs encoding detection first; its result is converted back to UTF-8 at the end.
    const std::wstring detected = Forms::DecodeTextDetect(guarded.Data(), guarded.Size());
    // Every encoding is tried on the same bytes, whatever detection chose, so each decoder sees
    // malformed input meant for another.
    for (Forms::Encoding encoding :
         {Forms::Encoding::Ansi, Forms::Encoding::Utf8, Forms::Encoding::Utf16LE}) {
        Forms::DecodeText(guarded.Data(), guarded.Size(), encoding);
    }
    Forms::IsValidUtf8(view);
    // Its result is what gets encoded back below, so invalid sequences that were turned into wide
    // text are tested on the way out too.
    const std::wstring wide = Forms::Utf8ToWide(view);
    Forms::AnsiToWide(view);
    // Back again, from a buffer that ends at the guard page too.
    const GuardedBuffer wideGuarded(wide.data(), wide.size() * sizeof(wchar_t));
    // The length comes from `wide`, not from the guarded size in bytes, because the view counts
    // wchar_t units.
    Forms::WideToUtf8(std::wstring_view(reinterpret_cast<const wchar_t*>(wideGuarded.Data()), wide.size()));
    Forms::WideToUtf8(detected);
}

void ParseStringList(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    // Each encoding gets a fresh list, so one load does not affect the next.
    for (Forms::Encoding encoding : {Forms::Encoding::Utf8, Forms::Encoding::Utf16LE}) {
        Forms::StringList list;
        list.LoadFromBytes(guarded.Data(), guarded.Size(), encoding);
        // Reads every line both as a name and as a value, so lines with and without '=' are both
        // taken apart.
        for (int i = 0; i < list.Count(); ++i) {
            list.Names(i);
            list.ValueFromIndex(i);
        }
        list.IndexOfName(L"Count");
        list.Values(L"0");
        // Round trip: the list's own text is fed back to it.
        list.SetText(list.Text());
    }
}

void ParseIniText(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    // Decodes with detection, parses, then formats the result and parses that again, so the
    // formatter is tested on whatever the parser accepted.
    const Forms::IniFile::Document document =
        Forms::ParseIni(Forms::DecodeTextDetect(guarded.Data(), guarded.Size()));
    Forms::ParseIni(Forms::FormatIni(document));
}

// The INI reader on a real file: every section and key read back in each form, then a
// write committed on top of what the file holds.
void ParseIniFile(const Bytes& input)
{
    // One fixed path, rewritten before each input.
    const std::wstring path = WorkFolder() + L"\\settings.ini";
    WriteBytes(path, input);
    Forms::IniFile ini(path);
    for (const std::wstring& section : ini.ReadSections()) {
        for (const std::wstring& key : ini.ReadSection(section)) {
            ini.ReadString(section, key, L"");
            ini.ReadInteger(section, key, -1);
            ini.ReadBool(section, key, false);
            ini.ValueExists(section, key);
        }
    }
    // Writes a key after reading, so that Commit has to merge the change with whatever the mutated
    // file held.
    ini.WriteString(L"Link", L"Count", L"1");
    ini.Commit();
}

const std::vector<Bytes>& IniSeeds()
{
    // Seeds cover settings with negative numbers, a link list, a file with a byte order mark,
    // comments, padded keys, duplicate sections that differ only in case, a UTF-16 file with an
    // order mark, and one that ends without trailing structure.
    static const std::vector<Bytes> seeds = [] {
        std::vector<Bytes> s;
        s.push_back(TextBytes(
            "[Rect]\r\nX=12\r\nY=-40\r\nColumn=3\r\n[IconStyle]\r\nIsLarge=1\r\nIsTitleVisible=0\r\n"
            "[Background]\r\nIndex=4\r\n"));
        s.push_back(TextBytes(
            "[Link]\r\nCount=3\r\n0=Notes.lnk\r\n1=Mail.lnk\r\n2=Calc.lnk\r\n[LinkIsShowingToolTip]\r\n"
            "0=1\r\n1=0\r\n2=1\r\n"));
        s.push_back(TextBytes("\xEF\xBB\xBF; comment\n[Group]\nCount = 2\n 0 = 20240101120000000 \n1=Zweite "
                              "\xE4\xB8\xAD\xE6\x96\x87\n"
                              "[group]\nCount=9\n\n[Empty]\n"));
        s.push_back(Utf16Bytes(L"[Options]\r\nLanguage=zh_CN\r\nSite=https://example.com/\u4e2d\r\n", true));
        s.push_back(TextBytes("[Options]\r\nAutoHide=1\r\nEdge=right\r\n")); // no trailing structure
        return s;
    }();
    return seeds;
}

// ------------------------------------------------------------------ resources

void ParseCultureTexts(const Bytes& input)
{
    // Decodes the input as UTF-16LE in two ways, as one string and as a line list, and applies
    // both to the same manager.
    const GuardedBuffer guarded(input.data(), input.size());
    CultureManager manager;
    ApplyCultureText(manager, Forms::DecodeText(guarded.Data(), guarded.Size(), Forms::Encoding::Utf16LE));
    Forms::StringList lines;
    lines.LoadFromBytes(guarded.Data(), guarded.Size(), Forms::Encoding::Utf16LE);
    ApplyCultureText(manager, lines);
    manager.GetText(L"Common_Ok");
    // An empty key is asked for too, so lookups of nothing are exercised.
    manager.GetText(L"");
}

void ParseAdvertisements(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    // The decoded text is copied into its own guarded buffer, so the ad parser faults if it reads
    // past the last wide character.
    const std::wstring text = Forms::DecodeText(guarded.Data(), guarded.Size(), Forms::Encoding::Utf16LE);
    const GuardedBuffer textGuarded(text.data(), text.size() * sizeof(wchar_t));
    const AdItemList ads =
        ParseLinkAds(std::wstring_view(reinterpret_cast<const wchar_t*>(textGuarded.Data()), text.size()));
    for (const AdItem& ad : ads) {
        // Each parsed ad's URL is built and then checked, so values the parser let through also
        // reach the URL builder.
        const std::wstring url = BuildAdUrl(L"https://www.example.com/", ad.Url, L"1.0.0.1");
        IsOpenableWebUrl(url);
    }
    // A negative index together with the real ad count, which may be zero, tests the selector's
    // range handling.
    SelectLinkAdIndex(-7, ads.size());
}

// ------------------------------------------------------------------ PNG

std::uint32_t ReadBig32(const std::uint8_t* p)
{
    // Reads four bytes big-endian, the byte order PNG uses for lengths and sizes; `p` must have
    // four bytes left.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void PutBig32(Bytes& out, std::uint32_t v)
{
    // Appends the four bytes of `v`, most significant first.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

struct Chunk
{
    std::string Type;
    Bytes Data;
};

// The chunks of PNG bytes as far as their lengths hold, and whether the whole file was
// read that way.
std::vector<Chunk> SplitChunks(const Bytes& png, bool* complete = nullptr)
{
    // Starts right after the 8-byte signature, which is not checked here.
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    // Each chunk needs 12 bytes around its data: 4 for the length, 4 for the type and 4 for the
    // CRC.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = ReadBig32(png.data() + at);
        // Compared against the room left rather than computing at + 12 + length, which could
        // overflow for a huge length. The loop stops at the first chunk that would run past the
        // end.
        if (length > png.size() - at - 12) {
            break;
        }
        Chunk chunk;
        chunk.Type.assign(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        chunk.Data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    if (complete != nullptr) {
        *complete = at == png.size();
    }
    return chunks;
}

void AppendChunk(Bytes& png, const std::string& type, const Bytes& data)
{
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, as PNG requires, and is appended
    // big-endian.
    const uLong crc = ::crc32(0, png.data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutBig32(png, static_cast<std::uint32_t>(crc));
}

Bytes JoinChunks(const std::vector<Chunk>& chunks)
{
    // Always starts with a correct signature, whatever the chunks came from.
    Bytes png(kPngSignature, kPngSignature + 8);
    for (const Chunk& chunk : chunks) {
        AppendChunk(png, chunk.Type, chunk.Data);
    }
    return png;
}

// Recomputes the CRC of every whole chunk, so that a mutation is seen by the checks after
// the CRC test; bytes after the last whole chunk stay as they are.
void RepairCrcs(Bytes& png)
{
    std::size_t at = 8;
    // Walks the chunks in the same way as SplitChunks and rewrites each CRC in place; it stops at
    // the first chunk whose length reaches past the end.
    while (png.size() >= 8 && at + 12 <= png.size()) {
        const std::uint32_t length = ReadBig32(png.data() + at);
        if (length > png.size() - at - 12) {
            return;
        }
        const uLong crc = ::crc32(0, png.data() + at + 4, static_cast<uInt>(4 + length));
        for (int i = 0; i < 4; ++i) {
            // Writes the CRC big-endian into the 4 bytes after the chunk's data.
            png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
        at += 12 + length;
    }
}

Bytes Deflate(const Bytes& raw)
{
    // compressBound gives a size that compress2 always fits into; `size` then shrinks to the real
    // length.
    uLongf size = ::compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (::compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        throw std::runtime_error("zlib could not compress a test image");
    }
    out.resize(size);
    return out;
}

// At most `limit` bytes of inflated data (whatever inflates before an error).
Bytes InflateSome(const Bytes& compressed, std::size_t limit)
{
    z_stream stream{};
    // Failure to start gives an empty result, which callers treat as "cannot rebuild" and fall
    // back to plain mutation.
    if (::inflateInit(&stream) != Z_OK) {
        return {};
    }
    Bytes out(limit);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    ::inflate(&stream, Z_FINISH);
    // Trims the buffer to the bytes actually produced.
    out.resize(out.size() - stream.avail_out);
    ::inflateEnd(&stream);
    return out;
}

// Number of pixels of one interlace pass along one axis. For example, size 5, start 4, step 8
// gives 1; size 3 with start 4 gives 0.
std::uint32_t PassSize(std::uint32_t size, std::uint32_t start, std::uint32_t step)
{
    return size > start ? (size - start + step - 1) / step : 0;
}

// A valid PNG of the given layout with random pixels and row filters.
Bytes BuildPng(std::uint32_t width, std::uint32_t height, std::uint8_t colorType, std::uint8_t depth,
               bool interlaced, Random& random)
{
    // Samples per pixel: grey and palette have 1, grey with alpha 2, RGB 3, and RGBA (type 6) 4.
    const unsigned channels = colorType == 0 || colorType == 3 ? 1
                              : colorType == 4                 ? 2
                              : colorType == 2                 ? 3
                                                               : 4;
    const unsigned bitsPerPixel = channels * depth;
    // Bytes in one row, rounded up to whole bytes. For example, 3 pixels at 1 bit each give 1
    // byte.
    auto rowBytes = [&](std::uint32_t w) { return (std::size_t{w} * bitsPerPixel + 7) / 8; };
    Bytes raw;
    auto addRows = [&](std::uint32_t w, std::uint32_t h) {
        // An empty pass contributes no rows at all, not even filter bytes.
        if (w == 0 || h == 0) {
            return;
        }
        for (std::uint32_t y = 0; y < h; ++y) {
            // Each row starts with a random filter type from 0 to 4, so every filter is decoded.
            raw.push_back(static_cast<std::uint8_t>(random.Below(5)));
            for (std::size_t i = 0; i < rowBytes(w); ++i) {
                raw.push_back(static_cast<std::uint8_t>(random.Next()));
            }
        }
    };
    if (interlaced) {
        // The seven Adam7 passes, as x start, y start, x step and y step.
        const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) {
            addRows(PassSize(width, p[0], p[2]), PassSize(height, p[1], p[3]));
        }
    } else {
        addRows(width, height);
    }
    std::vector<Chunk> chunks;
    Bytes header;
    PutBig32(header, width);
    PutBig32(header, height);
    // Depth, colour type, then compression 0, filter 0, and 1 for interlaced.
    header.insert(header.end(), {depth, colorType, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    chunks.push_back({"IHDR", header});
    if (colorType == 3) {
        // A full palette, so that every index of the random pixels is inside it.
        Bytes palette(3u << depth);
        for (auto& b : palette) {
            b = static_cast<std::uint8_t>(random.Next());
        }
        chunks.push_back({"PLTE", palette});
        // One alpha value for each of the first entries (never more than the palette has).
        chunks.push_back({"tRNS", Bytes{0, 128, 255}});
        // Trimmed to min(3, 2^depth) entries; for example, depth 1 keeps 2 alpha values.
        chunks.back().Data.resize(std::min<std::size_t>(3, std::size_t{1} << depth));
    } else if (colorType == 0) {
        // A single grey sample value as the transparent colour.
        chunks.push_back({"tRNS", Bytes{0, 1}});
    } else if (colorType == 2) {
        // One red, green and blue sample as the transparent colour.
        chunks.push_back({"tRNS", Bytes{0, 1, 0, 2, 0, 3}});
    }
    chunks.push_back({"gAMA", Bytes{0, 0, 0xB1, 0x8F}});
    const Bytes compressed = Deflate(raw);
    // Two IDAT chunks, as streaming encoders write them.
    const std::size_t half = compressed.size() / 2;
    chunks.push_back(
        {"IDAT", Bytes(compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(half))});
    chunks.push_back(
        {"IDAT", Bytes(compressed.begin() + static_cast<std::ptrdiff_t>(half), compressed.end())});
    chunks.push_back({"IEND", {}});
    return JoinChunks(chunks);
}

const std::vector<Bytes>& PngSeeds()
{
    static const std::vector<Bytes> seeds = [] {
        std::vector<Bytes> s;
        for (const wchar_t* name : {L"PngTopLeft", L"PngLeft", L"PngBottom", L"PngReflection", L"GlyphStick",
                                    L"GlyphAdd", L"transparent40percent"}) {
            s.push_back(ResourceBytes(name));
        }
        // A fixed Random seed, so the generated seeds are the same on every run and a failing
        // input seed still reproduces.
        Random random(20240615);
        // Each colour type paired with depths used with it; every layout is built both plain and
        // interlaced, with widths 1 to 11 and heights 1 to 9.
        const std::pair<std::uint8_t, std::uint8_t> layouts[] = {{0, 1}, {0, 2},  {0, 4},  {0, 8}, {0, 16},
                                                                 {2, 8}, {2, 16}, {3, 1},  {3, 2}, {3, 4},
                                                                 {3, 8}, {4, 8},  {4, 16}, {6, 8}, {6, 16}};
        for (const auto& [colorType, depth] : layouts) {
            for (bool interlaced : {false, true}) {
                const auto width = static_cast<std::uint32_t>(1 + random.Below(11));
                const auto height = static_cast<std::uint32_t>(1 + random.Below(9));
                s.push_back(BuildPng(width, height, colorType, depth, interlaced, random));
            }
        }
        return s;
    }();
    return seeds;
}

// Mutations that know the format: most inputs get their CRCs repaired so that the checks
// behind the CRC test are reached, some get new header values, some new pixel data.
Bytes MakePngInput(const std::vector<Bytes>& seeds, Random& random)
{
    // Three in ten plain mutations, three in ten with CRCs repaired, two in ten with a new header,
    // and two in ten with new pixel data.
    const std::size_t strategy = random.Below(10);
    if (strategy < 3) {
        return Mutate(seeds, random); // CRCs as the mutation left them
    }
    if (strategy < 6) {
        Bytes png = Mutate(seeds, random);
        RepairCrcs(png);
        return png;
    }
    bool complete = false;
    // The chunk-based strategies need a seed whose first chunk is a 13-byte IHDR; anything else
    // falls back to plain mutation.
    std::vector<Chunk> chunks = SplitChunks(seeds[random.Below(seeds.size())], &complete);
    if (chunks.empty() || chunks[0].Type != "IHDR" || chunks[0].Data.size() != 13) {
        return Mutate(seeds, random);
    }
    if (strategy < 8) {
        // New header values: boundary sizes and any colour type and depth.
        const std::uint32_t sizes[] = {0,     1,          2,          7,          8,       9,
                                       255,   256,        4096,       4097,       65535,   65536,
                                       65537, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 16777216};
        // IHDR layout: width at 0, height at 4, then depth, colour type, compression, filter and
        // interlace at 8 to 12.
        Bytes& h = chunks[0].Data;
        Bytes fields;
        if (random.OneIn(2)) {
            PutBig32(fields, sizes[random.Below(std::size(sizes))]);
        } else {
            // Otherwise the seed's own width is kept.
            fields.assign(h.begin(), h.begin() + 4);
        }
        if (random.OneIn(2)) {
            PutBig32(fields, sizes[random.Below(std::size(sizes))]);
        } else {
            fields.insert(fields.end(), h.begin() + 4, h.begin() + 8);
        }
        const std::uint8_t depths[] = {0, 1, 2, 3, 4, 8, 16, 32};
        const std::uint8_t types[] = {0, 1, 2, 3, 4, 5, 6, 7};
        fields.push_back(random.OneIn(2) ? depths[random.Below(std::size(depths))] : h[8]);
        fields.push_back(random.OneIn(2) ? types[random.Below(std::size(types))] : h[9]);
        // Compression and filter change one time in eight and interlace one time in three, to
        // values 0 to 2, so the value just past the valid ones is tried too.
        fields.push_back(random.OneIn(8) ? static_cast<std::uint8_t>(random.Below(3)) : h[10]);
        fields.push_back(random.OneIn(8) ? static_cast<std::uint8_t>(random.Below(3)) : h[11]);
        fields.push_back(random.OneIn(3) ? static_cast<std::uint8_t>(random.Below(3)) : h[12]);
        h = fields;
        // JoinChunks writes fresh CRCs, so the changed header passes the CRC test and reaches the
        // header checks.
        return JoinChunks(chunks);
    }
    // New pixel data: the rows inflated, mutated (filter bytes, palette indexes, length)
    // and compressed again into one IDAT.
    Bytes compressed;
    for (const Chunk& chunk : chunks) {
        if (chunk.Type == "IDAT") {
            // Joins the data of every IDAT chunk in order, since together they form one zlib
            // stream.
            compressed.insert(compressed.end(), chunk.Data.begin(), chunk.Data.end());
        }
    }
    // At most 1 MiB of rows is taken, even if the header claims more.
    const Bytes raw = InflateSome(compressed, 1u << 20);
    if (raw.empty()) {
        return Mutate(seeds, random);
    }
    // The rows are the only seed, so a splice here joins the rows with themselves.
    const Bytes mutated = Mutate(std::vector<Bytes>{raw}, random);
    std::vector<Chunk> rebuilt;
    bool placed = false;
    for (const Chunk& chunk : chunks) {
        if (chunk.Type != "IDAT") {
            rebuilt.push_back(chunk);
        } else if (!placed) {
            rebuilt.push_back({"IDAT", Deflate(mutated)});
            placed = true;
        }
    }
    return JoinChunks(rebuilt);
}

void ParsePng(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    Forms::PngImage image;
    image.LoadFromBytes(guarded.Data(), guarded.Size(), L"robustness");
    // Reads the first and the last pixel, so the decoded size and pixel storage must agree.
    image.Pixel(0, 0);
    image.Pixel(image.Width() - 1, image.Height() - 1);
}

// The decoder may hold the pixels as 32-bit values (up to its pixel limit) and the
// inflated rows, which deflate cannot make more than 1032 times larger than its input.
std::size_t PngAllocationLimit(std::size_t inputSize)
{
    // The largest pixel buffer the decoder may hold: kMaxPixels pixels of 4 bytes each.
    const std::size_t pixels = static_cast<std::size_t>(Forms::PngImage::kMaxPixels) * 4;
    // For example, a 1000-byte input gives min(pixel buffer, 1,100,000) + 64,000, and never less
    // than kAllocationFloor.
    return std::max<std::size_t>(kAllocationFloor,
                                 std::min<std::size_t>(pixels, 1100 * inputSize) + 64 * inputSize);
}

// ------------------------------------------------------------------ model

// A model folder with two groups whose three list files are written before each input,
// one of them replaced by the input.
enum class ModelFile
{
    // groups.txt at the model root.
    Groups,
    // settings.txt in each group folder.
    Settings,
    // config.txt in each group folder.
    Links
};

const std::wstring& ModelFolder()
{
    // Two group folders, each holding three empty .lnk files whose names match the valid files
    // below.
    static const std::wstring folder = [] {
        std::wstring root = WorkFolder() + L"\\model";
        ::CreateDirectoryW(root.c_str(), nullptr);
        for (const wchar_t* group : {L"\\20240101120000000", L"\\Zweite"}) {
            const std::wstring path = root + group;
            ::CreateDirectoryW(path.c_str(), nullptr);
            for (const wchar_t* link : {L"\\Notes.lnk", L"\\Mail.lnk", L"\\Calc.lnk"}) {
                WriteBytes(path + link, {});
            }
        }
        return root;
    }();
    return folder;
}

const Bytes& ValidModelFile(ModelFile which)
{
    // Names the two group folders that ModelFolder creates.
    static const Bytes groups = TextBytes("[Group]\r\nCount=2\r\n0=20240101120000000\r\n1=Zweite\r\n");
    static const Bytes settings =
        TextBytes("[Rect]\r\nX=120\r\nY=48\r\nColumn=4\r\n[IconStyle]\r\nIsLarge=0\r\n"
                  "IsTitleVisible=1\r\n[Background]\r\nIndex=5\r\n");
    static const Bytes links = TextBytes("[Link]\r\nCount=3\r\n0=Notes.lnk\r\n1=Mail.lnk\r\n2=Calc.lnk\r\n"
                                         "[LinkIsShowingToolTip]\r\n0=1\r\n1=0\r\n2=1\r\n");
    switch (which) {
    case ModelFile::Groups:
        return groups;
    case ModelFile::Settings:
        return settings;
    case ModelFile::Links:
        break;
    }
    // Links falls through to here, so every value of the enum returns a file.
    return links;
}

void ParseModel(ModelFile which, const Bytes& input)
{
    const std::wstring& root = ModelFolder();
    // Every file is rewritten before each input: only the chosen one carries the input, and the
    // rest are valid again even if an earlier input changed them.
    WriteBytes(root + L"\\groups.txt",
               which == ModelFile::Groups ? input : ValidModelFile(ModelFile::Groups));
    // Both groups get the same settings and link list, so a mutated file is read twice.
    for (const wchar_t* group : {L"\\20240101120000000", L"\\Zweite"}) {
        WriteBytes(root + group + L"\\settings.txt",
                   which == ModelFile::Settings ? input : ValidModelFile(ModelFile::Settings));
        WriteBytes(root + group + L"\\config.txt",
                   which == ModelFile::Links ? input : ValidModelFile(ModelFile::Links));
    }
    TilebayModel model;
    model.mFolder = root; // not SetFolder: no starting data is wanted here
    model.Load();
    for (const auto& group : model.mGroups) {
        // Asks each loaded link for its path, so entries the loader accepted are also used.
        for (const auto& link : group->mLinks) {
            link->GetPath();
        }
    }
}

// ------------------------------------------------------------------ dropped data

// Global memory holding a copy of the bytes, sized exactly.
HGLOBAL CopyToGlobal(const Bytes& bytes)
{
    // At least one byte, so an empty input still gets a real block to hand over.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(bytes.size(), 1));
    if (memory == nullptr) {
        return nullptr;
    }
    // If locking fails, the block is returned unfilled.
    if (void* data = ::GlobalLock(memory)) {
        if (!bytes.empty()) {
            std::memcpy(data, bytes.data(), bytes.size());
        }
        ::GlobalUnlock(memory);
    }
    return memory;
}

// Offers one block of global memory in one format, as a drag source in another program
// would.
class OneFormatDataObject : public IDataObject
{
public:
    // Holds a reference to the bytes, so the object must not outlive them; ParseDrop keeps both on
    // its stack.
    OneFormatDataObject(CLIPFORMAT format, const Bytes& bytes)
        : mFormat(format)
        , mBytes(bytes)
    {}

    // Only IUnknown and IDataObject are answered; every other request gets a null pointer and
    // E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the caller's stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        // Only the one format, and only when the caller accepts global memory.
        if (format->cfFormat != mFormat || (format->tymed & TYMED_HGLOBAL) == 0) {
            return DV_E_FORMATETC;
        }
        medium->tymed = TYMED_HGLOBAL;
        // Each call hands over a fresh copy. A null pUnkForRelease leaves the freeing to the
        // receiver, as STGMEDIUM rules require.
        medium->hGlobal = CopyToGlobal(mBytes);
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        // Checks only the format, not the medium.
        return format->cfFormat == mFormat ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        // Clears the out structure's target device before returning E_NOTIMPL.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    CLIPFORMAT mFormat;
    const Bytes& mBytes;
};

void ParseDrop(CLIPFORMAT format, const Bytes& input)
{
    // The shortcut made from the dropped data is deleted after each input, so the next run starts
    // without it.
    const std::wstring link = WorkFolder() + L"\\dropped.lnk";
    OneFormatDataObject data(format, input);
    CreateLinkFromDataObject(link, &data);
    ::DeleteFileW(link.c_str());
}

const std::vector<Bytes>& DropFileSeeds()
{
    static const std::vector<Bytes> seeds = [] {
        auto build = [](const std::vector<std::wstring>& names, bool wide) {
            DROPFILES header{};
            // The file names start right after the DROPFILES header.
            header.pFiles = sizeof(DROPFILES);
            header.pt = POINT{10, 20};
            // fWide picks UTF-16 names; otherwise each name is written one byte per character,
            // keeping only the low byte of each wchar_t.
            header.fWide = wide ? TRUE : FALSE;
            Bytes bytes(sizeof(header));
            std::memcpy(bytes.data(), &header, sizeof(header));
            for (const std::wstring& name : names) {
                if (wide) {
                    const Bytes text = Utf16Bytes(name + L'\0', false);
                    bytes.insert(bytes.end(), text.begin(), text.end());
                } else {
                    for (wchar_t c : name) {
                        bytes.push_back(static_cast<std::uint8_t>(c));
                    }
                    bytes.push_back(0);
                }
            }
            // A second terminator ends the list: two zero bytes when wide, one otherwise.
            bytes.insert(bytes.end(), wide ? 2 : 1, 0);
            return bytes;
        };
        const std::wstring folder = WorkFolder();
        // Seeds: one file in the work folder, two system programs, a non-ASCII name next to a
        // drive root, and one list of single-byte names.
        return std::vector<Bytes>{build({folder + L"\\settings.ini"}, true),
                                  build({L"C:\\windows\\notepad.exe", L"C:\\windows\\regedit.exe"}, true),
                                  build({folder + L"\\\u4e2d\u6587 notes.txt", L"C:\\"}, true),
                                  build({L"C:\\windows\\notepad.exe"}, false)};
    }();
    return seeds;
}

// Shell ID list arrays of real items (a folder and the files in it) and of made-up ones.
const std::vector<Bytes>& IdListSeeds()
{
    static const std::vector<Bytes> seeds = [] {
        auto listBytes = [](LPCITEMIDLIST list) {
            const auto* raw = reinterpret_cast<const std::uint8_t*>(list);
            return Bytes(raw, raw + GetIdListSize(list));
        };
        auto build = [](const Bytes& parent, const std::vector<Bytes>& children) {
            // A CIDA-style header: the item count, then the offset of the parent list, then one
            // offset per child. Every offset is counted from the start of the block.
            std::vector<UINT> header(children.size() + 2);
            header[0] = static_cast<UINT>(children.size());
            // The first list begins right after the header, which has (children + 2) UINTs; for
            // one child that is 12 bytes.
            UINT offset = static_cast<UINT>(header.size() * sizeof(UINT));
            Bytes lists;
            auto add = [&](const Bytes& list) {
                const UINT at = offset;
                lists.insert(lists.end(), list.begin(), list.end());
                offset += static_cast<UINT>(list.size());
                return at;
            };
            header[1] = add(parent);
            for (std::size_t i = 0; i < children.size(); ++i) {
                header[i + 2] = add(children[i]);
            }
            Bytes bytes(header.size() * sizeof(UINT));
            std::memcpy(bytes.data(), header.data(), bytes.size());
            bytes.insert(bytes.end(), lists.begin(), lists.end());
            return bytes;
        };
        std::vector<Bytes> s;
        const std::wstring folder = WorkFolder();
        WriteBytes(folder + L"\\item.txt", TextBytes("item"));
        LPITEMIDLIST parent = ::ILCreateFromPathW(folder.c_str());
        LPITEMIDLIST item = ::ILCreateFromPathW((folder + L"\\item.txt").c_str());
        LPITEMIDLIST system = ::ILCreateFromPathW(L"C:\\windows\\notepad.exe");
        if (parent != nullptr && item != nullptr) {
            // Only the last ID of `item` is taken, so the child is relative to the folder given as
            // parent.
            s.push_back(build(listBytes(parent), {listBytes(::ILFindLastID(item))}));
        }
        if (system != nullptr) {
            // A parent of only the two-byte zero terminator is an empty ID list, so the child is
            // given as a full path from the desktop.
            s.push_back(build(Bytes{0, 0}, {listBytes(system)}));
        }
        // Made-up items: the structure is right, the contents mean nothing to the shell.
        s.push_back(build(Bytes{6, 0, 1, 2, 3, 4, 0, 0}, {Bytes{4, 0, 9, 9, 5, 0, 1, 2, 3, 0, 0}}));
        ::ILFree(parent);
        ::ILFree(item);
        ::ILFree(system);
        return s;
    }();
    return seeds;
}

// Bitmap files of each header and pixel kind the check accepts, small enough that a
// mutation often lands in a header field.
const std::vector<Bytes>& BmpSeeds()
{
    static const std::vector<Bytes> seeds = [] {
        // Writes `bytes` bytes of `value` little-endian, as bitmap headers store them.
        auto put = [](Bytes& b, std::size_t at, std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
            }
        };
        auto build = [&](std::uint32_t headerSize, int width, int height, int bitCount,
                         std::uint32_t compression, std::uint32_t colours) {
            // Rows are padded to a multiple of 4 bytes; for example, width 5 at 24 bits gives 15
            // bytes of pixels and 16 in the file.
            const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
            // A negative height marks a top-down image and still has |height| rows.
            const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
            // The 40-byte header is followed by 12 bytes of colour masks when compression is 3;
            // the 124-byte header holds them itself.
            const std::size_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
            // Colour table entries are 3 bytes after the 12-byte header and 4 bytes after the
            // larger ones.
            const std::size_t table = colours * (headerSize == 12 ? 3 : 4);
            const std::size_t offset = 14 + headerSize + masks + table;
            Bytes b(offset + rowBytes * rows, 0);
            b[0] = 'B';
            b[1] = 'M';
            put(b, 2, static_cast<std::uint32_t>(b.size()), 4);
            put(b, 10, static_cast<std::uint32_t>(offset), 4);
            put(b, 14, headerSize, 4);
            // The 12-byte header stores width and height as 16-bit fields; the larger headers use
            // 32 bits for them and add the compression and colour-count fields.
            if (headerSize == 12) {
                put(b, 18, static_cast<std::uint32_t>(width), 2);
                put(b, 20, static_cast<std::uint32_t>(height), 2);
                put(b, 22, 1, 2);
                put(b, 24, static_cast<std::uint32_t>(bitCount), 2);
            } else {
                put(b, 18, static_cast<std::uint32_t>(width), 4);
                put(b, 22, static_cast<std::uint32_t>(height), 4);
                put(b, 26, 1, 2);
                put(b, 28, static_cast<std::uint32_t>(bitCount), 2);
                put(b, 30, compression, 4);
                put(b, 46, colours, 4);
                if (compression == 3) {
                    // Both branches give offset 54: right after the 40-byte header, or at the mask
                    // fields inside the 124-byte header.
                    const std::size_t at = headerSize == 40 ? 54 : 14 + 40;
                    const bool wide = bitCount == 32;
                    // 32-bit pixels get 8-bit masks, and 16-bit pixels get 5-6-5 masks.
                    put(b, at, wide ? 0x00FF0000u : 0xF800u, 4);
                    put(b, at + 4, wide ? 0x0000FF00u : 0x07E0u, 4);
                    put(b, at + 8, wide ? 0x000000FFu : 0x001Fu, 4);
                }
            }
            for (std::size_t i = offset; i < b.size(); ++i) {
                // Fills the table and pixels with a varying pattern, so they are not all zero.
                b[i] = static_cast<std::uint8_t>(i * 37);
            }
            return b;
        };
        // Seeds: 24- and 32-bit pixels (one top-down), 8-bit with a colour table, 4-bit with the
        // 12-byte header, 1-bit, and 16- and 32-bit with masks.
        return std::vector<Bytes>{build(40, 5, 3, 24, 0, 0), build(40, 4, -2, 32, 0, 0),
                                  build(40, 3, 3, 8, 0, 4),  build(12, 7, 2, 4, 0, 16),
                                  build(40, 9, 1, 1, 0, 2),  build(40, 3, 2, 16, 3, 0),
                                  build(124, 2, 2, 32, 3, 0)};
    }();
    return seeds;
}

// Checks the file and, when it is accepted, reads every byte the layout names, from a
// buffer that ends at a guard page: a layout reaching past the file faults.
void ParseBmp(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    const Forms::BmpCheckResult result = Forms::CheckBmp(guarded.Data(), guarded.Size());
    if (!result.Ok) {
        return;
    }
    const Forms::BmpLayout& layout = result.Layout;
    // volatile keeps the reads from being dropped, so every byte of the accepted layout is really
    // touched.
    volatile std::uint8_t sum = 0;
    for (std::size_t i = 0; i < layout.BitsSize; ++i) {
        // Reads BitsSize bytes from BitsOffset; a layout that the check accepted but that reaches
        // past the input faults at the guard page.
        sum = static_cast<std::uint8_t>(sum + guarded.Data()[layout.BitsOffset + i]);
    }
}

// A shortcut file as the program writes it, and one of the system's own.
const std::vector<Bytes>& LinkFileSeeds()
{
    static const std::vector<Bytes> seeds = [] {
        std::vector<Bytes> s;
        const std::wstring folder = WorkFolder();
        const std::wstring targets[] = {L"C:\\windows\\notepad.exe", folder};
        int n = 0;
        for (const std::wstring& target : targets) {
            // Each target gets its own temporary shortcut, read back as bytes and then deleted.
            const std::wstring link = folder + L"\\seed" + std::to_wstring(n++) + L".lnk";
            if (SUCCEEDED(CreateLinkFromPath(link, target))) {
                if (auto bytes = Forms::ReadFileBytes(link)) {
                    s.push_back(std::move(*bytes));
                }
            }
            ::DeleteFileW(link.c_str());
        }
        // If no shortcut at all could be made, the seed source throws rather than leaving this
        // parser with nothing to mutate.
        if (s.empty()) {
            throw std::runtime_error("no shortcut file could be made as a seed");
        }
        return s;
    }();
    return seeds;
}

void ParseLinkFile(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    // Checks raw shortcut bytes from memory, without the shell.
    CheckLinkFile(guarded.Data(), guarded.Size());
}

void ParseDropFilesBlock(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    // Parses the DROPFILES block directly, without going through a data object.
    ParseDropFiles(guarded.Data(), guarded.Size());
}

void ParseIdListBlock(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    // Parses the shell ID list array directly, without going through a data object.
    ParseIdListArray(guarded.Data(), guarded.Size());
}

// ------------------------------------------------------------------ icon cache

// Cache files of a few shortcuts over shared images of both sizes, failed and nameless
// entries among them.
const std::vector<Bytes>& IconCacheSeeds()
{
    static const std::vector<Bytes> seeds = [] {
        // Makes a square image in which every fifth pixel is 0 and the rest are opaque, with
        // values from `seed` and the pixel index.
        auto image = [](int size, std::uint32_t seed) {
            auto made = std::make_shared<Forms::PixelImage>();
            made->Width = made->Height = size;
            made->Pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
            for (std::size_t i = 0; i < made->Pixels.size(); ++i) {
                made->Pixels[i] =
                    (i % 5 == 0) ? 0 : 0xFF000000u | (seed * 40503u + static_cast<std::uint32_t>(i / 7));
            }
            return std::shared_ptr<const Forms::PixelImage>(made);
        };
        std::vector<Bytes> s;
        // With 1, 3 and 12 shortcuts, the larger caches cover every combination below: missing
        // large or small images, empty names, failed entries and empty icon sources.
        for (int shortcuts : {1, 3, 12}) {
            IconCache cache;
            for (int n = 0; n < shortcuts; ++n) {
                ShortcutLook look;
                look.Large = n % 4 == 3 ? nullptr : image(32, static_cast<std::uint32_t>(n % 3));
                look.Small = n % 2 == 0 ? image(16, static_cast<std::uint32_t>(n % 3)) : nullptr;
                look.Name = n % 3 == 1 ? L"" : L"Shortcut \u4e2d " + std::to_wstring(n);
                look.Failed = n % 5 == 4;
                look.IconSource = n % 2 == 0 ? L"C:\\Programs\\app.exe" : L"";
                look.IconSourceWrite = 133000000000000000ull + static_cast<std::uint64_t>(n);
                // Stamps 400 + n; ParseIconCache looks up items 0 and 1 with stamps 400 and 401.
                look.Stamp = ShortcutStamp{static_cast<std::uint64_t>(400 + n), 133500000000000000ull};
                cache.Store(L"C:\\Data\\group\\item" + std::to_wstring(n) + L".lnk", look);
            }
            s.push_back(cache.SaveToBytes());
        }
        // An empty cache as well, so a file with no entries is a seed.
        s.push_back(IconCache().SaveToBytes());
        return s;
    }();
    return seeds;
}

// Header fields: magic, version, entry count, image count, body length, stored length, CRC.
constexpr std::size_t kIconCacheHeader = 28;

// Overwrites four existing bytes little-endian; `at` + 4 must not exceed the size.
void PutLittle32(Bytes& b, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Mutations that know the format: some inputs as mutated, some with the stored length and
// CRC made right again, most with the inflated body mutated and packed again, so that the
// checks of the body's records are reached.
Bytes MakeIconCacheInput(const std::vector<Bytes>& seeds, Random& random)
{
    // Two in ten plain mutations, two in ten with the length and CRC made right again, and six in
    // ten with the body rebuilt.
    const std::size_t strategy = random.Below(10);
    if (strategy < 2) {
        return Mutate(seeds, random);
    }
    if (strategy < 4) {
        Bytes file = Mutate(seeds, random);
        if (file.size() >= kIconCacheHeader) {
            // The stored length at 20 and the CRC at 24 both cover everything after the 28-byte
            // header, so the file passes those checks even though its body may no longer inflate.
            PutLittle32(file, 20, static_cast<std::uint32_t>(file.size() - kIconCacheHeader));
            PutLittle32(
                file, 24,
                static_cast<std::uint32_t>(::crc32(0, file.data() + kIconCacheHeader,
                                                   static_cast<uInt>(file.size() - kIconCacheHeader))));
        }
        return file;
    }
    const Bytes& seed = seeds[random.Below(seeds.size())];
    // The seeds come from SaveToBytes, and the bytes after the header are the deflated body.
    const Bytes stored(seed.begin() + kIconCacheHeader, seed.end());
    const Bytes body = InflateSome(stored, 1u << 20);
    if (body.empty()) {
        return Mutate(seeds, random);
    }
    // The inflated body is the only seed, so splices join it with itself.
    const Bytes mutated = Mutate(std::vector<Bytes>{body}, random);
    const Bytes packed = Deflate(mutated);
    // The seed's header is kept, then its length, CRC and counts are set below.
    Bytes file(seed.begin(), seed.begin() + kIconCacheHeader);
    file.insert(file.end(), packed.begin(), packed.end());
    // Mostly the true body length; sometimes the counts too are changed.
    PutLittle32(file, 16,
                random.OneIn(8) ? static_cast<std::uint32_t>(random.Next())
                                : static_cast<std::uint32_t>(mutated.size()));
    // One time in four, the entry count at 8 or the image count at 12 is changed: half the time to
    // a small number below 40, otherwise to any 32-bit value.
    if (random.OneIn(4)) {
        PutLittle32(file, 8 + 4 * random.Below(2),
                    random.OneIn(2) ? static_cast<std::uint32_t>(random.Below(40))
                                    : static_cast<std::uint32_t>(random.Next()));
    }
    // The stored length and CRC always match the new packed body, so the loader gets past them to
    // the records.
    PutLittle32(file, 20, static_cast<std::uint32_t>(packed.size()));
    PutLittle32(file, 24,
                static_cast<std::uint32_t>(::crc32(0, packed.data(), static_cast<uInt>(packed.size()))));
    return file;
}

void ParseIconCache(const Bytes& input)
{
    const GuardedBuffer guarded(input.data(), input.size());
    IconCache cache;
    if (cache.LoadFromBytes(guarded.Data(), guarded.Size())) {
        // What was accepted is used as the loader uses it, and written again.
        cache.Find(L"C:\\Data\\group\\item0.lnk", ShortcutStamp{400, 133500000000000000ull});
        cache.Find(L"c:\\data\\GROUP\\ITEM1.LNK", ShortcutStamp{401, 133500000000000000ull});
        const Bytes again = cache.SaveToBytes();
        IconCache reloaded;
        // An accepted cache must save to bytes that load again; failing that round trip throws.
        if (!reloaded.LoadFromBytes(again.data(), again.size())) {
            throw std::runtime_error("an accepted icon cache does not read back after a save");
        }
    }
}

// The body is inflated whole (at most what deflate can make of the input, and never
// beyond the file limit), and the images and entries read from it.
std::size_t IconCacheAllocationLimit(std::size_t inputSize)
{
    // For example, a 1000-byte input allows min(kMaxFileBytes, 1,100,000) + 64,000, and never less
    // than kAllocationFloor.
    return std::max<std::size_t>(
        kAllocationFloor, std::min<std::size_t>(IconCache::kMaxFileBytes, 1100 * inputSize) + 64 * inputSize);
}

} // namespace

std::size_t DefaultAllocationLimit(std::size_t inputSize)
{
    // 64 bytes of allocation per input byte, with kAllocationFloor as the minimum for small
    // inputs.
    return std::max<std::size_t>(kAllocationFloor, 64 * inputSize);
}

const std::vector<Parser>& Parsers()
{
    static const std::vector<Parser> table = [] {
        // Plain mutation, for formats with no format-aware input maker.
        const auto mutate = [](const std::vector<Bytes>& seeds, Random& random) {
            return Mutate(seeds, random);
        };
        // The seed sources are functions, so seeds are built only when asked for, not when the
        // table is made.
        const auto textSeeds = [] {
            std::vector<Bytes> s = IniSeeds();
            s.push_back(ResourceBytes(L"CULTURETEXT_ZH_CN"));
            s.push_back(TextBytes("plain ASCII\nand a second line"));
            s.push_back(TextBytes("\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\r\n\xF0\x9F\x98\x80"));
            return s;
        };
        // Each entry gives a name, a seed source, a parse function, an input maker and an
        // allocation limit. The same seeds feed several entries, for example the drop seeds serve
        // both the data-object path and the direct block parser.
        return std::vector<Parser>{
            {"ini file", IniSeeds, ParseIniFile, mutate, DefaultAllocationLimit},
            {"ini text", IniSeeds, ParseIniText, mutate, DefaultAllocationLimit},
            {"text decoding", textSeeds, ParseDecodings, mutate, DefaultAllocationLimit},
            {"string list", textSeeds, ParseStringList, mutate, DefaultAllocationLimit},
            {"culture texts",
             [] {
                 return std::vector<Bytes>{ResourceBytes(L"CULTURETEXT"),
                                           ResourceBytes(L"CULTURETEXT_ZH_CN")};
             },
             ParseCultureTexts, mutate, DefaultAllocationLimit},
            {"advertisements",
             [] {
                 return std::vector<Bytes>{ResourceBytes(L"LINKAD"), ResourceBytes(L"LINKAD_ZH_CN")};
             },
             ParseAdvertisements, mutate, DefaultAllocationLimit},
            {"png decoder", PngSeeds, ParsePng, MakePngInput, PngAllocationLimit},
            {"group list", [] { return std::vector<Bytes>{ValidModelFile(ModelFile::Groups)}; },
             [](const Bytes& b) { ParseModel(ModelFile::Groups, b); }, mutate, DefaultAllocationLimit},
            {"group settings", [] { return std::vector<Bytes>{ValidModelFile(ModelFile::Settings)}; },
             [](const Bytes& b) { ParseModel(ModelFile::Settings, b); }, mutate, DefaultAllocationLimit},
            {"shortcut list", [] { return std::vector<Bytes>{ValidModelFile(ModelFile::Links)}; },
             [](const Bytes& b) { ParseModel(ModelFile::Links, b); }, mutate, DefaultAllocationLimit},
            {"dropped files", DropFileSeeds, [](const Bytes& b) { ParseDrop(CF_HDROP, b); }, mutate,
             DefaultAllocationLimit},
            {"dropped shell items", IdListSeeds,
             [](const Bytes& b) { ParseDrop(ShellIdListArrayFormat(), b); }, mutate, DefaultAllocationLimit},
            {"drop file list block", DropFileSeeds, ParseDropFilesBlock, mutate, DefaultAllocationLimit},
            {"shell item array block", IdListSeeds, ParseIdListBlock, mutate, DefaultAllocationLimit},
            {"bitmap check", BmpSeeds, ParseBmp, mutate, DefaultAllocationLimit},
            {"shortcut file check", LinkFileSeeds, ParseLinkFile, mutate, DefaultAllocationLimit},
            {"icon cache", IconCacheSeeds, ParseIconCache, MakeIconCacheInput, IconCacheAllocationLimit},
        };
    }();
    // Built once on the first call; later calls return the same table.
    return table;
}

} // namespace Robustness
