// One MP3 file as a host sees it. What it has learnt of the file, and the stream that it handed out,
// outlive a Close, and follow the file's new content at the next Open.
#pragma once

#include "plugin/reading/audio_stream.h"
#include "plugin/reading/metadata_reader.h"

#include <memory>

struct StreamTableEntry {
    int32_t kind = 0;
    uint32_t index = 0;  // Among the streams of its kind.
    int64_t duration = 0;
    std::unique_ptr<Mp3AudioStream> stream;  // Made when it is first asked for.
};

class Mp3MediaFile final : public ComObject<IMediaFile> {
public:
    explicit Mp3MediaFile(IReaderPlugin* owner) : owner_(owner) {}

    // Makes Info() valid. E_INVALIDARG unless that was done before or the file is open.
    HRESULT Probe();
    const Mp3FileInfo& Info() const { return info_; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP GetFormatObject(IReaderPlugin** out) override;
    STDMETHODIMP GetText(wchar_t* buffer, int32_t capacity, int32_t type) override;
    STDMETHODIMP GetInfoText(wchar_t* buffer, int32_t capacity, uint32_t ignored, int32_t type) override;
    STDMETHODIMP GetValue(void* buffer, uint32_t size, int32_t type) override;
    STDMETHODIMP GetInfoValue(void* buffer, uint32_t size, uint32_t ignored, int32_t type) override;
    STDMETHODIMP Reserved8(uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP Close() override;
    STDMETHODIMP IsOpen() override { return opened_ ? S_OK : S_FALSE; }
    STDMETHODIMP Open(uint32_t flags, uint32_t ignored) override;
    STDMETHODIMP SetPath(const wchar_t* path) override;
    STDMETHODIMP GetPath(wchar_t* buffer, int32_t capacity) override;
    STDMETHODIMP GetDuration(int64_t* time) override;
    STDMETHODIMP GetStreamCount(uint32_t* count) override;
    STDMETHODIMP GetClassVersion(uint32_t* version) override;
    STDMETHODIMP GetStreamInfo(StreamInfoEntry* rows, uint32_t first, uint32_t count) override;
    STDMETHODIMP GetStreamType(uint32_t index, int32_t* kind, uint32_t* subIndex) override;
    STDMETHODIMP FindStream(uint32_t group, int32_t kind, uint32_t* index) override;
    STDMETHODIMP GetStream(IAudioStream** out, int32_t kind, uint32_t index) override;
    STDMETHODIMP SetStreamFormat(uint32_t index, uint32_t, uint32_t, const EncodeTemplate* encodeTemplate) override;
    STDMETHODIMP GetMetadata(IMediaMetadata** out) override;

private:
    static constexpr uint32_t kStreamCount = 1;

    ~Mp3MediaFile() override { Close(); }

    int64_t Duration() const;
    void BuildStreamTable();
    HRESULT CheckStreamIndex(uint32_t index);
    // Does nothing when the stream exists.
    HRESULT CreateStream(uint32_t index);
    HRESULT BindStream(Mp3AudioStream& stream);

    ComPtr<IReaderPlugin> owner_;
    wchar_t path_[MAX_PATH] = {};
    bool opened_ = false;
    bool probed_ = false;
    Mp3FileInfo info_;
    ComPtr<Mp3Reader> reader_;
    StreamTableEntry audio_;  // An MP3 file's table has this one entry.
    std::unique_ptr<Mp3MetadataReader> metadata_;
};
