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

Path WriteSweeps(const TempFolder& folder, int sampleRate, int channels, double seconds) {
    const Path wav = folder / "sound.wav";
    RunFfmpeg({"-f", "lavfi", "-i", Sweeps(sampleRate, channels, seconds), wav});
    return wav;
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
    options.insert(options.begin(), {"lame", "--quiet"});
    options.insert(options.end(), {WriteSweeps(folder, sampleRate, channels, seconds), folder / "made.mp3"});
    RunTool(options);
    return ReadBytes(folder / "made.mp3");
}

bool HasXingMuxer() { return TryTool({"gst-inspect-1.0", "--exists", "xingmux"}).exitCode == 0; }

Bytes MakeXingMuxedMp3(int sampleRate, int channels, double seconds) {
    const TempFolder folder;
    const Path made = folder / "made.mp3";
    RunTool({"gst-launch-1.0", "-q", "filesrc", "location=" + Word(WriteSweeps(folder, sampleRate, channels, seconds)).text,
             "!", "wavparse", "!", "audioconvert", "!", "lamemp3enc", "target=quality", "quality=2", "!", "xingmux",
             "!", "filesink", "location=" + Word(made).text});
    return ReadBytes(made);
}

Bytes RebuiltByVbrfix(const Bytes& file) {
    const TempFolder folder;
    WriteBytes(folder / "in.mp3", file);
    // It leaves a log and a scratch file in the folder that it runs in.
    RunTool({"/bin/sh", "-c", R"(cd "$0" && exec vbrfix in.mp3 out.mp3)", folder.Get()});
    return ReadBytes(folder / "out.mp3");
}

Bytes RebuiltByMp3val(const Bytes& file) {
    const TempFolder folder;
    const Path path = folder / "file.mp3";
    WriteBytes(path, file);
    RunTool({"mp3val", "-f", "-nb", path});
    return ReadBytes(path);
}

Bytes JoinedByFfmpeg(const Bytes& first, const Bytes& second) {
    const TempFolder folder;
    WriteBytes(folder / "first.mp3", first);
    WriteBytes(folder / "second.mp3", second);
    // Names in the list are taken from the list's own folder.
    WriteBytes(folder / "list.txt", ToBytes("file 'first.mp3'\nfile 'second.mp3'\n"));
    RunFfmpeg({"-f", "concat", "-i", folder / "list.txt", "-c", "copy", folder / "joined.mp3"});
    return ReadBytes(folder / "joined.mp3");
}

// mpg123 writes its raw output in the machine's order, which is ours.
Pcm DecodeWithMpg123(const Path& path) {
    const std::string raw = RunTool({"mpg123", "--quiet", "--no-gapless", "-s", path});
    Pcm samples(raw.size() / sizeof(int16_t));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(int16_t));
    return samples;
}

}  // namespace test
