// The four bytes that begin every MPEG audio frame, and what follows from them.
#pragma once

#include "foundation/bytes.h"

enum MpegVersion : uint16_t { MPEG_VERSION_2_5, MPEG_VERSION_RESERVED, MPEG_VERSION_2, MPEG_VERSION_1 };
enum MpegLayer : uint16_t { MPEG_LAYER_RESERVED, MPEG_LAYER_3, MPEG_LAYER_2, MPEG_LAYER_1 };
enum MpegChannelMode : uint16_t { MPEG_MODE_STEREO, MPEG_MODE_JOINT_STEREO, MPEG_MODE_DUAL, MPEG_MODE_MONO };

inline constexpr int kFrameHeaderBytes = 4;
inline constexpr int kFrameCrcBytes = 2;
// Layer II at 384 kbit/s and 32000 Hz, padded.
inline constexpr int kMaxFrameBytes = 1729;
inline constexpr int kGranuleSamples = 576;

struct MpegFrameHeader {
    uint16_t sync : 11 = 0;
    uint16_t version : 2 = 0;
    uint16_t layer : 2 = 0;
    uint16_t protection : 1 = 0;  // 0: a CRC follows.

    uint16_t bitrateIndex : 4 = 0;
    uint16_t rateIndex : 2 = 0;
    uint16_t padding : 1 = 0;
    uint16_t privateBit : 1 = 0;
    uint16_t mode : 2 = 0;
    uint16_t modeExtension : 2 = 0;
    uint16_t copyright : 1 = 0;
    uint16_t original : 1 = 0;
    uint16_t emphasis : 2 = 0;

    int32_t samples = 0;
    int32_t length = 0;
};
static_assert(sizeof(MpegFrameHeader) == 12);

// Fills the bit fields from four bytes, whatever they are.
void UnpackFrameHeader(MpegFrameHeader& header, const uint8_t* bytes);
// Unpacks the header at the front of `bytes` and, when it is valid, works out samples and length.
bool ParseFrameHeader(ByteSpan bytes, MpegFrameHeader& header);
// The way back: the four bytes of the bit fields. The sync bits are always set.
void StoreFrameHeader(uint8_t* bytes, const MpegFrameHeader& header);
// An unpadded Layer III header without a CRC, with samples and length. Invalid for a rate that MPEG lacks.
MpegFrameHeader MakeLayer3Header(int sampleRate, int bitrateIndex, MpegChannelMode mode);

// Free format counts as invalid.
bool IsValidFrameHeader(const MpegFrameHeader& header);
// In bits per second; 0 for free format and -1 for reserved values.
int FrameBitrate(const MpegFrameHeader& header);
// -1 for reserved values.
int FrameSampleRate(const MpegFrameHeader& header);
int FrameChannelCount(const MpegFrameHeader& header);
int FramePaddingSize(const MpegFrameHeader& header);
// The same layer, rate and number of channels.
bool HaveSameFormat(const MpegFrameHeader& a, const MpegFrameHeader& b);

constexpr int Layer3SamplesPerFrame(int sampleRate) { return (sampleRate < 32000 ? 1 : 2) * kGranuleSamples; }
int Layer3SideInfoSize(const MpegFrameHeader& header);
// Where a frame's share of the main data begins: after header, CRC and side information.
int Layer3MainDataOffset(const MpegFrameHeader& header);
inline int Layer3MainDataSize(const MpegFrameHeader& header) { return header.length - Layer3MainDataOffset(header); }
// How far before its own share a frame's main data may begin.
int Layer3ReservoirSize(const MpegFrameHeader& header);

// The test for a file's first header, on the header's bit fields as two words. It refuses MPEG-2.5,
// whose shorter sync pattern too many other files begin with.
void PackHeaderWords(uint16_t (&words)[2], const uint8_t* bytes);
bool IsLayer3Header(const uint16_t (&words)[2]);

// Up to 25 bits, most significant first. Bits beyond the bytes read as zeros.
uint32_t ReadBits(ByteSpan bytes, int count, size_t& bitPosition);
inline uint32_t ReadBitsAt(ByteSpan bytes, int count, size_t& bitPosition) {
    return ReadBits(bytes, count, bitPosition);
}
inline uint32_t ReadBigEndian32(const uint8_t* bytes) { return LoadBe<uint32_t>(bytes); }
