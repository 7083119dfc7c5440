/*
 * Builds well-formed metadata, ID3v2 frames and a short MP3 in memory. RichMetadata takes its
 * records from RichRecords, which embeds SmallBitmap, and ForeignFrames sends two of its frames
 * through CompressedFrame. Counts and sizes are written by hand beside the data they describe, so
 * a change to one needs the same change to the other, or a reader goes astray before any damage is
 * done.
 */
#include "tests/hostile/samples.h"

#include "tests/support/reading.h"
#include "tests/tags/chunk_fixtures.h"

#include <zlib.h>

namespace test {
namespace {

// These are bits of the second flag byte in an ID3v2.3 frame header; version 2.4 places them
// elsewhere.
constexpr uint8_t kCompressed = 0x80;
constexpr uint8_t kEncrypted = 0x40;
constexpr uint8_t kGrouped = 0x20;

Bytes Utf16(const std::wstring& text) { return WideText(L"\uFEFF" + text); }

Bytes SmallBitmap() {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = header.biHeight = 2;
    header.biPlanes = header.biBitCount = 1;
    // Two palette colours, then the rows, each padded to 32 bits and stored from the bottom up:
    // 0x40 sets the right pixel of the lower row, 0x80 the left one of the upper.
    return Raw(header) + Words({0, 0xFFFFFF}) + Words({0x40, 0x80});
}

std::map<uint32_t, std::vector<Bytes>> RichRecords() {
    // Cut to 32 bits this would become 705,032,704.
    constexpr int64_t kBeyond32Bits = 5'000'000'000;
    const Bytes bitmap = SmallBitmap();
    // The playlist's cue ids 7 and 8 are those of the two markers. loopCount and dataBytes match
    // the two loops and three bytes behind them, and the 4 after CF_TEXT is abc with its final
    // zero.
    return {
        {kKindSummary, {TextBody(FourCC("INAM"), L"\u65E5\u672C"), TextBody(FourCC("IART"), L"Artist")}},
        {kKindMarkers, {MarkerBody(7, 100, -1, L"Intro"), MarkerBody(8, kBeyond32Bits, 500, L"Far")}},
        {kKindCart, {NoiseBytes(30)}},
        {kKindPlaylist, {Raw(PlaylistRecord{.cueId = 7, .length = kBeyond32Bits}), Raw(PlaylistRecord{.cueId = 8})}},
        {kKindTriggers, {NoiseBytes(24), Bytes(24)}},
        {kKindDisplay, {Words({2, CF_TEXT, 4}) + AnsiText("abc") + Words({CF_DIB, bitmap.size()}) + bitmap}},
        {kKindSampler,
         {Raw(SamplerHeader{.loopCount = 2, .dataBytes = 3}) + Raw(SamplerLoop{1, 2, 30, 40}) +
          Raw(SamplerLoop{7, 1, 90, 10}) + NoiseBytes(3)}},
        {kKindRawChunks, {Chunk("bext", {1, 2}), List("exif", Chunk("ever", {1}))}},
        {kKindStretchInfo2, {NoiseBytes(20)}},
        {kKindBeatMarkers, {NoiseBytes(52)}},
        {kKindDetectedBeats, {NoiseBytes(12), Bytes(12)}},
    };
}

}  // namespace

const Bytes& ShortAudio() {
    static const Bytes audio = MakeMp3({.sampleRate = 22050, .channels = 1, .kilobits = 16, .seconds = 0.05});
    return audio;
}

host::Metadata RichMetadata() {
    // The 2 in libraryInfo is the number of libraryItems, and the first item's 3 and 4 add up to
    // the seven bytes behind it.
    return {
        .texts = {{FourCC("INAM"), L"Title"},
                  {FourCC("ICRD"), L"1999"},
                  {FourCC("IGNR"), L"Rock"},
                  {FourCC("ICMT"), L"Comment"},
                  {FourCC("TRCK"), L"7/12"},
                  {FourCC("IENG"), L"Ann"},
                  {FourCC("TBPM"), L"120"}},
        .markers = {{5'000'000, L"Intro"}, {10'000'000, L"Verse", true, 20'000'000}, {int64_t{1} << 50, L"Far"}},
        .loopInfo = NoiseBytes(24),
        .stretchInfo = NoiseBytes(28),
        .stretchList = {NoiseBytes(32)},
        .records = RichRecords(),
        .libraryInfo = Raw(MediaLibraryInfo{kMetadataVersion, 0, 2}),
        .libraryItems = {Raw(MediaLibraryItem{.firstBytes = 3, .secondBytes = 4}) + NoiseBytes(7),
                         Raw(MediaLibraryItem{})},
        .project = {WideText(L"C:\\a"), WideText(L"go"), NoiseBytes(16), WideText(L"Name"), NoiseBytes(3),
                    NoiseBytes(4), NoiseBytes(5), WideText(L"App"), WideText(L"Frame")},
    };
}

Bytes CompressedFrame(std::string_view id, const Bytes& body) {
    // compressBound allows for the worst case, and compress then sets size to what it wrote, so
    // the resize drops the unused rest. The size before deflating goes ahead of the data, as
    // ID3v2.3 asks.
    uLongf size = compressBound(body.size());
    Bytes deflated(size);
    compress(deflated.data(), &size, body.data(), body.size());
    deflated.resize(size);
    return Id3FrameBytes(id, BigEndian32(body.size()) + deflated, kCompressed);
}

Bytes ForeignFrames() {
    // The first byte of a text body names its encoding; 2 is big-endian UTF-16 without a byte
    // order mark. Braces make one byte of that value, whereas Bytes(3) makes three zeros.
    const Bytes ansi = {0}, utf16 = {1}, bigEndian = {2}, utf8 = {3};
    // A group byte or an encryption method byte comes ahead of the body it belongs to. APIC holds
    // FF FB, which also starts an MPEG-1 Layer III header, so a search for audio that doesn't skip
    // the tag would stop there.
    return Id3FrameBytes("TIT2", utf16 + Utf16(L"\u4E00 title")) + Id3TextBytes("TCON", "(17)Rock") +
           Id3TextBytes("TLEN", "1500") + Id3TextBytes("TOPE", "Original") +
           Id3FrameBytes("TALB", bigEndian + Bytes{0, 'A', 0x4E, 0}) +
           Id3FrameBytes("TCOP", utf8 + ToBytes("\xC2\xA9 Ours")) +
           Id3FrameBytes("TRCK", Bytes{9} + ansi + ToBytes("3/9"), kGrouped) +
           Id3FrameBytes("TPE1", Bytes{1} + NoiseBytes(9), kEncrypted) +
           CompressedFrame("COMM", ansi + ToBytes("eng") + AnsiText("") + Bytes(300, 'c')) +
           Id3FrameBytes("COMM", utf16 + ToBytes("eng") + Utf16(L"More") + Utf16(L"text")) +
           Id3FrameBytes("TXXX", utf16 + Utf16(L"Engineer") + Utf16(L"\u4E01")) +
           Id3FrameBytes("TXXX", ansi + AnsiText("Rating") + ToBytes("4")) +
           Id3FrameBytes("WOAR", ToBytes("http://example.com/")) + Id3FrameBytes("APIC", {0, 0xFF, 0xFB, 0xFF, 0}) +
           Id3FrameBytes("GEOB", utf16 + AnsiText("a/b") + Utf16(L"\u4E02") + Utf16(L"MwZoltChunk") + NoiseBytes(24)) +
           CompressedFrame("GEOB", Bytes(3) + AnsiText("MwMarkers") + Raw(ListStreamHeader{.count = 1}) +
                                       Raw(MarkerItem{.nameBytes = 4}) + WideText(L"A"));
}

}  // namespace test
