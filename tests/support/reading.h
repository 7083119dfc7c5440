// What tests of reading share: MP3 files that ffmpeg makes.
#pragma once

#include "tests/support/listening.h"
#include "tests/support/mp3_frames.h"

namespace test {

struct Mp3Recipe {
    int sampleRate = 44100;
    int channels = 2;
    int kilobits = 128;  // 0: a variable bit rate.
    double seconds = 2;
    bool xing = false;  // At a constant bit rate ffmpeg names that frame "Info".
    bool reservoir = true;
    int cutoff = 0;  // In Hz; 0 leaves it to the encoder.
};

// Sweeps over noise, so that no two stretches are alike. No tags.
Bytes MakeMp3(const Mp3Recipe& recipe);

}  // namespace test
