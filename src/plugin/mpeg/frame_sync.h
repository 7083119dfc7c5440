// Tells frames from junk. The decoder and the walk that finds a seek's starting frame both go by this
// one rule: were they to disagree about a single frame, every sample after it would be misnumbered.
#pragma once

#include "plugin/mpeg/frame_header.h"

class FrameSync {
public:
    // Find needs this many bytes to be sure of making progress.
    static constexpr size_t kLookAhead = kMaxFrameBytes + kFrameHeaderBytes;

    // For bytes that may begin anywhere in a stream.
    FrameSync() = default;
    // For bytes that should begin with a Layer III frame of this format.
    FrameSync(int sampleRate, int channels);
    // For bytes that should begin with a frame like this one.
    explicit FrameSync(const MpegFrameHeader& expected) : last_(expected) {}

    // True when a frame begins after `skipped` bytes of junk; it may end beyond the bytes. False when
    // more bytes are needed to tell. Either way the next call must not be shown the skipped bytes again.
    bool Find(ByteSpan bytes, MpegFrameHeader& header, size_t& skipped);

private:
    bool IsExpected(const MpegFrameHeader& header) const;

    MpegFrameHeader last_;
    size_t junkBytes_ = 0;
};
