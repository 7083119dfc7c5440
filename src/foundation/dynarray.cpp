#include "foundation/dynarray.h"

#include "foundation/memory.h"
#include "foundation/status.h"
#include "sdk/fourcc.h"

#include <malloc.h>

#include <mutex>

namespace {

constexpr uint32_t kMagic = FourCC("DYNA");
constexpr int kDefaultElements = 16;
constexpr int kMinElements = 4;
constexpr int kMaxGrowStep = 66560;
constexpr size_t kPrivateHeapBytes = 4096;

constexpr int64_t RoundUp(int64_t value, int step) { return (value + step - 1) / step * step; }

}  // namespace

bool DynArray::ServesThisThread() const {
    return (flags_ & (DA_THREADSAFE | DA_ANYTHREAD)) || ownerThreadId_ == GetCurrentThreadId();
}

template <class Result, class Body>
Result DynArray::Locked(Result refusal, Body body) const {
    if (!ServesThisThread()) return refusal;
    const std::lock_guard lock(*this);
    return body();
}

void DynArray::lock() const {
    if (flags_ & DA_THREADSAFE) EnterCriticalSection(&lock_);
}

void DynArray::unlock() const {
    if (flags_ & DA_THREADSAFE) LeaveCriticalSection(&lock_);
}

HRESULT DynArray::Create(DynArray** out, int elementSize, int capacity, int growStep, uint32_t flags) {
    const bool callerHeader = flags & DA_CALLERHEADER;
    if (callerHeader && !*out) return E_FAIL;
    if (callerHeader) {
        ClearHeader(*out);
    } else {
        *out = nullptr;
    }
    if ((flags & DA_INLINE) && ((flags & DA_OWNEDBLOCKS) || elementSize <= 0 || elementSize > INT32_MAX - 3))
        return E_FAIL;

    UniqueDynArray array(callerHeader ? *out : new (std::nothrow) DynArray);
    if (!array) return E_OUTOFMEMORY;
    array->magic_ = kMagic;
    array->flags_ = flags | DA_ANYTHREAD;
    array->ownerThreadId_ = GetCurrentThreadId();
    if (flags & DA_THREADSAFE) InitializeCriticalSection(&array->lock_);
    array->elementSize_ = static_cast<int>(flags & DA_INLINE ? RoundUp(elementSize, sizeof(uint32_t)) : sizeof(void*));
    array->growStep_ = growStep <= 0 ? kDefaultElements : std::clamp(growStep, kMinElements, kMaxGrowStep);
    capacity = capacity <= 0 ? kDefaultElements : std::max(capacity, kMinElements);
    RETURN_IF_FAILED(array->SetCapacity(RoundUp(capacity, array->growStep_)));
    if (flags & DA_OWNEDBLOCKS) RETURN_IF_FAILED(array->InitHeap(HEAP_NO_SERIALIZE));
    *out = array.Detach();
    return S_OK;
}

HRESULT DynArray::Destroy(DynArray* array) {
    if (!array) return S_OK;
    {
        const std::lock_guard lock(*array);
        if (array->flags_ & DA_OWNEDBLOCKS) array->FreeAllBlocks();
        FreeMemory(array->data_);
    }
    if (array->flags_ & DA_THREADSAFE) DeleteCriticalSection(&array->lock_);
    if (array->flags_ & DA_CALLERHEADER) {
        ClearHeader(array);
    } else {
        delete array;
    }
    return S_OK;
}

void DynArray::ClearHeader(void* memory) { new (memory) DynArray; }

HRESULT DynArray::DetachHeader(DynArray** array, void* memory) {
    if (!array || !memory || !*array || !(*array)->IsValid()) return E_INVALIDARG;
    DynArray* old = *array;
    if (old->flags_ & DA_CALLERHEADER) return E_FAIL;

    auto* moved = new (memory) DynArray(*old);
    moved->flags_ |= DA_CALLERHEADER;
    // Windows knows a critical section by its address, so it can't be copied along.
    if (old->flags_ & DA_THREADSAFE) {
        DeleteCriticalSection(&old->lock_);
        InitializeCriticalSection(&moved->lock_);
    }
    delete std::exchange(*array, nullptr);
    return S_OK;
}

bool DynArray::CheckHeader(const void* header, size_t size) {
    return size == sizeof(DynArray) && !IsBadReadPtr(header, size) && static_cast<const DynArray*>(header)->IsValid();
}

bool DynArray::IsValid() const { return magic_ == kMagic; }

HRESULT DynArray::Insert(int index, const void* source, int n) {
    return Locked(E_FAIL, [&] {
        if (!source && (n != -1 || !pendingBlock_)) return E_FAIL;
        if (n >= 0 && (flags_ & DA_OWNEDBLOCKS)) return E_FAIL;
        if (n == INT32_MIN) return E_OUTOFMEMORY;
        n = std::abs(n);
        if (n > capacity_ - count_) RETURN_IF_FAILED(Grow(n));
        if (!IsIndexInRange(this, index)) index = count_;

        std::memmove(ElementAt(index + n), ElementAt(index), (count_ - index) * elementSize_);
        std::memcpy(ElementAt(index), source ? source : &pendingBlock_, n * elementSize_);
        count_ += n;
        pendingBlock_ = nullptr;
        return S_OK;
    });
}

HRESULT DynArray::AllocPending(size_t size, void** block) {
    *block = nullptr;
    return Locked(E_FAIL, [&] {
        if (!(flags_ & DA_OWNEDBLOCKS) || pendingBlock_) return E_FAIL;
        *block = pendingBlock_ = AllocBlock(size);
        return pendingBlock_ ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT DynArray::AddCopy(const void* source, size_t size, int index, int* position) {
    const std::lock_guard lock(*this);
    if (position) *position = -1;
    if (!IsIndexInRange(this, index)) index = count_;
    void* block = nullptr;
    RETURN_IF_FAILED(AllocPending(size, &block));
    if (source) std::memcpy(block, source, size);

    const HRESULT status = InsertPending(index);
    if (FAILED(status)) {
        RemoveRange(-1, -1);
    } else if (position) {
        *position = index;
    }
    return status;
}

HRESULT DynArray::RemoveRange(int index, int n, bool shrink) {
    return Locked(E_FAIL, [&] {
        if (n < 0 && index < 0) {
            if (!pendingBlock_) return E_FAIL;
            FreeBlock(std::exchange(pendingBlock_, nullptr));
            return S_OK;
        }
        if (n < 0) n = count_ - index;
        if (n == 0) return S_OK;
        if (!IsIndexInRange(this, index)) return E_FAIL;

        n = std::min(n, count_ - index);
        if (flags_ & DA_OWNEDBLOCKS) {
            for (void* block : Elements<void*>().subspan(index, n)) FreeBlock(block);
        }
        CloseGap(index, n);
        if (shrink) ReleaseFreeRoom();
        return S_OK;
    });
}

void DynArray::CloseGap(int index, int n) {
    count_ -= n;
    std::memmove(ElementAt(index), ElementAt(index + n), (count_ - index) * elementSize_);
    std::memset(ElementAt(count_), 0, n * elementSize_);
}

void DynArray::ReleaseFreeRoom() {
    if (capacity_ - count_ > growStep_) Shrink(kEnd);
}

HRESULT DynArray::SetCapacity(int64_t capacity) {
    const int64_t bytes = std::max<int64_t>(capacity, 1) * elementSize_;
    if (bytes > INT32_MAX) return E_OUTOFMEMORY;
    void* data = ReallocMemory(data_, capacity_ * elementSize_, static_cast<size_t>(bytes));
    if (!data) return E_OUTOFMEMORY;
    data_ = static_cast<uint8_t*>(data);
    capacity_ = static_cast<int>(capacity);
    return S_OK;
}

HRESULT DynArray::Grow(int n) {
    return Locked(E_FAIL, [&] { return SetCapacity(capacity_ + RoundUp(std::max(n, 1), growStep_)); });
}

HRESULT DynArray::Shrink(int n) {
    return Locked(E_FAIL, [&] {
        const int64_t freeSteps = (capacity_ - count_) / growStep_ * growStep_;
        const int64_t released = n < 0 ? freeSteps : std::min(freeSteps, RoundUp(n, growStep_));
        return released == 0 ? S_OK : SetCapacity(capacity_ - released);
    });
}

HRESULT DynArray::SetCount(int n, bool release) {
    return Locked(E_FAIL, [&] {
        if (!(flags_ & DA_INLINE) || n < 0) return E_FAIL;
        if (n > capacity_) RETURN_IF_FAILED(Grow(n - capacity_));
        const bool truncates = n < count_;
        count_ = n;
        if (truncates && release) ReleaseFreeRoom();
        return S_OK;
    });
}

HRESULT DynArray::Move(int from, int to, int n) {
    if (from < 0) return E_INVALIDARG;
    return Locked(E_FAIL, [&] {
        to = std::max(to, 0);
        const int room = count_ - std::max(from, to);
        if (n < 0) n = room;
        if (room < 0 || n > room) return E_FAIL;

        // A rotation needs no memory to put the run aside.
        const auto at = [&](int index) { return static_cast<uint32_t*>(ElementAt(index)); };
        if (from < to) std::rotate(at(from), at(from + n), at(to + n));
        if (from > to) std::rotate(at(to), at(from), at(from + n));
        return S_OK;
    });
}

HRESULT DynArray::MoveBlocksFrom(int index, DynArray& source, int start, int n) {
    return Locked(E_FAIL, [&] {
        const std::lock_guard sourceLock(source);
        if (!(flags_ & source.flags_ & DA_OWNEDBLOCKS) || pendingBlock_) return E_FAIL;
        if (n < 0) n = source.count_;
        if (n == 0) return S_OK;
        // A block has to be freed to the heap that it came from.
        if (&source == this || heap_ != source.heap_ || start < 0 || n > source.count_ - start) return E_FAIL;

        RETURN_IF_FAILED(Insert(index, source.ElementAt(start), -n));
        source.CloseGap(start, n);
        return S_OK;
    });
}

HRESULT DynArray::ReallocElement(int index, size_t size) {
    return Locked(E_FAIL, [&] {
        if (!(flags_ & DA_OWNEDBLOCKS) || !IsIndexInRange(this, index)) return E_FAIL;
        void* block = ReallocBlock(PointerAt(index), size);
        if (!block) return E_OUTOFMEMORY;
        SetAt(index, block);
        return S_OK;
    });
}

HRESULT DynArray::InitHeap(DWORD options) {
    heapFreeFlags_ = options;
    heapAllocFlags_ = options | HEAP_ZERO_MEMORY;
    if (!(flags_ & DA_PRIVATEHEAP)) return S_OK;
    heap_ = HeapCreate(options, kPrivateHeapBytes, 0);
    return heap_ ? S_OK : E_OUTOFMEMORY;
}

void* DynArray::AllocBlock(size_t size) {
    return heap_ ? HeapAlloc(heap_, heapAllocFlags_, size) : std::calloc(1, std::max<size_t>(size, 1));
}

void* DynArray::ReallocBlock(void* block, size_t size) {
    return heap_ ? HeapReAlloc(heap_, heapAllocFlags_, block, size) : std::realloc(block, std::max<size_t>(size, 1));
}

void DynArray::FreeBlock(void* block) {
    if (heap_) {
        HeapFree(heap_, heapFreeFlags_, block);
    } else {
        std::free(block);
    }
}

size_t DynArray::BlockSize(const void* block) const {
    if (!block) return 0;
    return heap_ ? HeapSize(heap_, heapFreeFlags_, block) : _msize(const_cast<void*>(block));
}

void DynArray::FreeAllBlocks() {
    if (heap_) {
        HeapDestroy(std::exchange(heap_, nullptr));
    } else {
        for (void* block : Elements<void*>()) FreeBlock(block);
        FreeBlock(pendingBlock_);
    }
    std::ranges::fill(Elements<void*>(), nullptr);
    pendingBlock_ = nullptr;
}

void DynArray::SwapElements(int i, int j) {
    auto* first = static_cast<uint32_t*>(ElementAt(i));
    auto* second = static_cast<uint32_t*>(ElementAt(j));
    for (size_t word = 0; word < elementSize_ / sizeof(uint32_t); ++word) SwapWords(first[word], second[word]);
}

bool DynArray::IsValidIndex(int index) const {
    return Locked(false, [&] { return IsIndexInRange(this, index); });
}

bool DynArray::IsIndexInRange(const DynArray* array, int index) { return array && index >= 0 && index < array->count_; }

void DynArray::SetOwnerThread(DWORD threadId) { ownerThreadId_ = threadId ? threadId : GetCurrentThreadId(); }

int32_t DynArray::GetUserValue() const {
    return ServesThisThread() ? __atomic_load_n(&userValue_, __ATOMIC_SEQ_CST) : -1;
}

int32_t DynArray::ExchangeUserValue(int32_t value) {
    return ServesThisThread() ? InterlockedExchange(&userValue_, value) : -1;
}

int DynArray::DescribeText(wchar_t* buffer, int capacity) const {
    if (capacity > 0) buffer[0] = L'\0';
    return -1;
}

int DynArray::MemorySize(int index) const {
    return Locked(-1, [&]() -> int {
        const bool ownsBlocks = flags_ & DA_OWNEDBLOCKS;
        if (index >= count_) return -1;
        if (index >= 0) return ownsBlocks ? BlockSize(PointerAt(index)) : elementSize_;

        size_t size = sizeof(DynArray) + std::max(capacity_, 1) * elementSize_;
        if (ownsBlocks) {
            for (const void* block : Elements<void*>()) size += BlockSize(block);
        }
        return size;
    });
}

const void* DynArray::ComparedValue(int index) const {
    return flags_ & DA_INLINE ? ElementAt(index) : PointerAt(index);
}

int DynArray::RangeEnd(int start, int n) const { return n < 0 || n > count_ - start ? count_ : start + n; }

int DynArray::Find(int start, int n, const void* key) const {
    return Locked(-1, [&] {
        start = std::max(start, 0);
        for (int i = start, end = RangeEnd(start, n); i < end; ++i) {
            if (std::memcmp(ElementAt(i), flags_ & DA_INLINE ? key : &key, elementSize_) == 0) return i;
        }
        return -1;
    });
}

int DynArray::FindLinear(int start, int n, const void* key, DynArrayMatch match) const {
    return Locked(-1, [&] {
        start = std::max(start, 0);
        for (int i = start, end = RangeEnd(start, n); i < end; ++i) {
            if (match(key, ComparedValue(i)) == 0) return i;
        }
        return -1;
    });
}

DynArray::SearchResult DynArray::Search(const void* key, int start, int n, DynArrayCompare compare) const {
    constexpr SearchResult kNowhere = {-1, false};
    return Locked(kNowhere, [&]() -> SearchResult {
        int low = std::max(start, 0);
        if (low > count_) return kNowhere;
        for (int end = RangeEnd(low, n); low < end;) {
            const int probe = low + (end - low - 1) / 2;
            const int order = compare(compareContext_, key, ComparedValue(probe));
            if (order == 0) return {probe, true};
            if (order < 0) {
                end = probe;
            } else {
                low = probe + 1;
            }
        }
        return {low, false};
    });
}

int DynArray::BinarySearch(const void* key, int start, int n, DynArrayCompare compare) const {
    const SearchResult result = Search(key, start, n, compare);
    return result.found ? result.index : -1;
}

int DynArray::FindInsertPos(const void* key, int start, int n, DynArrayCompare compare) const {
    return Search(key, start, n, compare).index;
}

int DynArray::CompareAt(DynArrayCompare compare, int i, int j) const {
    return compare(compareContext_, ComparedValue(i), ComparedValue(j));
}

HRESULT DynArray::Sort(void* context, DynArrayCompare compare) {
    return Locked(E_FAIL, [&] {
        compareContext_ = context;
        for (int last = count_ - 1; compare && last > 0; --last) {
            int largest = 0;
            for (int i = 1; i <= last; ++i) {
                if (CompareAt(compare, i, largest) > 0) largest = i;
            }
            SwapElements(largest, last);
        }
        return S_OK;
    });
}

void DynArray::SiftDown(int root, int end, DynArrayCompare compare) {
    for (int child = 2 * root + 1; child < end; root = child, child = 2 * root + 1) {
        if (child + 1 < end && CompareAt(compare, child + 1, child) > 0) ++child;
        if (CompareAt(compare, child, root) <= 0) return;
        SwapElements(root, child);
    }
}

HRESULT DynArray::HeapSort(void* context, DynArrayCompare compare) {
    return Locked(E_FAIL, [&] {
        compareContext_ = context;
        if (!compare) return S_OK;
        for (int root = count_ / 2 - 1; root >= 0; --root) SiftDown(root, count_, compare);
        for (int last = count_ - 1; last > 0; --last) {
            SwapElements(0, last);
            SiftDown(0, last, compare);
        }
        return S_OK;
    });
}

HRESULT DynArray::MergeSorted(const DynArray& source, void* context, DynArrayCompare compare) {
    return Locked(E_FAIL, [&] {
        const std::lock_guard sourceLock(source);
        if (&source == this || source.elementSize_ != elementSize_) return E_FAIL;
        compareContext_ = context;
        for (int i = 0; i < source.count_; ++i) {
            RETURN_IF_FAILED(InsertOne(FindInsertPos(source.ComparedValue(i), 0, kEnd, compare), source.ElementAt(i)));
        }
        return S_OK;
    });
}
