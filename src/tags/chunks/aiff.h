// AIFF and AIFC files: RIFF's big-endian twin, with the sample rate as an 80-bit floating-point number.
#pragma once

#include "sdk/audio_stream.h"
#include "tags/chunks/chunk_file.h"

inline constexpr uint32_t kAiffInstrumentId = AiffId("INST");
inline constexpr uint32_t kAiffMarkersId = AiffId("MARK");

// The start of a "MARK" entry, in our byte order.
struct AiffMarker {
    uint16_t id = 0;
    uint32_t position = 0;
    uint8_t nameLength = 0;
};

struct AiffChunkHeader {
    uint32_t id = 0;
    uint32_t size = 0;
};

// Reverses the bytes of each word and returns the last one's address, or null.
template <std::integral Word>
Word* SwapWordBytes(Word* words, size_t count) {
    std::transform(words, words + count, words, ByteSwapped<Word>);
    return count > 0 ? words + count - 1 : nullptr;
}

template <std::integral Number>
HRESULT AiffRead(HANDLE file, Number& value) {
    RETURN_IF_FAILED(ReadChunkBytes(file, MutableBytesOf(value)));
    value = ByteSwapped(value);
    return S_OK;
}

template <std::integral Number>
HRESULT AiffWrite(HANDLE file, Number value) {
    return WriteChunkBytes(file, BytesOf(ByteSwapped(value)));
}

inline constexpr auto AiffSwap16 = SwapWordBytes<uint16_t>;
inline constexpr auto AiffSwap16Block = SwapWordBytes<uint16_t>;
inline constexpr auto AiffSwap32 = SwapWordBytes<uint32_t>;
inline constexpr auto AiffSwap32Block = SwapWordBytes<uint32_t>;
inline constexpr auto AiffReadU16 = AiffRead<uint16_t>;
inline constexpr auto AiffReadU32 = AiffRead<uint32_t>;
inline constexpr auto AiffWriteU16 = AiffWrite<uint16_t>;
inline constexpr auto AiffWriteU32 = AiffWrite<uint32_t>;
inline constexpr auto AiffSkipBody = AiffFile::SkipBody;
inline constexpr auto AiffWriteFormHeader = AiffFile::WriteFormHeader;
inline constexpr auto AiffFindChunk = AiffFile::FindChunk;

HRESULT AiffReadPair(HANDLE file, uint32_t& first, uint32_t& second);
HRESULT AiffWritePair(HANDLE file, uint32_t first, uint32_t second);

HRESULT AiffReadFormHeader(HANDLE file, AiffChunkHeader& header, uint32_t& type);
// These two search to the file's end, whatever the form's size says.
HRESULT AiffScanForChunk(HANDLE file, uint32_t id, int64_t& size);
HRESULT AiffFindChunkFromStart(HANDLE file, uint32_t id, int64_t& size);

// AIFF, or AIFC without compression. When true, the file is at its first chunk. Outputs may be null.
bool IsPcmAiffFile(HANDLE file, uint32_t* formSize, bool* isAifc);
inline bool IsAiffFile(HANDLE file, uint32_t* formSize) { return IsPcmAiffFile(file, formSize, nullptr); }

// Outputs may be null. The format's cbSize is left as it is.
HRESULT AiffReadFormat(HANDLE file, WAVEFORMATEX* format, uint32_t* frames, int64_t* dataPosition);
HRESULT AiffFindMarker(HANDLE file, AiffMarker& marker, uint16_t id);
HRESULT AiffRemoveChunk(HANDLE file, uint32_t id, int64_t* removed);

// A negative number gives 44100, and one beyond 32 bits the largest rate.
uint32_t ExtendedToSampleRate(uint16_t exponent, const uint16_t (&mantissa)[4]);
void SampleRateToExtended(uint32_t rate, uint16_t& exponent, uint16_t (&mantissa)[4]);
