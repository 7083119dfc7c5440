/*
 * Makes MP3 files with outside encoders, muxers and repair tools, and checks the plug-in's
 * decoding against mpg123. Each maker works in a TempFolder of its own and returns the bytes,
 * which are read before the folder is removed. The sound comes from one ffmpeg expression, either
 * encoded by ffmpeg directly or written to a WAV file for the other encoders. The checks decode a
 * file from start to end first, and then hold reads at other positions against that result.
 */
#include "tests/support/reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace test {
namespace {

// Yields the source for ffmpeg's lavfi input. The first channel rises in pitch under pulsing noise
// and the second falls, so misplaced samples or swapped channels show up in a comparison. Quiet
// time comes on top of the sound: 2 seconds after 0.5 quiet ones last 2.5, with the factor gte()
// being 0 until then.
std::string Sweeps(int sampleRate, int channels, double seconds, double quietSeconds = 0) {
    using std::to_string;
    // A comma would end the filter.
    const std::string after = quietSeconds > 0 ? "gte(t\\," + to_string(quietSeconds) + ")*" : "";
    std::string sound = "aevalsrc=" + after + "(0.3*sin(1500*t+900*t*t)+0.2*random(0)*abs(sin(5*t)))";
    if (channels == 2) sound += "|" + after + "(0.3*sin(4000*t-300*t*t)+0.05*random(1))";
    return sound + ":s=" + to_string(sampleRate) + ":d=" + to_string(quietSeconds + seconds);
}

Path WriteSweeps(const TempFolder& folder, int sampleRate, int channels, double seconds, double quietSeconds = 0) {
    const Path wav = folder / "sound.wav";
    RunFfmpeg({"-f", "lavfi", "-i", Sweeps(sampleRate, channels, seconds, quietSeconds), wav});
    return wav;
}

}  // namespace

Bytes MakeMp3(const Mp3Recipe& recipe) {
    using std::to_string;
    const std::string sound = Sweeps(recipe.sampleRate, recipe.channels, recipe.seconds);
    const TempFolder folder;
    // A bit rate of 0 asks for a variable one, at quality 4.
    const bool vbr = recipe.kilobits == 0;
    RunFfmpeg({"-f", "lavfi", "-i", sound, vbr ? "-q:a" : "-b:a", vbr ? "4" : to_string(recipe.kilobits) + "k",
               "-cutoff", to_string(recipe.cutoff), "-reservoir", to_string(recipe.reservoir), "-write_xing",
               to_string(recipe.xing), "-id3v2_version", "0", folder / "made.mp3"});
    return ReadBytes(folder / "made.mp3");
}

Bytes MakeLameMp3(std::vector<Word> options, int sampleRate, int channels, double seconds, double quietSeconds) {
    const TempFolder folder;
    // The command becomes lame, --quiet, the caller's options, the WAV file and the MP3 file, in
    // that order.
    options.insert(options.begin(), {"lame", "--quiet"});
    options.insert(options.end(),
                   {WriteSweeps(folder, sampleRate, channels, seconds, quietSeconds), folder / "made.mp3"});
    RunTool(options);
    return ReadBytes(folder / "made.mp3");
}

bool HasXingMuxer() { return TryTool({"gst-inspect-1.0", "--exists", "xingmux"}).exitCode == 0; }

Bytes MakeXingMuxedMp3(int sampleRate, int channels, double seconds) {
    const TempFolder folder;
    const Path made = folder / "made.mp3";
    // The path is only part of an argument here, so its text has to be joined to "location=" by
    // hand.
    RunTool({"gst-launch-1.0", "-q", "filesrc", "location=" + Word(WriteSweeps(folder, sampleRate, channels, seconds)).text,
             "!", "wavparse", "!", "audioconvert", "!", "lamemp3enc", "target=quality", "quality=2", "!", "xingmux",
             "!", "filesink", "location=" + Word(made).text});
    return ReadBytes(made);
}

// The frames are parsed and passed on without being encoded again.
Bytes HeadedByXingMuxer(const Bytes& file) {
    const TempFolder folder;
    WriteBytes(folder / "in.mp3", file);
    RunTool({"gst-launch-1.0", "-q", "filesrc", "location=" + Word(folder / "in.mp3").text, "!", "mpegaudioparse", "!",
             "xingmux", "!", "filesink", "location=" + Word(folder / "out.mp3").text});
    return ReadBytes(folder / "out.mp3");
}

// The shell takes the first argument after its script as $0, so the folder's path needs no quoting
// inside the script.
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
    // -f repairs the file in place and -nb leaves no backup, which is why the same path is read
    // back.
    RunTool({"mp3val", "-f", "-nb", path});
    return ReadBytes(path);
}

// The pieces are joined in the order given, and their frames are copied rather than encoded again.
Bytes JoinedByFfmpeg(const std::vector<Bytes>& pieces, bool xing) {
    const TempFolder folder;
    std::string list;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string name = "piece" + std::to_string(i) + ".mp3";
        WriteBytes(folder / name, pieces[i]);
        // Names in the list are taken from the list's own folder.
        list += "file '" + name + "'\n";
    }
    WriteBytes(folder / "list.txt", ToBytes(list));
    RunFfmpeg({"-f", "concat", "-i", folder / "list.txt", "-c", "copy", "-write_xing", xing ? "1" : "0",
               folder / "joined.mp3"});
    return ReadBytes(folder / "joined.mp3");
}

Bytes RemuxedByFfmpeg(const Bytes& file) {
    const TempFolder folder;
    WriteBytes(folder / "in.mp3", file);
    RunFfmpeg({"-i", folder / "in.mp3", "-c", "copy", folder / "out.mp3"});
    return ReadBytes(folder / "out.mp3");
}

// mpg123 writes its raw output in the machine's order, which is ours. Unlimited, it searches past junk
// of any length for the frames after it, as we do.
Pcm DecodeWithMpg123(const Path& path) {
    const std::string raw = RunTool({"mpg123", "--quiet", "--no-gapless", "--resync-limit", "-1", "-s", path});
    // The division drops an odd byte at the end, and the copy below takes only whole samples.
    Pcm samples(raw.size() / sizeof(int16_t));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(int16_t));
    return samples;
}

// `straight` is the whole file decoded from the start, with at least 700 frames, as the positions
// are unsigned. A failed ASSERT leaves only this function, and the caller goes on.
void ExpectRandomReadsMatch(const host::OpenedFile& file, const Pcm& straight) {
    const size_t channels = file.Format().nChannels;
    const size_t length = straight.size() / channels;
    std::vector<size_t> positions = {length - 1, 0, length - 700, 1};
    // The default seed gives the same positions in every run, so a failure can be repeated.
    std::mt19937 random;
    while (positions.size() < 24) positions.push_back(random() % length);
    for (const size_t position : positions) {
        const Pcm read = file.Read(position, 1500);
        // A read that reaches past the end comes back short: the one that starts 700 frames before
        // it must return 700 of the 1500.
        ASSERT_EQ(read.size(), std::min<size_t>(1500, length - position) * channels) << "at " << position;
        // Decoders may round differently, so a sample may be off by one step.
        ASSERT_LE(MaxDifference(read, std::span(straight).subspan(position * channels)), 1) << "at " << position;
    }
}

// mpg123 decodes `judged`, which may be another file than the `path` that the plug-in opens.
// `what` names the case in the messages.
void ExpectToPlayAsMpg123Does(const host::PluginLibrary& library, const Path& path, const Path& judged,
                              const std::string& what) {
    constexpr int64_t kEndFrames = 1000;
    const host::OpenedFile file(library, path);
    const int64_t channels = file.Format().nChannels;
    const Pcm theirs = DecodeWithMpg123(judged);
    EXPECT_EQ(file.Length() * channels, std::ssize(theirs)) << what;
    // Asks for 5000 frames more than the file claims, so that extra audio beyond its stated length
    // would be noticed.
    const Pcm ours = file.Read(0, file.Length() + 5000);
    // The sizes must match first, because MaxDifference ignores what only one side has.
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    EXPECT_LE(MaxDifference(ours, theirs), 1) << what;
    ASSERT_GE(file.Length(), kEndFrames) << what;
    // A newly opened file whose very first read is near the end, so nothing decoded earlier can
    // help it.
    const Pcm end = host::OpenedFile(library, path).Read(file.Length() - kEndFrames, kEndFrames);
    ASSERT_EQ(std::ssize(end), kEndFrames * channels) << what;
    EXPECT_LE(MaxDifference(end, std::span(ours).last(end.size())), 1) << what;
    ExpectRandomReadsMatch(file, ours);
    // The same positions again, with the file opened under the seek index flag.
    ExpectRandomReadsMatch(host::OpenedFile(library, path, MEDIA_OPEN_SEEK_INDEX), ours);
}

}  // namespace test
