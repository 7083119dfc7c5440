// The growable array: of plain 32-bit values, of blocks that it owns, or of inline elements. It grows
// and shrinks in whole steps and can carry its own lock. A refused operation changes nothing.
#pragma once

#include "sdk/handles.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

enum DynArrayFlags : uint32_t {
    DA_OWNEDBLOCKS = 0x00000002,   // Elements are pointers to blocks that the array frees.
    DA_INLINE = 0x00000004,        // Elements of any size lie in the array itself.
    DA_CALLERHEADER = 0x00000008,  // The header is the caller's memory.
    DA_PRIVATEHEAP = 0x10000000,   // Owned blocks come from a heap of the array's own.
    DA_ANYTHREAD = 0x40000000,     // Other threads than the owner are served. Create always sets it.
    DA_THREADSAFE = 0x80000000,    // Every operation takes the array's lock.
};

// `element` is the stored pointer, or the address of an inline element. Both answer 0 for a match.
using DynArrayCompare = int (*)(void* context, const void* key, const void* element);
using DynArrayMatch = int (*)(const void* key, const void* element);

inline void SwapWords(uint32_t& a, uint32_t& b) { std::swap(a, b); }

class DynArray {
public:
    // As an index: append. As a number of elements: all that are left.
    static constexpr int kEnd = -1;

    // A capacity or step of 0 takes the default. With DA_CALLERHEADER, *out names the header's memory.
    static HRESULT Create(DynArray** out, int elementSize, int capacity, int growStep, uint32_t flags);
    static HRESULT Destroy(DynArray* array);
    static void ClearHeader(void* memory);
    static HRESULT DetachHeader(DynArray** array, void* memory);
    static bool CheckHeader(const void* header, size_t size);
    bool IsValid() const;

    // For std::lock_guard around a sequence of calls; they do nothing without DA_THREADSAFE.
    void lock() const;
    void unlock() const;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    int ElementSize() const { return elementSize_; }

    // Copies |n| elements; an array that owns its blocks takes them only with a negative n. A null
    // source with n = -1 inserts the pending block. An index outside the array appends.
    HRESULT Insert(int index, const void* source, int n);
    HRESULT InsertOne(int index, const void* source) { return Insert(index, source, 1); }
    HRESULT InsertByValue(int index, const void* value) { return Insert(index, &value, 1); }
    HRESULT InsertPending(int index) { return Insert(index, nullptr, -1); }
    // A zero-filled owned block for InsertPending; RemoveRange(-1, -1) drops it.
    HRESULT AllocPending(size_t size, void** block);
    // Adds an owned copy of `source`, or a zero-filled block when that is null.
    HRESULT AddCopy(const void* source, size_t size, int index = kEnd, int* position = nullptr);

    HRESULT RemoveRange(int index, int n, bool shrink = false);
    HRESULT Grow(int n);
    // A full array grows by half. For a list whose length a file decides: filled a step at a time, it
    // would be copied over and over.
    HRESULT GrowAhead() { return count_ < capacity_ ? S_OK : Grow(count_ / 2); }
    HRESULT Shrink(int n);
    HRESULT SetCount(int n, bool release);
    HRESULT Move(int from, int to, int n);
    HRESULT MoveBlocksFrom(int index, DynArray& source, int start, int n);
    HRESULT ReallocElement(int index, size_t size);

    // These check nothing and take no lock.
    void* ElementAt(int index) const { return data_ + index * elementSize_; }
    void* PointerAt(int index) const { return reinterpret_cast<void**>(data_)[index]; }
    void SetAt(int index, void* value) { reinterpret_cast<void**>(data_)[index] = value; }
    void SwapElements(int i, int j);
    size_t BlockSize(const void* block) const;
    // The stored pointers, or the inline elements when T has the element size, for a range-for.
    template <class T>
    std::span<T> Elements() const {
        return {reinterpret_cast<T*>(data_), static_cast<size_t>(count_)};
    }

    bool IsValidIndex(int index) const;
    static bool IsIndexInRange(const DynArray* array, int index);
    uint32_t GetFlags() const { return flags_; }
    void* GetCompareContext() const { return compareContext_; }
    DWORD GetOwnerThread() const { return ownerThreadId_; }
    // 0 means the calling thread.
    void SetOwnerThread(DWORD threadId);
    int32_t GetUserValue() const;
    int32_t ExchangeUserValue(int32_t value);
    int DescribeText(wchar_t* buffer, int capacity) const;
    // Of one element, or with a negative index of the whole array.
    int MemorySize(int index) const;

    // Each searches n elements from `start` and answers an index or -1.
    int Find(int start, int n, const void* key) const;
    int FindLinear(int start, int n, const void* key, DynArrayMatch match) const;
    int BinarySearch(const void* key, int start, int n, DynArrayCompare compare) const;
    // The index of a match, or else the place where the key belongs.
    int FindInsertPos(const void* key, int start, int n, DynArrayCompare compare) const;

    // Neither sort is stable.
    HRESULT Sort(void* context, DynArrayCompare compare);
    HRESULT HeapSort(void* context, DynArrayCompare compare);
    HRESULT MergeSorted(const DynArray& source, void* context, DynArrayCompare compare);

private:
    struct SearchResult {
        int index;
        bool found;
    };

    bool ServesThisThread() const;
    template <class Result, class Body>
    Result Locked(Result refusal, Body body) const;
    const void* ComparedValue(int index) const;
    int CompareAt(DynArrayCompare compare, int i, int j) const;
    int RangeEnd(int start, int n) const;
    SearchResult Search(const void* key, int start, int n, DynArrayCompare compare) const;
    void SiftDown(int root, int end, DynArrayCompare compare);
    HRESULT SetCapacity(int64_t capacity);
    void CloseGap(int index, int n);
    void ReleaseFreeRoom();

    HRESULT InitHeap(DWORD options);
    void* AllocBlock(size_t size);
    void* ReallocBlock(void* block, size_t size);
    void FreeBlock(void* block);
    void FreeAllBlocks();

    int count_ = 0;
    int elementSize_ = 0;
    uint8_t* data_ = nullptr;
    mutable CRITICAL_SECTION lock_ = {};
    uint32_t magic_ = 0;
    uint32_t flags_ = 0;
    LONG userValue_ = 0;
    void* compareContext_ = nullptr;
    DWORD ownerThreadId_ = 0;
    int capacity_ = 0;
    int growStep_ = 0;
    HANDLE heap_ = nullptr;
    DWORD heapAllocFlags_ = 0;
    DWORD heapFreeFlags_ = 0;
    void* pendingBlock_ = nullptr;
};

using UniqueDynArray = UniqueResource<DynArray*, DynArray::Destroy>;

// The usual list of metadata items and records: one owned block each, under the array's lock.
inline HRESULT CreateBlockList(UniqueDynArray& list) {
    return DynArray::Create(list.Put(), sizeof(void*), 0, 0, DA_THREADSAFE | DA_OWNEDBLOCKS);
}
