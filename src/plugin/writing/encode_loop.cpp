#include "plugin/writing/encode_loop.h"

#include "audio/convert.h"
#include "audio/mixing.h"
#include "audio/resampler.h"
#include "foundation/exception_guard.h"
#include "foundation/file.h"
#include "foundation/status.h"
#include "foundation/wave_format.h"

namespace {

// Frames times channels.
constexpr uint32_t kBlockValues = 1152;
constexpr int kProgressRange = 100;

class EncodeLoop {
public:
    EncodeLoop(EncoderSourceAdapter& source, EncoderProgressAdapter* progress, HANDLE file, Encoder& encoder)
        : source_(source), progress_(progress), file_(file), encoder_(encoder) {}

    HRESULT SetUp(int channels, uint32_t sampleRate);
    HRESULT Run();

private:
    HRESULT EncodeBlock(uint32_t frames);
    HRESULT MixDown(uint32_t frames);
    HRESULT EncodeResampled(const float* samples, uint32_t frames);
    HRESULT DrainResampler();
    HRESULT EncodeFloats(const float* samples, uint32_t frames);
    HRESULT Feed(ByteSpan pcm);
    HRESULT Flush();
    HRESULT CallEncoder(ByteSpan& pcm, int& written);
    int Percent() const;

    EncoderSourceAdapter& source_;
    EncoderProgressAdapter* progress_;
    HANDLE file_;
    Encoder& encoder_;

    const WAVEFORMATEX* sourceFormat_ = nullptr;
    WAVEFORMATEX floatFormat_ = {};  // With the source's channels.
    WAVEFORMATEX mixedFormat_ = {};  // With the output's.
    WAVEFORMATEX pcmFormat_ = {};
    bool converts_ = false;
    UniqueResampler resampler_;
    uint32_t blockFrames_ = 0;
    int64_t length_ = 0;
    int64_t framesDone_ = 0;

    GlobalBlock pcm_;  // The source's block, and then the 16-bit samples made of it.
    GlobalArray<float> floats_;
    GlobalArray<float> resampled_;
    GlobalBlock output_;
};

HRESULT EncodeLoop::SetUp(int channels, uint32_t sampleRate) {
    sourceFormat_ = source_.GetFormat();
    if (!sourceFormat_ || sourceFormat_->nChannels == 0) return E_UNEXPECTED;
    const WORD sourceChannels = sourceFormat_->nChannels;
    const DWORD sourceRate = sourceFormat_->nSamplesPerSec;
    // A source that tells only its duration still has its progress shown.
    length_ = source_.ExpectedLength();
    MakeWaveFormat(&floatFormat_, WAVE_FORMAT_IEEE_FLOAT, sourceRate, 32, sourceChannels);
    MakeWaveFormat(&mixedFormat_, WAVE_FORMAT_IEEE_FLOAT, sourceRate, 32, channels);
    MakeWaveFormat(&pcmFormat_, WAVE_FORMAT_PCM, sourceRate, 16, channels);

    const bool resamples = sampleRate != sourceRate;
    converts_ = resamples || channels != sourceChannels || GetSampleFormat(*sourceFormat_) != SAMPLE_S16;
    // A block holds at least one frame, which a source of many channels makes longer than the others.
    const size_t sourceValues = std::max<size_t>(kBlockValues, sourceChannels);
    const size_t valueBytes = std::max<size_t>(sourceFormat_->nBlockAlign / sourceChannels, sizeof(int16_t));
    if (!pcm_.Resize(sourceValues * valueBytes) || !output_.Resize(kEncoderOutputBytes) ||
        !floats_.Resize(converts_ ? sourceValues : 0) || !resampled_.Resize(resamples ? kBlockValues : 0))
        return E_OUTOFMEMORY;
    if (progress_ && !progress_->Begin(L"MP3 Encoding..", kProgressRange)) return E_FAIL;

    const uint64_t blockValues = uint64_t{kBlockValues} * std::min<uint32_t>(sourceRate, sampleRate) / sampleRate;
    blockFrames_ = std::max<uint32_t>(blockValues / sourceChannels, 1);
    if (!resamples) return S_OK;
    return CreateResampler(resampler_, SAMPLE_F32, channels, static_cast<double>(sampleRate) / sourceRate,
                           RESAMPLE_LINEAR | RESAMPLE_FILTER_ORDER8);
}

HRESULT EncodeLoop::Run() {
    ResetFpu();
    const MutableByteSpan block(pcm_.data(), blockFrames_ * sourceFormat_->nBlockAlign);
    HRESULT answer = S_OK;
    while (answer != S_FALSE) {
        size_t bytes = 0;
        answer = source_.Read(block, &bytes);
        RETURN_IF_FAILED(answer);
        if (bytes == 0) {
            // Only the end, or a source that can't tell its length, hands over nothing and calls that a success. A
            // source that stops short of the length that it states would leave a cut file behind a success.
            if (answer == S_OK && framesDone_ < source_.GetLength()) return E_STREAM_READ;
            break;
        }
        const uint32_t frames = bytes / sourceFormat_->nBlockAlign;
        framesDone_ += frames;
        RETURN_IF_FAILED(EncodeBlock(frames));
    }
    if (resampler_) RETURN_IF_FAILED(DrainResampler());
    RETURN_IF_FAILED(Flush());
    return answer;
}

HRESULT EncodeLoop::EncodeBlock(uint32_t frames) {
    if (!converts_) return Feed({pcm_.data(), frames * pcmFormat_.nBlockAlign});
    RETURN_IF_FAILED(ConvertSamples(floatFormat_, floats_.data(), *sourceFormat_, pcm_.data(), frames, 1.0f));
    RETURN_IF_FAILED(MixDown(frames));
    return resampler_ ? EncodeResampled(floats_.data(), frames) : EncodeFloats(floats_.data(), frames);
}

// The encoder takes at most two channels: more are folded into stereo first, and that, for a mono file, into
// one channel as stereo is.
HRESULT EncodeLoop::MixDown(uint32_t frames) {
    WAVEFORMATEX format = floatFormat_;
    if (format.nChannels > 2) {
        RETURN_IF_FAILED(FoldToStereo(floats_.data(), floats_.data(), format.nChannels, source_.ChannelMask(), frames));
        MakeWaveFormat(&format, WAVE_FORMAT_IEEE_FLOAT, format.nSamplesPerSec, 32, 2);
    }
    if (mixedFormat_.nChannels == format.nChannels) return S_OK;
    return MixChannels(floats_.data(), mixedFormat_.nChannels, floats_.data(), format, frames);
}

// Frames that the resampler leaves are offered again from the block. Reading them again would send the
// source backwards all the time, which is slow for a source that decodes. S_FALSE: nothing came out.
HRESULT EncodeLoop::EncodeResampled(const float* samples, uint32_t frames) {
    const uint32_t capacity = kBlockValues / mixedFormat_.nChannels;
    uint32_t produced = 0;
    do {
        uint32_t consumed = 0;
        RETURN_IF_FAILED(RunResampler(*resampler_, resampled_.data(), capacity, &produced, samples, frames, &consumed));
        if (frames > 0 && produced == 0 && consumed == 0) return E_CODEC_CONVERT;
        RETURN_IF_FAILED(EncodeFloats(resampled_.data(), produced));
        samples += consumed * mixedFormat_.nChannels;
        frames -= consumed;
    } while (frames > 0);
    return produced > 0 ? S_OK : S_FALSE;
}

// Brings out the frames that lie after the source's last one.
HRESULT EncodeLoop::DrainResampler() {
    HRESULT status = S_OK;
    while (status == S_OK) status = EncodeResampled(floats_.data(), 0);
    return status;
}

HRESULT EncodeLoop::EncodeFloats(const float* samples, uint32_t frames) {
    RETURN_IF_FAILED(ConvertSamples(pcmFormat_, pcm_.data(), mixedFormat_, samples, frames, 1.0f));
    return Feed({pcm_.data(), frames * pcmFormat_.nBlockAlign});
}

// An empty block never reaches the encoder, which would take it for the end.
HRESULT EncodeLoop::Feed(ByteSpan pcm) {
    while (!pcm.empty()) {
        int written = 0;
        RETURN_IF_FAILED(CallEncoder(pcm, written));
        if (progress_ && !progress_->Step(Percent())) return E_CANCELLED;
    }
    return S_OK;
}

HRESULT EncodeLoop::Flush() {
    ByteSpan nothing;
    int written = 0;
    do {
        RETURN_IF_FAILED(CallEncoder(nothing, written));
    } while (written > 0);
    return S_OK;
}

// Takes what the encoder consumed off the front of `pcm`, and writes what it put out.
HRESULT EncodeLoop::CallEncoder(ByteSpan& pcm, int& written) {
    size_t consumed = 0;
    if (!RunGuarded([&] { written = EncoderEncode(encoder_, pcm, consumed, output_); })) {
        ResetFpu();
        return E_CODEC_FAILED;
    }
    if (written == kEncoderFailed) return E_CODEC_FAILED;
    pcm = pcm.subspan(consumed);
    return WriteAll(file_, AsBytes(output_.data(), written)) ? S_OK : E_FILE_WRITE;
}

// A source may not know its length, or deliver more than it said.
int EncodeLoop::Percent() const {
    return length_ > 0 ? static_cast<int>(std::min(framesDone_, length_) * kProgressRange / length_) : 0;
}

}  // namespace

HRESULT EncodePcmToFile(EncoderSourceAdapter& source, EncoderProgressAdapter* progress, HANDLE file, int channels,
                        uint32_t sampleRate, Encoder& encoder) {
    EncodeLoop loop(source, progress, file, encoder);
    RETURN_IF_FAILED(loop.SetUp(channels, sampleRate));
    return loop.Run();
}
