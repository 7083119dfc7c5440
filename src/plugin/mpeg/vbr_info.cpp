/*
 * Estimates a stream's duration and bit rate from its first frame and the file size, then replaces
 * them with what a VBRI or Xing header declares. Parse fills the record, the byte count and at
 * most one of the two headers, and the offset functions work from these. They prefer a seek table,
 * then blocks of fixed size, then the bit rate.
 */
#include "plugin/mpeg/vbr_info.h"

#include <cmath>
#include <new>

namespace {

int32_t SaturateToInt32(int64_t value) { return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)); }

// Not-a-number gives 0.
double ClampUpTo(double value, double limit) { return value > 0 ? std::min(value, limit) : 0; }

}  // namespace

uint32_t CreateVbrInfo(VbrInfo** out) {
    if (!out) return VBR_INFO_BAD_PARAMETER;
    *out = new (std::nothrow) VbrInfo;
    return *out ? VBR_INFO_OK : VBR_INFO_NO_MEMORY;
}

bool VbrInfo::Parse(ByteSpan bytes, uint32_t fileSize) {
    *this = {};
    byteCount_ = fileSize;
    const int firstFrameBit = Mp3StreamScan(bytes, record_.format, false, &record_.bitrate);
    if (firstFrameBit < 0) return false;

    record_.channels = record_.format.wfx.nChannels;
    record_.sampleRate = record_.format.wfx.nSamplesPerSec;
    // Bytes times 8 bits and 1000 ms: 4000000 bytes at 128000 bit/s last 250000 ms.
    if (record_.bitrate > 0) record_.durationMs = SaturateToInt32(int64_t{fileSize} * 8000 / record_.bitrate);
    record_.isVbr = (record_.format.fdwFlags & MP3_FORMAT_VBR) != 0;
    record_.seekable = !record_.isVbr;

    const ByteSpan frame = bytes.subspan(firstFrameBit / 8);
    // A VBRI header ends the search and leaves `xing_` empty, so the conditions below test `vbri_`
    // before they look into `xing_`.
    if (ReadVbriHeader(frame) || ReadXingHeader(frame)) {
        record_.isVbr = vbri_ || !xing_->isInfo;
        record_.headerFound = true;
        record_.seekable = !record_.isVbr || vbri_ || (xing_->flags & XING_HAS_TOC);
    }
    return true;
}

bool VbrInfo::ReadVbriHeader(ByteSpan frame) {
    const std::optional<VbriFrameBlock> header = FindVbriHeader(frame);
    if (!header) return false;
    ByteReader table(frame.subspan(kVbriTableOffset));
    // A table that the block holds only in part is refused whole. Two 16-bit factors can't
    // overflow the 32-bit product.
    if (uint32_t{header->entrySize} * header->entries > table.Remaining() || !vbriOffsets_.Resize(header->entries + 1))
        return false;
    // Entries are lengths in units of the scale: 100 and 150 with a scale of 2 advance by 200 and
    // then 300 bytes.
    for (size_t i = 1; i < vbriOffsets_.size(); ++i)
        vbriOffsets_[i] = vbriOffsets_[i - 1] + ReadVbriEntry(table, header->entrySize) * header->scale;

    vbri_ = header;
    // Set before TakeFrameCount, which averages the bit rate over it. The duration is cleared
    // because a count of 0 frames would leave the estimate from the file size standing.
    byteCount_ = header->bytes;
    record_.durationMs = 0;
    TakeFrameCount(header->frames, true);
    return true;
}

bool VbrInfo::ReadXingHeader(ByteSpan frame) {
    xing_ = FindXingHeader(frame);
    if (!xing_) return false;
    // Without the flag the file size stays the byte count.
    if (xing_->flags & XING_HAS_BYTES) byteCount_ = xing_->bytes;
    // An "Info" frame's byte count takes in the frame itself, so the bit rate of the frames is the truer one.
    if (xing_->frames > 0) TakeFrameCount(xing_->frames, !xing_->isInfo);
    return true;
}

void VbrInfo::TakeFrameCount(uint32_t frames, bool averageBitrate) {
    if (frames == 0) return;
    const int rate = record_.sampleRate;
    // 1000 frames at 44100 Hz give 1152000000 / 44100 = 26122 ms.
    record_.durationMs = SaturateToInt32(int64_t{frames} * Layer3SamplesPerFrame(rate) * 1000 / rate);
    if (!averageBitrate) return;
    record_.bitrate = AverageBitrate(byteCount_, frames, rate);
    record_.format.wfx.nAvgBytesPerSec = record_.bitrate / 8;
}

uint32_t VbrInfo::OffsetForPercent(float percent) const {
    const double clamped = ClampUpTo(percent, 100);
    // This and OffsetForTime call each other, but on opposite outcomes of the same test, so the
    // detour is made at most once.
    if (!HasXingToc()) return static_cast<uint32_t>(OffsetForTime(clamped * record_.durationMs / 100));
    // 100 percent uses the last entry too, with a fraction of 1 that reaches 256, the stream's
    // end. Between entries of 120 and 124, 50.5 percent of 2560000 bytes gives 122 * 10000 =
    // 1220000.
    const int index = std::min(static_cast<int>(clamped), kXingTocSize - 1);
    const double from = xing_->toc[index];
    const double to = index + 1 < kXingTocSize ? xing_->toc[index + 1] : kXingTocScale;
    return WithinStream(std::lerp(from, to, clamped - index) * byteCount_ / kXingTocScale);
}

int64_t VbrInfo::OffsetForTime(double milliseconds) const {
    // Also keeps a zero duration out of the division below.
    if (record_.durationMs <= 0) return 0;
    const double time = ClampUpTo(milliseconds, record_.durationMs);
    if (HasXingToc()) return OffsetForPercent(static_cast<float>(time / record_.durationMs * 100));

    const double frame = time / FrameMilliseconds();
    if (vbri_ && vbri_->framesPerEntry != 0) return WithinStream(OffsetFromVbriTable(frame));
    const MPEGLAYER3WAVEFORMAT& format = record_.format;
    // Such blocks are entered at their start: 417 bytes and one frame to a block put frame 10.7 at
    // 4170.
    if (format.nBlockSize > 1 && format.nFramesPerBlock != 0)
        return WithinStream(format.nBlockSize * std::floor(frame / format.nFramesPerBlock));
    return WithinStream(record_.bitrate * time / 8000);
}

bool VbrInfo::HasXingToc() const { return xing_ && (xing_->flags & XING_HAS_TOC) && byteCount_ != 0; }

double VbrInfo::FrameMilliseconds() const {
    return Layer3SamplesPerFrame(record_.sampleRate) * 1000.0 / record_.sampleRate;
}

double VbrInfo::OffsetFromVbriTable(double frame) const {
    const double step = vbri_->framesPerEntry;
    // With ten frames to an entry, frame 23 has index 2 and lies three tenths of the way to the
    // next offset. From the last offset on, the stretch runs to the byte count over the frames
    // that remain.
    const auto index = static_cast<size_t>(std::min<double>(frame / step, vbriOffsets_.size() - 1));
    const bool pastTable = index + 1 == vbriOffsets_.size();
    const double firstFrame = index * step;
    const double frames = pastTable ? vbri_->frames - firstFrame : step;
    const double from = vbriOffsets_[index];
    const double to = pastTable ? byteCount_ : vbriOffsets_[index + 1];
    // A table that covers the whole frame count or more leaves no frames to divide by.
    return frames > 0 ? std::lerp(from, to, (frame - firstFrame) / frames) : from;
}

// The clamp comes before the cast, which is undefined for a double outside the type's range.
uint32_t VbrInfo::WithinStream(double offset) const { return static_cast<uint32_t>(ClampUpTo(offset, byteCount_)); }
