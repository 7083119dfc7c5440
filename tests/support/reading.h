// What tests of reading share: MP3 files that ffmpeg makes, ways to alter them, and comparisons of PCM.
#pragma once

#include "tests/support/files.h"

namespace test {

using Pcm = std::vector<int16_t>;
using Frames = std::vector<Bytes>;

struct Mp3Recipe {
    int sampleRate = 44100;
    int channels = 2;
    int kilobits = 128;  // 0: a variable bit rate.
    double seconds = 2;
    bool xing = false;  // At a constant bit rate ffmpeg names that frame "Info".
    bool reservoir = true;
};

// Sweeps over noise, so that no two stretches are alike. No tags.
Bytes MakeMp3(const Mp3Recipe& recipe);
Pcm DecodeWithFfmpeg(const Path& path);

Frames SplitFrames(const Bytes& file);
Bytes Join(std::span<const Bytes> frames);
// Every frame moves to the next bit rate to make room for a CRC, so none may use the reservoir. MPEG-1 only.
Frames WithCrc(const Frames& frames, int sampleRate);
// A VBRI frame with an exact table, for frames of this many samples.
Bytes VbriFrameFor(const Frames& frames, int frameSamples, int encoderDelay);

// `frames` are whole ID3v2.3 frames; zeros pad the tag to at least `bodySize`.
Bytes Id3v2Tag(const Bytes& frames, size_t bodySize = 0, uint8_t version = 3);
Bytes Id3TextFrame(std::string_view id, std::string_view text);
Bytes Id3v1Tag(std::string_view title, std::string_view artist);
Bytes RandomBytes(size_t count, unsigned seed);

// Over the samples that both have.
int MaxDifference(std::span<const int16_t> a, std::span<const int16_t> b);
double Rms(std::span<const int16_t> samples);

}  // namespace test
