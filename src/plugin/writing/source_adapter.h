// A host's audio source as the encode loop wants it: read by bytes from a position of its own, in a format
// that the converters know.
#pragma once

#include "foundation/bytes.h"
#include "foundation/memory.h"
#include "sdk/audio_stream.h"
#include "sdk/com_object.h"

bool IsNonPcmFormatTag(WORD tag);
// Whether the source has to be asked for 16-bit PCM instead.
bool NeedsPcm16Format(const WAVEFORMATEX& format);

// A format record with whatever follows it. It is never shorter than a WAVEFORMATEX.
class WaveFormatBlock {
public:
    HRESULT ReadFrom(IAudioStream& stream);
    HRESULT Assign(const WAVEFORMATEX& format);
    void Reset() { bytes_.Reset(); }
    // Null while it holds none.
    WAVEFORMATEX* Get() { return reinterpret_cast<WAVEFORMATEX*>(bytes_.data()); }

private:
    HRESULT Allocate(size_t size);

    GlobalBlock bytes_;
};

// The source's length in its own frames, or as its duration counts them where it tells no length; 0 where it
// tells neither. The size estimate and the save's progress go by it.
int64_t ExpectedSourceFrames(IAudioStream& source, uint32_t sampleRate);

class EncoderSourceAdapter : public ComObject<IUnknown> {
public:
    HRESULT Attach(IAudioStream* source);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return FindInterface(iid, out, {}); }

    // Null when the source has no format that can be read; `FormatFailure` then says why.
    const WAVEFORMATEX* GetFormat();
    // E_UNSUPPORTED_FORMAT for a record that contradicts itself, else E_UNEXPECTED.
    HRESULT FormatFailure() const { return formatFailure_; }
    // The speakers of the source's own record, which a 16-bit format that the host is asked for can't name.
    uint32_t ChannelMask() const { return channelMask_; }
    HRESULT SetFormat(const WAVEFORMATEX& format) { return format_.Assign(format); }
    // In frames, as the source tells it now.
    int64_t GetLength();
    // As ExpectedSourceFrames counts them.
    int64_t ExpectedLength();
    HRESULT SetLength(int64_t frames);
    HRESULT Skip(int64_t frames);
    HRESULT Reserved8(uint32_t, uint32_t) { return E_NOTIMPL; }
    // Whole frames only. S_FALSE is the end of the source, and may come with its last bytes.
    HRESULT Read(MutableByteSpan buffer, size_t* bytesRead);
    HRESULT Reserved10(uint32_t, uint32_t) { return S_OK; }
    HRESULT GetName(wchar_t* buffer, int capacity);

private:
    HRESULT NegotiateFormat();

    WaveFormatBlock format_;
    HRESULT formatFailure_ = E_UNEXPECTED;
    uint32_t channelMask_ = 0;
    int64_t position_ = 0;
    int64_t length_ = 0;
    ComPtr<IAudioStream> source_;
};
