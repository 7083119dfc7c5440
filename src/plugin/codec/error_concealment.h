// Replaces the spectrum of a damaged granule by noise that has, band by band, the energy of the last
// good granules. That is far less audible than a gap.
#pragma once

#include "plugin/codec/noise.h"
#include "plugin/mpeg/frame_header.h"

inline constexpr int kLongBands = 22;
inline constexpr uint32_t kShortBlockType = 2;

using GranuleSpectrum = std::span<float, kGranuleSamples>;

// The part of a granule's side information that the stages after requantisation go by.
struct GranuleRecord {
    uint32_t blockType = 0;
    uint32_t mixedBlock = 0;
    uint32_t lineLimit = 0;  // Lines from here on are zero.
    uint32_t bandCount = 0;
};

// By granule and channel.
using FrameSideInfo = GranuleRecord[2][2];

class ErrorConcealment {
public:
    ErrorConcealment() { Reset(); }

    void Reset();
    // Stores a good granule or replaces a damaged one. With nothing stored the replacement is silence.
    void Process(bool conceal, const MpegFrameHeader& frame, FrameSideInfo& sideInfo, GranuleSpectrum spectrum,
                 int granule, int channel);

    double UniformNoise() { return NoiseGenerator(noise_, seed_) - 0.5; }
    double ScaledNoise(double scale) { return UniformNoise() * scale * 6; }
    float RandomSign(float value) { return NextRandomBit(signs_) ? value : -value; }

private:
    static constexpr int kSlots = 4;

    struct Slot {
        GranuleRecord record;
        float spectrum[kGranuleSamples] = {};
    };

    struct Mean {
        float spectrum[kGranuleSamples] = {};
        float energies[kLongBands] = {};
        bool valid = false;
    };

    struct History {
        Slot slots[kSlots];
        int next = 0;
        Mean mean;
    };

    static void StoreGranule(const GranuleRecord& record, GranuleSpectrum spectrum, History& history);
    void ConcealGranule(const MpegFrameHeader& frame, GranuleRecord& record, GranuleSpectrum spectrum,
                        History& history);
    static void ComputeMeanSpectrum(const MpegFrameHeader& frame, History& history);
    static void ComputeBandEnergies(const MpegFrameHeader& frame, Mean& mean);

    History channels_[2];
    NoiseState noise_;
    int32_t seed_ = 0;
    uint32_t signs_ = 0;
};
