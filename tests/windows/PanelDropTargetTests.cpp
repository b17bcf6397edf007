// The panel's drop target driven in-process with a data object of dropped files and a
// recording view root.

#include "views/DragDropManager.h"
#include "views/ElementViewBase.h"
#include "windows/IOsSpecific.h"
#include "windows/PanelDropTarget.h"

#include "PanelTestSupport.h"

#include "forms/Application.h"
#include "toolkit/Log.h"
#include "LogLines.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {
using PanelTest::FileDropData;
using PanelTest::FileExists;
using PanelTest::LinkTarget;

// Returns the text after the last backslash; with no backslash, npos + 1 wraps to 0 and the whole
// string is returned.
std::wstring FileName(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'\\') + 1);
}

// Returns the text before the last backslash; with no backslash, substr(0, npos) returns the whole
// string.
std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

bool IsZzzName(const std::wstring& name, const wchar_t* extension)
{
    // "zzz", one to four hexadecimal digits, the extension.
    const std::size_t tail = std::wcslen(extension);
    // The name must hold 3 + 1..4 characters before the extension: with ".tmp" that is 8 to 11
    // characters, as in "zzz1A2B.tmp". An empty extension matches any end.
    if (name.size() < 4 + tail || name.size() > 7 + tail || name.compare(0, 3, L"zzz") != 0 ||
        name.compare(name.size() - tail, tail, extension) != 0)
        return false;
    // Checks only the characters between "zzz" and the extension.
    for (std::size_t i = 3; i < name.size() - tail; ++i)
        if (!std::iswxdigit(name[i]))
            return false;
    return true;
}

// Records what the drop target asks of the view root; can be told to fail in one step.
class RecordingRoot final : public ElementViewBase
{
public:
    // Chooses the one step that throws, so a test can fail the view at a given point in a drag.
    enum class Fail
    {
        Nowhere,
        DragMove,
        EndDrag,
        DropLink,
    };

    void BeginDrag(POINT) override {}
    // Records the point and the manager's state before it may throw, so a failing call still shows
    // it was reached.
    void DragMove(const DragRecord& record) override
    {
        moves.push_back(record.point);
        // Shows whether the shell drag is still registered with the manager while the view is
        // being moved over.
        activeDuringMove = mDragDropManager != nullptr && mDragDropManager->IsActive();
        if (fail == Fail::DragMove)
            throw std::runtime_error("the view broke in DragMove");
    }
    void EndDrag(const DragRecord&) override
    {
        ++endDrags;
        // Read during the call, because the manager's type is cleared once the drag is over.
        typeAtEndDrag = mDragDropManager != nullptr ? mDragDropManager->GetType() : "";
        if (fail == Fail::EndDrag)
            throw std::runtime_error("the view broke in EndDrag");
    }
    // Throws before recording anything, so a failed drop leaves dropPaths unchanged.
    void DropLink(const std::wstring& path, POINT point) override
    {
        if (fail == Fail::DropLink)
            throw std::runtime_error("the view broke in DropLink");
        dropPaths.push_back(path);
        dropPoints.push_back(point);
        existedAtDrop = FileExists(path);
        targetAtDrop = LinkTarget(path);
        typeAtDrop = mDragDropManager != nullptr ? mDragDropManager->GetType() : "";
    }
    void ShowContextMenu(int, int) override {}

    Fail fail = Fail::Nowhere;
    std::vector<POINT> moves;
    bool activeDuringMove = false;
    int endDrags = 0;
    std::string typeAtEndDrag;
    std::vector<std::wstring> dropPaths;
    std::vector<POINT> dropPoints;
    bool existedAtDrop = false;
    std::wstring targetAtDrop;
    std::string typeAtDrop;
};

// Counts how often the drop target asks for an effect adjustment and answers link, as the Vista
// strategy does; it handles no messages.
class CountingOs final : public IOsSpecific
{
public:
    void AdjustDropEffect(DWORD& effect) override
    {
        ++adjustments;
        effect = DROPEFFECT_LINK;
    }
    bool PreProcessMessage(OsMessage&, LRESULT&) override { return false; }
    void PostProcessMessage(OsMessage&, LRESULT&) override {}
    int adjustments = 0;
};

class PanelDropTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        // GetTempFileNameW with 0 creates a uniquely named empty file. Deleting it and creating a
        // directory of the same name gives each test a fresh folder.
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        wchar_t unique[MAX_PATH];
        ::GetTempFileNameW(temp, L"pdt", 0, unique);
        ::DeleteFileW(unique);
        mFolder = unique;
        ::CreateDirectoryW(mFolder.c_str(), nullptr);
        // The trailing backslash matters: TempFolderEntries appends "*" directly, and the drop
        // target is given this exact string.
        mTempFolder = mFolder + L"\\temp\\";
        ::CreateDirectoryW(mTempFolder.c_str(), nullptr);
        for (const wchar_t* name : {L"first.txt", L"second.txt", L"third.txt"}) {
            const std::wstring path = mFolder + L"\\" + name;
            // Each file gets one byte, so each file exists on disk before any drag starts.
            std::ofstream(path.c_str()) << "x";
            mFiles.push_back(path);
        }
        // Gives the recording view the same manager the target drives, so the view can report the
        // drag state it sees.
        mView.SetDragDropManager(&mDrag);
        // The window is only used for coordinate conversion and drag-drop registration; the target
        // is given the window here without registering for drops.
        mWindow = ::CreateWindowExW(0, L"STATIC", L"drop", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, nullptr,
                                    nullptr, nullptr, nullptr);
        ASSERT_NE(mWindow, nullptr);
        mTarget.SetWindow(mWindow);
        mTarget.mTempFolder = mTempFolder;
    }
    void TearDown() override
    {
        mTarget.Revoke();
        ::DestroyWindow(mWindow);
        SHFILEOPSTRUCTW op{};
        // SHFileOperationW needs a list ended by two nulls: std::wstring supplies one, and the
        // appended L'\0' supplies the second.
        std::wstring from = mFolder + L'\0';
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        // Deletes the whole folder tree without any dialog, including links left by a failed test.
        op.fFlags = FOF_NO_UI;
        ::SHFileOperationW(&op);
    }
    // Files and folders in the temporary folder.
    std::vector<std::wstring> TempFolderEntries() const
    {
        // Empty when the folder cannot be searched, which tests treat the same as an empty folder.
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = ::FindFirstFileW((mTempFolder + L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (std::wcscmp(data.cFileName, L".") != 0 && std::wcscmp(data.cFileName, L"..") != 0)
                names.push_back(data.cFileName);
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
        return names;
    }

    std::wstring mFolder;
    std::wstring mTempFolder;
    std::vector<std::wstring> mFiles;
    DragDropManager mDrag;
    RecordingRoot mView;
    IOsSpecific* mOs = nullptr;
    // Member order matters: mDrag, mView and mOs are initialized before the target that refers to
    // them.
    PanelDropTarget mTarget{mDrag, mView, mOs};
    HWND mWindow = nullptr;
};
} // namespace

TEST_F(PanelDropTargetTest, QueryInterfaceAnswersOnlyUnknownAndDropTarget)
{
    void* object = nullptr;
    // A successful query returns the IDropTarget pointer and adds a reference; the count going
    // from 0 to 1 shows the fixture's target starts with no references.
    EXPECT_EQ(mTarget.QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<IDropTarget*>(&mTarget));
    EXPECT_EQ(mTarget.RefCount(), 1);
    EXPECT_EQ(mTarget.QueryInterface(IID_IDropTarget, &object), S_OK);
    EXPECT_EQ(mTarget.RefCount(), 2);

    object = reinterpret_cast<void*>(1);
    // A refused interface sets the out pointer to nullptr and leaves the count unchanged.
    EXPECT_EQ(mTarget.QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(mTarget.RefCount(), 2);

    EXPECT_EQ(mTarget.Release(), 1u);
    EXPECT_EQ(mTarget.Release(), 0u);
    // Reaching zero does not destroy the fixture member: AddRef afterwards still answers 1.
    EXPECT_EQ(mTarget.AddRef(), 1u);
    mTarget.Release();
}

TEST_F(PanelDropTargetTest, EnterOverLeaveRecordsTheShellDragAndEndsIt)
{
    FileDropData data({mFiles[0]});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    // DragEnter offers link alone, whatever the source allows, and registers the drag with the
    // data object as its source and "Common/LinkItem" as its type.
    ASSERT_EQ(mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_TRUE(mDrag.IsActive());
    EXPECT_EQ(mDrag.GetSource(), static_cast<void*>(&data));
    EXPECT_EQ(mDrag.GetType(), "Common/LinkItem");

    effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    ASSERT_EQ(mTarget.DragOver(MK_LBUTTON, POINTL{160, 90}, &effect), S_OK);
    // Each DragOver reaches the view root once, with the screen point converted to the window's
    // client coordinates.
    ASSERT_EQ(mView.moves.size(), 1u);
    // The view root gets client coordinates of the window at (100, 50).
    POINT origin{0, 0};
    ::ClientToScreen(mWindow, &origin);
    EXPECT_EQ(mView.moves[0].x, 160 - origin.x);
    EXPECT_EQ(mView.moves[0].y, 90 - origin.y);
    EXPECT_TRUE(mView.activeDuringMove);

    ASSERT_EQ(mTarget.DragLeave(), S_OK);
    // DragLeave ends the drag through the view root's EndDrag, which clears the manager's active
    // state and type.
    EXPECT_EQ(mView.endDrags, 1);
    EXPECT_FALSE(mDrag.IsActive());
    EXPECT_EQ(mDrag.GetType(), "");
    EXPECT_TRUE(mView.dropPaths.empty());
}

TEST_F(PanelDropTargetTest, DropWritesALinkNamedAfterTheFileHandsItOnAndRemovesIt)
{
    FileDropData data({mFiles[0]});
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(mTarget.Drop(&data, 0, POINTL{170, 95}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));

    ASSERT_EQ(mView.dropPaths.size(), 1u);
    const std::wstring path = mView.dropPaths[0];
    // A link called after first.txt, in a private "zzzXXXX" folder of the temporary folder.
    EXPECT_EQ(FileName(path), L"first.lnk");
    // The link sits two levels below the temporary folder: temp\zzzXXXX\first.lnk.
    EXPECT_EQ(FolderOf(FolderOf(path)) + L"\\", mTempFolder);
    EXPECT_TRUE(IsZzzName(FileName(FolderOf(path)), L"")) << path;
    EXPECT_TRUE(mView.existedAtDrop);
    // Shows that LinkTarget returns empty for a plain file, so the check on the next line really
    // resolved a link.
    EXPECT_EQ(LinkTarget(mFiles[0]).empty(), true); // a plain file is not a link
    // Compared without regard to case, because the resolved target can differ in case from the
    // path given.
    EXPECT_EQ(_wcsicmp(mView.targetAtDrop.c_str(), mFiles[0].c_str()), 0) << mView.targetAtDrop;
    POINT origin{0, 0};
    ::ClientToScreen(mWindow, &origin);
    EXPECT_EQ(mView.dropPoints[0].x, 170 - origin.x);
    EXPECT_EQ(mView.dropPoints[0].y, 95 - origin.y);
    // Still a shell drag while the view root handles it and ends it, over afterwards.
    EXPECT_EQ(mView.typeAtDrop, "Common/LinkItem");
    // After DropLink the view root's EndDrag runs while the type is still set, and the drag is
    // inactive afterwards.
    EXPECT_EQ(mView.endDrags, 1) << "the views end the drag, so the marker goes";
    EXPECT_EQ(mView.typeAtEndDrag, "Common/LinkItem");
    EXPECT_FALSE(mDrag.IsActive());
    // The .lnk, its folder and the .tmp that reserved the name are gone.
    EXPECT_FALSE(FileExists(path));
    // The link's folder and the reserving .tmp file are gone too, so nothing is left under the
    // temporary folder.
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(PanelDropTargetTest, DroppingThreeFilesLinksOnlyTheFirst)
{
    FileDropData data(mFiles);
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    mTarget.Drop(&data, 0, POINTL{150, 80}, &effect);
    // Only the first path of the three in the drop list is linked, and the view gets one drop.
    ASSERT_EQ(mView.dropPaths.size(), 1u);
    EXPECT_EQ(_wcsicmp(mView.targetAtDrop.c_str(), mFiles[0].c_str()), 0) << mView.targetAtDrop;
}

TEST_F(PanelDropTargetTest, DataWithoutFilesHandsOnAPathThatNamesNoFile)
{
    FileDropData data({});
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    mTarget.Drop(&data, 0, POINTL{150, 80}, &effect);
    // The view is still called once, but with a path where no link exists, and no temporary
    // entries are left.
    ASSERT_EQ(mView.dropPaths.size(), 1u);
    EXPECT_FALSE(mView.existedAtDrop);
    EXPECT_FALSE(mDrag.IsActive());
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(PanelDropTargetTest, ManyDropsLeaveNothingBehind)
{
    for (int i = 0; i < 5; ++i) {
        // Files repeat with i % 3, so a link name is reused after its earlier link was removed.
        FileDropData data({mFiles[i % 3]});
        DWORD effect = DROPEFFECT_COPY;
        mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
        mTarget.Drop(&data, 0, POINTL{150, 80}, &effect);
        EXPECT_TRUE(mView.existedAtDrop) << i;
    }
    EXPECT_EQ(mView.dropPaths.size(), 5u);
    EXPECT_TRUE(TempFolderEntries().empty());
}

TEST_F(PanelDropTargetTest, WithoutAStrategyOrHelperTheDragStillWorks)
{
    // No registration: no drag-image object, and no strategy.
    EXPECT_FALSE(mTarget.HasDropTargetHelper());
    FileDropData data({mFiles[1]});
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    effect = DROPEFFECT_COPY;
    mTarget.DragOver(MK_LBUTTON, POINTL{150, 80}, &effect);
    // Nobody changed the effect OLE offered.
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    mTarget.Drop(&data, 0, POINTL{150, 80}, &effect);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_TRUE(mView.existedAtDrop);
}

TEST_F(PanelDropTargetTest, RegisteredTargetLetsTheStrategyAdjustEffectsForTheDragImage)
{
    CountingOs os;
    mOs = &os;
    // Register makes OLE hold the target for this window, so the second RegisterDragDrop is
    // refused until Revoke.
    ASSERT_TRUE(mTarget.Register(mWindow));
    // A second registration of the same window is refused: the first one holds.
    EXPECT_EQ(::RegisterDragDrop(mWindow, &mTarget), DRAGDROP_E_ALREADYREGISTERED);
    FileDropData data({mFiles[0]});
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    effect = DROPEFFECT_COPY;
    mTarget.DragOver(MK_LBUTTON, POINTL{150, 80}, &effect);
    // The helper may not be available, so the strategy's count is checked only when the helper was
    // created.
    if (mTarget.HasDropTargetHelper()) {
        // The strategy sees the effect before the drag-image object does, and its
        // choice stays for the drag-over.
        EXPECT_EQ(os.adjustments, 2);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    } else {
        EXPECT_EQ(os.adjustments, 0);
    }
    mTarget.DragLeave();
    EXPECT_FALSE(mDrag.IsActive());
    mTarget.Revoke();
    // Revoked: the window can be registered again.
    EXPECT_EQ(::RegisterDragDrop(mWindow, &mTarget), S_OK);
    ::RevokeDragDrop(mWindow);
    mOs = nullptr;
}

TEST_F(PanelDropTargetTest, ATempDropLinkReservesItsNamesAndRemovesThem)
{
    std::wstring tempFile;
    std::wstring folder;
    std::wstring link;
    {
        // Scoped so that the destructor's cleanup can be checked after the block.
        TempDropLink temp;
        ASSERT_TRUE(temp.Create(mTempFolder, L"Notes.lnk"));
        tempFile = temp.TempFile();
        folder = temp.LinkFolder();
        link = temp.LinkPath();
        EXPECT_TRUE(IsZzzName(FileName(tempFile), L".tmp")) << tempFile;
        EXPECT_TRUE(FileExists(tempFile));
        // The folder is the reserved .tmp path without its four-character ".tmp" suffix, so the
        // unique .tmp name also reserves the folder name.
        EXPECT_EQ(folder, tempFile.substr(0, tempFile.size() - 4));
        EXPECT_TRUE(FileExists(folder));
        EXPECT_EQ(link, folder + L"\\Notes.lnk");
        // Create only works out the link path; writing the link is left to the caller.
        EXPECT_FALSE(FileExists(link));
        // A file at the link path checks that the destructor removes it before the folder, which
        // must be empty to be removed.
        std::ofstream(link.c_str()) << "link";
    }
    EXPECT_FALSE(FileExists(link));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(tempFile));
    EXPECT_TRUE(TempFolderEntries().empty());

    // One object is reused across three failed calls: a missing folder, an empty folder and an
    // empty name each give false and leave no files.
    TempDropLink failing;
    EXPECT_FALSE(failing.Create(mFolder + L"\\missing\\", L"Notes.lnk"));
    EXPECT_FALSE(failing.Create(L"", L"Notes.lnk"));
    EXPECT_FALSE(failing.Create(mTempFolder, L""));
    EXPECT_TRUE(TempFolderEntries().empty()) << "a failed reservation leaves nothing";
}

TEST_F(PanelDropTargetTest, AFailingViewIsCaughtLoggedAndTheNextDragWorks)
{
    using Fail = RecordingRoot::Fail;
    struct Case
    {
        const char* what;
        Fail fail;
        bool drops; // the drag ends with a drop, else it leaves
        bool failsOnOver;
    };
    const Case cases[] = {
        {"the view fails while the pointer moves", Fail::DragMove, true, true},
        {"the view fails on the drop", Fail::DropLink, true, false},
        {"the view fails when the drag leaves", Fail::EndDrag, false, false},
        {"the view fails ending a drop", Fail::EndDrag, true, false},
    };
    // Each case fails one step, then runs a normal drag on the same target to show the failure
    // left no state behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Constructed inside the loop, so each case checks only its own log lines.
        WindowsTest::LogLines log;
        mView.fail = c.fail;
        FileDropData data({mFiles[0]});
        DWORD effect = DROPEFFECT_COPY;
        ASSERT_EQ(mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect), S_OK);
        effect = DROPEFFECT_COPY;
        const HRESULT over = mTarget.DragOver(MK_LBUTTON, POINTL{160, 90}, &effect);
        if (c.failsOnOver) {
            // A throwing DragMove makes DragOver answer E_UNEXPECTED with no effect and drop the
            // drag from the manager.
            EXPECT_EQ(over, E_UNEXPECTED);
            EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
            EXPECT_FALSE(mDrag.IsActive()) << "the failed drag is forgotten";
        } else {
            EXPECT_EQ(over, S_OK);
        }
        effect = DROPEFFECT_COPY;
        // The second half of the drag ends either with a drop or with a leave, depending on the
        // case.
        const HRESULT end = c.drops ? mTarget.Drop(&data, 0, POINTL{160, 90}, &effect) : mTarget.DragLeave();
        if (c.failsOnOver) {
            EXPECT_EQ(end, S_OK) << "OLE goes on with the drag; the target answers as usual";
        } else {
            // When the view throws in EndDrag or DropLink, the ending call reports E_UNEXPECTED.
            EXPECT_EQ(end, E_UNEXPECTED);
        }
        if (c.drops && !c.failsOnOver) {
            // A failed drop answers no effect, so OLE does not treat the drop as a link.
            EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
        }
        EXPECT_TRUE(log.Has(L"PanelDropTarget")) << "the failure is logged";
        EXPECT_TRUE(log.Has(L"the view broke"));
        EXPECT_FALSE(mDrag.IsActive());
        // A failure during the drop still removes the reserved .tmp, the folder and the link.
        EXPECT_TRUE(TempFolderEntries().empty()) << "no temporary file is left";

        // The next drag and drop work.
        mView.fail = Fail::Nowhere;
        // Clears what the failed case recorded, so the checks below see only the new drop.
        mView.dropPaths.clear();
        mView.existedAtDrop = false;
        effect = DROPEFFECT_COPY;
        EXPECT_EQ(mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect), S_OK);
        EXPECT_TRUE(mDrag.IsActive());
        EXPECT_EQ(mTarget.DragOver(MK_LBUTTON, POINTL{160, 90}, &effect), S_OK);
        EXPECT_EQ(mTarget.Drop(&data, 0, POINTL{160, 90}, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
        ASSERT_EQ(mView.dropPaths.size(), 1u);
        EXPECT_TRUE(mView.existedAtDrop);
        EXPECT_FALSE(mDrag.IsActive());
        EXPECT_TRUE(TempFolderEntries().empty());
    }
}

TEST_F(PanelDropTargetTest, AMalformedFileListAddsNothingAndIsLogged)
{
    // A CF_HDROP block whose list offset points far past its end.
    class MalformedDrop final : public IDataObject
    {
    public:
        // Only the IDataObject methods the drop target calls matter here; the rest answer
        // E_NOTIMPL.
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The object lives on the stack, so the reference counts are fixed numbers and nothing is
        // freed.
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
        {
            if (format->cfFormat != CF_HDROP)
                return DV_E_FORMATETC;
            // GMEM_ZEROINIT leaves every DROPFILES field other than the two set below at zero.
            HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + 8);
            auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
            drop->pFiles = 0x100000;
            // Marks the names as wide characters, so the reader looks for UTF-16 text at the bad
            // offset.
            drop->fWide = TRUE;
            ::GlobalUnlock(memory);
            medium->tymed = TYMED_HGLOBAL;
            medium->hGlobal = memory;
            // With no pUnkForRelease, the receiver frees hGlobal when it releases the medium.
            medium->pUnkForRelease = nullptr;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
        {
            return E_NOTIMPL;
        }
        HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    } data;
    WindowsTest::LogLines log;
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    // The refused list does not fail the drop: the target still answers S_OK and hands the view a
    // link path.
    EXPECT_EQ(mTarget.Drop(&data, 0, POINTL{150, 80}, &effect), S_OK);
    ASSERT_EQ(mView.dropPaths.size(), 1u);
    EXPECT_FALSE(mView.existedAtDrop);
    // With no usable file name, the link gets the name Shortcut.lnk, and no file exists at that
    // path.
    EXPECT_EQ(FileName(mView.dropPaths[0]), L"Shortcut.lnk");
    EXPECT_EQ(log.Count(L"Refused a malformed file drop list"), 1) << "one drop, one refusal";
    EXPECT_TRUE(TempFolderEntries().empty());
}
