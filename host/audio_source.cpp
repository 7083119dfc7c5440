#include "host/audio_source.h"

#include "sdk/status_codes.h"

#include <algorithm>

namespace host {

WAVEFORMATEX PcmFormat(DWORD sampleRate, WORD channels, WORD bits, WORD tag) {
    const WORD frameBytes = channels * (bits / 8);
    return {tag, channels, sampleRate, sampleRate * frameBytes, frameBytes, bits, 0};
}

AudioSource::AudioSource(const WAVEFORMATEX& format, int64_t bytes)
    : format_(format), length_(format.nBlockAlign ? bytes / format.nBlockAlign : 0) {}

HRESULT AudioSource::QueryInterface(REFIID iid, void** out) {
    return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_IMediaStream, this}, {IID_IAudioStream, this}});
}

HRESULT AudioSource::GetDuration(int64_t* time) {
    constexpr int64_t kUnitsPerSecond = 10'000'000;
    return StoreResult(time, format_.nSamplesPerSec ? length_ * kUnitsPerSecond / format_.nSamplesPerSec : 0);
}

HRESULT AudioSource::GetFormat(WAVEFORMATEX* format, uint32_t formatSize, uint32_t* formatNeeded, PcmFormatExtra*,
                               uint32_t, uint32_t* extraNeeded) {
    if (formatNeeded) *formatNeeded = sizeof format_;
    if (extraNeeded) *extraNeeded = 0;
    if (!format) return S_OK;
    return formatSize < sizeof format_ ? E_BUFFER_TOO_SMALL : StoreResult(format, format_);
}

HRESULT AudioSource::ReadSamples(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) {
    if (position < 0) return E_INVALIDARG;
    if (position >= length_) return E_END_OF_DATA;
    frames = std::min<int64_t>(frames, length_ - position);
    if (framesRead) *framesRead = frames;
    return ReadBytes(position * format_.nBlockAlign, {static_cast<uint8_t*>(buffer), frames * format_.nBlockAlign});
}

HRESULT MemorySource::ReadBytes(int64_t offset, std::span<uint8_t> buffer) {
    std::copy_n(bytes_.begin() + offset, buffer.size(), buffer.begin());
    return S_OK;
}

}  // namespace host
