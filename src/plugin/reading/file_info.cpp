#include "plugin/reading/file_info.h"

#include "foundation/status.h"
#include "plugin/mpeg/file_scan.h"
#include "plugin/mpeg/vbr_info.h"
#include "plugin/reading/tag_texts.h"

namespace {

constexpr size_t kAverageBlockBytes = 16384;
constexpr size_t kAverageBlockMargin = 1024;

struct StreamLength {
    int64_t samples = 0;
    bool isVbr = false;
};

HRESULT FindFirstFrame(HANDLE file, int64_t start, int64_t end, FileFrame& frame) {
    frame.offset = start;
    RETURN_IF_FAILED(ReadNextFrameHeader(file, frame.header, true, frame.offset));
    // Bytes may look like a header by chance, and this one decides the format of the whole file.
    FileWindow window(file, end);
    FileFrame confirmed;
    if (!FrameWalker(window, frame.offset, {}).Next(confirmed, kResyncPositions)) return S_OK;
    if (frame.offset != start || !HaveSameFormat(frame.header, confirmed.header)) frame = confirmed;
    return S_OK;
}

bool HasXingFrameCount(const AudioLayout& layout) { return layout.xing && (layout.xing->flags & XING_HAS_FRAMES); }

// As a save leaves it that was broken off.
bool HasPlaceholderCount(const AudioLayout& layout) {
    return (HasXingFrameCount(layout) && layout.xing->frames <= 1) || (layout.vbri && layout.vbri->frames <= 1);
}

bool HasStaleByteCount(const AudioLayout& layout) {
    int64_t declared = 0;
    if (layout.xing && (layout.xing->flags & XING_HAS_BYTES))
        declared = static_cast<uint32_t>(layout.xing->bytes);
    else if (layout.vbri)
        declared = layout.vbri->bytes;
    else
        return false;
    const int64_t held = layout.dataEnd - layout.headerFrame;
    return held <= UINT32_MAX && ContradictsByteCount(declared, held);
}

// What a header frame says of the frames after it can't be taken on trust in any of these cases, and
// only a walk tells what the decoder will play.
bool HasUntrustedCount(const AudioLayout& layout) {
    return HasPlaceholderCount(layout) || HasStaleByteCount(layout) || (layout.xing && layout.xing->isRewritten);
}

// A VBRI frame counts itself. A "Xing" frame says that the bit rate varies, whatever its quality field
// holds (ffmpeg always leaves 0 there), and an "Info" frame that it is constant.
std::optional<StreamLength> LengthFromVbrHeader(const AudioLayout& layout) {
    const int64_t frameSamples = Layer3SamplesPerFrame(FrameSampleRate(layout.firstFrame.header));
    if (HasXingFrameCount(layout))
        return StreamLength{XingAudioFrames(*layout.xing) * frameSamples, !layout.xing->isInfo};
    if (layout.vbri) return StreamLength{VbriLength(*layout.vbri, FrameSampleRate(layout.firstFrame.header)), true};
    return std::nullopt;
}

// The VBRI frame's delay is passed over at the start of what is counted here.
StreamLength CountLength(HANDLE file, const AudioLayout& layout) {
    StreamLength length;
    length.samples = CountSamplesExact(file, layout.firstFrame.offset, SCAN_RESYNC, &length.isVbr);
    if (layout.vbri)
        length.samples = std::max<int64_t>(
            length.samples - VbriDecodedDelay(*layout.vbri, FrameSampleRate(layout.firstFrame.header)), 0);
    return length;
}

// Files joined with their tags hold tags between their frames too, which the size would take for audio,
// so a file that begins or ends with a tag and whose frames fall out of step is counted: the pieces that
// kept only their ID3v1 or APE tags leave those between the frames as well. Without a tag the step
// tells too little to pay for a walk through a long file: files joined without tags also fall out of
// step, by up to a byte at each join, and their size still tells their length to a frame.
StreamLength EstimateLength(HANDLE file, const AudioLayout& layout, const std::optional<FileFrame>& last) {
    const FileFrame& first = layout.firstFrame;
    StreamLength length;
    length.samples = EstimateSampleCount(file, first.offset, layout.dataEnd, SCAN_RESYNC, &length.isVbr);
    if (length.isVbr) return length;
    // A short file is cheap to count.
    if (length.samples < kEstimateSamples) return CountLength(file, layout);
    const bool tagged = (layout.tagFlags & FILE_TAG_ID3V2) || layout.dataEnd < GetFileSize64(file);
    return tagged && !EndsInStep(first, last) ? CountLength(file, layout) : length;
}

// ffmpeg and the repair tools count every frame of files joined end to end, those of another rate or
// channels too, which the decoder doesn't reach.
StreamLength MeasureLength(HANDLE file, const AudioLayout& layout, uint32_t mode) {
    if ((mode & MP3_LENGTH_EXACT) || HasUntrustedCount(layout)) return CountLength(file, layout);
    const std::optional<FileFrame> last = FindLastFrame(file, layout.firstFrame.offset, layout.dataEnd);
    if (!EndsInFormatOf(layout.firstFrame, last)) return CountLength(file, layout);
    if (const std::optional<StreamLength> declared = LengthFromVbrHeader(layout)) return *declared;
    if (mode & (MP3_LENGTH_ESTIMATE_WITH_BYTES | MP3_LENGTH_ESTIMATE)) return EstimateLength(file, layout, last);
    return {ExtrapolateSampleCount(layout.dataEnd - layout.firstFrame.offset, layout.firstFrame.header), false};
}

void TakeFormat(const MpegFrameHeader& header, Mp3FileInfo& info) {
    info.version = header.version == MPEG_VERSION_1 ? 1 : 2;
    info.layer = MPEG_LAYER_1 + 1 - header.layer;
    info.bitrate = FrameBitrate(header);
    info.sampleRate = FrameSampleRate(header);
    info.channels = FrameChannelCount(header);
    info.bitsPerSample = 16;
}

// Rate and channels stay the first frame's: where they change, their average is a format that no frame has.
// The block begins with the header frame, if there is one, whose totals give the whole stream's average.
void TakeAverageBitrate(HANDLE file, const AudioLayout& layout, Mp3FileInfo& info) {
    uint8_t block[kAverageBlockBytes];
    size_t size = 0;
    VbrInfo averages;
    if (!SeekTo(file, layout.headerFrame) || !ReadUpTo(file, block, size) || size <= kAverageBlockMargin ||
        !averages.Parse({block, size - kAverageBlockMargin}, static_cast<uint32_t>(layout.dataEnd)))
        return;
    info.bitrate = averages.GetInfo().bitrate;
}

}  // namespace

// A tagger may leave a second tag or zero padding before the audio, and the header frame lies beyond it.
HRESULT LocateAudio(HANDLE file, int64_t fileSize, AudioLayout& layout) {
    layout = {};
    layout.dataEnd = fileSize;
    int64_t start = 0;
    DetectTags(file, layout.dataEnd, &start, &layout.tagFlags);
    layout.dataEnd = FindAudioEnd(file, start, layout.dataEnd);
    RETURN_IF_FAILED(
        FindFirstFrame(file, SkipId3v2Tags(file, start, layout.dataEnd), layout.dataEnd, layout.firstFrame));
    start = layout.headerFrame = layout.firstFrame.offset;
    if (XingFrameInfo xing; ReadXingFrameAt(start, file, &xing)) layout.xing = xing;
    if (VbriFrameBlock vbri; ReadVbriFrameAt(file, &vbri, start)) layout.vbri = vbri;
    if (start == layout.headerFrame) return S_OK;
    return FindFirstFrame(file, start, layout.dataEnd, layout.firstFrame);
}

HRESULT ReadMp3FileInfo(HANDLE file, const AudioLayout& layout, Mp3FileInfo& info, DynArray* items) {
    const HRESULT status = ImportTagTexts(file, layout.tagFlags, info, items);
    if (SUCCEEDED(status)) {
        TakeFormat(layout.firstFrame.header, info);
        const StreamLength length = MeasureLength(file, layout, info.lengthMode);
        if (length.isVbr) TakeAverageBitrate(file, layout, info);
        info.SetLength(length.samples);
        info.isVbr = length.isVbr;
    }
    SeekTo(file, 0);
    return status;
}

HRESULT LoadMp3FileInfo(const wchar_t* path, Mp3FileInfo& info, DynArray* items) {
    const UniqueFile file = OpenForReading(path);
    if (!file) return E_FILE_OPEN;
    AudioLayout layout;
    RETURN_IF_FAILED(LocateAudio(file.Get(), GetFileSize64(file.Get()), layout));
    return ReadMp3FileInfo(file.Get(), layout, info, items);
}
