// The sample layouts that the audio layer works on, and how a format record maps to one. Buffers hold
// interleaved frames, channel 0 first.
#pragma once

#include "sdk/audio_stream.h"
#include "sdk/wave_format_tags.h"

#include <cstdint>

enum SampleFormat : uint32_t {
    SAMPLE_NONE = 0,
    SAMPLE_U8 = 0x10,
    SAMPLE_S16 = 0x11,
    SAMPLE_S24 = 0x12,
    SAMPLE_S32 = 0x13,
    SAMPLE_F32 = 0x20,
    SAMPLE_F64 = 0x21,
    SAMPLE_S24_IN_32 = 0x30,
    SAMPLE_S8 = 0x31,
    SAMPLE_S16_BE = 0x40,
    SAMPLE_S24_BE = 0x41,
    SAMPLE_S32_BE = 0x42,
    // Recognised, but no operation handles them.
    SAMPLE_UNKNOWN_16 = 0x80,
    SAMPLE_UNKNOWN_24 = 0x81,
};

// SAMPLE_NONE for a record that isn't recognised. The cbSize bytes behind an extensible record must be there.
SampleFormat GetSampleFormat(const WAVEFORMATEX& format);
// An extensible PCM or float record whose valid bits don't fit in its word: no reading of it can be right.
bool ClaimsMoreBitsThanItsWord(const WAVEFORMATEX& format);
// The extensible record that a format is, or null when it is another or too short to be one.
const WAVEFORMATEXTENSIBLE* AsExtensible(const WAVEFORMATEX& format);

// These describe a sample's container, and answer 0 for a code that no operation handles.
uint32_t GetSampleFormatBytes(SampleFormat code);
uint32_t GetSampleFormatBits(SampleFormat code);
WORD GetSampleFormatTag(SampleFormat code);

// The integer magnitude that stands for 1.0.
constexpr double GetFullScale(uint32_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 ? static_cast<double>(1u << (bits - 1)) : 1.0;
}

// Compares the tag, the channels, the rate and the bits; the derived fields and any extension don't count.
bool IsSameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b);

// Unsigned 8-bit samples rest in the middle of their range; all others at zero.
inline constexpr uint8_t kUnsignedSilence = 0x80;

// E_FAIL for an unknown tag.
HRESULT FillSilence(const WAVEFORMATEX& format, void* buffer, uint32_t frames);

// Writes nothing for a code that no operation handles.
void CopySample(SampleFormat code, void* dst, const void* src);

// Returns `first`.
uint8_t* SwapBytes(uint8_t* first, uint8_t* second);
