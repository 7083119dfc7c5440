// The Layer III encoder: 16-bit PCM in, frames out. Settings and the output format are fixed by the first
// call that encodes. Nothing outside this adapter sees LAME.
#pragma once

#include "foundation/bytes.h"

#include <memory>

struct Encoder;

// Takes null too.
void EncoderDestroy(Encoder* encoder);

struct EncoderDeleter {
    void operator()(Encoder* encoder) const { EncoderDestroy(encoder); }
};
using EncoderHandle = std::unique_ptr<Encoder, EncoderDeleter>;

enum EncoderQualityMode { ENCODER_FASTEST, ENCODER_MEDIUM, ENCODER_HIGHEST };

// Two channels are joint stereo unless `dualChannel` or `plainStereo` is set.
struct EncoderKitSettings {
    int32_t reserved0[2] = {};
    int32_t dualChannel = 0;
    int32_t plainStereo = 0;
    int32_t intensityStereo = 0;  // Kept, but LAME has no intensity stereo.
    int32_t midSideStereo = 1;
    int32_t reserved24[2] = {};
    int32_t vbrQuality = 0;  // 0 is a constant bit rate; any other is taken as EncoderVbrQuality says.
    int32_t privateBit = 0;
    int32_t copyrightBit = 0;
    int32_t originalBit = 0;
};
static_assert(offsetof(EncoderKitSettings, vbrQuality) == 32);

struct EncoderFormatEntry {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitrate = 0;
};
using EncoderOutputFormat = EncoderFormatEntry;

struct EncoderFormatList {
    int32_t count = 0;
    EncoderFormatEntry entries[64];

    std::span<const EncoderFormatEntry> Entries() const { return {entries, static_cast<size_t>(count)}; }
};

struct EncoderVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// Of the library that is linked.
EncoderVersion EncoderGetVersion();

inline constexpr int kEncoderFailed = -1;
// Room enough for the output of one call, and for the VBRI frame.
inline constexpr size_t kEncoderOutputBytes = 8192;

// Empty for a rate that MPEG lacks, and for more than two channels.
EncoderHandle EncoderCreate(int sampleRate, int channels, EncoderQualityMode mode);

// The quality that the encoder takes for the one asked: 0 is a constant bit rate, and any other is held to 1
// to 100, as a template from elsewhere may name any number.
int32_t EncoderVbrQuality(int32_t requested);

// The record may be changed and handed back.
EncoderKitSettings* EncoderGetSettings(Encoder& encoder);
bool EncoderApplySettings(Encoder& encoder, const EncoderKitSettings& settings);

// The constant bit rates at the encoder's own rate.
const EncoderFormatList* EncoderListFormats(const Encoder& encoder);
// The bit rate that suits a rate and a channel count when none is given.
int EncoderDefaultBitrate(int sampleRate, int channels);
// The rate itself when it has the bit rate, else the nearest that has it; 0 when none has.
int EncoderNearestRateWithBitrate(int sampleRate, int bitrate);
// The nearest of the rates that the encoder takes.
int EncoderNearestRate(int sampleRate);
// The highest bit rate that the rate offers and that isn't above the one given, else the rate's lowest.
int EncoderNearestBitrate(int sampleRate, int bitrate);
// A rate of 0 is the encoder's own or else the nearest that has the bit rate, a channel count of 0 the
// encoder's own, and a bit rate of 0 the default for the encoder's rate and the channels.
bool EncoderSetOutputFormat(Encoder& encoder, const EncoderOutputFormat& format);

// The frames that the encoder writes for this many samples at its rate: its delay and the padding of its flush
// make one or two more than the samples fill.
int64_t EncoderFrameCount(int sampleRate, int64_t samples);

// Returns the bytes put into `output`, or kEncoderFailed. It may consume less than it is given. Calls
// without input flush, and answer 0 when nothing is left.
int EncoderEncode(Encoder& encoder, ByteSpan pcm, size_t& consumed, MutableByteSpan output);

// The size of the VBRI frame, or 0 for a constant bit rate. The frame is written when it fits: a
// placeholder before the encoding, the finished one after it.
size_t EncoderGetVbrHeader(const Encoder& encoder, MutableByteSpan buffer);
