/*
 * Builds the preset table at compile time from two helpers, one for constant bit rates and one
 * that turns such a row into a variable one. Template code picks a row by its index, so the order
 * of the rows is part of their meaning.
 */
#include "plugin/writing/presets.h"

#include "resources/plugin_ids.h"

namespace {

constexpr Mp3EncodeSettings Constant(int32_t bitrate, int32_t sampleRate) {
    return {.bitrate = bitrate,
            .optionWord = 1,
            .vbrQuality = kDefaultVbrQuality,
            .sampleRate = sampleRate,
            // Joint stereo with mid/side, as the rows' page fields say: a save goes by the flags.
            .flags = ENCODE_TAGS | ENCODE_JOINT_STEREO | ENCODE_MID_SIDE | ENCODE_INTENSITY,
            .midSide = 1,
            .intensity = 1,
            .channelMode = CHANNEL_MODE_JOINT};
}

constexpr Mp3EncodeSettings Variable(int32_t vbrQuality, int32_t sampleRate) {
    // The bit rate of 0 names none. vbrOn must be set too, since RequestOf passes on a quality of
    // 0 without it, whatever vbrQuality holds.
    Mp3EncodeSettings settings = Constant(0, sampleRate);
    settings.vbrOn = 1;
    settings.vbrQuality = vbrQuality;
    return settings;
}

}  // namespace

// Rows 4 to 7, from 160000 to 320000, are the ones that kFirstStereoOnlyPreset and
// kStereoOnlyPresetCount mark out; a row added before them shifts that range. With fewer rows than
// kPresetCount the rest would be zero-filled, and IsPresetRow would still accept them.
constinit const Mp3Preset g_mp3Presets[kPresetCount] = {
    {IDS_DEFAULT_TEMPLATE_NAME, IDS_DEFAULT_TEMPLATE_DESCRIPTION, Constant(128000, 44100)},
    {IDS_PRESET_64_NAME, IDS_PRESET_64_DESCRIPTION, Constant(64000, 22050)},
    {IDS_PRESET_96_NAME, IDS_PRESET_96_DESCRIPTION, Constant(96000, 44100)},
    {IDS_PRESET_128_NAME, IDS_PRESET_128_DESCRIPTION, Constant(128000, 44100)},
    {IDS_PRESET_160_NAME, IDS_PRESET_160_DESCRIPTION, Constant(160000, 44100)},
    {IDS_PRESET_192_NAME, IDS_PRESET_192_DESCRIPTION, Constant(192000, 44100)},
    {IDS_PRESET_256_NAME, IDS_PRESET_256_DESCRIPTION, Constant(256000, 44100)},
    {IDS_PRESET_320_NAME, IDS_PRESET_320_DESCRIPTION, Constant(320000, 44100)},
    {IDS_PRESET_VBR_LOW_NAME, IDS_PRESET_VBR_LOW_DESCRIPTION, Variable(10, 22050)},
    {IDS_PRESET_VBR_MEDIUM_NAME, IDS_PRESET_VBR_MEDIUM_DESCRIPTION, Variable(50, 44100)},
    {IDS_PRESET_VBR_HIGHEST_NAME, IDS_PRESET_VBR_HIGHEST_DESCRIPTION, Variable(100, 48000)},
};
