// Walks, writes and removes the chunks of an open file, for any of the chunk formats.
//
// A size is that of a body, without header and padding. `remaining` is the caller's count of the bytes
// of the enclosing form or list that are not yet walked; with null a walk goes on until a read fails.
// A walk only ever moves forwards: a negative size ends it with E_BAD_CHUNK_SIZE.
#pragma once

#include "tags/chunks/chunk_formats.h"
#include "tags/chunks/chunk_io.h"

// One body in memory.
struct ChunkBlock {
    int64_t size = 0;
    GlobalBlock data;
};

template <class Format>
class ChunkFile {
public:
    using Id = typename Format::Id;

    static constexpr int64_t kIdSize = sizeof(Id);
    static constexpr int64_t kHeaderSize = kIdSize + sizeof(typename Format::StoredSize);
    static constexpr int64_t kFirstChunk = kHeaderSize + kIdSize;

    static constexpr int64_t Padding(int64_t size) {
        return (Format::kAlignment - (size & (Format::kAlignment - 1))) % Format::kAlignment;
    }
    static constexpr int64_t Padded(int64_t size) { return size + Padding(size); }

    // These leave the file after the padding. SkipBody returns the padded size.
    static int64_t SkipBody(HANDLE file, int64_t size);
    static HRESULT ReadBody(HANDLE file, MutableByteSpan body);
    static HRESULT ReadBodyBounded(HANDLE file, MutableByteSpan buffer, int64_t size);
    // Reads block.size bytes, when the file has that many.
    static HRESULT ReadBlock(HANDLE file, ChunkBlock& block);
    static HRESULT WriteBody(HANDLE file, ByteSpan body, int64_t* written);
    static HRESULT SeekFirstChunk(HANDLE file) { return SetChunkPosition(file, kFirstChunk); }

    // The size of a list or a form is read without its type, and written with it.
    static HRESULT ReadChunkHeader(HANDLE file, Id& id, int64_t& size);
    static HRESULT ReadListHeader(HANDLE file, Id& type, int64_t& size);
    static HRESULT ReadFormHeader(HANDLE file, int64_t& size, Id* type);
    static HRESULT WriteChunkHeader(HANDLE file, const Id& id, int64_t size);
    static HRESULT WriteListHeader(HANDLE file, const Id& type, int64_t size);
    static HRESULT WriteFormHeader(HANDLE file, const Id& type, int64_t size);
    static HRESULT WriteChunk(HANDLE file, const Id& id, ByteSpan body, int64_t* total);

    // These keep the file's position.
    static HRESULT SetChunkSize(HANDLE file, int64_t chunkStart, int64_t size);
    static HRESULT SetFormSize(HANDLE file, int64_t size) { return SetChunkSize(file, 0, size); }
    static HRESULT AddFormSize(HANDLE file, int64_t delta);

    // Goes to the form's first chunk and gives the bytes from there to the form's end.
    static HRESULT EnterForm(HANDLE file, int64_t& remaining);
    // Reads a header and takes it from `remaining`; E_ITEM_NOT_FOUND when that has no room for one.
    static HRESULT NextChunk(HANDLE file, Id& id, int64_t& size, int64_t* remaining);
    static HRESULT PassBody(HANDLE file, int64_t size, int64_t* remaining);

    // On success the file is at the body, or for a list after its type.
    static HRESULT FindChunk(HANDLE file, const Id& id, int64_t& size, int64_t* remaining);
    static HRESULT FindChunkFromStart(HANDLE file, const Id& id, int64_t& size, int64_t* remaining);
    static HRESULT FindList(HANDLE file, const Id& type, int64_t& size, int64_t* remaining);
    static HRESULT FindListFromStart(HANDLE file, const Id& type, int64_t& size);
    // The body of the form's first such chunk, as far as the file holds it.
    static HRESULT LoadChunk(HANDLE file, const Id& id, GlobalBlock& body);
    // Keeps the file's position.
    static HRESULT CountChunks(HANDLE file, int& count, int64_t* remaining);
    static HRESULT SkipChunks(HANDLE file, int count, int64_t* remaining);

    // The first chunk of that id, or the first list of that type.
    static HRESULT RemoveChunk(HANDLE file, const Id& id, int64_t* removed, bool list);
    // Every chunk of that id, in one pass. Ends as RemoveChunk does when it finds no more to remove.
    static HRESULT RemoveEveryChunk(HANDLE file, const Id& id);

    // Where a new chunk goes. A form whose last chunk lacks its padding gets it here.
    static HRESULT SeekToFormEnd(HANDLE file);
    static HRESULT AppendChunk(HANDLE file, const Id& id, ByteSpan body, int64_t* total);
    // Appends a chunk whose size is known only at its end. That size counts the padding.
    static HRESULT BeginChunk(HANDLE file, const Id& id, int64_t* sizePosition);
    static HRESULT EndChunk(HANDLE file, int64_t sizePosition, int64_t size);

    // The pair above, around `writeBody`.
    template <class WriteBodyStep>
    static HRESULT AppendWith(HANDLE file, const Id& id, WriteBodyStep writeBody) {
        int64_t sizePosition = 0;
        RETURN_IF_FAILED(BeginChunk(file, id, &sizePosition));
        const int64_t bodyStart = GetFilePosition(file);
        RETURN_IF_FAILED(writeBody());
        return EndChunk(file, sizePosition, GetFilePosition(file) - bodyStart);
    }

private:
    struct Extent {
        int64_t start = 0;
        int64_t size = 0;
    };

    // The next such chunk or list, with its header and padding, which are all taken from `remaining`.
    static HRESULT FindRemovable(HANDLE file, const Id& id, bool list, int64_t& remaining, Extent& extent);
    static HRESULT ReadId(HANDLE file, Id& id);
    static HRESULT ReadRawHeader(HANDLE file, Id& id, int64_t& size);
    static HRESULT WriteTypedHeader(HANDLE file, const Id& id, const Id& type, int64_t size);
};

using RiffFile = ChunkFile<RiffFormat>;
using Wave64File = ChunkFile<Wave64Format>;
using AiffFile = ChunkFile<AiffFormat>;
