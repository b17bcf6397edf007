/*
 * Decodes PNG bytes in three stages held by Decoder. ReadChunks checks each chunk's length, CRC,
 * type and order, reads the header, palette and transparency, and joins the IDAT bodies. Inflate
 * decompresses them into one buffer of filtered rows, sized in advance from the header.
 * Reconstruct then undoes the filters and writes premultiplied 0xAARRGGBB pixels. PngImage copies
 * those pixels into a top-down 32-bit DIB section, which Pixel reads and Draw alpha-blends. Every
 * check fails through Fail, which throws ImageError naming the image.
 */
#include "forms/PngImage.h"

#include "forms/FileBytes.h"
#include "forms/ResourceStream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace Forms {

using Orvel::Common::ScopedSelectObject;
using Orvel::Common::UniqueBitmap;
using Orvel::Common::UniqueHdc;

namespace {

// Every PNG stream must begin with these eight bytes.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The largest expansion deflate can give: 258 bytes from two bits of a block.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// PNG stores its integers most significant byte first.
std::uint32_t ReadBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool ChunkIs(const std::uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

struct Rgba
{
    std::uint8_t r, g, b, a;
};

// Rounds v * a / 255 to the nearest value. Example: r = 200 and a = 128 give (25600 + 127) / 255 =
// 100. Alpha itself goes into the top byte unchanged.
std::uint32_t Premultiply(Rgba c)
{
    auto mul = [a = c.a](std::uint8_t v) { return static_cast<std::uint32_t>((v * a + 127) / 255); };
    return (std::uint32_t{c.a} << 24) | (mul(c.r) << 16) | (mul(c.g) << 8) | mul(c.b);
}

// One Adam7 pass: the pixels (x0 + i * dx, y0 + j * dy).
struct Pass
{
    std::uint32_t x0, y0, dx, dy;
};
// The pass order must match the order in which the passes lie in the inflated data.
constexpr std::array<Pass, 7> kAdam7 = {
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

// Counts the pass positions below `size`, rounding up. Example: width 5, start 4, step 8 gives (5
// - 4 + 7) / 8 = 1. Width 3 gives 0: that pass is empty and has no rows in the data.
std::uint32_t PassSize(std::uint32_t size, std::uint32_t start, std::uint32_t step)
{
    return size > start ? (size - start + step - 1) / step : 0;
}

// Picks the neighbour closest to a + b - c, with ties going to a and then b. Example: a = 10, b =
// 20, c = 15 give p = 15, pa = 5, pb = 5, pc = 0, so c is chosen.
std::uint8_t PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

class Decoder
{
public:
    // The name is kept by reference, so it must outlive the decoder; in LoadFromBytes the decoder
    // is a local.
    Decoder(const std::uint8_t* data, std::size_t size, const std::wstring& name)
        : mData(data)
        , mSize(size)
        , mName(name)
    {}

    // The order matters. Inflate sizes its buffer from the header that ReadChunks reads, and
    // Reconstruct unfilters that buffer.
    void Run()
    {
        ReadChunks();
        Inflate();
        Reconstruct();
    }

    std::uint32_t Width() const { return mWidth; }
    std::uint32_t Height() const { return mHeight; }
    std::vector<std::uint32_t>& Pixels() { return mPixels; }

private:
    [[noreturn]] void Fail(const std::wstring& reason) const
    {
        throw ImageError(L"PNG image \"" + mName + L"\" is corrupt: " + reason);
    }

    unsigned BitsPerPixel() const
    {
        // Channels per colour type. Types 1 and 5 map to 0, but ReadHeader refuses them before
        // this is used. Example: RGBA at depth 16 is 4 * 16 = 64 bits.
        static constexpr unsigned kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        return kChannels[mColorType] * mDepth;
    }

    std::uint64_t RowBytes(std::uint32_t width) const
    {
        // Bytes of one row without its filter byte. Example: three 1-bit grey pixels take (3 + 7)
        // / 8 = 1 byte; three RGB8 pixels take 72 bits, which is 9 bytes.
        return (std::uint64_t{width} * BitsPerPixel() + 7) / 8;
    }

    void ReadChunks()
    {
        if (mData == nullptr || mSize < sizeof kSignature ||
            std::memcmp(mData, kSignature, sizeof kSignature) != 0) {
            Fail(L"not a PNG signature");
        }
        std::size_t pos = sizeof kSignature;
        bool first = true;
        bool sawIdat = false;
        bool idatEnded = false;
        for (;;) {
            // Each chunk has 12 bytes besides its body: length, type and CRC. `pos` never passes
            // mSize, because it only advances by lengths checked below.
            if (mSize - pos < 12) {
                Fail(L"truncated (no IEND chunk)");
            }
            const std::uint32_t length = ReadBigEndian32(mData + pos);
            const std::uint8_t* type = mData + pos + 4;
            // Written as a subtraction so that nothing can overflow. The 2^31 limit is PNG's own.
            if (length > 0x7FFFFFFFu || length > mSize - pos - 12) {
                Fail(L"a chunk runs past the end of the data");
            }
            const std::uint8_t* body = type + 4;
            const std::uint32_t storedCrc = ReadBigEndian32(body + length);
            // The CRC covers the type and the body but not the length field.
            const auto crc = static_cast<std::uint32_t>(::crc32(::crc32(0, nullptr, 0), type, length + 4));
            if (crc != storedCrc) {
                Fail(L"chunk CRC mismatch");
            }
            // Chunk type bytes must be ASCII letters.
            for (int i = 0; i < 4; ++i) {
                const std::uint8_t c = type[i];
                if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
                    Fail(L"bad chunk type");
                }
            }
            pos += std::size_t{length} + 12;

            // Fails if the first chunk is not IHDR, and also on any later IHDR.
            if (first != ChunkIs(type, "IHDR")) {
                Fail(L"IHDR must be the first chunk, and only it");
            }
            first = false;
            // Any chunk that is not IDAT after the image data closes the run, so a later IDAT is
            // refused.
            if (sawIdat && !ChunkIs(type, "IDAT")) {
                idatEnded = true;
            }

            if (ChunkIs(type, "IHDR")) {
                ReadHeader(body, length);
            } else if (ChunkIs(type, "PLTE")) {
                // At most one PLTE, and only before the image data.
                if (sawIdat || mPaletteSize != 0) {
                    Fail(L"misplaced PLTE chunk");
                }
                // From 1 to 256 entries of three bytes each. Every entry is opaque until a tRNS
                // chunk says otherwise.
                if (length == 0 || length % 3 != 0 || length / 3 > 256) {
                    Fail(L"bad PLTE length");
                }
                mPaletteSize = length / 3;
                for (std::uint32_t i = 0; i < mPaletteSize; ++i) {
                    mPalette[i] = Rgba{body[3 * i], body[3 * i + 1], body[3 * i + 2], 255};
                }
            } else if (ChunkIs(type, "tRNS")) {
                if (sawIdat) {
                    Fail(L"misplaced tRNS chunk");
                }
                // For a palette image, a tRNS chunk before PLTE fails inside ReadTransparency,
                // because the palette size is still 0.
                ReadTransparency(body, length);
            } else if (ChunkIs(type, "IDAT")) {
                if (idatEnded) {
                    Fail(L"IDAT chunks are not consecutive");
                }
                sawIdat = true;
                mCompressed.insert(mCompressed.end(), body, body + length);
            } else if (ChunkIs(type, "IEND")) {
                break;
            } else if ((type[0] & 0x20) == 0) {
                Fail(L"unknown critical chunk " + std::wstring(type, type + 4));
            }
        }
        // Reached only after IEND.
        if (!sawIdat) {
            Fail(L"no image data (IDAT)");
        }
        // Colour type 3 is palette-indexed.
        if (mColorType == 3 && mPaletteSize == 0) {
            Fail(L"palette image without PLTE");
        }
    }

    void ReadHeader(const std::uint8_t* body, std::uint32_t length)
    {
        if (length != 13) {
            Fail(L"bad IHDR length");
        }
        mWidth = ReadBigEndian32(body);
        mHeight = ReadBigEndian32(body + 4);
        mDepth = body[8];
        mColorType = body[9];
        const std::uint8_t compression = body[10];
        const std::uint8_t filter = body[11];
        mInterlace = body[12];
        if (mWidth == 0 || mHeight == 0) {
            Fail(L"zero width or height");
        }
        // The 64-bit product cannot wrap. The limits are checked before any pixel buffer is
        // allocated.
        if (mWidth > PngImage::kMaxDimension || mHeight > PngImage::kMaxDimension ||
            std::uint64_t{mWidth} * mHeight > PngImage::kMaxPixels) {
            Fail(L"dimensions " + std::to_wstring(mWidth) + L" x " + std::to_wstring(mHeight) +
                 L" are too large");
        }
        // Only the colour type and depth pairs the standard allows pass.
        bool valid = false;
        switch (mColorType) {
        case 0:
            valid = mDepth == 1 || mDepth == 2 || mDepth == 4 || mDepth == 8 || mDepth == 16;
            break;
        case 3:
            valid = mDepth == 1 || mDepth == 2 || mDepth == 4 || mDepth == 8;
            break;
        case 2:
        case 4:
        case 6:
            valid = mDepth == 8 || mDepth == 16;
            break;
        default:
            break;
        }
        if (!valid) {
            Fail(L"unsupported colour type " + std::to_wstring(mColorType) + L" with bit depth " +
                 std::to_wstring(mDepth));
        }
        // Method 0 is the only compression and filter method; interlace can only be 0 (none) or 1
        // (Adam7).
        if (compression != 0 || filter != 0 || mInterlace > 1) {
            Fail(L"unknown compression, filter or interlace method");
        }
    }

    void ReadTransparency(const std::uint8_t* body, std::uint32_t length)
    {
        switch (mColorType) {
        case 3:
            // A tRNS shorter than the palette leaves the remaining entries opaque.
            if (mPaletteSize == 0 || length > mPaletteSize) {
                Fail(L"bad tRNS chunk for the palette");
            }
            for (std::uint32_t i = 0; i < length; ++i) {
                mPalette[i].a = body[i];
            }
            break;
        case 0:
            if (length != 2) {
                Fail(L"bad tRNS length");
            }
            mHasKey = true;
            // The key keeps the image's own depth and is compared with raw samples in StoreRow,
            // not with the 8-bit values.
            mKey[0] = static_cast<std::uint16_t>((body[0] << 8) | body[1]);
            break;
        case 2:
            if (length != 6) {
                Fail(L"bad tRNS length");
            }
            mHasKey = true;
            for (int i = 0; i < 3; ++i) {
                mKey[i] = static_cast<std::uint16_t>((body[2 * i] << 8) | body[2 * i + 1]);
            }
            break;
        default:
            break; // images with an alpha channel have no use for tRNS
        }
    }

    // Every row carries a leading filter byte. Example: a non-interlaced RGB8 image of 10 x 2
    // needs 2 * (30 + 1) = 62 bytes. Empty Adam7 passes add nothing.
    std::uint64_t ExpectedRawSize() const
    {
        if (mInterlace == 0) {
            return std::uint64_t{mHeight} * (RowBytes(mWidth) + 1);
        }
        std::uint64_t total = 0;
        for (const Pass& pass : kAdam7) {
            const std::uint32_t w = PassSize(mWidth, pass.x0, pass.dx);
            const std::uint32_t h = PassSize(mHeight, pass.y0, pass.dy);
            if (w != 0 && h != 0) {
                total += std::uint64_t{h} * (RowBytes(w) + 1);
            }
        }
        return total;
    }

    void Inflate()
    {
        const std::uint64_t expected = ExpectedRawSize();
        // zlib's byte counts are uInt, so both sizes must fit in one.
        if (expected > UINT_MAX || mCompressed.size() > UINT_MAX) {
            Fail(L"image data too large");
        }
        // Deflate cannot expand data more than 1032 times: a few bytes of image data that
        // claim a huge image are refused before the rows' buffer is allocated.
        if (expected / kMaxDeflateRatio > mCompressed.size()) {
            Fail(L"too little image data");
        }
        // Zero-filled, so it is the full size that the rows need.
        mRaw.assign(static_cast<std::size_t>(expected), 0);

        z_stream stream{};
        if (::inflateInit(&stream) != Z_OK) {
            throw ImageError(L"PNG image \"" + mName + L"\": zlib could not start");
        }
        stream.next_in = mCompressed.data();
        stream.avail_in = static_cast<uInt>(mCompressed.size());
        stream.next_out = mRaw.data();
        stream.avail_out = static_cast<uInt>(mRaw.size());
        // One call is enough: the whole input and the whole output buffer are given at once.
        const int result = ::inflate(&stream, Z_FINISH);
        const uInt outLeft = stream.avail_out;
        // The message is copied before inflateEnd ends the stream.
        const std::string message = stream.msg != nullptr ? stream.msg : "";
        ::inflateEnd(&stream);

        // Z_BUF_ERROR with the output full means every row arrived but the stream went on past
        // them.
        if (result == Z_STREAM_END || (result == Z_BUF_ERROR && outLeft == 0)) {
            // All rows arrived (data beyond them, which some encoders leave, is ignored).
            if (outLeft != 0) {
                Fail(L"too little image data");
            }
            return;
        }
        // The input ran out before the rows were complete.
        if (result == Z_BUF_ERROR) {
            Fail(L"image data truncated");
        }
        Fail(L"bad compressed data (" + std::wstring(message.begin(), message.end()) + L")");
    }

    // Undoes the row filters of one pass in place and stores its pixels.
    void Reconstruct()
    {
        // Every pixel position is written exactly once, either by the single pass or by the seven
        // Adam7 passes together.
        mPixels.assign(std::size_t{mWidth} * mHeight, 0);
        // `offset` runs on through mRaw from one pass into the next.
        std::size_t offset = 0;
        if (mInterlace == 0) {
            // A non-interlaced image is one pass covering every pixel with step 1.
            ReconstructPass(offset, Pass{0, 0, 1, 1}, mWidth, mHeight);
            return;
        }
        for (const Pass& pass : kAdam7) {
            const std::uint32_t w = PassSize(mWidth, pass.x0, pass.dx);
            const std::uint32_t h = PassSize(mHeight, pass.y0, pass.dy);
            // Empty passes are skipped here as in ExpectedRawSize, so the offsets stay in step
            // with the data.
            if (w != 0 && h != 0) {
                ReconstructPass(offset, pass, w, h);
            }
        }
    }

    void ReconstructPass(std::size_t& offset, const Pass& pass, std::uint32_t width, std::uint32_t height)
    {
        const auto rowBytes = static_cast<std::size_t>(RowBytes(width));
        // The filters work in bytes per whole pixel, with at least 1 for depths under 8. Example:
        // 1-bit grey uses 1, RGBA16 uses 8.
        const std::size_t bpp = std::max<std::size_t>(1, BitsPerPixel() / 8);
        // Each pass starts with a zero row above it, because its first row has no row before it.
        std::vector<std::uint8_t> zeros(rowBytes, 0);
        const std::uint8_t* previous = zeros.data();
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint8_t* row = mRaw.data() + offset;
            // The first byte of each row selects its filter.
            const std::uint8_t filter = row[0];
            std::uint8_t* current = row + 1;
            switch (filter) {
            case 0:
                break;
            case 1:
                // The first `bpp` bytes have a zero left neighbour and stay as they are.
                for (std::size_t i = bpp; i < rowBytes; ++i) {
                    current[i] = static_cast<std::uint8_t>(current[i] + current[i - bpp]);
                }
                break;
            case 2:
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    current[i] = static_cast<std::uint8_t>(current[i] + previous[i]);
                }
                break;
            case 3:
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    const int left = i >= bpp ? current[i - bpp] : 0;
                    // The sum is taken in int so it cannot wrap at 8 bits. Example: (200 + 100) >>
                    // 1 = 150.
                    current[i] = static_cast<std::uint8_t>(current[i] + ((left + previous[i]) >> 1));
                }
                break;
            case 4:
                for (std::size_t i = 0; i < rowBytes; ++i) {
                    const int left = i >= bpp ? current[i - bpp] : 0;
                    const int upLeft = i >= bpp ? previous[i - bpp] : 0;
                    current[i] =
                        static_cast<std::uint8_t>(current[i] + PaethPredictor(left, previous[i], upLeft));
                }
                break;
            default:
                Fail(L"bad row filter " + std::to_wstring(filter));
            }
            // Unfiltered in place, so this row becomes `previous` for the next one.
            StoreRow(current, pass, y, width);
            previous = current;
            offset += rowBytes + 1;
        }
    }

    // `index` counts samples, not pixels. Samples below 8 bits are packed from the high bit down.
    // Example: depth 2, index 5 is bit 10, so byte 1 with shift 8 - 2 - 2 = 4.
    std::uint32_t Sample(const std::uint8_t* row, std::uint32_t index) const
    {
        switch (mDepth) {
        case 16:
            return (std::uint32_t{row[2 * index]} << 8) | row[2 * index + 1];
        case 8:
            return row[index];
        default: {
            const std::uint32_t bit = index * mDepth;
            const unsigned shift = 8 - mDepth - bit % 8;
            return (row[bit / 8] >> shift) & ((1u << mDepth) - 1);
        }
        }
    }

    std::uint8_t To8Bits(std::uint32_t sample) const
    {
        if (mDepth == 16) {
            return static_cast<std::uint8_t>(sample >> 8);
        }
        if (mDepth == 8) {
            return static_cast<std::uint8_t>(sample);
        }
        // Scales to the full 8-bit range. Example: the 2-bit value 2 gives 2 * 255 / 3 = 170.
        return static_cast<std::uint8_t>(sample * 255 / ((1u << mDepth) - 1));
    }

    void StoreRow(const std::uint8_t* row, const Pass& pass, std::uint32_t passY, std::uint32_t width)
    {
        // Maps pass coordinates to image coordinates: the row is y0 + passY * dy and the column is
        // x0 + i * dx.
        const std::uint32_t y = pass.y0 + passY * pass.dy;
        std::uint32_t* out = mPixels.data() + std::size_t{y} * mWidth;
        for (std::uint32_t i = 0; i < width; ++i) {
            Rgba c{};
            switch (mColorType) {
            case 0: {
                const std::uint32_t v = Sample(row, i);
                const std::uint8_t g = To8Bits(v);
                // The transparency key is matched against the sample at full depth, before it is
                // cut to 8 bits.
                c = Rgba{g, g, g, static_cast<std::uint8_t>(mHasKey && v == mKey[0] ? 0 : 255)};
                break;
            }
            case 2: {
                const std::uint32_t r = Sample(row, 3 * i), g = Sample(row, 3 * i + 1),
                                    b = Sample(row, 3 * i + 2);
                const bool keyed = mHasKey && r == mKey[0] && g == mKey[1] && b == mKey[2];
                c = Rgba{To8Bits(r), To8Bits(g), To8Bits(b), static_cast<std::uint8_t>(keyed ? 0 : 255)};
                break;
            }
            case 3: {
                const std::uint32_t index = Sample(row, i);
                // Indices are checked here because PLTE may hold fewer than 2^depth entries.
                if (index >= mPaletteSize) {
                    Fail(L"palette index " + std::to_wstring(index) + L" outside the palette");
                }
                c = mPalette[index];
                break;
            }
            case 4: {
                const std::uint8_t g = To8Bits(Sample(row, 2 * i));
                c = Rgba{g, g, g, To8Bits(Sample(row, 2 * i + 1))};
                break;
            }
            case 6:
                c = Rgba{To8Bits(Sample(row, 4 * i)), To8Bits(Sample(row, 4 * i + 1)),
                         To8Bits(Sample(row, 4 * i + 2)), To8Bits(Sample(row, 4 * i + 3))};
                break;
            default:
                break;
            }
            out[pass.x0 + i * pass.dx] = Premultiply(c);
        }
    }

    const std::uint8_t* mData;
    std::size_t mSize;
    const std::wstring& mName;

    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::uint8_t mDepth = 0;
    std::uint8_t mColorType = 0;
    std::uint8_t mInterlace = 0;
    // Entries are opaque unless a tRNS chunk gives them an alpha.
    std::array<Rgba, 256> mPalette{};
    std::uint32_t mPaletteSize = 0;
    bool mHasKey = false;
    std::uint16_t mKey[3] = {};
    std::vector<std::uint8_t> mCompressed;
    std::vector<std::uint8_t> mRaw;
    std::vector<std::uint32_t> mPixels;
};

} // namespace

// The moved-from image is left empty: no bitmap, null bits and zero size.
PngImage::PngImage(PngImage&& other) noexcept
    : mBitmap(std::move(other.mBitmap))
    , mBits(std::exchange(other.mBits, nullptr))
    , mWidth(std::exchange(other.mWidth, 0))
    , mHeight(std::exchange(other.mHeight, 0))
{}

PngImage& PngImage::operator=(PngImage&& other) noexcept
{
    if (this != &other) {
        mBitmap = std::move(other.mBitmap);
        mBits = std::exchange(other.mBits, nullptr);
        mWidth = std::exchange(other.mWidth, 0);
        mHeight = std::exchange(other.mHeight, 0);
    }
    return *this;
}

void PngImage::LoadFromBytes(const void* data, std::size_t size, const std::wstring& name)
{
    // The whole image is decoded before any member changes, so a failure leaves the previous image
    // as it was.
    Decoder decoder(static_cast<const std::uint8_t*>(data), size, name);
    decoder.Run();

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(decoder.Width());
    // A negative height makes the DIB top-down, which matches the decoder's row order.
    info.bmiHeader.biHeight = -static_cast<LONG>(decoder.Height()); // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) {
        throw ImageError(L"PNG image \"" + name + L"\": no memory for a " + std::to_wstring(decoder.Width()) +
                         L" x " + std::to_wstring(decoder.Height()) + L" bitmap");
    }
    // Both buffers are laid out the same way: top row first, Width * 4 bytes per row. 32-bit DIB
    // rows need no padding.
    std::memcpy(bits, decoder.Pixels().data(), decoder.Pixels().size() * sizeof(std::uint32_t));
    mBitmap = std::move(bitmap);
    // Valid only as long as mBitmap owns the section.
    mBits = static_cast<std::uint32_t*>(bits);
    mWidth = static_cast<int>(decoder.Width());
    mHeight = static_cast<int>(decoder.Height());
}

void PngImage::LoadFromResourceName(HINSTANCE module, const std::wstring& name)
{
    const std::optional<ResourceStream> stream = ResourceStream::Find(module, name);
    if (!stream) {
        throw ImageError(L"PNG resource \"" + name + L"\" not found");
    }
    LoadFromBytes(stream->Data(), stream->Size(), name);
}

void PngImage::LoadFromFile(const std::wstring& path)
{
    DWORD error = 0;
    // `error` carries the failure code for the message.
    const auto bytes = ReadFileBytes(path, &error);
    if (!bytes) {
        throw ImageError(L"Cannot read PNG file \"" + path + L"\" (error " + std::to_wstring(error) + L")");
    }
    LoadFromBytes(bytes->data(), bytes->size(), path);
}

std::uint32_t PngImage::Pixel(int x, int y) const
{
    if (mBits == nullptr || x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return 0;
    }
    ::GdiFlush();
    return mBits[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) +
                 static_cast<std::size_t>(x)];
}

void PngImage::Draw(HDC dc, const RECT& rect) const
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!mBitmap || width <= 0 || height <= 0) {
        return;
    }
    UniqueHdc memory(::CreateCompatibleDC(dc));
    if (!memory) {
        return;
    }
    ScopedSelectObject select(memory.get(), mBitmap.get());
    // AC_SRC_ALPHA takes the alpha of each premultiplied pixel; the constant alpha of 255 leaves
    // it unscaled. The whole image is stretched into `rect`.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, rect.left, rect.top, width, height, memory.get(), 0, 0, mWidth, mHeight, blend);
}

} // namespace Forms
