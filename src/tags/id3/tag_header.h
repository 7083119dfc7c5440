// The ten bytes with which an ID3v2 tag begins.
#pragma once

#include "foundation/bytes.h"

struct Id3TagHeader {
    static constexpr uint8_t kMajorVersion = 3;
    static constexpr uint8_t kUnsynchronised = 0x80;
    static constexpr uint8_t kExtendedHeader = 0x40;
    static constexpr uint32_t kMaxBodySize = (1 << 28) - 1;

    bool HasMark() const { return HasTextAt(BytesOf(mark), 0, "ID3"); }

    // Of all that follows the header.
    uint32_t GetBodySize() const {
        uint32_t size = 0;
        for (const uint8_t group : sizeGroups) size = size << 7 | (group & 0x7F);
        return size;
    }
    void SetBodySize(uint32_t size) {
        for (int i = 3; i >= 0; --i, size >>= 7) sizeGroups[i] = size & 0x7F;
    }

    char mark[3] = {'I', 'D', '3'};
    uint8_t majorVersion = kMajorVersion;
    uint8_t revision = 0;
    uint8_t flags = 0;
    // Seven bits each, so that no player takes them for the start of an audio frame.
    uint8_t sizeGroups[4] = {};
};
static_assert(sizeof(Id3TagHeader) == 10);
