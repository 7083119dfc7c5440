// Which chunks hold which kind of metadata, and the layouts that differ from the host's records.
#pragma once

#include "tags/chunks/info_list.h"
#include "tags/chunks/wave64.h"

inline constexpr uint32_t kCueId = FourCC("cue ");
inline constexpr uint32_t kPlaylistId = FourCC("plst");
// These two repeat the markers and the playlist with 64-bit positions, when 32 bits aren't enough.
inline constexpr uint32_t kWideMarkersId = FourCC("mw01");
inline constexpr uint32_t kWidePlaylistId = FourCC("mw02");
// The list of what belongs to the cue points: names, notes and lengths.
inline constexpr uint32_t kAdtlType = FourCC("adtl");
inline constexpr uint32_t kLablId = FourCC("labl");
inline constexpr uint32_t kNoteId = FourCC("note");
inline constexpr uint32_t kLtxtId = FourCC("ltxt");

struct MetadataChunk {
    MetadataKind kind;
    uint32_t id;
    bool isList = false;
};

// A kind's first row is its main chunk.
inline constexpr MetadataChunk MetadataChunkTable[] = {
    {kKindSummary, kInfoListType, true},  {kKindMarkers, kCueId},
    {kKindMarkers, kAdtlType, true},      {kKindMarkers, kWideMarkersId},
    {kKindCart, FourCC("scot")},          {kKindPlaylist, kPlaylistId},
    {kKindPlaylist, kWidePlaylistId},     {kKindTriggers, FourCC("tlst")},
    {kKindDisplay, RiffFormat::kDispId},  {kKindSampler, FourCC("smpl")},
    {kKindStretchInfo2, FourCC("str2")},  {kKindBeatMarkers, FourCC("bmrk")},
    {kKindDetectedBeats, FourCC("dtbt")},
};

template <class Format>
consteval typename Format::Id ChunkIdOf(MetadataKind kind) {
    if constexpr (std::is_same_v<Format, Wave64Format>)
        return GuidOfKind(kind);
    else
        return std::ranges::find(MetadataChunkTable, kind, &MetadataChunk::kind)->id;
}

// Whether a count of samples is too large for a 32-bit field.
constexpr bool IsWide(int64_t samples) { return samples > int64_t{UINT32_MAX}; }

#pragma pack(push, 1)

struct RiffChunkHeader {
    uint32_t id = 0;
    int32_t size = 0;
};

struct CuePoint {
    uint32_t id = 0;
    uint32_t position = 0;
    uint32_t chunkId = FourCC("data");
    uint32_t chunkStart = 0;
    uint32_t blockStart = 0;
    uint32_t sampleOffset = 0;
};

struct LtxtChunk {
    uint32_t cueId = 0;
    uint32_t sampleLength = 0;
    uint32_t purpose = FourCC("rgn ");
    uint16_t locale[4] = {};  // Country, language, dialect and code page.
};

// Followed by the UTF-16 name.
struct Mw01Entry {
    uint32_t id = 0;
    uint32_t reserved1 = 0;
    int64_t start = 0;
    int64_t length = 0;
    uint32_t nameBytes = 0;
    uint32_t reserved2 = 0;
};

struct PlstEntry {
    uint32_t cueId = 0;
    uint32_t length = 0;
    uint32_t repeatCount = 0;
};

struct SmplLoop {
    uint32_t identifier = 0;
    uint32_t type = 0;
    uint32_t start = 0;
    uint32_t end = 0;  // The last sample that is played.
    uint32_t fraction = 0;
    uint32_t playCount = 0;
};

// AIFF's "INST" chunk, whose 16-bit words are big-endian in the file.
struct AiffInstrument {
    struct Loop {
        uint16_t playMode = 0;  // 0 for no loop.
        uint16_t beginMarker = 0;
        uint16_t endMarker = 0;
    };

    uint8_t baseNote = 0;
    uint8_t detune = 0;
    uint8_t lowNote = 0;
    uint8_t highNote = 127;
    uint8_t lowVelocity = 0;
    uint8_t highVelocity = 127;
    uint16_t gain = 0;
    Loop loops[2] = {{0, 0, 1}, {0, 2, 3}};  // Sustain and release.

    void SwapWords() {
        gain = ByteSwapped(gain);
        for (Loop& loop : loops)
            loop = {ByteSwapped(loop.playMode), ByteSwapped(loop.beginMarker), ByteSwapped(loop.endMarker)};
    }
};

#pragma pack(pop)

static_assert(sizeof(CuePoint) == 24 && sizeof(LtxtChunk) == 20 && sizeof(Mw01Entry) == 32);
static_assert(sizeof(PlstEntry) == 12 && sizeof(SmplLoop) == 24 && sizeof(AiffInstrument) == 20);

// A sampler record that we read has at most a sustain loop and a release loop.
inline constexpr uint32_t kMaxSamplerLoops = 2;

// Writes a count and then whatever `writeEntries(count)` writes and counts.
template <class WriteEntries>
HRESULT WriteCounted(HANDLE file, WriteEntries writeEntries) {
    const int64_t countPosition = GetFilePosition(file);
    uint32_t count = 0;
    RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(count)));
    RETURN_IF_FAILED(writeEntries(count));
    return PatchChunkBytes(file, countPosition, BytesOf(count));
}

// Hands the chunk's body to `parse`; a file without that chunk gives `absent`.
template <class Format, class Parse>
HRESULT ParseChunk(HANDLE file, const typename Format::Id& id, HRESULT absent, Parse parse) {
    GlobalBlock body;
    const HRESULT status = ChunkFile<Format>::LoadChunk(file, id, body);
    if (FAILED(status)) return status == E_ITEM_NOT_FOUND ? absent : status;
    return parse(ByteSpan(body));
}

// Reads a count and calls `readEntry(reader)` that often, until a call fails.
template <class ReadEntry>
HRESULT ReadCounted(ByteSpan body, ReadEntry readEntry) {
    ByteReader reader(body);
    for (auto count = reader.Read<uint32_t>(); count > 0; --count) RETURN_IF_FAILED(readEntry(reader));
    return reader.Ok() ? S_OK : E_FILE_READ;
}

// As ReadCounted, for entries of one size.
template <PlainRecord Entry, class Take>
HRESULT ReadCountedArray(ByteSpan body, Take take) {
    return ReadCounted(body, [&](ByteReader& reader) {
        const auto entry = reader.Read<Entry>();
        return reader.Ok() ? take(entry) : E_FILE_READ;
    });
}
