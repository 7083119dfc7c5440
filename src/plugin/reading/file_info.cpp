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

// A VBRI frame counts itself. A "Xing" frame says that the bit rate varies, whatever its quality field
// holds (ffmpeg always leaves 0 there), and an "Info" frame that it is constant.
std::optional<StreamLength> LengthFromVbrHeader(const AudioLayout& layout) {
    const std::optional<int64_t> samples = HeaderFrameSamples(layout, FrameSampleRate(layout.firstFrame.header));
    if (!samples) return std::nullopt;
    return StreamLength{*samples, !HasXingFrameCount(layout) || !layout.xing->isInfo};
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
// pieces of other bit rates, or begin with seconds of silence. A header frame that counted what the walk
// does still tells that its encoder varied the bit rate, which the frames may not show.
StreamLength MeasureLength(HANDLE file, const AudioLayout& layout, bool& counted) {
    const std::optional<StreamLength> declared = LengthFromVbrHeader(layout);
    counted = !declared || !HeaderFrameDescribesFile(file, layout);
    if (!counted) return *declared;
    StreamLength length = CountLength(file, layout);
    if (declared && declared->samples == length.samples) length.isVbr |= declared->isVbr;
    return length;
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
        !averages.Parse({block, size - kAverageBlockMargin},
                        static_cast<uint32_t>(std::min<int64_t>(layout.dataEnd, UINT32_MAX))))
        return;
    info.bitrate = averages.GetInfo().bitrate;
}

}  // namespace

HRESULT ReadMp3FileInfo(HANDLE file, const AudioLayout& layout, Mp3FileInfo& info, DynArray* items) {
    const HRESULT status = ImportTagTexts(file, layout.tagFlags, info, items);
    if (SUCCEEDED(status)) {
        TakeFormat(layout.firstFrame.header, info);
        bool counted = false;
        const StreamLength length = MeasureLength(file, layout, counted);
        info.lengthMode = counted ? uint32_t{MP3_LENGTH_EXACT} : 0;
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
