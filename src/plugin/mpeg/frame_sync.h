// Tells frames from junk. The decoder and the walk that finds a seek's starting frame both go by this
// one rule: were they to disagree about a single frame, every sample after it would be misnumbered.
#pragma once

#include "plugin/mpeg/frame_header.h"

#include <utility>

// A change of format is where this many frames of the new one follow one another; fewer are damage,
// which is passed over as other damage is. The audio's first frame is the first of such a run, too.
inline constexpr int kAudioRunFrames = 4;

// An ID3v2 tag begins with a header of this size, and an appended one ends in a footer of it.
inline constexpr size_t kId3v2HeaderBytes = 10;

// The whole length of the ID3v2 tag that `bytes` begin with; 0 when they don't begin with a tag's
// header. A tag may sit anywhere between the frames, or after them, and what it holds is never audio,
// however much of it looks like frames: a picture, or a clip of MP3 in an object.
uint32_t Id3v2TagLength(ByteSpan bytes);

class FrameSync {
public:
    // Find needs this many bytes to be sure of making progress: a run of frames that changes the format.
    static constexpr size_t kLookAhead = (kAudioRunFrames - 1) * kMaxFrameBytes + kFrameHeaderBytes;

    // For bytes that may begin anywhere in a stream.
    FrameSync() = default;
    // For bytes that should begin with a Layer III frame of this format.
    FrameSync(int sampleRate, int channels);
    // For bytes that should begin with a frame like this one.
    explicit FrameSync(const MpegFrameHeader& expected) : last_(expected), hasFormat_(true) {}

    // True when a frame begins after `skipped` bytes of junk and tags; it may end beyond the bytes.
    // False when more bytes are needed to tell. Either way the next call must not be shown the skipped
    // bytes again; a tag may go on beyond the bytes, and the rest of it is passed over in later calls.
    bool Find(ByteSpan bytes, MpegFrameHeader& header, size_t& skipped);
    // For a reader that can seek: what is left of the tag that the last call stopped in, which it need
    // then not show.
    int64_t TakeTagBytesLeft() { return std::exchange(tagBytesLeft_, 0); }

private:
    bool IsExpected(const MpegFrameHeader& header) const;
    // Of the frames that the bytes show after this one, how many are of its format, up to the number
    // that vouch for it; -1 when the bytes end before that is known.
    int FollowersNeeded(const MpegFrameHeader& header) const;

    MpegFrameHeader last_;
    bool hasFormat_ = false;
    size_t junkBytes_ = 0;
    int64_t tagBytesLeft_ = 0;
};
