#include "plugin/mpeg/xing_writer.h"

#include "foundation/file.h"
#include "plugin/mpeg/file_scan.h"

namespace {

// 48 kbit/s, the lowest bit rate whose frame has room for the table.
constexpr int kXingBitrateIndex = 3;
constexpr size_t kXingFrameBytes = 156;

// The first frame may be an earlier header frame, so the second one tells the format. S_FALSE: no frames.
HRESULT ScanStream(HANDLE file, int64_t start, XingFrameInfo& info, int& channels) {
    MpegFrameHeader header;
    int64_t offset = start;
    if (FAILED(ReadNextFrameHeader(file, header, true, offset))) return S_FALSE;
    offset += header.length;
    if (!SeekTo(file, offset)) return E_FILE_READ;
    RETURN_IF_FAILED(ReadNextFrameHeader(file, header, true, offset));
    info.sampleRate = FrameSampleRate(header);
    channels = FrameChannelCount(header);

    int64_t end = GetFileSize64(file);
    DetectTags(file, end, nullptr, nullptr);
    int64_t bytes = 0;
    const int64_t samples = EstimateSampleCountWithBytes(file, start, end, SCAN_RESYNC, nullptr, &bytes);
    info.frames = static_cast<int32_t>(samples / Layer3SamplesPerFrame(kXingSampleRate));
    info.bytes = static_cast<int32_t>(bytes);
    return S_OK;
}

}  // namespace

HRESULT WriteXingHeader(HANDLE file, XingFrameInfo info, int channels, FrameMarks marks, bool scan) {
    if (scan) {
        const int64_t start = GetFilePosition(file);
        const HRESULT scanned = ScanStream(file, start, info, channels);
        if (!SeekTo(file, start)) return E_FILE_READ;
        if (scanned != S_OK) return FAILED(scanned) ? scanned : S_OK;
    }
    if (info.sampleRate != kXingSampleRate) return S_OK;

    const MpegFrameHeader header =
        MakeLayer3Header(kXingSampleRate, kXingBitrateIndex, channels == 1 ? MPEG_MODE_MONO : MPEG_MODE_JOINT_STEREO);
    uint8_t frame[kXingFrameBytes] = {};
    StoreFrameHeader(frame, WithMarks(header, marks));
    uint8_t* tag = frame + XingTagOffset(header);
    std::memcpy(tag, "Xing", 4);
    StoreBe<uint32_t>(tag + 4, info.flags);
    StoreBe<int32_t>(tag + 8, info.frames);
    StoreBe<int32_t>(tag + 12, info.bytes);
    if (info.flags & XING_HAS_TOC) std::memcpy(tag + 16, info.toc, sizeof info.toc);
    return WriteAll(file, frame) ? S_OK : E_FILE_WRITE;
}
