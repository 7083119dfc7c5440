// Finds the tags and frame headers of a file, and counts its frames.
#pragma once

#include "foundation/status.h"
#include "plugin/mpeg/frame_walker.h"

#include <optional>

// How many positions a search for a header tries.
inline constexpr int kResyncPositions = 2048;
// The flag of the walk: step over damaged data.
inline constexpr uint32_t SCAN_RESYNC = 0x1;

enum FileTagFlags : uint32_t {
    FILE_TAG_ID3V1 = 0x1,
    FILE_TAG_ID3V2 = 0x2,
};

// Moves `offset` to the header found and leaves the file's position after that header's four bytes.
HRESULT ReadNextFrameHeader(HANDLE file, MpegFrameHeader& header, bool resync, int64_t& offset);
// Searches the first quarter of the bytes only.
HRESULT FindFrameHeaderInBuffer(ByteSpan bytes, MpegFrameHeader& header, bool resync, size_t* offset);

// Before the APEv2, Lyrics3, further ID3v1 and appended ID3v2 tags that other programs leave at the end
// of the audio, in any order, where `end` is already before an ID3v1 tag at the file's end. Taken for
// audio, they would make the file seem not to end in frames.
int64_t FindAudioEnd(HANDLE file, int64_t start, int64_t end);
// Moves `audioEnd` before an ID3v1 tag and `audioStart` past an ID3v2 tag, and rewinds the file.
bool DetectTags(HANDLE file, int64_t& audioEnd, int64_t* audioStart, uint32_t* tagFlags);

struct FrameCount {
    int64_t samples = 0;
    int64_t bytes = 0;  // Of the frames counted.
    bool bitrateChanged = false;
};

// Every frame that the decoder plays from `start`, up to `end` or to where a run of frames of another
// format begins. It never fails: it stops where the frames do.
FrameCount CountFrames(HANDLE file, int64_t start, int64_t end, uint32_t flags);
// Encoders differ in where they begin to pad, and files joined end to end are a byte out at each join.
inline constexpr double kPaddingSlackBytes = 2;
// The number of a frame in a stream of constant bit rate. Nothing when the frame isn't where such a
// stream would have one.
std::optional<int64_t> CbrFrameNumber(const FileFrame& first, const FileFrame& frame);
// The last whole frame before `end`, looked for in the file's last few frames' worth of bytes: a file
// broken off ends in part of a frame, which the decoder leaves out. Nothing when the end holds no frame.
std::optional<FileFrame> FindLastFrame(HANDLE file, int64_t start, int64_t end);
