// A stream's averages, duration and seek offsets, from a block of its first bytes and from the Xing or
// VBRI header among them.
#pragma once

#include "foundation/memory.h"
#include "plugin/mpeg/stream_scan.h"
#include "plugin/mpeg/vbr_headers.h"

struct VbrInfoRecord {
    int32_t bitrate = 0;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t durationMs = 0;
    int32_t isVbr = 0;
    int32_t headerFound = 0;
    int32_t seekable = 0;
    MPEGLAYER3WAVEFORMAT format = {};
};

class VbrInfo {
public:
    // For an object from CreateVbrInfo, or null.
    static void Release(VbrInfo* info) { delete info; }

    // False when the bytes hold no frame.
    bool Parse(ByteSpan bytes, uint32_t fileSize);
    const VbrInfoRecord& GetInfo() const { return record_; }

    // Both count from the stream's first frame and never pass its byte count.
    uint32_t OffsetForPercent(float percent) const;
    int64_t OffsetForTime(double milliseconds) const;

private:
    bool ReadVbriHeader(ByteSpan frame);
    bool ReadXingHeader(ByteSpan frame);
    void TakeFrameCount(uint32_t frames, bool averageBitrate);
    bool HasXingToc() const;
    double FrameMilliseconds() const;
    double OffsetFromVbriTable(double frame) const;
    uint32_t WithinStream(double offset) const;

    VbrInfoRecord record_;
    uint32_t byteCount_ = 0;
    std::optional<VbriFrameBlock> vbri_;
    GlobalArray<uint32_t> vbriOffsets_;  // Where each of the table's steps begins, and the last one ends.
    std::optional<XingFrameInfo> xing_;
};

inline constexpr uint32_t VBR_INFO_OK = 0;
inline constexpr uint32_t VBR_INFO_BAD_PARAMETER = 0xC0000001;
inline constexpr uint32_t VBR_INFO_NO_MEMORY = 0xC0000002;

uint32_t CreateVbrInfo(VbrInfo** out);
