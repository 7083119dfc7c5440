/*
 * Presents one path to the host as a media file with a single audio stream, texts, values and a
 * metadata object. Queries about format or length go through Probe, which asks the open reader
 * once and fills info_ and the stream table; from then on they are answered from memory, even
 * after Close. Open makes a new reader, renews that knowledge if there was any, and binds the
 * stream and the metadata object to the new reader. Both are made on first request and then kept.
 */
#include "plugin/reading/media_file.h"

#include "foundation/resources.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/time_units.h"
#include "plugin/server/format_text.h"
#include "resources/plugin_ids.h"

namespace {

constexpr int kInfoTextChars = 260;

// False for a kind of text that an MP3 file doesn't have.
bool DescribeFormat(const Mp3FileInfo& info, int32_t type, wchar_t (&text)[kInfoTextChars]) {
    const DescribedFormat format = {info.bitrate, info.sampleRate, info.channels, info.isVbr != 0};
    if (type == MEDIA_INFO_TEXT_CODEC)
        StrCopyN(text, g_resourceStrings->GetString(IDS_CODEC_NAME));
    else if (type == MEDIA_INFO_TEXT_SUMMARY)
        FormatSummaryText(format, text, kInfoTextChars);
    else if (type == MEDIA_INFO_TEXT_BITRATE)
        FormatBitrateText(format, text, kInfoTextChars);
    else
        return false;
    return true;
}

void CopyOut(wchar_t* buffer, int32_t capacity, const wchar_t* text) {
    if (buffer) StrCopyN(buffer, text, capacity);
}

}  // namespace

HRESULT Mp3MediaFile::QueryInterface(REFIID iid, void** out) {
    return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_IMediaFile, this}});
}

HRESULT Mp3MediaFile::GetFormatObject(IReaderPlugin** out) {
    if (!owner_) return E_NOTIMPL;
    return out ? owner_.CopyTo(out) : E_POINTER;
}

HRESULT Mp3MediaFile::GetClassVersion(uint32_t* version) {
    return owner_ ? owner_->GetClassVersion(version) : E_NOTIMPL;
}

HRESULT Mp3MediaFile::SetPath(const wchar_t* path) {
    if (opened_) return E_FAIL;
    // Cut short, it would name another file.
    if (StrLen(path) >= MAX_PATH) return E_BAD_FILE_NAME;
    // At most 259 characters get here, MAX_PATH being 260, so the terminator still fits and
    // nothing is cut.
    StrCopyN(path_, path);
    return S_OK;
}

HRESULT Mp3MediaFile::GetPath(wchar_t* buffer, int32_t capacity) {
    CopyOut(buffer, capacity, path_);
    return S_OK;
}

HRESULT Mp3MediaFile::Open(uint32_t flags, uint32_t) {
    if (opened_) return S_OK;
    if (metadata_) metadata_->Clear();
    reader_.Reset();
    // For a file that it has seen before, the host is told exactly what became of it.
    if (probed_) {
        // The reader reports a failed open as a plain E_FILE_OPEN, so the file is opened here
        // first, just to get the system's own error.
        const UniqueFile file = OpenForReading(path_);
        if (!file) return LastErrorToStatus();
    }
    ComPtr<Mp3Reader> reader = MakeComObject<Mp3Reader>();
    if (!reader) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(reader->Open(path_, MP3_OPEN_RESYNC | (flags & MEDIA_OPEN_SEEK_INDEX ? MP3_OPEN_SEEK_INDEX : 0u)));
    // The reader has just read it anyway, and a file can change without its time stamp showing it.
    if (probed_) {
        // Open has left the reader's info valid, so this copies it and doesn't read the file
        // again.
        RETURN_IF_FAILED(reader->GetFileInfo(path_, &info_));
        BuildStreamTable();
    }
    // Set only now, so that a failure above leaves the file closed and without a reader.
    reader_ = std::move(reader);
    opened_ = true;
    if (metadata_) metadata_->SetReader(reader_.Get());
    // BindStream passes the reader on only while opened_ is true, so this has to come after that
    // is set.
    return audio_.stream ? BindStream(*audio_.stream) : S_OK;
}

HRESULT Mp3MediaFile::Close() {
    // Goes first, while the reader it was bound to is still open. The destructor comes here too,
    // perhaps with neither a stream nor an open reader.
    if (audio_.stream) audio_.stream->Close();
    if (opened_) reader_->Close();
    opened_ = false;
    return S_OK;
}

HRESULT Mp3MediaFile::Probe() {
    if (probed_) return S_OK;
    if (!opened_) return E_INVALIDARG;
    RETURN_IF_FAILED(reader_->GetFileInfo(path_, &info_));
    BuildStreamTable();
    probed_ = true;
    return S_OK;
}

// Keeps the stream, to which the host may hold references.
void Mp3MediaFile::BuildStreamTable() { audio_ = {STREAM_KIND_AUDIO, 0, Duration(), std::move(audio_.stream)}; }

HRESULT Mp3MediaFile::GetText(wchar_t* buffer, int32_t capacity, int32_t type) {
    if (type == MEDIA_TEXT_BITRATE) return GetInfoText(buffer, capacity, 0, MEDIA_INFO_TEXT_BITRATE);
    const bool known = type == MEDIA_TEXT_TYPE_NAME;
    CopyOut(buffer, capacity, known ? g_resourceStrings->GetString(IDS_TYPE_NAME) : L"");
    return known ? S_OK : S_FALSE;
}

HRESULT Mp3MediaFile::GetInfoText(wchar_t* buffer, int32_t capacity, uint32_t, int32_t type) {
    wchar_t text[kInfoTextChars] = {};
    // Without a probed file, or for an unknown type, the host gets an empty text and S_FALSE, not
    // an error.
    const bool known = SUCCEEDED(Probe()) && DescribeFormat(info_, type, text);
    CopyOut(buffer, capacity, text);
    return known ? S_OK : S_FALSE;
}

HRESULT Mp3MediaFile::GetValue(void* buffer, uint32_t size, int32_t type) {
    return type == MEDIA_VALUE_BYTE_RATE ? GetInfoValue(buffer, size, 0, MEDIA_INFO_VALUE_BYTE_RATE) : S_FALSE;
}

HRESULT Mp3MediaFile::GetInfoValue(void* buffer, uint32_t size, uint32_t, int32_t type) {
    if (FAILED(Probe()) || type != MEDIA_INFO_VALUE_BYTE_RATE || !buffer || size < sizeof(int64_t)) return S_FALSE;
    // A bitrate of 128000 gives 16000. With a variable bitrate the value is 0, still with S_OK.
    StoreLe<int64_t>(buffer, info_.isVbr ? 0 : info_.bitrate / 8);
    return S_OK;
}

HRESULT Mp3MediaFile::GetDuration(int64_t* time) {
    RETURN_IF_FAILED(Probe());
    return StoreResult(time, Duration());
}

// Rounded down, so that no time within the duration lies past the last sample.
int64_t Mp3MediaFile::Duration() const {
    // Callers fill info_ first, as the sample rate is the divisor. Multiplying in floating point
    // avoids a 64-bit overflow; 22050 samples at 44100 Hz come to half of kTimeUnitsPerSecond.
    return TruncateToInt64(static_cast<long double>(info_.Length()) * kTimeUnitsPerSecond / info_.sampleRate);
}

HRESULT Mp3MediaFile::GetStreamCount(uint32_t* count) {
    RETURN_IF_FAILED(Probe());
    return StoreResult(count, kStreamCount);
}

HRESULT Mp3MediaFile::GetStreamInfo(StreamInfoEntry* rows, uint32_t first, uint32_t count) {
    RETURN_IF_FAILED(Probe());
    // Widened because 32 bits would wrap: a first of 4294967295 and a count of 2 would add up to 1
    // and pass. With a count other than 0, only row 0 gets through.
    if (uint64_t{first} + count > kStreamCount) return E_INVALIDARG;
    if (count == 0) return S_OK;
    if (!rows) return E_POINTER;
    RETURN_IF_FAILED(CreateStream(first));
    rows->kind = audio_.kind;
    rows->length = info_.Length();
    return audio_.stream->GetFormat(rows->format, rows->formatSize, &rows->formatNeeded, rows->extra, rows->extraSize,
                                    &rows->extraNeeded);
}

HRESULT Mp3MediaFile::GetStreamType(uint32_t index, int32_t* kind, uint32_t* subIndex) {
    RETURN_IF_FAILED(CheckStreamIndex(index));
    if (kind) *kind = audio_.kind;
    if (subIndex) *subIndex = audio_.index;
    return S_OK;
}

HRESULT Mp3MediaFile::FindStream(uint32_t group, int32_t kind, uint32_t* index) {
    RETURN_IF_FAILED(Probe());
    return group == 0 && kind == audio_.kind ? StoreResult(index, 0) : E_INVALIDARG;
}

HRESULT Mp3MediaFile::GetStream(IAudioStream** out, int32_t kind, uint32_t index) {
    // With a kind given, the index counts among the streams of that kind, and FindStream turns it
    // into an index into the whole table. With STREAM_KIND_ANY it is one already.
    if (kind != STREAM_KIND_ANY) RETURN_IF_FAILED(FindStream(index, kind, &index));
    RETURN_IF_FAILED(CreateStream(index));
    return audio_.stream->QueryInterface(IID_IAudioStream, reinterpret_cast<void**>(out));
}

HRESULT Mp3MediaFile::SetStreamFormat(uint32_t index, uint32_t, uint32_t, const EncodeTemplate* encodeTemplate) {
    RETURN_IF_FAILED(CreateStream(index));
    if (!encodeTemplate || !encodeTemplate->format) return audio_.stream->SetFormat(nullptr, nullptr);
    const TemplateFormat& wanted = *encodeTemplate->format;
    const PcmFormatExtra extra = wanted.extra;
    return audio_.stream->SetFormat(&wanted.format, &extra);
}

HRESULT Mp3MediaFile::GetMetadata(IMediaMetadata** out) {
    if (!metadata_) metadata_.reset(new (std::nothrow) Mp3MetadataReader(*this));
    if (!metadata_) return E_OUTOFMEMORY;
    metadata_->SetReader(reader_.Get());
    return metadata_->QueryInterface(IID_IMediaMetadata, reinterpret_cast<void**>(out));
}

HRESULT Mp3MediaFile::CheckStreamIndex(uint32_t index) {
    RETURN_IF_FAILED(Probe());
    return index < kStreamCount ? S_OK : E_INVALIDARG;
}

HRESULT Mp3MediaFile::CreateStream(uint32_t index) {
    RETURN_IF_FAILED(CheckStreamIndex(index));
    if (audio_.stream) return S_OK;
    std::unique_ptr<Mp3AudioStream> stream(new (std::nothrow) Mp3AudioStream(*this));
    if (!stream) return E_OUTOFMEMORY;
    // Bound before it is stored, so that a failure leaves the table empty and the next request
    // tries again.
    RETURN_IF_FAILED(BindStream(*stream));
    audio_.stream = std::move(stream);
    return S_OK;
}

HRESULT Mp3MediaFile::BindStream(Mp3AudioStream& stream) {
    // A closed file still gives its stream the duration and format, so a stream can be made after
    // Close if the file was probed.
    return stream.Bind(opened_ ? reader_.Get() : nullptr, audio_.duration, info_);
}
