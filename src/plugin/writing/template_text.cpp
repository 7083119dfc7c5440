/*
 * Answers a host's questions about a template, as text or as a number. Both template methods find
 * the settings first and then go through PlanSave, so the texts and the bit rate value describe
 * the same planned file. The audio text is put together separately, from numbers that its caller
 * passes in.
 */
#include "plugin/writing/template_text.h"

#include "foundation/format.h"
#include "foundation/resources.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/server/format_text.h"
#include "plugin/writing/encoder_formats.h"
#include "plugin/writing/writer_plugin.h"
#include "resources/plugin_ids.h"

namespace {

// The host's numbers differ between the two queries: 3 asks for the summary as a text but for the
// bit rate as a value.
enum TemplateTextType { TEXT_CODEC = 1, TEXT_SUMMARY = 3, TEXT_BITRATE = 4 };
enum TemplateValueType { VALUE_CODEC = 1, VALUE_BITRATE = 3 };

constexpr int kKilo = 1000;
constexpr int kMega = 1000000;

const wchar_t* Text(UINT id) { return g_resourceStrings->GetString(id); }

template <class Value>
HRESULT StoreValue(Value value, void* buffer, uint32_t size) {
    // The size is checked first, so a null buffer with too small a size gives E_BUFFER_TOO_SMALL.
    // The caller names the type, which fixes the size needed: 4 bytes for int32_t, 8 for int64_t.
    if (size < sizeof value) return E_BUFFER_TOO_SMALL;
    if (!buffer) return E_POINTER;
    StoreLe<Value>(buffer, value);
    return S_OK;
}

}  // namespace

void FormatTemplateAudioText(int bitrate, wchar_t* buffer, int capacity, int channels, int sampleRate, int bits) {
    wchar_t speed[kTemplateTextChars];
    // Whole units only, as the division truncates: 128000 shows 128 in the Kbps text, and 1000000
    // is the first rate to take the Mbps text, with 1.
    if (bitrate < kMega)
        FormatText(speed, Text(IDS_AUDIO_KBPS), bitrate / kKilo);
    else
        FormatText(speed, Text(IDS_AUDIO_MBPS), bitrate / kMega);

    wchar_t format[kTemplateTextChars];
    const UINT channelsId = channels == 1 ? IDS_MONO : channels == 2 ? IDS_STEREO : IDS_UNSUPPORTED_CHANNELS;
    FormatText(format, Text(IDS_AUDIO_FORMAT), sampleRate, bits, Text(channelsId));
    FormatText(buffer, capacity, Text(IDS_AUDIO_JOINED), speed, format);
}

HRESULT Mp3WriterPlugin::GetTemplateText(const EncodeTemplate* encodeTemplate, wchar_t* buffer, int32_t capacity,
                                         int32_t type) {
    if (!buffer) return E_POINTER;
    // Emptied before anything can fail, so that a bad template or an unknown type leaves an empty
    // string.
    if (capacity > 0) buffer[0] = L'\0';
    // A non-null result also proves that the template and its format block exist, which the
    // dereference below relies on.
    const Mp3EncodeSettings* settings = GetEncodeSettings(encodeTemplate);
    if (!settings) return E_FAIL;

    // The host shows these in its save dialog: they name the file that the template saves from its source.
    const SavedFormat saved = PlanSave(*settings, SourceFormatOf(*encodeTemplate->format));
    const DescribedFormat format = {saved.bitrate, static_cast<int32_t>(saved.sampleRate), saved.channels,
                                    saved.IsVariable()};
    if (type == TEXT_CODEC)
        StrCopyN(buffer, Text(IDS_CODEC_NAME), capacity);
    else if (type == TEXT_SUMMARY)
        FormatSummaryText(format, buffer, capacity);
    else if (type == TEXT_BITRATE)
        FormatBitrateText(format, buffer, capacity);
    else
        return S_FALSE;
    return S_OK;
}

HRESULT Mp3WriterPlugin::GetTemplateValue(const EncodeTemplate* encodeTemplate, void* buffer, uint32_t size,
                                          int32_t type) {
    const Mp3EncodeSettings* settings = GetEncodeSettings(encodeTemplate);
    if (!settings) return E_FAIL;
    if (type == VALUE_CODEC) return StoreValue<int32_t>(0, buffer, size);
    if (type == VALUE_BITRATE)
        return StoreValue<int64_t>(PlanSave(*settings, SourceFormatOf(*encodeTemplate->format)).bitrate, buffer, size);
    return S_FALSE;
}
