// What this process holds, to show that something leaves it as it was.
#pragma once

#include <cstddef>
#include <set>

namespace test {

// Of all the process's heaps.
size_t HeapBytesInUse();
// All the memory that the process has committed for itself: heaps, stacks and the rest.
size_t CommittedPrivateBytes();
int CountOpenHandles();
std::set<unsigned long> ThreadIds();
bool HaveEnded(const std::set<unsigned long>& threads);

}  // namespace test
