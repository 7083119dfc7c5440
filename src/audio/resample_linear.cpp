#include "audio/resample_cursor.h"
#include "audio/resample_kernels.h"
#include "audio/sample_layouts.h"

namespace {

// Samples are interpolated as they are stored, so unsigned ones round down and signed ones toward zero.
template <class Layout>
double LoadStored(const void* samples, size_t index) {
    return LoadLe<typename Layout::Stored>(SampleAt<Layout>(samples, index));
}

template <class Layout>
void StoreBetween(void* samples, size_t index, double from, double to, double fraction) {
    using Stored = typename Layout::Stored;
    StoreLe<Stored>(SampleAt<Layout>(samples, index), static_cast<Stored>(from + (to - from) * fraction));
}

// The history may stem from before a change of format, and then lie outside an integer's range.
template <class Layout>
double HistoryAsStored(double real) {
    typename Layout::Stored sample;
    Layout::StoreReal(&sample, real);
    return sample;
}

// The frames that the last output drew on. The kernel may keep back the last of them, for the next output.
template <class Cursor>
int64_t CountFramesTouched(const Cursor& cursor, const RateRatio& ratio) {
    // Just past the history an inexact up-sampler leaves the block alone. A down-sampler mustn't: it has filtered it.
    if (cursor.frame < 0) return ratio.IsExact() || ratio.value < 1.0;
    return cursor.frame + (cursor.IsOnFrame() ? 1 : 2);
}

template <class Layout, size_t Channels, class Cursor>
void Interpolate(Resampler& resampler, Cursor cursor, void* out, uint32_t outFrames, uint32_t& produced, const void* in,
                 uint32_t inFrames, uint32_t& consumed) {
    size_t made = 0;
    int64_t touched = 0;
    for (; made < outFrames && cursor.frame < 0; ++made, cursor.Advance()) {
        for (size_t channel = 0; channel < Channels; ++channel) {
            const double next = inFrames > 0 ? LoadStored<Layout>(in, channel) : Layout::kOffset;
            StoreBetween<Layout>(out, made * Channels + channel, HistoryAsStored<Layout>(resampler.history[channel][0]),
                                 next, cursor.Fraction());
        }
        touched = CountFramesTouched(cursor, resampler.ratio);
    }
    for (; made < outFrames; ++made, cursor.Advance()) {
        touched = CountFramesTouched(cursor, resampler.ratio);
        if (touched > inFrames) break;
        const size_t first = static_cast<size_t>(cursor.frame) * Channels;
        if (cursor.IsOnFrame()) {
            std::memcpy(SampleAt<Layout>(out, made * Channels), SampleAt<Layout>(in, first), Channels * Layout::kBytes);
            continue;
        }
        const double fraction = cursor.Fraction();
        for (size_t channel = 0; channel < Channels; ++channel)
            StoreBetween<Layout>(out, made * Channels + channel, LoadStored<Layout>(in, first + channel),
                                 LoadStored<Layout>(in, first + Channels + channel), fraction);
    }

    // The history holds one frame, so the next output may lie at most that far behind the next block.
    produced = made;
    consumed = static_cast<uint32_t>(std::min({touched, cursor.frame + 1, int64_t{inFrames}}));
    cursor.frame -= consumed;
    resampler.position = cursor;
    if (consumed == 0) return;
    for (size_t channel = 0; channel < Channels; ++channel)
        resampler.history[channel][0] = Layout::LoadReal(SampleAt<Layout>(in, (consumed - 1) * Channels + channel));
}

template <class Layout>
HRESULT ResampleLinear(Resampler& resampler, void* out, uint32_t outFrames, uint32_t& produced, const void* in,
                       uint32_t inFrames, uint32_t& consumed) {
    produced = consumed = 0;
    WithCursor(resampler.position, resampler.ratio, [&](auto cursor) {
        if (resampler.channels == 1)
            Interpolate<Layout, 1>(resampler, cursor, out, outFrames, produced, in, inFrames, consumed);
        if (resampler.channels == 2)
            Interpolate<Layout, 2>(resampler, cursor, out, outFrames, produced, in, inFrames, consumed);
    });
    return S_OK;
}

}  // namespace

ResampleKernel* const ResampleLinearU8 = ResampleLinear<LayoutU8>;
ResampleKernel* const ResampleLinearS16 = ResampleLinear<LayoutS16>;
ResampleKernel* const ResampleLinearS32 = ResampleLinear<LayoutS32>;
ResampleKernel* const ResampleLinearF32 = ResampleLinear<LayoutF32>;
ResampleKernel* const ResampleLinearF64 = ResampleLinear<LayoutF64>;
