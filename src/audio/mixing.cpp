#include "audio/mixing.h"

#include "audio/convert.h"
#include "audio/sample_layouts.h"

#include <algorithm>

namespace {

using FoldableLayouts = LayoutList<LayoutU8, LayoutS8, LayoutS16, LayoutS24, LayoutS32, LayoutF32, LayoutF64,
                                   LayoutS16Be, LayoutS24Be, LayoutS32Be>;

enum class Fold { kAverage, kSum };

// The samples of one frame.
struct Frame {
    const uint8_t* first;
    size_t stride;
    int32_t channels;

    template <class Total, class Load>
    Total Sum(Load load) const {
        Total sum = 0;
#pragma GCC unroll 4
        for (int32_t channel = 0; channel < channels; ++channel) sum += load(first + channel * stride);
        return sum;
    }
};

Frame FrameAt(const void* buffer, const WAVEFORMATEX& format, size_t index) {
    return {static_cast<const uint8_t*>(buffer) + index * format.nBlockAlign, GetSampleStride(format),
            format.nChannels};
}

template <class Layout, Fold How>
void FoldFrame(void* dst, const Frame& frame) {
    if constexpr (Layout::kCode == SAMPLE_U8 && How == Fold::kAverage) {
        // Averaged with eight bits of fraction, which the shift then rounds down.
        Layout::Store(dst, (frame.Sum<int32_t>(Layout::Load) * 256 / frame.channels) >> 8);
    } else {
        const double sum = frame.Sum<double>(Layout::LoadReal);
        Layout::StoreReal(dst, How == Fold::kAverage ? sum / frame.channels : sum);
    }
}

template <Fold How>
HRESULT FoldToMono(void* dst, const void* src, const WAVEFORMATEX& format, size_t frames) {
    return FoldableLayouts::Run(GetSampleFormat(format), [&]<class Layout>(Layout) {
        for (size_t index = 0; index < frames; ++index) {
            const Frame frame = FrameAt(src, format, index);
            FoldFrame<Layout, How>(static_cast<uint8_t*>(dst) + index * frame.stride, frame);
        }
    });
}

// Walks backwards, so that in place no sample is overwritten before it is read.
void SpreadMono(void* dst, size_t channels, const void* src, SampleFormat code, size_t stride, size_t frames) {
    for (size_t frame = frames; frame-- > 0;)
        for (size_t channel = channels; channel-- > 0;)
            CopySample(code, static_cast<uint8_t*>(dst) + (frame * channels + channel) * stride,
                       static_cast<const uint8_t*>(src) + frame * stride);
}

template <Fold How>
HRESULT Mix(void* dst, uint32_t dstChannels, const void* src, const WAVEFORMATEX& format, int32_t frames) {
    if (format.nChannels == 0) return E_INVALIDARG;
    if (frames <= 0) return S_OK;
    if (dstChannels == format.nChannels) return ConvertSamples(format, dst, format, src, frames, 1.0f);
    if (dstChannels == 1) return FoldToMono<How>(dst, src, format, frames);
    if (dstChannels == 0 || format.nChannels != 1) return E_FAIL;
    SpreadMono(dst, dstChannels, src, GetSampleFormat(format), GetSampleStride(format), frames);
    return S_OK;
}

// Integers are averaged as they are stored, so unsigned ones round down and signed ones toward zero.
template <class Layout>
void StoreAverage(void* dst, const Frame& frame) {
    if constexpr (Layout::kIsFloat) {
        FoldFrame<Layout, Fold::kAverage>(dst, frame);
    } else {
        const int64_t sum = frame.Sum<int64_t>(Layout::Load) + Layout::kOffset * frame.channels;
        Layout::Store(dst, static_cast<int32_t>(sum / frame.channels - Layout::kOffset));
    }
}

struct SideWeights {
    double left;
    double right;
};

// What a speaker of a channel mask gives the two sides; 0 stands for a channel that the mask doesn't name.
// A back centre speaker is a surround one shared by both sides, each at half its power.
SideWeights WeightsOfSpeaker(uint32_t speaker) {
    constexpr double kSide = 0.70710678118654752;
    constexpr uint32_t kFrontLeft = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_LEFT_OF_CENTER;
    constexpr uint32_t kFrontRight = SPEAKER_FRONT_RIGHT | SPEAKER_FRONT_RIGHT_OF_CENTER;
    constexpr uint32_t kLeft = SPEAKER_BACK_LEFT | SPEAKER_SIDE_LEFT | SPEAKER_TOP_FRONT_LEFT | SPEAKER_TOP_BACK_LEFT;
    constexpr uint32_t kRight =
        SPEAKER_BACK_RIGHT | SPEAKER_SIDE_RIGHT | SPEAKER_TOP_FRONT_RIGHT | SPEAKER_TOP_BACK_RIGHT;
    if (speaker & kFrontLeft) return {1, 0};
    if (speaker & kFrontRight) return {0, 1};
    if (speaker == SPEAKER_LOW_FREQUENCY) return {0, 0};
    if (speaker == SPEAKER_BACK_CENTER) return {kSide * kSide, kSide * kSide};
    if (speaker & kLeft) return {kSide, 0};
    if (speaker & kRight) return {0, kSide};
    return {kSide, kSide};
}

// The speakers that a channel count usually stands for, as Windows and ffmpeg read a record without a mask.
// Only where that reading has a low-frequency channel, 5.1, 6.1 and 7.1, is one left out; other counts keep
// every channel and the two sides level.
uint32_t UsualChannelMask(uint32_t channels) {
    constexpr uint32_t kFront = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    constexpr uint32_t kBack = SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
    constexpr uint32_t kSides = SPEAKER_SIDE_LEFT | SPEAKER_SIDE_RIGHT;
    constexpr uint32_t kCentre = SPEAKER_FRONT_CENTER;
    constexpr uint32_t kLow = SPEAKER_LOW_FREQUENCY;
    constexpr uint32_t kMasks[] = {kFront | kCentre,                                        // 3.0
                                   kFront | kBack,                                          // quad
                                   kFront | kCentre | kBack,                                // 5.0
                                   kFront | kCentre | kLow | kBack,                         // 5.1
                                   kFront | kCentre | kLow | SPEAKER_BACK_CENTER | kSides,  // 6.1
                                   kFront | kCentre | kLow | kBack | kSides};               // 7.1
    constexpr uint32_t kFirst = 3;
    if (channels >= kFirst && channels < kFirst + std::size(kMasks)) return kMasks[channels - kFirst];
    // More channels than any usual reading: 7.1's speakers less its low-frequency one, and the rest in the
    // centre.
    return kMasks[std::size(kMasks) - 1] & ~kLow;
}

}  // namespace

uint32_t ChannelMaskOf(const WAVEFORMATEX& format) {
    const WAVEFORMATEXTENSIBLE* extensible = AsExtensible(format);
    return extensible ? extensible->dwChannelMask : 0;
}

HRESULT FoldToStereo(float* dst, const float* src, uint32_t channels, uint32_t channelMask, int32_t frames) {
    if (channels < 3) return E_FAIL;
    if (frames <= 0) return S_OK;
    // Each side is divided by the sum of its weights, so that a fold can't leave full scale. Channels beyond
    // the mask's speakers share the last entry.
    constexpr uint32_t kSpeakerBits = 32;
    SideWeights weights[kSpeakerBits + 1] = {};
    SideWeights totals = {0, 0};
    const uint32_t mask = channelMask != 0 ? channelMask : UsualChannelMask(channels);
    for (uint32_t channel = 0, bit = 0; channel < channels; ++channel) {
        while (bit < kSpeakerBits && !(mask >> bit & 1)) ++bit;
        const SideWeights weight = WeightsOfSpeaker(bit < kSpeakerBits ? uint32_t{1} << bit++ : 0);
        weights[std::min(channel, kSpeakerBits)] = weight;
        totals.left += weight.left;
        totals.right += weight.right;
    }
    for (SideWeights& weight : weights) {
        weight.left = totals.left > 0 ? weight.left / totals.left : 0;
        weight.right = totals.right > 0 ? weight.right / totals.right : 0;
    }
    // Reads a whole frame before writing, so that in place nothing is overwritten before it is read.
    for (int32_t frame = 0; frame < frames; ++frame, src += channels, dst += 2) {
        double left = 0, right = 0;
        for (uint32_t channel = 0; channel < channels; ++channel) {
            const SideWeights& weight = weights[std::min(channel, kSpeakerBits)];
            left += src[channel] * weight.left;
            right += src[channel] * weight.right;
        }
        dst[0] = static_cast<float>(left);
        dst[1] = static_cast<float>(right);
    }
    return S_OK;
}

HRESULT MixChannels(void* dst, uint32_t dstChannels, const void* src, const WAVEFORMATEX& srcFormat, int32_t frames) {
    return Mix<Fold::kAverage>(dst, dstChannels, src, srcFormat, frames);
}

HRESULT MixChannelsViaFloat(void* dst, uint32_t dstChannels, const void* src, const WAVEFORMATEX& srcFormat,
                            int32_t frames) {
    return Mix<Fold::kSum>(dst, dstChannels, src, srcFormat, frames);
}

HRESULT AverageChannels(void* dst, const void* src, const WAVEFORMATEX& format, int32_t frames) {
    if (format.nChannels == 0) return E_INVALIDARG;
    if (frames <= 0) return S_OK;
    if (format.nChannels == 1) return ConvertSamples(format, dst, format, src, frames, 1.0f);

    return CommonLayouts::Run(GetSampleFormat(format), [&]<class Layout>(Layout) {
        auto* out = static_cast<uint8_t*>(dst);
        for (int32_t index = 0; index < frames; ++index, out += format.nBlockAlign) {
            const Frame frame = FrameAt(src, format, index);
            StoreAverage<Layout>(out, frame);
            for (int32_t channel = 1; channel < frame.channels; ++channel)
                std::memmove(out + channel * frame.stride, out, Layout::kBytes);
        }
    });
}
