#include "plugin/mpeg/audio_extent.h"

#include "plugin/mpeg/file_scan.h"

namespace {

// Looks spread evenly over the audio for a piece of another format, or for bytes that aren't frames.
// Each is one small read, and together they find any such piece longer than a hundredth of the file.
constexpr int kFormatLooks = 100;
// A look passes over up to a frame's length to the next run of frames, which must fit in what it reads.
constexpr int64_t kLookBytes = (kAudioRunFrames + 1) * kMaxFrameBytes;

enum class RunEnd { kFrames, kBroken, kAtEnd, kCutByEnd };

struct FrameRun {
    int frames = 1;
    RunEnd end = RunEnd::kFrames;
};

// Up to kAudioRunFrames frames of one format from `frame` on. A header frame may have other channels
// than the audio after it, and then the second frame sets the format. A download may break off inside
// the next header, too.
FrameRun FollowRun(FileWindow& window, FileFrame frame, int64_t end) {
    FrameRun run;
    const bool isHeaderFrame = IsVbrHeaderFrame(window.At(frame.offset, kMaxFrameBytes));
    MpegFrameHeader format = frame.header;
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
        if (run.frames == 1 && isHeaderFrame) format = next;
        if (!HaveSameFormat(format, next)) {
            run.end = RunEnd::kBroken;
            return run;
        }
        frame = {next, frame.End()};
    }
    return run;
}

// Two frames that end exactly where the audio does are as unlikely to be chance as a longer run.
bool IsRunOfAudio(const FrameRun& run, bool onlyZerosBefore, bool endsAudio) {
    if (!endsAudio) return run.end == RunEnd::kFrames;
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

// The first frame from `from` on, and before `until`, that begins a run of audio, passing over the tags
// on the way as the decoder does. With `zerosVouch`, a shorter run will do while nothing but zero bytes
// came before it. Bytes that can begin neither a header nor a tag are passed over a buffer at a time.
std::optional<FileFrame> FindRunOfAudio(FileWindow& window, int64_t from, int64_t until, int64_t end, bool zerosVouch,
                                        bool endsAudio = true) {
    bool onlyZerosBefore = zerosVouch;
    for (int64_t offset = from; offset < until;) {
        const ByteSpan bytes = window.At(offset, kId3v2HeaderBytes);
        if (bytes.size() < kFrameHeaderBytes) break;
        if (bytes[0] == 0xFF) {
            FileFrame frame{{}, offset};
            if (ParseFrameHeader(bytes, frame.header) &&
                IsRunOfAudio(FollowRun(window, frame, end), onlyZerosBefore, endsAudio))
                return frame;
            onlyZerosBefore = false;
            ++offset;
            continue;
        }
        if (const uint32_t tag = Id3v2TagLength(bytes); tag != 0 && offset + tag < end) {
            offset += tag;
            continue;
        }
        const auto rest = bytes.first(static_cast<size_t>(std::min<int64_t>(bytes.size(), until - offset)));
        const auto next = std::find_if(rest.begin() + 1, rest.end(), [](uint8_t b) { return b == 0xFF || b == 'I'; });
        onlyZerosBefore &= std::all_of(rest.begin(), next, [](uint8_t b) { return b == 0; });
        offset += next - rest.begin();
    }
    return std::nullopt;
}

// A look that finds no run has landed in bytes that aren't frames: zeros that a download never filled,
// junk, or a tag between the frames. The looks end a frame's length before the last frame, so that the
// last one still has frames to find.
bool HoldsFormatOf(HANDLE file, const FileFrame& first, const FileFrame& last, int64_t end) {
    const int64_t span = std::max<int64_t>(last.offset - kMaxFrameBytes - first.End(), 0);
    for (int look = 1; look <= kFormatLooks; ++look) {
        const int64_t offset = first.End() + span * look / kFormatLooks;
        FileWindow window(file, std::min(end, offset + kLookBytes));
        const std::optional<FileFrame> frame = FindRunOfAudio(window, offset, offset + kMaxFrameBytes, end, false);
        if (!frame || !HaveSameFormat(first.header, frame->header)) return false;
    }
    return true;
}

// Whether `frames` Layer III frames of this format could fill `bytes`, give or take a header frame.
bool CouldHold(const MpegFrameHeader& first, int64_t frames, int64_t bytes) {
    const int rate = FrameSampleRate(first);
    const MpegChannelMode mode = FrameChannelCount(first) == 1 ? MPEG_MODE_MONO : MPEG_MODE_STEREO;
    const int64_t shortest = MakeLayer3Header(rate, 1, mode).length;
    const int64_t longest = MakeLayer3Header(rate, 14, mode).length + 1;
    return frames * shortest <= bytes + kMaxFrameBytes && bytes <= frames * longest + 2 * kMaxFrameBytes;
}

}  // namespace

std::optional<int64_t> SkipTagsAndPadding(FileWindow& window, int64_t offset, int64_t maxPadding) {
    int64_t padding = 0;
    for (int tags = 0; tags <= kMaxLeadTags;) {
        const ByteSpan bytes = window.At(offset, kId3v2HeaderBytes);
        if (bytes.empty()) return std::nullopt;
        if (const uint32_t tag = Id3v2TagLength(bytes)) {
            offset += tag;
            ++tags;
            continue;
        }
        if (bytes[0] != 0) return offset;
        const auto zeros = std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }) - bytes.begin();
        offset += zeros;
        padding += zeros;
        if (padding > maxPadding) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<FileFrame> FindFirstAudioFrame(FileWindow& window, int64_t start, int64_t end, bool endsAudio) {
    return FindRunOfAudio(window, start, std::min(end, start + kMaxLeadBytes), end, true, endsAudio);
}

HRESULT LocateAudioFrom(FileWindow& window, int64_t start, AudioLayout& layout, bool endsAudio) {
    const std::optional<FileFrame> first = FindFirstAudioFrame(window, start, layout.dataEnd, endsAudio);
    if (!first) return E_FILE_READ;
    layout.firstFrame = *first;
    start = layout.headerFrame = first->offset;
    if (XingFrameInfo xing; ReadXingFrameAt(start, window.At(start, kMaxFrameBytes), &xing)) layout.xing = xing;
    if (VbriFrameBlock vbri; ReadVbriFrameAt(window.At(start, kMaxFrameBytes), &vbri, start)) layout.vbri = vbri;
    if (start == layout.headerFrame) return S_OK;
    const std::optional<FileFrame> audio = FindFirstAudioFrame(window, start, layout.dataEnd, endsAudio);
    if (!audio) return E_FILE_READ;
    layout.firstFrame = *audio;
    return S_OK;
}

// A tagger may leave a second tag or zero padding before the audio, and the header frame lies beyond it.
HRESULT LocateAudio(HANDLE file, int64_t fileSize, AudioLayout& layout) {
    layout = {};
    layout.dataEnd = fileSize;
    int64_t start = 0;
    DetectTags(file, layout.dataEnd, &start, &layout.tagFlags);
    layout.dataEnd = FindAudioEnd(file, start, layout.dataEnd);
    FileWindow window(file, layout.dataEnd);
    return LocateAudioFrom(window, start, layout);
}

std::optional<int64_t> HeaderFrameSamples(const AudioLayout& layout, int sampleRate) {
    if (HasXingFrameCount(layout)) return int64_t{XingAudioFrames(*layout.xing)} * Layer3SamplesPerFrame(sampleRate);
    if (layout.vbri) return VbriLength(*layout.vbri, sampleRate);
    return std::nullopt;
}

// A frame that counts one frame or none was left by a save that was broken off. The byte count is what
// shows whether a frame count is of these frames: without one, a cut or a join doesn't show. Where the
// file is larger than a byte count can say, the frame is of its first part at most.
HeaderFrameWorth JudgeHeaderFrame(const AudioLayout& layout, int64_t heldBytes) {
    const XingFrameInfo* const xing = HasXingFrameCount(layout) ? &*layout.xing : nullptr;
    int64_t frames = 0;
    std::optional<int64_t> declared;
    if (xing) {
        if (xing->frames <= 1 || xing->isMuxerCopy) return HeaderFrameWorth::kNone;
        frames = XingAudioFrames(*xing);
        if (xing->flags & XING_HAS_BYTES) declared = static_cast<uint32_t>(xing->bytes);
    } else if (layout.vbri) {
        if (layout.vbri->frames <= 1) return HeaderFrameWorth::kNone;
        frames = layout.vbri->frames - 1;
        // A copy: the packed field can't be bound to a reference.
        declared = int64_t{layout.vbri->bytes};
    } else {
        return HeaderFrameWorth::kNone;
    }
    const int64_t bytes = heldBytes >= 0 ? heldBytes : declared.value_or(-1);
    if (bytes >= 0 && !CouldHold(layout.firstFrame.header, frames, bytes)) return HeaderFrameWorth::kNone;
    if (declared && heldBytes >= 0 && ContradictsByteCount(*declared, heldBytes)) return HeaderFrameWorth::kNone;
    // A frame without an encoder's extension counts itself where it counts every byte, as ours does, and
    // not where a repair tool counted the bytes of the audio frames alone: the count tells which. A repair
    // tool's and a muxer's counts are their own, too.
    const bool countsItselfUnsure = xing && xing->countsItself && heldBytes >= 0 && declared != heldBytes;
    if (!declared || heldBytes < 0 || countsItselfUnsure || (xing && (xing->isRewritten || xing->isFromMuxer)))
        return HeaderFrameWorth::kUnchecked;
    return HeaderFrameWorth::kSound;
}

// ffmpeg and the repair tools count every frame of files joined end to end, those of another rate or
// channels too, which the decoder doesn't reach, and ffmpeg a last frame that a cut left short, which the
// decoder leaves out. A file that ends in a cut frame, or in zeros, doesn't end in whole frames.
bool HeaderFrameDescribesFile(HANDLE file, const AudioLayout& layout) {
    if (layout.dataEnd - layout.firstFrame.offset <= kAlwaysCountedBytes) return false;
    if (JudgeHeaderFrame(layout, layout.dataEnd - layout.headerFrame) != HeaderFrameWorth::kSound) return false;
    const std::optional<FileFrame> last = FindLastFrame(file, layout.firstFrame.offset, layout.dataEnd);
    return last && last->End() == layout.dataEnd && HaveSameFormat(layout.firstFrame.header, last->header) &&
           HoldsFormatOf(file, layout.firstFrame, *last, layout.dataEnd);
}
