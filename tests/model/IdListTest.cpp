/*
 * Tests the shell item ID list helpers on lists built byte by byte in memory. BuildList lays out
 * items and a terminator, AsList casts the buffer so GetIdListSize, GetNextIdListItem and
 * CombineIdLists can read it in place, and each list that CombineIdLists returns is a new
 * allocation that the test frees with CoTaskMemFree.
 */
#include "model/ShellUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Builds an item ID list from item sizes: each item's cb, then cb - 2 bytes of data whose
// value is the item's number, then the two-byte terminator.
std::vector<std::uint8_t> BuildList(const std::vector<std::uint16_t>& sizes)
{
    // The buffer holds the items back to back; every cb in these cases is at least 2, the size of
    // the count field itself.
    std::vector<std::uint8_t> bytes;
    std::uint8_t tag = 1;
    for (std::uint16_t cb : sizes) {
        // The count is stored low byte first, as a little-endian USHORT.
        bytes.push_back(static_cast<std::uint8_t>(cb & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(cb >> 8));
        // The tag goes up by one per item, so the bytes of adjacent items differ and a misplaced
        // copy shows in memcmp.
        bytes.insert(bytes.end(), cb - 2u, tag++);
    }
    // A zero count ends the list, so even an empty list is 2 bytes long.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// The pointer is valid only while the vector lives and is not resized.
LPCITEMIDLIST AsList(const std::vector<std::uint8_t>& bytes)
{
    return reinterpret_cast<LPCITEMIDLIST>(bytes.data());
}

} // namespace

TEST(GetIdListSize, CountsItemsAndTerminator)
{
    struct Case
    {
        std::vector<std::uint16_t> sizes;
        UINT expected;
    };
    const Case cases[] = {
        {{}, 2u},
        {{20, 14}, 36u},
        {{2}, 4u},
        {{300, 4, 7}, 313u},
    };
    // Example: sizes {300, 4, 7} give 300 + 4 + 7 items plus the 2-byte terminator, 313.
    for (const Case& c : cases) {
        const auto list = BuildList(c.sizes);
        EXPECT_EQ(GetIdListSize(AsList(list)), c.expected);
        // The size must match the whole buffer, terminator included.
        EXPECT_EQ(GetIdListSize(AsList(list)), list.size());
    }
}

TEST(GetNextIdListItem, StepsByCountAndStopsAtTerminator)
{
    const auto list = BuildList({20, 14});
    LPCITEMIDLIST first = AsList(list);
    // The second item starts 20 bytes in, the first item's cb.
    LPCITEMIDLIST second = GetNextIdListItem(first);
    ASSERT_EQ(reinterpret_cast<const std::uint8_t*>(second), list.data() + 20);
    // 20 + 14 = 34, where the terminator sits.
    LPCITEMIDLIST terminator = GetNextIdListItem(second);
    ASSERT_EQ(reinterpret_cast<const std::uint8_t*>(terminator), list.data() + 34);
    // Stepping from the terminator gives null, which ends a walk over the list.
    EXPECT_EQ(GetNextIdListItem(terminator), nullptr);
}

TEST(CombineIdLists, JoinsItemsWithOneTerminator)
{
    const auto a = BuildList({20, 14});
    const auto b = BuildList({6});
    LPITEMIDLIST joined = CombineIdLists(AsList(a), AsList(b));
    ASSERT_NE(joined, nullptr);
    // a contributes its 34 bytes of items without its own terminator, b its 6, then one
    // terminator: 42.
    EXPECT_EQ(GetIdListSize(joined), 34u + 6u + 2u);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(joined);
    // Bytes 0 to 33 are a's items, 34 to 39 b's item, 40 and 41 the terminator.
    EXPECT_EQ(std::memcmp(bytes, a.data(), 34), 0);
    EXPECT_EQ(std::memcmp(bytes + 34, b.data(), 6), 0);
    EXPECT_EQ(bytes[40], 0);
    EXPECT_EQ(bytes[41], 0);
    ::CoTaskMemFree(joined);
}

TEST(CombineIdLists, NullOrEmptyListsGiveJustTheTerminator)
{
    const auto empty = BuildList({});
    const auto one = BuildList({10});
    struct Case
    {
        LPCITEMIDLIST a;
        LPCITEMIDLIST b;
        UINT size;
    };
    // A null list counts as empty: one 10-byte item plus the terminator gives 12.
    const Case cases[] = {
        {nullptr, nullptr, 2u},
        {AsList(empty), AsList(empty), 2u},
        {nullptr, AsList(one), 12u},
        {AsList(one), nullptr, 12u},
    };
    for (const Case& c : cases) {
        LPITEMIDLIST joined = CombineIdLists(c.a, c.b);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(GetIdListSize(joined), c.size);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(joined);
        // Whatever the inputs, the last two bytes are the terminator.
        EXPECT_EQ(bytes[c.size - 2], 0);
        EXPECT_EQ(bytes[c.size - 1], 0);
        ::CoTaskMemFree(joined);
    }
}
