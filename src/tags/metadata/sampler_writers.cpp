#include "tags/metadata/sampler_writers.h"

#include "tags/chunks/aiff.h"
#include "tags/metadata/host_streams.h"
#include "tags/metadata/metadata_chunks.h"

namespace {

struct Sampler {
    SamplerHeader header;
    GlobalArray<SamplerLoop> loops;
    GlobalBlock data;
};

bool FitsIn32Bits(const SamplerLoop& loop) { return !IsWide(loop.start) && !IsWide(loop.length); }

uint32_t EndOf(const SamplerLoop& loop) {
    return static_cast<uint32_t>(loop.start) + static_cast<uint32_t>(loop.length);
}

HRESULT ReadSampler(IStream* stream, Sampler& sampler) {
    MetadataRecordHeader record;
    RETURN_IF_FAILED(ReadRecordHeader(stream, &record));
    RETURN_IF_FAILED(ReadStreamRecord(stream, sampler.header));
    for (uint32_t i = 0; i < sampler.header.loopCount; ++i) {
        SamplerLoop loop;
        RETURN_IF_FAILED(ReadStreamRecord(stream, loop));
        if (!sampler.loops.Append({&loop, 1})) return E_OUTOFMEMORY;
    }
    // A record that came from a RIFF file has room for two loops before its data, however many it has.
    const uint32_t dataBytes = sampler.header.dataBytes;
    if (record.bodySize == uint64_t{dataBytes} + sizeof(SamplerHeader) + kMaxSamplerLoops * sizeof(SamplerLoop))
        RETURN_IF_FAILED(
            SkipUnread(stream, kMaxSamplerLoops * sizeof(SamplerLoop), std::span(sampler.loops).size_bytes()));
    return AppendStreamBytes(stream, dataBytes, sampler.data);
}

HRESULT WriteSampler(HANDLE file, IStream* stream, HRESULT (*write)(HANDLE, const Sampler&)) {
    return IfStreamHasEntries<MetadataStreamHeader>(stream, [&](uint32_t) {
        Sampler sampler;
        RETURN_IF_FAILED(ReadSampler(stream, sampler));
        return write(file, sampler);
    });
}

HRESULT AppendSmpl(HANDLE file, const Sampler& sampler) {
    return RiffFile::AppendWith(file, ChunkIdOf<RiffFormat>(kKindSampler), [&] {
        SamplerHeader header = sampler.header;
        header.loopCount = std::ranges::count_if(sampler.loops, FitsIn32Bits);
        RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(header)));
        for (const SamplerLoop& loop : sampler.loops) {
            if (!FitsIn32Bits(loop)) continue;
            const SmplLoop stored{loop.identifier, loop.type,     static_cast<uint32_t>(loop.start),
                                  EndOf(loop) - 1, loop.fraction, loop.playCount};
            RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(stored)));
        }
        return WriteChunkBytes(file, sampler.data);
    });
}

HRESULT AppendWave64Sampler(HANDLE file, const Sampler& sampler) {
    return Wave64File::AppendWith(file, GuidOfKind(kKindSampler), [&] {
        RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(sampler.header)));
        RETURN_IF_FAILED(WriteChunkBytes(file, AsBytes(sampler.loops.data(), std::span(sampler.loops).size_bytes())));
        return WriteChunkBytes(file, sampler.data);
    });
}

// The name's terminator is the padding that its even length calls for.
HRESULT WriteAiffMarker(HANDLE file, uint16_t id, uint32_t position, const char (&name)[9]) {
    RETURN_IF_FAILED(AiffWriteU16(file, id));
    RETURN_IF_FAILED(AiffWriteU32(file, position));
    RETURN_IF_FAILED(AiffWrite<uint8_t>(file, sizeof name - 1));
    return WriteChunkBytes(file, BytesOf(name));
}

HRESULT AppendInstAndMark(HANDLE file, const Sampler& sampler) {
    if (!IsAiffFile(file, nullptr)) return E_FILE_CORRUPT;
    const size_t usable = std::ranges::find_if_not(sampler.loops, FitsIn32Bits) - sampler.loops.begin();
    const size_t loopCount = std::min<size_t>(usable, kMaxSamplerLoops);

    AiffInstrument instrument{.baseNote = static_cast<uint8_t>(sampler.header.midiUnityNote)};
    for (size_t i = 0; i < loopCount; ++i)
        instrument.loops[i].playMode = static_cast<uint16_t>(sampler.loops[i].type + 1);
    AiffInstrument stored = instrument;
    stored.SwapWords();
    RETURN_IF_FAILED(AiffFile::AppendChunk(file, kAiffInstrumentId, BytesOf(stored), nullptr));

    return AiffFile::AppendWith(file, kAiffMarkersId, [&] {
        RETURN_IF_FAILED(AiffWriteU16(file, 2 * loopCount));
        for (size_t i = 0; i < loopCount; ++i) {
            const SamplerLoop& loop = sampler.loops[i];
            RETURN_IF_FAILED(WriteAiffMarker(file, instrument.loops[i].beginMarker, loop.start, "beg loop"));
            RETURN_IF_FAILED(WriteAiffMarker(file, instrument.loops[i].endMarker, EndOf(loop), "end loop"));
        }
        return S_OK;
    });
}

}  // namespace

HRESULT WriteSmplChunk(HANDLE file, IStream* stream) { return WriteSampler(file, stream, AppendSmpl); }

HRESULT WriteWave64SamplerChunk(HANDLE file, IStream* stream) {
    return WriteSampler(file, stream, AppendWave64Sampler);
}

HRESULT WriteAiffInstMark(HANDLE file, IStream* stream) { return WriteSampler(file, stream, AppendInstAndMark); }
