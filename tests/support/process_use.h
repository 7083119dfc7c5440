// What this process holds, to show that something leaves it as it was.
#pragma once

#include <cstddef>
#include <set>

namespace test {

// Of all the process's heaps.
size_t HeapBytesInUse();
int CountOpenHandles();
std::set<unsigned long> ThreadIds();
bool HaveEnded(const std::set<unsigned long>& threads);

}  // namespace test
