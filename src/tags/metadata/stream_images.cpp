/*
 * Turns the one display or sampler chunk of a RIFF, Wave64 or AIFF file into a stream header, a
 * record header and a body, laid end to end in memory. Each reader hands ReadImage a function that
 * fills only the body, and ReadImage adds the headers. Sampler data from all three formats passes
 * through SamplerHead, where loops take one common form with a start and a length.
 */
#include "tags/metadata/stream_images.h"

#include "tags/chunks/aiff.h"
#include "tags/chunks/disp_list.h"

namespace {

constexpr uint32_t kNanosecondsPerSecond = 1'000'000'000;
// Whole nanoseconds, rounded down: 22675. It stands in when the caller gives a rate of 0.
constexpr uint32_t kDefaultSamplePeriod = kNanosecondsPerSecond / 44100;
// Negative, so that RETURN_IF_FAILED treats it as a failure.
constexpr HRESULT kLoopMarkerMissing = -1;

HRESULT AppendAll(GlobalBlock& block, std::initializer_list<ByteSpan> pieces) {
    for (const ByteSpan piece : pieces)
        if (!block.Append(piece)) return E_OUTOFMEMORY;
    return S_OK;
}

// `readBody` fills the one record's body, or leaves it empty when the file has no such record.
HRESULT ReadImage(MetadataKind kind, GlobalBlock& image, auto readBody) {
    // Reads the header that the caller's image already holds, so this must come before the image
    // is reset. A refused image stays as it was.
    if (ByteReader(image).Read<MetadataStreamHeader>().count != 0) return E_INVALIDARG;
    RETURN_IF_FAILED(MakeEmptyStreamImage(kind, image));
    GlobalBlock body;
    RETURN_IF_FAILED(readBody(body));
    if (body.empty()) return S_OK;

    const MetadataStreamHeader header{.count = 1, .kind = GuidOfKind(kind)};
    const MetadataRecordHeader record{.kind = header.kind, .bodySize = body.size()};
    // Built in a separate block, so that running out of memory halfway leaves the empty image and
    // not part of a record.
    GlobalBlock filled;
    RETURN_IF_FAILED(AppendAll(filled, {BytesOf(header), BytesOf(record), body}));
    image = std::move(filled);
    return S_OK;
}

template <class Format>
HRESULT ReadDispImage(HANDLE file, GlobalBlock& image, HRESULT wrongForm) {
    return ReadImage(kKindDisplay, image, [&](GlobalBlock& body) {
        int64_t remaining = 0;
        const HRESULT entered = ChunkFile<Format>::EnterForm(file, remaining);
        // Each caller picks its own code for a file of the wrong form: the RIFF reader keeps
        // E_NO_RIFF_HEADER and the Wave64 reader gives E_FILE_READ.
        RETURN_IF_FAILED(entered == E_NO_RIFF_HEADER ? wrongForm : entered);
        DispList list;
        RETURN_IF_FAILED(DispList::ReadChunks<Format>(file, list, &remaining));
        // The body is the number of entries, then the format, size and data of each. An entry
        // without data still gets its format and a size of 0.
        RETURN_IF_FAILED(AppendAll(body, {BytesOf<uint32_t>(list.Entries().size())}));
        for (const auto& [format, data] : list.Entries())
            RETURN_IF_FAILED(AppendAll(body, {BytesOf(format), BytesOf<uint32_t>(data.size()), data}));
        return S_OK;
    });
}

// A sampler record without its data.
struct SamplerHead {
    SamplerHeader header;
    // The loops must follow the header without a gap, since the two are copied into the record as
    // one run of bytes.
    SamplerLoop loops[kMaxSamplerLoops];
};

// Wave64 stores its loops in the record's own form. This overload lets ReadSmplLoops treat both
// formats alike.
SamplerLoop Widen(const SamplerLoop& loop) { return loop; }

// RIFF stores the last sample of the loop, which still belongs to it, so a loop from 100 to 199
// has a length of 100.
SamplerLoop Widen(const SmplLoop& loop) {
    return {loop.identifier, loop.type, loop.start, loop.end - loop.start + 1, loop.fraction, loop.playCount};
}

HRESULT ReadSmplHeader(ByteReader& reader, SamplerHeader& header) {
    header = reader.Read<SamplerHeader>();
    return reader.Ok() ? S_OK : E_FILE_READ;
}

// Keeps the first loops and passes the others, which stand between them and the data.
template <class StoredLoop>
HRESULT ReadSmplLoops(ByteReader& reader, SamplerHead& head) {
    const uint32_t stored = head.header.loopCount;
    const uint32_t kept = std::min(stored, kMaxSamplerLoops);
    for (uint32_t i = 0; i < kept; ++i) head.loops[i] = Widen(reader.Read<StoredLoop>());
    // With 5 loops stored, 2 are kept and the bytes of the other 3 are passed. The product is
    // taken in 64 bits, so a huge count from the file can't wrap around to a small one.
    reader.TakeUpTo(uint64_t{stored - kept} * sizeof(StoredLoop));
    head.header.loopCount = kept;
    return reader.Ok() ? S_OK : E_FILE_READ;
}

template <class StoredLoop>
HRESULT BuildSamplerBody(ByteSpan chunk, bool roomForAllLoops, GlobalBlock& body) {
    ByteReader reader(chunk);
    SamplerHead head;
    RETURN_IF_FAILED(ReadSmplHeader(reader, head.header));
    RETURN_IF_FAILED(ReadSmplLoops<StoredLoop>(reader, head));
    const ByteSpan data = reader.TakeUpTo(head.header.dataBytes);
    // The size in the file may promise more than the chunk holds. If it says 100 and 40 bytes are
    // left, the record says 40.
    head.header.dataBytes = data.size();
    // With one loop stored, a RIFF record still has room for two and a Wave64 record for just the
    // one. The data starts after that room.
    const size_t loopRoom = (roomForAllLoops ? kMaxSamplerLoops : head.header.loopCount) * sizeof(SamplerLoop);
    return AppendAll(body, {BytesOf(head).first(sizeof head.header + loopRoom), data});
}

HRESULT ReadAiffInst(HANDLE file, AiffInstrument& instrument) {
    int64_t size = 0;
    RETURN_IF_FAILED(AiffFindChunkFromStart(file, kAiffInstrumentId, size));
    if (size != sizeof instrument) return E_FILE_READ;
    RETURN_IF_FAILED(ReadChunkBytes(file, MutableBytesOf(instrument)));
    // AIFF stores its numbers with the high byte first.
    instrument.SwapWords();
    return S_OK;
}

// False when one of the loop's markers is missing.
bool AddAiffLoop(HANDLE file, const AiffInstrument& instrument, uint32_t index, SamplerHead& head) {
    const AiffInstrument::Loop& loop = instrument.loops[index];
    // A play mode of 0 means that there is no loop. That is no failure, and nothing is added.
    if (loop.playMode == 0) return true;
    AiffMarker begin;
    AiffMarker end;
    if (FAILED(AiffFindMarker(file, begin, loop.beginMarker)) || FAILED(AiffFindMarker(file, end, loop.endMarker)))
        return false;
    // Play modes 1 and 2, forward and back-and-forth, become types 0 and 1. Markers stand between
    // samples, so 100 to 200 is a length of 100 with nothing added. An end before the begin gives
    // 0 instead of wrapping around.
    head.loops[head.header.loopCount++] = {.identifier = index,
                                           .type = loop.playMode - 1u,
                                           .start = begin.position,
                                           .length = std::max(end.position, begin.position) - begin.position};
    return true;
}

HRESULT InstToSampler(HANDLE file, const AiffInstrument& instrument, uint32_t rate, GlobalBlock& body) {
    SamplerHead head;
    // A rate of 48000 gives 20833 nanoseconds.
    head.header.samplePeriod = rate == 0 ? kDefaultSamplePeriod : kNanosecondsPerSecond / rate;
    head.header.midiUnityNote = instrument.baseNote;
    if (!AddAiffLoop(file, instrument, 0, head)) return kLoopMarkerMissing;
    AddAiffLoop(file, instrument, 1, head);  // A sample plays well enough without its release loop.
    // Copies the whole head, so there is room for both loops however many were added, and no
    // sampler data follows.
    return AppendAll(body, {BytesOf(head)});
}

}  // namespace

HRESULT MakeEmptyStreamImage(MetadataKind kind, GlobalBlock& image) {
    image.Reset();
    return AppendAll(image, {BytesOf(MetadataStreamHeader{.kind = GuidOfKind(kind)})});
}

HRESULT ReadDispImageRiff(HANDLE file, GlobalBlock& image) {
    return ReadDispImage<RiffFormat>(file, image, E_NO_RIFF_HEADER);
}

HRESULT ReadDispImageWave64(HANDLE file, GlobalBlock& image) {
    return ReadDispImage<Wave64Format>(file, image, E_FILE_READ);
}

// A RIFF file without the chunk gives E_ITEM_NOT_FOUND, while the Wave64 reader returns S_OK with
// the empty image. The rate matters only for AIFF.
HRESULT ReadSamplerImage(HANDLE file, GlobalBlock& image, bool aiff, uint32_t rate) {
    return ReadImage(kKindSampler, image, [&](GlobalBlock& body) {
        if (!aiff)
            return ParseChunk<RiffFormat>(
                file, ChunkIdOf<RiffFormat>(kKindSampler), E_ITEM_NOT_FOUND,
                [&](ByteSpan chunk) { return BuildSamplerBody<SmplLoop>(chunk, true, body); });
        AiffInstrument instrument;
        RETURN_IF_FAILED(ReadAiffInst(file, instrument));
        return InstToSampler(file, instrument, rate, body);
    });
}

HRESULT ReadSamplerImageWave64(HANDLE file, GlobalBlock& image) {
    return ReadImage(kKindSampler, image, [&](GlobalBlock& body) {
        return ParseChunk<Wave64Format>(file, GuidOfKind(kKindSampler), S_OK, [&](ByteSpan chunk) {
            return BuildSamplerBody<SamplerLoop>(chunk, false, body);
        });
    });
}
