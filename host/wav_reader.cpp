/*
 * Walks the chunks of a RIFF file until it has met a format record and then the samples, and wraps
 * the open handle in a stream that reads the samples on request. OpenWavFile owns the handle until
 * it moves it into the WavSource, so a failure on the way closes the file. Reads go through ReadAt
 * with absolute offsets, and so don't depend on where an earlier read left the file pointer.
 */
#include "host/wav_reader.h"

#include "host/audio_source.h"
#include "host/failure.h"
#include "sdk/fourcc.h"
#include "sdk/handles.h"

#include <algorithm>
#include <optional>

namespace host {
namespace {

struct ChunkHeader {
    uint32_t id;
    uint32_t size;
};

struct RiffHeader {
    ChunkHeader chunk;
    uint32_t form;
};

// A short read counts as a failure. The chunk loop in OpenWavFile relies on this to stop at the
// end of the file.
bool ReadAt(HANDLE file, int64_t offset, void* buffer, DWORD size) {
    DWORD done = 0;
    return SetFilePointerEx(file, {.QuadPart = offset}, nullptr, FILE_BEGIN) &&
           ReadFile(file, buffer, size, &done, nullptr) && done == size;
}

class WavSource : public AudioSource {
public:
    WavSource(UniqueFile file, const WAVEFORMATEX& format, int64_t start, int64_t bytes)
        : AudioSource(format, bytes), file_(std::move(file)), start_(start) {}

private:
    HRESULT ReadBytes(int64_t offset, std::span<uint8_t> buffer) override {
        return ReadAt(file_.Get(), start_ + offset, buffer.data(), buffer.size()) ? S_OK : E_FILE_READ;
    }

    UniqueFile file_;
    // Where the body of the data chunk begins in the file. Offsets given to ReadBytes count from
    // here.
    int64_t start_;
};

// An extensible record is handed over as it is, as Windows hosts do with samples of more than 16 bits.
std::optional<WAVEFORMATEXTENSIBLE> ReadPcmFormat(HANDLE file, int64_t offset, uint32_t size) {
    WAVEFORMATEXTENSIBLE record = {};
    // A record shorter than the structure leaves the rest zero. One that ends before
    // wBitsPerSample thus has 0 bits and is refused below.
    if (!ReadAt(file, offset, &record, std::min<uint32_t>(size, sizeof record))) return std::nullopt;
    const WAVEFORMATEX& stored = record.Format;
    const bool extensible = stored.wFormatTag == WAVE_FORMAT_EXTENSIBLE;
    if (extensible && size < sizeof record) return std::nullopt;
    // The first field of the subformat GUID holds the plain tag, so both kinds of record pass
    // through the same test.
    const WORD tag = extensible ? record.SubFormat.Data1 : stored.wFormatTag;
    const WORD bits = stored.wBitsPerSample;
    const bool known = tag == WAVE_FORMAT_PCM ? bits == 8 || bits == 16 || bits == 24 || bits == 32
                                              : tag == WAVE_FORMAT_IEEE_FLOAT && (bits == 32 || bits == 64);
    if (!known || stored.nChannels == 0 || stored.nSamplesPerSec == 0) return std::nullopt;
    if (extensible) {
        // The speakers too, which decide how more than two channels are folded.
        WAVEFORMATEXTENSIBLE handed =
            ExtensibleFormat(stored.nSamplesPerSec, stored.nChannels, bits, tag, record.Samples.wValidBitsPerSample);
        handed.dwChannelMask = record.dwChannelMask;
        return handed;
    }
    WAVEFORMATEXTENSIBLE plain = {};
    plain.Format = PcmFormat(stored.nSamplesPerSec, stored.nChannels, bits, tag);
    return plain;
}

}  // namespace

ComPtr<IAudioStream> OpenWavFile(const std::filesystem::path& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER fileSize;
    if (!file || !GetFileSizeEx(file.Get(), &fileSize)) throw Failure(path, E_FILE_OPEN);
    RiffHeader riff;
    if (!ReadAt(file.Get(), 0, &riff, sizeof riff) || riff.chunk.id != FourCC("RIFF") || riff.form != FourCC("WAVE"))
        throw Failure(path, "not a WAV file");

    std::optional<WAVEFORMATEXTENSIBLE> format;
    ChunkHeader chunk;
    // With a 16-byte format chunk at offset 12, its body is at 20, the next header at 36 and that
    // chunk's body at 44. A data chunk that comes before the format is skipped like an unknown
    // one.
    for (int64_t offset = sizeof riff; ReadAt(file.Get(), offset, &chunk, sizeof chunk);) {
        const int64_t body = offset + sizeof chunk;
        if (chunk.id == FourCC("fmt ")) {
            format = ReadPcmFormat(file.Get(), body, chunk.size);
            if (!format) throw Failure(path, "the audio is not PCM");
        } else if (chunk.id == FourCC("data") && format) {
            // A file that was written through a pipe, or cut, has less than it says.
            const int64_t bytes = std::min<int64_t>(chunk.size, fileSize.QuadPart - body);
            return MakeComObject<WavSource>(std::move(file), format->Format, body, bytes);
        }
        // Chunks start at even offsets, so a body of 5 bytes takes up 6. The sum is made in 64
        // bits and can't wrap for a large size.
        offset = body + chunk.size + chunk.size % 2;
    }
    throw Failure(path, E_FILE_CORRUPT);
}

}  // namespace host
