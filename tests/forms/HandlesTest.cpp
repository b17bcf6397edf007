/*
 * Checks the move-only RAII owners for GDI objects, device contexts, selections and registry keys.
 * Compile-time checks rule out copies and implicit conversion to the raw handle. The tests create
 * real handles and see whether they still exist after reset, release, moves and scope exit. Freed
 * GDI objects are detected through GetObjectType returning 0.
 */
#include "forms/Handles.h"

#include <gtest/gtest.h>

#include <type_traits>

using Forms::UniqueBrush;

namespace {

static_assert(!std::is_copy_constructible_v<UniqueBrush> && !std::is_copy_assignable_v<UniqueBrush>);
static_assert(std::is_nothrow_move_constructible_v<UniqueBrush>);
static_assert(!std::is_convertible_v<UniqueBrush, HBRUSH>, "no implicit conversion to the raw handle");
static_assert(!std::is_convertible_v<Forms::UniqueHkey, HKEY>);
static_assert(!std::is_copy_constructible_v<Forms::UniqueWindowDc>);

// GetObjectType returns 0 once a handle no longer names a GDI object.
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
        // reset(second) deletes first at once; second stays owned until the scope ends.
        owner.reset(second);
        EXPECT_FALSE(IsLiveGdiObject(first)) << "reset frees the old handle";
        EXPECT_TRUE(IsLiveGdiObject(second));
    }
    EXPECT_FALSE(IsLiveGdiObject(second)) << "destruction frees the handle";

    HBRUSH kept = ::CreateSolidBrush(RGB(7, 8, 9));
    {
        UniqueBrush owner(kept);
        // release hands the handle back and empties the owner, so the caller must DeleteObject it.
        EXPECT_EQ(owner.release(), kept);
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
    // Move assignment deletes the brush c held, then takes brush from b.
    c = std::move(b);
    EXPECT_FALSE(IsLiveGdiObject(other)) << "move assignment frees what the target held";
    EXPECT_TRUE(IsLiveGdiObject(brush));
    c.reset();
    EXPECT_FALSE(IsLiveGdiObject(brush));
}

TEST(HandlesTest, DeviceContextsAndSelectionsAreGivenBack)
{
    Forms::UniqueHdc memory(::CreateCompatibleDC(nullptr));
    ASSERT_TRUE(memory);
    const HGDIOBJ original = ::GetCurrentObject(memory.get(), OBJ_BRUSH);
    {
        UniqueBrush brush(::CreateSolidBrush(RGB(9, 9, 9)));
        // Declared after the brush, so the selection ends, and the original brush comes back,
        // before the brush is deleted.
        Forms::ScopedSelectObject selection(memory.get(), brush.get());
        EXPECT_EQ(::GetCurrentObject(memory.get(), OBJ_BRUSH), brush.get());
    }
    EXPECT_EQ(::GetCurrentObject(memory.get(), OBJ_BRUSH), original);

    HDC raw = memory.get();
    memory.reset();
    EXPECT_EQ(::GetObjectType(raw), 0u) << "DeleteDC ran";

    // With a null window a valid DC is still expected, checked below as OBJ_DC.
    auto screen = Forms::UniqueWindowDc::FromWindow(nullptr);
    ASSERT_TRUE(screen);
    Forms::UniqueWindowDc moved(std::move(screen));
    EXPECT_FALSE(screen);
    EXPECT_EQ(::GetObjectType(moved.get()), static_cast<DWORD>(OBJ_DC));
}

TEST(HandlesTest, RegistryKeyOwnerClosesTheKey)
{
    HKEY raw = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &raw), ERROR_SUCCESS);
    {
        Forms::UniqueHkey key(raw);
    }
    DWORD subKeys = 0;
    // The key opened above is only valid until the owner's scope ends. A failing query shows it
    // was closed.
    EXPECT_NE(::RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr),
              ERROR_SUCCESS)
        << "the key handle is closed";
}

} // namespace
