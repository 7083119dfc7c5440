// What sets RIFF, Wave64 and AIFF apart. In all three a chunk is an id, a size, a body and padding,
// and the file is one chunk, the form, whose body is a form type and the other chunks.
#pragma once

#include "foundation/bytes.h"
#include "sdk/metadata_records.h"
#include "sdk/status_codes.h"

struct RiffFormat {
    using Id = uint32_t;
    using StoredSize = uint32_t;
    static constexpr int64_t kAlignment = 2;
    static constexpr bool kSizeCountsHeader = false;
    static constexpr bool kBigEndian = false;
    static constexpr Id kFormId = FourCC("RIFF");
    static constexpr Id kListId = FourCC("LIST");
    static constexpr Id kDispId = FourCC("DISP");
    static constexpr Id kJunkId = FourCC("JUNK");
};

struct Wave64Format {
    using Id = GUID;
    using StoredSize = uint64_t;
    static constexpr int64_t kAlignment = 8;
    static constexpr bool kSizeCountsHeader = true;
    static constexpr bool kBigEndian = false;
    static constexpr Id kFormId = {0x66666972, 0x912E, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
    static constexpr Id kListId = {0x7473696C, 0x912F, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
    static constexpr Id kDispId = GuidOfKind(kKindDisplay);
    static constexpr Id kJunkId = {};
};

// An AIFF id has its first character in the highest byte.
constexpr uint32_t AiffId(const char (&text)[5]) { return ByteSwapped(FourCC(text)); }

struct AiffFormat {
    using Id = uint32_t;
    using StoredSize = uint32_t;
    static constexpr int64_t kAlignment = 2;
    static constexpr bool kSizeCountsHeader = false;
    static constexpr bool kBigEndian = true;
    static constexpr Id kFormId = AiffId("FORM");
    static constexpr Id kListId = AiffId("LIST");
};
