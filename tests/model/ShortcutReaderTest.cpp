// The shortcut reader: icons from the link's icon location or its target (read once per
// location), the fallbacks of targets without icons, the arrow overlay, names, and
// shortcuts that cannot be read.

#include "ModelTestSupport.h"

#include "forms/IconPixels.h"
#include "model/LinkItemModel.h"
#include "model/ShortcutReader.h"
#include "toolkit/Handles.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Microsoft::WRL::ComPtr;
using ModelTest::TempFolder;

namespace {

// Tests ShortcutReader two ways: through the real shell, on links saved with IShellLinkW that
// point at a helper program whose icon colours come from build-time macros, and through a
// ShortcutReader::Shell whose function members are replaced by lambdas that give fixed answers and
// count their calls. Results are checked as Forms::PixelImage values by counting colours in each
// quarter, with the arrow overlay expected in the bottom-left quarter and the icon's colour
// elsewhere. Several tests read many links through one reader, so repeated reads can be served
// from what it has already built. The alpha byte is forced to 0xFF so these constants compare
// equal to opaque pixels.
constexpr std::uint32_t kProgramColour = 0xFF000000u | PELLORA_TEST_ICON_COLOUR;
// The marks in the top-right corner of the program's 16- and 48-pixel images (2 and 6
// pixels square); its 32-pixel image has none.
constexpr std::uint32_t kMark16 = 0xFF000000u | PELLORA_TEST_ICON_MARK16;
constexpr std::uint32_t kMark48 = 0xFF000000u | PELLORA_TEST_ICON_MARK48;

// The program beside this test whose only icon is kProgramColour.
std::wstring IconProgram()
{
    // Zero-filled, so the string is terminated even if GetModuleFileNameW writes nothing; it
    // receives the path of the running test executable.
    wchar_t self[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    std::wstring folder(self);
    // Cuts at the last backslash or slash, dropping the file name and its separator, so
    // C:\b\tests.exe becomes C:\b.
    folder.resize(folder.find_last_of(L"\\/"));
    return folder + L"\\model_icon_program.exe";
}

// A shell link to target, with an icon location of its own when iconFile is given.
void SaveLink(const std::wstring& path, const std::wstring& target, const std::wstring& iconFile = L"",
              int index = 0)
{
    // A failed ASSERT in this void helper only leaves SaveLink early; the calling test goes on and
    // fails at its own checks.
    ComPtr<IShellLinkW> link;
    ASSERT_TRUE(
        SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))));
    // With no icon location set, the reader has to take the icon from this target.
    ASSERT_TRUE(SUCCEEDED(link->SetPath(target.c_str())));
    if (!iconFile.empty()) {
        ASSERT_TRUE(SUCCEEDED(link->SetIconLocation(iconFile.c_str(), index)));
    }
    ComPtr<IPersistFile> file;
    ASSERT_TRUE(SUCCEEDED(link.As(&file)));
    // TRUE makes the saved file the link object's current file; the link is written to disk here,
    // before any reader opens it.
    ASSERT_TRUE(SUCCEEDED(file->Save(path.c_str(), TRUE)));
}

// An icon of one opaque colour over its whole square, or over the bottom-left quarter only.
Orvel::Common::UniqueIcon SolidIcon(std::uint32_t colour, int size, bool bottomLeftOnly = false)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size;
    // A negative height makes the DIB top-down, so row 0 of pixels is the top row and y >= size /
    // 2 really is the bottom half.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Orvel::Common::UniqueBitmap colourBitmap(
        ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // For size 20 a pixel is coloured only when x < 10 and y >= 10; all other pixels are
            // 0, fully transparent.
            const bool inside = !bottomLeftOnly || (x < size / 2 && y >= size / 2);
            pixels[y * size + x] = inside ? colour : 0u;
        }
    }
    // An all-zero mask leaves the 32-bit colour bitmap's alpha to decide which pixels show.
    std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) / 8,
                                       0);
    Orvel::Common::UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, maskBits.data()));
    ICONINFO icon{};
    icon.fIcon = TRUE;
    icon.hbmColor = colourBitmap.get();
    icon.hbmMask = mask.get();
    // CreateIconIndirect copies both bitmaps, so the UniqueBitmap holders may free theirs when
    // this function returns.
    return Orvel::Common::UniqueIcon(::CreateIconIndirect(&icon));
}

// A colour no other icon in these tests uses, so finding it proves the overlay was drawn.
constexpr std::uint32_t kArrowColour = 0xFF102030u;

// An overlay that covers the bottom-left quarter with one colour.
Orvel::Common::UniqueIcon QuarterOverlay(int size)
{
    // Assigned as the fake Shell::Overlay; it is called with a size and fills quarter 2 of an icon
    // of that size.
    return SolidIcon(kArrowColour, size, true);
}

// How many pixels of one quarter (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right)
// have the colour.
int CountInQuarter(const Forms::PixelImage& image, int quarter, std::uint32_t colour)
{
    const int halfW = image.Width / 2;
    const int halfH = image.Height / 2;
    // quarter % 2 picks the column and quarter / 2 the row: for a 32-pixel image, quarter 3 starts
    // at (16, 16) and covers 256 pixels.
    const int x0 = (quarter % 2) * halfW;
    const int y0 = (quarter / 2) * halfH;
    int count = 0;
    // With integer halves, an odd width or height leaves its middle column or row out of every
    // quarter.
    for (int y = y0; y < y0 + halfH; ++y) {
        for (int x = x0; x < x0 + halfW; ++x) {
            count += image.At(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

std::uint64_t LastWriteTicks(const std::wstring& path)
{
    const FILETIME time = ModelTest::LastWriteTime(path);
    // Joins the two FILETIME halves into one 64-bit tick count, the form look.IconSourceWrite and
    // look.Stamp.LastWrite are compared against.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A sound link with nothing in it but its header: no target, no icon location.
std::string HeaderOnly(std::uint32_t flags = 0)
{
    // The header is 0x4C bytes of zeros and its first byte repeats that length.
    std::string header(0x4C, '\0');
    header[0] = 0x4C;
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    std::copy(std::begin(clsid), std::end(clsid), header.begin() + 4);
    // Only the low byte of flags is stored; the default 0 sets no flag, so no further blocks are
    // announced after the header.
    header[0x14] = static_cast<char>(flags);
    return header;
}

std::optional<ShortcutReader::IconLocation> Location(const std::wstring& file, int index)
{
    // Wrapping in std::optional gives the fakes' IconLocation lambdas the same deduced return type
    // as those that return std::nullopt.
    return ShortcutReader::IconLocation{file, index};
}

LookRequest Everything(const std::wstring& path)
{
    // Asks for the large image, the small image and the name, and leaves both sizes at
    // LookRequest's defaults, which the first test expects to give 32 and 16 pixels.
    return LookRequest{path, true, true, true};
}

// Counts what the reader asks of a shell made of fixed answers.
struct CountingShell
{
    std::map<std::wstring, int> extracts; // "file|index" as asked
    int typeCalls = 0;
    int linkIconCalls = 0;
    int nameCalls = 0;
    int locationCalls = 0;
};

} // namespace

TEST(ShortcutReader, AProgramsOwnIconIsReadThroughTheRealShellWithTheArrowAtTheBottomLeft)
{
    TempFolder temp;
    const std::wstring program = IconProgram();
    // The helper program is looked for only beside the test executable; without it the real-shell
    // checks would be meaningless.
    ASSERT_TRUE(Orvel::Common::FileExists(program)) << "built beside the test";
    const std::wstring link = temp / L"Icon Program.lnk";
    SaveLink(link, program);

    ShortcutReader reader;
    // The reader's default constructor uses the real shell for every part.
    const ShortcutLook look = reader.Read(Everything(link));
    ASSERT_FALSE(look.Failed);
    ASSERT_TRUE(look.Large && look.Small);
    for (const Forms::PixelImage* image : {look.Large.get(), look.Small.get()}) {
        // A quarter of a square image: 256 pixels at 32, 64 at 16.
        const int quarter = image->Width * image->Height / 4;
        SCOPED_TRACE(image->Width);
        EXPECT_EQ(image->Width, image == look.Large.get() ? 32 : 16);
        // The program's colour, untouched, where the arrow is not (the 16-pixel image
        // carries a mark of 2 x 2 in its top-right corner).
        EXPECT_EQ(CountInQuarter(*image, 0, kProgramColour), quarter);
        // The 2-by-2 mark takes 4 pixels out of the top-right quarter of the 16-pixel image only.
        EXPECT_EQ(CountInQuarter(*image, 1, kProgramColour), quarter - (image->Width == 16 ? 4 : 0));
        EXPECT_EQ(CountInQuarter(*image, 3, kProgramColour), quarter);
        // The arrow covers much of the bottom-left quarter; every pixel stays opaque.
        EXPECT_LT(CountInQuarter(*image, 2, kProgramColour), quarter / 2);
        for (std::uint32_t pixel : image->Pixels) {
            // Any pixel with alpha below 0xFF would show the arrow was blended in without the
            // program's colour beneath it.
            ASSERT_EQ(pixel >> 24, 0xFFu);
        }
    }
    // The name is the target's file name without its extension.
    EXPECT_EQ(look.Name, L"model_icon_program");
    EXPECT_TRUE(Orvel::Common::SamePath(look.IconSource, program));
    EXPECT_EQ(look.IconSourceWrite, LastWriteTicks(program));
    // The stamp records the link file's own write time and byte size, not the target's.
    EXPECT_EQ(look.Stamp.LastWrite, LastWriteTicks(link));
    EXPECT_EQ(look.Stamp.Size, ModelTest::ReadBytes(link).size());

    // The link's own icon location wins over its target, here a plain document.
    ModelTest::WriteUtf8File(temp / L"notes.txt", L"x");
    const std::wstring document = temp / L"Notes.lnk";
    // The target is a text file, but the link names the program at index 0 as its icon.
    SaveLink(document, temp / L"notes.txt", program, 0);
    const ShortcutLook own = reader.Read(LookRequest{document, true, false, false});
    ASSERT_TRUE(own.Large);
    // Comparing the image pointers shows the reader hands back the image it built for the first
    // link, since both resolve to the same program location.
    EXPECT_EQ(own.Large, look.Large) << "the same location shares its image";
    EXPECT_TRUE(Orvel::Common::SamePath(own.IconSource, program));
    EXPECT_FALSE(own.Small) << "not asked for";
    EXPECT_TRUE(own.Name.empty()) << "not asked for";
}

TEST(ShortcutReader, AProgramsIconIsReadAtEverySizeFromItsNearestOwnImageNotBlownUp)
{
    TempFolder temp;
    const std::wstring link = temp / L"Icon Program.lnk";
    SaveLink(link, IconProgram());
    struct Case
    {
        int size;
        std::uint32_t corner; // the top-right pixel: which own image the icon was made from
        int mark;             // the edge of the mark there, 0 for none
    };
    const Case cases[] = {
        {16, kMark16, 2},                                 // its own 16
        {20, kProgramColour, 0},                          // the 32 shrunk, not the 16 blown up
        {24, kProgramColour, 0}, {32, kProgramColour, 0}, // its own 32
        {40, kMark48, 5},                                 // the 48 shrunk, not the 32 blown up
        {48, kMark48, 6},                                 // its own 48
    };
    ShortcutReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        for (const bool large : {true, false}) {
            // Exactly one of the two images is asked for on each pass, and no name.
            LookRequest request{link, large, !large, false};
            (large ? request.LargeSize : request.SmallSize) = c.size;
            const ShortcutLook look = reader.Read(request);
            ASSERT_FALSE(look.Failed);
            const Forms::PixelImage* image = large ? look.Large.get() : look.Small.get();
            ASSERT_TRUE(image);
            ASSERT_EQ(image->Width, c.size);
            ASSERT_EQ(image->Height, c.size);
            ASSERT_EQ(image->Pixels.size(), static_cast<std::size_t>(c.size * c.size));
            const int edge = c.size - 1;
            EXPECT_EQ(image->At(0, 0), kProgramColour);
            EXPECT_EQ(image->At(edge, 0), c.corner);
            if (c.mark > 0) {
                // The mark keeps its edges, one pixel further the program's colour.
                EXPECT_EQ(image->At(c.size - c.mark, c.mark - 1), c.corner);
                EXPECT_EQ(image->At(c.size - c.mark - 1, 0), kProgramColour);
                EXPECT_EQ(image->At(edge, c.mark), kProgramColour);
            }
            // The rest of the top half and the bottom-right quarter are the program's colour;
            // the arrow lies over the bottom-left quarter.
            const int quarter = c.size / 2 * (c.size / 2);
            EXPECT_EQ(CountInQuarter(*image, 0, kProgramColour), quarter);
            // The mark's area comes out of the top-right quarter: 25 pixels at 40, none at 20 or
            // 32.
            EXPECT_EQ(CountInQuarter(*image, 1, kProgramColour), quarter - c.mark * c.mark);
            EXPECT_EQ(CountInQuarter(*image, 3, kProgramColour), quarter);
            EXPECT_LT(CountInQuarter(*image, 2, kProgramColour), quarter / 2);
            for (std::uint32_t pixel : image->Pixels) {
                ASSERT_EQ(pixel >> 24, 0xFFu);
            }
        }
    }
}

TEST(ShortcutReader, IconsOfAnySizeTheShellGivesComeOutAtTheSizeAsked)
{
    // The shell answers with an icon of its own size, whatever was asked.
    int given = 0;
    ShortcutReader::Shell shell;
    shell.IconLocation = [](const std::wstring&) { return Location(L"C:\\x.dll", 0); };
    // given is captured by reference, so the fake always returns an icon of the size set by the
    // loop, whatever size the reader passes.
    shell.Extract = [&](const std::wstring&, int, int) { return SolidIcon(0xFF3060C0u, given); };
    shell.Overlay = &QuarterOverlay;
    for (const int own : {16, 32, 64, 256}) {
        for (const int asked : {20, 40}) {
            SCOPED_TRACE(std::to_string(own) + " for " + std::to_string(asked));
            given = own;
            // A fresh reader on each pass, so an image already built at this location and size
            // from an earlier own size cannot be handed back.
            ShortcutReader reader(shell);
            const ShortcutLook look =
                reader.Read(LookRequest{L"C:\\g\\a.lnk", true, false, false, asked, 16});
            ASSERT_TRUE(look.Large);
            ASSERT_EQ(look.Large->Width, asked);
            const int quarter = asked / 2 * (asked / 2);
            // A full top-right quarter shows the whole source square was scaled to the asked size,
            // not cropped or padded.
            EXPECT_EQ(CountInQuarter(*look.Large, 1, 0xFF3060C0u), quarter);
            EXPECT_EQ(CountInQuarter(*look.Large, 2, kArrowColour), quarter) << "the arrow at the same size";
        }
    }
}

TEST(ShortcutReader, SizesOutOfRangeGiveTheDefaultsWithOneLogLineEach)
{
    TempFolder temp;
    const std::wstring link = temp / L"Icon Program.lnk";
    SaveLink(link, IconProgram());
    ShortcutReader reader;
    ModelTest::CapturedLog log;
    // Below, above and far outside the accepted sizes, and a negative one.
    for (const int wrong : {0, 7, 257, -32, 1 << 30}) {
        SCOPED_TRACE(wrong);
        for (int twice = 0; twice < 2; ++twice) {
            // Each wrong value is read twice, in both size fields at once.
            const ShortcutLook look = reader.Read(LookRequest{link, true, true, false, wrong, wrong});
            ASSERT_TRUE(look.Large && look.Small);
            EXPECT_EQ(look.Large->Width, 32);
            EXPECT_EQ(look.Small->Width, 16);
        }
    }
    const std::wstring text = log.Text();
    // Five lines for five wrong values: repeating a value, or having it in both fields, adds no
    // further line.
    EXPECT_EQ(5, std::count(text.begin(), text.end(), L'\n')) << text;
    // The message names the rejected size.
    EXPECT_NE(text.find(L"size of 257 pixels"), std::wstring::npos) << text;
}

TEST(ShortcutReader, EachDistinctLocationIsExtractedOnce)
{
    CountingShell counts;
    ShortcutReader::Shell shell;
    std::map<std::wstring, std::wstring> targets;
    shell.IconLocation = [&](const std::wstring&) -> std::optional<ShortcutReader::IconLocation> {
        ++counts.locationCalls;
        // No icon location for any link, so the reader falls back to each link's target.
        return std::nullopt;
    };
    // at() throws for a link with no entry, so every link is registered before it is read.
    shell.TargetPath = [&](const std::wstring& link) { return targets.at(link); };
    shell.Extract = [&](const std::wstring& file, int index, int size) {
        // The key carries the size too, so one program's 32- and 16-pixel images count as two
        // entries.
        ++counts.extracts[file + L"|" + std::to_wstring(index) + L"|" + std::to_wstring(size)];
        return SolidIcon(0xFF00FF00u, size);
    };
    shell.Overlay = &QuarterOverlay;
    ShortcutReader reader(shell);

    // 50 shortcuts to one program: one extraction per size, one image for all.
    std::vector<ShortcutLook> looks;
    for (int i = 0; i < 50; ++i) {
        const std::wstring link = L"C:\\g\\same " + std::to_wstring(i) + L".lnk";
        targets[link] = L"C:\\Apps\\One.exe";
        looks.push_back(reader.Read(LookRequest{link, true, true, false}));
    }
    EXPECT_EQ(counts.extracts.size(), 2u);
    EXPECT_EQ(counts.extracts[L"C:\\Apps\\One.exe|0|32"], 1);
    EXPECT_EQ(counts.extracts[L"C:\\Apps\\One.exe|0|16"], 1);
    // The icon location is still asked once for each link; only the extraction is shared.
    EXPECT_EQ(counts.locationCalls, 50);
    for (const ShortcutLook& look : looks) {
        EXPECT_FALSE(look.Failed);
        EXPECT_EQ(look.Large, looks[0].Large);
        EXPECT_EQ(look.Small, looks[0].Small);
    }
    ASSERT_TRUE(looks[0].Large);
    // The arrow is on the shared image already, once.
    EXPECT_EQ(CountInQuarter(*looks[0].Large, 2, kArrowColour), 16 * 16);
    EXPECT_EQ(CountInQuarter(*looks[0].Large, 1, 0xFF00FF00u), 16 * 16);

    // 50 more to three programs, named with any mix of case: three more extractions.
    counts.extracts.clear();
    const wchar_t* programs[] = {L"C:\\Apps\\Two.exe", L"C:\\Apps\\Three.exe", L"C:\\Apps\\Four.exe"};
    for (int i = 0; i < 50; ++i) {
        const std::wstring link = L"C:\\g\\three " + std::to_wstring(i) + L".lnk";
        // i % 3 picks the program and odd i are upper-cased, so each program is seen in both
        // spellings: i = 1 gives C:\APPS\THREE.EXE and i = 4 gives C:\Apps\Three.exe.
        std::wstring target = programs[i % 3];
        if (i % 2 == 1) {
            ::CharUpperBuffW(target.data(), static_cast<DWORD>(target.size()));
        }
        targets[link] = target;
        EXPECT_FALSE(reader.Read(LookRequest{link, true, false, false}).Failed);
    }
    // Three entries, not six, so the two spellings of one path are matched as the same location;
    // the entry kept is the spelling the reader met first.
    EXPECT_EQ(counts.extracts.size(), 3u) << "each program asked once, in the case first seen";
    int total = 0;
    for (const auto& entry : counts.extracts) {
        total += entry.second;
    }
    // Each of the three programs is extracted once, at the large size only.
    EXPECT_EQ(total, 3);
}

TEST(ShortcutReader, TheLinksIconLocationIsExpandedAndFallsBackToTheTarget)
{
    ::SetEnvironmentVariableW(L"PELLORA_ICON_HOME", L"C:\\Icons");
    std::vector<std::wstring> asked;
    ShortcutReader::Shell shell;
    shell.IconLocation = [](const std::wstring& link) -> std::optional<ShortcutReader::IconLocation> {
        // substr(3) drops the drive prefix, so C:\good.ico asks for %PELLORA_ICON_HOME%\good.ico
        // at index 4, which expands to C:\Icons\good.ico.
        return ShortcutReader::IconLocation{L"%PELLORA_ICON_HOME%\\" + link.substr(3), 4};
    };
    shell.TargetPath = [](const std::wstring&) { return std::wstring(L"C:\\Apps\\Target.exe"); };
    shell.Extract = [&](const std::wstring& file, int index, int size) {
        asked.push_back(file + L"|" + std::to_wstring(index));
        // The second icon file has none.
        return file == L"C:\\Icons\\empty.dll" ? Orvel::Common::UniqueIcon() : SolidIcon(0xFF0000FFu, size);
    };
    shell.Overlay = &QuarterOverlay;
    ShortcutReader reader(shell);

    const ShortcutLook good = reader.Read(LookRequest{L"C:\\good.ico", true, false, false});
    // A full top-left quarter in the extracted colour shows the icon came from the expanded
    // location.
    EXPECT_EQ(CountInQuarter(*good.Large, 0, 0xFF0000FFu), 16 * 16);
    EXPECT_EQ(good.IconSource, L"C:\\Icons\\good.ico");
    const ShortcutLook empty = reader.Read(LookRequest{L"C:\\empty.dll", true, false, false});
    // The icon location gave no icon, so the source is the target, and IconSource names it.
    EXPECT_EQ(empty.IconSource, L"C:\\Apps\\Target.exe");
    // The order shows the target is tried at index 0 only after its link's location at index 4
    // gave nothing.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"C:\\Icons\\good.ico|4", L"C:\\Icons\\empty.dll|4",
                                                L"C:\\Apps\\Target.exe|0"}));
}

TEST(ShortcutReader, TargetsWithoutIconsOfTheirOwnFallBackToTheirTypeOrTheLinksIcon)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"notes.txt", L"x");
    // An upper-case extension on a file that is deleted below, leaving missing.lnk with a target
    // that no longer exists.
    ModelTest::WriteUtf8File(temp / L"gone.TXT", L"x");
    ASSERT_TRUE(Orvel::Common::EnsureFolderExists(temp / L"Folder"));
    SaveLink(temp / L"document.lnk", temp / L"notes.txt");
    SaveLink(temp / L"folder.lnk", temp / L"Folder");
    SaveLink(temp / L"missing.lnk", temp / L"gone.TXT");
    ASSERT_TRUE(::DeleteFileW((temp / L"gone.TXT").c_str()));
    // A link with no target at all, so neither a target icon nor a type icon can apply.
    ModelTest::WriteBytes(temp / L"empty.lnk", HeaderOnly());

    constexpr std::uint32_t kText = 0xFF203040u;
    constexpr std::uint32_t kFolder = 0xFF405060u;
    constexpr std::uint32_t kLink = 0xFF607080u;
    std::vector<std::wstring> types;
    int linkIcons = 0;
    // The real shell reads the links and tries their targets; the fallbacks answer in colours.
    ShortcutReader::Shell shell;
    // Stands in for the shell's per-type icons and records which type was asked for.
    shell.TypeIcon = [&](const std::wstring& extension, bool folder, int size) {
        types.push_back(folder ? L"<folder>" : extension);
        return SolidIcon(folder ? kFolder : kText, size);
    };
    // Stands in for the shell's icon of the link file itself; the cases below expect it to carry
    // its arrow already.
    shell.LinkIcon = [&](const std::wstring&, int size) {
        ++linkIcons;
        return SolidIcon(kLink, size);
    };
    shell.Overlay = &QuarterOverlay;
    ShortcutReader reader(shell);

    struct Case
    {
        const wchar_t* link;
        std::uint32_t colour;
        bool arrow; // the link's own icon carries its arrow already
    };
    const Case cases[] = {
        {L"document.lnk", kText, true},
        {L"folder.lnk", kFolder, true},
        {L"missing.lnk", kText, true},
        {L"empty.lnk", kLink, false},
    };
    for (const Case& c : cases) {
        const ShortcutLook look = reader.Read(LookRequest{temp / c.link, true, true, false});
        SCOPED_TRACE(std::string(c.link, c.link + wcslen(c.link)));
        ASSERT_FALSE(look.Failed);
        ASSERT_TRUE(look.Large && look.Small);
        EXPECT_EQ(CountInQuarter(*look.Large, 1, c.colour), 16 * 16);
        EXPECT_EQ(CountInQuarter(*look.Small, 1, c.colour), 8 * 8);
        // Quarter 2 holds the arrow for type fallbacks, but keeps the link icon's own colour for
        // empty.lnk, so the reader adds no second arrow there.
        EXPECT_EQ(CountInQuarter(*look.Large, 2, kArrowColour), c.arrow ? 16 * 16 : 0);
        EXPECT_EQ(CountInQuarter(*look.Large, 2, c.colour), c.arrow ? 0 : 16 * 16);
        // A fallback icon has no source file, so it has no write time to compare either.
        EXPECT_TRUE(look.IconSource.empty());
        EXPECT_EQ(look.IconSourceWrite, 0u);
    }
    // Two entries for .txt, large and small from document.lnk; missing.lnk adds none, so its .TXT
    // is served by the images already made for .txt.
    EXPECT_EQ(types, (std::vector<std::wstring>{L".txt", L".txt", L"<folder>", L"<folder>"}))
        << "one type icon per extension and size";
    // One call for each of the two sizes of empty.lnk.
    EXPECT_EQ(linkIcons, 2);
}

TEST(ShortcutReader, TheShellsTypeAndLinkIconsComeAtTheSizeAsked)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"notes.txt", L"x");
    ASSERT_TRUE(Orvel::Common::EnsureFolderExists(temp / L"Folder"));
    SaveLink(temp / L"document.lnk", temp / L"notes.txt");
    SaveLink(temp / L"folder.lnk", temp / L"Folder");
    ModelTest::WriteBytes(temp / L"empty.lnk", HeaderOnly());
    ShortcutReader reader; // the real shell throughout
    for (const wchar_t* name : {L"document.lnk", L"folder.lnk", L"empty.lnk"}) {
        for (const int size : {16, 24, 40, 48, 64}) {
            SCOPED_TRACE(std::to_string(size) + " " + std::string(name, name + wcslen(name)));
            // The small size stays at its default and is not asked for.
            const ShortcutLook look = reader.Read(LookRequest{temp / name, true, false, false, size, 16});
            ASSERT_FALSE(look.Failed);
            ASSERT_TRUE(look.Large);
            EXPECT_EQ(look.Large->Width, size);
            EXPECT_EQ(look.Large->Height, size);
            const auto opaque = std::count_if(look.Large->Pixels.begin(), look.Large->Pixels.end(),
                                              [](std::uint32_t pixel) { return (pixel >> 24) == 0xFF; });
            // More than an eighth of the pixels must be opaque, e.g. more than 200 of the 1600 at
            // 40 pixels.
            EXPECT_GT(opaque, size * size / 8) << "a picture, not an empty square";
        }
    }
}

TEST(ShortcutReader, NamesComeFromTheTargetCutAtTheLastDotElseTheFileName)
{
    std::map<std::wstring, std::wstring> names = {
        {L"C:\\g\\Shortcut.lnk", L"Target 1.5"},
        {L"C:\\g\\Quiet.LNK", L""},
        {L"C:\\g\\Plain.lnk", L"Plain Target"},
    };
    int nameCalls = 0;
    int extracts = 0;
    ShortcutReader::Shell shell;
    shell.TargetName = [&](const std::wstring& link) {
        ++nameCalls;
        return names.at(link);
    };
    // Written with an explicit optional type, since a bare empty result would give the lambda no
    // usable return type.
    shell.IconLocation = [](const std::wstring&) { return std::optional<ShortcutReader::IconLocation>(); };
    shell.TargetPath = [](const std::wstring&) { return std::wstring(L"C:\\Apps\\App.exe"); };
    shell.Extract = [&](const std::wstring&, int, int size) {
        ++extracts;
        return SolidIcon(0xFF0000FFu, size);
    };
    ShortcutReader reader(shell);
    // The target name is cut at its last dot, so Target 1.5 becomes Target 1.
    EXPECT_EQ(reader.ReadName(L"C:\\g\\Shortcut.lnk"), L"Target 1");
    // An empty target name falls back to the link's file name, with its .LNK cut off in upper case
    // too.
    EXPECT_EQ(reader.ReadName(L"C:\\g\\Quiet.LNK"), L"Quiet");
    // Only the name is asked for; Plain Target has no dot and stays whole.
    EXPECT_EQ(reader.Read(LookRequest{L"C:\\g\\Plain.lnk", false, false, true}).Name, L"Plain Target");
    EXPECT_EQ(extracts, 0) << "a name alone touches no icon";
    // One TargetName call for each of the three reads that wanted a name.
    EXPECT_EQ(nameCalls, 3);
    // A read that does not ask for the name leaves it empty and never calls TargetName.
    EXPECT_EQ(reader.Read(LookRequest{L"C:\\g\\Plain.lnk", true, false, false}).Name, L"");
    EXPECT_EQ(nameCalls, 3) << "the name is only read when asked for";
}

TEST(ShortcutReader, DamagedOrUnreadableShortcutsGiveTheStandInAndTheirFileName)
{
    TempFolder temp;
    // Link header saying an ID list follows, then one of size 1: the shell's reader has
    // been seen to crash on it.
    ModelTest::WriteBytes(temp / L"Damaged.lnk", HeaderOnly(0x01) + std::string("\x01\x00", 2));
    // Plain text, not a link at all.
    ModelTest::WriteUtf8File(temp / L"Text.lnk", L"not a shell link");
    ModelTest::WriteBytes(temp / L"Fine.lnk", HeaderOnly()); // sound; the fake shells below fail on it

    int calls = 0;
    // Counts the call, then throws; the message is expected to reach the log.
    const auto throwing = [&](const char* where) {
        ++calls;
        throw std::runtime_error(std::string("reader exploded in ") + where);
    };
    struct Case
    {
        const char* name;
        std::wstring link;
        boost::function<void(ShortcutReader::Shell&)> setUp;
        int shellCalls; // damaged files never reach the shell
    };
    // shellCalls counts only the faked members: 1 for the throwing location; 2 for a location
    // followed by one throwing extraction, or by the throwing name, or by the empty LinkIcon.
    const std::vector<Case> cases = {
        {"damaged", temp / L"Damaged.lnk", [](ShortcutReader::Shell&) {}, 0},
        {"text", temp / L"Text.lnk", [](ShortcutReader::Shell&) {}, 0},
        {"icon location throws", temp / L"Fine.lnk",
         [&](ShortcutReader::Shell& s) {
             s.IconLocation = [&](const std::wstring&) -> std::optional<ShortcutReader::IconLocation> {
                 throwing("location");
                 return std::nullopt;
             };
         },
         1},
        {"extract throws", temp / L"Fine.lnk",
         [&](ShortcutReader::Shell& s) {
             s.IconLocation = [&](const std::wstring&) {
                 ++calls;
                 return Location(L"C:\\x.dll", 0);
             };
             s.Extract = [&](const std::wstring&, int, int) -> Orvel::Common::UniqueIcon {
                 throwing("extract");
                 return {};
             };
         },
         2},
        {"name throws", temp / L"Fine.lnk",
         [&](ShortcutReader::Shell& s) {
             s.IconLocation = [&](const std::wstring&) {
                 ++calls;
                 return Location(L"C:\\y.dll", 0);
             };
             s.Extract = [&](const std::wstring&, int, int size) { return SolidIcon(0xFF0000FFu, size); };
             s.TargetName = [&](const std::wstring&) -> std::wstring {
                 throwing("name");
                 return L"";
             };
         },
         2},
        {"no icon anywhere", temp / L"Fine.lnk",
         [&](ShortcutReader::Shell& s) {
             s.IconLocation = [&](const std::wstring&) {
                 ++calls;
                 return std::optional<ShortcutReader::IconLocation>();
             };
             s.TargetPath = [](const std::wstring&) { return std::wstring(); };
             s.LinkIcon = [&](const std::wstring&, int) {
                 ++calls;
                 return Orvel::Common::UniqueIcon();
             };
         },
         2},
    };
    const std::optional<Forms::PixelImage> standIn =
        Forms::IconToPixels(ShortcutReader::StandInIcon(32).get(), 32);
    ASSERT_TRUE(standIn.has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        ShortcutReader::Shell shell;
        // Members the case does not set stay as the real shell's, which the call counts do not
        // see.
        c.setUp(shell);
        ShortcutReader reader(shell);
        ModelTest::CapturedLog log;
        ShortcutLook look;
        // Throws from the shell must be caught inside Read; the look still comes back.
        ASSERT_NO_THROW(look = reader.Read(Everything(c.link)));
        EXPECT_TRUE(look.Failed);
        ASSERT_TRUE(look.Large && look.Small);
        EXPECT_EQ(look.Large->Pixels, standIn->Pixels);
        EXPECT_EQ(look.Small->Width, 16);
        // A failed read still gives a name: the link's file name without .lnk.
        EXPECT_EQ(look.Name, LinkItemModel::FileNameWithoutLnk(c.link));
        EXPECT_TRUE(look.IconSource.empty());
        // The stamp is taken from the file even when its contents could not be read.
        EXPECT_EQ(look.Stamp.Size, ModelTest::ReadBytes(c.link).size());
        // Checked after the first read only; the reads below may call the fakes again.
        EXPECT_EQ(calls, c.shellCalls);
        // Asked again, it is logged no more, and the stand-in is the same image.
        const ShortcutLook again = reader.Read(Everything(c.link));
        EXPECT_TRUE(again.Failed);
        EXPECT_EQ(again.Large, look.Large);
        // At 150 % the stand-in comes at 150 % too.
        const ShortcutLook scaled = reader.Read(LookRequest{c.link, true, true, true, 48, 24});
        EXPECT_TRUE(scaled.Failed);
        ASSERT_TRUE(scaled.Large && scaled.Small);
        EXPECT_EQ(scaled.Large->Width, 48);
        EXPECT_EQ(scaled.Small->Width, 24);
        EXPECT_EQ(reader.ReadName(c.link), LinkItemModel::FileNameWithoutLnk(c.link));
        const std::wstring text = log.Text();
        std::size_t lines = 0;
        // Counts every occurrence, searching on from one past each find: three reads and one
        // ReadName must log exactly one line.
        for (std::size_t at = text.find(L"Cannot read shortcut"); at != std::wstring::npos;
             at = text.find(L"Cannot read shortcut", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, 1u);
        EXPECT_NE(text.find(c.link), std::wstring::npos);
        // Only the cases whose fakes throw have a message to pass on.
        if (std::string(c.name).find("throws") != std::string::npos) {
            EXPECT_NE(text.find(L"reader exploded"), std::wstring::npos) << "the shell's own words";
        }
    }
}

TEST(ShortcutReader, ReadsOnAThreadOfItsOwnApartment)
{
    TempFolder temp;
    const std::wstring link = temp / L"Icon Program.lnk";
    SaveLink(link, IconProgram());
    ShortcutLook look;
    bool initialised = false;
    // As the loader's worker does: its own single-threaded apartment, its own reader.
    std::thread worker([&] {
        // Records whether COM started on this thread; the reader is used only after this call.
        initialised = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        {
            ShortcutReader reader;
            look = reader.Read(Everything(link));
        }
        ::CoUninitialize();
    });
    // Joining before the checks orders the worker's writes to look and initialised before they are
    // read here.
    worker.join();
    ASSERT_TRUE(initialised);
    ASSERT_FALSE(look.Failed);
    ASSERT_TRUE(look.Large);
    // The top-right pixel at 32 pixels is the program's colour, since its 32-pixel image has no
    // mark.
    EXPECT_EQ(look.Large->At(look.Large->Width - 1, 0), kProgramColour);
    EXPECT_EQ(look.Name, L"model_icon_program");
}
