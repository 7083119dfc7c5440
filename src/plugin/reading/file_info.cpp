#include "plugin/reading/file_info.h"

#include "foundation/status.h"
#include "plugin/mpeg/file_scan.h"
#include "plugin/mpeg/vbr_info.h"
#include "plugin/reading/tag_texts.h"

#include <cmath>

namespace {

constexpr size_t kAverageBlockBytes = 16384;
constexpr size_t kAverageBlockMargin = 1024;

struct StreamLength {
    int64_t samples = 0;
    bool isVbr = false;
    int bitrate = 0;  // The average of the frames counted; 0 where none were.
};

// Bytes may look like a header by chance, and the first frame decides the format of the whole file.
HRESULT FindFirstFrame(HANDLE file, int64_t start, int64_t end, FileFrame& frame) {
    const std::optional<FileFrame> found = FindFirstAudioFrame(file, start, end);
    if (!found) return E_FILE_READ;
    frame = *found;
    return S_OK;
}

bool HasXingFrameCount(const AudioLayout& layout) { return layout.xing && (layout.xing->flags & XING_HAS_FRAMES); }

// As a save leaves it that was broken off.
bool HasPlaceholderCount(const AudioLayout& layout) {
    return (HasXingFrameCount(layout) && layout.xing->frames <= 1) || (layout.vbri && layout.vbri->frames <= 1);
}

// The byte count is what shows whether a frame count is of these frames: without one, a cut or a join
// doesn't show.
bool HasStaleByteCount(const AudioLayout& layout) {
    int64_t declared = 0;
    if (layout.xing && (layout.xing->flags & XING_HAS_BYTES))
        declared = static_cast<uint32_t>(layout.xing->bytes);
    else if (HasXingFrameCount(layout))
        return true;
    else if (layout.vbri)
        declared = layout.vbri->bytes;
    else
        return false;
    const int64_t held = layout.dataEnd - layout.headerFrame;
    // A frame without an encoder's extension counts itself where it counts every byte, as ours does, and
    // not where a repair tool counted the bytes of the audio frames alone: the count tells which.
    const bool countsItselfUnsure = layout.xing && layout.xing->countsItself && declared != held;
    return held <= UINT32_MAX && (ContradictsByteCount(declared, held) || countsItselfUnsure);
}

// What a header frame says of the frames after it can't be taken on trust in any of these cases, and
// only a walk tells what the decoder will play.
bool HasUntrustedCount(const AudioLayout& layout) {
    return HasPlaceholderCount(layout) || HasStaleByteCount(layout) ||
           (layout.xing && (layout.xing->isRewritten || layout.xing->isFromMuxer));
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
    const int sampleRate = FrameSampleRate(layout.firstFrame.header);
    const FrameCount count = CountFrames(file, layout.firstFrame.offset, layout.dataEnd, SCAN_RESYNC);
    StreamLength length = {count.samples, count.bitrateChanged};
    if (count.samples > 0)
        length.bitrate = static_cast<int>(std::llround(count.bytes * 8.0 * sampleRate / count.samples));
    if (layout.vbri) length.samples = std::max<int64_t>(length.samples - VbriDecodedDelay(*layout.vbri, sampleRate), 0);
    return length;
}

// Only a header frame can spare a walk through the file, and only where nothing shows that it describes
// other frames than these: what the size tells is of the first frames alone, and files are joined of
// pieces of other bit rates, or begin with seconds of silence. ffmpeg and the repair tools count every
// frame of files joined end to end, those of another rate or channels too, which the decoder doesn't
// reach, and ffmpeg a last frame that a cut left short, which the decoder leaves out.
StreamLength MeasureLength(HANDLE file, const AudioLayout& layout, uint32_t mode) {
    const std::optional<StreamLength> declared = LengthFromVbrHeader(layout);
    if (!declared || (mode & MP3_LENGTH_EXACT) || HasUntrustedCount(layout)) return CountLength(file, layout);
    const std::optional<FileFrame> last = FindLastFrame(file, layout.firstFrame.offset, layout.dataEnd);
    if (!EndsInFormatOf(layout.firstFrame, last) || EndsInCutFrame(file, last, layout.dataEnd) ||
        !HoldsFormatOf(file, layout.firstFrame, layout.dataEnd))
        return CountLength(file, layout);
    return *declared;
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
        if (length.isVbr && length.bitrate > 0)
            info.bitrate = length.bitrate;
        else if (length.isVbr)
            TakeAverageBitrate(file, layout, info);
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
