// Frame headers, the scans of a file and of a block, the VBR headers and the seek index.
#include <gtest/gtest.h>

#include "foundation/file.h"
#include "plugin/mpeg/audio_extent.h"
#include "plugin/mpeg/file_scan.h"
#include "plugin/mpeg/seek_index.h"
#include "plugin/mpeg/vbr_info.h"
#include "tests/support/reading.h"

namespace {

using namespace test;
using namespace std::string_view_literals;

// The bytes after the header are all zero. header.length leaves the padding byte out here, so it
// is added to the size: 417 bytes at 44100 Hz with bit rate index 9, and 418 when padded. At 48000
// Hz the indices 5, 9 and 13 give 192, 384 and 768 bytes, from which the expected offsets and
// block sizes below follow.
Bytes EmptyFrame(int rate, int bitrateIndex, bool padded = false, MpegChannelMode mode = MPEG_MODE_STEREO) {
    MpegFrameHeader header = MakeLayer3Header(rate, bitrateIndex, mode);
    header.padding = padded;
    Bytes frame(header.length + padded);
    StoreFrameHeader(frame.data(), header);
    return frame;
}

Bytes Repeat(const Bytes& bytes, int count) { return Join(Frames(count, bytes)); }

// 1000 frames in 256000 bytes, and a table that rises by two at each step.
Bytes XingFrame(MpegChannelMode mode, size_t tagOffset) {
    // The flags 0x0F announce all four fields, which must then follow in this order: frames,
    // bytes, table, quality. The caller must match tagOffset to the mode: after the 4 header
    // bytes, the side information takes 32 bytes in an MPEG-1 stereo frame and 17 in a mono one,
    // hence 36 and 21.
    Bytes fields = ToBytes("Xing") + Bytes{0, 0, 0, 0x0F, 0, 0, 0x03, 0xE8, 0, 0x03, 0xE8, 0};
    for (int i = 0; i < kXingTocSize; ++i) fields.push_back(2 * i);
    Bytes frame = EmptyFrame(44100, 9, false, mode);
    std::ranges::copy(fields + Bytes{0, 0, 0, 77}, frame.begin() + tagOffset);
    return frame;
}

class FileScan : public testing::Test {
protected:
    // Closes the file of the last call before the same path is written again. The fixture keeps
    // the handle, so the one returned is good only until the next call.
    HANDLE FileOf(const Bytes& bytes) {
        file.Reset();
        WriteBytes(folder / "scanned", bytes);
        file = OpenForReading((folder / "scanned").c_str());
        return file.Get();
    }

    TempFolder folder;
    // Declared after the folder, so that it is destroyed, and its handle closed, first.
    UniqueFile file;
};

TEST(FrameHeader, GivesSamplesAndLengthOrIsRefused) {
    const struct {
        Bytes bytes;
        int samples, length;
    } valid[] = {{{0xFF, 0xFB, 0x90, 0x64}, 1152, 417},
                 {{0xFF, 0xFB, 0x92, 0x64}, 1152, 418},
                 {{0xFF, 0xF3, 0x90, 0xC4}, 576, 261},
                 {{0xFF, 0xFF, 0x1A, 0x00}, 384, 52},
                 {{0xFF, 0xFD, 0xEA, 0x00}, 1152, kMaxFrameBytes}};
    MpegFrameHeader header;
    for (const auto& [bytes, samples, length] : valid) {
        ASSERT_TRUE(ParseFrameHeader(bytes, header));
        EXPECT_EQ(std::pair(header.samples, header.length), std::pair(samples, length));
    }
    // One flaw each, in order: a broken sync, the reserved version, the reserved layer, bit rate
    // index 0, bit rate index 15, the reserved sample rate, and a header one byte short.
    const Bytes invalid[] = {{0xFF, 0x7B, 0x90, 0}, {0xFF, 0xEB, 0x90, 0}, {0xFF, 0xF9, 0x90, 0}, {0xFF, 0xFB, 0x00, 0},
                             {0xFF, 0xFB, 0xF0, 0}, {0xFF, 0xFB, 0x9C, 0}, {0xFF, 0xFB, 0x90}};
    for (const Bytes& bytes : invalid) EXPECT_FALSE(ParseFrameHeader(bytes, header)) << testing::PrintToString(bytes);
}

TEST_F(FileScan, SearchesForAHeaderWithinItsLimits) {
    const Bytes frame = EmptyFrame(44100, 9);
    MpegFrameHeader header;
    int64_t offset = 0;
    // A search may find a header that starts at 2047 but not at 2048. Without a search, a single
    // byte before the header is enough to fail. After success the file stands just behind the four
    // header bytes, at 2051, not at the frame's start.
    EXPECT_EQ(ReadNextFrameHeader(FileOf(Bytes(2048) + frame), header, true, offset), E_FILE_READ);
    EXPECT_EQ(ReadNextFrameHeader(FileOf(Bytes(1) + frame), header, false, offset), E_FILE_READ);
    EXPECT_EQ(ReadNextFrameHeader(FileOf(Bytes(2047) + frame), header, true, offset), S_OK);
    EXPECT_EQ(offset, 2047);
    EXPECT_EQ(GetFilePosition(file.Get()), 2051);

    size_t position = 0;
    // Of 100 bytes, a header may start at 24 but not at 25. Room is not what decides, since 75
    // bytes of the frame would still follow.
    EXPECT_EQ(FindFrameHeaderInBuffer(ByteSpan(Bytes(25) + frame).first(100), header, true, &position), E_FILE_READ);
    EXPECT_EQ(FindFrameHeaderInBuffer(ByteSpan(Bytes(24) + frame).first(100), header, true, &position), S_OK);
    EXPECT_EQ(position, 24u);
}

// A false header may stand anywhere in other bytes; a run of frames, each where the last one ends, or
// frames that end where the audio does, may not. Only zero bytes before them leave no doubt.
TEST_F(FileScan, TakesForAudioOnlyWhatARunOfFramesShowsToBeAudio) {
    const Bytes frame = EmptyFrame(44100, 9);
    // The same format at another bit rate, 835 bytes against 417, so a run holds only if each step
    // takes its length from the header just read.
    const Bytes fast = EmptyFrame(44100, 13);
    const Bytes junk = NoiseBytes(3000, 5);
    // Four headers in step are enough, even if the last frame is cut short; two frames are enough
    // only if the second ends exactly at the end. An empty `first` means that nothing may be
    // found. A run that breaks must not stop the search: two frames, 3000 bytes of junk and four
    // more frames give 2 * 417 + 3000 = 3834. Bit rates may vary within a run, sample rates may
    // not.
    const struct {
        const char* what;
        Bytes bytes;
        std::optional<size_t> first;
    } cases[] = {
        {"frames after junk", junk + Repeat(frame, 4), junk.size()},
        {"frames of two bit rates after junk", junk + frame + fast + frame + fast, junk.size()},
        {"two frames that end the audio", junk + Repeat(frame, 2), junk.size()},
        {"one frame that ends the audio", junk + frame, std::nullopt},
        {"two frames and one that the end cuts short", junk + Repeat(frame, 2) + Bytes(frame.begin(), frame.end() - 10),
         std::nullopt},
        {"four headers, the last cut short", junk + Repeat(frame, 3) + Bytes(frame.begin(), frame.end() - 10),
         junk.size()},
        {"frames apart", junk + frame + Bytes(1) + frame + Bytes(1) + frame + Bytes(1) + frame + junk, std::nullopt},
        {"one frame after padding", Bytes(5000) + frame, 5000},
        {"a frame that the end cuts short after padding", Bytes(5000) + Bytes(frame.begin(), frame.end() - 10), 5000},
        {"a broken run after padding", Bytes(5000) + frame + junk, std::nullopt},
        {"the run after a broken one", frame + frame + junk + Repeat(frame, 4), 2 * frame.size() + junk.size()},
        {"a frame of another format before a run", EmptyFrame(48000, 9) + Repeat(frame, 4),
         EmptyFrame(48000, 9).size()},
        {"a run of frames of two formats", Repeat(frame + EmptyFrame(48000, 9), 3), std::nullopt},
        {"frames after a tag that holds frames", Id3TagBytes(Repeat(frame, 5)) + Repeat(frame, 4),
         Id3TagBytes(Repeat(frame, 5)).size()},
    };
    for (const auto& [what, bytes, first] : cases) {
        FileWindow window(bytes);
        const std::optional<FileFrame> found = FindFirstAudioFrame(window, 0, bytes.size());
        // Compared as optionals, so that a frame at offset 0 and no frame at all stay different.
        EXPECT_EQ(found ? std::optional<size_t>(found->offset) : std::nullopt, first) << what;
    }
    // Where more bytes are to come, as at a stream's start, the end vouches for nothing.
    const Bytes two = junk + Repeat(frame, 2);
    FileWindow window(two);
    // The table above finds these same bytes, with the last argument left out.
    EXPECT_FALSE(FindFirstAudioFrame(window, 0, two.size(), false));
}

// Taggers' padding and tags are passed over, but only so far: a look that answers for every file stays short.
TEST(AudioExtent, PassesOverTagsAndPaddingWithinALimit) {
    const Bytes frame = EmptyFrame(44100, 9);
    const Bytes tag = Id3TagBytes(Bytes(100));
    // A tag here is 110 bytes, its 10 header bytes included, so two of them and 300 zero bytes put
    // the audio at 520. An empty result covers both running out of bytes and reaching the limit:
    // neither the end of the bytes nor that of a cut tag is given as the audio's start.
    const struct {
        const char* what;
        Bytes bytes;
        std::optional<int64_t> audio;
    } cases[] = {
        {"frames", frame, 0},
        {"two tags and padding", tag + Bytes(300) + tag + frame, 2 * tag.size() + 300},
        {"padding to the limit", Bytes(1000) + frame, 1000},
        {"padding beyond it", Bytes(1001) + frame, std::nullopt},
        {"only padding", Bytes(500), std::nullopt},
        {"a tag that ends beyond the bytes", Bytes(tag.begin(), tag.end() - 1), std::nullopt},
    };
    for (const auto& [what, bytes, audio] : cases) {
        FileWindow window(bytes);
        EXPECT_EQ(SkipTagsAndPadding(window, 0, 1000), audio) << what;
    }
}

// The counts of a header frame, judged against the bytes that follow it, as a file's and a stream's are.
TEST(AudioExtent, JudgesWhatAHeaderFrameIsWorth) {
    const MpegFrameHeader first = MakeLayer3Header(44100, 9, MPEG_MODE_STEREO);
    // Leaving out the byte count also clears its flag, so that a missing count differs from a
    // count of zero.
    const auto layout = [&](int32_t frames, std::optional<int32_t> bytes, bool countsItself = false) {
        AudioLayout layout;
        layout.firstFrame.header = first;
        layout.xing = XingFrameInfo{.flags = XING_HAS_FRAMES | (bytes ? XING_HAS_BYTES : 0u),
                                    .frames = frames,
                                    .bytes = bytes.value_or(0),
                                    .countsItself = countsItself};
        return layout;
    };
    using enum HeaderFrameWorth;
    constexpr int64_t kUnknown = -1;
    // Equal byte counts alone are not enough: the frames must also fit into them. 1000 frames in
    // 417000 bytes make 417 each, but 10 would make 41700, far above the 1729 of the longest
    // frame, and two thousand million cannot fit into 66000. That check needs only the header's
    // own counts, so it also applies when the length is unknown. kUnchecked is for plausible
    // counts with nothing to compare the bytes against.
    const struct {
        const char* what;
        AudioLayout layout;
        int64_t held;
        HeaderFrameWorth worth;
    } cases[] = {
        {"counts that the bytes hold", layout(1000, 417000), 417000, kSound},
        {"a save broken off", layout(1, 417000), 417000, kNone},
        {"a download cut short", layout(1000, 417000), 300000, kNone},
        {"joined to more", layout(1000, 417000), 500000, kNone},
        {"the start of a file beyond what a byte count can say", layout(1000, 417000), 4'400'000'000, kNone},
        {"more frames than the bytes could hold", layout(2'000'000'000, 66000, true), 66000, kNone},
        {"more frames than the bytes it states", layout(2'000'000'000, 66000, true), kUnknown, kNone},
        {"fewer than the bytes could hold", layout(10, 417000), 417000, kNone},
        {"no byte count", layout(1000, std::nullopt), 417000, kUnchecked},
        {"a stream of unknown length", layout(1000, 417000), kUnknown, kUnchecked},
    };
    for (const auto& [what, frame, held, worth] : cases) EXPECT_EQ(JudgeHeaderFrame(frame, held), worth) << what;
}

TEST_F(FileScan, FindsBothTags) {
    const Bytes bytes = Id3TagBytes(Bytes(1000)) + EmptyFrame(44100, 9) + Id3v1Tag("", "");
    // `end` goes in as the file's size, 1555, and comes back without the 128 bytes of the ID3v1
    // tag. `start` moves behind the ID3v2 tag, whose 1000 bytes follow a header of 10.
    int64_t start = 0, end = bytes.size();
    uint32_t flags = 0;
    EXPECT_TRUE(DetectTags(FileOf(bytes), end, &start, &flags));
    EXPECT_EQ(std::tuple(start, end, flags), std::tuple(1010, 1010 + 417, 3u));
}

// ID3v2.4 lets a tag be appended after the audio, with a footer that gives its size.
TEST_F(FileScan, FindsTheAudiosEndBeforeAnAppendedTag) {
    constexpr uint8_t kHasFooter = 0x10;
    const Bytes audio = Repeat(EmptyFrame(44100, 9), 3);
    Bytes appended = Id3TagBytes(Id3TextBytes("TIT2", "Appended"), kHasFooter, 4);
    // The footer repeats the header's version, flags and size behind the reversed identifier, so a
    // reader coming from the end can work out where the tag begins.
    appended = appended + ToBytes("3DI") + Bytes(appended.begin() + 3, appended.begin() + 10);
    for (const Bytes& after : {appended, appended + Id3v1Tag("", "")}) {
        const Bytes bytes = audio + after;
        int64_t end = bytes.size();
        // Must come before FindAudioEnd: it moves `end` in front of an ID3v1 tag, and only then
        // does the footer stand right before `end` in the second round.
        DetectTags(FileOf(bytes), end, nullptr, nullptr);
        EXPECT_EQ(FindAudioEnd(file.Get(), 0, end), std::ssize(audio));
    }
}

// As the decoder does: junk and tags are passed over, frames inside a tag too, and so are fewer frames of
// another format than begin a run; a run of them ends the count.
TEST_F(FileScan, CountsTheFramesThatTheDecoderPlays) {
    const Bytes slow = EmptyFrame(48000, 9), fast = EmptyFrame(48000, 13), other = EmptyFrame(44100, 9);
    // Eight frames would be enough for a run, so they would be counted if the tag were searched
    // like junk instead of being passed over whole.
    const Bytes clip = Id3TagBytes(Id3TextBytes("TIT2", "Clip") + Repeat(slow, 8));
    // `frames` leaves out those of the other rate: 20, 3 foreign and 30 give 50, not 53. A fourth
    // foreign frame makes a run, and the count stays at 20. Without SCAN_RESYNC the count stops at
    // the junk, so the second bit rate is never seen.
    const struct {
        const char* what;
        Bytes bytes;
        uint32_t flags;
        int frames;
        bool bitrateChanged;
    } cases[] = {
        {"junk between two bit rates", Repeat(slow, 200) + Bytes(3000) + Repeat(fast, 50), SCAN_RESYNC, 250, true},
        {"junk, without resync", Repeat(slow, 200) + Bytes(3000) + Repeat(fast, 50), 0, 200, false},
        {"two frames of another rate", Repeat(slow, 20) + Repeat(other, 2) + Repeat(slow, 30), SCAN_RESYNC, 50, false},
        {"three frames of another rate", Repeat(slow, 20) + Repeat(other, 3) + Repeat(slow, 30), SCAN_RESYNC, 50,
         false},
        {"a change of rate", Repeat(slow, 20) + Repeat(other, 4) + Repeat(slow, 30), SCAN_RESYNC, 20, false},
        {"a tag that holds frames, between frames", Repeat(slow, 20) + clip + Repeat(slow, 30), SCAN_RESYNC, 50, false},
        {"a tag that holds frames, at the end", Repeat(slow, 20) + clip, SCAN_RESYNC, 20, false},
    };
    for (const auto& [what, bytes, flags, frames, bitrateChanged] : cases) {
        const FrameCount count = CountFrames(FileOf(bytes), 0, bytes.size(), flags);
        EXPECT_EQ(std::pair(count.samples, count.bitrateChanged), std::pair(int64_t{frames} * 1152, bitrateChanged))
            << what;
    }
}

TEST(StreamScan, RecognisesPatternsOfFrames) {
    const Bytes plain = EmptyFrame(44100, 9), padded = EmptyFrame(44100, 9, true);
    const Bytes low = EmptyFrame(48000, 5), high = EmptyFrame(48000, 9);
    // A pattern that repeats becomes a block: 192 + 384 bytes make 576 with two frames, at a mean
    // of 96000. Six low frames and two high ones form none, so the size is 1, and the rate is (6 *
    // 64000 + 2 * 128000) / 8 = 80000. With a Xing header the rate comes from its counts: 256000
    // bytes in 1000 * 1152 samples at 44100 Hz give 78400. Offsets are in bits, so 3 bytes are 24.
    const struct {
        Bytes bytes;
        int bitOffset, blockSize, framesPerBlock, flags, bitrate;
    } cases[] = {
        {Repeat(plain + padded, 3), 0, 1, 1, 0x10, 128000},
        {Bytes(3) + Repeat(high, 4), 24, 384, 1, 0x12, 128000},
        {Repeat(low + high, 4), 0, 576, 2, 0x12, 96000},
        {Repeat(low, 6) + Repeat(high, 2), 0, 1, 1, 0x112, 80000},
        {XingFrame(MPEG_MODE_STEREO, 36) + plain, 0, 417, 1, 0x112, 78400},
        {Bytes(2) + Bytes(high.begin(), high.begin() + 100), 16, 384, 1, 0x12, 128000},
    };
    for (const auto& [bytes, bitOffset, blockSize, framesPerBlock, flags, bitrate] : cases) {
        MPEGLAYER3WAVEFORMAT format;
        int found = 0;
        EXPECT_EQ(Mp3StreamScan(bytes, format, false, &found), bitOffset);
        EXPECT_EQ(
            (std::array<int, 4>{format.nBlockSize, format.nFramesPerBlock, static_cast<int>(format.fdwFlags), found}),
            (std::array{blockSize, framesPerBlock, flags, bitrate}));
    }
    MPEGLAYER3WAVEFORMAT format;
    EXPECT_EQ(Mp3StreamScan(Bytes(500), format, false, nullptr), -1);
    // With the third argument true, the mix of 417 and 418 bytes that gave a block size of 1 above
    // gives the length without padding.
    Mp3StreamScan(Repeat(plain + padded, 3), format, true, nullptr);
    EXPECT_EQ(format.nBlockSize, 417);
}

TEST(VbrHeaders, XingIsFoundWhereTheChannelModePutsIt) {
    // The 5 is a marker: it must survive both the refused frame and the parse whose last argument
    // is false, which gives the length and flags but leaves the counts alone. Only with true do
    // 1000, 256000 and 77 arrive.
    XingFrameInfo info = {.frames = 5};
    int length = 0;
    EXPECT_FALSE(ParseXingFrame(info, XingFrame(MPEG_MODE_MONO, 36), &length, true));
    ASSERT_TRUE(ParseXingFrame(info, XingFrame(MPEG_MODE_MONO, 21), &length, false));
    EXPECT_EQ(std::tuple(length, info.flags, info.frames, info.quality), std::tuple(417, 15u, 5, -1));
    ASSERT_TRUE(ParseXingFrame(info, XingFrame(MPEG_MODE_MONO, 21), nullptr, true));
    EXPECT_EQ(std::tuple(info.frames, info.bytes, info.quality), std::tuple(1000, 256000, 77));
}

TEST(VbrHeaders, LameNamesItsHeaderFrameInfoAtAConstantBitRate) {
    for (const char* mode : {"-b128", "-V2"}) {
        const Bytes file = MakeLameMp3({mode}, 44100, 2, 1);
        const Frames frames = SplitFrames(file);
        XingFrameInfo info;
        ASSERT_TRUE(ParseXingFrame(info, frames[0], nullptr, true)) << mode;
        // The sv suffix makes this compare the text; two plain literals would be compared by
        // address.
        EXPECT_EQ(info.isInfo, mode == "-b128"sv);
        EXPECT_TRUE(IsVbrHeaderFrame(frames[0]));
        EXPECT_FALSE(IsVbrHeaderFrame(frames[1]));

        MPEGLAYER3WAVEFORMAT format;
        Mp3StreamScan(file, format, false, nullptr);
        EXPECT_EQ((format.fdwFlags & MP3_FORMAT_VBR) != 0, !info.isInfo) << mode;
    }
    EXPECT_TRUE(IsVbrHeaderFrame(VbriFrameFor(Frames(3, SilentFrame()), 1152, 0)));
}

TEST(VbrHeaders, TablesGiveDurationAndOffsets) {
    VbrInfo info;
    ASSERT_TRUE(info.Parse(XingFrame(MPEG_MODE_STEREO, 36) + EmptyFrame(44100, 9), 999999));
    // 1000 * 1152 samples at 44100 Hz last 26122 ms.
    EXPECT_EQ(info.GetInfo().durationMs, 26122);
    // The table's entries are in 256ths of the byte count. Entries 10 and 11 are 20 and 22, so
    // 10.5 percent lies at 21 / 256 of 256000, which is 21000. The 256000 is the header's own
    // count, not the 999999 given to Parse. Percentages above 100 stop at the end.
    EXPECT_EQ(info.OffsetForPercent(10.5f), 21000u);
    EXPECT_EQ(info.OffsetForPercent(400), 256000u);
    EXPECT_EQ(info.OffsetForTime(13061), 100000);

    // Frames of 24 ms: the VBRI frame and 19 of 384 bytes, then 20 of 192.
    Frames frames(19, EmptyFrame(48000, 9));
    // resize keeps the first 19 and adds 20 of the smaller kind. With the VBRI frame that makes 40
    // frames, or 960 ms, and 11520 bytes, or 96000 bit/s.
    frames.resize(39, EmptyFrame(48000, 5));
    Bytes stream = VbriFrameFor(frames, 1152, 0) + Join(frames);
    ASSERT_TRUE(info.Parse(stream, 0));
    EXPECT_EQ(std::pair(info.GetInfo().durationMs, info.GetInfo().bitrate), std::pair(960, 96000));
    // The VBRI frame takes up time as well: 22 frames are that one, the 19 large ones and two
    // small ones.
    EXPECT_EQ(info.OffsetForTime(22 * 24), 20 * 384 + 2 * 192);
    EXPECT_EQ(info.OffsetForPercent(100), stream.size());

    // Bytes 50 to 53 are the frame count. A duration of zero must give offset 0 and leave nothing
    // of the earlier parse in the same object.
    std::fill_n(&stream[50], 4, 0);  // No frames.
    ASSERT_TRUE(info.Parse(stream, 0));
    EXPECT_EQ(info.OffsetForPercent(50), 0u);
    // The high byte of the entry count, which makes it at least 65280. Parse still succeeds on the
    // frame itself and merely reports no header.
    stream[54] = 0xFF;  // A table that can't fit.
    ASSERT_TRUE(info.Parse(stream, 0));
    EXPECT_FALSE(info.GetInfo().headerFound);
}

TEST(SeekIndex, KeepsAtMostTenPointsApartAndInOrder) {
    SeekIndex index(1000, 100);
    // Only 1500 and 1200 are kept: 1099 is 99 bytes from the start at 1000, and 1401 and 1599 are
    // 99 from 1500. Adding 1200 last shows that points are put in order, not appended.
    for (const int offset : {1099, 1500, 1401, 1599, 1200}) index.Add({offset * 2, offset});
    ASSERT_EQ(index.Points().size(), 2u);
    // Before the first point, at 2 * 1200 = 2400, the answer is the start offset given to the
    // constructor.
    EXPECT_EQ(index.AtOrBefore(2399).offset, 1000);
    EXPECT_EQ(index.AtOrBefore(2400).offset, 1200);
    EXPECT_EQ(index.AtOrBefore(9999).offset, 1500);
    // All twenty are far enough apart, so it is the limit on their number that holds them to ten.
    for (int offset = 2000; offset < 4000; offset += 100) index.Add({offset * 2, offset});
    EXPECT_EQ(index.Points().size(), 10u);
}

}  // namespace
