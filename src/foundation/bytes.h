// Numbers in either byte order, and the one cursor through which outside bytes are parsed.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

using ByteSpan = std::span<const uint8_t>;
using MutableByteSpan = std::span<uint8_t>;

template <class T>
concept PlainRecord = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

// The bytes of one record or array, as they lie in memory.
template <PlainRecord T>
ByteSpan BytesOf(const T& record) {
    return {reinterpret_cast<const uint8_t*>(&record), sizeof(T)};
}
template <PlainRecord T>
MutableByteSpan MutableBytesOf(T& record) {
    return {reinterpret_cast<uint8_t*>(&record), sizeof(T)};
}
inline ByteSpan AsBytes(const void* data, size_t size) { return {static_cast<const uint8_t*>(data), size}; }

template <std::integral T>
constexpr T ByteSwapped(T value) {
    if constexpr (sizeof(T) == 1) return value;
    if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
    if constexpr (sizeof(T) == 4) return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(value)));
}

// Loads and stores at any alignment. The caller knows that the bytes are there.
template <PlainRecord T>
T LoadLe(const void* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
template <std::integral T>
T LoadBe(const void* bytes) {
    return ByteSwapped(LoadLe<T>(bytes));
}
template <PlainRecord T>
void StoreLe(void* bytes, std::type_identity_t<T> value) {
    std::memcpy(bytes, &value, sizeof value);
}
template <std::integral T>
void StoreBe(void* bytes, std::type_identity_t<T> value) {
    StoreLe<T>(bytes, ByteSwapped(value));
}

inline void* SwapBytes16(void* bytes) {
    StoreBe<uint16_t>(bytes, LoadLe<uint16_t>(bytes));
    return bytes;
}

// Whether `text`, without a terminator, stands at `offset`.
inline bool HasTextAt(ByteSpan bytes, size_t offset, std::string_view text) {
    return offset <= bytes.size() && text.size() <= bytes.size() - offset &&
           std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

// A read past the end gives zeros or an empty span and uses up the input, and Ok() is false from then
// on, so a parser can read a whole record and check once.
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    ByteSpan Rest() const { return bytes_.subspan(position_); }

    ByteSpan Take(uint64_t count) {
        if (count > Remaining()) {
            ok_ = false;
            position_ = bytes_.size();
            return {};
        }
        return TakeUpTo(count);
    }

    // Running short is no failure here.
    ByteSpan TakeUpTo(uint64_t count) {
        const ByteSpan taken = Rest().first(static_cast<size_t>(std::min<uint64_t>(count, Remaining())));
        position_ += taken.size();
        return taken;
    }

    bool Skip(uint64_t count) { return Take(count).size() == count; }

    // A little-endian number or record.
    template <PlainRecord T>
    T Read() {
        const ByteSpan taken = Take(sizeof(T));
        return taken.empty() ? T{} : LoadLe<T>(taken.data());
    }

    template <std::integral T>
    T ReadBe() {
        return ByteSwapped(Read<T>());
    }

private:
    ByteSpan bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};
