// The program's allocation pair, which also serves new and delete, and an owner of blocks from it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

// A zero-filled block of the global heap, or null. It is aligned to eight bytes, less than the compiler
// expects of new, so no object on the heap may hold a vector type.
void* AllocMemory(size_t bytes);
// Takes any locked global block, or null. Returns null on success.
void* FreeMemory(void* block);
// Resizes a block (null: makes one) and zero-fills what is new. On failure null, and the old block stays.
void* ReallocMemory(void* block, size_t oldBytes, size_t newBytes);

// A zero-filled array whose size may come from outside: growing answers false where a standard
// container would throw, and byte counts never wrap.
template <class T>
class GlobalArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GlobalArray() = default;
    GlobalArray(GlobalArray&& other) noexcept { Swap(other); }
    GlobalArray& operator=(GlobalArray&& other) noexcept {
        GlobalArray(std::move(other)).Swap(*this);
        return *this;
    }
    ~GlobalArray() { FreeMemory(data_); }

    // Keeps the elements that stay and zeroes the new ones. Shrinking keeps the memory and can't fail.
    [[nodiscard]] bool Resize(uint64_t count) {
        if (!Reserve(count)) return false;
        if (count > size_)
            std::memset(static_cast<void*>(data_ + size_), 0, static_cast<size_t>(count - size_) * sizeof(T));
        size_ = static_cast<size_t>(count);
        return true;
    }

    // `items` must not lie inside this array.
    [[nodiscard]] bool Append(std::span<const T> items) {
        const uint64_t needed = uint64_t{size_} + items.size();
        if (needed > capacity_ && !Reserve(std::max(needed, uint64_t{capacity_} * 3 / 2)) && !Reserve(needed))
            return false;
        std::copy(items.begin(), items.end(), data_ + size_);
        size_ += items.size();
        return true;
    }

    [[nodiscard]] bool Assign(std::span<const T> items) {
        size_ = 0;
        return Append(items);
    }

    void Truncate(size_t count) { size_ = std::min(size_, count); }
    void Reset() { GlobalArray().Swap(*this); }

    // Named as the standard containers name them, so that the array converts to a std::span.
    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](size_t index) { return data_[index]; }
    const T& operator[](size_t index) const { return data_[index]; }

private:
    bool Reserve(uint64_t count) {
        if (count <= capacity_) return true;
        if (count > PTRDIFF_MAX / sizeof(T)) return false;
        void* grown = ReallocMemory(data_, capacity_ * sizeof(T), static_cast<size_t>(count) * sizeof(T));
        if (!grown) return false;
        data_ = static_cast<T*>(grown);
        capacity_ = static_cast<size_t>(count);
        return true;
    }

    void Swap(GlobalArray& other) {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

using GlobalBlock = GlobalArray<uint8_t>;
