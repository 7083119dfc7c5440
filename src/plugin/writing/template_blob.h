// The settings behind a host's encoding template. Hosts store the blob with their own files and hand it
// back later, so its layout is fixed and nothing in it is trusted.
#pragma once

#include "foundation/bytes.h"
#include "sdk/encode_template.h"
#include "tags/id3/id3_record.h"

enum Mp3EncodeFlags : uint32_t {
    ENCODE_MONO = 0x1,        // Mix a stereo source down.
    ENCODE_TAGS = 0x2 | 0x4,  // The older layout's tag switch.
    ENCODE_NO_VBR_HEADER = 0x8,
    ENCODE_XING_HEADER = 0x10,  // In place of the VBRI frame.
    ENCODE_DUAL_CHANNEL = 0x20,
    ENCODE_JOINT_STEREO = 0x40,
    ENCODE_MID_SIDE = 0x80,
    ENCODE_INTENSITY = 0x100,
    ENCODE_OPTION_WORD = 0x200,  // In a job only.
};

enum Mp3ChannelMode : int32_t { CHANNEL_MODE_STEREO, CHANNEL_MODE_DUAL, CHANNEL_MODE_JOINT, CHANNEL_MODE_MONO };

inline constexpr int32_t kDefaultVbrQuality = 50;

struct Mp3EncodeSettings {
    int32_t bitrate = 0;  // Bits per second.
    int32_t quality = 0;  // The encoder's effort, 0 to 10.
    int32_t reserved8[2] = {};
    int32_t reserved16[2] = {};
    int32_t optionWord = 0;
    int32_t reserved28[2] = {};
    int32_t privateBit = 0;
    int32_t copyrightBit = 0;
    int32_t originalBit = 0;
    int32_t reserved48 = 0;
    int32_t vbrQuality = 0;  // 1 to 100.
    int32_t sampleRate = 0;  // 0: chosen from the source's.
    int32_t reserved60 = 0;
    uint32_t flags = 0;
    int32_t vbrOn = 0;
    // These three are what the encoder page shows; a save goes by the flags.
    int32_t midSide = 0;
    int32_t intensity = 0;
    int32_t channelMode = 0;
    int32_t reserved84[4] = {};
    // Kept up for the stored format's sake and never followed: GetId3Record finds the record.
    Id3TagRecordA* id3Record = nullptr;
    uint32_t id3RecordSize = 0;
};
static_assert(sizeof(Mp3EncodeSettings) == 108);
static_assert(offsetof(Mp3EncodeSettings, privateBit) == 36);
static_assert(offsetof(Mp3EncodeSettings, flags) == 64);
static_assert(offsetof(Mp3EncodeSettings, id3Record) == 100);

// A blob may also end after the settings.
#pragma pack(push, 2)
struct Mp3TemplateBlob {
    Mp3EncodeSettings settings;
    Id3TagRecordA id3;
};
#pragma pack(pop)
static_assert(sizeof(Mp3TemplateBlob) == 2166);

// Null without a template, a format block, or a blob large enough for the settings.
Mp3EncodeSettings* GetEncodeSettings(const EncodeTemplate* encodeTemplate);
// Null unless the blob is large enough for the ID3 record too.
Mp3TemplateBlob* GetTemplateBlob(const EncodeTemplate* encodeTemplate);
// Takes a blob into use: recomputes its record's pointer and size from the blob's own size, and terminates
// the record's texts. Null when the blob has no record.
Id3TagRecordA* GetId3Record(const EncodeTemplate* encodeTemplate);

// The format of the audio that a template is for: the source's where the host gives it.
inline const WAVEFORMATEX& SourceFormatOf(const TemplateFormat& format) {
    return format.sourceFormat ? *format.sourceFormat : format.format;
}

// Tags wanted, and all their texts empty.
void ResetId3Record(Mp3TemplateBlob& blob);

// False when the old blob is too short to hold settings.
bool ConvertOlderBlob(ByteSpan older, Mp3TemplateBlob& blob);

// False when the input rate is kept; `outputRate` is then the input rate.
bool SnapOutputSampleRate(uint32_t inputRate, int32_t bitrate, uint32_t& outputRate);

// Where a variable bit rate, or none at all, has to stand in for a constant one.
inline constexpr int32_t kNominalBitrate = 128000;
// Sources below this rate are always encoded at a constant bit rate.
inline constexpr uint32_t kLowestVbrSampleRate = 16000;
constexpr bool TakesVbr(uint32_t sourceRate) { return sourceRate >= kLowestVbrSampleRate; }
