// The one audio stream of a media file: 16-bit PCM at the file's rate and channels, read by position.
// The file owns it, and a reference to the stream keeps the file alive.
#pragma once

#include "foundation/lock.h"
#include "plugin/reading/mp3_reader.h"
#include "sdk/reader_plugin.h"

// `values`: the six words that make the record valid, or null.
void InitPcmFormatExtra(PcmFormatExtra& extra, const uint32_t* values);

class Mp3AudioStream final : public IAudioStream, public ICodecData {
public:
    explicit Mp3AudioStream(IMediaFile& owner) : owner_(owner) {}

    // Without a reader the stream only describes the file.
    HRESULT Bind(Mp3Reader* reader, int64_t duration, const Mp3FileInfo& info);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetFormatObject(IReaderPlugin** out) override { return owner_.GetFormatObject(out); }
    STDMETHODIMP_(IMediaFile*) GetFile() override;
    STDMETHODIMP GetReserved5(uint32_t* out) override;
    STDMETHODIMP GetStreamIds(int32_t* id1, int32_t* id2, int32_t* id3) override;
    STDMETHODIMP GetDuration(int64_t* time) override;
    STDMETHODIMP GetStartTime(int64_t* time) override;
    STDMETHODIMP SetThreadId(uint32_t threadId) override;
    STDMETHODIMP Close() override;

    STDMETHODIMP GetLength(int64_t* frames) override;
    STDMETHODIMP GetFormat(WAVEFORMATEX* format, uint32_t formatSize, uint32_t* formatNeeded, PcmFormatExtra* extra,
                           uint32_t extraSize, uint32_t* extraNeeded) override;
    // S_FALSE for another format than the stream's own, which never changes.
    STDMETHODIMP SetFormat(const WAVEFORMATEX* format, const PcmFormatExtra* extra) override;
    STDMETHODIMP GetFormatBlocks(WAVEFORMATEX** format, PcmFormatExtra** extra) override;
    STDMETHODIMP ReadSamples(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) override;
    STDMETHODIMP Reserved16(uint32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP Reserved17(uint32_t) override { return S_OK; }

    STDMETHODIMP GetCodecData(void** data, uint32_t* size) override;

private:
    void BuildFormat();

    IMediaFile& owner_;
    LONG references_ = 0;
    uint32_t threadId_ = GetCurrentThreadId();
    int64_t duration_ = -1;
    int64_t length_ = 0;
    Mp3CodecData codecData_ = {sizeof(Mp3CodecData), "MP3", {}};
    WAVEFORMATEX format_ = {};
    PcmFormatExtra extra_ = {};
    PcmFormatExtra requestedExtra_ = {};

    Mutex mutex_;  // Guards the reader, which has no lock of its own.
    ComPtr<Mp3Reader> reader_;
};
