/*
 * Finds, repairs and upgrades the settings blob that a host stores. Lookups go by the size that
 * the host states, and give null where the blob is too small. The ID3 record's pointer and size
 * are written anew when the record is taken into use, reset or converted, because a stored address
 * means nothing after a reload.
 */
#include "plugin/writing/template_blob.h"

namespace {

// The older layout ends its settings after the flags; the record's pointer, its size and the record follow.
constexpr size_t kOlderSettingsBytes = offsetof(Mp3EncodeSettings, vbrOn);

void* BlobOfAtLeast(const EncodeTemplate* encodeTemplate, size_t size) {
    if (!encodeTemplate || !encodeTemplate->format || encodeTemplate->format->settingsSize < size) return nullptr;
    return encodeTemplate->format->settings;
}

void AttachId3Record(Mp3TemplateBlob& blob) {
    blob.settings.id3Record = &blob.id3;
    blob.settings.id3RecordSize = sizeof blob.id3;
    for (const std::span<char> text : std::initializer_list<std::span<char>>{
             blob.id3.title, blob.id3.artist, blob.id3.copyright, blob.id3.album, blob.id3.year, blob.id3.comment})
        text.back() = '\0';
}

}  // namespace

Mp3EncodeSettings* GetEncodeSettings(const EncodeTemplate* encodeTemplate) {
    return static_cast<Mp3EncodeSettings*>(BlobOfAtLeast(encodeTemplate, sizeof(Mp3EncodeSettings)));
}

Mp3TemplateBlob* GetTemplateBlob(const EncodeTemplate* encodeTemplate) {
    return static_cast<Mp3TemplateBlob*>(BlobOfAtLeast(encodeTemplate, sizeof(Mp3TemplateBlob)));
}

// Writes to the blob although it only looks like a lookup. A blob of 108 bytes has settings but no
// record, so its stored pointer is cleared; one of 2166 has both.
Id3TagRecordA* GetId3Record(const EncodeTemplate* encodeTemplate) {
    if (Mp3TemplateBlob* blob = GetTemplateBlob(encodeTemplate)) {
        AttachId3Record(*blob);
        return &blob->id3;
    }
    if (Mp3EncodeSettings* settings = GetEncodeSettings(encodeTemplate)) {
        settings->id3Record = nullptr;
        settings->id3RecordSize = 0;
    }
    return nullptr;
}

void ResetId3Record(Mp3TemplateBlob& blob) {
    blob.id3 = {.writeTags = 1};
    blob.settings.flags |= ENCODE_TAGS;
    AttachId3Record(blob);
}

bool ConvertOlderBlob(ByteSpan older, Mp3TemplateBlob& blob) {
    ByteReader reader(older);
    // Gives the fields that the older layout lacks their defaults. It also means that the blob is
    // overwritten even when the result is false.
    blob = {{}, {.size = 0}};
    std::ranges::copy(reader.Take(kOlderSettingsBytes), MutableBytesOf(blob.settings).begin());
    if (!reader.Ok()) return false;

    Mp3EncodeSettings& settings = blob.settings;
    settings.optionWord = 1;
    // Has to come before the default is filled in: an old quality of 0 means a constant bit rate,
    // and would read as variable once it became 50.
    settings.vbrOn = settings.vbrQuality > 0;
    if (!settings.vbrOn) settings.vbrQuality = kDefaultVbrQuality;
    settings.channelMode = settings.flags & ENCODE_MONO ? CHANNEL_MODE_MONO : CHANNEL_MODE_JOINT;
    settings.flags |= ENCODE_TAGS;
    settings.midSide = 1;
    settings.intensity = 1;

    reader.Skip(sizeof settings.id3Record);
    // A record of another size, or one that is cut short, is left out; the settings still convert,
    // with a null record pointer.
    if (reader.Read<uint32_t>() == sizeof blob.id3 && reader.Remaining() >= sizeof blob.id3) {
        blob.id3 = reader.Read<Id3TagRecordA>();
        AttachId3Record(blob);
    }
    return true;
}

bool SnapOutputSampleRate(uint32_t inputRate, int32_t bitrate, uint32_t& outputRate) {
    constexpr uint32_t kRates[] = {8000, 11025, 22050, 44100, 48000};
    constexpr int32_t kVeryLowBitrate = 12000;
    // At 12000 bits per second or less, 8000 and 11025 Hz go up to 22050.
    if ((inputRate == 8000 || inputRate == 11025) && bitrate <= kVeryLowBitrate)
        outputRate = 22050;
    else
        outputRate = *std::ranges::lower_bound(kRates, std::min(inputRate, std::ranges::max(kRates)));
    return outputRate != inputRate;
}
