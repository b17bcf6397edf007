// The panel's drop target driven in-process with a data object of dropped files and a
// recording view root.

#include "views/DragDropManager.h"
#include "views/ElementViewBase.h"
#include "windows/IOsSpecific.h"
#include "windows/PanelDropTarget.h"

#include "PanelTestSupport.h"

#include "forms/Application.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <cwctype>
#include <fstream>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace
{
using PanelTest::FileDropData;
using PanelTest::FileExists;
using PanelTest::LinkTarget;

std::wstring FileName(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'\\') + 1);
}

bool IsZzzLinkName(const std::wstring& name)
{
    // "zzz", one to four hexadecimal digits, ".lnk".
    if (name.size() < 8 || name.size() > 11 || name.compare(0, 3, L"zzz") != 0 ||
        name.compare(name.size() - 4, 4, L".lnk") != 0)
        return false;
    for (std::size_t i = 3; i < name.size() - 4; ++i)
        if (!std::iswxdigit(name[i]))
            return false;
    return true;
}

// Records what the drop target asks of the view root.
class RecordingRoot final : public ElementViewBase
{
public:
    void BeginDrag(POINT) override {}
    void DragMove(const DragRecord& record) override
    {
        moves.push_back(record.point);
        activeDuringMove = mDragDropManager != nullptr && mDragDropManager->IsActive();
    }
    void EndDrag(const DragRecord&) override { ++endDrags; }
    void DropLink(const std::wstring& path, POINT point) override
    {
        dropPaths.push_back(path);
        dropPoints.push_back(point);
        existedAtDrop = FileExists(path);
        targetAtDrop = LinkTarget(path);
        typeAtDrop = mDragDropManager != nullptr ? mDragDropManager->GetType() : "";
    }
    void ShowContextMenu(int, int) override {}

    std::vector<POINT> moves;
    bool activeDuringMove = false;
    int endDrags = 0;
    std::vector<std::wstring> dropPaths;
    std::vector<POINT> dropPoints;
    bool existedAtDrop = false;
    std::wstring targetAtDrop;
    std::string typeAtDrop;
};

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
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        wchar_t unique[MAX_PATH];
        ::GetTempFileNameW(temp, L"pdt", 0, unique);
        ::DeleteFileW(unique);
        mFolder = unique;
        ::CreateDirectoryW(mFolder.c_str(), nullptr);
        mTempFolder = mFolder + L"\\temp\\";
        ::CreateDirectoryW(mTempFolder.c_str(), nullptr);
        for (const wchar_t* name : {L"first.txt", L"second.txt", L"third.txt"})
        {
            const std::wstring path = mFolder + L"\\" + name;
            std::ofstream(path.c_str()) << "x";
            mFiles.push_back(path);
        }
        mView.SetDragDropManager(&mDrag);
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
        std::wstring from = mFolder + L'\0';
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        ::SHFileOperationW(&op);
    }
    std::vector<std::wstring> TempFolderFiles() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = ::FindFirstFileW((mTempFolder + L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do
        {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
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
    PanelDropTarget mTarget{mDrag, mView, mOs};
    HWND mWindow = nullptr;
};
}  // namespace

TEST_F(PanelDropTargetTest, QueryInterfaceAnswersOnlyUnknownAndDropTarget)
{
    void* object = nullptr;
    EXPECT_EQ(mTarget.QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<IDropTarget*>(&mTarget));
    EXPECT_EQ(mTarget.RefCount(), 1);
    EXPECT_EQ(mTarget.QueryInterface(IID_IDropTarget, &object), S_OK);
    EXPECT_EQ(mTarget.RefCount(), 2);

    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(mTarget.QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(mTarget.RefCount(), 2);

    EXPECT_EQ(mTarget.Release(), 1u);
    EXPECT_EQ(mTarget.Release(), 0u);
    EXPECT_EQ(mTarget.AddRef(), 1u);
    mTarget.Release();
}

TEST_F(PanelDropTargetTest, EnterOverLeaveRecordsTheShellDragAndEndsIt)
{
    FileDropData data({mFiles[0]});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    ASSERT_EQ(mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_TRUE(mDrag.IsActive());
    EXPECT_EQ(mDrag.GetSource(), static_cast<void*>(&data));
    EXPECT_EQ(mDrag.GetType(), "Common/LinkItem");

    effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    ASSERT_EQ(mTarget.DragOver(MK_LBUTTON, POINTL{160, 90}, &effect), S_OK);
    ASSERT_EQ(mView.moves.size(), 1u);
    // The view root gets client coordinates of the window at (100, 50).
    POINT origin{0, 0};
    ::ClientToScreen(mWindow, &origin);
    EXPECT_EQ(mView.moves[0].x, 160 - origin.x);
    EXPECT_EQ(mView.moves[0].y, 90 - origin.y);
    EXPECT_TRUE(mView.activeDuringMove);

    ASSERT_EQ(mTarget.DragLeave(), S_OK);
    EXPECT_EQ(mView.endDrags, 1);
    EXPECT_FALSE(mDrag.IsActive());
    EXPECT_EQ(mDrag.GetType(), "");
    EXPECT_TRUE(mView.dropPaths.empty());
}

TEST_F(PanelDropTargetTest, DropWritesATemporaryLinkHandsItOnAndRemovesIt)
{
    FileDropData data({mFiles[0]});
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(mTarget.Drop(&data, 0, POINTL{170, 95}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));

    ASSERT_EQ(mView.dropPaths.size(), 1u);
    const std::wstring path = mView.dropPaths[0];
    EXPECT_EQ(path.substr(0, mTempFolder.size()), mTempFolder);
    EXPECT_TRUE(IsZzzLinkName(FileName(path))) << path;
    EXPECT_TRUE(mView.existedAtDrop);
    EXPECT_EQ(LinkTarget(mFiles[0]).empty(), true);  // a plain file is not a link
    EXPECT_EQ(_wcsicmp(mView.targetAtDrop.c_str(), mFiles[0].c_str()), 0) << mView.targetAtDrop;
    POINT origin{0, 0};
    ::ClientToScreen(mWindow, &origin);
    EXPECT_EQ(mView.dropPoints[0].x, 170 - origin.x);
    EXPECT_EQ(mView.dropPoints[0].y, 95 - origin.y);
    // Still a shell drag while the view root handles it, over afterwards.
    EXPECT_EQ(mView.typeAtDrop, "Common/LinkItem");
    EXPECT_FALSE(mDrag.IsActive());
    // The .lnk and the .tmp that reserved its name are gone.
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(TempFolderFiles().empty());
}

TEST_F(PanelDropTargetTest, DroppingThreeFilesLinksOnlyTheFirst)
{
    FileDropData data(mFiles);
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    mTarget.Drop(&data, 0, POINTL{150, 80}, &effect);
    ASSERT_EQ(mView.dropPaths.size(), 1u);
    EXPECT_EQ(_wcsicmp(mView.targetAtDrop.c_str(), mFiles[0].c_str()), 0) << mView.targetAtDrop;
}

TEST_F(PanelDropTargetTest, DataWithoutFilesHandsOnAPathThatNamesNoFile)
{
    FileDropData data({});
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    mTarget.Drop(&data, 0, POINTL{150, 80}, &effect);
    ASSERT_EQ(mView.dropPaths.size(), 1u);
    EXPECT_FALSE(mView.existedAtDrop);
    EXPECT_FALSE(mDrag.IsActive());
    EXPECT_TRUE(TempFolderFiles().empty());
}

TEST_F(PanelDropTargetTest, ManyDropsLeaveNothingBehind)
{
    for (int i = 0; i < 5; ++i)
    {
        FileDropData data({mFiles[i % 3]});
        DWORD effect = DROPEFFECT_COPY;
        mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
        mTarget.Drop(&data, 0, POINTL{150, 80}, &effect);
        EXPECT_TRUE(mView.existedAtDrop) << i;
    }
    EXPECT_EQ(mView.dropPaths.size(), 5u);
    EXPECT_TRUE(TempFolderFiles().empty());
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
    ASSERT_TRUE(mTarget.Register(mWindow));
    // A second registration of the same window is refused: the first one holds.
    EXPECT_EQ(::RegisterDragDrop(mWindow, &mTarget), DRAGDROP_E_ALREADYREGISTERED);
    FileDropData data({mFiles[0]});
    DWORD effect = DROPEFFECT_COPY;
    mTarget.DragEnter(&data, MK_LBUTTON, POINTL{150, 80}, &effect);
    effect = DROPEFFECT_COPY;
    mTarget.DragOver(MK_LBUTTON, POINTL{150, 80}, &effect);
    if (mTarget.HasDropTargetHelper())
    {
        // The strategy sees the effect before the drag-image object does, and its
        // choice stays for the drag-over.
        EXPECT_EQ(os.adjustments, 2);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
    }
    else
    {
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

TEST_F(PanelDropTargetTest, TempLinkPathReservesAZzzNameOrFails)
{
    std::wstring tempFile;
    std::wstring link;
    ASSERT_TRUE(MakeTempLinkPath(mTempFolder, tempFile, link));
    EXPECT_TRUE(FileExists(tempFile));
    EXPECT_FALSE(FileExists(link));
    EXPECT_TRUE(IsZzzLinkName(FileName(link))) << link;
    EXPECT_EQ(link.substr(0, link.size() - 4), tempFile.substr(0, tempFile.size() - 4));
    EXPECT_FALSE(MakeTempLinkPath(mFolder + L"\\missing\\", tempFile, link));
    EXPECT_FALSE(MakeTempLinkPath(L"", tempFile, link));
}
