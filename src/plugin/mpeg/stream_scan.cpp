/*
 * Works out a wave format for a block of MP3 bytes. GatherFrames walks the block with FrameSync
 * and feeds each frame it finds into running statistics; the helpers then turn these into block
 * size, flags and mean bit rate. A VBR header in the first frame, if it declares totals, has the
 * last word on the bit rate. No frame, or a frame of another layer, means that no format is
 * derived.
 */
#include "plugin/mpeg/stream_scan.h"

#include "plugin/mpeg/frame_sync.h"
#include "plugin/mpeg/vbr_headers.h"

#include <numeric>

namespace {

class Statistic {
public:
    void Add(int value) {
        if (count_++ == 0) first_ = value;
        sum_ += value;
        constant_ &= value == first_;
    }

    bool IsEmpty() const { return count_ == 0; }
    bool IsConstant() const { return constant_; }
    // Needs at least one value, or it divides by zero; GatherFrames returns only statistics that
    // have a frame.
    int Average() const { return static_cast<int>(sum_ / count_); }

private:
    int count_ = 0;
    int64_t sum_ = 0;
    int first_ = 0;
    bool constant_ = true;
};

// Finds the shortest cycle of up to four values that every value added has kept to. Lengths of
// 417, 418, 417, 418 break period 1 but not period 2, so Period is 2 and PeriodSum 835.
class PeriodDetector {
public:
    void Add(int value) {
        // Recorded before the comparison, so that a value in the first cycle of a period is
        // compared with itself and doesn't break it.
        if (count_ < kCapacity) recorded_[count_] = value;
        for (int period = 1; period <= kCapacity; ++period) broken_[period - 1] |= value != recorded_[count_ % period];
        ++count_;
    }

    // 0 when the values don't repeat.
    int Period() const {
        const bool* unbroken = std::ranges::find(broken_, false);
        return unbroken == std::end(broken_) ? 0 : unbroken - broken_ + 1;
    }
    int PeriodSum() const { return std::accumulate(recorded_, recorded_ + Period(), 0); }

private:
    static constexpr int kCapacity = 4;

    int count_ = 0;
    int recorded_[kCapacity] = {};
    bool broken_[kCapacity] = {};
};

struct FrameStatistics {
    size_t firstOffset = 0;
    Statistic channels, rate, bitrate, padding, protection;
    PeriodDetector lengthPattern, bitratePattern;

    bool IsEmpty() const { return channels.IsEmpty(); }

    void Add(const MpegFrameHeader& header, size_t offset) {
        // Must precede the additions, which end the empty state.
        if (IsEmpty()) firstOffset = offset;
        channels.Add(FrameChannelCount(header));
        rate.Add(FrameSampleRate(header));
        bitrate.Add(FrameBitrate(header));
        padding.Add(header.padding);
        protection.Add(header.protection);
        lengthPattern.Add(header.length);
        bitratePattern.Add(FrameBitrate(header));
    }
};

std::optional<FrameStatistics> GatherFrames(ByteSpan bytes) {
    FrameStatistics frames;
    // A block may be too short to show two headers; then the first that nothing contradicts has to do.
    FrameStatistics unconfirmed;
    FrameSync sync;
    for (size_t offset = 0; offset < bytes.size();) {
        MpegFrameHeader header;
        size_t skipped = 0;
        const bool found = sync.Find(bytes.subspan(offset), header, skipped);
        offset += skipped;
        if (found) {
            // One frame of another layer rejects the whole block, even after Layer III frames.
            if (header.layer != MPEG_LAYER_3) return std::nullopt;
            frames.Add(header, offset);
        } else if (unconfirmed.IsEmpty() && ParseFrameHeader(bytes.subspan(offset), header) &&
                   header.layer == MPEG_LAYER_3) {
            unconfirmed.Add(header, offset);
        }
        // Without a frame, one byte is passed over so that the search goes on behind a header
        // whose successor lies beyond the block.
        offset += found ? header.length : 1;
    }
    if (!frames.IsEmpty()) return frames;
    if (!unconfirmed.IsEmpty()) return unconfirmed;
    return std::nullopt;
}

void DescribeBlocks(const FrameStatistics& frames, MPEGLAYER3WAVEFORMAT& format) {
    // Padding that comes and goes at a constant bit rate gives no fixed block, even if the lengths
    // seen happen to repeat. The size of 1 marks this for Mp3StreamScan, which may replace it with
    // an average.
    if (frames.bitrate.IsConstant() && !frames.padding.IsConstant()) {
        format.nBlockSize = 1;
        format.nFramesPerBlock = 1;
    } else {
        // Without a period the sum is 0 too, so both fields become 1.
        format.nBlockSize = std::max(frames.lengthPattern.PeriodSum(), 1);
        format.nFramesPerBlock = std::max(frames.lengthPattern.Period(), 1);
    }
}

DWORD FormatFlags(const FrameStatistics& frames) {
    DWORD flags = 0;
    // Mixed padding sets neither padding flag, and mixed protection neither CRC flag. For a
    // constant 0 or 1, the average is the value itself.
    if (frames.padding.IsConstant())
        flags |= frames.padding.Average() ? MPEGLAYER3_FLAG_PADDING_ON : MPEGLAYER3_FLAG_PADDING_OFF;
    if (frames.protection.IsConstant()) flags |= frames.protection.Average() ? MP3_FORMAT_NO_CRC : MP3_FORMAT_CRC;
    if (frames.bitratePattern.Period() == 0) flags |= MP3_FORMAT_VBR;
    return flags;
}

int MeanBitrate(const FrameStatistics& frames) {
    const int period = frames.bitratePattern.Period();
    // One whole period isn't skewed by a repetition that the block cuts short: 128, 160, 128
    // kbit/s gives 144, not 138.
    return period != 0 ? frames.bitratePattern.PeriodSum() / period : frames.bitrate.Average();
}

// 0 unless the frame is a VBR header with both totals. An "Info" frame says that the rate is constant.
int BitrateFromVbrHeader(ByteSpan frame, int rate) {
    if (const auto vbri = FindVbriHeader(frame)) return AverageBitrate(vbri->bytes, vbri->frames, rate);
    const auto xing = FindXingHeader(frame);
    if (!xing || xing->isInfo) return 0;
    return xing->frames > 0 && xing->bytes > 0 ? AverageBitrate(xing->bytes, xing->frames, rate) : 0;
}

}  // namespace

int Mp3StreamScan(ByteSpan bytes, MPEGLAYER3WAVEFORMAT& format, bool computeBlock, int* bitrate) {
    const std::optional<FrameStatistics> frames = GatherFrames(bytes);
    if (!frames) return -1;
    const int rate = frames->rate.Average();
    int mean = MeanBitrate(*frames);

    format = {};
    format.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    format.wfx.nChannels = frames->channels.Average();
    format.wfx.nSamplesPerSec = rate;
    format.wfx.nBlockAlign = 1;
    format.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    format.wID = MPEGLAYER3_ID_MPEG;
    format.fdwFlags = FormatFlags(*frames);
    DescribeBlocks(*frames, format);
    // For 128 kbit/s at 44100 Hz this is 1152 / 8 * 128000 / 44100 = 417. It uses the mean of the
    // frames seen, before a VBR header can replace it.
    if (computeBlock && format.nBlockSize == 1)
        format.nBlockSize = Layer3SamplesPerFrame(rate) / 8 * mean / rate * format.nFramesPerBlock;

    if (const int declared = BitrateFromVbrHeader(bytes.subspan(frames->firstOffset), rate)) {
        mean = declared;
        format.fdwFlags |= MP3_FORMAT_VBR;
    }
    format.wfx.nAvgBytesPerSec = mean / 8;
    if (bitrate) *bitrate = mean;
    // Callers get bits, not bytes.
    return static_cast<int>(frames->firstOffset * 8);
}

int AverageBitrate(uint32_t bytes, uint32_t frames, int sampleRate) {
    if (frames == 0) return 0;
    // The products need 64 bits. 417000 bytes in 1000 frames at 44100 Hz last 1152000 samples,
    // which gives 127706 bit/s; results too large for an int are capped.
    const int64_t samples = int64_t{frames} * Layer3SamplesPerFrame(sampleRate);
    return static_cast<int>(std::min<int64_t>(int64_t{bytes} * 8 * sampleRate / samples, INT32_MAX));
}
