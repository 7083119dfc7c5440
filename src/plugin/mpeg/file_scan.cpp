#include "plugin/mpeg/file_scan.h"

#include "plugin/mpeg/frame_walker.h"

namespace {

constexpr int kId3v1Bytes = 128;
constexpr size_t kId3v2HeaderBytes = 10;
constexpr uint8_t kId3v24FooterFlag = 0x10;

bool FindHeader(ByteSpan bytes, size_t positions, MpegFrameHeader& header, size_t& offset) {
    for (offset = 0; offset < std::min(positions, bytes.size()); ++offset) {
        if (ParseFrameHeader(bytes.subspan(offset), header)) return true;
    }
    return false;
}

struct WalkTotals {
    MpegFrameHeader first;
    int64_t samples = 0;
    int64_t bytes = 0;
    bool bitrateChanged = false;
};

// Goes past `sampleLimit` only once the bit rate has changed. It counts the frames that the decoder will
// find, since samples beyond a file's length are out of a host's reach.
WalkTotals WalkFrames(HANDLE file, int64_t start, int64_t end, uint32_t flags, int64_t sampleLimit) {
    WalkTotals totals;
    if (FAILED(ReadNextFrameHeader(file, totals.first, true, start))) return totals;
    FileWindow window(file, end);
    FrameWalker walker(window, start, FrameSync(totals.first));
    FileFrame frame;
    while ((totals.samples < sampleLimit || totals.bitrateChanged) &&
           walker.Next(frame, flags & SCAN_RESYNC ? kAnyJunk : 0)) {
        totals.bitrateChanged |= FrameBitrate(frame.header) != FrameBitrate(totals.first);
        totals.samples += frame.header.samples;
        totals.bytes += frame.header.length;
    }
    return totals;
}

}  // namespace

HRESULT ReadNextFrameHeader(HANDLE file, MpegFrameHeader& header, bool resync, int64_t& offset) {
    uint8_t buffer[kResyncPositions + kFrameHeaderBytes - 1];
    size_t size = 0;
    size_t skipped = 0;
    if (!SeekTo(file, offset) || !ReadUpTo(file, {buffer, resync ? sizeof buffer : kFrameHeaderBytes}, size) ||
        !FindHeader({buffer, size}, kResyncPositions, header, skipped))
        return E_FILE_READ;
    offset += skipped;
    return SeekTo(file, offset + kFrameHeaderBytes) ? S_OK : E_FILE_READ;
}

HRESULT FindFrameHeaderInBuffer(ByteSpan bytes, MpegFrameHeader& header, bool resync, size_t* offset) {
    const size_t positions = std::min<size_t>(bytes.size() / kFrameHeaderBytes, resync ? kResyncPositions : 1);
    size_t found = 0;
    if (!FindHeader(bytes, positions, header, found)) return E_FILE_READ;
    if (offset) *offset = found;
    return S_OK;
}

uint32_t Id3v2TagLength(ByteSpan bytes) {
    if (bytes.size() < kId3v2HeaderBytes || !HasTextAt(bytes, 0, "ID3")) return 0;
    const uint32_t size = bytes[6] << 21 | bytes[7] << 14 | bytes[8] << 7 | bytes[9];
    const bool hasFooter = bytes[3] == 4 && (bytes[5] & kId3v24FooterFlag);
    return size + kId3v2HeaderBytes * (hasFooter ? 2 : 1);
}

int64_t SkipId3v2Tags(HANDLE file, int64_t offset, int64_t end) {
    uint8_t header[kId3v2HeaderBytes];
    while (ReadExactlyAt(file, offset, header)) {
        const uint32_t length = Id3v2TagLength(header);
        if (length == 0 || offset + length >= end) break;
        offset += length;
    }
    return offset;
}

bool DetectTags(HANDLE file, int64_t& audioEnd, int64_t* audioStart, uint32_t* tagFlags) {
    uint32_t flags = 0;
    bool found = false;
    uint8_t mark[3];
    if (audioEnd >= kId3v1Bytes && ReadExactlyAt(file, audioEnd - kId3v1Bytes, mark) && HasTextAt(mark, 0, "TAG")) {
        flags |= FILE_TAG_ID3V1;
        audioEnd -= kId3v1Bytes;
        found = true;
    }
    uint8_t header[kId3v2HeaderBytes];
    if (const uint32_t length = ReadExactlyAt(file, 0, header) ? Id3v2TagLength(header) : 0) {
        flags |= FILE_TAG_ID3V2;
        if (length - kId3v2HeaderBytes < audioEnd) {
            if (audioStart) *audioStart = length;
            found = true;
        }
    }
    SeekTo(file, 0);
    if (tagFlags) *tagFlags = flags;
    return found;
}

int64_t CountSamplesExact(HANDLE file, int64_t start, uint32_t flags, bool* bitrateChanged) {
    const WalkTotals totals = WalkFrames(file, start, GetFileSize64(file), flags, INT64_MAX);
    if (bitrateChanged) *bitrateChanged = totals.bitrateChanged;
    return totals.samples;
}

int64_t EstimateSampleCountWithBytes(HANDLE file, int64_t start, int64_t end, uint32_t flags, bool* bitrateChanged,
                                     int64_t* bytes) {
    WalkTotals totals = WalkFrames(file, start, end, flags, kEstimateSamples);
    if (!totals.bitrateChanged && totals.samples > 0) {
        totals.bytes = end - start;
        totals.samples = ExtrapolateSampleCount(totals.bytes, totals.first);
    }
    if (bitrateChanged) *bitrateChanged = totals.bitrateChanged;
    if (bytes) *bytes = totals.bytes;
    return totals.samples;
}

int64_t EstimateSampleCount(HANDLE file, int64_t start, int64_t end, uint32_t flags, bool* bitrateChanged) {
    return EstimateSampleCountWithBytes(file, start, end, flags, bitrateChanged, nullptr);
}

// In whole numbers, because a quotient rounded just below a whole result would lose the last sample.
int64_t ExtrapolateSampleCount(int64_t bytes, const MpegFrameHeader& header) {
    const int bytesPerSecond = FrameBitrate(header) / 8;
    return bytes > 0 && bytesPerSecond > 0 ? bytes * FrameSampleRate(header) / bytesPerSecond : 0;
}
