/*
 * Copies, clears, swaps and spreads single channels without converting their samples. Most
 * operations describe a channel by its first byte and the distance between frames, and let
 * ForEachFrame choose the sample type and run the loop. SilenceChannel works out sizes by itself
 * because it takes more formats, and SpreadChannelStrided picks a kernel by the width of a sample
 * alone. Samples are moved as byte arrays, so integers and floats of one size are treated alike.
 */
#include "audio/channels.h"

#include "audio/convert.h"
#include "audio/sample_layouts.h"

#include <array>

namespace {

// One channel of an interleaved buffer.
template <class Byte>
struct Channel {
    // The stride is in bytes and spans a whole frame, not one sample.
    Byte* operator[](size_t frame) const { return first + frame * stride; }

    Byte* first;
    size_t stride;
};

// For 16-bit stereo with a sample stride of 2, channel 1 starts at byte 2 and steps by 4.
Channel<uint8_t> ChannelOf(void* buffer, const WAVEFORMATEX& format, size_t channel) {
    const size_t sampleStride = GetSampleStride(format);
    return {static_cast<uint8_t*>(buffer) + channel * sampleStride, sampleStride * format.nChannels};
}

Channel<const uint8_t> ChannelOf(const void* buffer, const WAVEFORMATEX& format, size_t channel) {
    // The cast only borrows the arithmetic above. The result is const again, and nothing is
    // written through the pointer.
    const auto [first, stride] = ChannelOf(const_cast<void*>(buffer), format, channel);
    return {first, stride};
}

// Calls `operation` for each frame with its index and a sample of the format, all zero bytes.
template <class Operation>
HRESULT ForEachFrame(const WAVEFORMATEX& format, int32_t frames, Operation operation) {
    // The array tells the operation the sample's type, and ZeroChannel also stores its value. The
    // format is checked even when there are no frames, and a negative count runs no frame.
    return CommonLayouts::Run(GetSampleFormat(format), [&]<class Layout>(Layout) {
#pragma GCC unroll 4
        for (int32_t frame = 0; frame < frames; ++frame) operation(frame, std::array<uint8_t, Layout::kBytes>{});
    });
}

template <class Byte>
HRESULT CopyBetween(Channel<uint8_t> to, Channel<Byte> from, const WAVEFORMATEX& format, int32_t frames) {
    return ForEachFrame(format, frames, [=]<class Sample>(int32_t frame, Sample) {
        StoreLe<Sample>(to[frame], LoadLe<Sample>(from[frame]));
    });
}

// The answer of an operation that has nothing to do for fewer than two channels.
HRESULT NothingToDo(const WAVEFORMATEX& format) { return format.nChannels == 0 ? E_INVALIDARG : S_OK; }

// 0 for a record whose silence isn't known.
size_t GetSilenceBytes(const WAVEFORMATEX& format) {
    const WORD bits = format.wBitsPerSample;
    switch (format.wFormatTag) {
    case WAVE_FORMAT_PCM_UNPACKED:
        // The record may give the value's bits and not the container's.
        if (bits == 24) return LayoutS24In32::kBytes;
        [[fallthrough]];
    case WAVE_FORMAT_PCM:
    case WAVE_FORMAT_PCM_SIGNED:
    case WAVE_FORMAT_PCM_BIG_ENDIAN:
        // 16 bits give 2 bytes. 20 bits, which don't fill whole bytes, and 64, which are too many
        // for an integer here, give 0.
        return bits % 8 == 0 && bits <= 32 ? bits / 8 : 0;
    case WAVE_FORMAT_IEEE_FLOAT:
        return GetSampleFormatBytes(GetSampleFormat(format));
    default:
        return 0;
    }
}

// Widening walks backwards, so that in place no sample is overwritten before it is read.
template <size_t Bytes>
void SpreadSamples(void* dst, const void* src, size_t channel, size_t srcChannels, size_t dstChannels, int32_t frames) {
    using Sample = std::array<uint8_t, Bytes>;
    for (int32_t done = 0; done < frames; ++done) {
        // Take mono to stereo with 3 frames in place: going forwards, frame 0 would fill samples 0
        // and 1 and destroy frame 1, so frame 2 goes first, to samples 4 and 5. With fewer or
        // equally many destination channels the writes never get ahead of the reads, and the walk
        // goes forwards.
        const size_t frame = srcChannels < dstChannels ? frames - 1 - done : done;
        // Taken by value, since in place the fill may cover the sample that it copies.
        const Sample sample = static_cast<const Sample*>(src)[frame * srcChannels + channel];
        std::fill_n(static_cast<Sample*>(dst) + frame * dstChannels, dstChannels, sample);
    }
}

constexpr auto SpreadChannel8Bit = SpreadSamples<1>;
constexpr auto SpreadChannel16Bit = SpreadSamples<2>;
constexpr auto SpreadChannel24Bit = SpreadSamples<3>;
constexpr auto SpreadChannel32Bit = SpreadSamples<4>;
constexpr auto SpreadChannel64Bit = SpreadSamples<8>;

// By the bytes of a sample.
constexpr std::array<decltype(&SpreadSamples<1>), 9> kSpreadKernels = {
    nullptr, SpreadChannel8Bit, SpreadChannel16Bit, SpreadChannel24Bit, SpreadChannel32Bit, nullptr,
    nullptr, nullptr,           SpreadChannel64Bit};

}  // namespace

HRESULT SilenceChannel(const WAVEFORMATEX& format, void* buffer, uint32_t channel, int32_t frames) {
    if (format.nChannels == 0) return E_INVALIDARG;
    if (channel >= format.nChannels) return E_FAIL;
    if (frames <= 0) return S_OK;
    // Mono is passed on whole, so it doesn't depend on the formats that GetSilenceBytes knows.
    if (format.nChannels == 1) return FillSilence(format, buffer, frames);

    const size_t bytes = GetSilenceBytes(format);
    if (bytes == 0) return E_FAIL;
    // Of the sizes handled here, only one-byte samples can be unsigned, and the signed tag takes
    // them back to zero.
    const bool isUnsigned = bytes == 1 && format.wFormatTag != WAVE_FORMAT_PCM_SIGNED;
    // Position and length both come from the same byte count, so a write stays within its own
    // sample.
    const Channel<uint8_t> samples{static_cast<uint8_t*>(buffer) + channel * bytes, format.nChannels * bytes};
    for (int32_t frame = 0; frame < frames; ++frame)
        std::memset(samples[frame], isUnsigned ? kUnsignedSilence : 0, bytes);
    return S_OK;
}

HRESULT ZeroChannel(void* buffer, const WAVEFORMATEX& format, uint32_t channel, int32_t frames) {
    // Mono returns before the sample format is looked at, so it succeeds whatever the format is.
    if (format.nChannels < 2) return NothingToDo(format);
    const auto samples = ChannelOf(buffer, format, channel);
    return ForEachFrame(format, frames,
                        [=]<class Sample>(int32_t frame, Sample zero) { StoreLe<Sample>(samples[frame], zero); });
}

HRESULT CopyChannel(void* buffer, const WAVEFORMATEX& format, uint32_t fromChannel, uint32_t toChannel,
                    int32_t frames) {
    if (format.nChannels < 2) return NothingToDo(format);
    return CopyBetween(ChannelOf(buffer, format, toChannel), ChannelOf(buffer, format, fromChannel), format, frames);
}

HRESULT SwapStereoChannels(void* buffer, const WAVEFORMATEX& format, int32_t frames) {
    // Passing the same buffer twice works because the copy reads both samples of a frame before it
    // overwrites them.
    return SwapStereoChannelsCopy(buffer, buffer, format, frames);
}

HRESULT SwapStereoChannelsCopy(void* dst, const void* src, const WAVEFORMATEX& format, int32_t frames) {
    if (format.nChannels < 2) return NothingToDo(format);
    const std::array to = {ChannelOf(dst, format, 0), ChannelOf(dst, format, 1)};
    const std::array from = {ChannelOf(src, format, 0), ChannelOf(src, format, 1)};
    return ForEachFrame(format, frames, [=]<class Sample>(int32_t frame, Sample) {
        // In place the next store overwrites the left sample, so it is kept here first.
        const auto left = LoadLe<Sample>(from[0][frame]);
        StoreLe<Sample>(to[0][frame], LoadLe<Sample>(from[1][frame]));
        StoreLe<Sample>(to[1][frame], left);
    });
}

HRESULT SpreadChannel(void* dst, const void* src, const WAVEFORMATEX& srcFormat, const WAVEFORMATEX& dstFormat,
                      uint32_t channel, int32_t frames) {
    if (srcFormat.nChannels == 0) return E_INVALIDARG;
    if (dstFormat.nChannels < 2) return NothingToDo(dstFormat);
    // Source frames advance by the record's own nBlockAlign, while destination frames advance by
    // the sample stride times the channels.
    const Channel<const uint8_t> from{ChannelOf(src, srcFormat, channel).first, srcFormat.nBlockAlign};
    const Channel<uint8_t> to = ChannelOf(dst, dstFormat, 0);
    const size_t stride = GetSampleStride(dstFormat);
    return ForEachFrame(srcFormat, frames, [=]<class Sample>(int32_t frame, Sample) {
        const auto sample = LoadLe<Sample>(from[frame]);
        // Steps through one destination frame: with a sample stride of 2 and three channels, the
        // offsets are 0, 2 and 4.
        for (size_t offset = 0; offset < to.stride; offset += stride) StoreLe<Sample>(to[frame] + offset, sample);
    });
}

HRESULT SpreadChannelStrided(void* dst, const WAVEFORMATEX& dstFormat, const void* src, const WAVEFORMATEX& srcFormat,
                             uint32_t channel, int32_t frames) {
    const SampleFormat code = GetSampleFormat(srcFormat);
    // Only the width matters for a copy, so S32 and F32 share the four-byte kernel. A width
    // without a kernel gives null and is refused below, together with formats that differ.
    const auto kernel = kSpreadKernels[GetSampleFormatBytes(code)];
    if (!kernel || code != GetSampleFormat(dstFormat) || srcFormat.nChannels == 0 || dstFormat.nChannels == 0)
        return E_INVALIDARG;
    // A mono destination is written too, unlike in SpreadChannel. The channel index isn't checked
    // against the source.
    kernel(dst, src, channel, srcFormat.nChannels, dstFormat.nChannels, frames);
    return S_OK;
}

HRESULT ExtractChannel(void* monoDst, uint32_t channel, const void* src, const WAVEFORMATEX& srcFormat,
                       int32_t frames) {
    if (srcFormat.nChannels == 0) return E_INVALIDARG;
    // Mono needs no picking apart, so it is converted to its own format at unit gain. The result
    // for an unusual format is therefore that of ConvertSamples, E_NOTIMPL if it has no converter.
    if (srcFormat.nChannels == 1) return ConvertSamples(srcFormat, monoDst, srcFormat, src, frames, 1.0f);
    // The destination's stride is a single sample, which packs the channel without gaps.
    return CopyBetween({static_cast<uint8_t*>(monoDst), GetSampleStride(srcFormat)}, ChannelOf(src, srcFormat, channel),
                       srcFormat, frames);
}
