#include "plugin/network/net_audio_stream.h"

#include "plugin/network/net_source.h"
#include "sdk/reader_plugin.h"

HRESULT NetAudioStream::Init(uint32_t index) {
    ring_ = owner_.GetRing();
    const WAVEFORMATEX* format = owner_.GetPcmFormat();
    if (!ring_ || !format) return E_UNEXPECTED;
    index_ = index;
    format_ = *format;
    return S_OK;
}

HRESULT NetAudioStream::Deliver(int64_t time, const void* samples, uint32_t bytes) {
    INetPcmSink* sink = sink_;
    return sink ? sink->OnSamples(time, samples, bytes / format_.nBlockAlign) : S_OK;
}

HRESULT NetAudioStream::QueryInterface(REFIID iid, void** out) {
    return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_INetAudioStream, this}});
}

ULONG NetAudioStream::AddRef() {
    owner_.AddRef();
    return InterlockedIncrement(&references_);
}

ULONG NetAudioStream::Release() {
    const LONG left = InterlockedDecrement(&references_);
    owner_.Release();  // This may be the end of both.
    return left;
}

HRESULT NetAudioStream::GetType(int32_t* kind, uint32_t* index) {
    if (kind) *kind = STREAM_KIND_AUDIO;
    if (index) *index = index_;
    return S_OK;
}

HRESULT NetAudioStream::GetDuration(int64_t* time) { return owner_.GetDuration(time); }

HRESULT NetAudioStream::Reset() {
    ring_ = nullptr;
    return S_OK;
}

HRESULT NetAudioStream::GetFormat(WAVEFORMATEX* format, uint32_t size, uint32_t* needed) {
    if (needed) *needed = sizeof format_;
    if (!format) return S_OK;
    if (size < sizeof format_) return E_OUTOFMEMORY;
    *format = format_;
    return S_OK;
}

HRESULT NetAudioStream::SetSink(INetPcmSink* sink) {
    sink_ = sink;
    return S_OK;
}
