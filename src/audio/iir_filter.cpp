/*
 * Designs a recursive filter as a cascade of second-order sections and runs it over interleaved
 * samples. Design drops the old filter, gets poles and zeros from the design helpers and turns
 * them into sections, a gain and a share of the unfiltered input. Process clears channels whose
 * state is stale, then lets ProcessLanes run two channels side by side or one at a time. The w1
 * and w2 values in the sections link one block to the next, and SaveState with RestoreState
 * carries them across a new design.
 */
#include "audio/iir_filter.h"

#include "audio/filter_design.h"
#include "audio/simd.h"
#include "foundation/status.h"
#include "foundation/sysinfo.h"

namespace {

// A decaying state is cut off here, long before it turns into denormal numbers, which are very slow.
constexpr double kNegligible = 1e-34;

struct OneChannel {
    using Value = double;
    static constexpr int32_t kCount = 1;

    template <class Sample>
    static Value Load(const Sample* at) {
        return *at;
    }
    template <class Sample>
    static void Store(Sample* at, Value value) {
        *at = static_cast<Sample>(value);
    }
    static Value Flush(Value value, double limit) { return std::abs(value) < limit ? 0.0 : value; }
};

struct TwoChannelsSse2 {
    using Value = __m128d;
    static constexpr int32_t kCount = 2;

    static Value Load(const double* at) { return _mm_loadu_pd(at); }
    // Reads exactly two floats, eight bytes, so the last frame of a buffer isn't overrun.
    static Value Load(const float* at) { return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadu_si64(at))); }
    static void Store(double* at, Value value) { _mm_storeu_pd(at, value); }
    static void Store(float* at, Value value) { _mm_storeu_si64(at, _mm_castps_si128(_mm_cvtpd_ps(value))); }
    static Value Flush(Value value, double limit) {
        const Value magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), value);
        const Value limits = _mm_set1_pd(limit);
        // The high words nearly always settle it, and the next sample needn't wait for a branch as for a mask.
        const __m128i above = _mm_cmpgt_epi32(_mm_castpd_si128(magnitude), _mm_castpd_si128(limits));
        // Each bit comes from the compare of a lane's high word, so 0b11 means that both
        // magnitudes are above the limit. Equal high words leave the matter open and go on to the
        // full compare.
        if (_mm_movemask_pd(_mm_castsi128_pd(above)) == 0b11) [[likely]]
            return value;
        return _mm_andnot_pd(_mm_cmplt_pd(magnitude, limits), value);
    }
};

// True of every section of a low-pass of even order, whose output is then a mere sum.
bool HasZerosAtNyquist(const IirSection& section) {
    return section.b0 == 1.0 && section.b1 == 2.0 && section.b2 == 1.0;
}

bool IsBand(FilterType type) { return type == FILTER_BANDPASS || type == FILTER_BANDSTOP; }

HRESULT DesignSingleSection(IirPoleZeroSet& set, FilterType type, double cutoff, double quality) {
    if (type == FILTER_BANDPASS) return DesignResonatorSection(set, cutoff, quality);
    if (type != FILTER_BANDSTOP) return E_INVALIDARG;
    DesignNotchSection(set, cutoff, quality);
    return S_OK;
}

HRESULT DesignFromPrototype(IirPoleZeroSet& set, FilterType type, FilterKind kind, uint32_t order, double low,
                            double high) {
    IirPoleZeroSet analog;
    RETURN_IF_FAILED(DesignPrototype(analog, kind, order));
    TransformPrototype(analog, type, low, high);
    ApplyBilinearTransform(set, analog);
    return S_OK;
}

}  // namespace

void IirFilter::Reset() {
    activeMask_ = 0;
    channelArea_ = {};
    sectionCount_ = 0;
    sections_ = {};
    gain_ = dryMix_ = 0.0;
}

HRESULT IirFilter::Design(FilterType type, FilterKind kind, uint32_t order, double cutoff, double bandwidth,
                          double gainDb, int32_t channels, uint32_t flags) {
    // Written so that NaN fails too. A cutoff out of range leaves the earlier filter as it was,
    // while a failure after Reset leaves no sections and a gain of 0.
    if (!(cutoff > 0.0 && cutoff <= kNyquist)) return E_INVALIDARG;
    Reset();
    if (IsBand(type) && !(bandwidth > 0.0)) return E_INVALIDARG;

    IirPoleZeroSet set;
    double low = cutoff;
    double high = cutoff;
    if (kind == FILTER_SINGLE_SECTION) {
        RETURN_IF_FAILED(DesignSingleSection(set, type, cutoff, bandwidth));
    } else {
        // A dip of finite depth is the input minus a part of the band.
        if (type == FILTER_BANDSTOP && gainDb != 0.0) {
            type = FILTER_BANDPASS;
            gainDb = -gainDb;
        }
        if (IsBand(type)) {
            // Half of the octaves go to each side of the centre: a cutoff of 0.1 and a bandwidth
            // of 2 give a factor of 2, so edges of 0.05 and, before the cap, 0.2.
            const double halfWidth = std::sqrt(std::pow(2.0, bandwidth));
            low = cutoff / halfWidth;
            high = std::min(cutoff * halfWidth, kHighestEdge);
            // The cap can leave nothing of a band whose lower edge is already that high, and a
            // huge bandwidth drives the lower edge to 0.
            if (!(low > 0.0 && low < high)) return E_INVALIDARG;
        }
        RETURN_IF_FAILED(DesignFromPrototype(set, type, kind, order, low, high));
    }

    BuildSections(set, type, low, high, sections_, sectionCount_, gain_);
    if (gainDb != 0.0) {
        // Where the filter passes a signal unchanged, the output is 1 + (g - 1) = g; where it
        // blocks, the input remains. A band-stop of 6 dB arrives here as a band-pass of -6 dB, so
        // the factor is 0.501 - 1 = -0.499 and the centre drops to about half.
        gain_ *= std::pow(10.0, gainDb * 0.05) - 1.0;
        dryMix_ = 1.0;
    }
    channels_ = channels;
    activeMask_ = kBothChannels;
    // The vector path loads two neighbouring samples as one frame, so it needs exactly two
    // channels.
    sse2_ = channels == 2 && !(flags & kFilterNoSimd) && (GetCpuFeatures(CPU_SIMD_MASK) & CPU_SSE2);
    return S_OK;
}

template <class Lanes, class Sample>
void IirFilter::ProcessLanes(Sample* dst, const Sample* src, uint32_t frames, int32_t firstChannel) {
    using Value = typename Lanes::Value;
    const std::span<IirSection> cascade = Cascade();
    // The gain comes before the first section, and a narrow filter's is so small that a loud signal would pass for
    // a decayed one there.
    const double fullScale = std::min(std::abs(gain_), 1.0);
    const double negligible = kNegligible * fullScale;
    const bool sumsOnly = std::ranges::all_of(cascade, HasZerosAtNyquist);
    const bool mixesInput = dryMix_ != 0.0;
    for (size_t frame = 0, at = firstChannel; frame < frames; ++frame, at += channels_) {
        // Kept for the dry mix, which needs the unfiltered sample even when the output overwrites
        // it.
        const Value input = Lanes::Load(src + at);
        Value value = gain_ * input;
        for (IirSection& section : cascade) {
            const Value w1 = Lanes::Load(section.w1 + firstChannel);
            const Value w2 = Lanes::Load(section.w2 + firstChannel);
            const Value w = value + section.f1 * w1 + section.f2 * w2;
            value = sumsOnly ? w + (w1 + w1) + w2 : section.b0 * w + section.b1 * w1 + section.b2 * w2;
            Lanes::Store(section.w2 + firstChannel, w1);
            // Only the stored state is cut off; the output above was made from the full w.
            Lanes::Store(section.w1 + firstChannel, Lanes::Flush(w, negligible));
        }
        Lanes::Store(dst + at, mixesInput ? value + dryMix_ * input : value);
    }
    for (IirSection& section : cascade) {
        for (int32_t channel = firstChannel; channel < firstChannel + Lanes::kCount; ++channel) {
            FlushTinyDouble(section.w1[channel], fullScale);
            FlushTinyDouble(section.w2[channel], fullScale);
        }
    }
}

template <class Sample>
void IirFilter::Process(Sample* dst, const Sample* src, uint32_t frames, uint32_t mask) {
    if (mask == 0) mask = kBothChannels;
    // The state of a channel left out of the last block belongs to older samples. After a mask of
    // 1, a mask of 3 gives 3 & ~1 = 2 and clears the second channel alone. This must come before
    // activeMask_ changes.
    ClearChannels(mask & ~activeMask_);
    activeMask_ = mask;

    // With one channel selected, the vector path would write the other one too.
    if (sse2_ && channels_ == 2 && mask == kBothChannels) return ProcessLanes<TwoChannelsSse2>(dst, src, frames, 0);
    for (int32_t channel = 0; channel < kFilterChannels; ++channel)
        if (Selects(mask, channel)) ProcessLanes<OneChannel>(dst, src, frames, channel);
}

void IirFilter::ProcessFloat(float* dst, const float* src, uint32_t frames, uint32_t mask) {
    Process(dst, src, frames, mask);
}

void IirFilter::ProcessDouble(double* dst, const double* src, uint32_t frames, uint32_t mask) {
    Process(dst, src, frames, mask);
}

void IirFilter::ClearChannels(uint32_t mask) {
    for (int32_t channel = 0; channel < kFilterChannels; ++channel) {
        if (!Selects(mask, channel)) continue;
        for (IirSection& section : Cascade()) section.w1[channel] = section.w2[channel] = 0.0;
    }
}

// gain_, dryMix_ and sse2_ aren't taken over. After a null source the section count is 0, so a
// RestoreState from this object changes nothing.
void IirFilter::SaveState(const IirFilter* source) {
    static constexpr IirFilter kEmpty;
    if (!source) source = &kEmpty;
    channels_ = source->channels_;
    activeMask_ = source->activeMask_;
    channelArea_ = source->channelArea_;
    sectionCount_ = source->sectionCount_;
    sections_ = source->sections_;
}

// Sections past the saved count keep the state they have. When the saved cascade is longer, its
// surplus lands in array slots that Cascade() leaves out.
void IirFilter::RestoreState(const IirFilter& saved) {
    for (int32_t index = 0; index < saved.sectionCount_; ++index) {
        std::ranges::copy(saved.sections_[index].w1, sections_[index].w1);
        std::ranges::copy(saved.sections_[index].w2, sections_[index].w2);
    }
}

const IirSection* IirFilter::GetSection(int32_t index) const {
    return index >= 0 && index < sectionCount_ ? &sections_[index] : nullptr;
}

IirFilter::ChannelArea* IirFilter::GetChannelArea(int32_t channel) {
    return channel >= 0 && channel < kFilterChannels ? &channelArea_[channel] : nullptr;
}
