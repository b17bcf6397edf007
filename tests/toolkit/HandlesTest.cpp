/*
 * Tests the owning wrappers for Windows handles and COM resources. Each one frees or gives back
 * what it holds on reset or destruction, and gives it up without freeing on release. Each passes
 * its resource on by move, so the resource is freed exactly once. Compile-time checks fix that the
 * owners move but do not copy and do not convert implicitly to raw handles. Run-time tests watch
 * the effect through the system itself: GDI object types, registry queries, a hook counter, an
 * IMallocSpy that records frees, and a counting IUnknown that takes the place of a medium's
 * release object.
 */
#include "toolkit/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <type_traits>
#include <vector>

using Orvel::Common::UniqueBrush;

namespace {

static_assert(!std::is_copy_constructible_v<UniqueBrush> && !std::is_copy_assignable_v<UniqueBrush>);
static_assert(std::is_nothrow_move_constructible_v<UniqueBrush>);
// Without an implicit conversion, code must call get() to pass the handle on.
static_assert(!std::is_convertible_v<UniqueBrush, HBRUSH>, "no implicit conversion to the raw handle");
static_assert(!std::is_convertible_v<Orvel::Common::UniqueHkey, HKEY>);
static_assert(!std::is_copy_constructible_v<Orvel::Common::UniqueWindowDc>);
// Every owner moves and none copies.
template <typename Owner>
constexpr bool kMoveOnly =
    !std::is_copy_constructible_v<Owner> && !std::is_copy_assignable_v<Owner> &&
    std::is_nothrow_move_constructible_v<Owner> && std::is_nothrow_move_assignable_v<Owner>;
// kMoveOnly above bundles four checks for the owners listed here: both copy operations are absent
// and both move operations are nothrow.
static_assert(kMoveOnly<Orvel::Common::UniqueHook>);
static_assert(kMoveOnly<Orvel::Common::UniqueTaskMem<wchar_t>>);
static_assert(kMoveOnly<Orvel::Common::UniqueSavedDc>);
static_assert(kMoveOnly<Orvel::Common::UniquePaint>);
static_assert(kMoveOnly<Orvel::Common::UniqueStgMedium>);
static_assert(kMoveOnly<Orvel::Common::ScopedSelectObject>);

// GetObjectType returns 0 for a handle that no longer names a GDI object, so a false result means
// the owner deleted it.
bool IsLiveGdiObject(HGDIOBJ object)
{
    return ::GetObjectType(object) != 0;
}

TEST(HandlesTest, TheOwnerFreesOnResetAndDestructionButNotAfterRelease)
{
    HBRUSH first = ::CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH second = ::CreateSolidBrush(RGB(4, 5, 6));
    {
        UniqueBrush owner(first);
        EXPECT_EQ(owner.get(), first);
        owner.reset(second);
        EXPECT_FALSE(IsLiveGdiObject(first)) << "reset frees the old handle";
        EXPECT_TRUE(IsLiveGdiObject(second));
    }
    EXPECT_FALSE(IsLiveGdiObject(second)) << "destruction frees the handle";

    HBRUSH kept = ::CreateSolidBrush(RGB(7, 8, 9));
    {
        UniqueBrush owner(kept);
        EXPECT_EQ(owner.release(), kept);
        // After release the owner is empty and tests false, and its destructor leaves the brush
        // alone, so the test deletes the brush itself.
        EXPECT_FALSE(owner);
    }
    EXPECT_TRUE(IsLiveGdiObject(kept));
    ::DeleteObject(kept);
}

TEST(HandlesTest, MovingTransfersOwnershipOnce)
{
    HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH other = ::CreateSolidBrush(RGB(3, 2, 1));
    UniqueBrush a(brush);
    UniqueBrush b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), brush);
    UniqueBrush c(other);
    // c held other, so taking brush from b frees other while brush stays live.
    c = std::move(b);
    EXPECT_FALSE(IsLiveGdiObject(other)) << "move assignment frees what the target held";
    EXPECT_TRUE(IsLiveGdiObject(brush));
    c.reset();
    EXPECT_FALSE(IsLiveGdiObject(brush));
}

TEST(HandlesTest, DeviceContextsAndSelectionsAreGivenBack)
{
    Orvel::Common::UniqueHdc memory(::CreateCompatibleDC(nullptr));
    ASSERT_TRUE(memory);
    // Remembered so the test can see that the selection puts the DC's previous brush back.
    const HGDIOBJ original = ::GetCurrentObject(memory.get(), OBJ_BRUSH);
    {
        UniqueBrush brush(::CreateSolidBrush(RGB(9, 9, 9)));
        Orvel::Common::ScopedSelectObject selection(memory.get(), brush.get());
        EXPECT_EQ(::GetCurrentObject(memory.get(), OBJ_BRUSH), brush.get());
    }
    EXPECT_EQ(::GetCurrentObject(memory.get(), OBJ_BRUSH), original);

    // The raw value is copied first because reset leaves the owner empty.
    HDC raw = memory.get();
    memory.reset();
    EXPECT_EQ(::GetObjectType(raw), 0u) << "DeleteDC ran";

    // With a null window the owner still holds a live DC, whose object type is checked after the
    // move.
    auto screen = Orvel::Common::UniqueWindowDc::FromWindow(nullptr);
    ASSERT_TRUE(screen);
    Orvel::Common::UniqueWindowDc moved(std::move(screen));
    EXPECT_FALSE(screen);
    EXPECT_EQ(::GetObjectType(moved.get()), static_cast<DWORD>(OBJ_DC));
}

TEST(HandlesTest, RegistryKeyOwnerClosesTheKey)
{
    HKEY raw = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &raw), ERROR_SUCCESS);
    {
        Orvel::Common::UniqueHkey key(raw);
    }
    DWORD subKeys = 0;
    // Querying through the raw handle must fail once the owner has closed it.
    EXPECT_NE(::RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr),
              ERROR_SUCCESS)
        << "the key handle is closed";
}

bool SameRectAs(const RECT& a, const RECT& b)
{
    return ::EqualRect(&a, &b) != FALSE;
}

// ---- hooks

int gHookCalls = 0;

// Counts only HC_ACTION calls and always passes the call on to the next hook.
LRESULT CALLBACK CountingHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION)
        ++gHookCalls;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(HandlesTest, HookOwnerTakesTheHookAwayOnceAfterAMove)
{
    // A message-only window on this thread, so a SendMessage to it runs through a WH_CALLWNDPROC
    // hook installed for this thread.
    Orvel::Common::UniqueWindow window(
        ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window);
    gHookCalls = 0;
    {
        Orvel::Common::UniqueHook hook(
            ::SetWindowsHookExW(WH_CALLWNDPROC, &CountingHook, nullptr, ::GetCurrentThreadId()));
        ASSERT_TRUE(hook);
        Orvel::Common::UniqueHook moved(std::move(hook));
        EXPECT_FALSE(hook);
        ::SendMessageW(window.get(), WM_NULL, 0, 0);
        // The hook that was moved into moved is still installed and sees the one message.
        EXPECT_EQ(gHookCalls, 1);
    }
    ::SendMessageW(window.get(), WM_NULL, 0, 0);
    EXPECT_EQ(gHookCalls, 1) << "the hook is gone after its owner";
}

// ---- task memory

// Counts every free of the task allocator while it is registered.
class FreeCounter : public IMallocSpy
{
public:
    // Pointers in the order PreFree saw them.
    std::vector<void*> mFreed;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IMallocSpy) {
            *out = static_cast<IMallocSpy*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The spy lives on the stack and is not reference counted, so AddRef and Release only return
    // fixed values.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T request) override { return request; }
    void* STDMETHODCALLTYPE PostAlloc(void* actual) override { return actual; }
    // Every CoTaskMemFree passes through here while the spy is registered; the pointer is returned
    // unchanged, so the free goes ahead.
    void* STDMETHODCALLTYPE PreFree(void* request, BOOL) override
    {
        mFreed.push_back(request);
        return request;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    // Reallocation is passed through untouched; only frees are recorded.
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* request, SIZE_T size, void** newRequest, BOOL) override
    {
        *newRequest = request;
        return size;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* actual, BOOL) override { return actual; }
    void* STDMETHODCALLTYPE PreGetSize(void* request, BOOL) override { return request; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T actual, BOOL) override { return actual; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* request, BOOL) override { return request; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}
};

TEST(HandlesTest, TaskMemoryOwnerFreesExactlyOnceAfterAMove)
{
    FreeCounter counter;
    ASSERT_EQ(::CoRegisterMallocSpy(&counter), S_OK);
    auto* text = static_cast<wchar_t*>(::CoTaskMemAlloc(16 * sizeof(wchar_t)));
    ASSERT_NE(text, nullptr);
    auto* other = static_cast<wchar_t*>(::CoTaskMemAlloc(16 * sizeof(wchar_t)));
    {
        Orvel::Common::UniqueTaskMem<wchar_t> owner(text);
        Orvel::Common::UniqueTaskMem<wchar_t> moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.get(), text);
        Orvel::Common::UniqueTaskMem<wchar_t> target(other);
        // target held other, so the move assignment frees it, and text passes to target.
        target = std::move(moved); // frees `other`
        EXPECT_EQ(counter.mFreed, std::vector<void*>{other});
    }
    ::CoRevokeMallocSpy();
    // text is freed once, by target at the end of the scope, and not by the emptied owner or
    // moved.
    EXPECT_EQ(counter.mFreed, (std::vector<void*>{other, text}));
}

// ---- storage media

// Stands for the data object that keeps a medium alive: ReleaseStgMedium releases it.
class ReleaseCounter : public IUnknown
{
public:
    int mReleases = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // Counts the calls that ReleaseStgMedium makes on the medium's pUnkForRelease; the object is
    // on the stack, so nothing is deleted.
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++mReleases;
        return 1;
    }
};

// Because pUnkForRelease is set, ReleaseStgMedium calls Release on it rather than freeing hGlobal
// itself, and that call is what the counter observes.
STGMEDIUM GlobalMediumOf(ReleaseCounter& owner)
{
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, 8);
    medium.pUnkForRelease = &owner;
    return medium;
}

TEST(HandlesTest, StorageMediumIsReleasedOnceAfterAMoveAndNotAfterRelease)
{
    ReleaseCounter source;
    {
        Orvel::Common::UniqueStgMedium medium;
        EXPECT_FALSE(medium);
        *medium.put() = GlobalMediumOf(source);
        EXPECT_TRUE(medium);
        Orvel::Common::UniqueStgMedium moved(std::move(medium));
        EXPECT_FALSE(medium);
        EXPECT_EQ(moved.get().tymed, static_cast<DWORD>(TYMED_HGLOBAL));
        // The move released nothing; only the owner still holding the medium at the end of the
        // scope does.
        EXPECT_EQ(source.mReleases, 0);
    }
    EXPECT_EQ(source.mReleases, 1);

    ReleaseCounter kept;
    STGMEDIUM given{};
    {
        Orvel::Common::UniqueStgMedium medium;
        *medium.put() = GlobalMediumOf(kept);
        // release hands the whole STGMEDIUM back and leaves the owner empty, so the caller must
        // call ReleaseStgMedium itself.
        given = medium.release();
    }
    EXPECT_EQ(kept.mReleases, 0);
    ::ReleaseStgMedium(&given);
    EXPECT_EQ(kept.mReleases, 1);
}

// ---- paints

TEST(HandlesTest, PaintOwnerEndsThePaintOnceAfterAMove)
{
    // A borderless popup, so its client area is the full 60 by 40 given here.
    Orvel::Common::UniqueWindow window(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 10, 10, 60,
                                                         40, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(window);
    ::InvalidateRect(window.get(), nullptr, FALSE);
    HDC dc = nullptr;
    {
        // The whole client area was invalidated just before, so the paint's rect() covers all 60
        // by 40 pixels.
        Orvel::Common::UniquePaint paint(window.get());
        ASSERT_TRUE(paint);
        dc = paint.dc();
        EXPECT_TRUE(SameRectAs(paint.rect(), RECT{0, 0, 60, 40}));
        Orvel::Common::UniquePaint moved(std::move(paint));
        EXPECT_FALSE(paint);
        EXPECT_EQ(moved.dc(), dc);
        // The paint's context still belongs to the window.
        EXPECT_EQ(::WindowFromDC(dc), window.get());
    }
    EXPECT_EQ(::WindowFromDC(dc), nullptr) << "EndPaint gave the context back";
    RECT update{};
    EXPECT_FALSE(::GetUpdateRect(window.get(), &update, FALSE)) << "the window was validated";
}

// ---- device context state

RECT ClipBoxOf(HDC dc)
{
    RECT box{};
    ::GetClipBox(dc, &box);
    return box;
}

TEST(HandlesTest, SavedDcStateRestoresTheSelectedObjectAndTheClip)
{
    Orvel::Common::UniqueHdc dc(::CreateCompatibleDC(nullptr));
    // A fresh memory DC holds only a one-pixel bitmap, so a 64 by 64 bitmap is selected to give
    // the clip box its size.
    Orvel::Common::UniqueBitmap surface(::CreateCompatibleBitmap(dc.get(), 64, 64));
    Orvel::Common::ScopedSelectObject selectedSurface(dc.get(), surface.get());
    UniqueBrush callers(::CreateSolidBrush(RGB(1, 2, 3)));
    UniqueBrush ours(::CreateSolidBrush(RGB(4, 5, 6)));
    // Declared after the brushes, so it is destroyed first and puts the DC's original brush back
    // before either brush is deleted.
    Orvel::Common::ScopedSelectObject selectedBrush(dc.get(), callers.get());
    ::IntersectClipRect(dc.get(), 0, 0, 32, 32);

    // Starts empty; the saved state is moved into it from the inner scope.
    Orvel::Common::UniqueSavedDc outer;
    {
        // Saves the caller's brush and the 32 by 32 clip; inside the scope both are changed, so
        // the restore can be seen.
        Orvel::Common::UniqueSavedDc saved(dc.get());
        ASSERT_TRUE(saved);
        ::SelectObject(dc.get(), ours.get());
        ::SelectClipRgn(dc.get(), nullptr);
        // With the clip region removed, the clip box is the whole 64 by 64 bitmap.
        EXPECT_TRUE(SameRectAs(ClipBoxOf(dc.get()), RECT{0, 0, 64, 64}));
        outer = std::move(saved); // restores when `outer` ends, not here
    }
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BRUSH), ours.get());
    // Only now is the saved state restored: the caller's brush and the 32 by 32 clip are back.
    outer.reset();
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BRUSH), callers.get());
    EXPECT_TRUE(SameRectAs(ClipBoxOf(dc.get()), RECT{0, 0, 32, 32}));
}

TEST(HandlesTest, ASelectionMovedAwayIsGivenBackOnceByItsNewOwner)
{
    Orvel::Common::UniqueHdc dc(::CreateCompatibleDC(nullptr));
    const HGDIOBJ original = ::GetCurrentObject(dc.get(), OBJ_BRUSH);
    UniqueBrush brush(::CreateSolidBrush(RGB(9, 9, 9)));
    Orvel::Common::ScopedSelectObject kept;
    {
        Orvel::Common::ScopedSelectObject selection(dc.get(), brush.get());
        // The moved-from selection ends with the inner scope without putting anything back.
        kept = std::move(selection);
    }
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BRUSH), brush.get());
    kept.reset();
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BRUSH), original);
    // No longer selected, so it can be deleted.
    EXPECT_NE(::DeleteObject(brush.release()), FALSE);
}

} // namespace
