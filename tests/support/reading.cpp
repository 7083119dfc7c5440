#include "tests/support/reading.h"

#include <cstring>

namespace test {
namespace {

std::string Sweeps(int sampleRate, int channels, double seconds) {
    using std::to_string;
    std::string sound = "aevalsrc=0.3*sin(1500*t+900*t*t)+0.2*random(0)*abs(sin(5*t))";
    if (channels == 2) sound += "|0.3*sin(4000*t-300*t*t)+0.05*random(1)";
    return sound + ":s=" + to_string(sampleRate) + ":d=" + to_string(seconds);
}

}  // namespace

Bytes MakeMp3(const Mp3Recipe& recipe) {
    using std::to_string;
    const std::string sound = Sweeps(recipe.sampleRate, recipe.channels, recipe.seconds);
    const TempFolder folder;
    const bool vbr = recipe.kilobits == 0;
    RunFfmpeg({"-f", "lavfi", "-i", sound, vbr ? "-q:a" : "-b:a", vbr ? "4" : to_string(recipe.kilobits) + "k",
               "-cutoff", to_string(recipe.cutoff), "-reservoir", to_string(recipe.reservoir), "-write_xing",
               to_string(recipe.xing), "-id3v2_version", "0", folder / "made.mp3"});
    return ReadBytes(folder / "made.mp3");
}

Bytes MakeLameMp3(std::vector<Word> options, int sampleRate, int channels, double seconds) {
    const TempFolder folder;
    RunFfmpeg({"-f", "lavfi", "-i", Sweeps(sampleRate, channels, seconds), folder / "sound.wav"});
    options.insert(options.begin(), {"lame", "--quiet"});
    options.insert(options.end(), {folder / "sound.wav", folder / "made.mp3"});
    RunTool(options);
    return ReadBytes(folder / "made.mp3");
}

// mpg123 writes its raw output in the machine's order, which is ours.
Pcm DecodeWithMpg123(const Path& path) {
    const std::string raw = RunTool({"mpg123", "--quiet", "--no-gapless", "-s", path});
    Pcm samples(raw.size() / sizeof(int16_t));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(int16_t));
    return samples;
}

}  // namespace test
