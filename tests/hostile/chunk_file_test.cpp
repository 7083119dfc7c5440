// Damaged RIFF, Wave64 and AIFF files through every reader, remover and appender, and a host's damaged
// metadata streams through every writer.
#include "host/failure.h"
#include "host/saver.h"
#include "tags/chunks/aiff.h"
#include "tags/chunks/chunk_texts.h"
#include "tags/chunks/disp_bitmap.h"
#include "tags/metadata/chunk_file_stream.h"
#include "tags/metadata/marker_readers.h"
#include "tags/metadata/metadata_writer.h"
#include "tags/metadata/project_chunks.h"
#include "tags/metadata/record_readers.h"
#include "tags/metadata/record_writers.h"
#include "tags/metadata/stream_images.h"
#include "tags/metadata/summary_readers.h"
#include "tests/hostile/driver.h"
#include "tests/hostile/samples.h"
#include "tests/tags/chunk_fixtures.h"

namespace {

using namespace test;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kAllKinds = ~0u;

using RecordReader = HRESULT (*)(HANDLE, DynArray*);
using ImageReader = HRESULT (*)(HANDLE, GlobalBlock&);

// Results are ignored, since a damaged file may be refused. What counts is that no reader faults,
// leaks or hangs. Each one gets a list of its own, so it can't lean on what another left behind.
void ReadRecords(HANDLE file, std::initializer_list<RecordReader> readers) {
    for (const RecordReader read : readers) read(file, NewList().get());
}

void ReadImages(HANDLE file, std::initializer_list<ImageReader> readers) {
    for (const ImageReader read : readers) {
        GlobalBlock image;
        read(file, image);
    }
}

void ReadProject(HANDLE file, decltype(ReadProjectInfoRiff) read) {
    ProjectInfo info;
    bool found = false;
    read(file, info, found);
    // A text can't have more characters than the file has bytes, so a longer one was read from
    // somewhere else. A text that isn't there counts as length 0.
    for (const wchar_t* text : {info.ProjectPath(), info.CommandLine(), info.TemplateName()})
        EXPECT_LE(text ? std::wcslen(text) : 0, GetFileSize64(file));
}

void ReadRiff(HANDLE file) {
    ReadRiffMarkers(file, kRate, NewList().get(), NewList().get());
    ReadRiffInfo(file, NewList().get(), NewList().get());
    ReadRecords(file, {ReadPlaylistRiff, ReadTlstRiff, ReadScotRiff, ReadStr2Riff, ReadBmrkRiff, ReadDtbtRiff});
    // ReadSamplerImage takes two more arguments than ImageReader allows, so a lambda without
    // captures fills them in. ReadAiff passes true and a sample rate instead.
    ReadImages(file, {ReadDispImageRiff, [](HANDLE riff, auto& out) { return ReadSamplerImage(riff, out, false, 0); }});
    ReadProject(file, ReadProjectInfoRiff);

    // Room for four characters only, so that longer texts in the file put the limit passed to the
    // readers to use.
    wchar_t text[4];
    int64_t remaining = 0;
    InfoList texts;
    if (SUCCEEDED(RiffFile::EnterForm(file, remaining))) RiffReadInfoText(file, FourCC("IART"), text, 4, &remaining);
    if (SUCCEEDED(RiffFindListFromStart(file, kInfoListType, remaining)))
        RiffReadUnicodeInfoList(file, texts, &remaining);
    // Whatever bytes the cue chunk holds are read as text here, with the chunk's own size as the
    // limit.
    if (SUCCEEDED(RiffFindChunkFromStart(file, kCueId, remaining, nullptr))) RiffReadAnsiText(file, text, 4, remaining);
}

void ReadRiffByName(const Path& path) {
    // DeleteObject takes null, which covers a file without a usable bitmap.
    DeleteObject(LoadRiffDispBitmap(path.c_str()));
    UniqueFile file = OpenChunkFile(path.c_str(), GENERIC_READ);
    ComPtr<IStream> chunks;
    const auto isAudio = [](HANDLE, uint32_t id) { return id == FourCC("data"); };
    ASSERT_EQ(CreateChunkFileStream(file.Get(), isAudio, chunks.GetAddressOf()), S_OK);
    // The handle is given up only after the stream was created. Had that failed, the assertion
    // would have returned earlier and left the closing to file.
    file.Detach();
    host::ReadWholeStream(*chunks.Get());
}

void ReadWave64(HANDLE file) {
    ReadWave64Markers(file, kRate, NewList().get(), NewList().get());
    ReadWave64Info(file, NewList().get(), NewList().get());
    ReadRecords(file,
                {ReadPlaylistWave64, ReadTlstWave64, ReadScotWave64, ReadStr2Wave64, ReadBmrkWave64, ReadDtbtWave64});
    ReadImages(file, {ReadDispImageWave64, ReadSamplerImageWave64});
    ReadProject(file, ReadProjectInfoWave64);
}

void ReadAiff(HANDLE file) {
    WAVEFORMATEX format = {};
    uint32_t frames = 0;
    int64_t position = 0;
    // The status is ignored. If no format is found, the rate stays 0 and the sampler reader has to
    // cope with that as well.
    AiffReadFormat(file, &format, &frames, &position);
    GlobalBlock image;
    ReadSamplerImage(file, image, true, format.nSamplesPerSec);
}

// No pad byte is added, so bodies must have an even length, as those built by Aiff do.
Bytes AiffChunk(std::string_view id, const Bytes& body) { return ToBytes(id) + BigEndian32(body.size()) + body; }

Bytes Aiff(std::string_view type, std::string_view compression) {
    const Bytes rate = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    // Two channels, four frames and 16 bits come to 4 * 2 * 2 = 16 bytes, which is the noise that
    // SSND holds after its eight bytes of offset and block size. Plain AIFF passes an empty
    // compression, leaving COMM at 18 bytes; "NONE" makes it 22.
    const Bytes common = Bytes{0, 2} + BigEndian32(4) + Bytes{0, 16} + rate + ToBytes(compression);
    return AiffChunk("FORM", ToBytes(type) + AiffChunk("COMM", common) + AiffChunk("SSND", Bytes(8) + NoiseBytes(16)));
}

class HostileChunks : public ChunkTest {
protected:
    // Removing and writing a kind walks the whole file, so each input tries only one. Text pairs are never
    // stored, and their turn goes to the project information.
    static uint32_t OneKindFor(const Bytes& input) {
        return kMetadataKindGuids[ChoiceFor(input, std::size(kMetadataKindGuids))].kind;
    }

    // Writes the kinds into a sound file and returns the result, which serves as a sample to
    // damage. The file also stays at path, so a test can add to it there. It uses EXPECT because
    // ASSERT can't be used in a function that returns a value.
    Bytes Filled(const Bytes& start, decltype(WriteMetadataRiff) write, uint32_t kinds) {
        EXPECT_EQ(write(Open(start), kRate, document.Get(), kinds), S_OK);
        return Contents();
    }

    // Turns a failed status into the host::Failure that the driver counts as a refusal. Calls
    // without it may fail unnoticed.
    static void Require(HRESULT status) { host::Check(status, L"chunks"); }

    // Made before the first input and shared by all of them, so its blocks are not part of what an
    // input is charged with.
    const ComPtr<IMediaMetadata> document = Document(RichMetadata());
};

TEST_F(HostileChunks, RiffFiles) {
    // The returned bytes are dropped, because the project information is still to be added to the
    // file at path. Contents then picks up both. Five bytes of audio are an odd length, so the
    // chunk after them depends on padding.
    Filled(Riff(Chunk("data", Bytes(5))), WriteMetadataRiff, kAllKinds);
    ASSERT_HRESULT_SUCCEEDED(SaveProjectInfoRiff(path.c_str(), document.Get(), false));
    TryDamaged({Contents()}, [&](const Bytes& input) {
        // The handle is closed before the same file is opened by name. The second Open starts
        // again from the input for the changes below.
        ReadRiff(Open(input));
        Close();
        ReadRiffByName(path);

        const HANDLE file = Open(input);
        const uint32_t kind = OneKindFor(input);
        if (kind == kKindTextPairs) return Require(SaveProjectInfoRiff(path.c_str(), document.Get(), false));
        // The old chunks of the kind go first, so that writing replaces them. Raw chunks are
        // compared with the document's and have a remover of their own.
        Require(kind == kKindRawChunks ? StripRawChunks(file, document.Get()) : RemoveChunksOfKinds(file, kind));
        Require(WriteMetadataRiff(file, kRate, document.Get(), kind));
        // One kind was taken out and written once, so growth has a fixed bound. Chunks that pile
        // up or a wrong size would exceed it.
        EXPECT_LE(GetFileSize64(file), input.size() + 1000);
    });
}

TEST_F(HostileChunks, Wave64Files) {
    Filled(Wave64(Wave64Chunk({}, Bytes(5))), WriteMetadataWave64, kAllKinds);
    ASSERT_HRESULT_SUCCEEDED(SaveProjectInfoWave64(path.c_str(), document.Get()));
    TryDamaged({Contents()}, [&](const Bytes& input) {
        const HANDLE file = Open(input);
        ReadWave64(file);

        // The readers have moved the file position by now, and the remover gets the same handle.
        const uint32_t kind = OneKindFor(input);
        if (kind == kKindTextPairs) return Require(SaveProjectInfoWave64(path.c_str(), document.Get()));
        Require(RemoveWave64ChunksOfKinds(file, kind));
        Require(WriteMetadataWave64(file, kRate, document.Get(), kind));
        EXPECT_LE(GetFileSize64(file), input.size() + 1000);
    });
}

TEST_F(HostileChunks, AiffFiles) {
    // Both forms go through the RIFF writer and remover, which have to recognise big-endian sizes
    // by themselves. The sampler is the only kind tried here.
    const std::vector<Bytes> samples = {Filled(Aiff("AIFF", ""), WriteMetadataRiff, kKindAiffSampler),
                                        Filled(Aiff("AIFC", "NONE"), WriteMetadataRiff, kKindAiffSampler)};
    TryDamaged(samples, [&](const Bytes& input) {
        const HANDLE file = Open(input);
        ReadAiff(file);
        Require(RemoveChunksOfKinds(file, kKindAiffSampler));
        Require(WriteMetadataRiff(file, kRate, document.Get(), kKindAiffSampler));
        EXPECT_LE(GetFileSize64(file), input.size() + 1000);
    });
}

// An input is a byte that says which of the document's streams it replaces, and that stream.
TEST_F(HostileChunks, HostStreams) {
    const auto sound = Document(RichMetadata());
    // The order fixes the meaning of an input's first byte: 0 is the summary, 1 the markers, 2 the
    // stretch list and 3 the library list.
    constexpr Bytes host::DocumentMetadata::*kLists[] = {
        &host::DocumentMetadata::summaryStream, &host::DocumentMetadata::markerStream,
        &host::DocumentMetadata::stretchListStream, &host::DocumentMetadata::libraryListStream};
    std::vector<Bytes> samples;
    for (const auto list : kLists) samples.push_back(Bytes(1, samples.size()) + sound.Get()->*list);
    // Numbering goes on from 4, and every value from 4 up means a record stream.
    for (const Bytes& records : sound->recordStreams) samples.push_back(Bytes(1, samples.size()) + records);

    const Path mp3 = folder / "song.mp3";
    const host::Saver saver(CheckedPlugin());
    TryDamaged(samples, [&](const Bytes& input) {
        // Damage can cut an input down to nothing, and then there is no first byte to choose by.
        if (input.empty()) return;
        const auto damaged = Document({.stretchInfo = Bytes(28), .libraryInfo = Bytes(12)});
        // The first byte may be damaged too. A 2 that became 200 just sends the stretch list in as
        // a record stream.
        Bytes& stream =
            input[0] < std::size(kLists) ? damaged.Get()->*kLists[input[0]] : damaged->recordStreams.emplace_back();
        stream.assign(input.begin() + 1, input.end());

        WriteBytes(mp3, ShortAudio());
        // Bad metadata from the host is no reason to refuse the MP3 file: the update must succeed
        // and leave the audio as it was.
        EXPECT_EQ(saver.CreateWriter(mp3, nullptr, damaged.Get())->UpdateTags(kRate), S_OK);
        EXPECT_TRUE(BytesBetweenTags(ReadBytes(mp3)) == ShortAudio());

        // These two statuses are ignored; the RIFF writer at the end decides whether the input
        // counts as accepted.
        WriteMetadataRiff(Open(Aiff("AIFF", "")), kRate, damaged.Get(), kKindAiffSampler);
        WriteMetadataWave64(Open(Wave64({})), kRate, damaged.Get(), kAllKinds);
        const HANDLE riff = Open(Riff(Chunk("bext", {})));
        StripRawChunks(riff, static_cast<IMediaMetadata*>(damaged.Get()));
        Require(WriteMetadataRiff(riff, kRate, damaged.Get(), kAllKinds));
    });
}

}  // namespace
