// What this process holds, to show that something leaves it as it was.
#pragma once

#include <cstddef>

namespace test {

// Of all the process's heaps.
size_t HeapBytesInUse();
int CountOpenHandles();

}  // namespace test
