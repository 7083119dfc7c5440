#include "plugin/mpeg/xing_writer.h"

#include "foundation/file.h"
#include "plugin/mpeg/audio_extent.h"
#include "plugin/mpeg/file_scan.h"

namespace {

// 48 kbit/s, the lowest bit rate whose frame has room for the table.
constexpr int kXingBitrateIndex = 3;
constexpr size_t kXingFrameBytes = 156;

// The frame at `start` is the one that the header frame takes the place of, and counts as itself; the audio
// is found and counted after it as the reader does, and gives the format. S_FALSE: no frames.
HRESULT ScanStream(HANDLE file, int64_t start, XingFrameInfo& info, int& channels) {
    uint8_t bytes[kFrameHeaderBytes];
    MpegFrameHeader slot;
    if (!ReadExactlyAt(file, start, bytes) || !ParseFrameHeader(bytes, slot)) return S_FALSE;
    AudioLayout layout;
    layout.dataEnd = GetFileSize64(file);
    DetectTags(file, layout.dataEnd, nullptr, nullptr);
    layout.dataEnd = FindAudioEnd(file, start, layout.dataEnd);
    FileWindow window(file, layout.dataEnd);
    if (FAILED(LocateAudioFrom(window, start + slot.length, layout))) return S_FALSE;
    info.sampleRate = FrameSampleRate(layout.firstFrame.header);
    channels = FrameChannelCount(layout.firstFrame.header);
    const FrameCount count = CountFrames(file, layout.firstFrame.offset, layout.dataEnd, SCAN_RESYNC);
    info.frames =
        static_cast<int32_t>(std::min<int64_t>(count.samples / layout.firstFrame.header.samples + 1, INT32_MAX));
    info.bytes = static_cast<int32_t>(std::min<int64_t>(layout.firstFrame.offset - start + count.bytes, INT32_MAX));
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
