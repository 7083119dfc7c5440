// The host's record of how to save. The host owns these records and their settings memory and lends
// them through ITemplateService; only the plug-in understands the settings.
#pragma once

#include "sdk/audio_stream.h"

// The third byte tells the layout of the settings.
inline constexpr uint32_t FORMAT_CODE_MP3 = 0x01010000;

inline constexpr int kTemplateTextChars = 260;

#pragma pack(push, 1)
struct TemplateFormat {
    WAVEFORMATEX format;
    int32_t settingsValid;
    WAVEFORMATEX* sourceFormat;  // Null: `format` counts.
    PcmFormatExtra extra;
    uint32_t settingsSize;
    void* settings;  // From ITemplateService::AllocSettings.
};
#pragma pack(pop)
static_assert(offsetof(TemplateFormat, settingsValid) == 18);
static_assert(offsetof(TemplateFormat, extra) == 26);
static_assert(offsetof(TemplateFormat, settings) == 62);

// The start of a second host record, whose meaning is the host's.
struct TemplateHostRecord {
    uint32_t words[20];
};

struct EncodeTemplate {
    uint32_t hostWord0;
    uint32_t formatCode;
    int32_t presetIndex;
    uint32_t hostWords[2];
    wchar_t name[kTemplateTextChars];
    wchar_t description[kTemplateTextChars];
    TemplateFormat* format;
    TemplateHostRecord* hostRecord;
};
static_assert(offsetof(EncodeTemplate, name) == 20);
static_assert(offsetof(EncodeTemplate, format) == 1060);
static_assert(offsetof(EncodeTemplate, hostRecord) == 1064);
