// Finds the tags and frame headers of a file, and counts or estimates its length in samples.
#pragma once

#include "foundation/status.h"
#include "plugin/mpeg/frame_walker.h"

#include <optional>

// How many positions a search for a header tries.
inline constexpr int kResyncPositions = 2048;
// An estimate looks at this many samples' frames to see whether the bit rate varies.
inline constexpr int64_t kEstimateSamples = 132300;

// The flags of the three walks: step over damaged data.
inline constexpr uint32_t SCAN_RESYNC = 0x1;

enum FileTagFlags : uint32_t {
    FILE_TAG_ID3V1 = 0x1,
    FILE_TAG_ID3V2 = 0x2,
};

// Moves `offset` to the header found and leaves the file's position after that header's four bytes.
HRESULT ReadNextFrameHeader(HANDLE file, MpegFrameHeader& header, bool resync, int64_t& offset);
// Searches the first quarter of the bytes only.
HRESULT FindFrameHeaderInBuffer(ByteSpan bytes, MpegFrameHeader& header, bool resync, size_t* offset);

// The whole length of the ID3v2 tag that `bytes` begin with; 0 when they don't hold a tag's header.
uint32_t Id3v2TagLength(ByteSpan bytes);
// Past the ID3v2 tags that follow one another from `offset` on, short of `end`.
int64_t SkipId3v2Tags(HANDLE file, int64_t offset, int64_t end);
// Before the APEv2, Lyrics3 and further ID3v1 tags that other programs leave at the end of the audio, in
// any order, where `end` is already before an ID3v1 tag at the file's end. Taken for audio, they would
// lengthen a length estimated from the size.
int64_t FindAudioEnd(HANDLE file, int64_t start, int64_t end);
// The first frame at or after `start` that audio begins with: one that begins a run of frames, each
// where the last one ends. Bytes of other kinds, such as what is left of a tag that a download lost the
// start of, look like a header now and then, but hardly ever like several in a row. Where nothing but zero
// bytes comes before it, a shorter run that reaches `end` will do, so that a short file opens.
std::optional<FileFrame> FindFirstAudioFrame(HANDLE file, int64_t start, int64_t end);
// Moves `audioEnd` before an ID3v1 tag and `audioStart` past an ID3v2 tag, and rewinds the file.
bool DetectTags(HANDLE file, int64_t& audioEnd, int64_t* audioStart, uint32_t* tagFlags);

struct FrameCount {
    int64_t samples = 0;
    int64_t bytes = 0;  // Of the frames counted.
    bool bitrateChanged = false;
};

// The walks never fail: they stop where the frames do.
// Every frame that the decoder plays from `start`, up to `end` or to a frame of another format.
FrameCount CountFrames(HANDLE file, int64_t start, int64_t end, uint32_t flags);
int64_t CountSamplesExact(HANDLE file, int64_t start, uint32_t flags, bool* bitrateChanged);
// These count when the bit rate varies early on, and otherwise go by the first frame's bit rate.
int64_t EstimateSampleCountWithBytes(HANDLE file, int64_t start, int64_t end, uint32_t flags, bool* bitrateChanged,
                                     int64_t* bytes);
int64_t EstimateSampleCount(HANDLE file, int64_t start, int64_t end, uint32_t flags, bool* bitrateChanged);

// Encoders differ in where they begin to pad, and files joined end to end are a byte out at each join.
inline constexpr double kPaddingSlackBytes = 2;
// The number of a frame in a stream of constant bit rate. Nothing when the frame isn't where such a
// stream would have one.
std::optional<int64_t> CbrFrameNumber(const FileFrame& first, const FileFrame& frame);
// The last whole frame before `end`, looked for in the file's last few frames' worth of bytes: a file
// broken off ends in part of a frame, which the decoder leaves out. Nothing when the end holds no frame.
std::optional<FileFrame> FindLastFrame(HANDLE file, int64_t start, int64_t end);
// Whether the bytes after the last whole frame begin a frame that `end` cuts short, which the decoder
// leaves out.
bool EndsInCutFrame(HANDLE file, const std::optional<FileFrame>& last, int64_t end);
// Whether the last frame is one that the decoder plays on to from `first`. Files of another rate or
// channels joined on end the decoder where they begin, whatever a header frame counted. Also true when
// the end holds no frame, which tells nothing.
bool EndsInFormatOf(const FileFrame& first, const std::optional<FileFrame>& last);
// Whether the frames found at a few places between `first` and `end` are all of its format. A tool that
// heads joined files with one header frame counts them all, whatever their formats, and where the last
// piece has the first one's, only a look in between shows the change at which the decoder ends.
bool HoldsFormatOf(HANDLE file, const FileFrame& first, int64_t end);
// The samples that `bytes` of frames like this one hold.
int64_t ExtrapolateSampleCount(int64_t bytes, const MpegFrameHeader& header);
