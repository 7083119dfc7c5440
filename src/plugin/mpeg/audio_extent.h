// What of a file's bytes, or of a stream's first bytes, is audio: where it begins, where its run of
// frames ends, and what its header frame is worth. The reader and its length, the sniffer, the stream,
// the tag update and the Xing writer all ask here, so that what a host is told is what plays.
#pragma once

#include "foundation/status.h"
#include "plugin/mpeg/frame_walker.h"
#include "plugin/mpeg/vbr_headers.h"

#include <optional>

struct AudioLayout {
    uint32_t tagFlags = 0;  // FileTagFlags.
    std::optional<XingFrameInfo> xing;
    std::optional<VbriFrameBlock> vbri;
    int64_t headerFrame = 0;  // Of the Xing, Info or VBRI frame, or of the first frame when there is none.
    FileFrame firstFrame;     // The first that holds audio.
    int64_t dataEnd = 0;      // Before the tags at the end.
};

// The most that the search for a file's first frame passes over of bytes that are neither tags nor
// frames. An ID3v2 tag can't be longer, so a download that lost the start of the longest tag still opens,
// and junk is refused in a bounded time.
inline constexpr int64_t kMaxLeadBytes = int64_t{256} << 20;
// More tags than this one after another before the audio are no tagger's work.
inline constexpr int kMaxLeadTags = 64;

// Where audio may begin from `offset` on: past the ID3v2 tags and the zero padding that taggers and
// other tools leave before it. Nothing when the bytes end first, or when more than `maxPadding` zero
// bytes or a long chain of tags come first: a look that answers for every file must stay short.
std::optional<int64_t> SkipTagsAndPadding(FileWindow& window, int64_t offset, int64_t maxPadding);

// The first frame at or after `start` that audio begins with: one that begins a run of frames of one
// format, each where the last one ends. Bytes of other kinds, such as what is left of a tag that a
// download lost the start of, look like a header now and then, but hardly ever like several in a row.
// Where nothing but zero bytes comes before it, a shorter run that reaches `end` will do, so that a short
// file opens. Tags on the way are passed over; other bytes up to kMaxLeadBytes. Where `end` is only where
// the bytes at hand end, as at a stream's start, every run has to be whole.
std::optional<FileFrame> FindFirstAudioFrame(FileWindow& window, int64_t start, int64_t end, bool endsAudio = true);

// From `start` on, the first audio frame, and the header frame before it if there is one. E_FILE_READ
// when there is no frame. `layout.dataEnd` is taken as it stands: the end of the file's audio, or of
// the stream's bytes at hand, which `endsAudio` tells.
HRESULT LocateAudioFrom(FileWindow& window, int64_t start, AudioLayout& layout, bool endsAudio = true);
// The same for a whole file, its tags at both ends found first.
HRESULT LocateAudio(HANDLE file, int64_t fileSize, AudioLayout& layout);

// Whether a Xing or Info frame counts the frames; a VBRI frame always does.
inline bool HasXingFrameCount(const AudioLayout& layout) {
    return layout.xing && (layout.xing->flags & XING_HAS_FRAMES);
}
// The samples that the header frame counts, of frames at `sampleRate`; nothing when it counts none. A file
// and a stream both state this length where the frame is trusted.
std::optional<int64_t> HeaderFrameSamples(const AudioLayout& layout, int sampleRate);

enum class HeaderFrameWorth {
    kNone,       // It counts no frames, or others than these, or more than the bytes can hold.
    kUnchecked,  // Nothing shows it wrong, but nothing in it can be checked either: a walk would tell.
    kSound,      // What it says can be checked against the bytes, and holds.
};

// What the header frame's counts are worth, going by what it says and by `heldBytes`, from the header
// frame to the end of the audio; -1 where that is unknown, as for a stream whose server states no length.
// A stream, which can't count before it plays, takes an unchecked frame at its word; a file counts.
HeaderFrameWorth JudgeHeaderFrame(const AudioLayout& layout, int64_t heldBytes);

// Frames of no more bytes than this are always counted: that takes a few milliseconds, and it sees what
// no look finds, such as a kilobyte of junk in the middle, over which the decoder loses frames.
inline constexpr int64_t kAlwaysCountedBytes = int64_t{8} << 20;

// Whether a file's header frame tells its length: the file's frames are too many to count at once, the
// frame is sound, the file ends in whole frames of the first frame's format, and looks spread over the
// file find runs of frames of that format. Joined pieces of other formats, a download written into a file
// of its full size, zeros or junk inside: any of them makes the frames be counted instead.
bool HeaderFrameDescribesFile(HANDLE file, const AudioLayout& layout);
