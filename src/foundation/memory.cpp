#include "foundation/memory.h"

#include <new>

void* AllocMemory(size_t bytes) {
    // A fixed block's handle is its address, so it needs no locking.
    return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, std::max<size_t>(bytes, 1));
}

void* FreeMemory(void* block) {
    if (!block) return nullptr;
    const HGLOBAL handle = GlobalHandle(block);
    if (handle != block) GlobalUnlock(handle);
    return GlobalFree(handle);
}

void* ReallocMemory(void* block, size_t oldBytes, size_t newBytes) {
    if (!block) return AllocMemory(newBytes);
    auto* moved = static_cast<uint8_t*>(GlobalReAlloc(block, std::max<size_t>(newBytes, 1), GMEM_MOVEABLE));
    if (moved && newBytes > oldBytes) std::memset(moved + oldBytes, 0, newBytes - oldBytes);
    return moved;
}

void* operator new(size_t bytes) {
    void* block = AllocMemory(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}
void* operator new[](size_t bytes) { return operator new(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return AllocMemory(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return AllocMemory(bytes); }
void operator delete(void* block) noexcept { FreeMemory(block); }
void operator delete[](void* block) noexcept { FreeMemory(block); }
void operator delete(void* block, size_t) noexcept { FreeMemory(block); }
void operator delete[](void* block, size_t) noexcept { FreeMemory(block); }
