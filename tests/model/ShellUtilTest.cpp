#include "ModelTestSupport.h"

#include "model/LinkItemModel.h"
#include "model/ShellUtil.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using ModelTest::TempFolder;
using Orvel::Common::FileExists;

namespace {

// Global memory holding a copy of the bytes.
HGLOBAL CopyToGlobal(const std::vector<BYTE>& bytes)
{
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
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::vector<BYTE> bytes(sizeof(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    auto append = [&bytes](const wchar_t* text, std::size_t count) {
        const auto* raw = reinterpret_cast<const BYTE*>(text);
        bytes.insert(bytes.end(), raw, raw + count * sizeof(wchar_t));
    };
    for (const std::wstring& name : names) {
        append(name.c_str(), name.size() + 1);
    }
    append(L"", 1);
    if (names.empty()) {
        append(L"", 1);  // an empty list is written as two nulls
    }
    return bytes;
}

// A shell ID list array with the parent folder's absolute list and child lists.
std::vector<BYTE> BuildIdListArray(LPCITEMIDLIST parent, const std::vector<LPCITEMIDLIST>& children)
{
    const UINT count = static_cast<UINT>(children.size());
    std::vector<UINT> header(count + 2);
    header[0] = count;
    UINT offset = static_cast<UINT>(header.size() * sizeof(UINT));
    std::vector<BYTE> lists;
    auto add = [&](LPCITEMIDLIST list) {
        const UINT size = GetIdListSize(list);
        const auto* raw = reinterpret_cast<const BYTE*>(list);
        lists.insert(lists.end(), raw, raw + size);
        const UINT at = offset;
        offset += size;
        return at;
    };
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
class FakeDataObject : public IDataObject {
public:
    void Offer(CLIPFORMAT format, std::vector<BYTE> bytes) { mBlocks[format] = std::move(bytes); }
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
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        mAsked.push_back(format->cfFormat);
        const auto found = mBlocks.find(format->cfFormat);
        if (found == mBlocks.end() || (format->tymed & TYMED_HGLOBAL) == 0) {
            return DV_E_FORMATETC;
        }
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = CopyToGlobal(found->second);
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
    std::map<CLIPFORMAT, std::vector<BYTE>> mBlocks;
    std::vector<CLIPFORMAT> mAsked;
};

std::wstring TargetOf(const std::wstring& linkPath)
{
    LinkItemModel item;
    item.SetPath(linkPath);
    return item.GetTargetPath();
}

// Files a.txt, b.txt, c.txt and d.txt in a temporary folder, and that folder's ID list.
class DropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"}) {
            ModelTest::WriteUtf8File(mTemp / name, name);
        }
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

    TempFolder mTemp;
    PIDLIST_ABSOLUTE mParent = nullptr;
    PIDLIST_ABSOLUTE mFileD = nullptr;
};

} // namespace

TEST_F(DropTest, ADropOfThreeFilesMakesOneLinkToTheFirst)
{
    FakeDataObject data;
    data.Offer(CF_HDROP, BuildDropList({mTemp / L"b.txt", mTemp / L"a.txt", mTemp / L"c.txt"}));
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    ASSERT_TRUE(FileExists(link));
    EXPECT_TRUE(Orvel::Common::SamePath(TargetOf(link), mTemp / L"b.txt"));
    EXPECT_FALSE(data.WasAskedFor(ShellIdListArrayFormat()));
    // Exactly one new file: the link.
    EXPECT_EQ(ModelTest::FolderEntries(mTemp.Path()).size(), 5u);
}

TEST_F(DropTest, BothFormatsOfferedTakesTheFileRoute)
{
    FakeDataObject data;
    data.Offer(CF_HDROP, BuildDropList({mTemp / L"a.txt"}));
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
    EXPECT_TRUE(data.WasAskedFor(CF_HDROP));
    EXPECT_TRUE(Orvel::Common::SamePath(TargetOf(link), mTemp / L"d.txt"));
}

TEST_F(DropTest, AnEmptyFileNameFallsToTheIdListRoute)
{
    FakeDataObject data;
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
    const std::wstring link = mTemp / L"missing folder\\drop.lnk";
    CreateLinkFromDataObject(link, &data);
    EXPECT_TRUE(data.WasAskedFor(ShellIdListArrayFormat()));
    EXPECT_FALSE(FileExists(link));  // that folder is still missing for the second route
}

TEST_F(DropTest, AnIdListArrayWithoutItemsMakesNothing)
{
    FakeDataObject data;
    data.Offer(ShellIdListArrayFormat(), BuildIdListArray(mParent, {}));
    const std::wstring link = mTemp / L"drop.lnk";
    CreateLinkFromDataObject(link, &data);
    EXPECT_TRUE(data.WasAskedFor(ShellIdListArrayFormat()));
    EXPECT_FALSE(FileExists(link));
}

TEST_F(DropTest, AnIdListArrayWithOffsetsOutsideTheBlockMakesNothing)
{
    std::vector<BYTE> block = IdListArrayForD();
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
    EXPECT_TRUE(data.WasAskedFor(CF_HDROP));
    EXPECT_TRUE(data.WasAskedFor(ShellIdListArrayFormat()));
    EXPECT_FALSE(FileExists(link));
}

TEST(ReadFirstDroppedFile, ReadsANameLongerThanMaxPathWhole)
{
    const std::wstring longName = L"C:\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b') + L".txt";
    ASSERT_GT(longName.size(), 300u);
    HGLOBAL drop = CopyToGlobal(BuildDropList({longName, L"C:\\second.txt"}));
    const auto name = ReadFirstDroppedFile(static_cast<HDROP>(drop));
    ::GlobalFree(drop);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, longName);
}

TEST(ReadFirstDroppedFile, AnEmptyListHasNoName)
{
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
    EXPECT_TRUE(FAILED(CreateLinkFromPath(temp / L"no such folder\\t.lnk", temp / L"target.txt")));
}
