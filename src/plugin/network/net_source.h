// An MP3 stream at a URL. Opening connects and reads as far as the first frames; decoding then runs on a
// thread of its own, once. The host calls it from one thread at a time, but may close it from another
// while it opens.
#pragma once

#include "foundation/lock.h"
#include "plugin/network/net_decoder.h"
#include "plugin/network/stream_head.h"
#include "sdk/reader_plugin.h"

#include <optional>

struct AudioLayout;

struct NetStreamEntry {
    int32_t kind = STREAM_KIND_AUDIO;
    uint32_t index = 0;
    uint32_t bitrate = 0;
    std::shared_ptr<NetAudioStream> stream;  // Made when the host asks for it.
};

class NetMp3Source : public ComObject<INetMp3Source> {
public:
    // Both are null unless the source is open.
    const NetBlockRing* GetRing() const { return ring_.get(); }
    const WAVEFORMATEX* GetPcmFormat() const { return pcmFormat_ ? &*pcmFormat_ : nullptr; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP Open(uint32_t, uint32_t) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP SetFactor(double factor) override;
    STDMETHODIMP GetTempCopyFlag() override;
    STDMETHODIMP StartDecode(uint32_t, uint32_t, uint32_t, uint32_t, int64_t* startTime) override;
    STDMETHODIMP StopDecode() override;
    STDMETHODIMP TogglePause(uint32_t) override;
    STDMETHODIMP SetStatusSink(INetStatusSink* sink) override;
    STDMETHODIMP SetUrl(const wchar_t* url) override;
    STDMETHODIMP GetDuration(int64_t* time) override;
    STDMETHODIMP GetStreamCount(uint32_t* count) override;
    STDMETHODIMP GetStreamMask(uint32_t* mask) override;
    STDMETHODIMP GetStreamType(uint32_t index, int32_t* kind) override;
    STDMETHODIMP GetStreamProperty(void* value, uint32_t size, uint32_t index, int32_t id) override;
    STDMETHODIMP GetInfoText(uint32_t id, wchar_t* buffer, int32_t* length) override;
    STDMETHODIMP GetStream(INetAudioStream** out, uint32_t index) override;

private:
    ~NetMp3Source() override { Close(); }

    bool IsClosedWhileOpening();
    HRESULT Connect(Deadline deadline);
    HRESULT ParseFirstBlock(Deadline deadline);
    // The probe's layout is what the duration and the header frame's skip go by, so that the three agree.
    HRESULT ProbeFormat(HeadBuffer& buffer, AudioLayout& layout);
    // `held`: the bytes from the first frame to the end, where the server said; else -1.
    int64_t FindDuration(const AudioLayout& layout, int64_t held) const;
    void SkipHeaderFrame(HeadBuffer& buffer, const AudioLayout& layout);
    void BuildStreamTable();
    HRESULT CheckStreamIndex(uint32_t index) const;
    HRESULT EnsureStream(uint32_t index);
    // The table is the last thing that a successful open makes, and it outlasts Close.
    bool IsHeadParsed() const { return entry_.has_value(); }

    GlobalArray<wchar_t> url_;
    ComPtr<INetStatusSink> statusSink_;
    double factor_ = 1.0;

    // A host may close the source from another thread, or from a status, while it opens.
    CriticalSection openingLock_;  // Guards what follows.
    bool opening_ = false;
    bool closedWhileOpening_ = false;
    std::shared_ptr<NetBlockRing> connecting_;  // While its open runs.
    std::shared_ptr<NetBlockRing> ring_;        // Once it has connected.
    bool ringInUse_ = false;                    // By a decode thread that didn't end when it was stopped.
    StreamHead head_;
    MPEGLAYER3WAVEFORMAT format_ = {};
    std::optional<WAVEFORMATEX> pcmFormat_;
    GlobalBlock firstBytes_;      // Until decoding takes them.
    IcyMetadataFilter metadata_;  // Where it stands after them.
    int32_t delay_ = 0;
    bool decodeStarted_ = false;
    std::shared_ptr<NetDecoder> decoder_;

    int64_t duration_ = 0;
    uint32_t streamCount_ = 0;
    std::optional<NetStreamEntry> entry_;
};
