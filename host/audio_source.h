// The audio that the host hands the plug-in to be encoded.
#pragma once

#include "sdk/audio_stream.h"
#include "sdk/com_object.h"

#include <mmreg.h>

#include <span>
#include <vector>

namespace host {

WAVEFORMATEX PcmFormat(DWORD sampleRate, WORD channels, WORD bits = 16, WORD tag = WAVE_FORMAT_PCM);
// The record in which Windows hands over samples of more than 16 bits. `subFormat` is WAVE_FORMAT_PCM or
// WAVE_FORMAT_IEEE_FLOAT; the valid bits fill the container unless given.
WAVEFORMATEXTENSIBLE ExtensibleFormat(DWORD sampleRate, WORD channels, WORD bits, WORD subFormat, WORD validBits = 0);

// So many frames of one format, which it can't convert. A subclass says where they come from.
class AudioSource : public ComObject<IAudioStream> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP GetFormatObject(IReaderPlugin**) override { return E_NOTIMPL; }
    STDMETHODIMP_(IMediaFile*) GetFile() override { return nullptr; }
    STDMETHODIMP GetReserved5(uint32_t*) override { return E_NOTIMPL; }
    STDMETHODIMP GetStreamIds(int32_t*, int32_t*, int32_t*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDuration(int64_t* time) override;
    STDMETHODIMP GetStartTime(int64_t* time) override { return StoreResult(time, 0); }
    STDMETHODIMP SetThreadId(uint32_t) override { return S_OK; }
    STDMETHODIMP Close() override { return S_OK; }

    STDMETHODIMP GetLength(int64_t* frames) override { return StoreResult(frames, length_); }
    STDMETHODIMP GetFormat(WAVEFORMATEX* format, uint32_t formatSize, uint32_t* formatNeeded, PcmFormatExtra* extra,
                           uint32_t extraSize, uint32_t* extraNeeded) override;
    STDMETHODIMP SetFormat(const WAVEFORMATEX*, const PcmFormatExtra*) override {
        ++setFormatCalls_;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetFormatBlocks(WAVEFORMATEX**, PcmFormatExtra**) override { return E_NOTIMPL; }
    STDMETHODIMP ReadSamples(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) override;
    STDMETHODIMP Reserved16(uint32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP Reserved17(uint32_t) override { return E_NOTIMPL; }

    // How often the plug-in asked for another format.
    int SetFormatCalls() const { return setFormatCalls_; }

protected:
    // The cbSize bytes behind the format are taken too.
    AudioSource(const WAVEFORMATEX& format, int64_t bytes);

    // Only bytes that the audio has are asked for.
    virtual HRESULT ReadBytes(int64_t offset, std::span<uint8_t> buffer) = 0;

private:
    const WAVEFORMATEX& Format() const { return *reinterpret_cast<const WAVEFORMATEX*>(format_.data()); }

    std::vector<uint8_t> format_;
    int64_t length_;
    int setFormatCalls_ = 0;
};

class MemorySource : public AudioSource {
public:
    template <class Sample>
    MemorySource(const WAVEFORMATEX& format, const std::vector<Sample>& samples)
        : AudioSource(format, samples.size() * sizeof(Sample)),
          bytes_(reinterpret_cast<const uint8_t*>(samples.data()),
                 reinterpret_cast<const uint8_t*>(samples.data() + samples.size())) {}

private:
    HRESULT ReadBytes(int64_t offset, std::span<uint8_t> buffer) override;

    std::vector<uint8_t> bytes_;
};

}  // namespace host
