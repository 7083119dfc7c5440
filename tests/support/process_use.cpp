#include "tests/support/process_use.h"

#include <windows.h>

#include <algorithm>
#include <span>

namespace test {

size_t HeapBytesInUse() {
    HANDLE heaps[32];
    const DWORD count = std::min<DWORD>(GetProcessHeaps(std::size(heaps), heaps), std::size(heaps));
    size_t bytes = 0;
    for (const HANDLE heap : std::span(heaps, count)) {
        HeapLock(heap);
        for (PROCESS_HEAP_ENTRY entry = {}; HeapWalk(heap, &entry);) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return bytes;
}

// Wine's GetProcessHandleCount always answers 0. Handles are multiples of four, given out from the lowest up.
int CountOpenHandles() {
    int count = 0;
    for (uintptr_t handle = 4; handle < 8192; handle += 4) {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) ? 1 : 0;
    }
    return count;
}

}  // namespace test
