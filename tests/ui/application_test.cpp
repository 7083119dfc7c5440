/*
 * Checks that a duplicated global memory block holds the same bytes and has a lock count of zero,
 * and that duplicating a null handle gives null.
 */
#include "ui/application.h"

#include <gtest/gtest.h>

#include "sdk/handles.h"

#include <cstring>

namespace {

TEST(Application, DuplicateOfABlockIsEqualAndUnlocked) {
    using UniqueGlobal = UniqueResource<HGLOBAL, GlobalFree>;
    const UniqueGlobal original(GlobalAlloc(GMEM_FIXED, 4));
    std::memcpy(original.Get(), "abc", 4);
    const UniqueGlobal copy(DuplicateGlobalMemory(original.Get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(GlobalFlags(copy.Get()) & GMEM_LOCKCOUNT, 0u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(copy.Get())), "abc");
    EXPECT_EQ(DuplicateGlobalMemory(nullptr), nullptr);
}

}  // namespace
