/*
 * Builds up to eight seconds of chords and drum beats, four beats a second, then repeats them to
 * the length asked for. One generator is passed through all beats, so each differs from the last.
 */
#include "bench/music.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace bench {
namespace {

constexpr int kVoices = 6;
constexpr int kBeatsPerSecond = 4;
constexpr int kLoopSeconds = 8;

void AddBeat(std::vector<int16_t>& samples, int sampleRate, std::minstd_rand& random) {
    // A voice is a point that turns and shrinks a little with every sample.
    std::complex<float> voices[kVoices];
    std::complex<float> turns[kVoices];
    for (int v = 0; v < kVoices; ++v) {
        // One of twelve semitones in the voice's own octave: voice 0 starts at 110 Hz, voice 1 at
        // 220 Hz.
        const double pitch = 110 * std::exp2(v + random() % 12 / 12.0);
        voices[v] = 9000.0f / (v + 1);
        turns[v] = std::polar(1 - 4.0 / sampleRate, 2 * std::numbers::pi * pitch / sampleRate);
    }
    float drum = 5000;
    for (int frame = 0; frame < sampleRate / kBeatsPerSecond; ++frame) {
        float sides[2] = {};
        for (int v = 0; v < kVoices; ++v) sides[v % 2] += (voices[v] *= turns[v]).imag();
        drum *= 1 - 25.0f / sampleRate;
        for (const float side : sides) {
            // The subtraction wraps in unsigned arithmetic; the cast brings back -1000 to 1000.
            const float noise = static_cast<int>(random() % 2001 - 1000) / 1000.0f;
            // The left side peaks below 0.6 * 13800 + 0.4 * 22050 + 5100 = 22200, so it fits 16
            // bits.
            samples.push_back(0.6f * side + 0.4f * (sides[0] + sides[1]) + (drum + 100) * noise);
        }
    }
}

}  // namespace

std::vector<int16_t> MakeMusic(int sampleRate, int seconds) {
    std::minstd_rand random;
    std::vector<int16_t> samples;
    for (int beat = 0; beat < std::min(seconds, kLoopSeconds) * kBeatsPerSecond; ++beat)
        AddBeat(samples, sampleRate, random);

    const size_t loop = samples.size();
    samples.resize(size_t{2} * sampleRate * seconds);
    // Also reads samples that this loop has just copied, which carries the music past 16 seconds.
    for (size_t i = loop; i < samples.size(); ++i) samples[i] = samples[i - loop];
    return samples;
}

}  // namespace bench
