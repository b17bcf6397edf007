/*
 * Tests for PngImage's decoder and for drawing it through Canvas. A small PNG writer builds each
 * test image from raw rows: FilterRows applies each filter's encoder side, and MakePng compresses
 * with zlib, splits the stream over two IDAT chunks and adds CRCs. Decoded pixels are compared
 * with the premultiplied ARGB that Premultiplied works out. Corrupt input comes from cutting,
 * flipping or rewriting bytes, with FixCrcs restoring the checksums so that a change reaches the
 * checks beyond the CRC; every failure must be an ImageError whose message names the image. The
 * drawing tests paint onto a DibSurface and compare the blended colours with Blend.
 */
#include "forms/PngImage.h"

#include "forms/Canvas.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Forms::ImageError;
using Forms::PngImage;
using Bytes = std::vector<std::uint8_t>;

namespace {

// ---- A small PNG writer, independent of the decoder: raw rows are filtered here with the
// encoder's side of each filter, compressed with zlib and wrapped in CRC-checked chunks.

void PutBigEndian32(Bytes& out, std::uint32_t v)
{
    // Most significant byte first, as PNG stores every length and number.
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(Bytes& out, const char* type, const Bytes& body)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(body.size()));
    // The CRC covers the four type bytes and the body, but not the length.
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian32(out,
                   static_cast<std::uint32_t>(::crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

Bytes Compress(const Bytes& raw)
{
    // compressBound gives the largest size the output can reach, and the buffer is then cut to
    // what compress actually produced.
    uLongf size = ::compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(::compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

int Paeth(int a, int b, int c)
{
    // Predicts from left a, above b and upper-left c, with ties going to a, then b, then c. For
    // a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so c is chosen.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Filters each row with filters[row % filters.size()] and prefixes the filter byte.
Bytes FilterRows(const std::vector<Bytes>& rows, std::size_t bpp, const std::vector<int>& filters)
{
    Bytes out;
    // The row above the first row counts as all zeros, and so does every byte to the left of the
    // first pixel.
    Bytes previous(rows.empty() ? 0 : rows[0].size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Bytes& row = rows[r];
        const int filter = filters[r % filters.size()];
        out.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t i = 0; i < row.size(); ++i) {
            // a, b and c are the bytes one pixel to the left, directly above, and above-left; a
            // pixel is bpp bytes wide.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = previous[i];
            const int c = i >= bpp ? previous[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                // The average rounds down: a=3, b=4 predicts 3.
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = Paeth(a, b, c);
                break;
            // Filter 0, and any other value, predicts zero and leaves the byte as it is.
            default:
                break;
            }
            // The cast makes the subtraction wrap modulo 256: 5 - 10 is stored as 251.
            out.push_back(static_cast<std::uint8_t>(row[i] - predicted));
        }
        // Filters predict from the unfiltered row above, so the raw row is kept, not the filtered
        // output.
        previous = row;
    }
    return out;
}

struct Header
{
    std::uint32_t width, height;
    // interlace defaults to 0; the Adam7 test passes 1.
    std::uint8_t depth, colorType, interlace = 0;
};

Bytes HeaderBody(const Header& h)
{
    Bytes body;
    PutBigEndian32(body, h.width);
    PutBigEndian32(body, h.height);
    // The two zero bytes are the compression and filter method fields, whose only defined value is
    // 0.
    body.insert(body.end(), {h.depth, h.colorType, 0, 0, h.interlace});
    return body;
}

Bytes MakePng(const Header& h, const Bytes& filteredData, const Bytes& palette = {},
              const Bytes& transparency = {})
{
    // The fixed eight-byte PNG signature.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", HeaderBody(h));
    if (!palette.empty()) {
        PutChunk(png, "PLTE", palette);
    }
    if (!transparency.empty()) {
        PutChunk(png, "tRNS", transparency);
    }
    // Two IDAT chunks, as encoders that split their output make.
    const Bytes compressed = Compress(filteredData);
    // The decoder must join all IDAT bodies into one zlib stream, and splitting in the middle
    // makes that stream cross a chunk boundary.
    const std::size_t half = compressed.size() / 2;
    PutChunk(png, "IDAT", Bytes(compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(half)));
    PutChunk(png, "IDAT", Bytes(compressed.begin() + static_cast<std::ptrdiff_t>(half), compressed.end()));
    PutChunk(png, "IEND", {});
    return png;
}

std::uint32_t Premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // Rounds to the nearest value: v=200 with a=100 gives (20000 + 127) / 255 = 78. A zero alpha
    // turns every channel to 0.
    auto m = [a](std::uint8_t v) { return static_cast<std::uint32_t>((v * a + 127) / 255); };
    return (std::uint32_t{a} << 24) | (m(r) << 16) | (m(g) << 8) | m(b);
}

// Deterministic RGBA test pixels with every kind of alpha.
std::vector<Bytes> RgbaRows(std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    std::vector<Bytes> rows(height, Bytes(width * 4));
    std::uint32_t state = seed;
    for (auto& row : rows) {
        for (auto& byte : row) {
            // A linear congruential generator, so one seed always gives the same pixels; bits 16
            // to 23 of the state become each byte.
            state = state * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(state >> 16);
        }
    }
    // Bytes 3 and 7 are the alphas of the first two pixels, forcing the two extremes that random
    // data may miss.
    rows[0][3] = 0;   // fully transparent
    rows[0][7] = 255; // opaque
    return rows;
}

void ExpectPixelsEqual(const PngImage& image, const std::vector<Bytes>& rgbaRows)
{
    ASSERT_EQ(image.Height(), static_cast<int>(rgbaRows.size()));
    // The width comes from the first row, at four bytes per pixel.
    ASSERT_EQ(image.Width(), static_cast<int>(rgbaRows[0].size() / 4));
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const std::uint8_t* p = &rgbaRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x) * 4];
            ASSERT_EQ(image.Pixel(x, y), Premultiplied(p[0], p[1], p[2], p[3])) << "pixel " << x << "," << y;
        }
    }
}

PngImage Decode(const Bytes& png)
{
    PngImage image;
    image.LoadFromBytes(png.data(), png.size(), L"test image");
    return image;
}

// ---- Row filters

class PngFilterTest : public ::testing::TestWithParam<std::vector<int>>
{};

TEST_P(PngFilterTest, UndoesTheRowFiltersOfAnRgbaImage)
{
    const auto rows = RgbaRows(7, 5, 42);
    const Bytes png = MakePng({7, 5, 8, 6}, FilterRows(rows, 4, GetParam()));
    // A one-filter list uses that filter on every row, while {4, 3, 2, 1, 0} gives each row a
    // different filter from the row above it.
    ExpectPixelsEqual(Decode(png), rows);
}

TEST_P(PngFilterTest, UndoesTheRowFiltersOfALowContrastImage)
{
    // Few distinct values make the Paeth predictor's ties frequent.
    auto rows = RgbaRows(16, 12, 9);
    // byte % 8 leaves only the values 0 to 7.
    for (auto& row : rows) {
        for (auto& byte : row) {
            byte = static_cast<std::uint8_t>(byte % 8);
        }
    }
    const Bytes png = MakePng({16, 12, 8, 6}, FilterRows(rows, 4, GetParam()));
    ExpectPixelsEqual(Decode(png), rows);
}

INSTANTIATE_TEST_SUITE_P(Filters, PngFilterTest,
                         ::testing::Values(std::vector<int>{0}, std::vector<int>{1}, std::vector<int>{2},
                                           std::vector<int>{3}, std::vector<int>{4},
                                           std::vector<int>{4, 3, 2, 1, 0}));

// ---- Colour types and bit depths

struct FormatCase
{
    const char* name;
    Header header;
    std::vector<Bytes> rows; // unfiltered
    Bytes palette;
    Bytes transparency;
    std::vector<std::uint32_t> expected; // premultiplied ARGB, row by row
};

class PngFormatTest : public ::testing::TestWithParam<FormatCase>
{};

TEST_P(PngFormatTest, DecodesToPremultipliedArgb)
{
    const FormatCase& c = GetParam();
    // Bits per pixel are depth times channels: 3 for RGB, 2 for grey with alpha, 4 for RGBA, and 1
    // for grey or palette. For 16-bit RGBA that is 64 bits, so bpp is 8.
    const std::size_t bits = c.header.depth * std::size_t{c.header.colorType == 2   ? 3u
                                                          : c.header.colorType == 4 ? 2u
                                                          : c.header.colorType == 6 ? 4u
                                                                                    : 1u};
    // Below 8 bits per pixel the filters still look back one whole byte, so bpp is at least 1: a
    // 2-bit palette gives 2 / 8 = 0, raised to 1. The filter cycle 0, 4, 1 gives neighbouring rows
    // different filters.
    const std::size_t bpp = std::max<std::size_t>(1, bits / 8);
    // Sub-byte images are filtered too: the filters work on bytes whatever the depth.
    const PngImage image =
        Decode(MakePng(c.header, FilterRows(c.rows, bpp, {0, 4, 1}), c.palette, c.transparency));
    ASSERT_EQ(image.Width(), static_cast<int>(c.header.width));
    ASSERT_EQ(image.Height(), static_cast<int>(c.header.height));
    for (std::uint32_t i = 0; i < c.expected.size(); ++i) {
        // expected runs row by row, so index i is pixel (i mod width, i div width).
        EXPECT_EQ(image.Pixel(static_cast<int>(i % c.header.width), static_cast<int>(i / c.header.width)),
                  c.expected[i])
            << "pixel " << i;
    }
}

constexpr std::uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

INSTANTIATE_TEST_SUITE_P(
    Formats, PngFormatTest,
    ::testing::Values(
        FormatCase{"grey1",
                   {10, 2, 1, 0},
                   {{0b10110011, 0b10000000}, {0b01000000, 0b01000000}},
                   {},
                   {},
                   {kWhite, kBlack, kWhite, kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack,
                    kBlack, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}},
        FormatCase{
            "grey2", {4, 1, 2, 0}, {{0b00011011}}, {}, {}, {0xFF000000, 0xFF555555, 0xFFAAAAAA, kWhite}},
        FormatCase{"grey4", {3, 1, 4, 0}, {{0x0F, 0x70}}, {}, {}, {kBlack, kWhite, 0xFF777777}},
        FormatCase{"grey8 with a transparent grey",
                   {2, 1, 8, 0},
                   {{0x80, 0x81}},
                   {},
                   {0x00, 0x80},
                   {0x00000000, 0xFF818181}},
        FormatCase{"grey16", {2, 1, 16, 0}, {{0x12, 0x34, 0xFF, 0xFF}}, {}, {}, {0xFF121212, kWhite}},
        FormatCase{"rgb8 with a transparent colour",
                   {3, 1, 8, 2},
                   {{1, 2, 3, 4, 5, 6, 1, 2, 4}},
                   {},
                   {0, 1, 0, 2, 0, 3},
                   {0x00000000, 0xFF040506, 0xFF010204}},
        FormatCase{"rgb16", {1, 1, 16, 2}, {{0xAB, 0x00, 0xCD, 0x11, 0xEF, 0xFF}}, {}, {}, {0xFFABCDEF}},
        FormatCase{"palette8 with tRNS",
                   {3, 1, 8, 3},
                   {{0, 1, 2}},
                   {255, 0, 0, 0, 255, 0, 0, 0, 255},
                   {0, 128},
                   {0x00000000, 0x80008000, 0xFF0000FF}},
        FormatCase{"palette4",
                   {3, 1, 4, 3},
                   {{0x21, 0x00}},
                   {10, 20, 30, 40, 50, 60, 70, 80, 90},
                   {},
                   {0xFF46505A, 0xFF28323C, 0xFF0A141E}},
        FormatCase{"palette2",
                   {5, 1, 2, 3},
                   {{0b00011000, 0b01000000}},
                   {1, 1, 1, 2, 2, 2, 3, 3, 3},
                   {9},
                   {0x09000000, 0xFF020202, 0xFF030303, 0x09000000, 0xFF020202}},
        FormatCase{"palette1",
                   {9, 1, 1, 3},
                   {{0b01000000, 0b10000000}},
                   {0, 0, 0, 255, 255, 255},
                   {},
                   {kBlack, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}},
        FormatCase{"grey+alpha8", {2, 1, 8, 4}, {{200, 100, 7, 255}}, {}, {}, {0x644E4E4E, 0xFF070707}},
        FormatCase{"grey+alpha16", {1, 1, 16, 4}, {{0x80, 0x01, 0xFF, 0xFF}}, {}, {}, {0xFF808080}},
        FormatCase{"rgba16", {1, 1, 16, 6}, {{0xFF, 0x00, 0, 0, 0, 0, 0x80, 0x7F}}, {}, {}, {0x80800000}}),
    [](const ::testing::TestParamInfo<FormatCase>& param) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the case name becomes '_'.
        std::string name = param.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// ---- Interlacing

TEST(PngImageTest, DecodesAdam7InterlacedImages)
{
    const std::uint32_t width = 11, height = 9;
    const auto rows = RgbaRows(width, height, 7);
    // Each pass is {first column, first row, column step, row step}, and the seven passes together
    // cover every pixel exactly once.
    static constexpr std::uint32_t pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes data;
    for (const auto& p : pass) {
        std::vector<Bytes> passRows;
        for (std::uint32_t y = p[1]; y < height; y += p[3]) {
            Bytes row;
            for (std::uint32_t x = p[0]; x < width; x += p[2]) {
                // Copies the four RGBA bytes of pixel (x, y).
                row.insert(row.end(), &rows[y][x * 4], &rows[y][x * 4] + 4);
            }
            // A row with no columns would add nothing to the data, not even a filter byte; at
            // width 11 every pass has columns.
            if (!row.empty()) {
                passRows.push_back(row);
            }
        }
        // Each pass is filtered on its own, so its first row sees a zero row above it.
        const Bytes filtered = FilterRows(passRows, 4, {1, 2, 3, 4, 0});
        data.insert(data.end(), filtered.begin(), filtered.end());
    }
    // The final header field, 1, selects Adam7, and the decoded image must match the rows as they
    // were before interlacing.
    ExpectPixelsEqual(Decode(MakePng({width, height, 8, 6, 1}, data)), rows);
}

// ---- Corrupt input

Bytes ValidPng()
{
    // A 4 by 3 RGBA image with no filtering. Its first chunk after IHDR starts at byte 33: 8
    // signature bytes, 12 bytes of chunk framing, 13 header bytes.
    return MakePng({4, 3, 8, 6}, FilterRows(RgbaRows(4, 3, 1), 4, {0}));
}

// Rewrites the CRC of every chunk that lies inside the data, so that a change reaches
// the decoder's other checks.
void FixCrcs(Bytes& png)
{
    // Chunks start right after the eight signature bytes, and each adds 12 bytes of length, type
    // and CRC around its body.
    std::size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const std::uint32_t length =
            (std::uint32_t{png[pos]} << 24) | (png[pos + 1] << 16) | (png[pos + 2] << 8) | png[pos + 3];
        // A length that runs past the data ends the walk, so a changed length byte leaves the
        // later CRCs as they were.
        if (length > png.size() - pos - 12) {
            return;
        }
        // The CRC runs over type and body, starting at pos + 4.
        const auto crc = static_cast<std::uint32_t>(::crc32(0, &png[pos + 4], length + 4));
        Bytes crcBytes;
        PutBigEndian32(crcBytes, crc);
        std::copy(crcBytes.begin(), crcBytes.end(),
                  png.begin() + static_cast<std::ptrdiff_t>(pos + 8 + length));
        pos += length + 12;
    }
}

void ExpectCorrupt(const Bytes& png, const std::wstring& reason)
{
    try {
        PngImage image;
        image.LoadFromBytes(png.data(), png.size(), L"Corrupt.png");
        // Reached only when LoadFromBytes returned without throwing.
        ADD_FAILURE() << "no error for a PNG with " << std::string(reason.begin(), reason.end());
    } catch (const ImageError& error) {
        // The message must contain both the name given to the loader and the reason text.
        EXPECT_NE(error.Message().find(L"Corrupt.png"), std::wstring::npos) << "the message names the image";
        EXPECT_NE(error.Message().find(reason), std::wstring::npos)
            << "expected \"" << std::string(reason.begin(), reason.end()) << "\" in the message";
    }
}

TEST(PngImageTest, RejectsCorruptInputWithAnErrorNamingTheImage)
{
    const Bytes good = ValidPng();
    ASSERT_NO_THROW(Decode(good));

    ExpectCorrupt({}, L"signature");
    // The signature alone, with no chunks after it.
    ExpectCorrupt(Bytes(good.begin(), good.begin() + 8), L"truncated");
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    ExpectCorrupt(badSignature, L"signature");

    Bytes badCrc = good;
    // 8 signature bytes; IHDR's 8 bytes of length and type, 13 of body and 4 of CRC; IDAT's 8
    // bytes of length and type; then 2 bytes into its data.
    badCrc[8 + 8 + 13 + 4 + 8 + 2] ^= 0x01; // a byte of the first IDAT's data
    ExpectCorrupt(badCrc, L"CRC");

    // Image data that is no zlib stream, in chunks with right CRCs.
    Bytes badZlib = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(badZlib, "IHDR", HeaderBody({4, 3, 8, 6}));
    // The CRCs are right, so the failure has to come from inflating the data.
    PutChunk(badZlib, "IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x11, 0x22});
    PutChunk(badZlib, "IEND", {});
    ExpectCorrupt(badZlib, L"compressed data");

    auto withHeader = [](const Header& h, const Bytes& data) { return MakePng(h, data); };
    ExpectCorrupt(withHeader({100000, 100000, 8, 6}, Bytes(16, 0)), L"too large");
    ExpectCorrupt(withHeader({4096, 4097, 8, 6}, Bytes(16, 0)), L"too large");
    // Four bytes times 0xFFFFFFFF per row does not fit in 32 bits.
    ExpectCorrupt(withHeader({0xFFFFFFFF, 1, 8, 6}, Bytes(16, 0)), L"too large");
    // A zero width.
    ExpectCorrupt(withHeader({0, 3, 8, 6}, Bytes(16, 0)), L"zero");
    // Colour type 2 is RGB, which PNG allows only at depths 8 and 16.
    ExpectCorrupt(withHeader({4, 3, 4, 2}, Bytes(16, 0)), L"bit depth");
    // PNG defines no colour type 5.
    ExpectCorrupt(withHeader({4, 3, 8, 5}, Bytes(16, 0)), L"colour type");

    // The header promises two rows, but the data holds only one.
    ExpectCorrupt(MakePng({4, 2, 8, 6}, FilterRows(RgbaRows(4, 1, 1), 4, {0})), L"too little image data");
    Bytes badFilter = FilterRows(RgbaRows(4, 3, 1), 4, {0});
    // Each row is one filter byte plus 16 pixel bytes, so the second row's filter byte is index
    // 17; 5 lies past the highest filter type, 4.
    badFilter[17] = 5; // the second row's filter byte
    ExpectCorrupt(MakePng({4, 3, 8, 6}, badFilter), L"row filter");

    // A six-byte palette has two entries, so index 2 is out of range.
    ExpectCorrupt(MakePng({2, 1, 8, 3}, FilterRows({{0, 2}}, 1, {0}), {1, 2, 3, 4, 5, 6}),
                  L"palette index 2");
    ExpectCorrupt(MakePng({2, 1, 8, 3}, FilterRows({{0, 1}}, 1, {0})), L"without PLTE");
    // Five bytes are not a whole number of three-byte palette entries.
    ExpectCorrupt(MakePng({2, 1, 8, 3}, FilterRows({{0, 1}}, 1, {0}), {1, 2, 3, 4, 5}), L"PLTE length");
    // tRNS gives two alphas for a palette with only one entry.
    ExpectCorrupt(MakePng({2, 1, 8, 3}, FilterRows({{0, 1}}, 1, {0}), {1, 2, 3}, {1, 2}), L"tRNS");

    Bytes unknownCritical = good;
    {
        Bytes chunk;
        PutChunk(chunk, "ABCD", {1, 2, 3});
        // Inserted right after IHDR; an uppercase first letter marks a chunk as critical, so an
        // unknown one must be refused.
        unknownCritical.insert(unknownCritical.begin() + 33, chunk.begin(), chunk.end());
    }
    ExpectCorrupt(unknownCritical, L"critical chunk ABCD");

    Bytes ancillary = good; // an unknown ancillary chunk is skipped
    {
        Bytes chunk;
        // A lowercase first letter marks the chunk as ancillary.
        PutChunk(chunk, "teXt", {'a', 0, 'b'});
        ancillary.insert(ancillary.begin() + 33, chunk.begin(), chunk.end());
    }
    EXPECT_NO_THROW(Decode(ancillary));

    Bytes lengthPastEnd = good;
    // Byte 35 is the third byte of the first IDAT's big-endian length, so the length becomes at
    // least 0x7F00, far more than the file holds.
    lengthPastEnd[33 + 2] = 0x7F; // the first IDAT claims a huge length
    ExpectCorrupt(lengthPastEnd, L"past the end");

    Bytes headerNotFirst = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(headerNotFirst, "IEND", {});
    // The first chunk after the signature must be IHDR.
    ExpectCorrupt(headerNotFirst, L"IHDR");
}

TEST(PngImageTest, EveryTruncationIsAnError)
{
    const Bytes good = ValidPng();
    // Every prefix fails, from the empty one to the one that lacks only the last byte of the IEND
    // CRC.
    for (std::size_t length = 0; length < good.size(); ++length) {
        PngImage image;
        EXPECT_THROW(image.LoadFromBytes(good.data(), length, L"cut"), ImageError) << "cut at " << length;
    }
}

TEST(PngImageTest, ChangedBytesGiveAnImageOrAnImageErrorButNothingElse)
{
    // Each byte in turn is changed and the CRCs are made right again, so that the change
    // reaches the header, filter and zlib checks.
    const Bytes good =
        MakePng({5, 4, 2, 3},
                FilterRows({{0x1B, 0x1B}, {0xE4, 0x00}, {0x55, 0xAA}, {0xFF, 0x00}}, 1, {0, 1, 2, 3, 4}),
                {0, 0, 0, 9, 9, 9, 50, 50, 50, 255, 255, 255}, {0, 128});
    // The image is 5 by 4 at 2 bits per pixel, so each row is 2 bytes. It has a four-entry palette
    // and tRNS, and its rows use every filter type in turn.
    ASSERT_NO_THROW(Decode(good));
    int decoded = 0;
    int rejected = 0;
    for (std::size_t i = 8; i < good.size(); ++i) {
        // Three changes per byte: the lowest bit, the highest bit, and all bits.
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes changed = good;
            changed[i] ^= flip;
            FixCrcs(changed);
            try {
                PngImage image;
                image.LoadFromBytes(changed.data(), changed.size(), L"changed");
                ++decoded;
            } catch (const ImageError&) {
                // Any other exception escapes and fails the test.
                ++rejected;
            }
        }
    }
    // Both outcomes must occur, so some changes land in data the decoder accepts.
    EXPECT_GT(rejected, 0);
    EXPECT_GT(decoded, 0);
}

TEST(PngImageTest, AFailedLoadKeepsThePreviousImage)
{
    PngImage image;
    // The tests spell the same resource name in different cases, and every spelling must load.
    image.LoadFromResourceName(nullptr, L"formsdata_test_png");
    // The throwing load must leave the image from the first call untouched.
    EXPECT_THROW(image.LoadFromResourceName(nullptr, L"FORMSDATA_TEST_CORRUPT_PNG"), ImageError);
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Pixel(0, 0), 0xFFFF0000u);
}

TEST(PngImageTest, AMovedImageLeavesAnEmptyOne)
{
    PngImage first;
    first.LoadFromResourceName(nullptr, L"FORMSDATA_TEST_PNG");
    PngImage second(std::move(first));
    // The moved-from object is empty: Pixel gives 0 and Handle gives null.
    EXPECT_TRUE(first.Empty());
    EXPECT_EQ(first.Pixel(0, 0), 0u);
    EXPECT_EQ(second.Pixel(0, 0), 0xFFFF0000u);
    PngImage third;
    third = std::move(second);
    EXPECT_TRUE(second.Empty());
    EXPECT_EQ(second.Handle(), nullptr);
    EXPECT_EQ(third.Pixel(1, 1), 0x40404040u);
}

// ---- Resources and files

TEST(PngImageTest, LoadsFromANamedResourceAndFromAFile)
{
    PngImage image;
    image.LoadFromResourceName(nullptr, L"FormsData_Test_Png");
    ASSERT_EQ(image.Width(), 2);
    ASSERT_EQ(image.Height(), 2);
    EXPECT_EQ(image.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.Pixel(1, 0), 0x80008000u);
    EXPECT_EQ(image.Pixel(0, 1), 0x00000000u);
    EXPECT_EQ(image.Pixel(1, 1), 0x40404040u);
    // x = 2 lies past the 2-pixel width, so Pixel returns 0 rather than failing.
    EXPECT_EQ(image.Pixel(2, 0), 0u) << "outside the image";

    FormsTest::TempFolder folder;
    const Bytes png = ValidPng();
    FormsTest::WriteBytes(folder.File(L"frame.png"), png.data(), png.size());
    PngImage fromFile;
    fromFile.LoadFromFile(folder.File(L"frame.png"));
    ExpectPixelsEqual(fromFile, RgbaRows(4, 3, 1));
}

TEST(PngImageTest, ResourceErrorsNameTheResource)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* text;
    };
    // The corrupt resource fails its CRC check, and the second name matches no resource at all.
    for (const Case& c :
         {Case{L"FORMSDATA_TEST_CORRUPT_PNG", L"CRC"}, Case{L"PngNoSuchResource", L"not found"}}) {
        try {
            PngImage image;
            image.LoadFromResourceName(nullptr, c.name);
            ADD_FAILURE() << "no error for resource " << std::string(c.name, c.name + std::wcslen(c.name));
        } catch (const ImageError& error) {
            EXPECT_NE(error.Message().find(c.name), std::wstring::npos);
            EXPECT_NE(error.Message().find(c.text), std::wstring::npos);
        }
    }
    PngImage image;
    // A path that does not exist also gives an ImageError.
    EXPECT_THROW(image.LoadFromFile(L"C:\\no\\such\\folder\\x.png"), ImageError);
}

// ---- Drawing

// dst = src + dst * (255 - alpha) / 255 for a premultiplied source, per channel.
int Blend(int source, int destination, int alpha)
{
    // Integer division rounds down: Blend(0, 200, 70) = 200 * 185 / 255 = 145.
    return source + destination * (255 - alpha) / 255;
}

void ExpectNear(COLORREF actual, int r, int g, int b, const char* where)
{
    // A tolerance of 2 per channel allows for rounding in the drawing path.
    EXPECT_NEAR(GetRValue(actual), r, 2) << where;
    EXPECT_NEAR(GetGValue(actual), g, 2) << where;
    EXPECT_NEAR(GetBValue(actual), b, 2) << where;
}

TEST(PngImageTest, StretchedDrawBlendsByAlpha)
{
    // The top edge of a group frame: one column of black with rising alpha.
    const std::vector<std::uint8_t> alphas = {7, 21, 42, 70};
    std::vector<Bytes> rows;
    for (std::uint8_t a : alphas) {
        rows.push_back({0, 0, 0, a});
    }
    // A 1 by 4 image of black, whose premultiplied colour channels are 0, which is why Blend's
    // source is 0 below.
    const PngImage edge = Decode(MakePng({1, 4, 8, 6}, FilterRows(rows, 4, {0})));

    FormsTest::DibSurface surface(30, 50);
    surface.Fill(RGB(200, 100, 50));
    {
        Forms::Canvas canvas(surface.Dc());
        // The rectangle is 20 wide and 40 high, so the single column spreads across 20 columns.
        canvas.StretchDraw(RECT{5, 5, 25, 45}, edge); // each source row becomes 10 rows
    }
    for (int band = 0; band < 4; ++band) {
        // Rows 1 and 8 of each 10-row band, clear of the band's edges, at the left end, middle and
        // right end.
        for (int y : {5 + band * 10 + 1, 5 + band * 10 + 8}) {
            for (int x : {5, 15, 24}) {
                ExpectNear(surface.Pixel(x, y), Blend(0, 200, alphas[band]), Blend(0, 100, alphas[band]),
                           Blend(0, 50, alphas[band]), ("band " + std::to_string(band)).c_str());
            }
        }
    }
    // Outside the rectangle nothing changed.
    for (POINT p : {POINT{4, 20}, POINT{25, 20}, POINT{10, 4}, POINT{10, 45}, POINT{0, 0}, POINT{29, 49}}) {
        // Points just outside each side, plus the two surface corners; right and bottom edges are
        // exclusive, so x=25 and y=45 lie outside.
        EXPECT_EQ(surface.Pixel(p.x, p.y), RGB(200, 100, 50)) << p.x << "," << p.y;
    }
}

TEST(PngImageTest, DrawsColouredPixelsAtTheirOwnSizeAndStretched)
{
    PngImage image;
    image.LoadFromResourceName(nullptr, L"FORMSDATA_TEST_PNG"); // red, half green / clear, quarter white
    FormsTest::DibSurface surface(40, 40);
    surface.Fill(RGB(0, 0, 200));
    {
        Forms::Canvas canvas(surface.Dc());
        // At its own size the 2 by 2 image covers (1..2, 1..2).
        canvas.Draw(1, 1, image);
        // Stretched to 20 by 20 at (10, 10), each source pixel becomes a 10 by 10 block, so (14,
        // 14) and (25, 25) lie inside the top-left and bottom-right blocks.
        canvas.StretchDraw(RECT{10, 10, 30, 30}, image);
    }
    // Half-alpha green gives green 128 + 0 = 128, and the blue 200 beneath becomes 200 * 127 / 255
    // = 99. The clear pixel leaves the blue as it is. The quarter-alpha pixel gives blue 64 + 200
    // * 191 / 255 = 213.
    const struct
    {
        POINT unscaled, stretched;
        int r, g, b;
    } expected[] = {
        {{1, 1}, {14, 14}, 255, 0, 0},
        {{2, 1}, {25, 14}, 0, Blend(128, 0, 128), Blend(0, 200, 128)},
        {{1, 2}, {14, 25}, 0, 0, 200},
        {{2, 2}, {25, 25}, Blend(64, 0, 64), Blend(64, 0, 64), Blend(64, 200, 64)},
    };
    for (const auto& e : expected) {
        ExpectNear(surface.Pixel(e.unscaled.x, e.unscaled.y), e.r, e.g, e.b, "own size");
        ExpectNear(surface.Pixel(e.stretched.x, e.stretched.y), e.r, e.g, e.b, "stretched");
    }
    // (3, 1) lies right of the unscaled image and (30, 20) right of the stretched one.
    EXPECT_EQ(surface.Pixel(3, 1), RGB(0, 0, 200));
    EXPECT_EQ(surface.Pixel(30, 20), RGB(0, 0, 200));
}

TEST(PngImageTest, AnEmptyImageOrRectangleDrawsNothing)
{
    FormsTest::DibSurface surface(10, 10);
    surface.Fill(RGB(1, 2, 3));
    PngImage empty;
    PngImage image;
    image.LoadFromResourceName(nullptr, L"FORMSDATA_TEST_PNG");
    {
        Forms::Canvas canvas(surface.Dc());
        // An empty image draws nothing.
        canvas.StretchDraw(RECT{0, 0, 10, 10}, empty);
        // A zero-width rectangle.
        canvas.StretchDraw(RECT{5, 5, 5, 10}, image);
        // Left above right and top above bottom.
        canvas.StretchDraw(RECT{8, 8, 2, 2}, image);
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            ASSERT_EQ(surface.Pixel(x, y), RGB(1, 2, 3));
        }
    }
}

} // namespace
