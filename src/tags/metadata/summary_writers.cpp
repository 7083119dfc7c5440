/*
 * Writes a stream of summary texts as a RIFF info list or as one Wave64 chunk. ForEachText reads
 * the stream for both, and the Header argument tells it whether a record header stands before each
 * item, as in a typed record stream, or not, as in a list stream.
 */
#include "tags/metadata/summary_writers.h"

#include "tags/chunks/chunk_texts.h"
#include "tags/metadata/host_streams.h"
#include "tags/metadata/metadata_chunks.h"

namespace {

// Counts bytes, not characters: 1024 UTF-16 units.
constexpr size_t kMaxWave64TextBytes = 2048;

// Calls take(id, text) for each of the stream's next `count` items or records.
template <class Header>
HRESULT ForEachText(IStream* stream, uint32_t count, auto take) {
    for (; count > 0; --count) {
        MetadataRecordHeader header;
        if constexpr (std::is_same_v<Header, MetadataStreamHeader>) RETURN_IF_FAILED(ReadRecordHeader(stream, &header));
        MetadataTextItem item;
        GlobalBlock text;
        RETURN_IF_FAILED(ReadSizedItem(stream, item));
        RETURN_IF_FAILED(AppendStreamBytes(stream, item.textBytes, text));
        // A record may be longer than its item and text. With a body of 56 bytes, an item of 32
        // and a text of 20, the last 4 are skipped, so that the next read starts at a record
        // header.
        RETURN_IF_FAILED(SkipUnread(stream, header.bodySize, std::max<uint64_t>(item.size, sizeof item) + text.size()));
        RETURN_IF_FAILED(take(item.id, ByteSpan(text)));
    }
    return S_OK;
}

template <class Header>
HRESULT WriteRiffInfo(HANDLE file, IStream* stream) {
    return IfStreamHasEntries<Header>(stream, [&](uint32_t count) {
        InfoList texts;
        RETURN_IF_FAILED(ForEachText<Header>(stream, count, [&](MetadataItemId id, ByteSpan text) {
            // Copying the text may throw when memory runs out, and this turns the exception into
            // an HRESULT.
            return CatchOutOfMemory([&] { return texts.Append(id, WideTextIn(text).c_str()); });
        }));
        // All texts have been read by now, so a broken stream fails before the file is changed.
        // The form size is raised last, by what the list took.
        int64_t total = 0;
        RETURN_IF_FAILED(SeekToRiffEnd(file));
        RETURN_IF_FAILED(RiffWriteInfoList(file, texts, total));
        return RiffAddFormSize(file, total);
    });
}

template <class Header>
HRESULT WriteWave64Info(HANDLE file, IStream* stream) {
    const auto writeText = [&](MetadataItemId id, ByteSpan text) {
        if (text.size() > kMaxWave64TextBytes) return E_INVALIDARG;
        // The id and the length in bytes, then the text, is the order in which ReadWave64Info
        // reads them back.
        const uint32_t head[] = {id, text.size()};
        RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(head)));
        return WriteChunkBytes(file, text);
    };
    return IfStreamHasEntries<Header>(stream, [&](uint32_t count) {
        return Wave64File::AppendWith(file, GuidOfKind(kKindSummary), [&] {
            // The count goes first, ahead of the texts. A text that is refused for its length
            // fails after the count and the texts before it are written.
            RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(count)));
            return ForEachText<Header>(stream, count, writeText);
        });
    });
}

}  // namespace

HRESULT WriteInfoFromRecords(HANDLE file, IStream* stream) { return WriteRiffInfo<MetadataStreamHeader>(file, stream); }

HRESULT WriteInfoFromList(HANDLE file, IStream* stream) { return WriteRiffInfo<ListStreamHeader>(file, stream); }

HRESULT WriteWave64InfoFromRecords(HANDLE file, IStream* stream) {
    return WriteWave64Info<MetadataStreamHeader>(file, stream);
}

HRESULT WriteWave64InfoFromList(HANDLE file, IStream* stream) {
    return WriteWave64Info<ListStreamHeader>(file, stream);
}
