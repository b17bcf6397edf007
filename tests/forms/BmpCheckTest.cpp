/*
 * Tests CheckBmp, which inspects a .bmp file's bytes and returns Ok with a layout or a problem
 * text, together with Bitmap's loading from bytes and files, which must refuse the same damage.
 * BmpBuilder writes well-formed files of each kind under test. The tests then damage single
 * fields, shorten files or change random bytes. Every accepted file's pixel data must lie inside
 * the bytes and decode. A 2 x 2 picture of four known colours lets each accepted kind be drawn and
 * checked pixel by pixel.
 */
#include "forms/Bitmap.h"
#include "forms/BmpCheck.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using Forms::CheckBmp;
using FormsTest::DibSurface;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v little-endian, the byte order of the format's multi-byte fields.
void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The same for 32 bits, lowest byte first.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// A well-formed .bmp: file header, an info header of `headerSize` bytes (12 = core), the
// masks after a 40-byte header when `masks` is given, `tableEntries` colours and the
// rows, each row's bytes from `row(y)` (y counted in file order) padded to 4 bytes.
struct BmpBuilder
{
    // 40 is the plain info header, 12 the core header, 108 and 124 the V4 and V5 headers; any
    // other value is written as given.
    int headerSize = 40;
    int width = 2;
    int height = 2;
    int bits = 24;
    // Written only for non-core headers; 3, for bit fields, is the only non-zero value the
    // well-formed cases use.
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    // Written from file offset 54 whatever the header size. After a 40-byte header they take 12
    // bytes of their own; inside a V4 or V5 header they fill its mask fields.
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> table; // 0x00RRGGBB
    // May be empty, which leaves every pixel byte zero; a longer row is cut to the stride.
    std::function<Bytes(int)> row;

    Bytes Build() const
    {
        const bool core = headerSize == 12;
        // Core headers store each colour in 3 bytes; the others use 4, with the fourth left zero.
        const std::size_t entry = core ? 3 : 4;
        const std::size_t maskBytes = (headerSize == 40 && !masks.empty()) ? 12 : 0;
        const std::size_t offset = 14 + headerSize + maskBytes + table.size() * entry;
        // Rows are padded to a multiple of 4 bytes: 2 pixels of 24 bits give (48 + 31) / 32 * 4 =
        // 8 bytes, and 2 of 4 bits give 4.
        const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
        // A negative height marks top-down rows; the row count is its magnitude.
        const int rows = height < 0 ? -height : height;
        // Zero-filled, so any field not written below, such as the reserved ones and the
        // resolution, is 0.
        Bytes b(offset + stride * rows, 0);
        b[0] = 'B';
        b[1] = 'M';
        // File size at 2 and pixel offset at 10, for example 70 and 54 for the plain 2 x 2 24-bit
        // picture.
        Put32(b, 2, static_cast<std::uint32_t>(b.size()));
        Put32(b, 10, static_cast<std::uint32_t>(offset));
        Put32(b, 14, static_cast<std::uint32_t>(headerSize));
        // The core header has 16-bit width, height, planes and bit count. The others have 32-bit
        // width and height, then planes, bits, compression, image size and, at 46, the count of
        // colours used.
        if (core) {
            Put16(b, 18, static_cast<std::uint32_t>(width));
            Put16(b, 20, static_cast<std::uint32_t>(height));
            Put16(b, 22, 1);
            Put16(b, 24, static_cast<std::uint32_t>(bits));
        } else {
            Put32(b, 18, static_cast<std::uint32_t>(width));
            Put32(b, 22, static_cast<std::uint32_t>(height));
            Put16(b, 26, 1);
            Put16(b, 28, static_cast<std::uint32_t>(bits));
            Put32(b, 30, compression);
            Put32(b, 34, static_cast<std::uint32_t>(stride * rows));
            Put32(b, 46, coloursUsed);
            for (std::size_t i = 0; i < masks.size(); ++i) {
                Put32(b, 54 + 4 * i, masks[i]);
            }
        }
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::size_t at = 14 + headerSize + maskBytes + i * entry;
            b[at] = static_cast<std::uint8_t>(table[i]);
            b[at + 1] = static_cast<std::uint8_t>(table[i] >> 8);
            b[at + 2] = static_cast<std::uint8_t>(table[i] >> 16);
        }
        // Rows go in file order, so y 0 is the bottom row when the height is positive and the top
        // row when it is negative.
        for (int y = 0; y < rows && row; ++y) {
            const Bytes r = row(y);
            std::memcpy(b.data() + offset + stride * y, r.data(), std::min(r.size(), stride));
        }
        return b;
    }
};

// The 2 x 2 test picture: red, green on top; blue, white below; 24 bits, bottom-up.
BmpBuilder Picture24()
{
    // Bottom row first, since the height stays positive, with each pixel stored as blue, green,
    // red bytes.
    BmpBuilder p;
    p.row = [](int y) { return y == 0 ? Bytes{255, 0, 0, 255, 255, 255} : Bytes{0, 0, 255, 0, 255, 0}; };
    return p;
}

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
               kWhite = RGB(255, 255, 255);

// True when CheckBmp rejects the bytes.
bool Refused(const Bytes& b)
{
    return !CheckBmp(b.data(), b.size()).Ok;
}

} // namespace

// Each case must pass the check with a 2 x 2 layout whose pixel data fits the file, then load and
// draw to the same four colours.
TEST(BmpCheck, AcceptsTheWellFormedKinds)
{
    struct Case
    {
        const char* name;
        BmpBuilder bmp;
    };
    std::vector<Case> cases;
    cases.push_back({"24 bits", Picture24()});
    {
        BmpBuilder p = Picture24();
        p.headerSize = 12;
        cases.push_back({"core header, 24 bits", p});
    }
    {
        BmpBuilder p;
        p.bits = 8;
        p.table = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        p.coloursUsed = 4;
        // Indices into the four-colour table, bottom row first.
        p.row = [](int y) { return y == 0 ? Bytes{2, 3} : Bytes{0, 1}; };
        cases.push_back({"8 bits, four colours", p});
        // The core header has no colours-used field, so the table is grown to the full 256 entries
        // that 8 bits can index.
        p.headerSize = 12;
        p.coloursUsed = 0;
        p.table.resize(256, 0);
        cases.push_back({"core header, 8 bits", p});
    }
    {
        BmpBuilder p;
        p.bits = 4;
        p.table = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        p.coloursUsed = 4;
        // Two 4-bit indices per byte, the left pixel in the high half: 0x23 gives 2, then 3.
        p.row = [](int y) { return y == 0 ? Bytes{0x23} : Bytes{0x01}; };
        cases.push_back({"4 bits", p});
    }
    {
        BmpBuilder p;
        p.bits = 32;
        p.height = -2; // top row first
        // Each pixel takes four bytes, the fourth unused.
        p.row = [](int y) {
            return y == 0 ? Bytes{0, 0, 255, 0, 0, 255, 0, 0} : Bytes{255, 0, 0, 0, 255, 255, 255, 0};
        };
        cases.push_back({"32 bits, top-down", p});
        // The masks now lie inside the larger header, where maskBytes is 0, still at file offset
        // 54; compression 3 selects bit fields.
        p.headerSize = 124;
        p.compression = 3;
        p.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
        cases.push_back({"V5 header, 32-bit fields", p});
        p.headerSize = 108;
        cases.push_back({"V4 header, 32-bit fields", p});
    }
    {
        BmpBuilder p;
        p.bits = 16;
        p.compression = 3;
        p.masks = {0xF800, 0x07E0, 0x001F}; // 5-6-5
        // Little-endian 16-bit pixels, read through the 5-6-5 masks.
        p.row = [](int y) { return y == 0 ? Bytes{0x1F, 0x00, 0xFF, 0xFF} : Bytes{0x00, 0xF8, 0xE0, 0x07}; };
        cases.push_back({"16-bit fields after a plain header", p});
    }
    for (const Case& c : cases) {
        const Bytes b = c.bmp.Build();
        const Forms::BmpCheckResult check = CheckBmp(b.data(), b.size());
        ASSERT_TRUE(check.Ok) << c.name << ": " << check.Problem;
        EXPECT_EQ(check.Layout.Width, 2) << c.name;
        EXPECT_EQ(check.Layout.Height, 2) << c.name;
        // BitsOffset plus BitsSize must not run past the file.
        EXPECT_LE(check.Layout.BitsOffset + check.Layout.BitsSize, b.size()) << c.name;

        Forms::Bitmap bitmap;
        bitmap.LoadFromBmpBytes(b.data(), b.size(), L"test");
        ASSERT_EQ(bitmap.Width(), 2) << c.name;
        ASSERT_EQ(bitmap.Height(), 2) << c.name;
        DibSurface surface(2, 2);
        bitmap.Draw(surface.Dc(), RECT{0, 0, 2, 2});
        EXPECT_EQ(surface.Pixel(0, 0), kRed) << c.name;
        EXPECT_EQ(surface.Pixel(1, 0), kGreen) << c.name;
        EXPECT_EQ(surface.Pixel(0, 1), kBlue) << c.name;
        EXPECT_EQ(surface.Pixel(1, 1), kWhite) << c.name;
    }
}

TEST(BmpCheck, RefusesDamagedHeaders)
{
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Each case damages one field of the valid 70-byte picture, whose pixels start at 54 and take
    // 16 bytes. For example, an offset of 55 puts the end of those bytes at 71, one past the file,
    // and a height of 3 needs 54 + 24 = 78 bytes.
    const Case cases[] = {
        {"no signature", [](Bytes& b) { b[0] = 'X'; }},
        {"stated size past the end", [](Bytes& b) { Put32(b, 2, static_cast<std::uint32_t>(b.size() + 1)); }},
        {"pixel offset past the end",
         [](Bytes& b) { Put32(b, 10, static_cast<std::uint32_t>(b.size() + 100)); }},
        {"pixel offset at 0xFFFFFFFF", [](Bytes& b) { Put32(b, 10, 0xFFFFFFFFu); }},
        {"pixel offset one byte late", [](Bytes& b) { Put32(b, 10, 55); }},
        {"pixel offset inside the header", [](Bytes& b) { Put32(b, 10, 20); }},
        {"header size 0", [](Bytes& b) { Put32(b, 14, 0); }},
        {"header size 64", [](Bytes& b) { Put32(b, 14, 64); }},
        {"header size past the end", [](Bytes& b) { Put32(b, 14, 124); }},
        {"header size huge", [](Bytes& b) { Put32(b, 14, 0xFFFFFFF0u); }},
        {"width 0", [](Bytes& b) { Put32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-2)); }},
        {"height 0", [](Bytes& b) { Put32(b, 22, 0); }},
        {"most negative height", [](Bytes& b) { Put32(b, 22, 0x80000000u); }},
        {"width too long", [](Bytes& b) { Put32(b, 18, 40000); }},
        {"pixel count overflows 32 bits",
         [](Bytes& b) {
             // 0x10000 squared is 2^32, which does not fit 32 bits.
             Put32(b, 18, 0x10000);
             Put32(b, 22, 0x10000);
         }},
        {"too many pixels",
         [](Bytes& b) {
             // 30000 x 30000 is 900 million pixels, which fits 32 bits yet must still be refused.
             Put32(b, 18, 30000);
             Put32(b, 22, 30000);
         }},
        {"more rows than stored", [](Bytes& b) { Put32(b, 22, 3); }},
        {"wider than stored", [](Bytes& b) { Put32(b, 18, 3); }},
        {"planes 0", [](Bytes& b) { Put16(b, 26, 0); }},
        {"planes 2", [](Bytes& b) { Put16(b, 26, 2); }},
        {"bit count 0", [](Bytes& b) { Put16(b, 28, 0); }},
        {"bit count 7", [](Bytes& b) { Put16(b, 28, 7); }},
        {"bit count 64", [](Bytes& b) { Put16(b, 28, 64); }},
        {"run-length 8", [](Bytes& b) { Put32(b, 30, 1); }},
        {"run-length 4", [](Bytes& b) { Put32(b, 30, 2); }},
        {"embedded JPEG", [](Bytes& b) { Put32(b, 30, 4); }},
        {"embedded PNG", [](Bytes& b) { Put32(b, 30, 5); }},
        {"unknown compression", [](Bytes& b) { Put32(b, 30, 0x7FFFFFFF); }},
        {"bit fields with 24 bits", [](Bytes& b) { Put32(b, 30, 3); }},
        {"8 bits without a colour table", [](Bytes& b) { Put16(b, 28, 8); }},
        {"1 bit with 3 colours",
         [](Bytes& b) {
             // A 1-bit index reaches two colours, and offset 54 leaves no room for a table anyway.
             Put16(b, 28, 1);
             Put32(b, 46, 3);
         }},
    };
    for (const Case& c : cases) {
        Bytes b = Picture24().Build();
        // The undamaged file must pass, so each refusal comes from its own damage.
        ASSERT_FALSE(Refused(b));
        c.damage(b);
        const Forms::BmpCheckResult check = CheckBmp(b.data(), b.size());
        EXPECT_FALSE(check.Ok) << c.name;
        if (!check.Ok) {
            EXPECT_FALSE(check.Problem.empty()) << c.name;
        }
    }
}

TEST(BmpCheck, RefusesDamagedColourTablesAndMasks)
{
    BmpBuilder eight;
    eight.bits = 8;
    eight.table = {0xFF0000, 0x00FF00};
    eight.coloursUsed = 2;
    ASSERT_FALSE(Refused(eight.Build()));
    {
        BmpBuilder p = eight;
        p.coloursUsed = 257;
        EXPECT_TRUE(Refused(p.Build())) << "more colours than 8 bits can index";
    }
    {
        // The announced table would run past the end of a file with no room for it.
        Bytes b = eight.Build();
        // 256 colours of 4 bytes would end at 54 + 1024, far past this 70-byte file; the pixel
        // offset is moved there to match.
        Put32(b, 46, 256);
        Put32(b, 10, static_cast<std::uint32_t>(54 + 256 * 4));
        EXPECT_TRUE(Refused(b));
    }

    BmpBuilder fields;
    fields.bits = 16;
    fields.compression = 3;
    fields.masks = {0xF800, 0x07E0, 0x001F};
    ASSERT_FALSE(Refused(fields.Build()));
    const std::vector<std::vector<std::uint32_t>> badMasks = {
        {0, 0x07E0, 0x001F},        // a colour without bits
        {0xF800, 0xF800, 0x001F},   // overlapping
        {0x1F0000, 0x07E0, 0x001F}, // outside 16 bits
        {0xA800, 0x07E0, 0x001F},   // not one run of bits
    };
    for (const std::vector<std::uint32_t>& masks : badMasks) {
        BmpBuilder p = fields;
        p.masks = masks;
        EXPECT_TRUE(Refused(p.Build())) << std::hex << masks[0] << " " << masks[1] << " " << masks[2];
    }
    {
        // A plain header announcing bit fields in a file that ends right after it.
        Bytes b = fields.Build();
        // The 12 mask bytes from 54 would end at 66, past the 60 kept. The stated size is zeroed
        // and the offset set to 54, so the cut-off masks are what remains to refuse.
        b.resize(54 + 6);
        Put32(b, 2, 0);
        Put32(b, 10, 54);
        EXPECT_TRUE(Refused(b));
    }
}

// Every prefix of a valid file, from no bytes up to one short of it, must be refused, for both the
// plain and the V5 header; the full file must pass.
TEST(BmpCheck, EveryShortenedFileIsRefused)
{
    BmpBuilder v5 = Picture24();
    v5.headerSize = 124;
    for (const Bytes& full : {Picture24().Build(), v5.Build()}) {
        for (std::size_t n = 0; n < full.size(); ++n) {
            const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_TRUE(Refused(cut)) << "cut to " << n << " of " << full.size();
        }
        EXPECT_FALSE(Refused(full));
    }
    // A null pointer with length 0 is refused too.
    EXPECT_FALSE(CheckBmp(nullptr, 0).Ok);
}

TEST(BmpCheck, RandomDamageNeverReachesPastTheBytes)
{
    // Whatever the damage, an accepted file's parts lie within it, and decoding it works.
    std::mt19937 random(20240611);
    BmpBuilder eight;
    eight.bits = 8;
    eight.width = 5;
    eight.height = 3;
    eight.table.assign(16, 0x808080);
    eight.coloursUsed = 16;
    // The 8-bit original adds a 16-entry colour table to the damage, and its 5-pixel rows pad 5
    // bytes to 8.
    const Bytes originals[] = {Picture24().Build(), eight.Build()};
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = originals[round % 2];
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Changes fall within the first 70 bytes: all of the 24-bit file, and the headers and
            // table of the 8-bit one, whose pixels start at 14 + 40 + 64 = 118.
            b[random() % std::min<std::size_t>(b.size(), 70)] = static_cast<std::uint8_t>(random());
        }
        if (random() % 4 == 0) {
            // A quarter of the rounds also cut the file short, possibly to nothing.
            b.resize(random() % b.size());
        }
        const Forms::BmpCheckResult check = CheckBmp(b.data(), b.size());
        if (!check.Ok) {
            continue;
        }
        ++accepted;
        // ASSERT stops at the first accepted file whose parts lie outside it, before loading reads
        // those bytes.
        ASSERT_LE(check.Layout.BitsOffset + check.Layout.BitsSize, b.size());
        // The pixel data size must be exactly row bytes times rows.
        ASSERT_EQ(check.Layout.BitsSize,
                  check.Layout.RowBytes * static_cast<std::size_t>(check.Layout.Height));
        Forms::Bitmap bitmap;
        bitmap.LoadFromBmpBytes(b.data(), b.size(), L"damaged");
        EXPECT_EQ(bitmap.Width(), check.Layout.Width);
    }
    EXPECT_GT(accepted, 0) << "some harmless changes (colours, pixels, resolution) keep a file usable";
}

TEST(BmpCheck, ADamagedFileRaisesAnErrorNamingItAndKeepsThePreviousPicture)
{
    FormsTest::TempFolder folder;
    const Bytes good = Picture24().Build();
    const std::wstring goodPath = folder.File(L"Good.bmp");
    FormsTest::WriteBytes(goodPath, good.data(), good.size());
    Bytes bad = good;
    // An offset far past the 70-byte file; the message is expected to name the file and say "past
    // the end".
    Put32(bad, 10, 0x7FFFFFFF);
    const std::wstring badPath = folder.File(L"Bad.bmp");
    FormsTest::WriteBytes(badPath, bad.data(), bad.size());

    Forms::Bitmap bitmap;
    bitmap.LoadFromFile(goodPath);
    try {
        bitmap.LoadFromFile(badPath);
        FAIL() << "a damaged file loaded";
    } catch (const Forms::ImageError& error) {
        const std::wstring message = error.Message();
        EXPECT_NE(message.find(badPath), std::wstring::npos);
        EXPECT_NE(message.find(L"past the end"), std::wstring::npos)
            << std::string(message.begin(), message.end());
    }
    // The failed load leaves the earlier good picture, its size and its handle in place.
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_NE(bitmap.Handle(), nullptr);
}
