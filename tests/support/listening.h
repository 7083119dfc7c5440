// What a file sounds like to ffmpeg, and measures for comparing sounds.
#pragma once

#include "tests/support/files.h"

namespace test {

using Pcm = std::vector<int16_t>;

struct Heard {
    int sampleRate;
    int channels;
    Pcm samples;

    int Frames() const { return samples.size() / channels; }
    // The amplitude of one pitch in the middle half of a channel, with a full scale of 1.
    double Level(int channel, double pitch) const;
    // The part of it that is in step with a sine which starts rising `delay` samples into the file: negative
    // for a tone that came out inverted.
    double SignedLevel(int channel, double pitch, int delay) const;
};

// For an MP3 or a WAV file. Throws when ffmpeg has any complaint.
Heard Listen(const Path& path);

// Over the samples that both have.
int MaxDifference(std::span<const int16_t> a, std::span<const int16_t> b);
double Rms(std::span<const int16_t> samples);

}  // namespace test
