/*
 * Checks freeing of memory blocks, a resizable array and a reader that keeps to the bounds of its
 * bytes.
 */
#include "foundation/memory.h"

#include <gtest/gtest.h>

#include "foundation/bytes.h"

namespace {

TEST(Memory, FreesItsOwnBlocksAndLockedMovableOnes) {
    EXPECT_EQ(FreeMemory(AllocMemory(10)), nullptr);
    // GHND gives a movable block, whose handle differs from the locked pointer passed here.
    EXPECT_EQ(FreeMemory(GlobalLock(GlobalAlloc(GHND, 10))), nullptr);
}

TEST(Memory, AnArrayKeepsItsElementsZeroesNewOnesAndRefusesSizesThatWouldWrap) {
    GlobalArray<uint32_t> array;
    const uint32_t numbers[] = {1, 2, 3};
    ASSERT_TRUE(array.Append(numbers));
    array.Truncate(2);
    ASSERT_TRUE(array.Resize(100000));
    // 0x40000001 elements of four bytes are 0x100000004 bytes, which would wrap to 4 in 32 bits.
    EXPECT_FALSE(array.Resize(0x40000001));
    EXPECT_EQ(array.size(), 100000u);
    EXPECT_EQ(array[1], 2u);
    // The 3 that was cut off must come back as zero, leaving two nonzero elements.
    EXPECT_EQ(std::ranges::count(array, 0u), 99998);
}

TEST(ByteReader, AReadPastTheEndGivesNothingAndIsRemembered) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.Read<uint16_t>(), 0x0201);
    EXPECT_EQ(reader.ReadBe<uint16_t>(), 0x0304);
    EXPECT_TRUE(reader.Ok());
    // Cut to 32 bits this length would be 1, and one byte is left. That byte is then withheld as
    // well, since a failure lasts.
    EXPECT_TRUE(reader.Take(0x100000001).empty());
    EXPECT_EQ(reader.Read<uint8_t>(), 0);
    EXPECT_FALSE(reader.Ok());
}

}  // namespace
