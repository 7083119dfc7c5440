// A cascade of second-order sections over the first two channels of an interleaved signal. It keeps its state from
// block to block. One thread at a time.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

enum FilterType : int32_t { FILTER_LOWPASS, FILTER_HIGHPASS, FILTER_BANDSTOP, FILTER_BANDPASS };

// The Chebyshev filter has 0.5 dB of ripple. A single section is a notch or a resonator.
enum FilterKind : int32_t { FILTER_BUTTERWORTH, FILTER_CHEBYSHEV, FILTER_BESSEL, FILTER_SINGLE_SECTION };

inline constexpr uint32_t kFilterNoSimd = 1;
inline constexpr int32_t kMaxFilterSections = 15;
inline constexpr int32_t kFilterChannels = 2;

// w = in + f1 w1 + f2 w2; out = b0 w + b1 w1 + b2 w2, where w1 and w2 are the channel's last two values of w.
struct IirSection {
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double f1 = 0.0;
    double f2 = 0.0;
    double w1[kFilterChannels] = {};
    double w2[kFilterChannels] = {};
};

using IirSections = std::array<IirSection, kMaxFilterSections>;

class IirFilter {
public:
    // Room for the owner's own values, which is reset and saved with the filter.
    using ChannelArea = std::array<double, 95>;

    // `cutoff` is the corner or the band's centre as a fraction of the sample rate, above 0 and at most 0.5.
    // `bandwidth` is in octaves, or the quality factor of a single section. With a gain the filtered signal is added to
    // the input, which makes a shelf, a peak or a dip. Orders go from 1 to 15, a Bessel filter's to 10.
    HRESULT Design(FilterType type, FilterKind kind, uint32_t order, double cutoff, double bandwidth, double gainDb,
                   int32_t channels, uint32_t flags);

    // `mask` has a bit for each channel to filter, and 0 means both. Other channels are neither read nor written.
    // `dst` may be `src`.
    void ProcessFloat(float* dst, const float* src, uint32_t frames, uint32_t mask);
    void ProcessDouble(double* dst, const double* src, uint32_t frames, uint32_t mask);

    void ClearChannels(uint32_t mask);
    void Clear() { ClearChannels(kBothChannels); }

    IirFilter& Assign(const IirFilter& source) { return *this = source; }
    // Makes this a copy of the sections and state of `source`, or empty for null.
    void SaveState(const IirFilter* source);
    // Takes over the saved state section by section and keeps the coefficients, so a signal survives a new design.
    void RestoreState(const IirFilter& saved);

    int32_t GetChannelCount() const { return channels_; }
    uint32_t GetActiveMask() const { return activeMask_; }
    int32_t GetSectionCount() const { return sectionCount_; }
    double GetGain() const { return gain_; }
    double GetDryMix() const { return dryMix_; }
    // Null for an index out of range.
    const IirSection* GetSection(int32_t index) const;
    ChannelArea* GetChannelArea(int32_t channel);

private:
    static constexpr uint32_t kBothChannels = 3;

    std::span<IirSection> Cascade() { return std::span(sections_).first(sectionCount_); }
    bool Selects(uint32_t mask, int32_t channel) const { return channel < channels_ && (mask & (1u << channel)); }
    void Reset();
    template <class Sample>
    void Process(Sample* dst, const Sample* src, uint32_t frames, uint32_t mask);
    template <class Lanes, class Sample>
    void ProcessLanes(Sample* dst, const Sample* src, uint32_t frames, int32_t firstChannel);

    int32_t channels_ = 0;
    uint32_t activeMask_ = 0;  // The channels whose state is current.
    std::array<ChannelArea, kFilterChannels> channelArea_ = {};
    int32_t sectionCount_ = 0;
    IirSections sections_ = {};
    double gain_ = 0.0;
    double dryMix_ = 0.0;
    bool sse2_ = false;
};
