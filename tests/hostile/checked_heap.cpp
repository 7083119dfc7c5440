#include "tests/hostile/checked_heap.h"

#include "sdk/handles.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace test {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kAlignment = 8;
constexpr size_t kFenceBytes = 16;
constexpr uint8_t kFenceByte = 0xFD;
constexpr uint8_t kStaleByte = 0xDD;
constexpr size_t kArenaBytes = 512 << 20;
constexpr size_t kLargestBlock = 64 << 20;
// A slot rests for a while before it is used again, so that a stale pointer meets stale bytes.
constexpr size_t kRestingBytesPerClass = 256 << 10;

// A power of two of pages, and the guard page after them. Slots are kept for good: changing the
// protection of pages costs far more than anything else in a run.
struct Slot {
    uint8_t* end;
    int sizeClass;
    uint8_t* block;
    size_t size;
    bool inUse;
    Slot* nextFree;
};

struct FreeQueue {
    Slot* first;
    Slot* last;
    size_t count;
};

// Plain zero-filled data: the heap is in use before any constructor runs.
SRWLOCK g_lock;
uint8_t* g_arena;
size_t g_pagesTaken;
Slot g_slots[kArenaBytes / kPage / 2];
size_t g_slotCount;
Slot* g_slotOfPage[kArenaBytes / kPage];
FreeQueue g_free[32];
constinit HeapUse g_use;

struct HeapLock {
    HeapLock() { AcquireSRWLockExclusive(&g_lock); }
    ~HeapLock() { ReleaseSRWLockExclusive(&g_lock); }
};

void Require(bool sound) {
    if (!sound) RaiseException(kHeapDamaged, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

[[gnu::no_sanitize_undefined]] bool IsFilledWith(const uint8_t* begin, const uint8_t* end, uint8_t value) {
    // Several bytes at a time, since every byte of every block passes through here.
    using Word [[gnu::may_alias, gnu::aligned(1)]] = uint64_t;
    const uint64_t pattern = UINT64_MAX / 0xFF * value;
    uint64_t differences = 0;
    for (; end - begin >= 8; begin += 8) differences |= *reinterpret_cast<const Word*>(begin) ^ pattern;
    return differences == 0 && std::count(begin, end, value) == end - begin;
}

Slot* MakeSlot(int sizeClass) {
    if (!g_arena) g_arena = static_cast<uint8_t*>(VirtualAlloc(nullptr, kArenaBytes, MEM_RESERVE, PAGE_NOACCESS));
    const size_t pages = size_t{1} << sizeClass;
    if (!g_arena || g_pagesTaken + pages + 1 > kArenaBytes / kPage) return nullptr;
    uint8_t* start = g_arena + g_pagesTaken * kPage;
    if (!VirtualAlloc(start, pages * kPage, MEM_COMMIT, PAGE_READWRITE)) return nullptr;

    Slot* slot = &g_slots[g_slotCount++];
    slot->end = start + pages * kPage;
    slot->sizeClass = sizeClass;
    std::fill_n(g_slotOfPage + g_pagesTaken, pages + 1, slot);
    g_pagesTaken += pages + 1;
    return slot;
}

Slot* TakeSlot(size_t size) {
    const int sizeClass = std::bit_width((size + kAlignment + kFenceBytes) / kPage);
    const HeapLock lock;
    FreeQueue& queue = g_free[sizeClass];
    if (queue.count * (uint64_t{kPage} << sizeClass) < kRestingBytesPerClass) return MakeSlot(sizeClass);
    --queue.count;
    return std::exchange(queue.first, queue.first->nextFree);
}

bool IsOurs(const void* block) { return g_arena && block >= g_arena && block < g_arena + kArenaBytes; }

Slot& SlotOf(const void* block) {
    Slot* slot = g_slotOfPage[(static_cast<const uint8_t*>(block) - g_arena) / kPage];
    Require(slot && slot->inUse && slot->block == block);
    return *slot;
}

void* Allocate(size_t size, bool zeroed) {
    {
        const HeapLock lock;
        g_use.largestDemand = std::max({g_use.largestDemand, g_use.bytes + size, size});
    }
    Slot* slot = size <= kLargestBlock ? TakeSlot(size) : nullptr;
    if (!slot) return nullptr;
    Require(IsFilledWith(slot->block, slot->block + slot->size, kStaleByte));

    slot->block = slot->end - (size + kAlignment - 1) / kAlignment * kAlignment;
    slot->size = size;
    slot->inUse = true;
    std::memset(slot->block - kFenceBytes, kFenceByte, kFenceBytes);
    std::memset(slot->block, zeroed ? 0 : kStaleByte, size);
    std::fill(slot->block + size, slot->end, kFenceByte);

    const HeapLock lock;
    ++g_use.blocks;
    g_use.bytes += size;
    return slot->block;
}

void Release(void* block) {
    Slot& slot = SlotOf(block);
    Require(IsFilledWith(slot.block - kFenceBytes, slot.block, kFenceByte));
    Require(IsFilledWith(slot.block + slot.size, slot.end, kFenceByte));
    std::memset(slot.block, kStaleByte, slot.size);
    slot.inUse = false;

    const HeapLock lock;
    --g_use.blocks;
    g_use.bytes -= slot.size;
    FreeQueue& queue = g_free[slot.sizeClass];
    (queue.count++ == 0 ? queue.first : queue.last->nextFree) = &slot;
    queue.last = &slot;
}

// Always moves the block, so that a pointer kept across the call shows.
void* Reallocate(void* block, size_t size, bool zeroed) {
    void* moved = Allocate(size, zeroed);
    if (!moved || !block) return moved;
    std::memcpy(moved, block, std::min(size, SlotOf(block).size));
    Release(block);
    return moved;
}

// What isn't ours goes to the system: movable blocks, which are shared with it, and what it allocated.
#define SYSTEM_CALL(module, function) FindExport<decltype(&function)>(GetModuleHandleW(module), #function)

HGLOBAL WINAPI CheckedGlobalAlloc(UINT flags, SIZE_T size) {
    if (flags & GMEM_MOVEABLE) return SYSTEM_CALL(L"kernel32", GlobalAlloc)(flags, size);
    return Allocate(size, flags & GMEM_ZEROINIT);
}

HGLOBAL WINAPI CheckedGlobalReAlloc(HGLOBAL block, SIZE_T size, UINT flags) {
    if (!IsOurs(block)) return SYSTEM_CALL(L"kernel32", GlobalReAlloc)(block, size, flags);
    return Reallocate(block, size, flags & GMEM_ZEROINIT);
}

HGLOBAL WINAPI CheckedGlobalHandle(const void* block) {
    return IsOurs(block) ? const_cast<void*>(block) : SYSTEM_CALL(L"kernel32", GlobalHandle)(block);
}

HGLOBAL WINAPI CheckedGlobalFree(HGLOBAL block) {
    if (!IsOurs(block)) return SYSTEM_CALL(L"kernel32", GlobalFree)(block);
    Release(block);
    return nullptr;
}

size_t CheckedSize(void* block) { return SlotOf(block).size; }

}  // namespace

HeapUse GetHeapUse() {
    const HeapLock lock;
    return g_use;
}

void ResetLargestDemand() {
    const HeapLock lock;
    g_use.largestDemand = g_use.bytes;
}

// Calls into a DLL go through these pointers, and the linker takes ours before the import library's.
auto g_globalAlloc asm("__imp__GlobalAlloc@8") = CheckedGlobalAlloc;
auto g_globalReAlloc asm("__imp__GlobalReAlloc@12") = CheckedGlobalReAlloc;
auto g_globalHandle asm("__imp__GlobalHandle@4") = CheckedGlobalHandle;
auto g_globalFree asm("__imp__GlobalFree@4") = CheckedGlobalFree;
auto g_blockSize asm("__imp___msize") = CheckedSize;

// The linker's --wrap sends the C heap's calls here.
extern "C" {

void __real_free(void* block);
void* __real_realloc(void* block, size_t size);

void* __wrap_malloc(size_t size) { return Allocate(size, false); }

void* __wrap_calloc(size_t count, size_t size) {
    return Allocate(static_cast<size_t>(std::min<uint64_t>(uint64_t{count} * size, SIZE_MAX)), true);
}

void* __wrap_realloc(void* block, size_t size) {
    return !block || IsOurs(block) ? Reallocate(block, size, false) : __real_realloc(block, size);
}

void __wrap_free(void* block) { IsOurs(block) ? Release(block) : __real_free(block); }
}

}  // namespace test
