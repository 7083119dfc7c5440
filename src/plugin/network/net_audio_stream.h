// The one stream of a network source: it tells the PCM format, and passes samples on to the host's sink.
#pragma once

#include "sdk/net_source.h"

#include <atomic>

class NetBlockRing;
class NetMp3Source;

// The host's references keep the source alive, and the source owns the stream.
class NetAudioStream final : public INetAudioStream {
public:
    explicit NetAudioStream(NetMp3Source& owner) : owner_(owner) {}

    HRESULT Init(uint32_t index);
    // On the decode thread, which may outlive the owner: this doesn't touch it.
    HRESULT Deliver(int64_t time, const void* samples, uint32_t bytes);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetType(int32_t* kind, uint32_t* index) override;
    STDMETHODIMP GetDuration(int64_t* time) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* needed) override;
    STDMETHODIMP SetSink(INetPcmSink* sink) override;

private:
    NetMp3Source& owner_;
    LONG references_ = 1;
    uint32_t index_ = 0;
    const NetBlockRing* ring_ = nullptr;
    WAVEFORMATEX format_ = {};
    std::atomic<INetPcmSink*> sink_ = nullptr;
};
