#include "plugin/mpeg/frame_sync.h"

namespace {

// In a longer run of junk, such as a picture in a tag, some bytes will look like a header by chance.
constexpr size_t kShortGapBytes = 1024;

bool HaveSameFlags(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.protection == b.protection && a.copyright == b.copyright && a.original == b.original &&
           a.emphasis == b.emphasis;
}

bool IsFollowedByItsLike(ByteSpan frame, const MpegFrameHeader& header) {
    MpegFrameHeader next;
    return ParseFrameHeader(frame.subspan(header.length), next) && HaveSameFormat(header, next);
}

}  // namespace

FrameSync::FrameSync(int sampleRate, int channels)
    : last_(MakeLayer3Header(sampleRate, 1, channels == 1 ? MPEG_MODE_MONO : MPEG_MODE_STEREO)) {}

bool FrameSync::Find(ByteSpan bytes, MpegFrameHeader& header, size_t& skipped) {
    for (skipped = 0; bytes.size() - skipped >= kFrameHeaderBytes; ++skipped) {
        const ByteSpan rest = bytes.subspan(skipped);
        if (ParseFrameHeader(rest, header)) {
            const bool expected = IsExpected(header);
            if (!expected && std::ssize(rest) < header.length + kFrameHeaderBytes) return false;
            if (expected || IsFollowedByItsLike(rest, header)) {
                last_ = header;
                junkBytes_ = 0;
                return true;
            }
        }
        if (junkBytes_ <= kShortGapBytes) ++junkBytes_;
    }
    return false;
}

// An expected frame needs no successor to vouch for it, so a stream's last frame is never held back.
bool FrameSync::IsExpected(const MpegFrameHeader& header) const {
    if (!HaveSameFormat(header, last_)) return false;
    return junkBytes_ == 0 || (junkBytes_ <= kShortGapBytes && HaveSameFlags(header, last_));
}
