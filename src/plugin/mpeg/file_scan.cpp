/*
 * Finds tags by their marks and sizes at either end of a file, and frames by parsing headers
 * forward. DetectTags and then FindAudioEnd narrow the range that holds audio; CountFrames and
 * FindLastFrame walk the frames inside such a range. The file's position is shared state, so the
 * helpers state or seek to their own offset before they read.
 */
#include "plugin/mpeg/file_scan.h"

#include "plugin/mpeg/frame_walker.h"

#include <cmath>
#include <optional>

namespace {

constexpr int kId3v1Bytes = 128;

constexpr int kApeFooterBytes = 32;
constexpr uint32_t kApeHasHeaderFlag = 0x80000000;
constexpr int kLyrics3v2EndBytes = 15;  // Six digits of size, then "LYRICS200".
constexpr int kLyrics3v1EndBytes = 9;
constexpr int kLyrics3v1MaxBytes = 5100 + 11;
constexpr int kMaxTrailingTags = 8;
// Enough for the walk to fall into step with the frames before the last one.
constexpr int64_t kTailBytes = 4 * kMaxFrameBytes;
// Where the tag that ends at `end` begins, or `end` when there is none.
int64_t StartOfApeTag(HANDLE file, int64_t end) {
    uint8_t footer[kApeFooterBytes];
    if (end < kApeFooterBytes || !ReadExactlyAt(file, end - kApeFooterBytes, footer) ||
        !HasTextAt(footer, 0, "APETAGEX"))
        return end;
    const uint32_t size = LoadLe<uint32_t>(&footer[12]);
    // The size covers the items and the footer but not the header, which the flag adds: with `end`
    // 5000 and size 1000, the tag begins at 3968 with a header and at 4000 without.
    const int64_t start = end - size - (LoadLe<uint32_t>(&footer[20]) & kApeHasHeaderFlag ? kApeFooterBytes : 0);
    uint8_t mark[8];
    if (size < kApeFooterBytes || start < 0 || !ReadExactlyAt(file, start, mark)) return end;
    return start == end - size || HasTextAt(mark, 0, "APETAGEX") ? start : end;
}

// An appended ID3v2 tag ends in a footer that gives its size.
int64_t StartOfAppendedId3v2Tag(HANDLE file, int64_t end) {
    uint8_t footer[kId3v2HeaderBytes];
    if (end < int64_t{kId3v2HeaderBytes} || !ReadExactlyAt(file, end - kId3v2HeaderBytes, footer) ||
        !HasTextAt(footer, 0, "3DI"))
        return end;
    // The footer's letters are the header's reversed; turning them round lets the header's parser
    // read the size.
    footer[0] = 'I', footer[1] = 'D', footer[2] = '3';
    const int64_t start = end - Id3v2TagLength(footer);
    return Id3v2TagLength(footer) != 0 && start >= 0 ? start : end;
}

int64_t StartOfLyrics3Tag(HANDLE file, int64_t end) {
    uint8_t tail[kLyrics3v2EndBytes];
    if (end < kLyrics3v2EndBytes || !ReadExactlyAt(file, end - kLyrics3v2EndBytes, tail)) return end;
    if (HasTextAt(tail, 6, "LYRICS200")) {
        int64_t size = 0;
        for (const uint8_t digit : std::span(tail).first(6)) {
            if (digit < '0' || digit > '9') return end;
            size = size * 10 + digit - '0';
        }
        // The size counts from LYRICSBEGIN up to the digits: with `end` 10,000 and digits 000200,
        // the tag begins at 10,000 - 15 - 200 = 9785.
        const int64_t start = end - kLyrics3v2EndBytes - size;
        uint8_t mark[11];
        return start >= 0 && ReadExactlyAt(file, start, mark) && HasTextAt(mark, 0, "LYRICSBEGIN") ? start : end;
    }
    if (!HasTextAt(tail, kLyrics3v2EndBytes - kLyrics3v1EndBytes, "LYRICSEND")) return end;
    // The older form gives no size, only a limit.
    uint8_t block[kLyrics3v1MaxBytes];
    const int64_t blockStart = std::max<int64_t>(end - kLyrics3v1EndBytes - kLyrics3v1MaxBytes, 0);
    size_t size = 0;
    if (!SeekTo(file, blockStart) || !ReadUpTo(file, {block, size_t(end - kLyrics3v1EndBytes - blockStart)}, size))
        return end;
    const std::string_view text(reinterpret_cast<const char*>(block), size);
    // The last mark is the one nearest to this tag's end, so a chance match further back isn't
    // taken.
    const size_t found = text.rfind("LYRICSBEGIN");
    return found != std::string_view::npos ? blockStart + found : end;
}

bool FindHeader(ByteSpan bytes, size_t positions, MpegFrameHeader& header, size_t& offset) {
    for (offset = 0; offset < std::min(positions, bytes.size()); ++offset) {
        if (ParseFrameHeader(bytes.subspan(offset), header)) return true;
    }
    return false;
}

}  // namespace

HRESULT ReadNextFrameHeader(HANDLE file, MpegFrameHeader& header, bool resync, int64_t& offset) {
    // The three extra bytes give the last of the 2048 positions a whole four-byte header.
    uint8_t buffer[kResyncPositions + kFrameHeaderBytes - 1];
    size_t size = 0;
    size_t skipped = 0;
    if (!SeekTo(file, offset) || !ReadUpTo(file, {buffer, resync ? sizeof buffer : kFrameHeaderBytes}, size) ||
        !FindHeader({buffer, size}, kResyncPositions, header, skipped))
        return E_FILE_READ;
    // Moves only once a header is found, so a failed search leaves the caller's offset as it was.
    offset += skipped;
    return SeekTo(file, offset + kFrameHeaderBytes) ? S_OK : E_FILE_READ;
}

HRESULT FindFrameHeaderInBuffer(ByteSpan bytes, MpegFrameHeader& header, bool resync, size_t* offset) {
    // A quarter of the size leaves every position a whole header to read: 4096 bytes give 1024
    // positions, and fewer than four bytes give none, which fails.
    const size_t positions = std::min<size_t>(bytes.size() / kFrameHeaderBytes, resync ? kResyncPositions : 1);
    size_t found = 0;
    if (!FindHeader(bytes, positions, header, found)) return E_FILE_READ;
    if (offset) *offset = found;
    return S_OK;
}

int64_t FindAudioEnd(HANDLE file, int64_t start, int64_t end) {
    for (int tags = 0; tags < kMaxTrailingTags; ++tags) {
        // Each helper returns `end` when it finds nothing, so the minimum is the start of a tag
        // that ends here, if there is one.
        int64_t before =
            std::min({StartOfApeTag(file, end), StartOfLyrics3Tag(file, end), StartOfAppendedId3v2Tag(file, end)});
        uint8_t mark[3];
        if (before == end && end >= kId3v1Bytes && ReadExactlyAt(file, end - kId3v1Bytes, mark) &&
            HasTextAt(mark, 0, "TAG"))
            before = end - kId3v1Bytes;
        // A tag that would begin before `start` is refused, so no round moves the end below it.
        if (before == end || before < start) break;
        end = before;
    }
    return end;
}

bool DetectTags(HANDLE file, int64_t& audioEnd, int64_t* audioStart, uint32_t* tagFlags) {
    uint32_t flags = 0;
    bool found = false;
    uint8_t mark[3];
    if (audioEnd >= kId3v1Bytes && ReadExactlyAt(file, audioEnd - kId3v1Bytes, mark) && HasTextAt(mark, 0, "TAG")) {
        flags |= FILE_TAG_ID3V1;
        audioEnd -= kId3v1Bytes;
        found = true;
    }
    uint8_t header[kId3v2HeaderBytes];
    if (const uint32_t length = ReadExactlyAt(file, 0, header) ? Id3v2TagLength(header) : 0) {
        flags |= FILE_TAG_ID3V2;
        // A tag too long for the file is still flagged but moves nothing: with audio ending at
        // 5000, a length of 6000 leaves `audioStart` alone.
        if (length - kId3v2HeaderBytes < audioEnd) {
            if (audioStart) *audioStart = length;
            found = true;
        }
    }
    SeekTo(file, 0);
    if (tagFlags) *tagFlags = flags;
    return found;
}

std::optional<FileFrame> FindLastFrame(HANDLE file, int64_t start, int64_t end) {
    FileWindow window(file, end);
    // The walk may begin in the middle of a frame, so it gets no header to go by and has to search
    // for its first.
    FrameWalker walker(window, std::max(start, end - kTailBytes), {});
    std::optional<FileFrame> last;
    // A frame that runs past `end` stops the loop before it is stored, so `last` stays the whole
    // frame before it.
    for (FileFrame frame; walker.Next(frame, kResyncPositions) && frame.End() <= end;) last = frame;
    return last;
}

// The walk starts at the first audio frame, whose layer, rate and channels the stream keeps: the decoder
// ends where a run of frames of another begins, and passes over fewer, as over other damage. The walk
// counts the frames that the decoder will find, since samples beyond a file's length are out of a host's
// reach, and leaves out a last frame that the file cuts short, as the decoder does.
FrameCount CountFrames(HANDLE file, int64_t start, int64_t end, uint32_t flags) {
    FrameCount count;
    FileFrame first{{}, start};
    if (FAILED(ReadNextFrameHeader(file, first.header, true, first.offset))) return count;
    FileWindow window(file, end);
    FrameWalker walker(window, first.offset, FrameSync(first.header));
    for (FileFrame frame; walker.Next(frame, flags & SCAN_RESYNC ? kAnyJunk : 0) && frame.End() <= end;) {
        // Checked before the sums, so that a frame of another format adds nothing to them.
        if (!HaveSameFormat(first.header, frame.header)) break;
        count.bitrateChanged |= FrameBitrate(frame.header) != FrameBitrate(first.header);
        count.samples += frame.header.samples;
        count.bytes += frame.header.length;
    }
    return count;
}

std::optional<int64_t> CbrFrameNumber(const FileFrame& first, const FileFrame& frame) {
    if (FrameBitrate(frame.header) != FrameBitrate(first.header)) return std::nullopt;
    // The average length with its fraction: 1152 samples at 128,000 bit/s and 44,100 Hz make
    // 417.96 bytes. Counting with a whole 417 would be 959 bytes out after 1000 frames.
    const double frameBytes = first.header.samples / 8.0 * FrameBitrate(first.header) / FrameSampleRate(first.header);
    const auto distance = static_cast<double>(frame.offset - first.offset);
    const int64_t number = std::llround(distance / frameBytes);
    // At 417.96 bytes a frame, a distance of 4180 is frame 10, 0.4 bytes off; 4185 also rounds to
    // 10 but is 5.4 bytes off, and gives nothing.
    if (std::abs(distance - number * frameBytes) > kPaddingSlackBytes) return std::nullopt;
    return number;
}
