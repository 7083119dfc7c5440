/*
 * Lets an encoder pull bytes out of a host's stream, which counts in frames. Attach comes first,
 * since reading the format, the length or the samples goes straight to the source. The first
 * GetFormat or Read settles the format: the stream's record is read, and where it doesn't suit,
 * the host is asked for 16-bit PCM. Read then turns the buffer's bytes into frames and moves a
 * position that is kept here, not in the stream.
 */
#include "plugin/writing/source_adapter.h"

#include "audio/mixing.h"
#include "audio/sample_format.h"
#include "foundation/status.h"
#include "foundation/time_units.h"
#include "foundation/wave_format.h"
#include "sdk/wave_format_tags.h"

bool IsNonPcmFormatTag(WORD tag) {
    // The extensible tag isn't listed and so counts as non-PCM, which is why NeedsPcm16Format
    // settles such records before it asks here.
    constexpr WORD kPcmTags[] = {WAVE_FORMAT_PCM, WAVE_FORMAT_IEEE_FLOAT, WAVE_FORMAT_PCM_UNPACKED,
                                 WAVE_FORMAT_PCM_SIGNED, WAVE_FORMAT_PCM_BIG_ENDIAN};
    return std::ranges::count(kPcmTags, tag) == 0;
}

bool NeedsPcm16Format(const WAVEFORMATEX& format) {
    // The division drops odd bits: 12-bit stereo in blocks of 4 bytes gives 2 * 1 = 2, which
    // doesn't match, so the answer is true whatever the tag.
    if (format.nBlockAlign != format.nChannels * (format.wBitsPerSample / 8)) return true;
    // Windows hands samples of more than 16 bits over in the extensible record. Those of its PCM and float
    // subtypes are read as they are, which keeps their precision, and asks nothing of the host.
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) return GetSampleFormat(format) == SAMPLE_NONE;
    return IsNonPcmFormatTag(format.wFormatTag);
}

int64_t ExpectedSourceFrames(IAudioStream& source, uint32_t sampleRate) {
    int64_t frames = 0;
    // A length of 0 counts as unknown, and the duration is tried next.
    if (SUCCEEDED(source.GetLength(&frames)) && frames > 0) return frames;
    int64_t duration = 0;
    return SUCCEEDED(source.GetDuration(&duration)) ? TimeToSamples(duration, sampleRate) : 0;
}

HRESULT WaveFormatBlock::Allocate(size_t size) {
    Reset();
    // A 16-byte PCM record still gets 18 bytes, so that cbSize lies inside the block.
    return bytes_.Resize(std::max(size, sizeof(WAVEFORMATEX))) ? S_OK : E_OUTOFMEMORY;
}

HRESULT WaveFormatBlock::ReadFrom(IAudioStream& stream) {
    uint32_t size = 0;
    uint32_t extraSize = 0;
    // The first call asks for the size alone. If the second one fails, the block stays allocated,
    // so a non-null Get doesn't prove that this succeeded.
    RETURN_IF_FAILED(stream.GetFormat(nullptr, 0, &size, nullptr, 0, &extraSize));
    RETURN_IF_FAILED(Allocate(size));
    RETURN_IF_FAILED(stream.GetFormat(Get(), bytes_.size(), &size, nullptr, 0, &extraSize));
    // Whoever reads the extension goes by cbSize, so it mustn't promise more than the host gave.
    Get()->cbSize = std::min<size_t>(Get()->cbSize, bytes_.size() - sizeof(WAVEFORMATEX));
    return S_OK;
}

HRESULT WaveFormatBlock::Assign(const WAVEFORMATEX& format) {
    // The two plain formats may come in the short record, which ends before cbSize.
    const bool plain = format.wFormatTag == WAVE_FORMAT_PCM || format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    const size_t size = plain ? offsetof(WAVEFORMATEX, cbSize) : sizeof format + format.cbSize;
    // Built aside, so that a failed allocation keeps the old format, and `format` may even lie in
    // the block that is replaced.
    WaveFormatBlock copy;
    RETURN_IF_FAILED(copy.Allocate(size));
    std::memcpy(copy.Get(), &format, size);
    *this = std::move(copy);
    return S_OK;
}

HRESULT EncoderSourceAdapter::Attach(IAudioStream* source) {
    source_ = source;
    return SetLength(GetLength());
}

HRESULT EncoderSourceAdapter::NegotiateFormat() {
    RETURN_IF_FAILED(format_.ReadFrom(*source_.Get()));
    WAVEFORMATEX* format = format_.Get();
    // A host that can't say what its own samples are can't be trusted to convert them either.
    if (ClaimsMoreBitsThanItsWord(*format)) {
        formatFailure_ = E_UNSUPPORTED_FORMAT;
        return formatFailure_;
    }
    // Taken before MakeWaveFormat writes over the record that it comes from.
    channelMask_ = ChannelMaskOf(*format);
    if (!NeedsPcm16Format(*format)) return S_OK;
    MakeWaveFormat(format, WAVE_FORMAT_PCM, format->nSamplesPerSec, 16, format->nChannels);
    return source_->SetFormat(format, nullptr);
}

const WAVEFORMATEX* EncoderSourceAdapter::GetFormat() {
    // A failure can leave a record in the block. Unless it is dropped, the next call would return
    // it as if it were agreed; as it is, that call negotiates again.
    if (!format_.Get() && FAILED(NegotiateFormat())) format_.Reset();
    return format_.Get();
}

int64_t EncoderSourceAdapter::GetLength() {
    int64_t frames = 0;
    // The stored length is just the fallback for a source that can't tell its own.
    return SUCCEEDED(source_->GetLength(&frames)) ? frames : length_;
}

int64_t EncoderSourceAdapter::ExpectedLength() {
    const WAVEFORMATEX* format = GetFormat();
    return format ? ExpectedSourceFrames(*source_.Get(), format->nSamplesPerSec) : 0;
}

HRESULT EncoderSourceAdapter::SetLength(int64_t frames) {
    length_ = frames;
    return S_OK;
}

HRESULT EncoderSourceAdapter::Skip(int64_t frames) {
    position_ += frames;
    return S_OK;
}

HRESULT EncoderSourceAdapter::Read(MutableByteSpan buffer, size_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    const WAVEFORMATEX* format = GetFormat();
    if (!format || format->nBlockAlign == 0) return E_UNEXPECTED;

    // With 4-byte frames a buffer of 4610 bytes asks for 1152 frames, and its last 2 bytes stay
    // untouched.
    const uint32_t wanted = buffer.size() / format->nBlockAlign;
    uint32_t frames = 0;
    const HRESULT status = source_->ReadSamples(position_, buffer.data(), wanted, &frames);
    if (FAILED(status)) return status == E_END_OF_DATA ? S_FALSE : status;
    // A count above the request would carry the position and the byte count beyond what the buffer
    // holds.
    frames = std::min(frames, wanted);
    Skip(frames);
    if (bytesRead) *bytesRead = frames * format->nBlockAlign;
    return status;
}

HRESULT EncoderSourceAdapter::GetName(wchar_t* buffer, int capacity) {
    if (capacity > 0) buffer[0] = L'\0';
    return S_OK;
}
