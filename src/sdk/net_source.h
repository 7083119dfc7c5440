// The network side: an MP3 stream that is decoded while it downloads. The plug-in pushes samples and
// status changes to the host from threads of its own.
#pragma once

#include "sdk/audio_stream.h"

enum NetStatus : int32_t {
    NET_STATUS_BUFFER_READY = 0,
    NET_STATUS_CONNECTED = 1,
    NET_STATUS_BUFFERING = 2,
    NET_STATUS_DECODING_STARTED = 3,
    NET_STATUS_DECODING_ENDED = 4,
    NET_STATUS_REBUFFERING = 5,
    NET_STATUS_CONNECTING = 6,
    NET_STATUS_OPENED = 7,
    NET_STATUS_SERVER_FULL = 10,
    NET_STATUS_OPEN_FAILED = 16,
};

// INetMp3Source::GetStreamProperty: an int64_t.
inline constexpr int32_t NET_PROPERTY_BYTES_PER_SECOND = 2;

inline constexpr CLSID CLSID_NetMp3Source = {
    0xC2EDC9A9, 0x63C6, 0x11D4, {0x8B, 0x3E, 0x00, 0xAA, 0x00, 0x6B, 0xA2, 0xBA}};

// The host's. It is called on the opening thread and on the decode thread.
struct INetStatusSink : IUnknown {
    STDMETHOD(OnStatus)(NetStatus status, uint32_t, uint32_t) = 0;
};

// The host's, and no COM object: it must live until decoding has been stopped. A failure ends decoding.
struct INetPcmSink {
    STDMETHOD(OnSamples)(int64_t time, const void* samples, uint32_t frames) = 0;
};

struct INetAudioStream : IUnknown {
    STDMETHOD(GetType)(int32_t* kind, uint32_t* index) = 0;
    STDMETHOD(GetDuration)(int64_t* time) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(GetFormat)(WAVEFORMATEX* format, uint32_t size, uint32_t* needed) = 0;
    STDMETHOD(SetSink)(INetPcmSink* sink) = 0;
};
SDK_DECLARE_IID(INetAudioStream, 0x3404280F, 0x5838, 0x11D4, 0xBB, 0x62, 0x00, 0x50, 0xDA, 0x1A, 0x5B, 0x06)

struct INetMp3Source : IUnknown {
    // S_FALSE for an empty stream, which leaves the source unopened.
    STDMETHOD(Open)(uint32_t, uint32_t) = 0;
    STDMETHOD(Close)() = 0;
    STDMETHOD(SetFactor)(double factor) = 0;
    STDMETHOD(GetTempCopyFlag)() = 0;
    // Fetch the stream first: only one that exists by now is given samples.
    STDMETHOD(StartDecode)(uint32_t, uint32_t, uint32_t, uint32_t, int64_t* startTime) = 0;
    // Answers E_FAIL when it has stopped a thread, and ends the download too.
    STDMETHOD(StopDecode)() = 0;
    // Answers E_NOTIMPL although it works.
    STDMETHOD(TogglePause)(uint32_t) = 0;
    STDMETHOD(SetStatusSink)(INetStatusSink* sink) = 0;
    STDMETHOD(SetUrl)(const wchar_t* url) = 0;
    // 0 when the stream doesn't tell.
    STDMETHOD(GetDuration)(int64_t* time) = 0;
    STDMETHOD(GetStreamCount)(uint32_t* count) = 0;
    STDMETHOD(GetStreamMask)(uint32_t* mask) = 0;
    STDMETHOD(GetStreamType)(uint32_t index, int32_t* kind) = 0;
    STDMETHOD(GetStreamProperty)(void* value, uint32_t size, uint32_t index, int32_t id) = 0;
    // `length` comes in as the buffer's capacity.
    STDMETHOD(GetInfoText)(uint32_t id, wchar_t* buffer, int32_t* length) = 0;
    STDMETHOD(GetStream)(INetAudioStream** out, uint32_t index) = 0;
};
SDK_DECLARE_IID(INetMp3Source, 0x3404280D, 0x5838, 0x11D4, 0xBB, 0x62, 0x00, 0x50, 0xDA, 0x1A, 0x5B, 0x06)

struct INetMp3Factory : IUnknown {
    // The sink serves the next open only.
    STDMETHOD(SetStatusSink)(INetStatusSink* sink) = 0;
    STDMETHOD(OpenUrl)(INetMp3Source** out, const wchar_t* url, uint32_t argument) = 0;
    STDMETHOD(GetClassId)(GUID* out) = 0;
    STDMETHOD(GetDescription)
    (wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity, wchar_t* schemes,
     int32_t schemesCapacity, wchar_t* typeName, int32_t typeNameCapacity) = 0;
};
SDK_DECLARE_IID(INetMp3Factory, 0x3404280C, 0x5838, 0x11D4, 0xBB, 0x62, 0x00, 0x50, 0xDA, 0x1A, 0x5B, 0x06)
