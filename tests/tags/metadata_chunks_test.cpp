/*
 * Writes metadata chunks into RIFF, Wave64 and AIFF files and reads them back, comparing record
 * bodies or the whole file. EveryKind pairs kinds of records with sample bodies and a reader for
 * either format, and BothFormats runs the same tests over that table for both. The Reader adapters
 * give lists and stream images one shape, so a test sees just a vector of bodies. Other tests
 * spell out exact chunk bytes, to fix the layout or to feed in files arranged differently from our
 * own.
 */
#include "tags/metadata/marker_readers.h"
#include "tags/metadata/metadata_writer.h"
#include "tags/metadata/record_readers.h"
#include "tags/metadata/record_writers.h"
#include "tags/metadata/stream_images.h"
#include "tags/metadata/summary_readers.h"
#include "tests/tags/chunk_fixtures.h"

#include <functional>

namespace {

using namespace test;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kAllKinds = ~0u;
// Above 2^32, so a reader or writer that kept 32 bits would lose it.
constexpr int64_t kBeyond32Bits = 5'000'000'000;

using Records = std::vector<Bytes>;
using Reader = std::function<HRESULT(HANDLE, Records&)>;

Reader IntoList(std::function<HRESULT(HANDLE, DynArray*)> read) {
    return [=](HANDLE file, Records& bodies) {
        const SharedList list = NewList();
        const HRESULT status = read(file, list.get());
        bodies = Bodies(list);
        return status;
    };
}

Reader IntoImage(std::function<HRESULT(HANDLE, GlobalBlock&)> read) {
    return [=](HANDLE file, Records& bodies) {
        GlobalBlock image;
        const HRESULT status = read(file, image);
        ByteReader reader(image);
        bodies.clear();
        // Each pass reads one header and then as many bytes as it states. The check behind the
        // loop makes sure that count and sizes use up the image exactly.
        for (auto count = reader.Read<MetadataStreamHeader>().count; count > 0; --count)
            bodies.push_back(Copied(reader.Take(reader.Read<MetadataRecordHeader>().bodySize)));
        EXPECT_TRUE(reader.Ok() && reader.Remaining() == 0);
        return status;
    };
}

// The readers can fill a list of items and a list of records; here only the records are wanted.
Reader Markers(decltype(ReadRiffMarkers)* read) {
    return IntoList([=](HANDLE file, DynArray* records) { return read(file, kRate, nullptr, records); });
}

Reader Texts(decltype(ReadRiffInfo)* read) {
    return IntoList([=](HANDLE file, DynArray* records) { return read(file, nullptr, records); });
}

Reader Sampler(bool aiff) {
    return IntoImage([=](HANDLE file, GlobalBlock& image) { return ReadSamplerImage(file, image, aiff, kRate); });
}

Records Read(const Reader& read, HANDLE file, HRESULT expected = S_OK) {
    Records bodies;
    EXPECT_EQ(read(file, bodies), expected);
    return bodies;
}

Records Distinct(size_t size) {
    const Bytes noise = NoiseBytes(2 * size);
    return {Bytes(noise.begin(), noise.begin() + size), Bytes(noise.begin() + size, noise.end())};
}

struct Kind {
    MetadataKind kind;
    Records bodies;
    Reader riff;
    Reader wave64;
};

// The bodies include cases that are easily lost: an empty text and an empty name, a length of -1
// beside one of 0, values beyond 32 bits and a sampler tail of 3 bytes.
std::vector<Kind> EveryKind() {
    return {
        {kKindSummary,
         {TextBody(FourCC("INAM"), L"\u65E5\u672C"), TextBody(FourCC("IART"), L"")},
         Texts(ReadRiffInfo),
         Texts(ReadWave64Info)},
        {kKindMarkers,
         {MarkerBody(7, 100, -1, L"Intro"), MarkerBody(8, kBeyond32Bits, 500, L"Far"), MarkerBody(9, 300, 0, L"")},
         Markers(ReadRiffMarkers),
         Markers(ReadWave64Markers)},
        {kKindCart, {NoiseBytes(424)}, IntoList(ReadScotRiff), IntoList(ReadScotWave64)},
        {kKindPlaylist,
         {Raw(PlaylistRecord{.cueId = 1, .length = kBeyond32Bits}),
          Raw(PlaylistRecord{.cueId = 2, .length = 50, .repeatCount = 3})},
         IntoList(ReadPlaylistRiff),
         IntoList(ReadPlaylistWave64)},
        {kKindTriggers, Distinct(24), IntoList(ReadTlstRiff), IntoList(ReadTlstWave64)},
        {kKindDisplay,
         {Words({2, CF_TEXT, 4}) + AnsiText("abc") + Words({CF_DIB, 12}) + NoiseBytes(12)},
         IntoImage(ReadDispImageRiff),
         IntoImage(ReadDispImageWave64)},
        {kKindSampler,
         {Raw(SamplerHeader{1, 2, 3, 4, 5, 6, 7, 2, 3}) + Raw(SamplerLoop{1, 2, 30, 40, 5, 6}) +
          Raw(SamplerLoop{7, 1, 90, 10, 0, 1}) + Bytes{1, 2, 3}},
         Sampler(false),
         IntoImage(ReadSamplerImageWave64)},
        {kKindStretchInfo2, {NoiseBytes(20)}, IntoList(ReadStr2Riff), IntoList(ReadStr2Wave64)},
        {kKindBeatMarkers, Distinct(52), IntoList(ReadBmrkRiff), IntoList(ReadBmrkWave64)},
        {kKindDetectedBeats, Distinct(12), IntoList(ReadDtbtRiff), IntoList(ReadDtbtWave64)},
    };
}

class MetadataChunks : public ChunkTest {
protected:
    HANDLE Write(const Bytes& start, const host::Metadata& metadata, uint32_t kinds = kAllKinds) {
        const HANDLE file = Open(start);
        EXPECT_EQ(WriteMetadataRiff(file, kRate, Document(metadata).Get(), kinds), S_OK);
        return file;
    }
};

class BothFormats : public ChunkTest, public testing::WithParamInterface<bool> {
protected:
    BothFormats() {
        for (const Kind& kind : kinds) metadata.records[kind.kind] = kind.bodies;
    }

    // wave64 has to stay first, since members below it are initialised from it. kinds and metadata
    // are ready when the constructor's body copies the bodies over.
    const bool wave64 = GetParam();
    const Bytes empty = wave64 ? Wave64({}) : Riff({});
    decltype(WriteMetadataRiff)* const write = wave64 ? WriteMetadataWave64 : WriteMetadataRiff;
    Reader Kind::*const reader = wave64 ? &Kind::wave64 : &Kind::riff;
    const std::vector<Kind> kinds = EveryKind();
    // The typed records win over these.
    host::Metadata metadata = {.texts = {{FourCC("ICMT"), L"List"}}, .markers = {{1, L"List"}}};
};

INSTANTIATE_TEST_SUITE_P(MetadataChunks, BothFormats, testing::Bool(),
                         [](const auto& info) { return info.param ? "Wave64" : "Riff"; });

TEST_P(BothFormats, EveryKindComesBackAndCanBeRemovedAlone) {
    const HANDLE file = Open(empty);
    ASSERT_EQ(write(file, kRate, Document(metadata).Get(), kAllKinds), S_OK);
    for (const Kind& kind : kinds) {
        // Kinds are removed one by one, so each later one is read from a file that has lost those
        // before it. Comparing with empty at the end shows that nothing is left behind.
        EXPECT_EQ(Read(kind.*reader, file), kind.bodies) << kind.kind;
        EXPECT_EQ((wave64 ? RemoveWave64ChunksOfKinds : RemoveChunksOfKinds)(file, kind.kind), S_OK);
    }
    EXPECT_EQ(Contents(), empty);
}

TEST_P(BothFormats, AHostStreamThatIsCutShortFails) {
    for (const Kind& kind : kinds) {
        const auto document = Document({.records = {{kind.kind, kind.bodies}}});
        // Takes the last byte off the stream of the one kind, which the writer has to notice
        // rather than write what it got.
        document->recordStreams[0].pop_back();
        EXPECT_EQ(write(Open(empty), kRate, document.Get(), kAllKinds), E_FILE_READ) << kind.kind;
    }
}

TEST_P(BothFormats, NoWordOfAFileIsTrusted) {
    for (const Kind& kind : kinds) {
        if (kind.kind == kKindCart) continue;  // It has no counts, and many words.
        const HANDLE file = Open(empty);
        ASSERT_EQ(write(file, kRate, Document({.records = {{kind.kind, kind.bodies}}}).Get(), kAllKinds), S_OK);
        const Bytes sound = Contents();
        // Steps of 2 put the word on sizes and counts and also across neighbouring fields. As
        // signed numbers the two values are huge and -8, which tries range checks as well as sums
        // that wrap. A reader may fail or return less, but must not ask for memory by such a size.
        for (size_t offset = 0; offset + 4 <= sound.size(); offset += 2) {
            for (const uint32_t word : {0x7FFFFFF0u, 0xFFFFFFF8u}) {
                PatchChunkBytes(file, offset, BytesOf(word));
                Records bodies;
                EXPECT_NE((kind.*reader)(file, bodies), E_OUTOFMEMORY);
                EXPECT_LE(bodies.size(), 2 * kind.bodies.size());
                for (const Bytes& body : bodies) EXPECT_LE(body.size(), sound.size());
            }
            PatchChunkBytes(file, 0, sound);
        }
    }
}

TEST_P(BothFormats, ListMarkersComeBackHoweverLateAndLongNamesAreCut) {
    constexpr int64_t kTwoDays = 48 * 3600 * 10'000'000ll;
    const HANDLE file = Open(empty);
    // Positions count 100 ns. Two days are 7,620,480,000 samples at 44100, more than 32 bits hold.
    // The name is cut to 1023 characters, which with the terminator fill 2048 bytes.
    const auto document = Document({.markers = {{kTwoDays, std::wstring(5000, L'n')}, {0, L"B", true, 10'000'000}}});
    ASSERT_EQ(write(file, kRate, document.Get(), kKindMarkers), S_OK);
    const SharedList items = NewList();
    ASSERT_EQ((wave64 ? ReadWave64Markers : ReadRiffMarkers)(file, kRate, items.get(), nullptr), S_OK);
    EXPECT_EQ(Blocks(items),
              (Records{Raw(MarkerItem{.position = kTwoDays, .nameBytes = 2048}) + WideText(std::wstring(1023, L'n')),
                       Raw(MarkerItem{.length = 10'000'000, .isRegion = 1, .nameBytes = 4}) + WideText(L"B")}));
}

TEST_F(MetadataChunks, MarkersAndPlaylistsHaveTheCommonLayout) {
    const Bytes playlist = Raw(PlaylistRecord{.cueId = 2, .length = 500, .repeatCount = 3});
    const HANDLE file = Write(Riff({}), {.markers = {{10'000'000, L"abc"}, {20'000'000, L"ab", true, 5'000'000}},
                                         .records = {{kKindPlaylist, {playlist}}}});
    const uint32_t data = FourCC("data");
    // One second is 10,000,000 units and becomes sample 44100; the region's half second becomes
    // 22050. Only the region has an ltxt chunk, and the plain marker reads back with length -1.
    EXPECT_EQ(Contents(), Riff(Chunk("plst", Words({1, 2, 500, 3})) +
                               Chunk("cue ", Words({2, 1, 44100, data, 0, 0, 44100, 2, 88200, data, 0, 0, 88200})) +
                               List("adtl", Chunk("ltxt", Words({2, 22050, FourCC("rgn "), 0, 0})) +
                                                Chunk("labl", Words({1}) + AnsiText("abc")) +
                                                Chunk("labl", Words({2}) + AnsiText("ab")))));
    EXPECT_EQ(Read(Markers(ReadRiffMarkers), file),
              (Records{MarkerBody(1, 44100, -1, L"abc"), MarkerBody(2, 88200, 22050, L"ab")}));
    EXPECT_EQ(Read(IntoList(ReadPlaylistRiff), file), Records{playlist});
}

TEST_F(MetadataChunks, ForeignCuePointsAndTextsAreTamed) {
    // The note is not taken as a name, and the label has no terminator and is cut to 1023
    // characters.
    const HANDLE file = Open(
        Riff(List("adtl", Chunk("note", Words({1}) + AnsiText("no")) + Chunk("labl", Words({2}) + Bytes(3001, 'x'))) +
             Chunk("cue ", Words({3}) + Raw(CuePoint{.id = 1}) + Raw(CuePoint{.id = 2}) + Raw(CuePoint{.id = 3})) +
             List("INFO", Chunk("INAM", ToBytes("First")) + Chunk("INAM", AnsiText("Second")))));
    EXPECT_EQ(Read(Markers(ReadRiffMarkers), file),
              (Records{MarkerBody(1, 0, -1, L""), MarkerBody(2, 0, -1, std::wstring(1023, L'x'))}));
    // Of two texts with one id the first counts, even though it has no terminator.
    EXPECT_EQ(Read(Texts(ReadRiffInfo), file), Records{TextBody(FourCC("INAM"), L"First")});
}

TEST_F(MetadataChunks, SamplerDataIsFoundBehindAnyNumberOfLoops) {
    const Bytes data = {1, 2, 3, 4};
    const auto header = [](uint32_t loops) { return Raw(SamplerHeader{.loopCount = loops, .dataBytes = 4}); };
    const Bytes stored = Raw(SmplLoop{.start = 10, .end = 19});
    const Bytes loop = Raw(SamplerLoop{.start = 10, .length = 10});
    // Both files state three loops and two are kept, yet the data is found behind the third and
    // the header then says 2. smpl stores the last sample of a loop, so 10 to 19 becomes a length
    // of 10.
    EXPECT_EQ(Read(Sampler(false), Open(Riff(Chunk("smpl", header(3) + stored + stored + stored + data)))),
              Records{header(2) + loop + loop + data});
    EXPECT_EQ(Read(IntoImage(ReadSamplerImageWave64),
                   Open(Wave64(Wave64Chunk(GuidOfKind(kKindSampler), header(3) + loop + loop + loop + data)))),
              Records{header(2) + loop + loop + data});

    // What is read from a file with one loop has room for two, and must be written again as it was.
    const Bytes oneLoop = Riff(Chunk("smpl", header(1) + stored + data));
    // The inner Open and Read are finished before Write opens the same path again.
    Write(Riff({}), {.records = {{kKindSampler, Read(Sampler(false), Open(oneLoop))}}});
    EXPECT_EQ(Contents(), oneLoop);
}

TEST_F(MetadataChunks, AiffKeepsTheBaseNoteAndTwoLoops) {
    const Bytes body = Raw(SamplerHeader{.samplePeriod = 22675, .midiUnityNote = 60, .loopCount = 2}) +
                       Raw(SamplerLoop{0, 0, 10, 20}) + Raw(SamplerLoop{1, 1, 100, 200});
    const host::Metadata metadata = {.records = {{kKindSampler, {body}}}};
    const HANDLE file = Write(ToBytes("FORM") + BigEndian32(4) + ToBytes("AIFF"), metadata, kKindAiffSampler);
    EXPECT_EQ(Read(Sampler(true), file), Records{body});
    // After the note and its ranges come a play mode and two marker ids for each loop. The modes
    // here are the loop types plus one, and the ids 0 to 3 name both ends of the loops.
    EXPECT_TRUE(Contains(Contents(), ToBytes("INST") + BigEndian32(20) +
                                         Bytes{60, 0, 0, 127, 0, 127, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 2, 0, 3}));
    // The second loop ends at 100 + 200 = 300. Its name is a Pascal string of length 8, and the
    // zero from AnsiText pads those 9 bytes to 10.
    EXPECT_TRUE(Contains(Contents(), Bytes{0, 3} + BigEndian32(300) + AnsiText("\10end loop")));
    EXPECT_EQ(WriteMetadataRiff(Open(Riff({})), kRate, Document(metadata).Get(), kKindAiffSampler), E_FILE_CORRUPT);
}

TEST_F(MetadataChunks, ADisplayRecordStaysInsideItsTwoEntries) {
    const Bytes entries = Words({CF_TEXT, 1}) + Bytes{'a'} + Words({CF_DIB, 0}) + Words({CF_TIFF, 4, 0});
    // The count is far beyond the two entries that may be used. The second is empty and gives no
    // chunk, and the TIFF behind it is not written.
    Write(Riff({}), {.records = {{kKindDisplay, {Words({0xFFFFFFFF}) + entries}}}});
    EXPECT_EQ(Contents(), Riff(Chunk("DISP", Words({CF_TEXT}) + Bytes{'a'})));
}

TEST_F(MetadataChunks, RawChunksReplaceTheirOwnOldVersionsOnly) {
    const Bytes kept = List("INFO", Bytes(8)) + Chunk("data", Bytes(4));
    const Bytes odd = ToBytes("new ") + Words({9001}) + NoiseBytes(9001);
    const auto document =
        Document({.records = {{kKindRawChunks, {odd, List("exif", Bytes(2)), Chunk("bext", {1, 2})}}}});
    const HANDLE file = Open(Riff(Chunk("bext", Bytes(6)) + kept + List("exif", {})));
    // Stripping comes first, so that the new chunks join a file without the old bext and exif.
    // LIST chunks are told apart by type, which is why INFO stays. The chunk of 9001 bytes comes
    // without padding, and the writer adds it.
    EXPECT_EQ(StripRawChunks(file, static_cast<IMediaMetadata*>(document.Get())), S_OK);
    EXPECT_EQ(WriteMetadataRiff(file, kRate, document.Get(), kKindRawChunks), S_OK);
    EXPECT_EQ(Contents(), Riff(kept + odd + Bytes(1) + List("exif", Bytes(2)) + Chunk("bext", {1, 2})));
}

TEST_F(MetadataChunks, Wave64RefusesAnOverlongText) {
    // A marker name of this length is cut, but a summary text is refused.
    const auto document = Document({.texts = {{FourCC("ICMT"), std::wstring(1024, L'x')}}});
    EXPECT_EQ(WriteMetadataWave64(Open(Wave64({})), kRate, document.Get(), kKindSummary), E_INVALIDARG);
}

}  // namespace
