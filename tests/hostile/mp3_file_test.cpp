// Damaged MP3 files, tags and sidecars, opened and retagged as an editor does it.
#include "host/opened_file.h"
#include "host/saver.h"
#include "plugin/mpeg/vbr_info.h"
#include "tests/hostile/driver.h"
#include "tests/hostile/samples.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/reading.h"
#include "tests/tags/chunk_fixtures.h"

namespace {

using namespace test;

// A damaged place may well be unreadable; the places after it are tried all the same.
void ReadAround(const host::OpenedFile& file) {
    constexpr uint32_t kFrames = 700;
    const int64_t length = file.Length();
    ASSERT_GE(length, 0);
    // Exactly the frames asked for, so that one sample too many lands outside the block.
    std::vector<int16_t> samples(kFrames * file.Format().nChannels);
    // The second read carries on where the first ended, and the others jump. In a file shorter
    // than 100 frames, length - 100 is negative, which must be handled as well.
    for (const int64_t position : {int64_t{0}, int64_t{kFrames}, length - 100, length / 3, length}) {
        uint32_t read = 0;
        file.Stream().ReadSamples(position, samples.data(), kFrames, &read);
        EXPECT_LE(read, kFrames);
    }
}

// The plug-in itself doesn't seek by these.
void AskForOffsets(const Bytes& input) {
    VbrInfo info;
    // Offsets are asked for only after a successful Parse.
    if (!info.Parse(input, input.size())) return;
    for (const float percent : {0.0f, 37.5f, 100.0f}) {
        info.OffsetForPercent(percent);
        // The times are 0, 375 and 1000. Damaged tables may give a useless offset, but not a
        // negative one.
        EXPECT_GE(info.OffsetForTime(percent * 10), 0);
    }
}

// Puts a zero after every 0xFF, so FF FB becomes FF 00 FB and FF 00 becomes FF 00 00. A reader
// drops that zero again.
Bytes Unsynchronised(const Bytes& plain) {
    Bytes stuffed;
    for (const uint8_t byte : plain) {
        stuffed.push_back(byte);
        if (byte == 0xFF) stuffed.push_back(0);
    }
    return stuffed;
}

class HostileFile : public testing::Test {
protected:
    // Nothing for a file that is refused, which must survive an update all the same.
    host::Metadata Load() {
        try {
            // The opened file is a temporary and is gone when this returns, so an update that
            // follows doesn't find it still open.
            return host::OpenedFile(CheckedPlugin(), path).ReadMetadata();
        } catch (const host::Failure&) {
            return {};
        }
    }

    // Works on its own copy and puts in texts and a marker, so there is something to write even
    // when Load returned nothing.
    void Retag(host::Metadata metadata) {
        metadata.texts[FourCC("INAM")] = L"Edited";
        metadata.texts[FourCC("IENG")] = L"Edited";
        metadata.markers.push_back({1, L"Added"});
        saver.UpdateTags(path, Document(metadata).Get());
    }

    // The plug-in's own tags, without the padding that would take most of the damage.
    Bytes FileWithOurTags() {
        WriteBytes(path, ShortAudio());
        saver.UpdateTags(path, Document(RichMetadata()).Get());
        const Bytes file = ReadBytes(path);
        const auto audio = std::ranges::search(file, ShortAudio()).begin();
        // Searches backwards from the audio for the last byte that isn't zero; base() points just
        // after it. If that byte is at 499, bytes 10 to 519 are kept: the old ten-byte header
        // goes, as Id3TagBytes makes a new one, and 20 zeros stay, enough for those that end the
        // last frame.
        const auto lastUsed = std::find_if(std::reverse_iterator(audio), file.rend(), std::identity()).base();
        return Id3TagBytes(Bytes(file.begin() + 10, lastUsed + 20)) + Bytes(audio, file.end());
    }

    TempFolder folder;
    const Path path = folder / "song.mp3";
    host::Saver saver{CheckedPlugin()};
};

TEST_F(HostileFile, Audio) {
    const Frames plain = SplitFrames(MakeMp3({.channels = 1, .kilobits = 32, .seconds = 0.1, .reservoir = false}));
    const Frames variable = SplitFrames(MakeMp3({.sampleRate = 24000, .channels = 1, .kilobits = 0, .seconds = 0.6}));
    // Between them the samples have tags at either end, checksums, and seek tables of both the
    // Xing and the VBRI form, at several sample rates.
    const std::vector<Bytes> samples = {
        MakeMp3({.kilobits = 64, .seconds = 0.1}) + Id3v1Tag("Title", "Artist"),
        Id3TagBytes(Id3TextBytes("TIT2", "Title")) + Join(WithCrc(plain, 44100)),
        MakeMp3({.sampleRate = 22050, .kilobits = 0, .seconds = 0.15, .xing = true}),
        MakeMp3({.sampleRate = 8000, .channels = 1, .kilobits = 8, .seconds = 1.7, .xing = true}),
        VbriFrameFor(variable, 576, 576) + Join(variable),
    };
    TryDamaged(samples, [&](const Bytes& input) {
        // Comes before the opening, because a refused file throws and would end the input there.
        AskForOffsets(input);
        WriteBytes(path, input);
        // The bytes of the input decide whether it is opened with the seek index, so a repeated
        // seed takes the same path.
        const host::OpenedFile file(CheckedPlugin(), path, ChoiceFor(input, 2) ? MEDIA_OPEN_SEEK_INDEX : 0);
        file.Info();
        file.InfoText(MEDIA_INFO_TEXT_SUMMARY);
        ReadAround(file);
    });
}

TEST_F(HostileFile, Tags) {
    constexpr uint8_t kUnsynchronisedAndExtended = 0xC0;
    // The size of 6 leaves out its own four bytes, as in ID3v2.3, so the header takes ten bytes in
    // all.
    const Bytes extendedHeader = BigEndian32(6) + Bytes(6);
    const std::vector<Bytes> samples = {
        FileWithOurTags(),
        Id3TagBytes(ForeignFrames()) + ShortAudio() + Id3v1Tag("Title", "Artist"),
        Id3TagBytes(Unsynchronised(extendedHeader + ForeignFrames()), kUnsynchronisedAndExtended) + ShortAudio(),
    };
    for (const Bytes& sample : samples) {
        WriteBytes(path, sample);
        // Load hides a refusal behind empty metadata, and the markers prove that the tags of each
        // sample are really read.
        ASSERT_FALSE(Load().markers.empty());
    }
    TryDamaged(samples, [&](const Bytes& input) {
        WriteBytes(path, input);
        try {
            Retag(Load());
        } catch (const host::Failure&) {
            // A refused update must not have touched the file. The exception then goes on to the
            // driver, which counts the refusal.
            EXPECT_TRUE(ReadBytes(path) == input);
            throw;
        }
        const Bytes audio = BytesBetweenTags(input);
        // Asks only that the audio is still in there, since the tags around it have changed. An
        // input without any audio between its tags has nothing to compare.
        EXPECT_TRUE(audio.empty() || Contains(ReadBytes(path), audio));
    });
}

TEST_F(HostileFile, Sidecars) {
    const Path sidecar = folder / "song.mp3.mwl";
    // Must be set before the update below, which writes the sidecar that serves as the sample.
    saver.GetSite().SetOption(HOST_OPTION_MARKER_SIDECAR, true);
    WriteBytes(path, ShortAudio());
    saver.UpdateTags(path, Document({.markers = RichMetadata().markers}).Get());
    const Bytes ours = ReadBytes(sidecar);
    // Our own sidecar ends with this chunk. The second sample moves it to the front, so it is cut
    // from the end, along with the 12 bytes of RIFF header that Riff writes anew.
    const Bytes name = Chunk("MWPI", AnsiText("song.mp3"));
    const Bytes texts = List("INFO", Chunk("INAM", AnsiText("Caf\xC3\xA9")) + Chunk("ICMT", AnsiText("Comment")));
    // With its name first, a sidecar is recognised however damaged the rest is.
    const Bytes nameFirst = Riff(name + texts + Bytes(ours.begin() + 12, ours.end() - name.size()), "MWPL");

    TryDamaged({ours, nameFirst}, [&](const Bytes& input) {
        // The previous input's Retag changed both files, so each input starts from fresh ones.
        WriteBytes(path, ShortAudio());
        WriteBytes(sidecar, input);
        // Load isn't used here: a refusal has to reach the driver.
        const host::Metadata metadata = host::OpenedFile(CheckedPlugin(), path).ReadMetadata();
        Retag(metadata);
    });
}

}  // namespace
