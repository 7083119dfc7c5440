#include "plugin/codec/encoder.h"

#include "plugin/mpeg/vbri_writer.h"
#include "sdk/handles.h"

#include <lame.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr int kSampleRates[] = {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
constexpr int kLameQualities[] = {7, 5, 2};
constexpr int kHighestBitrateIndex = 14;
// LAME stops at 64 kbit/s for the three lowest sample rates.
constexpr int kHighestMpeg25BitrateIndex = 8;
constexpr int kBestVbrQuality = 100;
constexpr float kWorstLameVbrQuality = 9.999f;

// LAME's own delay, which its flush pads to whole frames, and the least padding that it gives the last sample.
constexpr int kLameDelay = 576;
constexpr int kLeastLamePadding = 576;
// A sample leaves a decoder this much later than it entered: LAME's delay, and 529 in the decoder's filter bank.
constexpr int kCodecDelay = kLameDelay + 529;

constexpr size_t kMaxFramesPerCall = 1152;
// What a call or the flush can put out, even when LAME raises the rate sixfold.
constexpr size_t kStreamBufferBytes = 32768;

EncoderFormatList FormatsAt(int sampleRate, int inputChannels) {
    EncoderFormatList list;
    for (int channels = inputChannels; channels >= 1; --channels) {
        for (int index = 1; index <= kHighestBitrateIndex; ++index) {
            const MpegFrameHeader header = MakeLayer3Header(sampleRate, index, MPEG_MODE_STEREO);
            if (header.version == MPEG_VERSION_2_5 && index > kHighestMpeg25BitrateIndex) break;
            list.entries[list.count++] = {sampleRate, channels, FrameBitrate(header)};
        }
    }
    return list;
}

bool HasBitrate(int sampleRate, int bitrate) {
    const EncoderFormatList list = FormatsAt(sampleRate, 1);
    return std::ranges::count(list.Entries(), bitrate, &EncoderFormatEntry::bitrate) > 0;
}

FrameMarks MarksOf(const EncoderKitSettings& settings) {
    return {settings.privateBit != 0, settings.copyrightBit != 0, settings.originalBit != 0};
}

// A plug-in has no business with its host's standard error.
void IgnoreMessage(const char*, va_list) {}

}  // namespace

struct Encoder {
    int sampleRate = 0;
    int channels = 0;
    EncoderQualityMode mode = ENCODER_FASTEST;
    EncoderFormatList formats;
    EncoderKitSettings offeredSettings;
    EncoderKitSettings settings;
    EncoderOutputFormat output;
    std::unique_ptr<VbriWriter> vbri;

    UniqueResource<lame_t, lame_close> lame;
    bool insideLame = false;
    bool flushed = false;

    // LAME's output ends anywhere in a frame. Only whole frames, the first `readyBytes`, are handed on.
    uint8_t stream[kStreamBufferBytes];
    size_t streamBytes = 0;
    size_t readyBytes = 0;
    uint64_t framedBytes = 0;

    bool IsJointStereo() const { return output.channels == 2 && !settings.dualChannel && !settings.plainStereo; }
    MPEG_mode LameMode() const;
    bool StartLame();
    int RunLame(ByteSpan pcm, size_t& consumed);
    bool CollectFrames();
    int HandOn(MutableByteSpan destination);
};

// LAME's joint stereo always uses mid/side, so without it the channels are coded apart and only the
// headers say joint stereo.
MPEG_mode Encoder::LameMode() const {
    if (output.channels == 1) return MONO;
    if (settings.dualChannel) return DUAL_CHANNEL;
    return IsJointStereo() && settings.midSideStereo ? JOINT_STEREO : STEREO;
}

bool Encoder::StartLame() {
    lame.Reset(lame_init());
    const lame_t flags = lame.Get();
    if (!flags) return false;
    lame_set_errorf(flags, IgnoreMessage);
    lame_set_debugf(flags, IgnoreMessage);
    lame_set_msgf(flags, IgnoreMessage);
    lame_set_bWriteVbrTag(flags, 0);
    lame_set_write_id3tag_automatic(flags, 0);

    lame_set_in_samplerate(flags, sampleRate);
    lame_set_num_channels(flags, channels);
    lame_set_mode(flags, LameMode());
    lame_set_quality(flags, kLameQualities[mode]);
    lame_set_extension(flags, settings.privateBit != 0);
    lame_set_copyright(flags, settings.copyrightBit != 0);
    lame_set_original(flags, settings.originalBit != 0);
    // Left alone, LAME lowers the sample rate along with the bit rate.
    lame_set_out_samplerate(flags, vbri ? sampleRate : output.sampleRate);
    if (vbri) {
        lame_set_VBR(flags, vbr_default);
        lame_set_VBR_quality(flags,
                             kWorstLameVbrQuality * (kBestVbrQuality - settings.vbrQuality) / (kBestVbrQuality - 1));
    } else {
        lame_set_brate(flags, output.bitrate / 1000);
    }
    if (lame_init_params(flags) < 0) lame.Reset();
    return static_cast<bool>(lame);
}

// Returns the bytes added to the stream; negative on failure.
int Encoder::RunLame(ByteSpan pcm, size_t& consumed) {
    const bool isFirstCall = !lame;
    if (isFirstCall && !StartLame()) return kEncoderFailed;
    uint8_t* room = stream + streamBytes;
    const int roomBytes = sizeof stream - streamBytes;
    // Of no samples at all LAME makes a single frame, which players don't take for an MP3 file.
    constexpr short kSilence = 0;
    if (isFirstCall && pcm.empty()) lame_encode_buffer(lame.Get(), &kSilence, &kSilence, 1, room, roomBytes);
    if (pcm.empty()) return std::exchange(flushed, true) ? 0 : lame_encode_flush(lame.Get(), room, roomBytes);

    const size_t frameBytes = channels * sizeof(short);
    const int frames = std::min(pcm.size() / frameBytes, kMaxFramesPerCall);
    consumed = frames * frameBytes;
    // LAME only reads the samples, whatever its prototype says.
    auto* samples = reinterpret_cast<short*>(const_cast<uint8_t*>(pcm.data()));
    if (channels == 1) return lame_encode_buffer(lame.Get(), samples, samples, frames, room, roomBytes);
    return lame_encode_buffer_interleaved(lame.Get(), samples, frames, room, roomBytes);
}

bool Encoder::CollectFrames() {
    while (streamBytes - readyBytes >= kFrameHeaderBytes) {
        const MutableByteSpan rest(stream + readyBytes, stream + streamBytes);
        MpegFrameHeader header;
        if (!ParseFrameHeader(rest, header)) return false;
        if (static_cast<size_t>(header.length) > rest.size()) break;
        if (IsJointStereo()) {
            header.mode = MPEG_MODE_JOINT_STEREO;
            StoreFrameHeader(rest.data(), header);
        }
        if (vbri) VbriAddFrame(*vbri, framedBytes, header.length);
        framedBytes += header.length;
        readyBytes += header.length;
    }
    return true;
}

int Encoder::HandOn(MutableByteSpan destination) {
    const size_t count = std::min(readyBytes, destination.size());
    std::copy_n(stream, count, destination.data());
    std::memmove(stream, stream + count, streamBytes - count);
    streamBytes -= count;
    readyBytes -= count;
    return count;
}

int EncoderNearestRateWithBitrate(int sampleRate, int bitrate) {
    int nearest = 0;
    for (const int rate : kSampleRates) {
        const bool nearer = nearest == 0 || std::abs(rate - sampleRate) < std::abs(nearest - sampleRate);
        if (nearer && HasBitrate(rate, bitrate)) nearest = rate;
    }
    return nearest;
}

int EncoderNearestRate(int sampleRate) {
    return *std::ranges::min_element(kSampleRates, {}, [&](int rate) { return std::abs(int64_t{rate} - sampleRate); });
}

int EncoderNearestBitrate(int sampleRate, int bitrate) {
    int nearest = 0;
    int lowest = 0;
    for (const EncoderFormatEntry& entry : FormatsAt(sampleRate, 1).Entries()) {
        if (entry.bitrate <= bitrate) nearest = std::max(nearest, entry.bitrate);
        if (lowest == 0 || entry.bitrate < lowest) lowest = entry.bitrate;
    }
    return nearest != 0 ? nearest : lowest;
}

int EncoderDefaultBitrate(int sampleRate, int channels) {
    return channels * (sampleRate >= 32000 ? 64000 : sampleRate >= 16000 ? 32000 : 16000);
}

// Only LAME's version text has the third number, and only when that isn't 0.
EncoderVersion EncoderGetVersion() {
    EncoderVersion version;
    std::sscanf(get_lame_version(), "%d.%d.%d", &version.major, &version.minor, &version.patch);
    return version;
}

EncoderHandle EncoderCreate(int sampleRate, int channels, EncoderQualityMode mode) {
    if (std::ranges::count(kSampleRates, sampleRate) == 0 || channels < 1 || channels > 2) return nullptr;
    EncoderHandle encoder(new (std::nothrow) Encoder);
    if (!encoder) return nullptr;
    encoder->sampleRate = sampleRate;
    encoder->channels = channels;
    encoder->mode = mode;
    encoder->formats = FormatsAt(sampleRate, channels);
    encoder->output = {sampleRate, channels, EncoderDefaultBitrate(sampleRate, channels)};
    return encoder;
}

void EncoderDestroy(Encoder* encoder) {
    // A call that never came back ended in a fault. LAME's pointers can't be trusted then, and losing its
    // memory is better than damaging the host's heap.
    if (encoder && encoder->insideLame) encoder->lame.Detach();
    delete encoder;
}

int32_t EncoderVbrQuality(int32_t requested) { return requested == 0 ? 0 : std::clamp(requested, 1, kBestVbrQuality); }

int64_t EncoderFrameCount(int sampleRate, int64_t samples) {
    const int64_t frameSamples = Layer3SamplesPerFrame(sampleRate);
    // An empty source is given a sample of silence. The flush pads the delayed samples to a whole frame, and by
    // one frame more where that would leave less than its least padding.
    const int64_t delayed = kLameDelay + std::max<int64_t>(samples, 1);
    int64_t padding = frameSamples - delayed % frameSamples;
    if (padding < kLeastLamePadding) padding += frameSamples;
    return (delayed + padding) / frameSamples;
}

EncoderKitSettings* EncoderGetSettings(Encoder& encoder) {
    encoder.offeredSettings = encoder.settings;
    return &encoder.offeredSettings;
}

bool EncoderApplySettings(Encoder& encoder, const EncoderKitSettings& settings) {
    if (encoder.lame) return false;
    encoder.settings = settings;
    VbriDelete(encoder.vbri);
    if (settings.vbrQuality == 0) return true;

    encoder.settings.vbrQuality = EncoderVbrQuality(settings.vbrQuality);
    encoder.vbri = CreateVbriWriter(kChooseBitrateIndex, encoder.sampleRate, encoder.channels);
    if (!encoder.vbri) return false;
    VbriSetDelayAndQuality(*encoder.vbri, kCodecDelay, encoder.settings.vbrQuality);
    return true;
}

const EncoderFormatList* EncoderListFormats(const Encoder& encoder) { return &encoder.formats; }

bool EncoderSetOutputFormat(Encoder& encoder, const EncoderOutputFormat& format) {
    if (encoder.lame || format.channels < 0 || format.channels > encoder.channels) return false;
    const int channels = format.channels != 0 ? format.channels : encoder.channels;
    const int bitrate = format.bitrate != 0 ? format.bitrate : EncoderDefaultBitrate(encoder.sampleRate, channels);
    const int sampleRate = EncoderNearestRateWithBitrate(encoder.sampleRate, bitrate);
    if (sampleRate == 0 || (format.sampleRate != 0 && format.sampleRate != sampleRate)) return false;
    encoder.output = {sampleRate, channels, bitrate};
    return true;
}

int EncoderEncode(Encoder& encoder, ByteSpan pcm, size_t& consumed, MutableByteSpan output) {
    consumed = 0;
    if (encoder.insideLame) return kEncoderFailed;
    if (encoder.readyBytes == 0) {
        encoder.insideLame = true;
        const int added = encoder.RunLame(pcm, consumed);
        encoder.insideLame = false;
        if (added < 0) return kEncoderFailed;
        encoder.streamBytes += added;
        if (!encoder.CollectFrames()) return kEncoderFailed;
    }
    return encoder.HandOn(output);
}

size_t EncoderGetVbrHeader(const Encoder& encoder, MutableByteSpan buffer) {
    if (!encoder.vbri) return 0;
    const size_t size = VbriFrameSize(*encoder.vbri);
    if (size <= buffer.size()) VbriWriteFrame(*encoder.vbri, buffer.data(), MarksOf(encoder.settings));
    return size;
}
