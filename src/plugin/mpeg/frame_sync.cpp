#include "plugin/mpeg/frame_sync.h"

namespace {

// In a longer run of junk, such as a picture in a tag, some bytes will look like a header by chance.
constexpr size_t kShortGapBytes = 1024;
constexpr uint8_t kId3v24FooterFlag = 0x10;

bool HaveSameFlags(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.protection == b.protection && a.copyright == b.copyright && a.original == b.original &&
           a.emphasis == b.emphasis;
}

// 1 when the frames after the first one, `count` of them, are all there and of its format, 0 when one
// isn't, and -1 when the bytes end first.
int AreFollowedByTheirLike(ByteSpan bytes, const MpegFrameHeader& header, int count) {
    size_t offset = 0;
    for (MpegFrameHeader frame = header; count > 0; --count) {
        offset += frame.length;
        if (bytes.size() < offset + kFrameHeaderBytes) return -1;
        if (!ParseFrameHeader(bytes.subspan(offset), frame) || !HaveSameFormat(header, frame)) return 0;
    }
    return 1;
}

}  // namespace

// Its size bytes are synchsafe: a byte with its top bit set says that "ID3" came by chance.
uint32_t Id3v2TagLength(ByteSpan bytes) {
    if (bytes.size() < kId3v2HeaderBytes || !HasTextAt(bytes, 0, "ID3") || bytes[3] == 0xFF || bytes[4] == 0xFF ||
        ((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80))
        return 0;
    const uint32_t size = bytes[6] << 21 | bytes[7] << 14 | bytes[8] << 7 | bytes[9];
    const bool hasFooter = bytes[3] == 4 && (bytes[5] & kId3v24FooterFlag);
    return size + kId3v2HeaderBytes * (hasFooter ? 2 : 1);
}

FrameSync::FrameSync(int sampleRate, int channels)
    : last_(MakeLayer3Header(sampleRate, 1, channels == 1 ? MPEG_MODE_MONO : MPEG_MODE_STEREO)), hasFormat_(true) {}

bool FrameSync::Find(ByteSpan bytes, MpegFrameHeader& header, size_t& skipped) {
    skipped = static_cast<size_t>(std::min<int64_t>(tagBytesLeft_, bytes.size()));
    tagBytesLeft_ -= skipped;
    if (tagBytesLeft_ > 0) return false;
    while (bytes.size() - skipped >= kFrameHeaderBytes) {
        const ByteSpan rest = bytes.subspan(skipped);
        if (const uint32_t tag = Id3v2TagLength(rest)) {
            const size_t here = std::min<size_t>(tag, rest.size());
            skipped += here;
            tagBytesLeft_ = tag - here;
            // What follows a tag is where the audio goes on, not damage.
            junkBytes_ = 0;
            if (tagBytesLeft_ > 0) return false;
            continue;
        }
        if (ParseFrameHeader(rest, header)) {
            const bool expected = IsExpected(header);
            const int vouched = expected ? 1 : AreFollowedByTheirLike(rest, header, FollowersNeeded(header));
            if (vouched < 0) return false;
            if (vouched > 0) {
                last_ = header;
                hasFormat_ = true;
                junkBytes_ = 0;
                return true;
            }
        }
        if (junkBytes_ <= kShortGapBytes) ++junkBytes_;
        ++skipped;
    }
    return false;
}

// An expected frame needs no successor to vouch for it, so a stream's last frame is never held back.
bool FrameSync::IsExpected(const MpegFrameHeader& header) const {
    if (!hasFormat_ || !HaveSameFormat(header, last_)) return false;
    return junkBytes_ == 0 || (junkBytes_ <= kShortGapBytes && HaveSameFlags(header, last_));
}

// Frames of the format that went before are vouched for by one more after a longer gap, and so is the
// first of bytes that may begin anywhere: a run would never fit between the last frames of a file.
int FrameSync::FollowersNeeded(const MpegFrameHeader& header) const {
    return !hasFormat_ || HaveSameFormat(header, last_) ? 1 : kAudioRunFrames - 1;
}
