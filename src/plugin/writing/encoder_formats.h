// The constant bit rates that the encoder offers, as choices for the user and as a match for settings.
#pragma once

#include "foundation/dynarray.h"
#include "plugin/codec/encoder.h"
#include "plugin/writing/template_blob.h"

struct BitrateChoice {
    int32_t bitrate = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;

    bool operator==(const BitrateChoice&) const = default;
};

// Holds no choice twice.
class BitrateChoiceList {
public:
    HRESULT Add(const BitrateChoice& choice);
    bool Contains(const BitrateChoice& choice) const;
    std::span<BitrateChoice> Items() const;

private:
    UniqueDynArray items_;
};

// The formats of this rate are offered beside those of any other.
inline constexpr uint32_t kStandardSampleRate = 44100;

// From the 0 to 10 of a template.
constexpr EncoderQualityMode QualityModeOf(int32_t quality) {
    return quality < 3 ? ENCODER_FASTEST : quality < 7 ? ENCODER_MEDIUM : ENCODER_HIGHEST;
}

// What a save writes, so that the page shows it. The sample rate is the template's own, else one that suits
// the source and the bit rate. A template from elsewhere may name a rate or a bit rate that the encoder
// doesn't take: it is saved at the nearest rate, and at the nearest bit rate below its own, rather than
// refused while the page shows that format.
uint32_t SavedSampleRate(int32_t ownRate, int32_t bitrate, bool variable, uint32_t sourceRate);
// A template without a bit rate of its own, such as a variable one's saved from a source too slow for that,
// is saved at the encoder's default.
int32_t SavedBitrate(int32_t bitrate, uint32_t sampleRate, int channels);

HRESULT ListEncoderFormats(BitrateChoiceList& list, int channels, int sampleRate, EncoderQualityMode mode);
// Finds the offered format nearest to the settings and, with `update`, writes it into them.
HRESULT MatchEncoderFormat(int channels, Mp3EncodeSettings* settings, bool update, bool* exact);
