// One open MP3 file, decoded to interleaved 16-bit PCM from any sample on. One thread at a time.
#pragma once

#include "foundation/memory.h"
#include "plugin/codec/decoder_stream.h"
#include "plugin/mpeg/seek_index.h"
#include "plugin/reading/file_info.h"
#include "sdk/com_object.h"
#include "sdk/status_codes.h"

enum Mp3OpenFlags : uint32_t {
    MP3_OPEN_RESYNC = 0x1,      // A seek may pass over junk between frames.
    MP3_OPEN_SEEK_INDEX = 0x2,  // Fill the seek index at once where the file's numbers tell exact samples.
};

struct IMp3Reader : IUnknown {
    // Works on a closed reader too; an open one answers for its own file.
    STDMETHOD(GetFileInfo)(const wchar_t* path, Mp3FileInfo* info) = 0;
    // Returns the file's number. MP3 files have neither that nor a name.
    STDMETHOD_(uint32_t, GetName)(wchar_t* buffer, int32_t capacity) = 0;
    STDMETHOD(Open)(const wchar_t* path, uint32_t flags) = 0;
    STDMETHOD(Close)() = 0;
    // E_END_OF_DATA for a sample beyond the end; the end itself is a position.
    STDMETHOD(Seek)(int64_t sample) = 0;
    // Fewer bytes only at the end, and E_END_OF_DATA when none are left.
    STDMETHOD(Read)(void* buffer, uint32_t bytes, uint32_t* bytesRead) = 0;
};
SDK_DECLARE_IID(IMp3Reader, 0xAE31B1FE, 0x28BD, 0x11D3, 0x8A, 0x32, 0x00, 0xC0, 0x4F, 0x8E, 0xF3, 0x56)

class Mp3Reader final : public ComObject<IMp3Reader> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP GetFileInfo(const wchar_t* path, Mp3FileInfo* info) override;
    STDMETHODIMP_(uint32_t) GetName(wchar_t* buffer, int32_t capacity) override;
    STDMETHODIMP Open(const wchar_t* path, uint32_t flags) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP Seek(int64_t sample) override;
    STDMETHODIMP Read(void* buffer, uint32_t bytes, uint32_t* bytesRead) override;

    // Appends a copy of each MetadataTextItem of the tags.
    HRESULT CopyMetadataItems(const wchar_t* path, DynArray& destination);

    std::span<const SeekPoint> SeekPoints() const { return index_.Points(); }

private:
    static constexpr size_t kInputBytes = 4096;

    // A frame at which decoding could start, and what it would have by the time it matters.
    struct RunUp {
        SeekPoint start;
        bool fillsReservoir = false;
    };

    ~Mp3Reader() override { Close(); }

    HRESULT OpenFile(const wchar_t* path);
    HRESULT OpenDecoder();
    HRESULT ResetInfo();
    HRESULT EnsureInfo(const wchar_t* path);

    void RestartAt(SeekPoint frame);
    HRESULT Deliver(uint8_t* buffer, int64_t bytes);
    HRESULT DecodeMore(int64_t wantedBytes);
    HRESULT RefillInput();
    int BlockAlign() const { return info_.channels * sizeof(int16_t); }

    HRESULT FindSeekStart(int64_t target, SeekPoint& start);
    HRESULT WalkRunUp(FileWindow& window, int64_t from, int64_t target, RunUp& runUp);
    FrameSync ExpectedSync() const { return {info_.sampleRate, info_.channels}; }
    void AddSeekPoint(int64_t sample, int64_t offset) { index_.Add({sample, offset}); }
    void BuildSeekIndex();
    void BuildSeekIndexCbr();
    HRESULT BuildSeekIndexFromVbriToc(const VbriFrameBlock& vbri);

    UniqueFile file_;
    uint32_t openFlags_ = 0;
    AudioLayout layout_;
    Mp3FileInfo info_;
    bool infoValid_ = false;
    UniqueDynArray metadataItems_;

    // These count from the first frame's first sample, which a host sees only after `delay_`.
    int64_t positionBytes_ = 0;
    int64_t endSample_ = 0;  // Lowered when a frame can't be decoded.
    int32_t delay_ = 0;
    SeekPoint cachedFrame_;  // Where the last seek began to decode.
    SeekIndex index_;

    DecoderStreamDesc stream_;
    int64_t inputOffset_ = 0;  // Of the next bytes to be read from the file.
    MutableByteSpan pendingInput_;
    ByteSpan pendingOutput_;
    uint8_t input_[kInputBytes] = {};
    GlobalBlock output_;
};
