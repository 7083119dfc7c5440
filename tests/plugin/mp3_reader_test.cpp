// What the reader does that a host's stream doesn't show: tag texts, length rules, bytes and seek points.
#include "plugin/reading/mp3_reader.h"

#include <gtest/gtest.h>

#include "plugin/reading/tag_texts.h"
#include "sdk/fourcc.h"
#include "sdk/metadata_records.h"
#include "tests/support/reading.h"

#include <map>

namespace {

using namespace test;
using namespace std::string_view_literals;
using Texts = std::map<std::string, std::wstring>;

// As ours: it counts itself among the frames, and without an extension. A byte count of 0 is left out.
Bytes XingFrameOf(uint32_t frames, uint32_t bytes = 0) {
    Bytes frame = SilentFrame();
    Bytes fields = ToBytes("Xing") + BigEndian32(bytes ? 3 : 1) + BigEndian32(frames);
    if (bytes) fields = fields + BigEndian32(bytes);
    std::ranges::copy(fields, frame.begin() + 36);
    return frame;
}

class Reader : public testing::Test {
protected:
    Mp3FileInfo Open(const Bytes& bytes, uint32_t flags = MP3_OPEN_RESYNC) {
        reader->Close();
        WriteBytes(path, bytes);
        EXPECT_EQ(reader->Open(path.c_str(), flags), S_OK);
        Mp3FileInfo info;
        reader->GetFileInfo(path.c_str(), &info);
        return info;
    }

    Texts Items() {
        UniqueDynArray list;
        CreateBlockList(list);
        EXPECT_EQ(reader->CopyMetadataItems(path.c_str(), *list.Get()), S_OK);
        Texts texts;
        for (const auto* item : list->Elements<const MetadataTextItem*>()) {
            const std::string id(reinterpret_cast<const char*>(&item->id), 4);
            EXPECT_TRUE(texts.emplace(id, reinterpret_cast<const wchar_t*>(item + 1)).second) << id;
        }
        return texts;
    }

    TempFolder folder;
    Path path = folder / "read.mp3";
    ComPtr<Mp3Reader> reader = MakeComObject<Mp3Reader>();
    Frames frames = Frames(100, SilentFrame());
};

TEST_F(Reader, ImportsTagTextsWithId3v2Winning) {
    const Bytes tag = Id3TagBytes(Id3TextBytes("TIT2", "New") + Id3TextBytes("TCON", "Rock") +
                                  Id3TextBytes("TCOM", "Bach") + Id3TextBytes("COMM", "eng\0Note"sv) +
                                  Id3TextBytes("TXXX", "Engineer\0Ann"sv) + Id3TextBytes("TXXX", "rating\0five"sv));
    const Mp3FileInfo info = Open(tag + Join(frames) + Id3v1Tag("Old", "Band"));
    EXPECT_STREQ(info.title, L"New");
    EXPECT_STREQ(info.artist, L"Band");
    EXPECT_STREQ(info.comment, L"Note");
    EXPECT_EQ(info.genre, 17);
    reader->Close();
    EXPECT_EQ(Items(), (Texts{{"INAM", L"New"},
                              {"IART", L"Band"},
                              {"IGNR", L"Rock"},
                              {"TCOM", L"Bach"},
                              {"ICMT", L"Note"},
                              {"IENG", L"Ann"},
                              {"MRAT", L"five"}}));

    wchar_t text[3];
    int32_t length = std::size(text);
    EXPECT_EQ(ReadId3TextByInfoId(path.c_str(), FourCC("INAM"), text, length), S_OK);
    EXPECT_EQ(std::wstring(text, length), L"Ne");
    EXPECT_EQ(ReadId3TextByInfoId(path.c_str(), FourCC("ZZZZ"), text, length), E_FAIL);
}

TEST_F(Reader, AGenreGivenByNumberIsShownByNameWhereverItIsRead) {
    Open(Id3TagBytes(Id3TextBytes("TCON", "(17)")) + Join(frames));
    EXPECT_EQ(Items(), (Texts{{"IGNR", L"Rock"}}));
    wchar_t text[8];
    int32_t length = std::size(text);
    EXPECT_EQ(ReadId3TextByInfoId(path.c_str(), FourCC("IGNR"), text, length), S_OK);
    EXPECT_EQ(std::wstring(text, length), L"Rock");
}

TEST_F(Reader, TheOriginalArtistOnlyStandsInForAMissingArtistAndARecordingCodeForNothing) {
    const Bytes others = Id3TextBytes("TOPE", "Original") + Id3TextBytes("TSRC", "Code");
    Open(Id3TagBytes(Id3TextBytes("TPE1", "Artist") + others) + Join(frames));
    EXPECT_EQ(Items(), (Texts{{"IART", L"Artist"}, {"TSRC", L"Code"}}));
    Open(Id3TagBytes(Id3TextBytes("TALB", "Album") + others) + Join(frames));
    EXPECT_EQ(Items(), (Texts{{"IART", L"Original"}, {"ISRC", L"Album"}, {"TSRC", L"Code"}}));
}

TEST_F(Reader, TakesTheFirstOfTwoTagsInARowAndPlaysWhatFollowsThem) {
    const Mp3FileInfo info = Open(Id3TagBytes(Id3TextBytes("TIT2", "First")) +
                                  Id3TagBytes(Id3TextBytes("TIT2", "Second") + Bytes(3000)) + Join(frames));
    EXPECT_STREQ(info.title, L"First");
    EXPECT_EQ(info.Length(), 100 * 1152);
}

// A file of a few megabytes is counted whatever its header frame says: that is quick, and sees damage that
// nothing else would. A longer one is taken at its header frame's word where the counts fit the bytes, the
// file ends in whole frames, and every look into it finds frames. Here the frame counts one frame short,
// which shows whose word the length is.
TEST_F(Reader, TakesTheLengthOfALongFileFromAHeaderFrameThatDescribesIt) {
    const auto held = [](const Frames& frames) { return static_cast<uint32_t>(Join(frames).size() + 384); };
    for (const uint32_t count : {1u, 3u, 100u})
        EXPECT_EQ(Open(XingFrameOf(count, held(frames)) + Join(frames)).Length(), 100 * 1152);
    EXPECT_EQ(Open(XingFrameOf(100) + Join(frames)).Length(), 100 * 1152);

    constexpr int kLong = 25000;  // 9.6 MB.
    const Frames many(kLong, SilentFrame());
    const Bytes header = XingFrameOf(kLong, held(many));
    EXPECT_EQ(Open(header + Join(many)).Length(), (kLong - 1) * 1152);
    // The record that the host is handed says which: it names no estimate, since none is made.
    EXPECT_EQ(Open(header + Join(many)).lengthMode, 0u);
    EXPECT_EQ(Open(XingFrameOf(100) + Join(frames)).lengthMode, uint32_t{MP3_LENGTH_EXACT});
    const auto zeroed = [&](int first, int count) {
        Frames damaged = many;
        std::fill_n(damaged.begin() + first, count, Bytes(SilentFrame().size()));
        return header + Join(damaged);
    };
    EXPECT_EQ(Open(zeroed(kLong * 7 / 10, kLong - kLong * 7 / 10)).Length(), kLong * 7 / 10 * 1152);
    EXPECT_EQ(Open(zeroed(kLong / 2, 683)).Length(), (kLong - 683) * 1152);
    EXPECT_EQ(Open(XingFrameOf(2'000'000'000, held(many)) + Join(many)).Length(), kLong * 1152);

    // What the reader delivers ends where the length does.
    Open(header + Join(many));
    Bytes pcm(4);
    uint32_t read = 0;
    EXPECT_EQ(reader->Seek(int64_t{kLong - 1} * 1152 + 1), E_END_OF_DATA);
    EXPECT_EQ(reader->Seek(int64_t{kLong - 1} * 1152 - 1), S_OK);
    EXPECT_EQ(reader->Read(pcm.data(), pcm.size(), &read), S_OK);
    EXPECT_EQ(reader->Read(pcm.data(), 1, &read), E_END_OF_DATA);
}

TEST_F(Reader, ReadsByteByByte) {
    Bytes whole(Open(MakeMp3({.seconds = 0.1})).Length() * 4);
    ASSERT_EQ(reader->Read(whole.data(), whole.size(), nullptr), S_OK);
    ASSERT_EQ(reader->Seek(0), S_OK);
    Bytes pieces;
    for (uint8_t byte = 0; reader->Read(&byte, 1, nullptr) == S_OK;) pieces.push_back(byte);
    EXPECT_EQ(pieces, whole);
}

TEST_F(Reader, FillsTheSeekIndexWithExactPointsAtOpenOrOnTheWay) {
    const Bytes tag = Id3TagBytes(Bytes(3000));
    const auto expectExactPoints = [&](int64_t firstFrame) {
        EXPECT_GE(reader->SeekPoints().size(), 4u);
        for (const SeekPoint& point : reader->SeekPoints()) EXPECT_EQ(point.sample, (point.offset - firstFrame) * 3);
    };
    Open(tag + Join(frames), MP3_OPEN_SEEK_INDEX);
    expectExactPoints(tag.size());
    Open(tag + VbriFrameFor(frames, 1152, 0) + Join(frames));
    expectExactPoints(tag.size() + SilentFrame().size());

    Open(tag + Join(frames));
    EXPECT_TRUE(reader->SeekPoints().empty());
    reader->Seek(99 * 1152);
    expectExactPoints(tag.size());

    // A Xing table tells bytes for times, not frames: where it would lead, no sample is known.
    const Bytes vbr = MakeLameMp3({"-V2"});
    std::map<int64_t, int64_t> sampleAt;
    for (const WalkedFrame& frame : WalkFrames(vbr)) sampleAt.emplace(frame.offset, (sampleAt.size() - 1) * 1152);
    Open(vbr, MP3_OPEN_SEEK_INDEX);
    for (const int64_t sample : {400000, 100000, 300000}) reader->Seek(sample);
    EXPECT_GE(reader->SeekPoints().size(), 2u);
    for (const SeekPoint& point : reader->SeekPoints()) EXPECT_EQ(point.sample, sampleAt.at(point.offset));
}

}  // namespace
