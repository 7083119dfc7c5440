// What an MP3 stream tells about its file, so that it can be saved again with the same settings.
#pragma once

#include "sdk/iid.h"

// How a file's length was worked out: counted frame by frame, or else (0) taken from its header frame.
// No length is estimated any more, so the two estimate bits stay clear; their names stay for hosts that
// test them.
enum Mp3LengthMode : uint32_t {
    MP3_LENGTH_EXACT = 0x1,
    MP3_LENGTH_ESTIMATE_WITH_BYTES = 0x4,
    MP3_LENGTH_ESTIMATE = 0x8,
};

#pragma pack(push, 2)
struct Mp3FileInfo {
    int32_t version = 0;  // 1: MPEG-1; 2: MPEG-2 or 2.5.
    int32_t layer = 0;
    int32_t bitrate = 0;  // Bits per second; the average for a variable bit rate.
    int32_t reserved12[3] = {};
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    uint32_t lengthLow = 0;
    int32_t reserved40[9] = {};
    wchar_t title[255] = {};
    wchar_t artist[255] = {};
    wchar_t copyright[255] = {};
    wchar_t comment[1024] = {};
    uint32_t lengthHigh = 0;
    uint8_t genre = 0;
    uint8_t isVbr = 0;
    uint8_t reserved3660[6] = {};
    uint32_t lengthMode = 0;

    int64_t Length() const { return static_cast<int64_t>(uint64_t{lengthHigh} << 32 | lengthLow); }
    void SetLength(int64_t samples) {
        lengthLow = static_cast<uint32_t>(samples);
        lengthHigh = static_cast<uint32_t>(samples >> 32);
    }
};

struct Mp3CodecData {
    uint32_t size = 0;
    char tag[4] = {};  // "MP3"
    Mp3FileInfo info;
    uint8_t reserved[8] = {};
};
#pragma pack(pop)
static_assert(sizeof(Mp3FileInfo) == 3670);
static_assert(offsetof(Mp3FileInfo, title) == 76);
static_assert(offsetof(Mp3FileInfo, lengthHigh) == 3654);
static_assert(offsetof(Mp3FileInfo, lengthMode) == 3666);
static_assert(sizeof(Mp3CodecData) == 3686);

struct ICodecData : IUnknown {
    // The block stays the stream's own.
    STDMETHOD(GetCodecData)(void** data, uint32_t* size) = 0;
};
SDK_DECLARE_IID(ICodecData, 0xCB3C619D, 0x7760, 0x4376, 0x83, 0xF2, 0xBE, 0x0D, 0x7B, 0xF5, 0xC8, 0x42)
