/*
 * Tests how a drop becomes a shell link: CreateLinkFromDataObject and DroppedItem read CF_HDROP
 * first and fall back to a shell ID list array, ParseDropFiles and ParseIdListArray refuse blocks
 * whose sizes, offsets or terminators fall outside the data, and LinkFileNameForItem and
 * LinkFileNameForDrop turn the first dropped item into a file name. Builders assemble these binary
 * layouts byte by byte, and FakeDataObject serves them as global memory while recording every
 * GetData request, so tests can assert which formats were read and how often.
 */
#include "ModelTestSupport.h"

#include "model/LinkItemModel.h"
#include "model/ShellUtil.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using ModelTest::TempFolder;
using Orvel::Common::FileExists;

namespace {

// Global memory holding a copy of the bytes.
HGLOBAL CopyToGlobal(const std::vector<BYTE>& bytes)
{
    // Each call makes a fresh copy that the caller owns; when handed out through GetData the
    // receiver frees it, and the offered bytes stay untouched.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    void* data = ::GlobalLock(memory);
    std::memcpy(data, bytes.data(), bytes.size());
    ::GlobalUnlock(memory);
    return memory;
}

// A file drop list (wide names) for the given names.
std::vector<BYTE> BuildDropList(const std::vector<std::wstring>& names)
{
    DROPFILES header{};
    // pFiles is the byte offset of the name list from the block start, here straight after the
    // header; fWide marks the names as UTF-16.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::vector<BYTE> bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    auto append = [&bytes](const wchar_t* text, std::size_t count) {
        const auto* raw = reinterpret_cast<const BYTE*>(text);
        bytes.insert(bytes.end(), raw, raw + count * sizeof(wchar_t));
    };
    // Each name keeps its own null and one more null ends the list, so {"a", "b"} gives a\0b\0\0.
    for (const std::wstring& name : names) {
        append(name.c_str(), name.size() + 1);
    }
    append(L"", 1);
    // For an empty list only one null has been written so far. A list holding one empty name also
    // yields two nulls, the same bytes as an empty list.
    if (names.empty()) {
        append(L"", 1); // an empty list is written as two nulls
    }
    return bytes;
}

// A shell ID list array with the parent folder's absolute list and child lists.
std::vector<BYTE> BuildIdListArray(LPCITEMIDLIST parent, const std::vector<LPCITEMIDLIST>& children)
{
    const UINT count = static_cast<UINT>(children.size());
    // Layout: the item count, then an offset for the parent and one per child, each measured from
    // the block start. With one child the table is 3 UINTs = 12 bytes, so the parent starts at 12
    // and the child at 12 plus the parent's size.
    std::vector<UINT> header(count + 2);
    header[0] = count;
    UINT offset = static_cast<UINT>(header.size() * sizeof(UINT));
    std::vector<BYTE> lists;
    // Appends as many bytes as GetIdListSize reports and returns where the list starts, advancing
    // the running offset.
    auto add = [&](LPCITEMIDLIST list) {
        const UINT size = GetIdListSize(list);
        const auto* raw = reinterpret_cast<const BYTE*>(list);
        lists.insert(lists.end(), raw, raw + size);
        const UINT at = offset;
        offset += size;
        return at;
    };
    // The parent is added before the children so its bytes come first, matching its place in
    // header[1].
    header[1] = add(parent);
    for (UINT i = 0; i < count; ++i) {
        header[i + 2] = add(children[i]);
    }
    std::vector<BYTE> bytes(header.size() * sizeof(UINT));
    std::memcpy(bytes.data(), header.data(), bytes.size());
    bytes.insert(bytes.end(), lists.begin(), lists.end());
    return bytes;
}

// A data object of the test's own: offers global-memory blocks by format and records
// which formats were asked for.
class FakeDataObject : public IDataObject
{
public:
    // A later Offer for the same format replaces the earlier bytes.
    void Offer(CLIPFORMAT format, std::vector<BYTE> bytes) { mBlocks[format] = std::move(bytes); }
    // Counts GetData requests only; QueryGetData calls are not recorded.
    int TimesAskedFor(CLIPFORMAT format) const
    {
        return static_cast<int>(std::count(mAsked.begin(), mAsked.end(), format));
    }
    bool WasAskedFor(CLIPFORMAT format) const
    {
        for (CLIPFORMAT asked : mAsked) {
            if (asked == format) {
                return true;
            }
        }
        return false;
    }

    // IUnknown: the object lives on the test's stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: Release never deletes, so the object must not be used after the test's stack
    // frame ends.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        // Recorded before the lookup, so a request for a format never offered still counts as
        // asked.
        mAsked.push_back(format->cfFormat);
        const auto found = mBlocks.find(format->cfFormat);
        // Only HGLOBAL storage is served; a request that excludes it is refused like an unknown
        // format.
        if (found == mBlocks.end() || (format->tymed & TYMED_HGLOBAL) == 0) {
            return DV_E_FORMATETC;
        }
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = CopyToGlobal(found->second);
        // With no release object the receiver frees the global memory itself.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        return mBlocks.count(format->cfFormat) != 0 ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // Bytes offered per clipboard format.
    std::map<CLIPFORMAT, std::vector<BYTE>> mBlocks;
    // Every format passed to GetData, in order, repeats included.
    std::vector<CLIPFORMAT> mAsked;
};

// Collects the log lines written while it lives.
class CapturedLog : public Orvel::Common::Logging::IAppender
{
public:
    CapturedLog() = default;
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    std::wostream& GetStream() override { return mStream; }
    // A substring search over everything logged since this object was made.
    bool Has(const std::wstring& text) const { return mStream.str().find(text) != std::wstring::npos; }

private:
    // Members are destroyed in reverse order, so the registration ends before this stream is
    // destroyed.
    std::wostringstream mStream;
    // Declared after the stream it hands out.
    Orvel::Common::Logging::ScopedAppender mRegistration{*this};
};

std::wstring TargetOf(const std::wstring& linkPath)
{
    // Reads the saved link back through LinkItemModel, so a test checks the target it resolves to,
    // not just that a file exists.
    LinkItemModel item;
    item.SetPath(linkPath);
    return item.GetTargetPath();
}

// Files a.txt, b.txt, c.txt and d.txt in a temporary folder, and that folder's ID list.
class DropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each file holds its own name as text.
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"}) {
            ModelTest::WriteUtf8File(mTemp / name, name);
        }
        // mParent is the folder's absolute ID list and mFileD that of d.txt; TearDown frees both.
        mParent = ::ILCreateFromPathW(mTemp.Path().c_str());
        mFileD = ::ILCreateFromPathW((mTemp / L"d.txt").c_str());
        ASSERT_NE(mParent, nullptr);
        ASSERT_NE(mFileD, nullptr);
    }
    void TearDown() override
    {
        ::ILFree(mParent);
        ::ILFree(mFileD);
    }

    // An ID list array naming d.txt inside the temporary folder.
    std::vector<BYTE> IdListArrayForD() const { return BuildIdListArray(mParent, {::ILFindLastID(mFileD)}); }

    // As a member it is constructed before SetUp runs and destroyed only after TearDown has freed
    // the lists.
    TempFolder mTemp;
    PIDLIST_ABSOLUTE mParent = nullptr;
    PIDLIST_ABSOLUTE mFileD = nullptr;
};

} // namespace

TEST_F(DropTest, ADropOfThreeFilesMakesOneLinkToTheFirst)
{
    FakeDataObject data;
    // b.txt comes first on purpose: the link must follow list order, not name order.
    data.Offer(CF_HDROP, BuildDropList({mTemp / L"b.txt", mTemp / L"a.txt", mTemp / L"c.txt"}));
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    ASSERT_TRUE(FileExists(link));
    EXPECT_TRUE(Orvel::Common::SamePath(TargetOf(link), mTemp / L"b.txt"));
    // The file route succeeded, so the second format is never requested.
    EXPECT_FALSE(data.WasAskedFor(ShellIdListArrayFormat()));
    // Exactly one new file: the link.
    EXPECT_EQ(ModelTest::FolderEntries(mTemp.Path()).size(), 5u);
}

TEST_F(DropTest, BothFormatsOfferedTakesTheFileRoute)
{
    FakeDataObject data;
    data.Offer(CF_HDROP, BuildDropList({mTemp / L"a.txt"}));
    // The two formats name different files, so the link's target shows which route was taken.
    data.Offer(ShellIdListArrayFormat(), IdListArrayForD());
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    EXPECT_TRUE(Orvel::Common::SamePath(TargetOf(link), mTemp / L"a.txt"));
    EXPECT_FALSE(data.WasAskedFor(ShellIdListArrayFormat()));
}

TEST_F(DropTest, OnlyAnIdListArrayMakesALinkToItsFirstItem)
{
    FakeDataObject data;
    data.Offer(ShellIdListArrayFormat(), IdListArrayForD());
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    // CF_HDROP is still requested first; the fake records the refused request.
    EXPECT_TRUE(data.WasAskedFor(CF_HDROP));
    EXPECT_TRUE(Orvel::Common::SamePath(TargetOf(link), mTemp / L"d.txt"));
}

TEST_F(DropTest, AnEmptyFileNameFallsToTheIdListRoute)
{
    FakeDataObject data;
    // These are the same bytes as an empty list: one null for the empty name and one ending the
    // list.
    data.Offer(CF_HDROP, BuildDropList({L""}));
    data.Offer(ShellIdListArrayFormat(), IdListArrayForD());
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    EXPECT_TRUE(Orvel::Common::SamePath(TargetOf(link), mTemp / L"d.txt"));
}

TEST_F(DropTest, AFailedFileRouteTriesTheIdListRouteWithTheSameLinkPath)
{
    FakeDataObject data;
    data.Offer(CF_HDROP, BuildDropList({mTemp / L"a.txt"}));
    data.Offer(ShellIdListArrayFormat(), IdListArrayForD());
    // The parent folder does not exist, so the save on the file route fails.
    const std::wstring link = mTemp / L"missing folder\\drop.lnk";
    CreateLinkFromDataObject(link, &data);
    // Shows the ID list route was tried after that failure.
    EXPECT_TRUE(data.WasAskedFor(ShellIdListArrayFormat()));
    EXPECT_FALSE(FileExists(link)); // that folder is still missing for the second route
}

TEST_F(DropTest, AnIdListArrayWithoutItemsMakesNothing)
{
    FakeDataObject data;
    // A count of zero with only the parent list.
    data.Offer(ShellIdListArrayFormat(), BuildIdListArray(mParent, {}));
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    EXPECT_TRUE(data.WasAskedFor(ShellIdListArrayFormat()));
    EXPECT_FALSE(FileExists(link));
}

TEST_F(DropTest, AnIdListArrayWithOffsetsOutsideTheBlockMakesNothing)
{
    std::vector<BYTE> block = IdListArrayForD();
    // Overwrites the table entry after count and parent, the only child's offset, with a value far
    // beyond the block.
    const UINT outside = 0x7FFFFFF0u;
    std::memcpy(block.data() + sizeof(UINT) * 2, &outside, sizeof(outside));
    FakeDataObject data;
    data.Offer(ShellIdListArrayFormat(), block);
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    EXPECT_FALSE(FileExists(link));
}

TEST_F(DropTest, NoKnownFormatMakesNothing)
{
    FakeDataObject data;
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    // Both formats are requested in turn even though neither is offered.
    EXPECT_TRUE(data.WasAskedFor(CF_HDROP));
    EXPECT_TRUE(data.WasAskedFor(ShellIdListArrayFormat()));
    EXPECT_FALSE(FileExists(link));
}

TEST(ReadFirstDroppedFile, ReadsANameLongerThanMaxPathWhole)
{
    // 3 + 150 + 1 + 150 + 4 = 308 characters, past MAX_PATH.
    const std::wstring longName =
        L"C:\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b') + L".txt";
    ASSERT_GT(longName.size(), 300u);
    HGLOBAL drop = CopyToGlobal(BuildDropList({longName, L"C:\\second.txt"}));
    // Only the first name comes back; the second entry must not leak into it.
    const auto name = ReadFirstDroppedFile(static_cast<HDROP>(drop));
    ::GlobalFree(drop);
    ASSERT_TRUE(name.has_value());
    // Compared whole, so any cut to a fixed-size buffer fails here.
    EXPECT_EQ(*name, longName);
}

TEST(ReadFirstDroppedFile, AnEmptyListHasNoName)
{
    // Two nulls after the header: a well-formed list with no names.
    HGLOBAL drop = CopyToGlobal(BuildDropList({}));
    EXPECT_FALSE(ReadFirstDroppedFile(static_cast<HDROP>(drop)).has_value());
    ::GlobalFree(drop);
}

TEST(CreateLinkFromPath, SavesALinkThatReadsBackAndReportsAFailedSave)
{
    TempFolder temp;
    ModelTest::WriteUtf8File(temp / L"target.txt", L"x");
    EXPECT_TRUE(SUCCEEDED(CreateLinkFromPath(temp / L"t.lnk", temp / L"target.txt")));
    EXPECT_TRUE(Orvel::Common::SamePath(TargetOf(temp / L"t.lnk"), temp / L"target.txt"));
    // CreateLinkFromPath does not create a missing parent folder, so the save fails and a failing
    // HRESULT is returned.
    EXPECT_TRUE(FAILED(CreateLinkFromPath(temp / L"no such folder\\t.lnk", temp / L"target.txt")));
}

// ---------------------------------------------------------------- dropped data, checked

namespace {

using Names = std::vector<std::wstring>;

std::vector<BYTE> WideBytes(const std::wstring& text)
{
    const auto* raw = reinterpret_cast<const BYTE*>(text.data());
    // Raw UTF-16 code units with no terminator added; any nulls must already be in the text.
    return std::vector<BYTE>(raw, raw + text.size() * sizeof(wchar_t));
}

std::vector<BYTE> AnsiBytes(const std::string& text)
{
    // One byte per char, embedded nulls kept.
    return std::vector<BYTE>(text.begin(), text.end());
}

// A CF_HDROP block: the DROPFILES header claiming `offset` and `wide`, zero bytes up to the
// offset when it lies past the header, then the list bytes.
std::vector<BYTE> DropBlock(DWORD offset, BOOL wide, const std::vector<BYTE>& list)
{
    DROPFILES header{};
    header.pFiles = offset;
    header.fWide = wide;
    std::vector<BYTE> bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    // Padding stops below 4096 so an offset meant to lie past the end does not build a huge block;
    // an offset inside the header gets no padding, and the list still starts right after the
    // header, away from where pFiles points.
    if (offset > bytes.size() && offset < 4096) {
        bytes.resize(offset, 0);
    }
    bytes.insert(bytes.end(), list.begin(), list.end());
    return bytes;
}

std::wstring W(const wchar_t* text, std::size_t length)
{
    // The explicit length keeps embedded nulls that the C-string constructor would stop at:
    // W(L"a\0\0", 3) holds 3 units.
    return std::wstring(text, length);
}

} // namespace

TEST(ParseDropFiles, ReadsOnlyWhatLiesInsideTheBlock)
{
    const DWORD header = sizeof(DROPFILES);
    // 23 units: 10 for C:\one.txt and its null, 10 for C:\two.txt and its null, then the null that
    // ends the list.
    const std::wstring twoNames = W(L"C:\\one.txt\0C:\\two.txt\0\0", 23);
    struct Case
    {
        const char* what;
        std::vector<BYTE> block;
        std::optional<Names> expected;
    };
    std::vector<BYTE> shortHeader = DropBlock(header, TRUE, {});
    // One byte shorter than the DROPFILES header.
    shortHeader.resize(header - 1);
    std::vector<BYTE> pastEnd = DropBlock(header, TRUE, WideBytes(twoNames));
    reinterpret_cast<DROPFILES*>(pastEnd.data())->pFiles = 0x7FFFFFF0u;
    std::vector<BYTE> atEnd = DropBlock(header, TRUE, WideBytes(twoNames));
    // An offset equal to the block size: the list would begin exactly at the end.
    reinterpret_cast<DROPFILES*>(atEnd.data())->pFiles = static_cast<DWORD>(atEnd.size());
    std::vector<BYTE> oddEnd = DropBlock(header, TRUE, WideBytes(W(L"a.txt\0\0", 7)));
    // 7 units are 14 bytes; dropping one leaves 13, splitting the final null.
    oddEnd.pop_back(); // the list's last null is one byte short
    std::vector<BYTE> oddTail = DropBlock(header, TRUE, WideBytes(W(L"a.txt\0\0", 7)));
    // A stray odd byte after the double null is ignored rather than refused.
    oddTail.push_back(0x41); // a stray byte after a complete list
    // A list lacking its final empty name is refused, while one null or two nulls both read as an
    // empty list; a gap or an odd offset is accepted when the list still fits.
    const Case cases[] = {
        {"empty block", {}, std::nullopt},
        {"shorter than the header", shortHeader, std::nullopt},
        {"offset past the end", pastEnd, std::nullopt},
        {"offset at the very end: no room for a list", atEnd, std::nullopt},
        {"offset inside the header", DropBlock(8, TRUE, WideBytes(twoNames)), std::nullopt},
        {"offset zero", DropBlock(0, TRUE, WideBytes(twoNames)), std::nullopt},
        {"no terminator at all", DropBlock(header, TRUE, WideBytes(L"C:\\one.txt")), std::nullopt},
        {"a name but no empty name ending the list",
         DropBlock(header, TRUE, WideBytes(W(L"C:\\one.txt\0", 11))), std::nullopt},
        {"wide list with an odd byte count cutting its end", oddEnd, std::nullopt},
        {"wide list with a stray odd byte after its end", oddTail, Names{L"a.txt"}},
        {"ANSI list", DropBlock(header, FALSE, AnsiBytes(std::string("C:\\one.txt\0D:\\two.txt\0\0", 23))),
         Names{L"C:\\one.txt", L"D:\\two.txt"}},
        {"ANSI list unterminated", DropBlock(header, FALSE, AnsiBytes("C:\\one.txt")), std::nullopt},
        {"empty list of two nulls", DropBlock(header, TRUE, WideBytes(W(L"\0\0", 2))), Names{}},
        {"empty list of one null", DropBlock(header, TRUE, WideBytes(W(L"\0", 1))), Names{}},
        {"several names",
         DropBlock(header, TRUE, WideBytes(W(L"C:\\a.txt\0C:\\b c\\d.txt\0\\\\server\\share\\e\0\0", 40))),
         Names{L"C:\\a.txt", L"C:\\b c\\d.txt", L"\\\\server\\share\\e"}},
        {"list after a gap past the header", DropBlock(header + 12, TRUE, WideBytes(twoNames)),
         Names{L"C:\\one.txt", L"C:\\two.txt"}},
        {"list at an odd offset", DropBlock(header + 1, TRUE, WideBytes(twoNames)),
         Names{L"C:\\one.txt", L"C:\\two.txt"}},
        {"non-ASCII names",
         DropBlock(header, TRUE, WideBytes(W(L"C:\\Grüße.txt\0D:\\笔记\\\U0001F600.txt\0\0", 27))),
         Names{L"C:\\Grüße.txt", L"D:\\笔记\\\U0001F600.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An exactly sized copy: nothing beyond it belongs to the block.
        const std::vector<BYTE> exact = c.block;
        std::wstring problem;
        // An empty block is passed as a null pointer with size zero, which must be refused without
        // any read.
        const auto names = ParseDropFiles(exact.empty() ? nullptr : exact.data(), exact.size(), &problem);
        // problem is narrowed unit by unit only to print it with a failure.
        ASSERT_EQ(names.has_value(), c.expected.has_value()) << std::string(problem.begin(), problem.end());
        if (names) {
            EXPECT_EQ(*names, *c.expected);
        } else {
            // Each refusal must also fill in a reason.
            EXPECT_FALSE(problem.empty()) << "a refusal says why";
        }
    }
}

TEST(ParseDropFiles, EveryCutOfAValidBlockShortOfItsEndIsRefused)
{
    // 28 units: 12 for C:\first.txt and 13 for C:\second.txt, a null after each, and one ending
    // the list.
    const std::vector<BYTE> block =
        DropBlock(sizeof(DROPFILES), TRUE, WideBytes(W(L"C:\\first.txt\0C:\\second.txt\0\0", 28)));
    // Sizes from 0 to one byte short; every prefix, including those that cut the header, must be
    // refused.
    for (std::size_t size = 0; size < block.size(); ++size) {
        const std::vector<BYTE> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(ParseDropFiles(cut.data(), cut.size()).has_value()) << size;
    }
    const auto whole = ParseDropFiles(block.data(), block.size());
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, (Names{L"C:\\first.txt", L"C:\\second.txt"}));
}

namespace {

// An item ID list of items with the given data lengths (each byte the item's number).
std::vector<BYTE> IdList(const std::vector<std::size_t>& dataLengths)
{
    std::vector<BYTE> list;
    BYTE number = 1;
    for (std::size_t length : dataLengths) {
        // cb counts its own two bytes: a data length of 20 gives cb 22.
        const std::size_t cb = length + 2;
        // Little-endian, low byte first; a length of 300 gives cb 302, which needs the high byte.
        list.push_back(static_cast<BYTE>(cb & 0xFF));
        list.push_back(static_cast<BYTE>(cb >> 8));
        // The data bytes carry the item's ordinal, 1, 2 and so on, so items can be told apart.
        list.insert(list.end(), length, number++);
    }
    // A zero cb ends the list; IdList({20, 14}) is 22 + 16 + 2 = 40 bytes.
    list.push_back(0);
    list.push_back(0);
    return list;
}

// A shell ID list array of the given lists (the parent first).
std::vector<BYTE> IdArrayBlock(const std::vector<std::vector<BYTE>>& lists)
{
    // A table of one count plus one offset per list, the parent included.
    std::vector<BYTE> block((lists.size() + 1) * sizeof(UINT));
    // The parent is not counted as an item.
    const UINT count = static_cast<UINT>(lists.size() - 1);
    std::memcpy(block.data(), &count, sizeof(count));
    for (std::size_t k = 0; k < lists.size(); ++k) {
        // Each list starts where the block currently ends, so the lists follow the table in order.
        const UINT offset = static_cast<UINT>(block.size());
        std::memcpy(block.data() + (k + 1) * sizeof(UINT), &offset, sizeof(offset));
        block.insert(block.end(), lists[k].begin(), lists[k].end());
    }
    return block;
}

void SetUint(std::vector<BYTE>& block, std::size_t index, UINT value)
{
    // Index 0 is the count, 1 the parent's offset, 2 onwards the items'.
    std::memcpy(block.data() + index * sizeof(UINT), &value, sizeof(value));
}

} // namespace

TEST(ParseIdListArray, ReadsOnlyListsThatEndInsideTheBlock)
{
    const std::vector<BYTE> parent = IdList({20, 14});
    const std::vector<BYTE> first = IdList({6});
    const std::vector<BYTE> second = IdList({3, 300});
    // The 16-byte table is followed by the parent at 16 (40 bytes), the first item at 56 (10
    // bytes) and the second at 66 (5 + 302 + 2 = 309 bytes), 375 bytes in all.
    const std::vector<BYTE> valid = IdArrayBlock({parent, first, second});
    struct Case
    {
        const char* what;
        std::vector<BYTE> block;
        bool accepted;
    };
    std::vector<BYTE> hugeCount = valid;
    // A count whose offset table no block could hold.
    SetUint(hugeCount, 0, 0xFFFFFFFFu);
    std::vector<BYTE> countPastEnd = valid;
    SetUint(countPastEnd, 0, 40);
    std::vector<BYTE> offsetInTable = valid;
    // The first item's offset points back into the offset table.
    SetUint(offsetInTable, 2, 4);
    std::vector<BYTE> offsetPastEnd = valid;
    // The second item's offset lies far outside the block.
    SetUint(offsetPastEnd, 3, 0x7FFFFFF0u);
    std::vector<BYTE> parentPastEnd = valid;
    // One byte left at the parent offset, too few for even a two-byte terminator.
    SetUint(parentPastEnd, 1, static_cast<UINT>(valid.size()) - 1);
    std::vector<BYTE> unterminated = valid;
    // Dropping the last two bytes removes only the second list's terminator.
    unterminated.resize(unterminated.size() - 2); // the last list loses its terminator
    // An item cb of 1 is smaller than the two-byte cb field itself.
    std::vector<BYTE> cbOfOne = IdArrayBlock({parent, {1, 0, 0, 0}});
    // cb 0xF0 claims 240 bytes while only four follow.
    std::vector<BYTE> cbPastEnd = IdArrayBlock({parent, {0xF0, 0x00, 7, 7, 0, 0}});
    // Seven bytes cannot hold the count and the parent offset, which need eight.
    const Case cases[] = {
        {"shorter than count and parent offset", std::vector<BYTE>(valid.begin(), valid.begin() + 7), false},
        {"count of 2^32 - 1", hugeCount, false},
        {"count past the end", countPastEnd, false},
        {"offset inside the offset table", offsetInTable, false},
        {"item offset past the end", offsetPastEnd, false},
        {"parent offset on the last byte", parentPastEnd, false},
        {"last list unterminated", unterminated, false},
        {"an item count of 1", cbOfOne, false},
        {"an item running past the end", cbPastEnd, false},
        {"no items", IdArrayBlock({parent}), true},
        {"two items", valid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring problem;
        const auto array = ParseIdListArray(c.block.data(), c.block.size(), &problem);
        EXPECT_EQ(array.has_value(), c.accepted) << std::string(problem.begin(), problem.end());
        if (!array) {
            EXPECT_FALSE(problem.empty());
        }
    }
    const auto array = ParseIdListArray(valid.data(), valid.size());
    ASSERT_TRUE(array.has_value());
    // Parsed lists are compared byte for byte with the built ones, terminators included.
    EXPECT_EQ(array->parent, parent);
    ASSERT_EQ(array->items.size(), 2u);
    EXPECT_EQ(array->items[0], first);
    EXPECT_EQ(array->items[1], second);
    // An array with no items is accepted and yields an empty item list.
    const auto empty = ParseIdListArray(IdArrayBlock({parent}).data(), IdArrayBlock({parent}).size());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->items.empty());
}

TEST(ParseIdListArray, EveryCutOfAValidBlockShortOfItsEndIsRefused)
{
    const std::vector<BYTE> block = IdArrayBlock({IdList({20, 14}), IdList({6})});
    // Every prefix short of the whole block must be refused.
    for (std::size_t size = 0; size < block.size(); ++size) {
        const std::vector<BYTE> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(ParseIdListArray(cut.data(), cut.size()).has_value()) << size;
    }
    EXPECT_TRUE(ParseIdListArray(block.data(), block.size()).has_value());
}

TEST_F(DropTest, AMalformedFileListIsRefusedWithALogLineAndTheIdListRouteTakesOver)
{
    CapturedLog log;
    std::vector<BYTE> bad = BuildDropList({mTemp / L"a.txt"});
    // 0x10000 puts the list offset far past this small block.
    reinterpret_cast<DROPFILES*>(bad.data())->pFiles = 0x10000u;
    FakeDataObject data;
    data.Offer(CF_HDROP, bad);
    data.Offer(ShellIdListArrayFormat(), IdListArrayForD());
    const std::wstring link = mTemp / L"drop.lnk";
    // The call still succeeds: the refusal only sends the drop on to the ID list route.
    EXPECT_TRUE(CreateLinkFromDataObject(link, &data));
    EXPECT_TRUE(Orvel::Common::SamePath(TargetOf(link), mTemp / L"d.txt"));
    EXPECT_TRUE(log.Has(L"Refused a malformed file drop list")) << "the refusal is logged";
}

TEST_F(DropTest, AMalformedIdListArrayIsRefusedWithALogLine)
{
    CapturedLog log;
    std::vector<BYTE> bad = IdListArrayForD();
    // Cuts off the last list's terminator.
    bad.resize(bad.size() - 2);
    FakeDataObject data;
    data.Offer(ShellIdListArrayFormat(), bad);
    const std::wstring link = mTemp / L"drop.lnk";
    // No other format is offered, so nothing is made and false is returned.
    EXPECT_FALSE(CreateLinkFromDataObject(link, &data));
    EXPECT_FALSE(FileExists(link));
    EXPECT_TRUE(log.Has(L"Refused a malformed shell ID list array"));
}

TEST(ReadFirstDroppedFile, AShortBlockIsRefusedNotRead)
{
    CapturedLog log;
    std::vector<BYTE> bytes = BuildDropList({L"C:\\a.txt"});
    // Four bytes short of the header, cutting off its fWide field.
    bytes.resize(sizeof(DROPFILES) - 4);
    HGLOBAL drop = CopyToGlobal(bytes);
    EXPECT_FALSE(ReadFirstDroppedFile(static_cast<HDROP>(drop)).has_value());
    ::GlobalFree(drop);
    EXPECT_TRUE(log.Has(L"shorter than its header"));
}

// ---------------------------------------------------------------- names of dropped items

TEST(LinkFileNameForItem, NamesTheShortcutAfterTheItemAndNothingElse)
{
    struct Case
    {
        const wchar_t* what;
        std::wstring name;
        bool stripExtension;
        std::wstring expected;
    };
    // 304 characters, cut to 100 before .lnk is added.
    const std::wstring longName = std::wstring(300, L'a') + L".txt";
    // A pair of surrogates on the cut: the whole pair goes.
    const std::wstring pairOnCut = std::wstring(99, L'b') + L"\U0001F600" + L"tail.txt";
    // stripExtension drops only the last extension; device names such as CON, nul, lpt1 and COM
    // with a superscript digit gain a leading underscore while COM10 does not; colons, control
    // characters and characters no name may hold become underscores; trailing dots and blanks and
    // leading blanks are trimmed; a name left empty becomes Shortcut.lnk.
    const Case cases[] = {
        {L"a file", L"C:\\docs\\Notes.txt", true, L"Notes.lnk"},
        {L"a shortcut stays itself", L"C:\\docs\\Notes.lnk", true, L"Notes.lnk"},
        {L"only the last extension goes", L"D:\\archive.tar.gz", true, L"archive.tar.lnk"},
        {L"a folder keeps its dots", L"C:\\Projects\\v1.2", false, L"v1.2.lnk"},
        {L"a folder with a trailing backslash", L"C:\\Projects\\Tools\\", false, L"Tools.lnk"},
        {L"a dot file is a name", L"C:\\home\\.profile", true, L".profile.lnk"},
        {L"a drive", L"C:\\", false, L"C_.lnk"},
        {L"a display name", L"Control Panel", false, L"Control Panel.lnk"},
        {L"forward slashes", L"a/b/c.txt", true, L"c.lnk"},
        {L"climbing out", L"..\\..\\evil.txt", true, L"evil.lnk"},
        {L"dot dot", L"..", false, L"Shortcut.lnk"},
        {L"dots only", L"...", true, L"Shortcut.lnk"},
        {L"nothing", L"", true, L"Shortcut.lnk"},
        {L"blanks only", L"   ", false, L"Shortcut.lnk"},
        {L"a device", L"C:\\CON.txt", true, L"_CON.lnk"},
        {L"a device in lower case", L"nul", false, L"_nul.lnk"},
        {L"a device before more dots", L"aux.tar.gz", true, L"_aux.tar.lnk"},
        {L"a device before blanks", L"PRN .txt", true, L"_PRN.lnk"},
        {L"a numbered device", L"lpt1", false, L"_lpt1.lnk"},
        {L"a superscript device", L"COM\u00B9", false, L"_COM\u00B9.lnk"},
        {L"not a device", L"COM10", false, L"COM10.lnk"},
        {L"not a device either", L"Console.txt", true, L"Console.lnk"},
        {L"control characters", W(L"Tab\there\x07\r\n.txt", 15), true, L"Tab_here___.lnk"},
        {L"characters no name may hold", L"what?<is>|this*\"now\".txt", true, L"what__is__this__now_.lnk"},
        {L"a drive-relative name", L"C:Notes.txt", true, L"C_Notes.lnk"},
        {L"trailing dots and blanks", L"Notes. . .txt", true, L"Notes.lnk"},
        {L"leading blanks", L"  Notes.txt", true, L"Notes.lnk"},
        {L"non-ASCII", L"D:\\笔记\\会议 记录.docx", true, L"会议 记录.lnk"},
        {L"accents", L"C:\\Grüße.txt", true, L"Grüße.lnk"},
        {L"overlong", longName, true, std::wstring(100, L'a') + L".lnk"},
        {L"a surrogate pair on the cut", pairOnCut, true, std::wstring(99, L'b') + L".lnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what, c.what + std::wcslen(c.what)));
        const std::wstring result = LinkFileNameForItem(c.name, c.stripExtension);
        EXPECT_EQ(result, c.expected);
        // Every result must also pass as a single plain path component.
        EXPECT_TRUE(Orvel::Common::IsPlainPathComponent(result));
    }
}

TEST_F(DropTest, ADropIsNamedAfterTheFirstDroppedItem)
{
    ::CreateDirectoryW((mTemp / L"v1.2").c_str(), nullptr);
    std::vector<BYTE> malformed = BuildDropList({mTemp / L"a.txt"});
    // Header plus 6 bytes: three wide characters of the path with no terminator, which
    // ParseDropFiles refuses.
    malformed.resize(sizeof(DROPFILES) + 6);
    struct Case
    {
        const char* what;
        std::optional<std::vector<BYTE>> files;
        bool idList;
        std::wstring expected;
    };
    const Case cases[] = {
        {"the first of several files", BuildDropList({mTemp / L"b.txt", mTemp / L"a.txt"}), false, L"b.lnk"},
        {"a folder", BuildDropList({mTemp / L"v1.2"}), false, L"v1.2.lnk"},
        {"only an ID list array", std::nullopt, true, L"d.lnk"},
        {"a malformed file list and an ID list array", malformed, true, L"d.lnk"},
        {"nothing usable", std::nullopt, false, L"Shortcut.lnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDataObject data;
        if (c.files) {
            data.Offer(CF_HDROP, *c.files);
        }
        if (c.idList) {
            data.Offer(ShellIdListArrayFormat(), IdListArrayForD());
        }
        EXPECT_EQ(LinkFileNameForDrop(&data), c.expected);
    }
    // A null data object also gets the default name.
    EXPECT_EQ(LinkFileNameForDrop(nullptr), L"Shortcut.lnk");
}

TEST_F(DropTest, ADroppedItemReadsEachFormatOnceForItsNameAndItsLink)
{
    struct Case
    {
        const char* what;
        bool file;
        bool idList;
        std::wstring name;
        int idListAsks;
    };
    const Case cases[] = {
        {"a file: the ID list array is not asked for", true, true, L"a.lnk", 0},
        {"only an ID list array", false, true, L"d.lnk", 1},
        {"a file whose link cannot be saved, then the array", true, true, L"a.lnk", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDataObject data;
        if (c.file) {
            data.Offer(CF_HDROP, BuildDropList({mTemp / L"a.txt"}));
        }
        if (c.idList) {
            data.Offer(ShellIdListArrayFormat(), IdListArrayForD());
        }
        // Only the third case has both a file and an ID list request; its link goes into a missing
        // folder, so the save fails.
        const bool saveFails = c.file && c.idListAsks > 0;
        const std::wstring link = saveFails ? mTemp / L"missing\\x.lnk" : mTemp / L"x.lnk";
        // One DroppedItem serves both the name and the link, so each format must be fetched at
        // most once across both calls.
        DroppedItem item(&data);
        // The name comes from the file even when the link itself falls back to the ID list.
        EXPECT_EQ(item.LinkFileName(), c.name);
        EXPECT_EQ(item.CreateLink(link), !saveFails);
        // CF_HDROP is fetched exactly once in every case, even when it is not offered.
        EXPECT_EQ(data.TimesAskedFor(CF_HDROP), 1);
        EXPECT_EQ(data.TimesAskedFor(ShellIdListArrayFormat()), c.idListAsks);
        ::DeleteFileW(link.c_str());
    }
}
