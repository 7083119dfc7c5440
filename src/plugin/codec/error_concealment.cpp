/*
 * Hides damaged granules by drawing on the good ones before them. Process either stores a granule
 * in its channel's ring of four slots or overwrites it with noise shaped by a mean spectrum. The
 * mean is worked out on the first damaged granule after a stored one and kept until the next is
 * stored, so storing has to invalidate it. Concealed granules are never stored, so a long run of
 * damage keeps its loudness instead of feeding on its own noise.
 */
#include "plugin/codec/error_concealment.h"

#include <cmath>

namespace {

constexpr int32_t kNoiseSeed = 42;
constexpr uint32_t kSignSeed = 1044180;

using BandEdges = uint16_t[kLongBands + 1];

// Each table holds the first line of its 22 bands, then 576 as the end of the last one.
constexpr BandEdges kBands44100 = {0,  4,  8,   12,  16,  20,  24,  30,  36,  44,  52, 62,
                                   74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576};
constexpr BandEdges kBands48000 = {0,  4,  8,   12,  16,  20,  24,  30,  36,  42,  50, 60,
                                   72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576};
constexpr BandEdges kBands32000 = {0,  4,   8,   12,  16,  20,  24,  30,  36,  44,  54, 66,
                                   82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576};
constexpr BandEdges kBands24000 = {0,   6,   12,  18,  24,  30,  36,  44,  54,  66,  80, 96,
                                   114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576};
constexpr BandEdges kBands8000 = {0,   12,  24,  36,  48,  60,  72,  88,  108, 132, 160, 192,
                                  232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576};
constexpr BandEdges kBandsOfOtherRates = {0,   6,   12,  18,  24,  30,  36,  44,  54,  66,  80, 96,
                                          116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576};

const BandEdges& LongBandEdges(const MpegFrameHeader& frame) {
    switch (FrameSampleRate(frame)) {
    case 44100:
        return kBands44100;
    case 48000:
        return kBands48000;
    case 32000:
        return kBands32000;
    case 24000:
        return kBands24000;
    case 8000:
        return kBands8000;
    default:
        return kBandsOfOtherRates;
    }
}

std::span<float> BandOf(GranuleSpectrum spectrum, const BandEdges& edges, int band) {
    return spectrum.subspan(edges[band], edges[band + 1] - edges[band]);
}

// `Sum` sets the precision: every line is widened to it before it is squared.
template <class Sum>
Sum EnergyOf(std::span<const float> lines) {
    Sum sum = 0;
    for (const Sum line : lines) sum += line * line;
    return sum;
}

// Lines of 3 and 4 have an energy of 25; for a target of 100 the gain is 2, which gives 6 and 8.
// All-zero lines stay as they are, since no gain could raise them.
void ScaleToEnergy(std::span<float> lines, float energy) {
    const double present = EnergyOf<double>(lines);
    if (present == 0) return;
    const double gain = std::sqrt(energy / present);
    for (float& line : lines) line = static_cast<float>(line * gain);
}

}  // namespace

void ErrorConcealment::Reset() {
    for (History& history : channels_) history = {};
    noise_.initialised = false;
    seed_ = kNoiseSeed;
    signs_ = kSignSeed;
}

void ErrorConcealment::Process(bool conceal, const MpegFrameHeader& frame, FrameSideInfo& sideInfo,
                               GranuleSpectrum spectrum, int granule, int channel) {
    if (conceal)
        ConcealGranule(frame, sideInfo[granule][channel], spectrum, channels_[channel]);
    else
        StoreGranule(sideInfo[granule][channel], spectrum, channels_[channel]);
}

void ErrorConcealment::StoreGranule(const GranuleRecord& record, GranuleSpectrum spectrum, History& history) {
    // Short blocks order their lines differently, and an attack should not be repeated anyway.
    if (record.blockType == kShortBlockType) return;
    Slot& slot = history.slots[history.next];
    slot.record = record;
    std::ranges::copy(spectrum, slot.spectrum);
    slot.spectrum[0] = 0;
    history.mean.valid = false;
    history.next = (history.next + 1) % kSlots;
}

void ErrorConcealment::ConcealGranule(const MpegFrameHeader& frame, GranuleRecord& record, GranuleSpectrum spectrum,
                                      History& history) {
    if (!history.mean.valid) ComputeMeanSpectrum(frame, history);
    const Mean& mean = history.mean;
    const BandEdges& edges = LongBandEdges(frame);
    for (int band = 0; band < kLongBands; ++band) {
        const std::span<float> lines = BandOf(spectrum, edges, band);
        // Written as a negation so that a NaN energy silences the band too.
        if (!(mean.energies[band] > 0)) {
            std::ranges::fill(lines, 0.0f);
            continue;
        }
        // The lowest band keeps its shape, because noise there would rumble.
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = band == 0 ? RandomSign(mean.spectrum[i]) : static_cast<float>(UniformNoise());
        ScaleToEnergy(lines, mean.energies[band]);
    }
    // `next` is the slot to be overwritten, so the newest granule lies just before it: slot 3 when
    // `next` is 0.
    record = history.slots[(history.next + kSlots - 1) % kSlots].record;
    // The noise may reach the topmost line, whatever limit the stored granule had.
    record.lineLimit = kGranuleSamples;
    record.bandCount = kLongBands;
}

void ErrorConcealment::ComputeMeanSpectrum(const MpegFrameHeader& frame, History& history) {
    for (int line = 0; line < kGranuleSamples; ++line) {
        float sum = 0;
        // Ages 1 to 3 are the three newest slots; age 0, the oldest, is left out. Magnitudes are
        // summed because opposite signs would cancel: 3, -6 and 9 give 6. The divisor stays 3
        // while slots are still empty, so a lone granule after a reset counts with a third of its
        // amplitude.
        for (int age = 1; age < kSlots; ++age)
            sum += std::abs(history.slots[(history.next + age) % kSlots].spectrum[line]);
        history.mean.spectrum[line] = sum * (1.0f / (kSlots - 1));
    }
    ComputeBandEnergies(frame, history.mean);
}

void ErrorConcealment::ComputeBandEnergies(const MpegFrameHeader& frame, Mean& mean) {
    const BandEdges& edges = LongBandEdges(frame);
    for (int band = 0; band < kLongBands; ++band)
        mean.energies[band] = static_cast<float>(EnergyOf<long double>(BandOf(mean.spectrum, edges, band)));
    mean.valid = true;
}
