// Shortcut files that cannot be read, or that the shell's reader must not see: each one
// costs its own item an icon and a name, nothing more.

#include "ModelTestSupport.h"

#include "model/LinkFileCheck.h"
#include "forms/IconPixels.h"
#include "model/LinkItemModel.h"
#include "model/ShortcutReader.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;
using ModelTest::TempFolder;

namespace {

using Bytes = std::string;

// Writes v little-endian into the four bytes already present at b[at..at+3]; operator[] does not
// grow the string, so it must be at least at+4 long. Put32(b, 0, 0x4C) gives the bytes 4C 00 00
// 00.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// The 76-byte link header with the given flags and nothing after it.
Bytes Header(std::uint32_t flags)
{
    // Zero-filled, so every field not written below stays 0.
    Bytes b(0x4C, '\0');
    // The leading size field holds the header's own length, 0x4C (76); the "header size not 76"
    // case changes only this field.
    Put32(b, 0, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    std::copy(std::begin(clsid), std::end(clsid), b.begin() + 4);
    // Flags sit at offset 0x14; the damage cases choose which parts a checker expects after the
    // header through this value alone.
    Put32(b, 0x14, flags);
    return b;
}

// A shortcut saved by the shell with every kind of part: ID list, link info, the strings
// (wide). Some shells write a relative path without announcing it in the flags.
std::wstring SaveFullLink(const TempFolder& temp, const std::wstring& name, const std::wstring& target,
                          bool relativePath = true)
{
    ComPtr<IShellLinkW> link;
    // EXPECT rather than ASSERT, since ASSERT_* can only be used in a function returning void.
    EXPECT_TRUE(
        SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))));
    link->SetPath(target.c_str());
    link->SetDescription(L"A description");
    link->SetArguments(L"-a \"b c\"");
    link->SetWorkingDirectory(temp.Path().c_str());
    // On by default; the cut test passes false.
    if (relativePath) {
        link->SetRelativePath(target.c_str(), 0);
    }
    link->SetIconLocation(target.c_str(), 1);
    ComPtr<IPersistFile> file;
    EXPECT_TRUE(SUCCEEDED(link.As(&file)));
    // The shortcut is written into the temp folder under name, and the full path is returned so
    // callers can read its bytes.
    const std::wstring path = temp / name;
    EXPECT_TRUE(SUCCEEDED(file->Save(path.c_str(), TRUE)));
    return path;
}

// An empty message from the checker means the bytes are accepted; any text is the reason they were
// refused.
bool Sound(const Bytes& b)
{
    return CheckLinkFile(b.data(), b.size()).empty();
}

// Swaps in a launcher that records each ShellRequest instead of running it. SetLauncher hands back
// the launcher it replaced, and the destructor puts that one back, so later tests see the earlier
// launcher. The lambda captures this, so requests land in this object only while it lives.
class RecordingLauncher
{
public:
    RecordingLauncher()
        : mPrevious(LinkItemModel::SetLauncher(
              [this](const LinkItemModel::ShellRequest& r) { mRequests.push_back(r); }))
    {}
    ~RecordingLauncher() { LinkItemModel::SetLauncher(mPrevious); }
    std::vector<LinkItemModel::ShellRequest> mRequests;

private:
    LinkItemModel::Launcher mPrevious;
};

// Gives the logger a stream held in memory, so tests can read back what was written.
class StringAppender : public Orvel::Common::Logging::IAppender
{
public:
    std::wostream& GetStream() override { return mStream; }
    std::wostringstream mStream;
};

// Collects the log lines written while it lives.
class LogCapture
{
public:
    std::wstring Text() const { return mAppender.mStream.str(); }
    // Counts overlapping matches because each search restarts one character after the previous
    // hit: "aa" in "aaa" counts 2.
    int Count(const std::wstring& part) const
    {
        const std::wstring text = Text();
        int n = 0;
        for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }

private:
    StringAppender mAppender;
    // Declared after mAppender, so the registration starts once the appender exists and ends
    // before the appender is destroyed.
    Orvel::Common::Logging::ScopedAppender mRegistration{mAppender};
};

} // namespace

// Three shell-saved links must pass with no message: one to a file, one to a folder whose name
// holds dots, and one with a non-ASCII link name. The byte count is printed on failure.
TEST(LinkFileCheck, AcceptsWhatTheShellWrites)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"notes.txt", L"x");
    ASSERT_TRUE(Orvel::Common::EnsureFolderExists(temp / L"Folder 2.1"));
    const std::wstring links[] = {
        SaveFullLink(temp, L"full.lnk", temp / L"notes.txt"),
        SaveFullLink(temp, L"folder.lnk", temp / L"Folder 2.1"),
        SaveFullLink(temp, L"\u4e2d\u6587.lnk", L"C:\\windows\\notepad.exe"),
    };
    for (const std::wstring& link : links) {
        const Bytes bytes = ModelTest::ReadBytes(link);
        EXPECT_EQ(CheckLinkFile(bytes.data(), bytes.size()), "") << bytes.size();
    }
    // Only a header: a link to nothing, but nothing in it is out of place.
    EXPECT_TRUE(Sound(Header(0)));
}

TEST(LinkFileCheck, RefusesDamagedStructures)
{
    // Each of the first three made the system's own reader crash or hang.
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // Each case is a header followed by one broken part. The flags passed to Header pair 0x01 with
    // the ID-list cases, 0x02 with link info, and 0x20 or 0x84 with strings, while 0 leaves only
    // trailing blocks.
    std::vector<Case> cases;
    cases.push_back({"ID list of size 1", Header(0x01) + Bytes("\x01\x00", 2)});
    cases.push_back(
        {"ID list item running past the list", Header(0x01) + Bytes("\x04\x00\xFF\xFF\x00\x00", 6)});
    cases.push_back(
        {"link info of size 0xFFFFFFFF", Header(0x02) + Bytes("\xFF\xFF\xFF\xFF", 4) + Bytes(24, '\0')});
    cases.push_back({"ID list item of size 1", Header(0x01) + Bytes("\x04\x00\x01\x00\x00\x00", 6)});
    cases.push_back({"ID list past the end", Header(0x01) + Bytes("\x20\x00\x14\x00", 4)});
    cases.push_back({"ID list without terminator", Header(0x01) + Bytes("\x04\x00\x04\x00\x41\x42", 6)});
    cases.push_back({"ID list size cut", Header(0x01) + Bytes("\x04", 1)});
    cases.push_back({"ID list larger than its items", Header(0x01) + Bytes("\x06\x00\x00\x00\x00\x00", 6)});
    {
        // A 0x1C-byte link info block whose size and header size both read 0x1C, leaving no room
        // for anything after its header.
        Bytes info(0x1C, '\0');
        Put32(info, 0, 0x1C);
        Put32(info, 4, 0x1C);
        cases.push_back({"link info with its suffix outside", Header(0x02) + info});
        // Grown to 0x20 bytes with flag 1 set and a local base path offset of 0xFFFFFF00, far
        // beyond the 0x20-byte block.
        Bytes big = info + Bytes(4, '\0');
        Put32(big, 0, 0x20);
        Put32(big, 4, 0x1C);
        Put32(big, 8, 1); // volume ID and local path
        Put32(big, 12, 0x1C);
        Put32(big, 16, 0xFFFFFF00);
        Put32(big, 24, 0x1F);
        cases.push_back({"local base path offset far outside", Header(0x02) + big});
        Bytes headerTooBig = info;
        // The header claims 0x40 bytes inside a block that is only 0x1C long.
        Put32(headerTooBig, 4, 0x40);
        cases.push_back({"link info header larger than the block", Header(0x02) + headerTooBig});
    }
    cases.push_back({"description length past the end", Header(0x84) + Bytes("\xFF\xFF\x41\x00", 4)});
    cases.push_back({"string length cut", Header(0x20) + Bytes("\x05", 1)});
    cases.push_back(
        {"environment block past the end", Header(0) + Bytes("\x14\x03\x00\x00\x01\x00\x00\xA0", 8)});
    cases.push_back({"environment block of 12 bytes",
                     Header(0) + Bytes("\x0C\x00\x00\x00\x01\x00\x00\xA0\x00\x00\x00\x00", 12)});
    cases.push_back(
        {"icon block of 0xFFFFFFFF bytes", Header(0) + Bytes("\xFF\xFF\xFF\xFF\x07\x00\x00\xA0", 8)});
    {
        Bytes wrongClsid = Header(0);
        // Changes only the first byte of the class identifier copied at offset 4.
        wrongClsid[4] = 0x02;
        cases.push_back({"another class", wrongClsid});
        Bytes wrongSize = Header(0);
        Put32(wrongSize, 0, 0x4D);
        cases.push_back({"header size not 76", wrongSize});
    }
    // 75 bytes, one short of the header.
    cases.push_back({"shorter than the header", Header(0).substr(0, 75)});
    cases.push_back(
        {"text", Bytes("not a shell link at all, not at all, not at all, not at all, not at all!!!")});
    // The header plus kMaxLinkFileBytes zeros exceeds the limit by the 76 header bytes, whatever
    // the content.
    cases.push_back({"too large", Header(0) + Bytes(kMaxLinkFileBytes, '\0')});
    for (const Case& c : cases) {
        EXPECT_FALSE(Sound(c.bytes)) << c.name;
    }
    // A null buffer of length zero is refused with a message rather than passed as empty.
    EXPECT_FALSE(CheckLinkFile(nullptr, 0).empty());
}

TEST(LinkFileCheck, AShellLinkCutAnywhereBeforeItsEndIsRefused)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"notes.txt", L"x");
    // Saved without a relative path.
    const Bytes full = ModelTest::ReadBytes(SaveFullLink(temp, L"full.lnk", temp / L"notes.txt", false));
    ASSERT_TRUE(Sound(full));
    // Everything up to the last string is required; a file may end before its closing
    // 4-byte terminal block.
    ASSERT_GE(full.size(), 0x50u);
    // The last four bytes must be zero: this is the terminal block the comment above allows to be
    // missing.
    ASSERT_EQ(full.substr(full.size() - 4), Bytes(4, '\0'));
    // n stops at size − 5, so every prefix missing any byte before the terminal block is refused.
    // A 0x200-byte file is cut to every length from 0 through 0x1FB. The prefix of exactly size −
    // 4 is skipped because a file may end there.
    for (std::size_t n = 0; n + 4 < full.size(); ++n) {
        EXPECT_FALSE(Sound(full.substr(0, n))) << "cut to " << n << " of " << full.size();
    }
}

TEST(LinkItemModelDamage, ADamagedFileIsNeverHandedToTheShell)
{
    // Files that made the shell's reader crash or hang: with the check gone this test
    // does not finish.
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"notes.txt", L"x");
    const Bytes good = ModelTest::ReadBytes(SaveFullLink(temp, L"good.lnk", L"C:\\windows\\notepad.exe"));
    // Two of the structure cases that upset the shell's reader, plus a sound link cut to 0x66
    // bytes, which is 26 bytes past the 76-byte header.
    const Bytes files[] = {
        Header(0x01) + Bytes("\x01\x00", 2),
        Header(0x02) + Bytes("\xFF\xFF\xFF\xFF", 4) + Bytes(24, '\0'),
        good.substr(0, 0x66),
    };
    // Any launch of a damaged item would be recorded here, and the final check forbids that.
    RecordingLauncher launcher;
    int serial = 0;
    for (const Bytes& bytes : files) {
        // Names run "Damaged 1", "Damaged 2", and so on, and must come back as the display name,
        // taken from the file name because the content cannot be read.
        const std::wstring name = L"Damaged " + std::to_wstring(++serial);
        const std::wstring path = temp / (name + L".lnk");
        ModelTest::WriteBytes(path, bytes);
        // Created inside the loop so each shortcut's log is counted on its own. Reading the name
        // and target, then Open and OpenProperties, must together log the read failure exactly
        // once.
        LogCapture log;
        LinkItemModel item;
        item.SetPath(path);
        EXPECT_TRUE(item.IsDamaged()) << serial;
        EXPECT_EQ(item.GetDisplayName(), name);
        EXPECT_TRUE(item.HasReadFailure());
        EXPECT_EQ(item.GetTargetPath(), L"");
        EXPECT_FALSE(item.TargetExists());
        item.Open();
        item.OpenProperties();
        EXPECT_EQ(log.Count(L"Cannot read shortcut"), 1) << "logged once per shortcut";
        EXPECT_NE(log.Text().find(path), std::wstring::npos);

        // The reader gives the stand-in without asking the shell, and its look marks the item.
        ShortcutReader reader;
        // With every boolean of the request on, the look still comes back failed, named from the
        // file and carrying both icons.
        const ShortcutLook look = reader.Read(LookRequest{path, true, true, true});
        EXPECT_TRUE(look.Failed);
        EXPECT_EQ(look.Name, name);
        ASSERT_TRUE(look.Large && look.Small);
        EXPECT_EQ(look.Large->Pixels, Forms::IconToPixels(ShortcutReader::StandInIcon(32).get(), 32)->Pixels);
        LinkItemModel looked;
        looked.SetPath(path);
        // A fresh item given the failed look also reports a read failure.
        looked.SetLook(look);
        EXPECT_TRUE(looked.HasReadFailure());
    }
    EXPECT_TRUE(launcher.mRequests.empty()) << "a damaged shortcut is not launched";
}

TEST(LinkItemModelNameRule, FileNameWithoutLnk)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* shown;
    };
    // Only a trailing ".lnk" is cut, in any letter case and only once. A name that is just ".lnk",
    // or has another or no extension, stays whole, and either slash separates folders.
    const Case cases[] = {
        {L"C:\\Data\\Group\\Notes.lnk", L"Notes"},
        {L"C:\\Data\\Notes v1.2.LNK", L"Notes v1.2"},
        {L"C:/Data/twice.lnk.lnk", L"twice.lnk"},
        {L"C:\\Data\\no extension", L"no extension"},
        {L"C:\\Data\\other.url", L"other.url"},
        {L"C:\\Data\\.lnk", L".lnk"},
        {L"Bare.lnk", L"Bare"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkItemModel::FileNameWithoutLnk(c.path), c.shown) << c.path;
    }
}

TEST(LinkItemModelDamage, ShortcutsWithoutAReadableTargetNameShowTheirFileName)
{
    TempFolder temp;
    // A sound link that carries no ID list at all.
    const std::wstring noList = temp / L"No List.lnk";
    // Header(0) sets no flags, so the link carries no ID list and still passes the check.
    ModelTest::WriteBytes(noList, Header(0));
    // A link whose target is gone.
    ModelTest::WriteUtf8File(temp / L"gone.txt", L"x");
    const std::wstring gone = temp / L"Gone Target.lnk";
    ModelTest::MakeLink(gone, temp / L"gone.txt");
    // Deleting the target after saving leaves a readable link whose target is gone.
    ASSERT_TRUE(::DeleteFileW((temp / L"gone.txt").c_str()));

    LinkItemModel withoutList;
    withoutList.SetPath(noList);
    EXPECT_FALSE(withoutList.IsDamaged());
    EXPECT_EQ(withoutList.GetDisplayName(), L"No List");

    LinkItemModel goneTarget;
    goneTarget.SetPath(gone);
    EXPECT_FALSE(goneTarget.IsDamaged());
    // Some shells still name a gone target from its ID list; none leaves it blank.
    const std::wstring name = goneTarget.GetDisplayName();
    // Converts the wide name one character at a time, only for the failure message.
    EXPECT_TRUE(name == L"gone" || name == L"Gone Target") << std::string(name.begin(), name.end());
}
