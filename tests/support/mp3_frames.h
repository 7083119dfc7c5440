// MP3 files frame by frame, without the help of the code that is being tested.
#pragma once

#include "tests/support/id3_bytes.h"

namespace test {

using Frames = std::vector<Bytes>;

struct WalkedFrame {
    size_t offset;
    uint32_t header;
    int kilobits;
    size_t length;
};

// The frames between the tags; both throw unless they fill that space exactly.
std::vector<WalkedFrame> WalkFrames(const Bytes& file);
Frames SplitFrames(const Bytes& file);
// As WalkFrames, without a VBRI or Xing frame in front.
std::vector<WalkedFrame> WalkAudioFrames(const Bytes& file);

// 48000 Hz and 128 kbit/s: 384 bytes and 24 ms.
Bytes SilentFrame(bool mono = false);
// Every frame moves to the next bit rate to make room for a CRC, so none may use the reservoir. MPEG-1 only.
Frames WithCrc(const Frames& frames, int sampleRate);
// A VBRI frame with an exact table, for frames of this many samples.
Bytes VbriFrameFor(const Frames& frames, int frameSamples, int encoderDelay);

}  // namespace test
