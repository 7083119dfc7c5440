#include "plugin/mpeg/file_scan.h"

#include "plugin/mpeg/frame_walker.h"

#include <cmath>
#include <optional>

namespace {

constexpr int kId3v1Bytes = 128;
constexpr size_t kId3v2HeaderBytes = 10;
constexpr uint8_t kId3v24FooterFlag = 0x10;

constexpr int kApeFooterBytes = 32;
constexpr uint32_t kApeHasHeaderFlag = 0x80000000;
constexpr int kLyrics3v2EndBytes = 15;  // Six digits of size, then "LYRICS200".
constexpr int kLyrics3v1EndBytes = 9;
constexpr int kLyrics3v1MaxBytes = 5100 + 11;
constexpr int kMaxTrailingTags = 8;
// Enough for the walk to fall into step with the frames before the last one.
constexpr int64_t kTailBytes = 4 * kMaxFrameBytes;
// Four valid headers in a row, each where the frame before ends, come by chance once in about 10^15
// positions of random bytes.
constexpr int kAudioRunFrames = 4;
// Looks spread evenly over the audio for a piece of another format. Each is one small read, and together
// they find any piece longer than a hundredth of the file.
constexpr int kFormatLooks = 100;
// A look passes over up to a frame's length to the next run of frames, which must fit in what it reads.
constexpr int64_t kLookBytes = (kAudioRunFrames + 1) * kMaxFrameBytes;

// Where the tag that ends at `end` begins, or `end` when there is none.
int64_t StartOfApeTag(HANDLE file, int64_t end) {
    uint8_t footer[kApeFooterBytes];
    if (end < kApeFooterBytes || !ReadExactlyAt(file, end - kApeFooterBytes, footer) ||
        !HasTextAt(footer, 0, "APETAGEX"))
        return end;
    const uint32_t size = LoadLe<uint32_t>(&footer[12]);
    const int64_t start = end - size - (LoadLe<uint32_t>(&footer[20]) & kApeHasHeaderFlag ? kApeFooterBytes : 0);
    uint8_t mark[8];
    if (size < kApeFooterBytes || start < 0 || !ReadExactlyAt(file, start, mark)) return end;
    return start == end - size || HasTextAt(mark, 0, "APETAGEX") ? start : end;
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
    const size_t found = text.rfind("LYRICSBEGIN");
    return found != std::string_view::npos ? blockStart + found : end;
}

bool FindHeader(ByteSpan bytes, size_t positions, MpegFrameHeader& header, size_t& offset) {
    for (offset = 0; offset < std::min(positions, bytes.size()); ++offset) {
        if (ParseFrameHeader(bytes.subspan(offset), header)) return true;
    }
    return false;
}

// The reader's walks start at the first audio frame, whose layer, rate and channels the stream keeps: the
// decoder ends at a frame of another. A header frame written before the audio may have other channels.
constexpr uint32_t kScanAsPlayed = 0x100;

bool IsPlayedOn(const MpegFrameHeader& first, const MpegFrameHeader& header) {
    return header.layer == first.layer && FrameSampleRate(header) == FrameSampleRate(first) &&
           FrameChannelCount(header) == FrameChannelCount(first);
}

struct WalkTotals {
    FileFrame first;
    int64_t samples = 0;
    int64_t bytes = 0;
    bool bitrateChanged = false;
    bool formatChanged = false;  // The walk ended where the decoder does, at a frame of another format.
};

// Goes past `sampleLimit` only once the bit rate has changed. It counts the frames that the decoder will
// find, since samples beyond a file's length are out of a host's reach.
WalkTotals WalkFrames(HANDLE file, int64_t start, int64_t end, uint32_t flags, int64_t sampleLimit) {
    WalkTotals totals;
    totals.first.offset = start;
    if (FAILED(ReadNextFrameHeader(file, totals.first.header, true, totals.first.offset))) return totals;
    FileWindow window(file, end);
    FrameWalker walker(window, totals.first.offset, FrameSync(totals.first.header));
    FileFrame frame;
    // The decoder leaves out a last frame that the file cuts short.
    while ((totals.samples < sampleLimit || totals.bitrateChanged) &&
           walker.Next(frame, flags & SCAN_RESYNC ? kAnyJunk : 0) && frame.End() <= end) {
        if ((flags & kScanAsPlayed) && !IsPlayedOn(totals.first.header, frame.header)) {
            totals.formatChanged = true;
            break;
        }
        totals.bitrateChanged |= FrameBitrate(frame.header) != FrameBitrate(totals.first.header);
        totals.samples += frame.header.samples;
        totals.bytes += frame.header.length;
    }
    return totals;
}

enum class RunEnd { kFrames, kBroken, kAtEnd, kCutByEnd };

struct FrameRun {
    int frames = 1;
    RunEnd end = RunEnd::kFrames;
};

// Up to kAudioRunFrames frames from `frame` on. A download may break off inside the next header, too.
FrameRun FollowRun(FileWindow& window, FileFrame frame, int64_t end) {
    FrameRun run;
    for (; run.frames < kAudioRunFrames; ++run.frames) {
        if (frame.End() + kFrameHeaderBytes > end) {
            run.end = frame.End() == end ? RunEnd::kAtEnd : RunEnd::kCutByEnd;
            return run;
        }
        MpegFrameHeader next;
        if (!ParseFrameHeader(window.At(frame.End(), kFrameHeaderBytes), next)) {
            run.end = RunEnd::kBroken;
            return run;
        }
        frame = {next, frame.End()};
    }
    return run;
}

// Two frames that end exactly where the audio does are as unlikely to be chance as a longer run.
bool IsRunOfAudio(const FrameRun& run, bool onlyZerosBefore) {
    switch (run.end) {
    case RunEnd::kFrames:
        return true;
    case RunEnd::kAtEnd:
        return run.frames >= 2 || onlyZerosBefore;
    case RunEnd::kCutByEnd:
        return onlyZerosBefore;
    case RunEnd::kBroken:
        return false;
    }
    return false;
}

// The first frame from `from` on, and before `until`, that begins a run of audio. With `zerosVouch`, a
// shorter run will do while nothing but zero bytes came before it.
std::optional<FileFrame> FindRunOfAudio(FileWindow& window, int64_t from, int64_t until, int64_t end,
                                        bool zerosVouch) {
    bool onlyZerosBefore = zerosVouch;
    for (FileFrame frame{{}, from}; frame.offset < until; ++frame.offset) {
        const ByteSpan bytes = window.At(frame.offset, kFrameHeaderBytes);
        if (bytes.size() < kFrameHeaderBytes) break;
        if (ParseFrameHeader(bytes, frame.header) && IsRunOfAudio(FollowRun(window, frame, end), onlyZerosBefore))
            return frame;
        onlyZerosBefore &= bytes[0] == 0;
    }
    return std::nullopt;
}

}  // namespace

HRESULT ReadNextFrameHeader(HANDLE file, MpegFrameHeader& header, bool resync, int64_t& offset) {
    uint8_t buffer[kResyncPositions + kFrameHeaderBytes - 1];
    size_t size = 0;
    size_t skipped = 0;
    if (!SeekTo(file, offset) || !ReadUpTo(file, {buffer, resync ? sizeof buffer : kFrameHeaderBytes}, size) ||
        !FindHeader({buffer, size}, kResyncPositions, header, skipped))
        return E_FILE_READ;
    offset += skipped;
    return SeekTo(file, offset + kFrameHeaderBytes) ? S_OK : E_FILE_READ;
}

HRESULT FindFrameHeaderInBuffer(ByteSpan bytes, MpegFrameHeader& header, bool resync, size_t* offset) {
    const size_t positions = std::min<size_t>(bytes.size() / kFrameHeaderBytes, resync ? kResyncPositions : 1);
    size_t found = 0;
    if (!FindHeader(bytes, positions, header, found)) return E_FILE_READ;
    if (offset) *offset = found;
    return S_OK;
}

uint32_t Id3v2TagLength(ByteSpan bytes) {
    if (bytes.size() < kId3v2HeaderBytes || !HasTextAt(bytes, 0, "ID3")) return 0;
    const uint32_t size = bytes[6] << 21 | bytes[7] << 14 | bytes[8] << 7 | bytes[9];
    const bool hasFooter = bytes[3] == 4 && (bytes[5] & kId3v24FooterFlag);
    return size + kId3v2HeaderBytes * (hasFooter ? 2 : 1);
}

int64_t SkipId3v2Tags(HANDLE file, int64_t offset, int64_t end) {
    uint8_t header[kId3v2HeaderBytes];
    while (ReadExactlyAt(file, offset, header)) {
        const uint32_t length = Id3v2TagLength(header);
        if (length == 0 || offset + length >= end) break;
        offset += length;
    }
    return offset;
}

int64_t FindAudioEnd(HANDLE file, int64_t start, int64_t end) {
    for (int tags = 0; tags < kMaxTrailingTags; ++tags) {
        int64_t before = std::min(StartOfApeTag(file, end), StartOfLyrics3Tag(file, end));
        uint8_t mark[3];
        if (before == end && end >= kId3v1Bytes && ReadExactlyAt(file, end - kId3v1Bytes, mark) &&
            HasTextAt(mark, 0, "TAG"))
            before = end - kId3v1Bytes;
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
        if (length - kId3v2HeaderBytes < audioEnd) {
            if (audioStart) *audioStart = length;
            found = true;
        }
    }
    SeekTo(file, 0);
    if (tagFlags) *tagFlags = flags;
    return found;
}

std::optional<FileFrame> FindFirstAudioFrame(HANDLE file, int64_t start, int64_t end) {
    FileWindow window(file, end);
    return FindRunOfAudio(window, start, end, end, true);
}

std::optional<FileFrame> FindLastFrame(HANDLE file, int64_t start, int64_t end) {
    FileWindow window(file, end);
    FrameWalker walker(window, std::max(start, end - kTailBytes), {});
    std::optional<FileFrame> last;
    for (FileFrame frame; walker.Next(frame, kResyncPositions) && frame.End() <= end;) last = frame;
    return last;
}

FrameCount CountFrames(HANDLE file, int64_t start, int64_t end, uint32_t flags) {
    const WalkTotals totals = WalkFrames(file, start, end, flags | kScanAsPlayed, INT64_MAX);
    return {totals.samples, totals.bytes, totals.bitrateChanged};
}

// Up to where the decoder is fed.
int64_t CountSamplesExact(HANDLE file, int64_t start, uint32_t flags, bool* bitrateChanged) {
    int64_t end = GetFileSize64(file);
    DetectTags(file, end, nullptr, nullptr);
    const FrameCount count = CountFrames(file, start, FindAudioEnd(file, start, end), flags);
    if (bitrateChanged) *bitrateChanged = count.bitrateChanged;
    return count.samples;
}

// Where the walk met no change, the size tells the length, provided that the file ends in frames like the
// first: joined files of another rate or channels, or junk at the end, are only measured by a walk. Opening
// stays as quick for a long file as for a short one wherever the format holds.
int64_t EstimateSampleCountWithBytes(HANDLE file, int64_t start, int64_t end, uint32_t flags, bool* bitrateChanged,
                                     int64_t* bytes) {
    WalkTotals totals = WalkFrames(file, start, end, flags, kEstimateSamples);
    if (!totals.bitrateChanged && !totals.formatChanged && totals.samples > 0) {
        const std::optional<FileFrame> last = FindLastFrame(file, start, end);
        if (last && IsPlayedOn(totals.first.header, last->header)) {
            totals.bytes = last->End() - start;
            totals.samples = ExtrapolateSampleCount(totals.bytes, totals.first.header);
        } else {
            totals = WalkFrames(file, start, end, flags | kScanAsPlayed, INT64_MAX);
        }
    }
    if (bitrateChanged) *bitrateChanged = totals.bitrateChanged;
    if (bytes) *bytes = totals.bytes;
    return totals.samples;
}

int64_t EstimateSampleCount(HANDLE file, int64_t start, int64_t end, uint32_t flags, bool* bitrateChanged) {
    return EstimateSampleCountWithBytes(file, start, end, flags | kScanAsPlayed, bitrateChanged, nullptr);
}

bool EndsInCutFrame(HANDLE file, const std::optional<FileFrame>& last, int64_t end) {
    if (!last || last->End() >= end) return false;
    uint8_t bytes[kFrameHeaderBytes];
    MpegFrameHeader header;
    return ReadExactlyAt(file, last->End(), bytes) && ParseFrameHeader(bytes, header) &&
           HaveSameFormat(header, last->header) && last->End() + header.length > end;
}

bool EndsInFormatOf(const FileFrame& first, const std::optional<FileFrame>& last) {
    return !last || IsPlayedOn(first.header, last->header);
}

// A look that lands in a tag or in junk finds no run, and tells nothing.
bool HoldsFormatOf(HANDLE file, const FileFrame& first, int64_t end) {
    const int64_t span = end - first.End();
    for (int look = 1; look < kFormatLooks; ++look) {
        const int64_t offset = first.End() + span * look / kFormatLooks;
        FileWindow window(file, std::min(end, offset + kLookBytes));
        const std::optional<FileFrame> frame = FindRunOfAudio(window, offset, offset + kMaxFrameBytes, end, false);
        if (frame && !IsPlayedOn(first.header, frame->header)) return false;
    }
    return true;
}

std::optional<int64_t> CbrFrameNumber(const FileFrame& first, const FileFrame& frame) {
    if (FrameBitrate(frame.header) != FrameBitrate(first.header)) return std::nullopt;
    const double frameBytes = first.header.samples / 8.0 * FrameBitrate(first.header) / FrameSampleRate(first.header);
    const auto distance = static_cast<double>(frame.offset - first.offset);
    const int64_t number = std::llround(distance / frameBytes);
    if (std::abs(distance - number * frameBytes) > kPaddingSlackBytes) return std::nullopt;
    return number;
}

// In whole frames, and in whole numbers: the padding bits let a constant bit rate's frames fall behind
// their nominal size by up to a byte, and files joined end to end by a byte each.
int64_t ExtrapolateSampleCount(int64_t bytes, const MpegFrameHeader& header) {
    const int64_t frameBytesTimesRate = int64_t{FrameBitrate(header) / 8} * header.samples;
    const int64_t sampleRate = FrameSampleRate(header);
    if (bytes <= 0 || frameBytesTimesRate <= 0 || sampleRate <= 0) return 0;
    return (bytes * sampleRate + frameBytesTimesRate / 2) / frameBytesTimesRate * header.samples;
}
