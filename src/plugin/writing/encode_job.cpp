/*
 * Fills an EncodeJob in layers. PrepareEncodeJob first takes the settings, and perhaps an ID3
 * record, from the template's own blob or from a preset row, then lays the host's metadata over
 * them, and last creates the adapters and attaches the audio source. Each failure ends the
 * preparation at once, so a template that can't be used costs no adapters.
 */
#include "plugin/writing/encode_job.h"

#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/writing/presets.h"
#include "plugin/writing/writer.h"
#include "sdk/fourcc.h"
#include "tags/id3/genres.h"
#include "tags/id3/id3v1.h"

namespace {

using SummaryText = wchar_t[1024];

// False when the host has no such text.
bool ReadSummaryText(IMediaMetadata& metadata, uint32_t id, SummaryText& text) {
    text[0] = L'\0';
    if (FAILED(metadata.GetSummaryText(id, text, std::size(text)))) return false;
    // Ends the text even where the host filled all 1024 characters.
    text[std::size(text) - 1] = L'\0';
    return text[0] != L'\0';
}

// Without a host text the field keeps what it held, so the record's own text stays.
bool TakeText(IMediaMetadata& metadata, uint32_t id, std::span<char> field) {
    SummaryText text;
    if (!ReadSummaryText(metadata, id, text)) return false;
    // What is left of a longer comment could pass for a track number.
    std::ranges::fill(field, '\0');
    WideToAnsi(field.data(), text, field.size());
    return true;
}

// The host's texts take the place of the record's own.
void CompleteId3Record(EncodeJob& job, IMediaMetadata& metadata) {
    Id3TagRecordA& record = *job.id3;
    TakeText(metadata, FourCC("INAM"), record.title);
    TakeText(metadata, FourCC("IART"), record.artist);
    TakeText(metadata, FourCC("ICOP"), record.copyright);
    TakeText(metadata, FourCC("ISRC"), record.album);
    TakeText(metadata, FourCC("ICRD"), record.year);
    // Must be read before the host's comment overwrites the field, as the track number lies inside
    // it. It is put back only when the new comment is short enough to leave it room.
    const uint8_t ownTrack = GetCommentTrack(record.comment);
    if (TakeText(metadata, FourCC("ICMT"), record.comment) && std::strlen(record.comment) <= kCommentLengthWithTrack)
        SetCommentTrack(record.comment, ownTrack);

    SummaryText text;
    if (ReadSummaryText(metadata, FourCC("IGNR"), text)) record.genre = GetId3v1Genre(text);
    if (ReadSummaryText(metadata, FourCC("TRCK"), text)) job.track = GetId3v1Track(text);
}

void AddMetadataToJob(EncodeJob& job, IMediaMetadata& metadata) {
    if (!job.id3) job.id3 = Id3TagRecordA{.writeTags = 1};
    if (g_tagOption == 0) {
        // Drops the template's own texts, so that only the host's reach the file. The size is
        // carried over because WantsTags compares it: a record of another size doesn't turn the
        // tag flag on here.
        job.id3 = Id3TagRecordA{.size = job.id3->size, .writeTags = 1};
        if (job.WantsTags()) job.request.flags |= ENCODE_TAGS;
    }
    CompleteId3Record(job, metadata);
}

// A blob that was converted from the older layout has room for a record even when it never had one.
const Id3TagRecordA* FindOwnId3Record(const EncodeTemplate& encodeTemplate) {
    const Mp3TemplateBlob* blob = GetTemplateBlob(&encodeTemplate);
    if (!blob || (blob->id3.size == 0 && blob->settings.id3RecordSize == 0)) return nullptr;
    return GetId3Record(&encodeTemplate);
}

HRESULT CopyTemplateToEncodeJob(EncodeJob& job, const EncodeTemplate& encodeTemplate) {
    // Settings that are there but can't be read are an error; they don't fall back to the preset
    // row.
    if (encodeTemplate.format && encodeTemplate.format->settings) {
        const Mp3EncodeSettings* settings = GetEncodeSettings(&encodeTemplate);
        if (!settings) return E_INVALIDARG;
        CopySettingsToEncodeJob(job, *settings, FindOwnId3Record(encodeTemplate));
    } else {
        if (!IsPresetRow(encodeTemplate.presetIndex)) return E_INVALIDARG;
        CopySettingsToEncodeJob(job, g_mp3Presets[encodeTemplate.presetIndex].settings, nullptr);
    }
    return S_OK;
}

}  // namespace

void CopySettingsToEncodeJob(EncodeJob& job, const Mp3EncodeSettings& settings, const Id3TagRecordA* id3) {
    // Replaces the whole request, flags included, so the option word's flag can only be added
    // after it.
    job.request = RequestOf(settings);
    job.marks = {settings.privateBit != 0, settings.copyrightBit != 0, settings.originalBit != 0};
    if (settings.optionWord != 0) job.request.flags |= ENCODE_OPTION_WORD;
    // A null record leaves the job's own as it was.
    if (id3) job.id3 = *id3;
}

HRESULT Mp3Writer::PrepareRequestAndTags(EncodeJob& job) const {
    // Has to come before the metadata, which may replace the record and add a flag to the request
    // that this copy sets.
    RETURN_IF_FAILED(CopyTemplateToEncodeJob(job, *template_));
    if (metadata_) AddMetadataToJob(job, *metadata_.Get());
    return S_OK;
}

HRESULT Mp3Writer::PrepareEncodeJob(EncodeJob& job, IHostProgress* progress) {
    RETURN_IF_FAILED(PrepareRequestAndTags(job));

    job.source = MakeComObject<EncoderSourceAdapter>();
    job.progress = MakeComObject<EncoderProgressAdapter>();
    if (!job.source || !job.progress) return E_OUTOFMEMORY;
    job.progress->SetHostProgress(progress);
    const ComPtr<IAudioStream> source = FindAudioSource();
    if (!source) return E_INVALIDARG;
    return job.source->Attach(source.Get());
}
