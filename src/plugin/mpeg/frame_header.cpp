/*
 * Translates between a frame's four header bytes and named bit fields, and derives bit rate,
 * samples and length in bytes from them. Parsing unpacks the fields first, then lets MeasureFrame
 * validate them and fill in samples and length, on which any step to the next frame rests. Headers
 * built from a sample rate go through the same measuring as parsed ones. ReadBits serves fields
 * that don't begin on a byte boundary.
 */
#include "plugin/mpeg/frame_header.h"

namespace {

constexpr uint16_t kSyncBits = 0x7FF;
constexpr int kFreeFormatIndex = 0;
constexpr int kBadBitrateIndex = 15;
constexpr int kBadRateIndex = 3;

// In kbit/s, by MpegLayer and bit-rate index.
constexpr int16_t kMpeg1Bitrates[4][kBadBitrateIndex] = {
    {},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
};
constexpr int16_t kMpeg2Bitrates[4][kBadBitrateIndex] = {
    {},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
};

// By MpegVersion and rate index.
constexpr int kSampleRates[4][4] = {
    {11025, 12000, 8000, -1},
    {-1, -1, -1, -1},
    {22050, 24000, 16000, -1},
    {44100, 48000, 32000, -1},
};

bool MeasureFrame(MpegFrameHeader& header) {
    // Must come before the divisions, since a reserved rate is -1. An invalid header keeps
    // whatever samples and length it had.
    if (!IsValidFrameHeader(header)) return false;
    const int bitrate = FrameBitrate(header);
    const int rate = FrameSampleRate(header);
    if (header.layer == MPEG_LAYER_1) {
        header.samples = 384;
        header.length = 12 * bitrate / rate * 4;
    } else {
        header.samples = Layer3SamplesPerFrame(rate);
        // At 128 kbit/s and 44100 Hz, 1152 / 8 * 128000 / 44100 truncates to 417; padding makes it
        // 418.
        header.length = header.samples / 8 * bitrate / rate;
    }
    header.length += FramePaddingSize(header);
    return true;
}

}  // namespace

void UnpackFrameHeader(MpegFrameHeader& header, const uint8_t* bytes) {
    // FF FB 90 00 gives sync 0x7FF, version 3 (MPEG-1), layer 1 (Layer III), protection 1,
    // bitrateIndex 9 and rateIndex 0, which is 128 kbit/s at 44100 Hz.
    header.sync = bytes[0] << 3 | bytes[1] >> 5;
    header.version = bytes[1] >> 3 & 3;
    header.layer = bytes[1] >> 1 & 3;
    header.protection = bytes[1] & 1;
    header.bitrateIndex = bytes[2] >> 4;
    header.rateIndex = bytes[2] >> 2 & 3;
    header.padding = bytes[2] >> 1 & 1;
    header.privateBit = bytes[2] & 1;
    header.mode = bytes[3] >> 6;
    header.modeExtension = bytes[3] >> 4 & 3;
    header.copyright = bytes[3] >> 3 & 1;
    header.original = bytes[3] >> 2 & 1;
    header.emphasis = bytes[3] & 3;
}

bool ParseFrameHeader(ByteSpan bytes, MpegFrameHeader& header) {
    // A failure here leaves the header untouched, while one in MeasureFrame comes after its bit
    // fields were overwritten.
    if (bytes.size() < kFrameHeaderBytes || bytes[0] != 0xFF) return false;
    UnpackFrameHeader(header, bytes.data());
    return MeasureFrame(header);
}

void StoreFrameHeader(uint8_t* bytes, const MpegFrameHeader& header) {
    bytes[0] = 0xFF;
    bytes[1] = 0xE0 | header.version << 3 | header.layer << 1 | header.protection;
    bytes[2] = header.bitrateIndex << 4 | header.rateIndex << 2 | header.padding << 1 | header.privateBit;
    bytes[3] =
        header.mode << 6 | header.modeExtension << 4 | header.copyright << 3 | header.original << 2 | header.emphasis;
}

MpegFrameHeader MakeLayer3Header(int sampleRate, int bitrateIndex, MpegChannelMode mode) {
    MpegFrameHeader header;
    header.layer = MPEG_LAYER_3;
    header.protection = 1;
    header.bitrateIndex = bitrateIndex;
    header.mode = mode;
    for (const MpegVersion version : {MPEG_VERSION_1, MPEG_VERSION_2, MPEG_VERSION_2_5}) {
        for (int index = 0; index < kBadRateIndex; ++index) {
            if (kSampleRates[version][index] != sampleRate) continue;
            // Set only on a match, so that an unknown rate leaves sync at 0, fails validation and
            // keeps samples and length at 0.
            header.sync = kSyncBits;
            header.version = version;
            header.rateIndex = index;
        }
    }
    MeasureFrame(header);
    return header;
}

bool IsValidFrameHeader(const MpegFrameHeader& header) {
    return header.sync == kSyncBits && header.version != MPEG_VERSION_RESERVED && header.layer != MPEG_LAYER_RESERVED &&
           header.bitrateIndex != kFreeFormatIndex && header.bitrateIndex != kBadBitrateIndex &&
           header.rateIndex != kBadRateIndex;
}

int FrameBitrate(const MpegFrameHeader& header) {
    // The rows hold indexes 0 to 14; index 15 would read past their end.
    if (header.version == MPEG_VERSION_RESERVED || header.bitrateIndex == kBadBitrateIndex) return -1;
    const auto& rows = header.version == MPEG_VERSION_1 ? kMpeg1Bitrates : kMpeg2Bitrates;
    return rows[header.layer][header.bitrateIndex] * 1000;
}

int FrameSampleRate(const MpegFrameHeader& header) { return kSampleRates[header.version][header.rateIndex]; }

int FrameChannelCount(const MpegFrameHeader& header) { return header.mode == MPEG_MODE_MONO ? 1 : 2; }

int FramePaddingSize(const MpegFrameHeader& header) { return header.padding * (header.layer == MPEG_LAYER_1 ? 4 : 1); }

bool HaveSameFormat(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    // The bit rate may differ, as it does in VBR streams, and so may the mode if the channel count
    // agrees: stereo matches joint stereo.
    return a.sync == b.sync && a.version == b.version && a.layer == b.layer && a.rateIndex == b.rateIndex &&
           FrameChannelCount(a) == FrameChannelCount(b);
}

int Layer3SideInfoSize(const MpegFrameHeader& header) {
    const bool mono = header.mode == MPEG_MODE_MONO;
    if (header.version == MPEG_VERSION_1) return mono ? 17 : 32;
    return mono ? 9 : 17;
}

int Layer3MainDataOffset(const MpegFrameHeader& header) {
    return kFrameHeaderBytes + (header.protection ? 0 : kFrameCrcBytes) + Layer3SideInfoSize(header);
}

// The largest value that the side information's back pointer can hold: 9 bits in MPEG-1, 8 bits
// otherwise.
int Layer3ReservoirSize(const MpegFrameHeader& header) { return header.version == MPEG_VERSION_1 ? 511 : 255; }

void PackHeaderWords(uint16_t (&words)[2], const uint8_t* bytes) {
    MpegFrameHeader header;
    UnpackFrameHeader(header, bytes);
    // Copies the bit fields as they lie in the struct, 16 bits to a word, not in the order of the
    // file's bytes. IsLayer3Header copies them back the same way.
    std::memcpy(words, &header, sizeof words);
}

bool IsLayer3Header(const uint16_t (&words)[2]) {
    MpegFrameHeader header;
    std::memcpy(MutableBytesOf(header).data(), words, sizeof words);
    return IsValidFrameHeader(header) && header.layer == MPEG_LAYER_3 && header.version != MPEG_VERSION_2_5;
}

uint32_t ReadBits(ByteSpan bytes, int count, size_t& bitPosition) {
    uint32_t window = 0;
    // Loads four bytes, starting with the one that holds the first bit. Up to 7 bits are then
    // shifted out, which leaves at least 25. For 12 bits at position 20, bytes 2 to 5 are loaded,
    // 4 bits dropped and the top 12 returned.
    for (size_t i = bitPosition / 8; i < bitPosition / 8 + 4; ++i)
        window = window << 8 | (i < bytes.size() ? bytes[i] : 0);
    window <<= bitPosition % 8;
    bitPosition += count;
    // Shifting a 32-bit value by 32 is undefined, so a count of 0 is answered apart.
    return count == 0 ? 0 : window >> (32 - count);
}
