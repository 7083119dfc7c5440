// Inputs of a few megabytes that consist of very many tiny items, which an editor would seem to hang on
// if each item cost as much as all those before it.
#include "host/opened_file.h"
#include "host/saver.h"
#include "tags/metadata/marker_readers.h"
#include "tags/metadata/metadata_writer.h"
#include "tags/metadata/record_readers.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/reading.h"
#include "tests/tags/chunk_fixtures.h"

namespace {

using namespace test;

// If each item cost as much as all before it, this many would take about 1.8 billion steps.
constexpr uint32_t kMany = 60'000;

// The item's number goes to makeItem, so that ids and positions can differ. The parts are joined
// once, at the end.
Bytes ForEachOfMany(auto makeItem) {
    Frames items;
    for (uint32_t i = 0; i < kMany; ++i) items.push_back(makeItem(i));
    return Join(items);
}

Bytes ManyTimes(const Bytes& item) {
    return ForEachOfMany([&](uint32_t) { return item; });
}

class ManyItems : public ChunkTest {
protected:
    // Opens the file anew each time, so it shows what a save has left on the disk.
    host::Metadata Load() { return host::OpenedFile(library, mp3).ReadMetadata(); }

    const Bytes audio = MakeMp3({.seconds = 0.1});
    const Path mp3 = folder / "song.mp3";
    host::PluginLibrary library;
};

TEST_F(ManyItems, FramesOfATagAreReadAndRemoved) {
    // The original artists come first and in number, yet the one real artist must win. The
    // comments and ratings, all alike, come out once each.
    const Bytes frames = ManyTimes(Id3TextBytes("TOPE", "Stand-in")) + Id3TextBytes("TPE1", "Artist") +
                         ManyTimes(Id3FrameBytes("COMM", Bytes(5) + ToBytes("c")) +
                                   Id3FrameBytes("TXXX", Bytes(1) + AnsiText("Rating") + ToBytes("5")));
    WriteBytes(mp3, Id3TagBytes(frames) + audio);
    EXPECT_TRUE(Load() ==
                (host::Metadata{{{FourCC("IART"), L"Artist"}, {FourCC("ICMT"), L"c"}, {FourCC("MRAT"), L"5"}}}));

    // Has no comment or rating, so the save must remove every one of those frames for the next
    // Load to match.
    const host::Metadata edited = {{{FourCC("IART"), L"Edited"}, {FourCC("IGNR"), L"Rock"}}};
    host::Saver(library).UpdateTags(mp3, Document(edited).Get());
    EXPECT_TRUE(Load() == edited);
}

TEST_F(ManyItems, MarkersOfATagAreToldApart) {
    const Bytes markers = ForEachOfMany([](uint32_t i) { return Raw(MarkerItem{.position = i * 1000}); });
    // The header counts one item more than there are markers: the default item at the end adds
    // none.
    const Bytes chunk = Raw(ListStreamHeader{.count = kMany + 1}) + markers + Raw(MarkerItem{});
    WriteBytes(mp3, Id3TagBytes(Id3FrameBytes("GEOB", Bytes(3) + AnsiText("MwMarkers") + chunk)) + audio);
    EXPECT_EQ(Load().markers.size(), kMany);
}

TEST_F(ManyItems, CuePointsOfASidecarFindTheirLabels) {
    const Bytes cues = ForEachOfMany([](uint32_t i) { return Raw(CuePoint{.id = i}); });
    // Each label carries its cue's id and that number as text, so the last marker must be named
    // "59999".
    const Bytes labels =
        ForEachOfMany([](uint32_t i) { return Chunk("labl", Words({i}) + ToBytes(std::to_string(i))); });
    // An id and a length of 0: each is a whole chunk without data, and no two ids are alike.
    const Bytes texts = ForEachOfMany([](uint32_t i) { return Words({i, 0}); });
    WriteBytes(mp3, audio);
    WriteBytes(folder / "song.mp3.mwl",
               Riff(Chunk("MWPI", AnsiText("song.mp3")) + Chunk("cue ", Words({kMany}) + cues) + List("adtl", labels) +
                    List("INFO", texts)));
    const host::Metadata metadata = Load();
    ASSERT_EQ(metadata.markers.size(), kMany);
    EXPECT_EQ(metadata.markers.back().name, std::to_wstring(kMany - 1));
    EXPECT_EQ(metadata.texts.size(), kMany);
}

TEST_F(ManyItems, OneLabelIsNotCopiedWithoutEnd) {
    // The ids are all left at their default, so the single label of 1000 characters fits every
    // cue. A copy for each would take at least 60 MB from a file of about 1.4 MB.
    const Bytes cues = ForEachOfMany([](uint32_t i) { return Raw(CuePoint{.sampleOffset = i}); });
    const Bytes label = Chunk("labl", Words({0}) + Bytes(1000, 'x'));
    const HANDLE file = Open(Riff(Chunk("cue ", Words({kMany}) + cues) + List("adtl", label)));
    const SharedList items = NewList();
    EXPECT_EQ(ReadRiffMarkers(file, 44100, items.get(), nullptr), E_FILE_CORRUPT);
    EXPECT_LT(items->MemorySize(-1), 2 * GetFileSize64(file));
}

TEST_F(ManyItems, ChunksAndTheirRecordsAreReadAndRemoved) {
    // A count, then records of six words that start with their number. Both chunks hold the same
    // bytes, and each reader must find its own.
    const Bytes records = Words({kMany}) + ForEachOfMany([](uint32_t i) { return Words({i, 0, 0, 0, 0, 0}); });
    const Bytes lists = Chunk("mw02", records) + Chunk("tlst", records);
    const Bytes kept = Chunk("kept", {1});
    // The chunks to remove alternate with those to keep, so there are 60,000 separate gaps to
    // close. Moving the whole rest of the file for each would be far too slow.
    const HANDLE file = Open(Riff(lists + ManyTimes(Chunk("DISP", {2}) + kept)));
    for (const auto read : {ReadPlaylistRiff, ReadTlstRiff}) {
        const SharedList list = NewList();
        EXPECT_EQ(read(file, list.get()), S_OK);
        EXPECT_EQ(list->Count(), kMany);
    }
    EXPECT_EQ(RemoveChunksOfKinds(file, kKindDisplay), S_OK);
    EXPECT_TRUE(Contents() == Riff(lists + ManyTimes(kept)));
}

}  // namespace
