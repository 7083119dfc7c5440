/*
 * Serves decoded PCM by frame position and describes its format, length and codec. Bind must come
 * first: it creates the mutex, keeps the reader and derives the format from the file's facts.
 * Reads convert frames to bytes and seek every time, under the mutex that Close also takes.
 * Lifetime belongs to the owning file, to which each reference is passed on.
 */
#include "plugin/reading/audio_stream.h"

#include "audio/sample_format.h"
#include "foundation/status.h"
#include "foundation/wave_format.h"

void InitPcmFormatExtra(PcmFormatExtra& extra, const uint32_t* values) {
    extra = {sizeof extra, values != nullptr, {}};
    if (values) std::copy_n(values, std::size(extra.values), extra.values);
}

HRESULT Mp3AudioStream::Bind(Mp3Reader* reader, int64_t duration, const Mp3FileInfo& info) {
    if (!mutex_.Create()) return E_OUTOFMEMORY;
    const std::lock_guard lock(mutex_);
    reader_ = reader;
    codecData_.info = info;
    length_ = info.Length();
    duration_ = duration;
    BuildFormat();
    return S_OK;
}

void Mp3AudioStream::BuildFormat() {
    const Mp3FileInfo& info = codecData_.info;
    MakeWaveFormat(&format_, WAVE_FORMAT_PCM, info.sampleRate, info.bitsPerSample, info.channels);
    InitPcmFormatExtra(extra_, nullptr);
}

HRESULT Mp3AudioStream::QueryInterface(REFIID iid, void** out) {
    // IUnknown goes through this one base, so its address is the same whichever interface is
    // asked. ICodecData is a second base at another address and needs its own cast.
    IAudioStream* const stream = this;
    return FindInterface(iid, out,
                         {{IID_IUnknown, stream},
                          {IID_IMediaStream, stream},
                          {IID_IAudioStream, stream},
                          {IID_ICodecData, static_cast<ICodecData*>(this)}});
}

ULONG Mp3AudioStream::AddRef() {
    owner_.AddRef();
    return InterlockedIncrement(&references_);
}

ULONG Mp3AudioStream::Release() {
    // Kept in a local because no member may be read after the owner's release. The count is only
    // reported; reaching 0 destroys nothing by itself.
    const LONG left = InterlockedDecrement(&references_);
    owner_.Release();  // May be the end of this stream too.
    return left;
}

IMediaFile* Mp3AudioStream::GetFile() {
    owner_.AddRef();
    return &owner_;
}

HRESULT Mp3AudioStream::GetReserved5(uint32_t* out) { return StoreResult(out, 0); }

HRESULT Mp3AudioStream::GetStreamIds(int32_t* id1, int32_t* id2, int32_t* id3) {
    if (id1) *id1 = 1;
    if (id2) *id2 = -1;
    if (id3) *id3 = -1;
    return S_OK;
}

HRESULT Mp3AudioStream::GetDuration(int64_t* time) { return StoreResult(time, duration_); }

HRESULT Mp3AudioStream::GetStartTime(int64_t* time) { return StoreResult(time, 0); }

HRESULT Mp3AudioStream::SetThreadId(uint32_t threadId) {
    threadId_ = threadId;
    return S_OK;
}

HRESULT Mp3AudioStream::Close() {
    const std::lock_guard lock(mutex_);
    // Only the reader goes: length, duration and format still answer, and later reads get
    // E_FILE_OPEN.
    reader_.Reset();
    return S_OK;
}

HRESULT Mp3AudioStream::GetLength(int64_t* frames) { return StoreResult(frames, length_); }

HRESULT Mp3AudioStream::GetFormat(WAVEFORMATEX* format, uint32_t formatSize, uint32_t* formatNeeded,
                                  PcmFormatExtra* extra, uint32_t extraSize, uint32_t* extraNeeded) {
    if (formatNeeded) *formatNeeded = sizeof format_;
    if (extraNeeded) *extraNeeded = sizeof extra_;
    // Each block is judged by itself, so one may be filled although the call fails for the other.
    // A null pointer merely asks for the size.
    const bool formatTooSmall = format && formatSize < sizeof format_;
    const bool extraTooSmall = extra && extraSize < sizeof extra_;
    if (format && !formatTooSmall) *format = format_;
    if (extra && !extraTooSmall) *extra = extra_;
    return formatTooSmall || extraTooSmall ? E_OUTOFMEMORY : S_OK;
}

HRESULT Mp3AudioStream::SetFormat(const WAVEFORMATEX* format, const PcmFormatExtra* extra) {
    if (extra) requestedExtra_ = *extra;
    return !format || IsSameWaveFormat(*format, format_) ? S_OK : S_FALSE;
}

HRESULT Mp3AudioStream::GetFormatBlocks(WAVEFORMATEX** format, PcmFormatExtra** extra) {
    // Points into the stream itself, so the blocks last only as long as the stream.
    if (format) *format = &format_;
    if (extra) *extra = &extra_;
    return S_OK;
}

HRESULT Mp3AudioStream::ReadSamples(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) {
    const std::lock_guard lock(mutex_);
    if (!reader_) return E_FILE_OPEN;
    if (framesRead) *framesRead = 0;
    if (position >= length_) return S_FALSE;

    const uint32_t blockAlign = format_.nBlockAlign;
    uint32_t bytesRead = 0;
    HRESULT status = reader_->Seek(position);
    // The cap keeps the byte count within 32 bits: at 4 bytes a frame, for 16-bit stereo, it
    // allows 1073741823 frames, or 4294967292 bytes.
    if (SUCCEEDED(status))
        status = reader_->Read(buffer, std::min(frames, UINT32_MAX / blockAlign) * blockAlign, &bytesRead);
    // Counts whole frames only: 3998 bytes of 16-bit stereo make 999.
    if (SUCCEEDED(status) && framesRead) *framesRead = bytesRead / blockAlign;
    return status == E_END_OF_DATA ? S_FALSE : status;
}

HRESULT Mp3AudioStream::GetCodecData(void** data, uint32_t* size) {
    if (data) *data = &codecData_;
    if (size) *size = sizeof codecData_;
    return S_OK;
}
