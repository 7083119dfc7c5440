/*
 * Reads the format and the markers of AIFF and uncompressed AIFC files, and converts their sample
 * rates. IsPcmAiffFile checks the form and leaves the file at the first chunk, where
 * AiffReadFormat goes on to the common chunk and then to the sound chunk. Walking and removing
 * chunks is left to AiffFile. The functions share no state but the file's position, so the order
 * of reads and seeks matters.
 */
#include "tags/chunks/aiff.h"

#include "foundation/wave_format.h"
#include "sdk/wave_format_tags.h"

#include <bit>

namespace {

constexpr uint32_t kCommonId = AiffId("COMM");
constexpr uint32_t kSoundId = AiffId("SSND");
// 2 bytes of channels, 4 of frames, 2 of bits and 10 of sample rate. AIFC adds a 4-byte
// compression id, which makes 22.
constexpr size_t kAiffCommonSize = 18;
constexpr size_t kAifcCommonSize = 22;
// Two 32-bit numbers, offset and block size, stand before the samples and count in the chunk's
// size.
constexpr int64_t kSoundHeaderSize = 8;
constexpr size_t kMarkerHeadSize = 7;

constexpr uint16_t kSignBit = 0x8000;
// An exponent word of 16383 means 2 to the power 0; the sign is in the bit above the exponent.
constexpr int kExponentBias = 16383;
constexpr uint32_t kFallbackRate = 44100;

struct CommonChunk {
    uint16_t channels = 0;
    uint32_t frames = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    uint32_t compression = 0;
};

// Searches from the form's first chunk and returns there.
HRESULT ReadCommonChunk(HANDLE file, int64_t remaining, bool isAifc, CommonChunk& common) {
    // Puts the file back at the first chunk on each way out, as the sound chunk may stand before
    // this one.
    const PositionKeeper keeper(file);
    int64_t size = 0;
    RETURN_IF_FAILED(AiffFindChunk(file, kCommonId, size, &remaining));
    // Zeroed because AIFF fills only 18 of the 22 bytes: its compression then reads as 0 below.
    uint8_t bytes[kAifcCommonSize] = {};
    const size_t wanted = isAifc ? kAifcCommonSize : kAiffCommonSize;
    if (size < wanted) return E_FILE_READ;
    RETURN_IF_FAILED(ReadChunkBytes(file, {bytes, wanted}));

    ByteReader reader(bytes);
    common.channels = reader.ReadBe<uint16_t>();
    common.frames = reader.ReadBe<uint32_t>();
    common.bits = reader.ReadBe<uint16_t>();
    const auto exponent = reader.ReadBe<uint16_t>();
    uint16_t mantissa[4];
    for (uint16_t& word : mantissa) word = reader.ReadBe<uint16_t>();
    common.rate = ExtendedToSampleRate(exponent, mantissa);
    common.compression = reader.ReadBe<uint32_t>();
    return S_OK;
}

WAVEFORMATEX FormatOf(const CommonChunk& common) {
    WAVEFORMATEX format;
    // Byte order means nothing to 8-bit samples, but their sign does: AIFF's are signed, those of
    // WAVE_FORMAT_PCM are not.
    MakeWaveFormat(&format, common.bits == 8 ? WAVE_FORMAT_PCM_SIGNED : WAVE_FORMAT_PCM_BIG_ENDIAN, common.rate,
                   common.bits, common.channels);
    // AiffReadFormat divides by this, and the file's own numbers may lead to 0.
    format.nBlockAlign = std::max<WORD>(format.nBlockAlign, 1);
    return format;
}

}  // namespace

HRESULT AiffReadPair(HANDLE file, uint32_t& first, uint32_t& second) {
    RETURN_IF_FAILED(AiffReadU32(file, first));
    return AiffReadU32(file, second);
}

HRESULT AiffWritePair(HANDLE file, uint32_t first, uint32_t second) {
    RETURN_IF_FAILED(AiffWriteU32(file, first));
    return AiffWriteU32(file, second);
}

HRESULT AiffReadFormHeader(HANDLE file, AiffChunkHeader& header, uint32_t& type) {
    RETURN_IF_FAILED(AiffReadPair(file, header.id, header.size));
    return header.id == AiffFormat::kFormId ? AiffReadU32(file, type) : E_FILE_CORRUPT;
}

HRESULT AiffScanForChunk(HANDLE file, uint32_t id, int64_t& size) { return AiffFindChunk(file, id, size, nullptr); }

HRESULT AiffFindChunkFromStart(HANDLE file, uint32_t id, int64_t& size) {
    int64_t formSize = 0;
    if (FAILED(AiffFile::EnterForm(file, formSize))) return E_NO_RIFF_HEADER;
    // An unbounded walk ends with a failed read when the chunk isn't there, so each failure is
    // turned into the one code for a missing chunk.
    return SUCCEEDED(AiffScanForChunk(file, id, size)) ? S_OK : E_ITEM_NOT_FOUND;
}

bool IsPcmAiffFile(HANDLE file, uint32_t* formSize, bool* isAifc) {
    if (isAifc) *isAifc = false;
    AiffChunkHeader form;
    uint32_t type = 0;
    if (!SeekTo(file, 0) || FAILED(AiffReadFormHeader(file, form, type))) return false;
    if (type != AiffId("AIFF") && type != AiffId("AIFC")) return false;
    if (formSize) *formSize = form.size;
    if (type == AiffId("AIFF")) return true;

    // Set before the compression is known, so it is true for a compressed AIFC file too, although
    // the result is then false.
    if (isAifc) *isAifc = true;
    CommonChunk common;
    return SUCCEEDED(ReadCommonChunk(file, form.size, true, common)) && common.compression == AiffId("NONE");
}

HRESULT AiffReadFormat(HANDLE file, WAVEFORMATEX* format, uint32_t* frames, int64_t* dataPosition) {
    uint32_t formSize = 0;
    bool isAifc = false;
    if (!IsPcmAiffFile(file, &formSize, &isAifc)) return E_FILE_CORRUPT;
    CommonChunk common;
    RETURN_IF_FAILED(ReadCommonChunk(file, formSize, isAifc, common));
    const WAVEFORMATEX found = FormatOf(common);
    // Copies the 16 bytes in front of cbSize.
    if (format) std::memcpy(format, &found, offsetof(WAVEFORMATEX, cbSize));

    int64_t size = 0;
    int64_t remaining = formSize;
    RETURN_IF_FAILED(AiffFindChunk(file, kSoundId, size, &remaining));
    uint32_t offset = 0;
    uint32_t blockSize = 0;
    RETURN_IF_FAILED(AiffReadPair(file, offset, blockSize));
    // The file is now behind the 8-byte header, so both limits count from the same place. A large
    // offset can make the result negative, which the clamp below turns into 0 frames.
    const int64_t dataSize = std::min(size - kSoundHeaderSize, BytesLeftInFile(file)) - offset;
    // With 4-byte frames, 1000 bytes of samples give 250 frames, or 240 if the common chunk says
    // 240.
    if (frames) *frames = static_cast<uint32_t>(std::clamp<int64_t>(dataSize / found.nBlockAlign, 0, common.frames));
    if (dataPosition) *dataPosition = GetFilePosition(file) + offset;
    return S_OK;
}

HRESULT AiffFindMarker(HANDLE file, AiffMarker& marker, uint16_t id) {
    int64_t size = 0;
    RETURN_IF_FAILED(AiffFindChunkFromStart(file, kAiffMarkersId, size));
    uint16_t count = 0;
    RETURN_IF_FAILED(AiffReadU16(file, count));
    for (size -= sizeof count; count > 0 && size >= kMarkerHeadSize; --count) {
        uint8_t head[kMarkerHeadSize];
        if (!ReadExactly(file, head)) return E_NO_RIFF_HEADER;
        ByteReader reader(head);
        // Braces fix the order of evaluation from left to right, which the reader needs, as each
        // call moves it on. On a match the file is left at the first byte of the name.
        marker = {reader.ReadBe<uint16_t>(), reader.ReadBe<uint32_t>(), reader.Read<uint8_t>()};
        if (marker.id == id) return S_OK;
        // The length byte and the name together are padded to an even length.
        const int nameSize = marker.nameLength | 1;
        // A name of 4 bytes takes 5 here and one of 5 also takes 5; with the length byte both make
        // 6.
        RETURN_IF_FAILED(SkipChunkBytes(file, nameSize));
        size -= kMarkerHeadSize + nameSize;
    }
    return E_ITEM_NOT_FOUND;
}

HRESULT AiffRemoveChunk(HANDLE file, uint32_t id, int64_t* removed) {
    if (removed) *removed = 0;
    // IsAiffFile refuses compressed AIFC, so such a file is left unchanged and the count stays 0.
    return IsAiffFile(file, nullptr) ? AiffFile::RemoveChunk(file, id, removed, false) : E_FILE_CORRUPT;
}

uint32_t ExtendedToSampleRate(uint16_t exponent, const uint16_t (&mantissa)[4]) {
    if (exponent & kSignBit) return kFallbackRate;
    const int power = exponent - kExponentBias;
    // The value is below 1, and no whole rate is left of it.
    if (power < 0) return 0;
    if (power > 31) return UINT32_MAX;
    // The mantissa's first bit is worth 2 to that power; its lower half is all fraction.
    return (uint32_t{mantissa[0]} << 16 | mantissa[1]) >> (31 - power);
}

// Shifts the rate until its highest bit is bit 31, as the format wants the mantissa's first bit
// set. 8000 has its highest bit at 12, so it is shifted by 19 to 0xFA000000, with exponent 16395;
// ExtendedToSampleRate shifts it back by 19.
void SampleRateToExtended(uint32_t rate, uint16_t& exponent, uint16_t (&mantissa)[4]) {
    // The | 1 is for a rate of 0, which would otherwise give power -1 and a shift by 32. It gets
    // power 0 and a zero mantissa, and reads back as 0.
    const int power = 31 - std::countl_zero(rate | 1);
    const uint32_t bits = rate << (31 - power);
    exponent = static_cast<uint16_t>(kExponentBias + power);
    mantissa[0] = HIWORD(bits);
    mantissa[1] = LOWORD(bits);
    mantissa[2] = mantissa[3] = 0;
}
