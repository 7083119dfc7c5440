// The plug-in object's templates: the presets, the default template and the current one.
#include "foundation/format.h"
#include "foundation/resources.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/wave_format.h"
#include "plugin/writing/encoder_formats.h"
#include "plugin/writing/presets.h"
#include "plugin/writing/template_text.h"
#include "plugin/writing/writer_plugin.h"
#include "resources/plugin_ids.h"

namespace {

constexpr uint32_t kBlobFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr uint8_t kOlderLayout = 0;
constexpr uint32_t kKeptSourceRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
constexpr int32_t kStartingBitratePerChannel = 128000;

// The layout is bits 16 to 23 of a format code: 0x00120034 gives 0x12.
constexpr uint8_t LayoutOf(uint32_t formatCode) { return static_cast<uint8_t>(formatCode >> 16); }

void FormatPresetText(UINT id, wchar_t* buffer, int capacity) {
    ExpandText(TextRoom(buffer, capacity), g_resourceStrings->GetString(id));
}

void NameAfterPreset(EncodeTemplate& encodeTemplate, const Mp3Preset& preset) {
    FormatPresetText(preset.nameId, encodeTemplate.name, kTemplateTextChars);
    FormatPresetText(preset.descriptionId, encodeTemplate.description, kTemplateTextChars);
}

// The description tells what the planned file will have, not what the settings ask for, since
// PlanSave may change the rate, channels or bit rate. It is emptied first, so a format without
// valid settings ends up with none. The template must have a format.
void DescribeSettings(EncodeTemplate& encodeTemplate, const Mp3EncodeSettings& settings) {
    encodeTemplate.description[0] = L'\0';
    if (!encodeTemplate.format->settingsValid) return;
    const SavedFormat saved = PlanSave(settings, SourceFormatOf(*encodeTemplate.format));
    wchar_t audio[kTemplateTextChars];
    FormatTemplateAudioText(saved.bitrate, audio, kTemplateTextChars, saved.channels, saved.sampleRate, 16);
    FormatText(encodeTemplate.description, g_resourceStrings->GetString(IDS_AUDIO_DESCRIPTION), audio);
}

}  // namespace

// unique_ptr doesn't call this for a null template, so an empty UniqueTemplate may have a null
// plug-in pointer.
void TemplateReturner::operator()(EncodeTemplate* encodeTemplate) const { plugin->ReleaseTemplate(encodeTemplate); }

// Success is judged by the pointer, not by the service's own result. Whatever `out` held is given
// back when the new template is assigned; without a service it is left as it was.
HRESULT Mp3WriterPlugin::NewTemplate(UniqueTemplate& out) {
    const auto service = TemplateService();
    if (!service) return E_UNEXPECTED;
    EncodeTemplate* created = nullptr;
    service->CreateTemplate(&created);
    out = UniqueTemplate(created, {this});
    return created ? S_OK : E_OUTOFMEMORY;
}

HRESULT Mp3WriterPlugin::CopyTemplate(EncodeTemplate* destination, const EncodeTemplate* source) {
    const auto service = TemplateService();
    // A null source gives the same E_UNEXPECTED as a missing service, so callers such as
    // LoadPreset and HandOutCopy can pass on a template that may not exist.
    return service && source ? service->CopyTemplate(destination, source) : E_UNEXPECTED;
}

HRESULT Mp3WriterPlugin::CloneTemplate(const EncodeTemplate* source, UniqueTemplate& out) {
    RETURN_IF_FAILED(NewTemplate(out));
    // When the copy fails, `out` still owns the new template, and frees it when it goes out of
    // scope.
    return CopyTemplate(out.get(), source);
}

HRESULT Mp3WriterPlugin::ReleaseTemplate(EncodeTemplate* encodeTemplate) {
    if (!encodeTemplate) return S_OK;
    const auto service = TemplateService();
    return service ? service->DestroyTemplate(encodeTemplate) : E_UNEXPECTED;
}

void* Mp3WriterPlugin::AllocSettings(uint32_t size, uint32_t flags) {
    const auto service = TemplateService();
    return service ? service->AllocSettings(flags, size) : nullptr;
}

// Takes over `blob`, even a null one: the old settings are freed either way, the size becomes 0,
// and E_OUTOFMEMORY is returned. Callers can therefore pass an allocation straight in and check
// only this result. The template must have a format.
HRESULT Mp3WriterPlugin::ReplaceSettings(EncodeTemplate& encodeTemplate, void* blob, uint32_t size) {
    const auto service = TemplateService();
    if (!service) return E_UNEXPECTED;
    TemplateFormat& format = *encodeTemplate.format;
    if (format.settings) service->FreeSettings(format.settings);
    format.settings = blob;
    format.settingsSize = blob ? size : 0;
    return blob ? S_OK : E_OUTOFMEMORY;
}

// The new blob holds the default preset.
HRESULT Mp3WriterPlugin::AttachNewBlob(EncodeTemplate& encodeTemplate) {
    if (!encodeTemplate.format) return E_UNEXPECTED;
    auto* blob = static_cast<Mp3TemplateBlob*>(AllocSettings(sizeof(Mp3TemplateBlob), kBlobFlags));
    // This is also the null check for the allocation; the lines below write to the blob only after
    // it has passed. The sizeof doesn't read through the pointer.
    RETURN_IF_FAILED(ReplaceSettings(encodeTemplate, blob, sizeof *blob));
    blob->settings = g_mp3Presets[0].settings;
    ResetId3Record(*blob);
    return S_OK;
}

// Row 0 of the presets gives the name, the texts and the settings, and the source format is taken
// to be 16-bit stereo PCM at that preset's rate.
HRESULT Mp3WriterPlugin::BuildDefaultTemplate() {
    RETURN_IF_FAILED(NewTemplate(default_));
    default_->presetIndex = 0;
    NameAfterPreset(*default_, g_mp3Presets[0]);
    if (default_->format)
        MakeWaveFormat(&default_->format->format, WAVE_FORMAT_PCM, g_mp3Presets[0].settings.sampleRate, 16, 2);
    return AttachNewBlob(*default_);
}

// Makes the default template anew for the source format that the host's template carries. The
// current template isn't touched, so one that is already chosen stays in use.
HRESULT Mp3WriterPlugin::BuildTemplateForFormat(const EncodeTemplate* hostTemplate) {
    UniqueTemplate built;
    RETURN_IF_FAILED(CloneTemplate(hostTemplate, built));
    if (!built->format) return E_UNEXPECTED;
    // Moved in only once the copy is known to have a format, so a failure before this keeps the
    // earlier default template.
    default_ = std::move(built);
    default_->formatCode = FORMAT_CODE_MP3;
    StrCopyN(default_->name, g_resourceStrings->GetString(IDS_DEFAULT_TEMPLATE_NAME));

    // A blob of any other size can't be read as Mp3TemplateBlob, so it is replaced. One of the
    // right size is kept, and its settings are overwritten below.
    if (!default_->format->settings || default_->format->settingsSize != sizeof(Mp3TemplateBlob))
        RETURN_IF_FAILED(AttachNewBlob(*default_));
    Mp3TemplateBlob& blob = *GetTemplateBlob(default_.get());
    Mp3EncodeSettings& settings = blob.settings;
    settings = g_mp3Presets[0].settings;
    // As a preset's: the host's texts are written, and none of the template's own.
    ResetId3Record(blob);

    const WAVEFORMATEX& format = default_->format->format;
    // Six channels count as 2, and a count of 0 as 1.
    const int channels = std::clamp<int>(format.nChannels, 1, 2);
    const uint32_t rate = format.nSamplesPerSec;
    // 44100 is in the list and stays, while 12000 isn't and becomes kStandardSampleRate.
    const uint32_t kept = std::ranges::count(kKeptSourceRates, rate) > 0 ? rate : kStandardSampleRate;
    // The starting bit rate is ours, not a user's choice, so it is lowered to what the rate has instead of
    // moving the rate, as a template's own bit rate would. The plan then keeps both.
    const int32_t start = channels * kStartingBitratePerChannel;
    uint32_t sampleRate = 0;
    SnapOutputSampleRate(kept, start, sampleRate);
    settings.sampleRate = static_cast<int32_t>(sampleRate);
    // Comes after the rate is settled, because the bit rates to choose from depend on it.
    settings.bitrate = EncoderNearestBitrate(settings.sampleRate, start);
    // Must come last, as the text is made from the finished settings.
    DescribeSettings(*default_, settings);
    return S_OK;
}

// A source of more than two channels is saved as stereo, and so takes those presets too.
bool Mp3WriterPlugin::OffersStereoPresets() const {
    return !default_ || !default_->format || SavedChannels(SourceFormatOf(*default_->format).nChannels, 0) == 2;
}

// While the stereo-only rows are hidden, the host's indexes close the gap: kFirstStereoOnlyPreset
// - 1 maps to itself, and kFirstStereoOnlyPreset maps to the row kStereoOnlyPresetCount further
// on. The result can lie past the table, so callers check it with IsPresetRow.
int Mp3WriterPlugin::MapPresetIndex(int32_t index) const {
    const bool skips = !OffersStereoPresets() && IsPresetRow(index) && index >= kFirstStereoOnlyPreset;
    return skips ? index + kStereoOnlyPresetCount : index;
}

HRESULT Mp3WriterPlugin::GetTemplateCount(int32_t* count) {
    // Must agree with MapPresetIndex: the last index counted here maps to row kPresetCount - 1 in
    // both cases.
    return StoreResult(count, OffersStereoPresets() ? kPresetCount : kPresetCount - kStereoOnlyPresetCount);
}

HRESULT Mp3WriterPlugin::GetTemplateName(int32_t index, wchar_t* buffer, int32_t capacity) {
    const int row = MapPresetIndex(index);
    // The index is checked before the buffer, so a host that counts past the end gets S_FALSE even
    // with a null buffer.
    if (!IsPresetRow(row)) return S_FALSE;
    if (!buffer) return E_POINTER;
    FormatPresetText(g_mp3Presets[row].nameId, buffer, capacity);
    return S_OK;
}

HRESULT Mp3WriterPlugin::GetTemplateDescription(int32_t index, wchar_t* buffer, int32_t capacity) {
    const int row = MapPresetIndex(index);
    if (!IsPresetRow(row)) return S_FALSE;
    if (!buffer) return E_POINTER;
    // BuildTemplateForFormat rewrites the default template's description to suit the source, so
    // row 0 shows that text instead of the preset's fixed one.
    if (row == 0 && default_)
        StrCopyN(buffer, default_->description, capacity);
    else
        FormatPresetText(g_mp3Presets[row].descriptionId, buffer, capacity);
    return S_OK;
}

HRESULT Mp3WriterPlugin::GetTemplateFormatCode(int32_t index, uint32_t* formatCode) {
    return IsPresetRow(MapPresetIndex(index)) ? StoreResult(formatCode, FORMAT_CODE_MP3) : E_FAIL;
}

// Starts from a copy of the default template, which brings the source format along, and then lays
// the preset's name, texts and settings over it. Without a default template the copy fails, and so
// does the call.
HRESULT Mp3WriterPlugin::LoadPreset(EncodeTemplate* encodeTemplate, int32_t index) {
    const int row = MapPresetIndex(index);
    if (!IsPresetRow(row) || !encodeTemplate) return E_FAIL;
    const HRESULT copied = CopyTemplate(encodeTemplate, default_.get());
    RETURN_IF_FAILED(copied);
    // This is the row in the table, not the host's index; the two differ when the stereo-only rows
    // are hidden.
    encodeTemplate->presetIndex = row;
    if (!GetTemplateBlob(encodeTemplate)) RETURN_IF_FAILED(AttachNewBlob(*encodeTemplate));

    // The first preset is whatever the default template holds.
    Mp3TemplateBlob& blob = *GetTemplateBlob(encodeTemplate);
    if (row > 0) {
        NameAfterPreset(*encodeTemplate, g_mp3Presets[row]);
        blob.settings = g_mp3Presets[row].settings;
    }
    ResetId3Record(blob);
    encodeTemplate->format->settingsValid = 1;
    if (TemplateHostRecord* record = encodeTemplate->hostRecord) record->words[1] = record->words[19] = 0;
    // The copy's own result is returned, so a success code other than S_OK reaches the caller.
    return copied;
}

// A template that had to be made becomes the current one only when `fill` succeeds: a later save must
// not find an empty one.
template <class Fill>
HRESULT Mp3WriterPlugin::FillCurrentTemplate(Fill fill) {
    // A current template that exists is filled in place, and keeps its address.
    if (current_) return fill(current_.get());
    UniqueTemplate made;
    RETURN_IF_FAILED(NewTemplate(made));
    const HRESULT filled = fill(made.get());
    if (SUCCEEDED(filled)) current_ = std::move(made);
    return filled;
}

HRESULT Mp3WriterPlugin::SelectTemplate(int32_t index) {
    const HRESULT loaded = FillCurrentTemplate([&](EncodeTemplate* current) { return LoadPreset(current, index); });
    // A preset counts as unchanged, whereas SetTemplate below marks the template as changed. On
    // failure the mark stays as it was.
    if (SUCCEEDED(loaded)) dirty_ = false;
    return loaded;
}

HRESULT Mp3WriterPlugin::SetTemplate(const EncodeTemplate* encodeTemplate) {
    const HRESULT copied =
        FillCurrentTemplate([&](EncodeTemplate* current) { return CopyTemplate(current, encodeTemplate); });
    if (SUCCEEDED(copied)) dirty_ = true;
    return copied;
}

// Turns a template of the older layout into the present one. One without settings only gets the
// new format code.
HRESULT Mp3WriterPlugin::UpgradeOlderLayout(EncodeTemplate& encodeTemplate) {
    encodeTemplate.formatCode = FORMAT_CODE_MP3;
    const TemplateFormat* format = encodeTemplate.format;
    if (!format || !format->settings) return S_OK;
    const ByteSpan older = AsBytes(format->settings, format->settingsSize);
    auto* blob = static_cast<Mp3TemplateBlob*>(AllocSettings(sizeof(Mp3TemplateBlob), kBlobFlags));
    // Must run before ReplaceSettings, which frees the bytes that `older` looks at.
    const bool converted = blob && ConvertOlderBlob(older, *blob);
    // A failed allocation returns E_OUTOFMEMORY here, so E_FILE_CORRUPT below means that the old
    // bytes couldn't be converted.
    RETURN_IF_FAILED(ReplaceSettings(encodeTemplate, blob, sizeof *blob));
    return converted ? S_OK : E_FILE_CORRUPT;
}

HRESULT Mp3WriterPlugin::LoadTemplate(const EncodeTemplate* hostTemplate) {
    if (!hostTemplate) return E_POINTER;
    // Everything is done on a separate template, so a failure on the way leaves the current one
    // and its dirty mark alone.
    UniqueTemplate loaded;
    RETURN_IF_FAILED(NewTemplate(loaded));
    // The service is there, or NewTemplate would have failed.
    RETURN_IF_FAILED(TemplateService()->ConvertTemplate(loaded.get(), hostTemplate, FORMAT_CODE_MP3));

    const uint8_t layout = LayoutOf(loaded->formatCode);
    if (layout == kOlderLayout)
        RETURN_IF_FAILED(UpgradeOlderLayout(*loaded));
    else if (layout != LayoutOf(FORMAT_CODE_MP3))
        return E_FILE_CORRUPT;
    // Tags are turned on whatever the loaded settings say.
    if (Mp3EncodeSettings* settings = GetEncodeSettings(loaded.get())) settings->flags |= ENCODE_TAGS;
    current_ = std::move(loaded);
    dirty_ = false;
    return S_OK;
}

HRESULT Mp3WriterPlugin::CommitTemplate(void* target, BOOL clearDirty) {
    const auto service = TemplateService();
    if (!service || !ActiveTemplate()) return E_UNEXPECTED;
    const HRESULT committed = service->CommitTemplate(ActiveTemplate(), target);
    // The dirty mark goes only when the host asks for it and the commit succeeded.
    if (SUCCEEDED(committed) && clearDirty) dirty_ = false;
    return committed;
}

HRESULT Mp3WriterPlugin::GetTemplateCopy(EncodeTemplate** out) { return HandOutCopy(ActiveTemplate(), out); }

HRESULT Mp3WriterPlugin::HandOutCopy(const EncodeTemplate* source, EncodeTemplate** out) {
    RETURN_IF_FAILED(StoreResult(out, nullptr));
    UniqueTemplate copy;
    const HRESULT copied = CloneTemplate(source, copy);
    // Ownership passes to the caller, who gives the template back through FreeTemplate. On failure
    // the copy is freed here and the caller's pointer stays null.
    if (SUCCEEDED(copied)) *out = copy.release();
    return copied;
}

HRESULT Mp3WriterPlugin::FreeTemplate(EncodeTemplate* encodeTemplate) {
    ReleaseTemplate(encodeTemplate);
    return S_OK;
}
