/*
 * Decodes a file with ffmpeg into 16-bit samples and measures them: the strength of one pitch, the
 * largest difference and the loudness. Listen fills a Heard, whose methods then work on its
 * interleaved samples.
 */
#include "tests/support/listening.h"

#include "tests/support/tools.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace test {

// Correlates the channel with a rotating unit vector, so the phase of the tone doesn't matter. Of
// 4000 frames it takes 1000 to 2999, which leaves out both ends.
double Heard::Level(int channel, double pitch) const {
    const auto turn = std::polar(1.0, 2 * std::numbers::pi * pitch / sampleRate);
    std::complex<double> point = 1;
    std::complex<double> sum;
    const int count = Frames() / 2;
    for (int i = 0; i < count; ++i, point *= turn)
        sum += point * (samples[(count / 2 + i) * channels + channel] / 32768.0);
    return 2 * std::abs(sum) / count;
}

// A sine of fixed phase replaces the rotating vector, so a tone a quarter turn off gives about 0
// and an inverted one a negative value.
double Heard::SignedLevel(int channel, double pitch, int delay) const {
    const int count = Frames() / 2;
    double sum = 0;
    for (int i = count / 2; i < count / 2 + count; ++i)
        sum += std::sin(2 * std::numbers::pi * pitch * (i - delay) / sampleRate) *
               (samples[i * channels + channel] / 32768.0);
    return 2 * sum / count;
}

// The AU format has a fixed header that names the rate and the channels.
Heard Listen(const Path& path) {
    const char* format = path.extension() == ".wav" ? "wav" : "mp3";
    const ToolResult result =
        TryTool({"ffmpeg", "-v", "error", "-f", format, "-i", path, "-c:a", "pcm_s16be", "-f", "au", "-"});
    if (result.exitCode != 0 || !result.errors.empty()) throw std::runtime_error("ffmpeg: " + result.errors);
    const Bytes bytes = ToBytes(result.output);
    Heard heard = {static_cast<int>(BigEndianAt(bytes, 16, 4)), static_cast<int>(BigEndianAt(bytes, 20, 4)), {}};
    // Byte 4 of the header holds where the samples start. Storing as int16_t makes the upper half
    // negative: 0xFFFF becomes -1.
    for (size_t at = BigEndianAt(bytes, 4, 4); at < bytes.size(); at += 2)
        heard.samples.push_back(BigEndianAt(bytes, at, 2));
    return heard;
}

int MaxDifference(std::span<const int16_t> a, std::span<const int16_t> b) {
    int largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

double Rms(std::span<const int16_t> samples) {
    int64_t sum = 0;
    // A square is at most 2^30 and fits an int; only the sum needs 64 bits.
    for (const int sample : samples) sum += sample * sample;
    return std::sqrt(static_cast<double>(sum) / samples.size());
}

}  // namespace test
