// What each sample format looks like in memory, as traits for the templates of this layer. Samples may lie at any
// alignment. A "real" value has a full scale of 1.0.
#pragma once

#include "audio/sample_format.h"
#include "foundation/bytes.h"

#include <bit>

// Three bytes have no integer type of their own.
struct Packed24 {
    uint8_t bytes[3];
};

template <SampleFormat Code, class StoredType, int Bits, std::endian Order = std::endian::little>
struct IntegerLayout {
    using Stored = StoredType;
    static constexpr SampleFormat kCode = Code;
    static constexpr size_t kBytes = sizeof(Stored);
    static constexpr int kBits = Bits;
    static constexpr bool kIsFloat = false;
    static constexpr bool kIsBigEndian = Order == std::endian::big;
    static constexpr int32_t kOffset = std::is_unsigned_v<Stored> ? kUnsignedSilence : 0;
    static constexpr double kFullScale = GetFullScale(Bits);
    static constexpr auto kMin = static_cast<int32_t>(-kFullScale);
    static constexpr auto kMax = static_cast<int32_t>(kFullScale - 1);

    // The signed value. In a container wider than its bits it may be out of range.
    static int32_t Load(const void* sample) {
        const auto* bytes = static_cast<const uint8_t*>(sample);
        if constexpr (kBytes == 3 && kIsBigEndian) {
            return LoadBe<int16_t>(bytes) << 8 | bytes[2];
        } else if constexpr (kBytes == 3) {
            return LoadLe<int16_t>(bytes + 1) << 8 | bytes[0];
        } else {
            return (kIsBigEndian ? LoadBe<Stored>(bytes) : LoadLe<Stored>(bytes)) - kOffset;
        }
    }

    static void Store(void* sample, int32_t value) {
        auto* bytes = static_cast<uint8_t*>(sample);
        if constexpr (kBytes == 3 && kIsBigEndian) {
            StoreBe<int16_t>(bytes, static_cast<int16_t>(value >> 8));
            bytes[2] = static_cast<uint8_t>(value);
        } else if constexpr (kBytes == 3) {
            StoreLe<int16_t>(bytes, static_cast<int16_t>(value));
            bytes[2] = static_cast<uint8_t>(value >> 16);
        } else {
            const auto word = static_cast<Stored>(value + kOffset);
            StoreLe<Stored>(bytes, kIsBigEndian ? ByteSwapped(word) : word);
        }
    }

    // Truncates a value that is already scaled to this format. The clamp comes first, since no integer holds every
    // double; it is written so that a NaN gives the lower limit.
    static int32_t Quantize(double scaled) {
        return static_cast<int32_t>(std::min<double>(kMax, std::max<double>(kMin, scaled)));
    }

    static void StoreScaled(void* sample, double scaled) { Store(sample, Quantize(scaled)); }
    static double LoadReal(const void* sample) { return Load(sample) / kFullScale; }
    static void StoreReal(void* sample, double real) { StoreScaled(sample, real * kFullScale); }
};

template <SampleFormat Code, class StoredType>
struct FloatLayout {
    using Stored = StoredType;
    static constexpr SampleFormat kCode = Code;
    static constexpr size_t kBytes = sizeof(Stored);
    static constexpr bool kIsFloat = true;
    static constexpr int32_t kOffset = 0;
    static constexpr double kFullScale = 1.0;

    static Stored Load(const void* sample) { return LoadLe<Stored>(sample); }
    static void StoreScaled(void* sample, double scaled) { StoreLe<Stored>(sample, static_cast<Stored>(scaled)); }
    static double LoadReal(const void* sample) { return Load(sample); }
    static void StoreReal(void* sample, double real) { StoreScaled(sample, real); }
};

using LayoutU8 = IntegerLayout<SAMPLE_U8, uint8_t, 8>;
using LayoutS8 = IntegerLayout<SAMPLE_S8, int8_t, 8>;
using LayoutS16 = IntegerLayout<SAMPLE_S16, int16_t, 16>;
using LayoutS24 = IntegerLayout<SAMPLE_S24, Packed24, 24>;
using LayoutS32 = IntegerLayout<SAMPLE_S32, int32_t, 32>;
using LayoutF32 = FloatLayout<SAMPLE_F32, float>;
using LayoutF64 = FloatLayout<SAMPLE_F64, double>;
using LayoutS24In32 = IntegerLayout<SAMPLE_S24_IN_32, int32_t, 24>;
using LayoutS16Be = IntegerLayout<SAMPLE_S16_BE, int16_t, 16, std::endian::big>;
using LayoutS24Be = IntegerLayout<SAMPLE_S24_BE, Packed24, 24, std::endian::big>;
using LayoutS32Be = IntegerLayout<SAMPLE_S32_BE, int32_t, 32, std::endian::big>;

// The formats that an operation handles.
template <class... Layouts>
struct LayoutList {
    // Calls `operation` with an instance of the code's layout. E_FAIL when the code isn't on the list.
    template <class Operation>
    static HRESULT Run(SampleFormat code, Operation&& operation) {
        return ((code == Layouts::kCode && (operation(Layouts{}), true)) || ...) ? S_OK : E_FAIL;
    }
};

using CommonLayouts = LayoutList<LayoutU8, LayoutS16, LayoutS24, LayoutS32, LayoutF32>;

// The distance between neighbouring samples. The record must have channels.
inline size_t GetSampleStride(const WAVEFORMATEX& format) { return format.nBlockAlign / format.nChannels; }

// The address of the sample with that index.
template <class Layout>
uint8_t* SampleAt(void* buffer, size_t index) {
    return static_cast<uint8_t*>(buffer) + index * Layout::kBytes;
}
template <class Layout>
const uint8_t* SampleAt(const void* buffer, size_t index) {
    return static_cast<const uint8_t*>(buffer) + index * Layout::kBytes;
}
