// Creating and reconfiguring a resampler.
#include "audio/filter_design.h"
#include "audio/rate_fraction.h"
#include "audio/resample_cursor.h"
#include "audio/resample_kernels.h"
#include "foundation/status.h"

namespace {

// The larger term of a fraction that isn't found among the standard rates. A stream whose ratio
// changes as it runs gets the much smaller limit below, so ratios such as 23/24 are then stepped
// inexactly unless two standard rates match them.
constexpr int32_t kMaxTermAtCreation = 0x100000;
constexpr int32_t kMaxTermAtReconfiguration = 22;
// Near 1 neighbouring doubles lie about 1e-16 apart, so there only a fraction whose quotient is
// the very same double passes.
constexpr double kExactError = 1e-20;
// The smallest ratio that two rates can have; it keeps a step within 32 bits.
constexpr double kMinRatio = 1.0 / INT32_MAX;
// The anti-alias filter's corner, as a share of the lower rate's Nyquist frequency.
constexpr double kPassedShare = 0.95;

// The first test also turns away NaN and infinity.
bool IsUsableRatio(double ratio) { return std::isfinite(ratio) && ratio >= kMinRatio; }

// The numerator is the output rate, and a cursor moves den / num input frames per output. From
// 44100 to 48000 the ratio is about 1.088 and a step is 44100/48000 = 0.91875 frames, kept as
// phase 44100 of 48000.
RateRatio RatioOfRates(int32_t inRate, int32_t outRate) {
    return {static_cast<double>(outRate) / inRate, outRate, inRate};
}

RateRatio ExactIfPossible(double ratio, int32_t maxTerm) {
    int32_t num = 0;
    int32_t den = 0;
    double error = 0.0;
    const bool exact = FindRateFraction(ratio, maxTerm, true, num, den, error) && std::abs(error) < kExactError;
    // The fraction is output over input, so its denominator goes in as the input rate.
    return exact ? RatioOfRates(den, num) : RateRatio{ratio};
}

// The position is counted in units that depend on the ratio.
void SetRatio(Resampler& resampler, const RateRatio& ratio) {
    OutputPosition& position = resampler.position;
    // The phase counts parts of 1/num, so it stays valid while num is the same, even if den
    // changes.
    if (ratio.num != resampler.ratio.num) {
        // An inexact fraction close to its top rounds to 1.0 as a double. Scaled up, that would no
        // longer fit in 64 bits.
        constexpr double kJustBelowOne = 1.0 - 0x1p-53;
        const double fraction = std::min(
            kJustBelowOne, WithCursor(position, resampler.ratio, [](auto cursor) { return cursor.Fraction(); }));
        position.fraction = static_cast<uint64_t>(fraction * kFractionUnits);
        // Rounds to the nearest phase but stays below num, as ExactCursor requires. With num =
        // 160, a fraction of 0.75 becomes 120, and 0.999 would round to 160 and is held at 159.
        position.phase = ratio.IsExact() ? std::min<int32_t>(std::lround(fraction * ratio.num), ratio.num - 1) : 0;
    }
    resampler.ratio = ratio;
}

// The ring holds two channels at most, so methods that use it refuse other counts. The linear
// method accepts any count that isn't negative.
HRESULT SetMethodAndChannels(Resampler& resampler, ResamplerFlags method, int32_t channels) {
    const bool hasRing = method == RESAMPLE_CUBIC || method == RESAMPLE_SINC;
    if (channels < 0 || (hasRing && channels != 1 && channels != 2)) return E_INVALIDARG;
    resampler.method = method;
    resampler.channels = channels;
    // The table is built when sinc is first chosen and kept when the method changes, so a later
    // return to sinc doesn't allocate.
    return method == RESAMPLE_SINC && resampler.sincTable.empty() ? BuildSincTable(resampler) : S_OK;
}

// The floating format that holds every value of this one.
SampleFormat GetFloatFormat(SampleFormat format) {
    // A float has 24 significant bits, enough for 24-bit samples but not for 32-bit ones.
    return format == SAMPLE_S32 || format == SAMPLE_S32_BE || format == SAMPLE_F64 ? SAMPLE_F64 : SAMPLE_F32;
}

// Only the linear kernel works on integers, and the filter doesn't.
HRESULT SetFormat(Resampler& resampler, SampleFormat format) {
    // The method and the filter bits must be set before this, since they decide the kernel's
    // format.
    if (GetSampleFormatBytes(format) == 0) return E_INVALIDARG;
    const bool needsFloat = resampler.method != RESAMPLE_LINEAR || resampler.filterBits != 0;
    resampler.format = format;
    resampler.kernelFormat = needsFloat ? GetFloatFormat(format) : format;
    resampler.toWork = FindSampleConverter(resampler.kernelFormat, format);
    resampler.fromWork = FindSampleConverter(format, resampler.kernelFormat);
    return resampler.toWork && resampler.fromWork ? S_OK : E_NOTIMPL;
}

// Applies to reconfiguration only; Create has no such check. SAMPLE_NONE has to pass, as it asks
// to keep the format.
bool CanReconfigureTo(SampleFormat format) {
    const WORD tag = GetSampleFormatTag(format);
    return tag != WAVE_FORMAT_PCM_SIGNED && tag != WAVE_FORMAT_PCM_BIG_ENDIAN;
}

// The bits are compared as a whole, so two filter flags together match no case and mean no filter.
uint32_t GetFilterOrder(ResamplerFlags filterBits) {
    switch (filterBits) {
    case RESAMPLE_FILTER_ORDER4:
        return 4;
    case RESAMPLE_FILTER_ORDER8:
        return 8;
    case RESAMPLE_FILTER_ORDER11:
        return 11;
    default:
        return 0;
    }
}

// The filter runs at the higher of the two rates.
void SetUpResamplerFilter(Resampler& resampler) {
    const uint32_t order = GetFilterOrder(resampler.filterBits);
    if (order == 0) return resampler.filter.reset();

    const double ratio = resampler.ratio.value;
    // Taken relative to the higher rate, where the filter runs. Ratios of 0.5 and 2 both give 0.95
    // * 0.5 = 0.475 of kNyquist.
    const double cutoff = kPassedShare * (ratio < 1.0 ? ratio * kNyquist : kNyquist / ratio);
    // Emplacing discards the previous filter together with its state, which is why RedesignFilter
    // saves it first.
    resampler.filter.emplace().Design(FILTER_LOWPASS, FILTER_BUTTERWORTH, order, cutoff, 1.0, 0.0, resampler.channels,
                                      resampler.noSimd ? kFilterNoSimd : 0);
}

// Carries the state over to the new design, so that the stream goes on without a fresh start. The
// ratio, channels and filter bits must already be the new ones. Without an old filter there is
// only null to save.
void RedesignFilter(Resampler& resampler) {
    IirFilter saved;
    saved.SaveState(resampler.filter ? &*resampler.filter : nullptr);
    SetUpResamplerFilter(resampler);
    if (resampler.filter) resampler.filter->RestoreState(saved);
}

void ResetStream(Resampler& resampler) {
    std::memset(resampler.history, 0, sizeof resampler.history);
    std::memset(resampler.sincRing, 0, sizeof resampler.sincRing);
    if (resampler.filter) resampler.filter->Clear();
    resampler.position = {};
    resampler.totalIn = resampler.totalOut = 0;
    // The kernels with a ring take this as the order to reset ringIndex, pending and flushLeft,
    // which aren't touched here. The linear kernel ignores it and relies on the cleared history
    // and position.
    resampler.firstBlock = true;
}

// The ratio and flags are stored first because the later steps read them. The result reaches `out`
// only at the end, so an early return frees the half-built resampler and leaves `out` empty.
HRESULT Create(UniqueResampler& out, SampleFormat format, int32_t channels, const RateRatio& ratio,
               ResamplerFlags flags) {
    UniqueResampler resampler(new (std::nothrow) Resampler);
    if (!resampler) return E_OUTOFMEMORY;
    resampler->ratio = ratio;
    resampler->filterBits = flags & RESAMPLE_FILTER_MASK;
    resampler->noSimd = flags & RESAMPLE_NO_SIMD;
    RETURN_IF_FAILED(SetMethodAndChannels(*resampler, flags & RESAMPLE_METHOD_MASK, channels));
    RETURN_IF_FAILED(SetFormat(*resampler, format));
    SetUpResamplerFilter(*resampler);
    out = std::move(resampler);
    return S_OK;
}

HRESULT Reconfigure(Resampler& resampler, SampleFormat format, int32_t channels, const RateRatio& ratio,
                    ResamplerFlags flags, bool reset) {
    if (!CanReconfigureTo(format)) return E_INVALIDARG;
    if (channels == 0) channels = resampler.channels;
    // Flags are kept or replaced as one value: passing only a method also drops the filter and the
    // SIMD option.
    if (flags == 0) flags = resampler.method | resampler.filterBits | (resampler.noSimd ? RESAMPLE_NO_SIMD : 0);
    const ResamplerFlags filterBits = flags & RESAMPLE_FILTER_MASK;
    // Must be worked out before the setters below overwrite the old values. The format doesn't
    // count, since one filter processes floats and doubles alike.
    const bool filterChanges =
        ratio.value != resampler.ratio.value || channels != resampler.channels || filterBits != resampler.filterBits;

    RETURN_IF_FAILED(SetMethodAndChannels(resampler, flags & RESAMPLE_METHOD_MASK, channels));
    // Converts the position with the old ratio, so nothing may store the new one earlier.
    SetRatio(resampler, ratio);
    resampler.filterBits = filterBits;
    if (filterChanges) RedesignFilter(resampler);
    // Comes after the method and filter bits, on which the kernel's format depends.
    if (format != SAMPLE_NONE) RETURN_IF_FAILED(SetFormat(resampler, format));
    resampler.noSimd = flags & RESAMPLE_NO_SIMD;
    // Last, so that it also clears the state that RedesignFilter carried over.
    if (reset) ResetStream(resampler);
    return S_OK;
}

// A failure may come after some settings have changed, so the resampler isn't left half
// reconfigured but destroyed.
HRESULT DestroyOnFailure(UniqueResampler& resampler, HRESULT status) {
    if (FAILED(status)) resampler.reset();
    return status;
}

}  // namespace

HRESULT CreateResampler(UniqueResampler& out, SampleFormat format, int32_t channels, double ratio,
                        ResamplerFlags flags) {
    // Done before any check, so that a refused argument also leaves `out` empty.
    out.reset();
    if (!IsUsableRatio(ratio)) return E_INVALIDARG;
    return Create(out, format, channels, ExactIfPossible(ratio, kMaxTermAtCreation), flags);
}

HRESULT CreateResamplerForRates(UniqueResampler& out, SampleFormat format, int32_t channels, int32_t inRate,
                                int32_t outRate, ResamplerFlags flags) {
    out.reset();
    // Also keeps RatioOfRates from dividing by zero.
    if (inRate <= 0 || outRate <= 0) return E_INVALIDARG;
    return Create(out, format, channels, RatioOfRates(inRate, outRate), flags);
}

HRESULT ReconfigureResampler(UniqueResampler& resampler, SampleFormat format, int32_t channels, double ratio,
                             ResamplerFlags flags, bool reset) {
    // Zero or a negative ratio keeps the current one. So does an equal ratio, which preserves an
    // exact fraction from creation whose terms exceed the lower limit used here. NaN and
    // infinities go on to be refused.
    const bool keepsRatio = std::isfinite(ratio) && (ratio <= 0.0 || ratio == resampler->ratio.value);
    if (!keepsRatio && !IsUsableRatio(ratio)) return DestroyOnFailure(resampler, E_INVALIDARG);
    const RateRatio newRatio = keepsRatio ? resampler->ratio : ExactIfPossible(ratio, kMaxTermAtReconfiguration);
    return DestroyOnFailure(resampler, Reconfigure(*resampler, format, channels, newRatio, flags, reset));
}

HRESULT ReconfigureResamplerForRates(UniqueResampler& resampler, SampleFormat format, int32_t channels, int32_t inRate,
                                     int32_t outRate, ResamplerFlags flags, bool reset) {
    // An inexact ratio has no rates to keep.
    if (inRate == 0) inRate = resampler->ratio.den;
    // Each rate is kept on its own. With 44100 to 48000 set, an output rate of 96000 and an input
    // rate of 0 give 44100 to 96000.
    if (outRate == 0) outRate = resampler->ratio.num;
    // Refuses negative rates, and a rate that is still 0 because the ratio had none to offer.
    if (inRate <= 0 || outRate <= 0) return DestroyOnFailure(resampler, E_INVALIDARG);
    return DestroyOnFailure(resampler,
                            Reconfigure(*resampler, format, channels, RatioOfRates(inRate, outRate), flags, reset));
}

void DestroyResampler(Resampler* resampler) { delete resampler; }
