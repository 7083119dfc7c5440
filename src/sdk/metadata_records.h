// The shapes in which metadata travels through an IStream. A list stream is a ListStreamHeader and
// its items; a typed record stream is a MetadataStreamHeader and its records, each a
// MetadataRecordHeader and a body. All is little-endian, and a text is UTF-16 whose byte length
// counts its terminator.
#pragma once

#include "sdk/fourcc.h"
#include "sdk/iid.h"

enum MetadataKind : uint32_t {
    kKindSummary = 0x1,
    kKindTextPairs = 0x2,
    kKindMarkers = 0x4,
    kKindCart = 0x10,
    kKindPlaylist = 0x20,
    kKindTriggers = 0x40,
    kKindDisplay = 0x80,
    kKindSampler = 0x100,
    kKindAiffSampler = 0x200,  // The sampler records, stored as an AIFF instrument and its markers.
    kKindRawChunks = 0x400,
    kKindStretchInfo2 = 0x4000,
    kKindBeatMarkers = 0x8000,
    kKindDetectedBeats = 0x10000,
};

struct MetadataKindGuid {
    MetadataKind kind;
    GUID guid;
};

// A kind's GUID names its typed record streams and its Wave64 chunk.
inline constexpr MetadataKindGuid kMetadataKindGuids[] = {
    {kKindSummary, {0x925F94BC, 0x525A, 0x11D2, {0x86, 0xDC, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}}},
    {kKindTextPairs, {0xC42554A2, 0x0DE9, 0x41F5, {0xBF, 0xF2, 0xC3, 0x25, 0x73, 0xF9, 0x05, 0xE3}}},
    {kKindMarkers, {0xABF76256, 0x392D, 0x11D2, {0x86, 0xC7, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}}},
    {kKindCart, {0xBD481736, 0x2F2C, 0x40E8, {0xA0, 0xAB, 0x3D, 0x52, 0x3E, 0xEB, 0x22, 0x6E}}},
    {kKindPlaylist, {0xF686AA44, 0x6773, 0x4AAD, {0x93, 0xB5, 0x10, 0x07, 0xC1, 0x2A, 0x8C, 0xDB}}},
    {kKindTriggers, {0xBE46E415, 0x5EA4, 0x4264, {0x92, 0x83, 0x3B, 0x20, 0x92, 0xD5, 0x7F, 0x66}}},
    {kKindDisplay, {0x612CCA25, 0x92BB, 0x4C55, {0x84, 0x08, 0x7B, 0xDA, 0x2F, 0x15, 0xBD, 0x27}}},
    {kKindSampler, {0x07A22A98, 0xF29A, 0x4FA4, {0xB7, 0xB5, 0x57, 0xC9, 0xD3, 0x71, 0xDB, 0x38}}},
    {kKindRawChunks, {0xD907621B, 0xCA0D, 0x40C3, {0xA8, 0x9D, 0x2A, 0x18, 0x2B, 0x5D, 0x20, 0xB7}}},
    {kKindStretchInfo2, {0x62574347, 0x69A7, 0x473A, {0xA8, 0x9E, 0xD5, 0xB0, 0xFA, 0x7C, 0x9F, 0x7E}}},
    {kKindBeatMarkers, {0xB2A0A152, 0x055E, 0x4475, {0x86, 0xF1, 0x5D, 0x78, 0xAF, 0x15, 0xA0, 0x56}}},
    {kKindDetectedBeats, {0x3AE34B75, 0xF55E, 0x44EC, {0xA2, 0xF0, 0xF4, 0xEB, 0x3C, 0x53, 0xAF, 0x7D}}},
};

// The null GUID for a kind without one.
constexpr GUID GuidOfKind(uint32_t kind) {
    for (const MetadataKindGuid& row : kMetadataKindGuids)
        if (row.kind == kind) return row.guid;
    return {};
}

// 0 for an unknown GUID.
inline uint32_t KindOfGuid(const GUID& guid) {
    for (const MetadataKindGuid& row : kMetadataKindGuids)
        if (row.guid == guid) return row.kind;
    return 0;
}

using MetadataItemId = uint32_t;  // A four-character code such as "INAM".

inline constexpr uint32_t kMetadataVersion = 100;
inline constexpr int64_t kPointMarkerLength = -1;

// Items follow one another without padding, so none of these may need alignment.
#pragma pack(push, 1)

struct ListStreamHeader {
    uint32_t size = sizeof(ListStreamHeader);
    uint32_t version = kMetadataVersion;
    uint32_t count = 0;
};

// Followed by the name. Times are in 100 ns.
struct MarkerItem {
    uint32_t size = sizeof(MarkerItem);
    int64_t position = 0;
    int64_t length = 0;
    uint32_t isRegion = 0;
    uint32_t nameBytes = 0;
};

// Followed by the text. Also the body of a summary record.
struct MetadataTextItem {
    uint32_t size = sizeof(MetadataTextItem);
    MetadataItemId id = 0;
    uint32_t textBytes = 0;
};

struct StretchRecord {
    uint8_t bytes[32];
};

// Followed by its two variable parts.
struct MediaLibraryItem {
    uint32_t size = sizeof(MediaLibraryItem);
    uint32_t hostWords[10] = {};
    uint32_t firstBytes = 0;
    uint32_t hostWord = 0;
    uint32_t secondBytes = 0;
};

// Followed by its two variable parts.
struct TextPairItem {
    uint32_t size = sizeof(TextPairItem);
    uint32_t hostWords[4] = {};
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
};

struct MetadataStreamHeader {
    uint32_t size = sizeof(MetadataStreamHeader);
    uint32_t version = kMetadataVersion;
    uint32_t count = 0;
    GUID kind = {};
};

struct MetadataRecordHeader {
    uint32_t size = sizeof(MetadataRecordHeader);
    uint32_t version = kMetadataVersion;
    GUID kind = {};
    uint32_t bodySize = 0;
};

// The bodies of typed records. Positions and lengths are in samples.

// Followed by the name.
struct MarkerRecord {
    uint32_t size = sizeof(MarkerRecord);
    uint32_t id = 0;
    int64_t start = 0;
    int64_t length = kPointMarkerLength;
    uint32_t nameBytes = 0;
};

struct PlaylistRecord {
    uint32_t cueId = 0;
    uint32_t reserved1 = 0;
    int64_t length = 0;
    uint32_t repeatCount = 0;
    uint32_t reserved2 = 0;
};

// Followed by its loops, then by its sampler data.
struct SamplerHeader {
    uint32_t manufacturer = 0;
    uint32_t product = 0;
    uint32_t samplePeriod = 0;  // In ns.
    uint32_t midiUnityNote = 0;
    uint32_t midiPitchFraction = 0;
    uint32_t smpteFormat = 0;
    uint32_t smpteOffset = 0;
    uint32_t loopCount = 0;
    uint32_t dataBytes = 0;
};

struct SamplerLoop {
    uint32_t identifier = 0;
    uint32_t type = 0;
    int64_t start = 0;
    int64_t length = 0;
    uint32_t fraction = 0;
    uint32_t playCount = 0;
};

// The plug-in carries these without looking inside. A cart record may be shorter.
struct CartRecord {
    uint8_t bytes[424];
};
struct TriggerRecord {
    uint8_t bytes[24];
};
struct StretchInfo2Record {
    uint8_t bytes[20];
};
struct BeatMarkerRecord {
    uint8_t bytes[52];
};
struct DetectedBeatRecord {
    uint8_t bytes[12];
};

#pragma pack(pop)

static_assert(sizeof(ListStreamHeader) == 12 && sizeof(MetadataTextItem) == 12);
static_assert(sizeof(MarkerItem) == 28 && sizeof(MarkerRecord) == 28);
static_assert(sizeof(MediaLibraryItem) == 56 && offsetof(MediaLibraryItem, firstBytes) == 44);
static_assert(offsetof(TextPairItem, firstBytes) == 20);
static_assert(sizeof(MetadataStreamHeader) == 28 && sizeof(MetadataRecordHeader) == 28);
static_assert(sizeof(PlaylistRecord) == 24 && sizeof(SamplerHeader) == 36 && sizeof(SamplerLoop) == 32);
