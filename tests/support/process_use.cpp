/*
 * Measures what the process holds at one moment: heap memory, committed memory, handles and
 * threads. Nothing is kept between calls, so a caller compares the results of two calls.
 */
#include "tests/support/process_use.h"

#include "sdk/handles.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <iterator>
#include <span>

namespace test {

size_t HeapBytesInUse() {
    HANDLE heaps[32];
    // The result is the number of heaps in the process, which can exceed the array, so it is
    // capped.
    const DWORD count = std::min<DWORD>(GetProcessHeaps(std::size(heaps), heaps), std::size(heaps));
    size_t bytes = 0;
    for (const HANDLE heap : std::span(heaps, count)) {
        // The lock keeps other threads from changing the heap during the walk.
        HeapLock(heap);
        for (PROCESS_HEAP_ENTRY entry = {}; HeapWalk(heap, &entry);) {
            // Only allocated blocks count, by the size of their data; free ranges and the heap's
            // own overhead don't.
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        }
        HeapUnlock(heap);
    }
    return bytes;
}

size_t CommittedPrivateBytes() {
    size_t bytes = 0;
    MEMORY_BASIC_INFORMATION region = {};
    // Up to the end of the address space, where the next address would wrap round.
    for (uintptr_t address = 0;
         VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof region) == sizeof region;) {
        // Mapped files and loaded modules are left out, as their regions are of other types.
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return bytes;
}

// Wine's GetProcessHandleCount always answers 0. Handles are multiples of four, given out from the lowest up.
int CountOpenHandles() {
    int count = 0;
    // Tries the 2047 possible values from 4 to 8188; an open handle above that isn't counted.
    for (uintptr_t handle = 4; handle < 8192; handle += 4) {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) ? 1 : 0;
    }
    return count;
}

std::set<unsigned long> ThreadIds() {
    // The snapshot holds the threads of the whole system, hence the check of the owner below.
    const UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 thread = {};
    thread.dwSize = sizeof thread;
    std::set<unsigned long> ids;
    for (BOOL more = Thread32First(snapshot.Get(), &thread); more; more = Thread32Next(snapshot.Get(), &thread)) {
        if (thread.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(thread.th32ThreadID);
    }
    return ids;
}

// True for an empty set. An id that the system has given to a new thread of this process counts as
// still running.
bool HaveEnded(const std::set<unsigned long>& threads) {
    std::set<unsigned long> left;
    std::ranges::set_intersection(ThreadIds(), threads, std::inserter(left, left.end()));
    return left.empty();
}

}  // namespace test
