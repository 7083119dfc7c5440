// The samples that come out of the DLL: straight through, at any position, and from damaged files.
#include "tests/support/reading.h"

#include <gtest/gtest.h>

#include "foundation/bytes.h"
#include "host/opened_file.h"

#include <algorithm>
#include <random>

namespace {

using namespace test;
using host::OpenedFile;

// What ffmpeg trims from a file that has its own Xing frame.
constexpr int kCodecDelay = 1105;
constexpr int kVbriDelay = 700;
constexpr size_t kFrameValues = 2 * 1152;  // Of MPEG-1 in stereo.
constexpr size_t kLargeTag = 1 << 20;

Pcm ReadAll(const OpenedFile& file) { return file.Read(0, file.Length() + 5000); }

class Reading : public testing::Test {
protected:
    OpenedFile Open(const Bytes& bytes, uint32_t flags = 0) {
        path = folder / (std::to_string(++files) + ".mp3");
        WriteBytes(path, bytes);
        return {library, path, flags};
    }

    // Where the rate or the channels change, mpg123 plays on, and the length ends: `played` is the part
    // before the change.
    void ExpectToPlayAsMpg123Does(const Bytes& bytes, const std::string& what, const Bytes& played = {}) {
        path = folder / (std::to_string(++files) + ".mp3");
        WriteBytes(path, bytes);
        Path judged = path;
        if (!played.empty()) WriteBytes(judged = folder / "played.mp3", played);
        test::ExpectToPlayAsMpg123Does(library, path, judged, what);
    }

    TempFolder folder;
    int files = 0;
    Path path;
    host::PluginLibrary library;
};

struct Variant {
    const char* name;
    Mp3Recipe recipe;
    bool vbri = false;
    size_t tagSize = 0;
};

class ReadingVariants : public Reading, public testing::WithParamInterface<Variant> {};

TEST_P(ReadingVariants, AgreeWithFfmpegStraightThroughAndAtAnyPosition) {
    const auto& [name, recipe, vbri, tagSize] = GetParam();
    const int frameSamples = recipe.sampleRate < 32000 ? 576 : 1152;
    Bytes bytes = MakeMp3(recipe);
    const Frames frames = SplitFrames(bytes);
    if (vbri) bytes = VbriFrameFor(frames, frameSamples, kVbriDelay) + bytes;
    if (tagSize) bytes = Id3TagBytes(Bytes(tagSize)) + bytes + Id3v1Tag("Title", "Artist");
    const OpenedFile file = Open(bytes);
    ASSERT_EQ(file.Format().nSamplesPerSec, recipe.sampleRate);
    ASSERT_EQ(file.Format().nChannels, recipe.channels);

    // ffmpeg's Xing or "Info" frame counts the audio frames after it.
    const int64_t length = (frames.size() - (recipe.xing ? 1 : 0)) * frameSamples - (vbri ? kVbriDelay : 0);
    const bool estimated = recipe.kilobits != 0 && length > 132300;
    EXPECT_NEAR(file.Length(), length, estimated ? 3 : 0);

    const Pcm ours = ReadAll(file);
    EXPECT_EQ(ours.size(), std::min(file.Length(), length) * recipe.channels);
    EXPECT_GT(Rms(ours), 1000);
    const Pcm theirs = Listen(path).samples;
    const int trimmed = recipe.xing ? kCodecDelay : 0;
    EXPECT_LE(MaxDifference(std::span(ours).subspan(trimmed * recipe.channels),
                            std::span(theirs).subspan(vbri ? kVbriDelay * recipe.channels : 0)),
              2);

    ExpectRandomReadsMatch(file, ours);
    ExpectRandomReadsMatch({library, path, MEDIA_OPEN_SEEK_INDEX}, ours);
}

const Variant kVariants[] = {
    {"Mpeg1Long", {44100, 2, 128, 4}},
    {"Mpeg1LargeTag", {44100, 2, 128, 4}, false, kLargeTag},
    {"Mpeg1Lowest", {48000, 2, 32}},
    {"Mpeg1HighestMono", {32000, 1, 320}},
    {"Mpeg1Info", {44100, 2, 192, 2, true}},
    {"Mpeg1Xing", {44100, 2, 0, 2, true}},
    {"Mpeg1VbrWithoutHeader", {48000, 1, 0}},
    {"Mpeg1Vbri", {44100, 2, 0, 3}, true},
    {"Mpeg1VbriLargeTag", {44100, 2, 0}, true, kLargeTag},
    {"Mpeg2Lowest", {24000, 2, 8, 6}},
    {"Mpeg2LowestMono", {22050, 1, 8, 3}},
    {"Mpeg2Highest", {16000, 2, 160}},
    {"Mpeg2XingMonoLargeTag", {22050, 1, 0, 3, true}, false, kLargeTag},
    // Dull, to keep clear of the pitch near 6900 Hz at which ffmpeg is no judge.
    {"Mpeg2At24000", {.sampleRate = 24000, .kilobits = 64, .cutoff = 6000}},
    {"Mpeg2Vbri", {22050, 2, 0, 3}, true},
    {"Mpeg25Lowest", {12000, 2, 8, 4}},
    {"Mpeg25HighestMonoLargeTag", {8000, 1, 64, 4}, false, kLargeTag},
    {"Mpeg25Xing", {11025, 2, 0, 4, true}},
};
INSTANTIATE_TEST_SUITE_P(, ReadingVariants, testing::ValuesIn(kVariants),
                         [](const auto& test) { return test.param.name; });

// An APEv2 tag with its header, as a gain tool or a player puts it before the ID3v1 tag: gains, and the
// cover picture that makes it larger than a frame.
Bytes ApeTag() {
    const auto item = [](std::string_view key, const Bytes& value, uint8_t flags) {
        Bytes bytes(8);
        StoreLe<uint32_t>(&bytes[0], value.size());
        bytes[4] = flags;
        return bytes + ToBytes(key) + Bytes(1) + value;
    };
    const Bytes items = item("MP3GAIN_MINMAX", ToBytes("095,210"), 0) +
                        item("Cover Art (Front)", ToBytes("front.jpg") + Bytes(1) + NoiseBytes(900, 3), 2);
    const auto part = [&](uint32_t flags) {
        Bytes bytes = ToBytes("APETAGEX") + Bytes(24);
        StoreLe<uint32_t>(&bytes[8], 2000);
        StoreLe<uint32_t>(&bytes[12], items.size() + 32);
        StoreLe<uint32_t>(&bytes[16], 2);
        StoreLe<uint32_t>(&bytes[20], flags);
        return bytes;
    };
    return part(0xA0000000) + items + part(0x80000000);
}

Bytes Lyrics3v2Tag() {
    const std::string lyrics(800, 'a');
    const Bytes fields = ToBytes("LYRICSBEGININD0000210LYR00" + std::to_string(lyrics.size()) + lyrics);
    std::string size = std::to_string(fields.size());
    return fields + ToBytes(size.insert(0, 6 - size.size(), '0') + "LYRICS200");
}

// The older form, which states no size.
Bytes Lyrics3v1Tag() { return ToBytes("LYRICSBEGIN" + std::string(700, 'b') + "LYRICSEND"); }

// Its header counts `extra` bytes of what follows as its own.
Bytes TagClaimingMore(size_t extra) {
    Bytes tag = Id3TagBytes(Bytes(100));
    tag.resize(tag.size() - extra);
    return tag;
}

// Files as other encoders make them, judged by a decoder that we didn't write.
struct ForeignFile {
    const char* name;
    const wchar_t* bitrateText;
    std::vector<const char*> lameOptions;  // None: ffmpeg makes the file.
    Bytes before = {};
    Bytes after = {};
    Mp3Recipe recipe = {.seconds = 10, .xing = true};
};

class OtherEncoders : public Reading, public testing::WithParamInterface<ForeignFile> {};

TEST_P(OtherEncoders, GiveExactlyTheSamplesOfMpg123) {
    const auto& [name, bitrateText, lameOptions, before, after, recipe] = GetParam();
    const Bytes made = lameOptions.empty() ? MakeMp3(recipe)
                                           : MakeLameMp3({lameOptions.begin(), lameOptions.end()}, recipe.sampleRate,
                                                         recipe.channels, recipe.seconds);
    const Bytes bytes = before + made + after;
    const OpenedFile file = Open(bytes);
    const Pcm theirs = DecodeWithMpg123(path);
    const int channels = file.Format().nChannels;
    EXPECT_EQ(file.Length() * channels, std::ssize(theirs));
    // Over the whole file, the tags' few bytes included.
    const double average = bytes.size() * 8.0 * file.Format().nSamplesPerSec / (theirs.size() / channels);
    EXPECT_NEAR(file.Info().bitrate, average, average * 0.03);
    EXPECT_EQ(file.InfoText(MEDIA_INFO_TEXT_BITRATE), bitrateText);

    const Pcm ours = ReadAll(file);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_LE(MaxDifference(ours, theirs), 1);
    ExpectRandomReadsMatch(file, ours);
    ExpectRandomReadsMatch({library, path, MEDIA_OPEN_SEEK_INDEX}, ours);
}

const ForeignFile kForeignFiles[] = {
    {"LameCbr", L"128 Kbps", {"-b128"}},
    {"LameVbr", L"VBR", {"-V2"}},
    {"LameVbrMpeg2", L"VBR", {"-V4", "--resample", "24"}},
    {"LameMono", L"64 Kbps", {"-m", "m", "-b64"}, {}, {}, {.channels = 1, .seconds = 10}},
    {"FfmpegCbr", L"128 Kbps", {}},
    {"FfmpegVbr", L"VBR", {}, {}, {}, {.kilobits = 0, .seconds = 10, .xing = true}},
    // Without a header frame the length is estimated from the size, which the tags at the end don't count in.
    {"LameCbrWithoutHeader", L"128 Kbps", {"-t", "-b128"}},
    {"LameMpeg2MonoWithoutHeader", L"32 Kbps", {"-t", "-m", "m", "-b32", "--resample", "16"}, {}, {},
     {.sampleRate = 16000, .channels = 1, .seconds = 10}},
    {"FfmpegCbrWithoutXing", L"128 Kbps", {}, {}, {}, {.seconds = 10}},
    {"LameCbrBeforeApeAndId3v1Tags", L"128 Kbps", {"-t", "-b128"}, {}, ApeTag() + Id3v1Tag("Title", "Artist")},
    {"LameCbrBeforeApeLyrics3AndId3v1Tags", L"128 Kbps", {"-t", "-b128"}, {},
     ApeTag() + Lyrics3v2Tag() + Id3v1Tag("Title", "Artist")},
    {"LameCbrBeforeOldLyrics3AndId3v1Tags", L"128 Kbps", {"-t", "-b128"}, {}, Lyrics3v1Tag() + Id3v1Tag("", "")},
    // As mutagen leaves a file that had an ID3v1 tag.
    {"LameCbrBeforeId3v1AndApeTags", L"128 Kbps", {"-t", "-b128"}, {}, Id3v1Tag("Title", "Artist") + ApeTag()},
    // A tag that claims three bytes too many hides the first frame's header; mpg123 starts at the second.
    {"LameCbrBehindATagTooLong", L"128 Kbps", {"-t", "-b128"}, TagClaimingMore(3)},
    // A tagger's zero padding after its tag.
    {"LameVbrAfterPadding", L"VBR", {"-V2"}, Id3TagBytes(Id3TextBytes("TIT2", "Padded")) + Bytes(200)},
    // ffmpeg and mpg123 both play on after a second tag.
    {"LameVbrAfterTwoTags", L"VBR", {"-V2"}, Id3TagBytes(Id3TextBytes("TIT2", "First")) + Id3TagBytes(Bytes(5000))},
};
INSTANTIATE_TEST_SUITE_P(, OtherEncoders, testing::ValuesIn(kForeignFiles),
                         [](const auto& test) { return test.param.name; });

// A download broken off, early or inside its last frame, or files joined end to end: the first frame's
// counts, or the size, are of other bytes than the frames that play.
TEST_F(Reading, CountsTheFramesOfAFileThatItsHeaderFrameDoesNotDescribe) {
    const std::vector<Word> encodings[] = {{"-V2"}, {"-b128"}, {"-b128", "-t"}};
    for (const std::vector<Word>& options : encodings) {
        const Bytes lame = MakeLameMp3(options, 44100, 2, 4);
        // Long enough for the length to be estimated without a header frame, and most of a frame over.
        const size_t cut = WalkFrames(lame)[130].offset + 300;
        const Bytes changed[] = {Bytes(lame.begin(), lame.begin() + cut), Bytes(lame.begin(), lame.end() - 300),
                                 lame + lame};
        for (const Bytes& bytes : changed)
            ExpectToPlayAsMpg123Does(bytes, options.back().text + ", " + std::to_string(bytes.size()) + " bytes");
    }
}

// Each file that was joined on kept its tag, picture and all, which lies between the frames; without a
// header frame, the size tells nothing.
TEST_F(Reading, CountsTheFramesOfJoinedFilesThatKeptTheirTags) {
    const Bytes encodings[] = {MakeLameMp3({"-t", "-b128"}, 44100, 2, 5), MakeMp3({.seconds = 5})};
    for (const Bytes& audio : encodings) {
        WriteBytes(folder / "tagged.mp3", audio);
        SaveWithMutagen(folder / "tagged.mp3", "[TIT2(encoding=3, text='Part'), APIC(encoding=3, mime='image/jpeg', "
                                               "type=3, desc='', data=__import__('random').Random(1).randbytes(20000))]");
        const Bytes tagged = ReadBytes(folder / "tagged.mp3");
        ExpectToPlayAsMpg123Does(tagged + tagged, std::to_string(tagged.size()) + " bytes, twice");
    }
}

// Pieces that kept only the tags at their ends leave those between the frames, and the first piece begins
// with no tag to tell so: an ID3v1 tag a few times over comes to a frame, an APE tag with a cover to more.
TEST_F(Reading, CountsTheFramesOfJoinedFilesThatKeptTheirTagsAtTheEnd) {
    const Bytes encodings[] = {MakeLameMp3({"-t", "-b128"}, 44100, 2, 3),
                               MakeMp3({.sampleRate = 22050, .kilobits = 64, .seconds = 3})};
    const char* const kTagScript = R"(import sys
from mutagen.apev2 import APEv2, APEValue, BINARY
from mutagen.id3 import ID3, TIT2, MakeID3v1
if sys.argv[2] == 'ape':
    ape = APEv2()
    ape['Title'] = 'Part'
    ape['Cover Art (Front)'] = APEValue(b'front.jpg\0' + bytes(3000), BINARY)
    ape.save(sys.argv[1])
id3 = ID3()
id3.add(TIT2(encoding=3, text='Part'))
open(sys.argv[1], 'ab').write(MakeID3v1(id3)))";
    for (const Bytes& audio : encodings) {
        for (const char* tags : {"id3v1", "ape"}) {
            const Path piece = folder / "piece.mp3";
            WriteBytes(piece, audio);
            RunPython(kTagScript, {piece, tags});
            const Bytes tagged = ReadBytes(piece);
            const std::string what = std::string(tags) + ", " + std::to_string(audio.size()) + " bytes, five times";
            const OpenedFile file = Open(tagged + tagged + tagged + tagged + tagged);
            // mpg123 starts its filter banks afresh after the bytes of an APE tag, and so differs from us in
            // the first samples after each join: it judges the length alone.
            const Pcm theirs = DecodeWithMpg123(path);
            EXPECT_EQ(file.Length() * file.Format().nChannels, std::ssize(theirs)) << what;
            const Pcm ours = ReadAll(file);
            ASSERT_EQ(ours.size(), theirs.size()) << what;
            ExpectRandomReadsMatch({library, path, MEDIA_OPEN_SEEK_INDEX}, ours);
        }
    }
}

// Repair tools rewrite the header frame, and each has its own idea of what it counts: vbrfix counts the
// audio frames alone, and more bytes than it leaves; mp3val counts the header frame as well, and leaves
// the checksum of LAME's extension as it found it.
TEST_F(Reading, TellsTheLengthOfAFileThatARepairToolRebuilt) {
    const Bytes vbr = MakeLameMp3({"-V2"}, 44100, 2, 6);
    const Bytes cbr = MakeLameMp3({"-b128"}, 44100, 2, 6);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"vbrfix", RebuiltByVbrfix(MakeLameMp3({"-t", "-V2"}, 44100, 2, 6))},
        {"mp3val, cut", RebuiltByMp3val(Bytes(vbr.begin(), vbr.end() - 300))},
        {"mp3val, cut at a constant bit rate", RebuiltByMp3val(Bytes(cbr.begin(), cbr.end() - 300))},
        {"mp3val, joined", RebuiltByMp3val(vbr + vbr)},
    };
    for (const auto& [what, bytes] : cases) ExpectToPlayAsMpg123Does(bytes, what);
}

// Its Xing frame counts itself and has nothing after its fields, as ours does. Over joined files it counts
// every piece and their bytes, whatever their formats, and the last piece may have the first one's.
TEST_F(Reading, TellsTheLengthOfAFileThatGStreamersXingMuxerHeaded) {
    if (!HasXingMuxer()) GTEST_SKIP() << "GStreamer's Xing muxer is not installed";
    const Bytes muxed = MakeXingMuxedMp3();
    ExpectToPlayAsMpg123Does(muxed, "as muxed");
    ExpectToPlayAsMpg123Does(Bytes(muxed.begin(), muxed.end() - 300), "cut");
    const Bytes at44100 = MakeLameMp3({"-t", "-V2"}, 44100, 2, 3), stereo = MakeLameMp3({"-t", "-b128"}, 44100, 2, 3);
    const Bytes at48000 = MakeLameMp3({"-t", "-V2"}, 48000, 2, 3), mono = MakeLameMp3({"-t", "-m", "m"}, 44100, 1, 3);
    ExpectToPlayAsMpg123Does(HeadedByXingMuxer(at44100 + at48000 + at44100), "44100, 48000 and 44100 Hz", at44100);
    ExpectToPlayAsMpg123Does(HeadedByXingMuxer(stereo + mono + stereo), "stereo, mono and stereo", stereo);
}

// The decoder ends where the rate or the channels change, and so must the length, wherever the change
// lies: a host that opens the file and reads at once near its end gets what it was told is there.
TEST_F(Reading, EndsTheLengthOfJoinedFilesWhereTheFormatChanges) {
    const auto cat = [](const Bytes& first, const Bytes& second) { return first + second; };
    const auto mp3val = [](const Bytes& first, const Bytes& second) { return RebuiltByMp3val(first + second); };
    const auto ffmpeg = [](const Bytes& first, const Bytes& second) { return JoinedByFfmpeg({first, second}); };
    const struct {
        const char* what;
        Bytes first;
        Bytes second;
        Bytes (*join)(const Bytes&, const Bytes&);
    } cases[] = {
        {"48000 Hz after 6 s of 44100 Hz", MakeLameMp3({"-t"}, 44100, 2, 6), MakeLameMp3({"-t"}, 48000, 2, 4), cat},
        {"48000 Hz after 2 s of 44100 Hz", MakeLameMp3({"-t"}, 44100, 2, 2), MakeLameMp3({"-t"}, 48000, 2, 4), cat},
        {"mono after 2 s of stereo", MakeMp3({44100, 2, 128, 2}), MakeMp3({44100, 1, 128, 8}), cat},
        {"48000 Hz after 6 s of 44100 Hz, both with a Xing frame", MakeLameMp3({"-V2"}, 44100, 2, 6),
         MakeLameMp3({"-V2"}, 48000, 2, 4), cat},
        // Their one header frame counts the frames of both parts, and their bytes.
        {"48000 Hz after 6 s of 44100 Hz, joined by ffmpeg", MakeLameMp3({"-V2"}, 44100, 2, 6),
         MakeLameMp3({"-V2"}, 48000, 2, 4), ffmpeg},
        {"mono after 6 s of stereo at 128 kbit/s, joined by ffmpeg", MakeLameMp3({"-b128"}, 44100, 2, 6),
         MakeLameMp3({"-b128", "-m", "m"}, 44100, 1, 4), ffmpeg},
        {"48000 Hz after 6 s of 44100 Hz, rebuilt by mp3val", MakeLameMp3({"-V2"}, 44100, 2, 6),
         MakeLameMp3({"-V2"}, 48000, 2, 4), mp3val},
    };
    for (const auto& [what, first, second, join] : cases) ExpectToPlayAsMpg123Does(join(first, second), what, first);
}

Bytes WithTag(const Bytes& audio, size_t pictureBytes) {
    const TempFolder folder;
    WriteBytes(folder / "tagged.mp3", audio);
    const std::string picture = "__import__('random').Random(7).randbytes(" + std::to_string(pictureBytes) + ")";
    SaveWithMutagen(
        folder / "tagged.mp3",
        "[TIT2(encoding=3, text='Piece'), APIC(encoding=3, mime='image/jpeg', type=3, desc='', data=" + picture + ")]");
    return ReadBytes(folder / "tagged.mp3");
}

// A tag after `before` bytes of 128 kbit/s at 44100 Hz that puts the frames after it where the same bit rate
// would have `frames` more.
Bytes TagInStep(size_t before, int frames) {
    constexpr double kFrameBytes = 144 * 128000 / 44100.0;
    const auto framesBefore = static_cast<int64_t>(std::llround(before / kFrameBytes));
    const auto after = static_cast<size_t>(std::llround((framesBefore + frames) * kFrameBytes));
    return Id3TagBytes(Bytes(after - before - 10));
}

// A LAME file's Xing frame as other tools leave it: no extension after the fields, which count the frames
// after the header frame, and either their bytes, as some builds of vbrfix do, or no bytes at all.
Bytes WithoutExtension(Bytes lame, bool countsBytes) {
    constexpr size_t kTag = 36;
    constexpr size_t kFlags = kTag + 7;
    constexpr size_t kBytes = kTag + 12;
    constexpr size_t kFieldsEnd = kTag + 120;
    constexpr uint8_t kHasBytes = 0x2;
    const size_t headerFrame = WalkFrames(lame)[0].length;
    std::fill(lame.begin() + kFieldsEnd, lame.begin() + headerFrame, 0);
    if (countsBytes) {
        StoreBe<uint32_t>(&lame[kBytes], lame.size() - headerFrame);
    } else {
        lame[kFlags] &= ~kHasBytes;
        std::copy(lame.begin() + kBytes + 4, lame.begin() + kFieldsEnd, lame.begin() + kBytes);
        std::fill_n(lame.begin() + kFieldsEnd - 4, 4, 0);
    }
    return lame;
}

// Files without a header frame, or whose header frame tells of other frames, or with more before their
// first frame than a search for a header passes over: what changes after their first seconds shows in
// no estimate, and a host that reads near a wrong end gets nothing, or never reaches the true one.
TEST_F(Reading, StatesTheLengthThatItDeliversWhateverThePiecesAndWhateverComesFirst) {
    const auto lame = [](std::vector<Word> options, double seconds, int rate = 44100, int channels = 2) {
        return MakeLameMp3(std::move(options), rate, channels, seconds);
    };
    const auto cut = [](const Bytes& bytes, size_t front, size_t back) {
        return Bytes(bytes.begin() + front, bytes.end() - back);
    };
    constexpr size_t kCover = 52000;
    const Bytes cbr128 = lame({"-t", "-b128"}, 8), cbr192 = lame({"-t", "-b192"}, 8);
    const Bytes vbr = lame({"-V2"}, 6);
    const Bytes at44100 = lame({"-t"}, 3), mono = lame({"-t", "-m", "m", "-b64"}, 3, 44100, 1);
    const Bytes mpeg2 = lame({"-t", "-b64", "--resample", "22.05"}, 6, 22050);
    const struct {
        std::string what;
        Bytes bytes;
        Bytes played = {};
    } cases[] = {
        {"128 then 192 kbit/s", cbr128 + cbr192},
        {"192 then 128 kbit/s", cbr192 + cbr128},
        {"128 then 192 kbit/s, each tagged", WithTag(cbr128, 3000) + WithTag(cbr192, 3000)},
        {"ffmpeg's 128 then 192 kbit/s", MakeMp3({.seconds = 8}) + MakeMp3({.kilobits = 192, .seconds = 8})},
        {"128 then 192 kbit/s, joined by ffmpeg without a header frame", JoinedByFfmpeg({cbr128, cbr192}, false)},
        {"60 s of 128 then 5 s of 192 kbit/s", lame({"-t", "-b128"}, 60) + lame({"-t", "-b192"}, 5)},
        {"128 kbit/s, then VBR", cbr128 + lame({"-t", "-V2"}, 6)},
        {"128 kbit/s, then ABR", cbr128 + lame({"-t", "--abr", "160"}, 6)},
        {"MPEG-2 at 64 then 32 kbit/s", mpeg2 + lame({"-t", "-b32", "--resample", "22.05"}, 6, 22050)},
        {"VBR after 5 s of silence", MakeLameMp3({"-t", "-V2"}, 44100, 2, 4, 5)},
        {"VBR without its first 1000 bytes", cut(vbr, 1000, 0)},
        {"ABR", lame({"-t", "--abr", "160"}, 8)},
        {"44100, 48000 and 44100 Hz", at44100 + lame({"-t"}, 3, 48000) + at44100, at44100},
        {"mono, stereo and mono", mono + lame({"-t", "-b64"}, 3) + mono, mono},
        // Its one header frame counts the frames of every piece, and ends in the first one's format.
        {"44100, 48000 and 44100 Hz, joined by ffmpeg", JoinedByFfmpeg({vbr, lame({"-V2"}, 3, 48000), vbr}), vbr},
        {"stereo, mono and stereo, joined by ffmpeg",
         JoinedByFfmpeg({vbr, lame({"-V2", "-m", "m"}, 3, 44100, 1), vbr}), vbr},
        {"a piece, then one with a cover in its tag", cbr128 + WithTag(cbr192, kCover)},
        {"a piece, then a tag as long as ten frames, then a piece", cbr128 + TagInStep(cbr128.size(), 10) + cbr128},
        {"cut 100 bytes into a tag with a cover", cut(WithTag(vbr, kCover), 100, 0)},
        // A download of a short file that broke off a byte or three into a header.
        {"its header frame, a frame and a byte", cut(vbr, 0, vbr.size() - WalkFrames(vbr)[2].offset - 1)},
        {"two frames and three bytes", cut(cbr128, 0, cbr128.size() - WalkFrames(cbr128)[2].offset - 3)},
        {"4096 zero bytes after a tag", Id3TagBytes(Id3TextBytes("TIT2", "Padded")) + Bytes(4096) + vbr},
        {"2100 zero bytes before the audio", Bytes(2100) + cbr128},
        {"a Xing frame of the audio frames' bytes alone", WithoutExtension(vbr, true)},
        {"a Xing frame that counts no bytes", WithoutExtension(vbr, false)},
        {"cut, and copied by ffmpeg", RemuxedByFfmpeg(cut(vbr, 0, 300))},
        {"cut at a constant bit rate, and copied by ffmpeg", RemuxedByFfmpeg(cut(lame({"-b128"}, 6), 0, 300))},
        {"ABR rebuilt by vbrfix", RebuiltByVbrfix(lame({"--abr", "160"}, 6))},
        {"VBR at 22050 Hz rebuilt by vbrfix", RebuiltByVbrfix(lame({"-V2", "--resample", "22.05"}, 6, 22050))},
    };
    for (const auto& [what, bytes, played] : cases) ExpectToPlayAsMpg123Does(bytes, what, played);
}

// A header frame is of the file that was written, and says nothing of what became of it since: a download
// written into a file of its full size, zeros or junk over some of it, frames of another format or tags
// between its frames, or more than four gigabytes of frames after them. Where the file doesn't end in its
// frames, or a look into it finds none, the frames are counted.
TEST_F(Reading, StatesWhatPlaysWhateverBecameOfAFileSinceItsHeaderFrameWasWritten) {
    const Bytes vbr = MakeLameMp3({"-V2"}, 48000, 2, 20);
    const auto overwritten = [](Bytes bytes, size_t from, size_t count, bool noise) {
        const Bytes over = noise ? NoiseBytes(count, 9) : Bytes(count);
        std::ranges::copy(over, bytes.begin() + from);
        return bytes;
    };
    const auto walked = WalkFrames(vbr);
    const size_t middle = walked[walked.size() / 2].offset;
    // Our own VBRI frame over frames of a variable bit rate.
    const Frames frames = SplitFrames(MakeMp3({48000, 2, 0, 20}));
    const Bytes vbri = VbriFrameFor(frames, 1152, kVbriDelay) + Join(frames);
    // The same frames under a Xing frame without an extension, as ours is, counting two thousand million.
    Bytes countless = WithoutExtension(MakeLameMp3({"-V2"}, 44100, 2, 3), true);
    StoreBe<uint32_t>(&countless[36 + 8], 2'000'000'000);
    StoreBe<uint32_t>(&countless[36 + 12], countless.size());
    // Two frames of 44100 Hz at 8 % of the frames are damage, which is passed over.
    const size_t at = walked[walked.size() * 8 / 100].offset;
    const Bytes at44100 = MakeLameMp3({"-t", "-V2"}, 44100, 2, 1);
    const auto other = WalkFrames(at44100);
    const Bytes twoFrames(at44100.begin() + other[10].offset, at44100.begin() + other[12].offset);
    // A tag that holds a clip of MP3 in an object, between the frames, and one appended that holds frames
    // in a private frame.
    const Bytes clip = MakeLameMp3({"-V2"}, 48000, 2, 3);
    const Bytes object = Id3TagBytes(Id3FrameBytes("GEOB", Bytes{0} + ToBytes("audio/mpeg") + Bytes(3) + clip));
    const Bytes privateFrames(clip.begin() + WalkFrames(clip)[1].offset, clip.begin() + WalkFrames(clip)[9].offset);
    const Bytes appended = Id3TagBytes(Id3FrameBytes("PRIV", ToBytes("frames") + Bytes(1) + privateFrames), 0, 4);
    const struct {
        std::string what;
        Bytes bytes;
        Bytes played = {};
    } cases[] = {
        {"its last 30 % zeros", overwritten(vbr, vbr.size() * 7 / 10, vbr.size() - vbr.size() * 7 / 10, false)},
        {"its last 4 KB zeros", overwritten(vbr, vbr.size() - 4096, 4096, false)},
        {"its last 1 KB junk", overwritten(vbr, vbr.size() - 1024, 1024, true)},
        {"a frame count that the bytes can't hold", countless},
        {"two frames of another rate",
         Bytes(vbr.begin(), vbr.begin() + at) + twoFrames + Bytes(vbr.begin() + at, vbr.end()), vbr},
        {"a tag with frames appended", vbr + appended},
    };
    for (const auto& [what, bytes, played] : cases) ExpectToPlayAsMpg123Does(bytes, what, played);

    // After bytes that aren't frames mpg123 starts its decoder afresh, and differs from us in the first
    // samples: it judges the length alone. It may give up in junk, whatever its limit, so zeros in the same
    // place tell what it would play.
    const Bytes zeros = overwritten(vbr, vbr.size() / 4, 256 * 1024, false);
    const Bytes clipInside = Bytes(vbr.begin(), vbr.begin() + middle) + object + Bytes(vbr.begin() + middle, vbr.end());
    const struct {
        const char* what;
        Bytes bytes;
        Bytes judged;
    } damaged[] = {
        {"256 KB of zeros inside", zeros, zeros},
        {"256 KB of junk inside", overwritten(vbr, vbr.size() / 4, 256 * 1024, true), zeros},
        {"a tag with a clip between the frames", clipInside, clipInside},
        {"1 KB of junk in the middle", overwritten(vbr, middle + 100, 1024, true),
         overwritten(vbr, middle + 100, 1024, false)},
    };
    for (const auto& [what, bytes, judged] : damaged) {
        Open(judged);
        const int64_t played = std::ssize(DecodeWithMpg123(path));
        const OpenedFile file = Open(bytes);
        EXPECT_EQ(file.Length() * 2, played) << what;
        const Pcm ours = ReadAll(file);
        EXPECT_EQ(std::ssize(ours), played) << what;
        ExpectRandomReadsMatch(file, ours);
    }

    // mpg123 plays a VBRI frame as a frame of silence, and passes over no delay.
    const OpenedFile file = Open(overwritten(vbri, vbri.size() * 7 / 10, vbri.size() - vbri.size() * 7 / 10, false));
    EXPECT_EQ(file.Length() * 2, std::ssize(DecodeWithMpg123(path)) - 2 * (1152 + kVbriDelay));
    const Pcm ours = ReadAll(file);
    EXPECT_EQ(std::ssize(ours), file.Length() * 2);
    ExpectRandomReadsMatch(file, ours);
}

// At this rate decoders differ over the band that lines 330 and 331 belong to, and ffmpeg loses most of
// a tone that lies in them. So the judge is the sound that was encoded.
TEST_F(Reading, GivesBackAToneAtTheDisputedBandEdgeOf24000Hz) {
    const Path wav = folder / "tone.wav";
    const Path mp3 = folder / "tone.mp3";
    RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.3*sin(6896*2*PI*t):s=24000:d=1", wav, "-b:a", "64k", "-write_xing", "0",
               mp3});
    const Pcm source = Listen(wav).samples;
    const Pcm ours = OpenedFile(library, mp3).Read(kCodecDelay + 6000, 12000);
    ASSERT_EQ(ours.size(), 12000u);
    // The encoder lowers the level, which is near 9800, by a twentieth.
    EXPECT_LT(MaxDifference(ours, std::span(source).subspan(6000)), 600);
}

TEST_F(Reading, DeliversEverySampleWhateverTheSizeOfTheReads) {
    const OpenedFile file = Open(Id3TagBytes(Bytes(kLargeTag)) + MakeMp3({22050, 1, 32}));
    const Pcm straight = ReadAll(file);
    for (const uint32_t size : {97, 576, 4096}) {
        Pcm pieces;
        for (Pcm piece; !(piece = file.Read(pieces.size(), size)).empty();)
            pieces.insert(pieces.end(), piece.begin(), piece.end());
        EXPECT_EQ(pieces, straight) << "in reads of " << size;
    }

    int16_t sample = 0;
    uint32_t read = 1;
    EXPECT_EQ(file.Stream().ReadSamples(file.Length(), &sample, 1, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(file.Stream().ReadSamples(-1, &sample, 1, &read), E_INVALIDARG);
}

TEST_F(Reading, PassesOverJunkAndForeignTagsWithoutLosingOrInventingAFrame) {
    const Bytes clean = MakeMp3({});
    const Pcm straight = ReadAll(Open(clean));
    const Bytes falseHeaders = {0xFF, 0xFF, 0x14, 0x00, 0xFF, 0xF3, 0x90, 0xC4, 0, 0, 0};
    Frames frames = SplitFrames(clean);
    frames.insert(frames.end() - 1, Bytes(30));
    frames.insert(frames.begin() + 40, NoiseBytes(5000, 1));
    frames.insert(frames.begin() + 20, falseHeaders);
    const Bytes apeTag = ToBytes("APETAGEX") + NoiseBytes(100000, 2);
    const Bytes bytes = Id3TagBytes(Bytes(100), 0, 4) + falseHeaders + Join(frames) + apeTag + Id3v1Tag("", "");

    for (const uint32_t flags : {0u, MEDIA_OPEN_SEEK_INDEX}) {
        const OpenedFile file = Open(bytes, flags);
        // The file doesn't end in frames, so the size tells nothing and the length is counted.
        EXPECT_EQ(file.Length() * 2, std::ssize(straight));
        EXPECT_EQ(ReadAll(file), straight);
        ExpectRandomReadsMatch(file, straight);
    }
}

TEST_F(Reading, UsesAVbriTableOnlyWhenItFits) {
    Frames frames = SplitFrames(MakeMp3({44100, 2, 0}));
    const Bytes vbri = VbriFrameFor(frames, 1152, 0);
    frames.insert(frames.begin() + 5, Bytes(900));
    const OpenedFile stale = Open(vbri + Join(frames));
    ExpectRandomReadsMatch(stale, ReadAll(stale));
}

TEST_F(Reading, ConcealsAFrameWithABrokenCrcAsNoiseAtItsNeighboursLevel) {
    constexpr size_t kBroken = 12;
    Frames frames = WithCrc(SplitFrames(MakeMp3({.sampleRate = 48000, .seconds = 1, .reservoir = false})), 48000);
    const Pcm good = ReadAll(Open(Join(frames)));
    ASSERT_LE(MaxDifference(good, Listen(path).samples), 2);
    for (const size_t i : {kBroken, kBroken + 1}) std::fill_n(&frames[i][6], 32, 0xFF);
    const Pcm concealed = ReadAll(Open(Join(frames)));
    ASSERT_EQ(concealed.size(), good.size());

    const auto part = [](const Pcm& pcm, size_t first, size_t count) {
        return std::span(pcm).subspan(first * kFrameValues, count * kFrameValues);
    };
    EXPECT_EQ(MaxDifference(part(concealed, 0, kBroken), good), 0);
    EXPECT_EQ(MaxDifference(part(concealed, kBroken + 3, 10), part(good, kBroken + 3, 10)), 0);
    // The filter banks still ring with good sound in the first of the two frames.
    const auto noise = part(concealed, kBroken + 1, 1);
    EXPECT_GT(MaxDifference(noise, part(good, kBroken + 1, 1)), 1000);
    EXPECT_NEAR(Rms(noise) / Rms(part(good, kBroken - 1, 1)), 1, 0.5);
}

TEST_F(Reading, EndsEarlyAtACutOrAtAFrameOfAnotherFormat) {
    const Bytes clean = MakeMp3({});
    const Pcm straight = ReadAll(Open(clean));
    const Frames frames = SplitFrames(clean);
    const Bytes head = Join(std::span(frames).first(30));
    const Bytes halfFrame(frames[30].begin(), frames[30].begin() + 350);

    for (const Bytes& tail : {halfFrame + Id3v1Tag("", ""), MakeMp3({44100, 1})}) {
        const OpenedFile file = Open(head + tail);
        EXPECT_EQ(file.Length(), 30 * 1152);
        const Pcm read = ReadAll(file);
        EXPECT_EQ(read, Pcm(straight.begin(), straight.begin() + 30 * 1152 * 2));
        EXPECT_TRUE(file.Read(30 * 1152, 1).empty());
        ExpectRandomReadsMatch(file, read);
    }
}

TEST_F(Reading, KeepsTheFirstFramesFormatWhenAnotherFollowsAtOnce) {
    const Bytes head = MakeMp3({.kilobits = 32, .seconds = 0.1});
    const Pcm straight = ReadAll(Open(head));
    for (const Mp3Recipe& tail : {Mp3Recipe{44100, 1, 64, 0.5}, Mp3Recipe{48000, 2, 64, 0.5}}) {
        const OpenedFile file = Open(head + MakeMp3(tail));
        EXPECT_EQ(file.Format().nSamplesPerSec, 44100u);
        EXPECT_EQ(file.Format().nChannels, 2);
        EXPECT_EQ(file.Read(0, straight.size() / 2), straight);
    }
}

TEST_F(Reading, OpensASingleFrameBeforeAnId3v1Tag) {
    EXPECT_EQ(ReadAll(Open(SplitFrames(MakeMp3({.seconds = 0.1}))[0] + Id3v1Tag("", ""))).size(), kFrameValues);
}

TEST_F(Reading, PlaysAPieceCutFromTheMiddleOfAStream) {
    const Bytes whole = MakeMp3({44100, 2, 0});
    const Pcm straight = ReadAll(Open(whole));
    const size_t cut = WalkFrames(whole)[20].offset - 50;
    const OpenedFile file = Open(Bytes(whole.begin() + cut, whole.end()));
    const Pcm piece = ReadAll(file);
    ASSERT_EQ(piece.size(), straight.size() - 20 * kFrameValues);
    // The first frames lack the bits that they borrowed.
    EXPECT_LE(MaxDifference(std::span(piece).subspan(5 * kFrameValues), std::span(straight).subspan(25 * kFrameValues)),
              1);
    ExpectRandomReadsMatch(file, piece);
}

TEST_F(Reading, AnswersBrokenFilesWithAStatus) {
    const auto plugin = library.Create<IReaderPlugin>();
    const auto tryOpen = [&](const Bytes& bytes) {
        WriteBytes(path = folder / "broken.mp3", bytes);
        return plugin->TryOpen(path.c_str());
    };
    const Bytes layer2Frame = Bytes{0xFF, 0xFD, 0x84, 0x00} + Bytes(380);
    EXPECT_EQ(plugin->TryOpen((folder / "missing.mp3").c_str()), E_FILE_OPEN);
    EXPECT_EQ(tryOpen({}), E_FILE_READ);
    EXPECT_EQ(tryOpen(Id3TagBytes(Bytes(1000))), E_FILE_READ);
    EXPECT_EQ(tryOpen(Join(Frames(10, layer2Frame))), E_FILE_OPEN);
    for (unsigned seed = 0; seed < 20; ++seed) EXPECT_TRUE(FAILED(tryOpen(NoiseBytes(20000, seed)))) << seed;
    // Frames that no frame follows can be chance, however far the search for the first one goes.
    const Frames lone = SplitFrames(MakeMp3({.seconds = 0.5}));
    EXPECT_EQ(tryOpen(NoiseBytes(3000, 1) + lone[3] + NoiseBytes(3000, 2)), E_FILE_READ);
    Bytes scattered = NoiseBytes(100, 3);
    for (const Bytes& frame : lone) scattered = scattered + frame + NoiseBytes(5, 4);
    EXPECT_EQ(tryOpen(scattered), E_FILE_READ);

    // Whatever still opens must be readable to its end.
    const Frames frames = SplitFrames(MakeMp3({44100, 2, 0, 0.5}));
    const Bytes whole = VbriFrameFor(frames, 1152, 0) + Join(frames);
    std::vector<Bytes> damaged;
    for (size_t size = 3; size < whole.size(); size *= 2) damaged.emplace_back(whole.begin(), whole.begin() + size);
    for (size_t field = 40; field < 64; field += 2) {
        for (const uint8_t value : {0x00, 0xFF}) std::fill_n(&damaged.emplace_back(whole)[field], 2, value);
    }
    std::mt19937 random;
    for (int round = 0; round < 20; ++round) {
        Bytes& bytes = damaged.emplace_back(whole);
        for (int i = 0; i < 200; ++i) bytes[random() % bytes.size()] = random();
    }
    for (const Bytes& bytes : damaged) {
        if (FAILED(tryOpen(bytes))) continue;
        const OpenedFile file(library, path, MEDIA_OPEN_SEEK_INDEX);
        EXPECT_LE(std::ssize(file.Read(0, 100000)), file.Length() * 2);
        EXPECT_NO_THROW(file.Read(file.Length() / 2, 100));
    }
}

TEST_F(Reading, TheCommandLineDescribesAndDecodesAFile) {
    const Pcm straight = ReadAll(Open(MakeMp3({48000, 2, 96, 1})));
    const std::string info = RunHost({"info", path}).output;
    for (const char* fact : {"MPEG-1 Layer 3, 48000 Hz, stereo", "0:01.032 (49536 samples)", "96 kbit/s"})
        EXPECT_NE(info.find(fact), std::string::npos) << info;

    const Path wav = folder / "part.wav";
    ASSERT_EQ(RunHost({"decode", path, wav, "--start", "20000", "--frames", "3000"}).exitCode, 0);
    const Pcm part = Listen(wav).samples;
    EXPECT_EQ(part.size(), 6000u);
    EXPECT_LE(MaxDifference(part, std::span(straight).subspan(40000)), 1);

    const ToolResult refused = RunHost({"decode", wav, folder / "nothing.wav"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("not an MP3 file"), std::string::npos);
}

}  // namespace
