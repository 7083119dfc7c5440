/*
 * Collects what a save needs and answers for it ahead of the save. EstimateFileSize plans the file
 * from the template's settings and the first audio source, then adds the tags. GenerateTemplate
 * goes the other way and fills the template from the MP3 data of the first source. The sources are
 * raw pointers in an untyped array, so AddSource and Reset count their references by hand.
 */
#include "plugin/writing/writer.h"

#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/time_units.h"
#include "foundation/wave_format.h"
#include "plugin/writing/encode_job.h"
#include "plugin/writing/encoder_formats.h"
#include "plugin/writing/source_adapter.h"
#include "sdk/codec_data.h"
#include "tags/metadata/tag_writer.h"

namespace {

// The tags are counted as they will be written, and the audio with room for what a variable bit rate may take
// beyond its average.
constexpr int kEstimatePercent = 105;

// `info` points into the source's block and is no copy, so it is good only while that block is.
// The size is checked twice, as the source reports it and as the block states it.
HRESULT GetMp3FileInfo(ICodecData& source, const Mp3FileInfo*& info) {
    void* block = nullptr;
    uint32_t size = 0;
    RETURN_IF_FAILED(source.GetCodecData(&block, &size));
    const auto* data = static_cast<const Mp3CodecData*>(block);
    if (!data || size < sizeof *data || data->size != sizeof *data) return E_INVALIDARG;
    if (std::memcmp(data->tag, "MP3", sizeof data->tag) != 0) return E_INVALIDARG;
    info = &data->info;
    return S_OK;
}

// The two records share two runs of words: four from the bit rate on, and nine that hold the header's marks.
void CopyFileInfoToSettings(const Mp3FileInfo& info, Mp3EncodeSettings& settings) {
    // The destination offset comes first, then the origin.
    const auto copyWords = [&](size_t to, size_t from, size_t words) {
        std::ranges::copy(BytesOf(info).subspan(from, words * sizeof(int32_t)), MutableBytesOf(settings).data() + to);
    };
    copyWords(offsetof(Mp3EncodeSettings, bitrate), offsetof(Mp3FileInfo, bitrate), 4);
    // Nine words from offset 16 end at 52, just before vbrQuality. The flags at 64 are out of
    // reach, so the template keeps its own.
    copyWords(offsetof(Mp3EncodeSettings, reserved16), offsetof(Mp3FileInfo, reserved40), 9);
    settings.vbrOn = info.isVbr != 0;
    settings.vbrQuality = info.isVbr ? kDefaultVbrQuality : 0;
}

}  // namespace

HRESULT Mp3Writer::QueryInterface(REFIID iid, void** out) {
    // Both interfaces derive from IUnknown. COM identity needs one pointer for IID_IUnknown, so
    // the same base has to answer it.
    IFileWriter* primary = this;
    return FindInterface(iid, out,
                         {{IID_IUnknown, primary},
                          {IID_IFileWriter, primary},
                          {IID_ITemplateGenerator, static_cast<ITemplateGenerator*>(this)}});
}

// Keeps the path and the template. The references go before the array does, since the array holds
// bare pointers and wouldn't release them.
HRESULT Mp3Writer::Reset() {
    for (IUnknown* source : Sources()) {
        if (source) source->Release();
    }
    sources_.Reset();
    metadata_ = nullptr;
    items_.Reset();
    dirty_ = false;
    return S_OK;
}

HRESULT Mp3Writer::SetDirty(uint32_t, uint32_t) {
    dirty_ = true;
    return S_OK;
}

HRESULT Mp3Writer::SetFileName(const wchar_t* path) {
    // A path that is cut names another file, and so does the one that was set before.
    const bool fits = StrLen(path) < MAX_PATH;
    StrCopyN(path_, fits ? path : L"");
    return fits ? S_OK : E_BAD_FILE_NAME;
}

HRESULT Mp3Writer::GetFileName(wchar_t* buffer, int32_t capacity) {
    if (buffer && capacity > 0) StrCopyN(buffer, path_, capacity);
    return S_OK;
}

HRESULT Mp3Writer::GetOwner(IWriterPlugin** out) {
    return owner_->QueryInterface(IID_IWriterPlugin, reinterpret_cast<void**>(out));
}

HRESULT Mp3Writer::GetSourceCount(uint32_t* count) { return StoreResult(count, Sources().size()); }

HRESULT Mp3Writer::GetItems(WriterItem* items, uint32_t first, uint32_t count) {
    // Subtracting avoids a sum that could wrap: of 5 items, 3 from index 3 are refused because
    // only 2 remain. An empty list refuses any request, even for none.
    if (first >= items_.size() || count > items_.size() - first) return E_INVALIDARG;
    if (!items && count > 0) return E_POINTER;
    std::copy_n(items_.data() + first, count, items);
    return S_OK;
}

HRESULT Mp3Writer::SetItems(const WriterItem* items, uint32_t count) {
    if (!items && count > 0) return E_POINTER;
    return items_.Assign({items, count}) ? S_OK : E_OUTOFMEMORY;
}

HRESULT Mp3Writer::AddSource(IUnknown* source) {
    if (!sources_) RETURN_IF_FAILED(DynArray::Create(sources_.Put(), sizeof source, 0, 0, 0));
    // A null source is stored and counted too, so whoever walks the list has to expect one.
    RETURN_IF_FAILED(sources_->InsertByValue(DynArray::kEnd, source));
    // Only after the insertion, so that a failed one leaves no reference that Reset would never
    // release.
    if (source) source->AddRef();
    return S_OK;
}

HRESULT Mp3Writer::SetMetadata(IMediaMetadata* metadata) {
    metadata_ = metadata;
    return S_OK;
}

// A view of the array's own storage, not to be kept across AddSource or Reset.
std::span<IUnknown*> Mp3Writer::Sources() const {
    return sources_ ? sources_->Elements<IUnknown*>() : std::span<IUnknown*>();
}

ComPtr<IAudioStream> Mp3Writer::FindAudioSource() const {
    for (IUnknown* source : Sources()) {
        if (auto stream = QueryFor<IAudioStream>(source)) return stream;
    }
    return nullptr;
}

HRESULT Mp3Writer::EstimateFileSize(int64_t* bytes) {
    if (!bytes) return E_FAIL;
    *bytes = 0;
    // Also establishes that the template has a format block, which is dereferenced further down.
    if (!GetEncodeSettings(template_.get())) return E_FAIL;
    EncodeJob job;
    if (FAILED(PrepareRequestAndTags(job))) return E_FAIL;

    // Of the file that the save writes from this source, which may differ from the template's own format.
    const auto source = FindAudioSource();
    // From here on an unknown size is a success with 0 bytes, while missing settings or a failed
    // preparation gave E_FAIL.
    if (!source) return S_OK;
    WaveFormatBlock format;
    const bool known = SUCCEEDED(format.ReadFrom(*source.Get()));
    // May refer into `format`, which therefore has to outlive it. If the source can't tell its
    // format, the template's stands in.
    const WAVEFORMATEX& sourceFormat = known ? *format.Get() : SourceFormatOf(*template_->format);
    const SavedFormat saved = PlanSave(job.request, sourceFormat.nSamplesPerSec, sourceFormat.nChannels);
    const int64_t audioBytes = SavedAudioBytes(saved, ExpectedSourceFrames(*source.Get(), sourceFormat.nSamplesPerSec),
                                               sourceFormat.nSamplesPerSec);
    if (audioBytes <= 0) return S_OK;
    // Added after the 5 percent, which applies to the audio alone: 1000000 bytes of audio and 2000
    // of tags give 1052000.
    const int64_t tagBytes = job.WantsTags() ? kId3v1TagSize + NewFileId3v2TagSize(metadata_.Get(), *job.id3) : 0;
    *bytes = TruncateToInt64(static_cast<long double>(audioBytes) * kEstimatePercent / 100 + tagBytes);
    return S_OK;
}

HRESULT Mp3Writer::GenerateTemplate() {
    if (Sources().empty() || !Sources()[0] || !template_->format) return E_INVALIDARG;
    IUnknown* source = Sources()[0];
    ComPtr<ICodecData> codecData;
    RETURN_IF_FAILED(source->QueryInterface(IID_PPV_ARGS(codecData.GetAddressOf())));
    const Mp3FileInfo* info = nullptr;
    RETURN_IF_FAILED(GetMp3FileInfo(*codecData.Get(), info));

    // A missing or short blob is replaced by one that holds the settings alone, so such a template
    // has no ID3 record.
    if (!GetEncodeSettings(template_.get())) {
        constexpr uint32_t kSize = sizeof(Mp3EncodeSettings);
        RETURN_IF_FAILED(owner_->ReplaceSettings(*template_, owner_->AllocSettings(kSize), kSize));
    }
    // Looked up again, because the replacement changes where the settings are.
    Mp3EncodeSettings& settings = *GetEncodeSettings(template_.get());
    CopyFileInfoToSettings(*info, settings);

    ComPtr<IAudioStream> stream;
    // A failure from here on leaves the template with the settings already copied.
    RETURN_IF_FAILED(source->QueryInterface(IID_PPV_ARGS(stream.GetAddressOf())));
    WaveFormatBlock format;
    RETURN_IF_FAILED(format.ReadFrom(*stream.Get()));
    MakeWaveFormat(&template_->format->format, WAVE_FORMAT_PCM, format.Get()->nSamplesPerSec, 16,
                   format.Get()->nChannels);
    // Set here because neither run of copied words reaches this field.
    settings.sampleRate = format.Get()->nSamplesPerSec;
    // The file's own channels: a mix-down that the template held from an earlier choice would lose one. The
    // page goes by the flags too, whatever the word of its own mode says.
    if (format.Get()->nChannels >= 2) settings.flags &= ~ENCODE_MONO;

    StrCopyN(template_->name, L"Auto-generated");
    StrCopyN(template_->description, L"with GenerateTemplate");
    return S_OK;
}
