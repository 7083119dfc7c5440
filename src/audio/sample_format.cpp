/*
 * Translates between wave format records and the sample codes of the audio layer, and fills
 * buffers with silence. One constant table serves both directions: a tag and bit count are
 * searched for their code, and a code is searched for the row that describes it. An extensible
 * record is first reduced to the plain tag that its SubFormat stands for, and then takes the same
 * path as a plain record. Nothing here keeps state, so the functions can be called in any order.
 */
#include "audio/sample_format.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A value-initialized row has 0 bits and SAMPLE_NONE, which is how a failed search by code comes
// to answer 0.
struct FormatRow {
    WORD tag;
    WORD bits;
    SampleFormat code;
};

// The first row of a code is the way that code is written.
constexpr FormatRow kFormats[] = {
    {WAVE_FORMAT_PCM, 8, SAMPLE_U8},
    {WAVE_FORMAT_PCM, 16, SAMPLE_S16},
    {WAVE_FORMAT_PCM, 24, SAMPLE_S24},
    {WAVE_FORMAT_PCM, 32, SAMPLE_S32},
    {WAVE_FORMAT_IEEE_FLOAT, 32, SAMPLE_F32},
    {WAVE_FORMAT_IEEE_FLOAT, 64, SAMPLE_F64},
    {WAVE_FORMAT_PCM_UNPACKED, 32, SAMPLE_S24_IN_32},
    {WAVE_FORMAT_PCM_UNPACKED, 24, SAMPLE_S24_IN_32},
    {WAVE_FORMAT_PCM_SIGNED, 8, SAMPLE_S8},
    {WAVE_FORMAT_PCM_SIGNED, 16, SAMPLE_S16},
    {WAVE_FORMAT_PCM_SIGNED, 24, SAMPLE_S24},
    {WAVE_FORMAT_PCM_SIGNED, 32, SAMPLE_S32},
    {WAVE_FORMAT_PCM_BIG_ENDIAN, 8, SAMPLE_U8},
    {WAVE_FORMAT_PCM_BIG_ENDIAN, 16, SAMPLE_S16_BE},
    {WAVE_FORMAT_PCM_BIG_ENDIAN, 24, SAMPLE_S24_BE},
    {WAVE_FORMAT_PCM_BIG_ENDIAN, 32, SAMPLE_S32_BE},
    {WAVE_FORMAT_PCM_UNKNOWN, 16, SAMPLE_UNKNOWN_16},
    {WAVE_FORMAT_PCM_UNKNOWN, 24, SAMPLE_UNKNOWN_24},
};

// The standard SubFormat GUIDs differ only in their first field, which holds the plain tag: tag 3,
// IEEE float, gives 00000003-0000-0010-8000-00AA00389B71.
constexpr GUID SubFormatOf(WORD tag) { return {tag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}; }

// The plain tag that an extensible record's SubFormat stands for, or WAVE_FORMAT_UNKNOWN.
WORD GetSubFormatTag(const WAVEFORMATEX& format) {
    const WAVEFORMATEXTENSIBLE* extensible = AsExtensible(format);
    if (!extensible) return WAVE_FORMAT_UNKNOWN;
    // Only these two tags are tried, so a GUID built from another tag of the table still counts as
    // unknown.
    for (const WORD tag : {WAVE_FORMAT_PCM, WAVE_FORMAT_IEEE_FLOAT})
        if (extensible->SubFormat == SubFormatOf(tag)) return tag;
    return WAVE_FORMAT_UNKNOWN;
}

// Both values must match a row: PCM with 12 bits finds nothing and gives SAMPLE_NONE.
SampleFormat FindCode(WORD tag, WORD bits) {
    for (const FormatRow& row : kFormats)
        if (row.tag == tag && row.bits == bits) return row.code;
    return SAMPLE_NONE;
}

// Several rows share a code and the first one wins, so their order matters. SAMPLE_S24_IN_32 has a
// 32-bit row before its 24-bit one and so reports 32 bits, or 4 bytes; swapped, the rows would
// make it 3.
FormatRow Describe(SampleFormat code) {
    for (const FormatRow& row : kFormats)
        if (row.code == code && row.tag != WAVE_FORMAT_PCM_UNKNOWN) return row;
    return {};
}

}  // namespace

SampleFormat GetSampleFormat(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_EXTENSIBLE) return FindCode(format.wFormatTag, format.wBitsPerSample);
    // An extensible record keeps its valid bits at the top of the word and leaves the low ones zero, so any
    // number of them that the word holds reads exactly as the word. Our own right-justified words have a tag
    // of their own.
    if (ClaimsMoreBitsThanItsWord(format)) return SAMPLE_NONE;
    return FindCode(GetSubFormatTag(format), format.wBitsPerSample);
}

bool ClaimsMoreBitsThanItsWord(const WAVEFORMATEX& format) {
    const WAVEFORMATEXTENSIBLE* extensible = AsExtensible(format);
    // 24 valid bits in a 16-bit word are flagged, 24 in a 32-bit word are not. A SubFormat that
    // isn't recognised is never flagged.
    return extensible && GetSubFormatTag(format) != WAVE_FORMAT_UNKNOWN &&
           extensible->Samples.wValidBitsPerSample > format.wBitsPerSample;
}

const WAVEFORMATEXTENSIBLE* AsExtensible(const WAVEFORMATEX& format) {
    // cbSize counts the bytes behind the WAVEFORMATEX, so an extensible record needs at least 22
    // of them.
    if (format.wFormatTag != WAVE_FORMAT_EXTENSIBLE || format.cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof format)
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(&format);
}

uint32_t GetSampleFormatBytes(SampleFormat code) { return GetSampleFormatBits(code) / 8; }

uint32_t GetSampleFormatBits(SampleFormat code) { return Describe(code).bits; }

WORD GetSampleFormatTag(SampleFormat code) { return Describe(code).tag; }

bool IsSameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec && a.wFormatTag == b.wFormatTag &&
           a.wBitsPerSample == b.wBitsPerSample;
}

HRESULT FillSilence(const WAVEFORMATEX& format, void* buffer, uint32_t frames) {
    const size_t bytes = size_t{frames} * format.nBlockAlign;
    // An empty fill succeeds before the tag is looked at, and never touches the buffer.
    if (bytes == 0) return S_OK;

    const bool extensible = format.wFormatTag == WAVE_FORMAT_EXTENSIBLE;
    switch (extensible ? GetSubFormatTag(format) : format.wFormatTag) {
    case WAVE_FORMAT_PCM:
    case WAVE_FORMAT_PCM_BIG_ENDIAN:
        // Under these tags only 8-bit samples are unsigned. The wider ones are silent as zero
        // bytes, whatever their byte order.
        std::memset(buffer, format.wBitsPerSample == 8 ? kUnsignedSilence : 0, bytes);
        return S_OK;
    case WAVE_FORMAT_IEEE_FLOAT:
    case WAVE_FORMAT_PCM_UNPACKED:
    case WAVE_FORMAT_PCM_SIGNED:
        std::memset(buffer, 0, bytes);
        return S_OK;
    default:
        return extensible ? S_OK : E_FAIL;
    }
}

// The source and the destination may overlap, since memmove is used.
void CopySample(SampleFormat code, void* dst, const void* src) { std::memmove(dst, src, GetSampleFormatBytes(code)); }

uint8_t* SwapBytes(uint8_t* first, uint8_t* second) {
    std::swap(*first, *second);
    return first;
}
