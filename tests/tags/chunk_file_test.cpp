/*
 * Checks the functions that walk, read, write and remove chunks in RIFF, Wave64 and AIFF files.
 * The first tests build small files byte by byte and compare the whole contents after each change,
 * so that a wrong size, a missing padding byte or a stray write shows. The later ones take files
 * made by ffmpeg, add and remove metadata, and let ffprobe and ffmpeg judge whether the sound and
 * the title survived. Sizes differ by format: RIFF counts a chunk's body alone, Wave64 its 24-byte
 * header too.
 */
#include "sdk/gdi_handles.h"
#include "sdk/wave_format_tags.h"
#include "tags/chunks/aiff.h"
#include "tags/chunks/chunk_texts.h"
#include "tags/chunks/disp_bitmap.h"
#include "tags/chunks/info_list.h"
#include "tags/chunks/wave64.h"
#include "tags/metadata/metadata_writer.h"
#include "tests/tags/chunk_fixtures.h"

namespace {

using namespace test;

constexpr GUID kSomeGuid = {1, 2, 3, {4}};
constexpr GUID kOtherGuid = {5, 6, 7, {8}};

using ChunkFiles = ChunkTest;

TEST_F(ChunkFiles, AWalkAccountsForEveryByte) {
    const Bytes info = Chunk("INAM", AnsiText("Name"));
    const Bytes last = Chunk("last", Bytes(2));
    // The second chunk calls itself a list but has two bytes, too few for the four of a list type,
    // so a search for lists has to step over it.
    const HANDLE file = Open(
        Riff(Chunk("odd ", Bytes(5)) + Chunk("LIST", Bytes(2)) + List("adtl", Bytes(16)) + List("INFO", info) + last));
    int64_t size = 0;
    int64_t remaining = 0;
    ASSERT_EQ(RiffFile::EnterForm(file, remaining), S_OK);
    int count = 0;
    // The walk counts this copy down to 0, while `remaining` keeps the start value for the
    // searches that follow.
    int64_t counted = remaining;
    EXPECT_EQ(RiffCountChunks(file, count, &counted), S_OK);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(counted, 0);

    wchar_t name[8];
    counted = remaining;
    EXPECT_EQ(RiffReadInfoText(file, FourCC("INAM"), name, std::size(name), &counted), S_OK);
    EXPECT_STREQ(name, L"Name");

    ASSERT_EQ(RiffFindList(file, FourCC("INFO"), size, &remaining), S_OK);
    // The size leaves out the list type, and the file now stands at the first chunk within the
    // list. What remains includes the chunks after the list.
    EXPECT_EQ(size, info.size());
    EXPECT_EQ(remaining, info.size() + last.size());

    // INAM comes next in the file, but 7 bytes can't hold a chunk header of 8, so the search ends
    // without it. A failed search leaves the count untouched.
    remaining = 7;
    EXPECT_EQ(RiffFindChunk(file, FourCC("INAM"), size, &remaining), E_ITEM_NOT_FOUND);
    EXPECT_EQ(remaining, 7);
    EXPECT_EQ(W64FindChunkFromStart(file, kSomeGuid, size, nullptr), E_NO_RIFF_HEADER);
}

TEST_F(ChunkFiles, ImpossibleSizesEndTheWalkAndChangeNothing) {
    int64_t size = 0;
    // Each of these would lead back to its own header, or further.
    for (const uint32_t stored : {0xFFFFFFF8u, 0x80000000u}) {
        // Read as signed numbers these are -8, which cancels the 8 bytes of the header exactly,
        // and the lowest 32-bit value.
        const HANDLE file = Open(Riff(ToBytes("loop") + Words({stored}) + Chunk("data", Bytes(4))));
        EXPECT_EQ(RiffFindChunkFromStart(file, FourCC("data"), size, nullptr), E_BAD_CHUNK_SIZE);
    }
    // A Wave64 size below 24 doesn't even cover its own header, so 23 is the largest that is too
    // small. 1 << 63 is negative when signed, and the value just below it overflows as soon as a
    // position is added.
    for (const uint64_t stored : {0ull, 23ull, 1ull << 63, (1ull << 63) - 1}) {
        const HANDLE file = Open(Wave64(Raw(kOtherGuid) + Raw(stored) + Wave64Chunk(kSomeGuid, Bytes(8))));
        EXPECT_EQ(W64FindChunkFromStart(file, kSomeGuid, size, nullptr), E_BAD_CHUNK_SIZE) << stored;
    }

    // This size is positive, so it passes as a number, but it reaches far beyond the end of the
    // file.
    const Bytes overlong = Riff(ToBytes("long") + Words({0x7FFFFFFF}) + Chunk("data", Bytes(4)));
    HANDLE file = Open(overlong);
    EXPECT_EQ(RiffRemoveChunk(file, FourCC("long"), nullptr, false), E_BAD_CHUNK_SIZE);
    ChunkBlock block;
    // Finding the chunk needs its header alone and succeeds; only reading the body fails.
    ASSERT_EQ(RiffFindChunkFromStart(file, FourCC("long"), block.size, nullptr), S_OK);
    EXPECT_EQ(RiffReadBlock(file, block), E_FILE_READ);
    EXPECT_EQ(Contents(), overlong);

    // The form claims almost 4 GB in a file of 12 bytes. Appending must refuse before it writes
    // anything.
    const Bytes endless = ToBytes("RIFF") + Words({0xFFFFFFF0}) + ToBytes("WAVE");
    file = Open(endless);
    EXPECT_EQ(RiffFile::AppendChunk(file, FourCC("more"), Bytes(2), nullptr), E_BAD_CHUNK_SIZE);
    EXPECT_EQ(Contents(), endless);
}

TEST_F(ChunkFiles, RemovingMovesTheTailAndAppendingMendsMissingPadding) {
    // Noise of an odd length shows a tail that was moved by the wrong distance or lost its
    // padding.
    const Bytes tail = Chunk("data", NoiseBytes(10001));
    HANDLE file = Open(Riff(Chunk("odd ", Bytes(5)) + List("adtl", {}) + List("INFO", Bytes(8)) + tail));
    int64_t removed = 0;
    EXPECT_EQ(RiffRemoveChunk(file, FourCC("odd "), &removed, false), S_OK);
    // 8 bytes of header, 5 of body and 1 of padding.
    EXPECT_EQ(removed, 14);
    // With true the id is matched against list types, so the INFO list goes and the adtl list
    // stays.
    EXPECT_EQ(RiffRemoveChunk(file, FourCC("INFO"), &removed, true), S_OK);
    EXPECT_EQ(RiffRemoveChunk(file, FourCC("INFO"), &removed, true), E_ITEM_NOT_FOUND);
    EXPECT_EQ(Contents(), Riff(List("adtl", {}) + tail));

    // The form's 13 bytes are 4 for WAVE, 8 for the chunk's header and 1 for its body; the padding
    // byte is missing. An appended chunk would start at an odd offset unless that byte is added
    // first.
    const Bytes unpadded = ToBytes("RIFF") + Words({13}) + ToBytes("WAVEodd ") + Words({1}) + Bytes{9};
    file = Open(unpadded);
    EXPECT_EQ(RiffFile::AppendChunk(file, FourCC("more"), Bytes(3), nullptr), S_OK);
    EXPECT_EQ(Contents(), Riff(Chunk("odd ", {9}) + Chunk("more", Bytes(3))));
    file = Open(unpadded);
    EXPECT_EQ(RiffRemoveChunk(file, FourCC("odd "), nullptr, false), S_OK);
    // Here the removal may count 9 bytes only. Taking off 10, padding included, would leave a form
    // size of 3 instead of 4.
    EXPECT_EQ(Contents(), Riff({}));
}

TEST_F(ChunkFiles, Wave64SizesCountTheHeaderAndOnlyPatchedOnesThePadding) {
    const HANDLE file = Open({});
    const Bytes body = {1, 2, 3, 4, 5};
    int64_t total = 0;
    int64_t list = 0;
    // The sizes aren't known yet. The list's is filled in by W64EndChunk and the form's by
    // W64SetFormSize, once everything is written.
    ASSERT_EQ(W64WriteFormHeader(file, GUID{}, 0), S_OK);
    ASSERT_EQ(W64BeginList(file, kOtherGuid, list), S_OK);
    ASSERT_EQ(W64WriteChunk(file, kSomeGuid, body, &total), S_OK);
    ASSERT_EQ(W64WriteChunkPatched(file, kSomeGuid, body), S_OK);
    ASSERT_EQ(W64EndChunk(file, list), S_OK);
    ASSERT_EQ(W64SetFormSize(file, W64DistanceFrom(file, 24)), S_OK);
    // 24 bytes of header and 5 of body make 29, padded to a multiple of 8. The chunk itself stores
    // 29, while the patched one stores 32, as if its three zeros were body.
    EXPECT_EQ(total, 32);
    EXPECT_EQ(Contents(), Wave64(Wave64Chunk(Wave64Format::kListId, Raw(kOtherGuid) + Wave64Chunk(kSomeGuid, body) +
                                                                        Wave64Chunk(kSomeGuid, body + Bytes(3)))));
    EXPECT_EQ(W64FindListFromStart(file, kOtherGuid, total), S_OK);
    // Two chunks of 32 bytes, without the list's header and type.
    EXPECT_EQ(total, 64);
}

TEST_F(ChunkFiles, InfoListsComeBackInBothEncodings) {
    InfoList texts;
    texts.SetText(FourCC("INAM"), L"abc");
    texts.SetText(FourCC("ICMT"), L"gone");
    texts.SetText(FourCC("IART"), L"\u00E9\u65E5");
    // A null text takes the entry out, so ICMT appears in neither list below.
    texts.SetText(FourCC("ICMT"), nullptr);
    const HANDLE file = Open({});
    int64_t total = 0;
    ASSERT_EQ(RiffWriteInfoList(file, texts, total), S_OK);
    ASSERT_EQ(RiffWriteUnicodeInfoList(file, texts, total), S_OK);
    EXPECT_EQ(Contents(), List("INFO", Chunk("INAM", AnsiText("abc") + Bytes(1)) +
                                           Chunk("IART", AnsiText("\xC3\xA9\xE6\x97\xA5") + Bytes(1))) +
                              List("UNFO", Chunk("INAM", WideText(L"abc")) + Chunk("IART", WideText(L"\u00E9\u65E5"))));

    // The lists are read in the order they were written, each header giving the byte count that
    // the reader of its texts needs.
    RiffSetPosition(file, 0);
    InfoList fromUtf8, fromUtf16;
    uint32_t type = 0;
    ASSERT_EQ(RiffReadListHeader(file, type, total), S_OK);
    ASSERT_EQ(RiffReadInfoList(file, fromUtf8, &total), S_OK);
    ASSERT_EQ(RiffReadListHeader(file, type, total), S_OK);
    ASSERT_EQ(RiffReadUnicodeInfoList(file, fromUtf16, &total), S_OK);
    EXPECT_STREQ(fromUtf8.GetText(FourCC("IART")), L"\u00E9\u65E5");
    EXPECT_TRUE(InfoList::Equals(&fromUtf8, &fromUtf16));
    EXPECT_FALSE(InfoList::Equals(&fromUtf8, &texts));
}

TEST_F(ChunkFiles, AnAnsiTextIsCutToTheBufferAndPassedWhole) {
    const HANDLE file = Open({});
    int64_t written = 0;
    ASSERT_EQ(RiffWriteAnsiText(file, L"abcdef", &written), S_OK);
    // Six letters and the terminating null make 7 bytes, and one of padding follows.
    EXPECT_EQ(written, 8);
    RiffSetPosition(file, 0);
    wchar_t text[4];
    EXPECT_EQ(RiffReadAnsiText(file, text, std::size(text), 7), S_OK);
    EXPECT_STREQ(text, L"abc");
    // The buffer held three letters, yet the file moves past the whole text and its padding, so
    // that the next chunk can be read.
    EXPECT_EQ(GetFilePosition(file), 8);
}

TEST_F(ChunkFiles, OnlyAWholePictureBecomesABitmap) {
    const BITMAPINFOHEADER header = {sizeof header, 9, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    // A row of 9 pixels at one bit each needs 2 bytes, which a bitmap rounds up to 4, so two rows
    // take 8. With 7 the picture is one byte short.
    for (const size_t bitsSize : {8, 7}) {
        WriteBytes(path, Riff(Chunk("DISP", Words({CF_DIB}) + Raw(header) + Bytes(2 * sizeof(RGBQUAD) + bitsSize))));
        const UniqueBitmap bitmap(LoadRiffDispBitmap(path.c_str()));
        BITMAP facts = {};
        if (bitmap) GetObjectW(bitmap.Get(), sizeof facts, &facts);
        // When no bitmap was made, `facts` is still zero.
        EXPECT_EQ(facts.bmWidth, bitsSize == 8 ? 9 : 0);
    }
}

TEST(AiffRates, ComeBackAtAnySize) {
    uint16_t exponent = 0;
    uint16_t mantissa[4];
    // 44100 comes last because the checks below use the exponent and mantissa that it leaves.
    for (const uint32_t rate : {0u, 1u, 8000u, 192000u, 384000u, 705600u, 0xFFFFFFFFu, 44100u}) {
        SampleRateToExtended(rate, exponent, mantissa);
        EXPECT_EQ(ExtendedToSampleRate(exponent, mantissa), rate);
    }
    // 44100 lies between 2^15 and 2^16, so the exponent is the bias 16383 plus 15. Its top bit is
    // already bit 15, so the first mantissa word is the rate itself, 0xAC44.
    EXPECT_EQ(exponent, 0x400E);
    EXPECT_EQ(mantissa[0], 0xAC44);
    EXPECT_EQ(ExtendedToSampleRate(0xC00F, mantissa), 44100u);
    // The exponent of infinity gives the largest rate that fits.
    EXPECT_EQ(ExtendedToSampleRate(0x7FFF, mantissa), UINT32_MAX);
}

class FfmpegFiles : public ChunkTest {
protected:
    // An odd number of 8-bit samples, so that the sound needs padding.
    HANDLE Make(const char* format, const char* codec) {
        // The handle to the previous file is closed before ffmpeg writes to the same path.
        Close();
        RunFfmpeg({"-f", "lavfi", "-i", "sine=r=384000,atrim=end_sample=1001", "-metadata", "title=Theirs", "-c:a",
                   codec, "-f", format, path});
        return Open(ReadBytes(path));
    }

    std::string Probe() const {
        // Prints bare values, one to a line: the sample rate, then the title if there is one.
        return RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate:format_tags=title", "-of",
                        "default=nw=1:nk=1", path});
    }

    // The hash covers the decoded samples, so added chunks don't change it but a shifted or
    // damaged sound does.
    std::string Sound() const { return RunFfmpeg({"-i", path, "-f", "md5", "-"}); }

    // Kinds that are added and removed again leave the file as it was, and a player never minds them.
    void ExpectChunksComeAndGo(HANDLE file, decltype(WriteMetadataRiff) write, decltype(RemoveChunksOfKinds) remove,
                               uint32_t kinds) {
        const Bytes before = Contents();
        const std::string sound = Sound();
        ASSERT_EQ(write(file, 384000, document.Get(), kinds), S_OK);
        // Without this, a pair of functions that did nothing would pass the comparison at the end.
        EXPECT_GT(Contents().size(), before.size());
        EXPECT_TRUE(Probe().starts_with("384000\n"));
        EXPECT_EQ(Sound(), sound);
        ASSERT_EQ(remove(file, kinds), S_OK);
        EXPECT_EQ(Contents(), before);
    }

    const ComPtr<host::DocumentMetadata> document =
        Document({.texts = {{FourCC("INAM"), L"Ours"}},
                  .markers = {{100, L"A"}, {200, L"Be", true, 300}},
                  .records = {{kKindSampler,
                               {Raw(SamplerHeader{.loopCount = 1}) + Raw(SamplerLoop{.start = 1, .length = 9})}}}});
};

TEST_F(FfmpegFiles, Wav) {
    const HANDLE file = Make("wav", "pcm_u8");
    int64_t size = 0;
    EXPECT_EQ(RiffFindChunkFromStart(file, FourCC("data"), size, nullptr), S_OK);
    // The stored size leaves out the padding byte.
    EXPECT_EQ(size, 1001);
    // Texts are left out of these kinds: ffmpeg wrote a title of its own, and removing it too
    // would not bring back the original bytes.
    ExpectChunksComeAndGo(file, WriteMetadataRiff, RemoveChunksOfKinds, kKindMarkers | kKindSampler);

    // Their texts stand before the sound, which has to move.
    const std::string sound = Sound();
    // The title from ffmpeg goes first, so that the one found afterwards can only be ours.
    ASSERT_EQ(RemoveChunksOfKinds(file, kKindSummary), S_OK);
    ASSERT_EQ(WriteMetadataRiff(file, 384000, document.Get(), kKindSummary), S_OK);
    EXPECT_EQ(Probe(), "384000\nOurs\n");
    EXPECT_EQ(Sound(), sound);
}

TEST_F(FfmpegFiles, Wave64) {
    const HANDLE file = Make("w64", "pcm_u8");
    int64_t remaining = 0;
    int count = 0;
    ASSERT_EQ(Wave64File::EnterForm(file, remaining), S_OK);
    EXPECT_EQ(W64CountChunks(file, count, &remaining), S_OK);
    // The format and the sound. Neither belongs to a kind of metadata, so all kinds can be added
    // and removed below without loss.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(remaining, 0);
    ExpectChunksComeAndGo(file, WriteMetadataWave64, RemoveWave64ChunksOfKinds, ~0u);
}

TEST_F(FfmpegFiles, Aiff) {
    HANDLE file = Make("aiff", "pcm_s8");
    WAVEFORMATEX format = {};
    uint32_t frames = 0;
    int64_t position = 0;
    ASSERT_EQ(AiffReadFormat(file, &format, &frames, &position), S_OK);
    // AIFF stores 8-bit samples signed, unlike WAV, so the format needs a tag of its own.
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM_SIGNED);
    EXPECT_EQ(format.nSamplesPerSec, 384000u);
    EXPECT_EQ(frames, 1001u);
    // The sound comes last in the file: 1001 bytes and one of padding.
    EXPECT_EQ(position, Contents().size() - 1002);
    ExpectChunksComeAndGo(file, WriteMetadataRiff, RemoveChunksOfKinds, kKindAiffSampler);
    // ffmpeg keeps the title in this chunk, so only the rate is printed once it is gone.
    ASSERT_EQ(AiffRemoveChunk(file, AiffId("NAME"), nullptr), S_OK);
    EXPECT_EQ(Probe(), "384000\n");

    file = Make("aiff", "pcm_mulaw");
    // Compressed sound is refused. The frame count and position may be null when they aren't
    // wanted.
    EXPECT_EQ(AiffReadFormat(file, &format, nullptr, nullptr), E_FILE_CORRUPT);
}

}  // namespace
