// The built-in encoding templates. The first is the default.
#pragma once

#include "plugin/writing/template_blob.h"

struct Mp3Preset {
    UINT nameId;
    UINT descriptionId;
    Mp3EncodeSettings settings;
};

inline constexpr int kPresetCount = 11;
// These rows' bit rates are of no use to a source that isn't stereo.
inline constexpr int kFirstStereoOnlyPreset = 4;
inline constexpr int kStereoOnlyPresetCount = 4;

extern const Mp3Preset g_mp3Presets[kPresetCount];

constexpr bool IsPresetRow(int row) { return row >= 0 && row < kPresetCount; }
