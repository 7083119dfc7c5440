// The two kinds of silent first frame, Xing and VBRI, that carry a stream's totals and a seek table.
#pragma once

#include "plugin/mpeg/frame_header.h"

#include <windows.h>

#include <cstddef>
#include <optional>

enum XingFlags : uint32_t {
    XING_HAS_FRAMES = 0x1,
    XING_HAS_BYTES = 0x2,
    XING_HAS_TOC = 0x4,
    XING_HAS_QUALITY = 0x8,
};

inline constexpr int kXingTocSize = 100;
// Entry i is where i percent of the playing time begins, in 256ths of the byte count.
using XingToc = uint8_t[kXingTocSize];
inline constexpr int kXingTocScale = 256;

// Fields that the flags lack read as -1.
struct XingFrameInfo {
    int32_t isMpeg1 = 0;
    int32_t sampleRate = 0;
    uint32_t flags = 0;
    int32_t frames = 0;
    int32_t bytes = 0;
    int32_t quality = 0;
    XingToc toc = {};
    // Encoders name the frame "Info" instead of "Xing" when they kept the bit rate constant.
    bool isInfo = false;
    // Only this system's own frame counts itself among the frames; other encoders count the audio alone.
    bool countsItself = false;
    // The checksum that ends an encoder's extension no longer matches: a repair tool has rewritten the
    // fields since, and such tools differ over whether their count takes in the header frame.
    bool isRewritten = false;
    // The extension names no way of encoding: a muxer wrote the frame, not the encoder of the frames after
    // it. ffmpeg does so also for what it copies from other files, which may be of other formats.
    bool isFromMuxer = false;
    // Such a frame whose extension begins with another name than that of the encoder that ffmpeg runs
    // ("Lavc" and a version): its own or one copied from its input, where it copied the frames, as it does
    // when it joins files, also of other rates. Only an encoding of its own vouches for frames of one format.
    bool isMuxerCopy = false;
};

inline constexpr size_t kVbriTagOffset = 36;
inline constexpr size_t kVbriTableOffset = 62;
inline constexpr uint16_t kVbriVersion = 1;

// The front of a VBRI frame with its numbers in host order, and in place of the table where to find it.
#pragma pack(push, 1)
struct VbriFrameBlock {
    uint8_t frameStart[kVbriTagOffset] = {};
    char tag[4] = {};
    uint16_t version = 0;
    uint16_t delay = 0;  // This frame's samples plus the encoder's delay.
    uint16_t quality = 0;
    uint32_t bytes = 0;   // From this frame's first byte.
    uint32_t frames = 0;  // This frame included.
    uint16_t entries = 0;
    uint16_t scale = 0;
    uint16_t entrySize = 0;
    uint16_t framesPerEntry = 0;
    int64_t tableOffset = 0;
};
#pragma pack(pop)
static_assert(offsetof(VbriFrameBlock, tableOffset) == kVbriTableOffset);
static_assert(sizeof(VbriFrameBlock) == 70);

// Where "Xing" stands in a frame with this header.
size_t XingTagOffset(const MpegFrameHeader& header);

// True for a "Xing" and for an "Info" frame, which carries the same fields; `info.isInfo` tells them
// apart. Without `fill` only the format, the name and the flags are taken. `frameLength` is 0 for an
// invalid header.
bool ParseXingFrame(XingFrameInfo& info, ByteSpan frame, int* frameLength, bool fill);
// The frames that hold audio, which the count may or may not include the header frame among.
int32_t XingAudioFrames(const XingFrameInfo& info);
// A header frame's byte count is of itself and all that follows, and every encoder that finished a file
// leaves exactly that many. Fewer held mean a download broken off, or a repair tool that counted more than
// it left; more than a frame over, other files joined on. Either way the frame count is of other frames.
bool ContradictsByteCount(int64_t declared, int64_t held);
// The table's offset counts from the frame's first byte.
bool ParseVbriFrame(VbriFrameBlock& block, ByteSpan frame);
// One big-endian entry of a VBRI table, of any size.
uint32_t ReadVbriEntry(ByteReader& table, size_t entrySize);
// The samples to pass over at the start of what is decoded after the VBRI frame. The frame's delay counts
// the frame's own samples, but the frame is skipped, never decoded.
int32_t VbriDecodedDelay(const VbriFrameBlock& block, int sampleRate);
// The samples that play, the delay left out.
int64_t VbriLength(const VbriFrameBlock& block, int sampleRate);

// The stricter search behind a stream's averages: only a header of the known version, or with room for
// all its fields, counts.
std::optional<VbriFrameBlock> FindVbriHeader(ByteSpan frame);
std::optional<XingFrameInfo> FindXingHeader(ByteSpan frame);

// Whether a frame is one that only describes the stream, a Xing, Info or VBRI frame, and so never plays.
bool IsVbrHeaderFrame(ByteSpan frame);

// Each looks at the bytes from `offset` on, and moves `offset` past the frame when it finds one.
bool ReadXingFrameAt(int64_t& offset, ByteSpan bytes, XingFrameInfo* info);
bool ReadVbriFrameAt(ByteSpan bytes, VbriFrameBlock* block, int64_t& offset);
