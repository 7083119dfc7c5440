// The constant bit rates that the encoder offers, as choices for the user, and the plan that says what a save
// writes.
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

// What a template asks of a save, as it stands in the settings, before the plan has said what the file gets.
struct SaveRequest {
    int32_t bitrate = 0;
    int32_t quality = 0;
    int32_t vbrQuality = 0;  // 0: a constant bit rate. Any number, as a template from elsewhere may hold it.
    int32_t sampleRate = 0;  // 0: chosen from the source's.
    uint32_t flags = 0;
};

SaveRequest RequestOf(const Mp3EncodeSettings& settings);

// The frame before the audio of a variable bit rate, which tells players its length.
enum class VbrHeader { None, Vbri, Xing };

// What a save writes. The save, the page, the template's texts and value, the preset list, the size
// estimate and the markers' sidecar all ask PlanSave, so that they name the same file.
struct SavedFormat {
    int32_t vbrQuality = 0;  // 0: a constant bit rate; else the 1 to 100 that the encoder takes.
    EncoderQualityMode mode = ENCODER_FASTEST;
    int channels = 0;
    uint32_t sampleRate = 0;
    int32_t bitrate = 0;  // 0 for a variable bit rate.
    // What a second of the file takes: the bit rate, or what a variable one is expected to average.
    int32_t averageBitrate = 0;
    VbrHeader header = VbrHeader::None;

    bool IsVariable() const { return vbrQuality != 0; }
};

// The encoder takes at most two channels: more are folded into stereo.
int SavedChannels(int sourceChannels, uint32_t flags);

// The quality is the one that the encoder takes for the template's. The sample rate is the template's own, or the
// nearest that the encoder has, or for a template without one, one that suits the source and the bit rate. A source
// below the lowest rate for a variable bit rate is saved at a constant one. A constant bit rate is the template's where
// the rate has it; one that exists only at other rates moves the rate to the nearest of those, and one that exists
// nowhere, as a template from elsewhere may name, becomes the rate's nearest below it, or its lowest. A template
// without a bit rate of its own, such as a variable one's saved from a source too slow for that, gets the encoder's
// default. A variable bit rate is expected to average its quality's share of four fifths of the highest constant one at
// the file's rate, and half of that for a mono file, but never less than the rate's lowest. Its header frame is the
// Xing one where the template asks for that and the file is at 44100 Hz, else the VBRI one, unless the template
// asks for none.
SavedFormat PlanSave(const SaveRequest& request, uint32_t sourceRate, int sourceChannels);
// The same for a template's settings and its source.
SavedFormat PlanSave(const Mp3EncodeSettings& settings, const WAVEFORMATEX& source);

// The bytes that the frames of a save take for this many frames of its source, its header frame
// included: those of a constant bit rate exactly, up to the padding of the last frame, and those of a
// variable one as its average bit rate expects.
int64_t SavedAudioBytes(const SavedFormat& saved, int64_t sourceFrames, uint32_t sourceRate);

HRESULT ListEncoderFormats(BitrateChoiceList& list, int channels, int sampleRate, EncoderQualityMode mode);
