/*
 * Describes PCM audio in Windows' format records and serves it to the plug-in as a stream of whole
 * frames. AudioSource answers the questions about format and length and checks each read; it then
 * turns frames into bytes for the subclass's ReadBytes, which MemorySource fills from its own copy
 * of the samples.
 */
#include "host/audio_source.h"

#include "sdk/status_codes.h"

#include <algorithm>

namespace host {

WAVEFORMATEX PcmFormat(DWORD sampleRate, WORD channels, WORD bits, WORD tag) {
    const WORD frameBytes = channels * (bits / 8);
    return {tag, channels, sampleRate, sampleRate * frameBytes, frameBytes, bits, 0};
}

WAVEFORMATEXTENSIBLE ExtensibleFormat(DWORD sampleRate, WORD channels, WORD bits, WORD subFormat, WORD validBits) {
    WAVEFORMATEXTENSIBLE record = {};
    record.Format = PcmFormat(sampleRate, channels, bits, WAVE_FORMAT_EXTENSIBLE);
    // The bytes behind the basic record, which AudioSource relies on to copy the whole of it.
    record.Format.cbSize = sizeof record - sizeof record.Format;
    record.Samples.wValidBitsPerSample = validBits ? validBits : bits;
    record.dwChannelMask = channels == 1 ? SPEAKER_FRONT_CENTER : SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    // The subtype GUIDs for PCM and float differ only in their first field, which is the old
    // format tag.
    record.SubFormat = {subFormat, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    return record;
}

// Reads cbSize bytes past the format, so it must be the head of a record that really has them. A
// partial frame at the end isn't counted: 10 bytes in frames of 4 make 2 frames.
AudioSource::AudioSource(const WAVEFORMATEX& format, int64_t bytes)
    : format_(reinterpret_cast<const uint8_t*>(&format),
              reinterpret_cast<const uint8_t*>(&format) + sizeof format + format.cbSize),
      length_(format.nBlockAlign ? bytes / format.nBlockAlign : 0) {}

HRESULT AudioSource::QueryInterface(REFIID iid, void** out) {
    return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_IMediaStream, this}, {IID_IAudioStream, this}});
}

HRESULT AudioSource::GetDuration(int64_t* time) {
    constexpr int64_t kUnitsPerSecond = 10'000'000;
    const DWORD rate = Format().nSamplesPerSec;
    // In units of 100 ns: 22050 frames at 44100 Hz give 5000000.
    return StoreResult(time, rate ? length_ * kUnitsPerSecond / rate : 0);
}

HRESULT AudioSource::GetFormat(WAVEFORMATEX* format, uint32_t formatSize, uint32_t* formatNeeded, PcmFormatExtra*,
                               uint32_t, uint32_t* extraNeeded) {
    // The size is stored before any check, so a caller can ask for it with a null format and then
    // come back with a large enough buffer.
    if (formatNeeded) *formatNeeded = format_.size();
    if (extraNeeded) *extraNeeded = 0;
    if (!format) return S_OK;
    if (formatSize < format_.size()) return E_BUFFER_TOO_SMALL;
    std::ranges::copy(format_, reinterpret_cast<uint8_t*>(format));
    return S_OK;
}

HRESULT AudioSource::ReadSamples(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) {
    if (position < 0) return E_INVALIDARG;
    if (position >= length_) return E_END_OF_DATA;
    // A read across the end is cut short: of 100 frames, 20 from position 90 give 10.
    frames = std::min<int64_t>(frames, length_ - position);
    if (framesRead) *framesRead = frames;
    const WORD frameBytes = Format().nBlockAlign;
    return ReadBytes(position * frameBytes, {static_cast<uint8_t*>(buffer), frames * frameBytes});
}

HRESULT MemorySource::ReadBytes(int64_t offset, std::span<uint8_t> buffer) {
    // Has no bounds check of its own; ReadSamples has already cut the range to what exists.
    std::copy_n(bytes_.begin() + offset, buffer.size(), buffer.begin());
    return S_OK;
}

}  // namespace host
