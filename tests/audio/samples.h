// Sample buffers for the audio tests, read and written a byte at a time so that they share nothing with the code under
// test.
#pragma once

#include "audio/sample_format.h"
#include "foundation/bytes.h"
#include "foundation/wave_format.h"

#include <cmath>
#include <vector>

namespace test {

using Samples = std::vector<double>;
using SampleBytes = std::vector<uint8_t>;

// Each code here has a nonzero byte width. Decode advances by that width, so a code of zero bytes
// would keep its loop from ending.
inline constexpr SampleFormat kAllFormats[] = {SAMPLE_U8,     SAMPLE_S8,     SAMPLE_S16,   SAMPLE_S24,
                                               SAMPLE_S32,    SAMPLE_F32,    SAMPLE_F64,   SAMPLE_S24_IN_32,
                                               SAMPLE_S16_BE, SAMPLE_S24_BE, SAMPLE_S32_BE};

inline bool IsFloat(SampleFormat code) { return code == SAMPLE_F32 || code == SAMPLE_F64; }
// Rests on the numbering of the codes: among those passed in, the big-endian ones must start at
// SAMPLE_S16_BE and the others must lie below it.
inline bool IsBigEndian(SampleFormat code) { return code >= SAMPLE_S16_BE; }

inline double FullScaleOf(SampleFormat code) {
    // Integers scale by two to the power of their bits less one, so 16 bits give 32768. Samples of
    // 24 bits in a 32-bit word use 23, because the scale follows the value and not the word.
    return IsFloat(code) ? 1.0 : std::ldexp(1.0, code == SAMPLE_S24_IN_32 ? 23 : GetSampleFormatBits(code) - 1);
}

inline WAVEFORMATEX FormatOf(SampleFormat code, WORD channels) {
    WAVEFORMATEX format;
    // The local record is copied out through the returned pointer before it goes out of scope.
    return *MakeWaveFormat(&format, GetSampleFormatTag(code), 44100, GetSampleFormatBits(code), channels);
}

inline WAVEFORMATEXTENSIBLE StereoRecord(WORD tag, WORD bits, DWORD subFormat = 0, WORD validBits = 0) {
    WAVEFORMATEXTENSIBLE record{};
    MakeWaveFormat(&record.Format, tag, 44100, bits, 2);
    // The extension is 22 bytes: two for the valid bits, four for the channel mask and sixteen for
    // the GUID. For other tags the fields below are still written, but the record does not declare
    // them.
    record.Format.cbSize = tag == WAVE_FORMAT_EXTENSIBLE ? 22 : 0;
    record.Samples.wValidBitsPerSample = validBits;
    // The first GUID field carries the format number and the rest is the same for each record, so
    // a row chooses its subformat with one number.
    record.SubFormat = {subFormat, 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}};
    return record;
}

// Integers are given unscaled and signed, U8 too.
inline SampleBytes Encode(SampleFormat code, const Samples& values) {
    const size_t width = GetSampleFormatBytes(code);
    SampleBytes bytes;
    for (const double value : values) {
        uint8_t word[8];
        if (code == SAMPLE_F32) StoreLe<float>(word, value);
        if (code == SAMPLE_F64) StoreLe<double>(word, value);
        // The value is stored as a 64-bit integer, low byte first, so its first bytes are the
        // two's complement form at any width: -2 in 24 bits is FE FF FF. U8 is shifted by 128,
        // which turns -1 into 0x7F.
        if (!IsFloat(code)) StoreLe<int64_t>(word, value + (code == SAMPLE_U8 ? 128 : 0));
        for (size_t byte = 0; byte < width; ++byte) bytes.push_back(word[IsBigEndian(code) ? width - 1 - byte : byte]);
    }
    return bytes;
}

inline Samples Decode(SampleFormat code, const SampleBytes& bytes) {
    const size_t width = GetSampleFormatBytes(code);
    Samples values;
    // An incomplete sample at the end is left out.
    for (size_t at = 0; at + width <= bytes.size(); at += width) {
        int64_t word = 0;
        // Collects from the most significant byte down, which is the last one in a little-endian
        // sample.
        for (size_t byte = 0; byte < width; ++byte)
            word = word << 8 | bytes[at + (IsBigEndian(code) ? byte : width - 1 - byte)];
        // Shifting up and back down copies the sign bit into the unused top: three bytes leave 40
        // spare bits, and 0xFFFFFE becomes -2.
        const size_t spareBits = 64 - 8 * width;
        values.push_back(code == SAMPLE_F32   ? LoadLe<float>(&word)
                         : code == SAMPLE_F64 ? LoadLe<double>(&word)
                         : code == SAMPLE_U8  ? static_cast<double>(word - 128)
                                              : static_cast<double>(word << spareBits >> spareBits));
    }
    return values;
}

// Repeatable values between -1 and 1.
inline Samples Noise(size_t count) {
    Samples values(count);
    uint32_t state = 1;
    // The state starts at 1 in each call and wraps at 32 bits, so two calls give the same series.
    // Its first value is 1015568748 / 2^31, about 0.473.
    for (double& value : values) value = static_cast<int32_t>(state = state * 1664525 + 1013904223) / 0x1p31;
    return values;
}

// What real values become in the format, before they are encoded.
inline Samples ScaledTo(SampleFormat code, Samples values) {
    const double full = FullScaleOf(code);
    // Integers are cut toward zero and clamped, since the positive side is one step shorter: in
    // S16, 1.0 gives 32767 and -1.0 gives -32768. The results are unscaled, as Encode expects
    // them.
    for (double& value : values)
        value = code == SAMPLE_F32 ? static_cast<float>(value)
                : IsFloat(code)    ? value
                                   : std::clamp(std::trunc(value * full), -full, full - 1);
    return values;
}

}  // namespace test
