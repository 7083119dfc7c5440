// Synthetic music, so that the codecs have as much to do as with the real thing.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// Interleaved 16-bit stereo: plucked chords over a beat of noise. The same on every run.
std::vector<int16_t> MakeMusic(int sampleRate, int seconds);

}  // namespace bench
