/*
 * Implements one chunk walker for three formats, which differ in id type, size type, byte order,
 * alignment and in whether a size counts its header. Headers are read and written through a few
 * private functions that hide these differences, so the code above them works with plain body
 * sizes. Searches are built from NextChunk and PassBody, which move the file and the caller's
 * `remaining` together. Changes to the file first alter the bytes and then correct the form's size
 * through AddFormSize. The class has no data: all state is in the file, its position and the
 * caller's counts.
 */
#include "tags/chunks/chunk_file.h"

#include <limits>

namespace {

// No file is this large, and sums of sizes below it can't overflow.
constexpr uint64_t kSizeLimit = uint64_t{1} << 60;

// Swapping twice gives the old value, so the same function serves for reading and for writing.
template <class Format, class Value>
Value InFileOrder(const Value& value) {
    if constexpr (Format::kBigEndian)
        return ByteSwapped(value);
    else
        return value;
}

// Added on writing and taken off on reading. With a 16-byte id and an 8-byte size it is 24, so an
// empty body is stored as 24.
template <class Format>
constexpr int64_t kSizeBias = Format::kSizeCountsHeader ? ChunkFile<Format>::kHeaderSize : 0;

template <class Format>
HRESULT WriteSize(HANDLE file, int64_t size) {
    using StoredSize = typename Format::StoredSize;
    const auto stored = static_cast<uint64_t>(size) + kSizeBias<Format>;
    // The sum above is unsigned and so well defined even for a negative size, which is refused
    // here. For a 32-bit field the largest number that passes is 4294967295; a larger one fails
    // instead of losing its upper bits.
    if (size < 0 || stored > std::numeric_limits<StoredSize>::max()) return E_BAD_CHUNK_SIZE;
    return WriteChunkBytes(file, BytesOf(InFileOrder<Format>(static_cast<StoredSize>(stored))));
}

}  // namespace

template <class Format>
int64_t ChunkFile<Format>::SkipBody(HANDLE file, int64_t size) {
    // A negative size counts as 0, so the file never moves backwards.
    const int64_t padded = Padded(std::max<int64_t>(size, 0));
    SkipChunkBytes(file, padded);
    return padded;
}

template <class Format>
HRESULT ChunkFile<Format>::ReadBody(HANDLE file, MutableByteSpan body) {
    return ReadBodyBounded(file, body, body.size());
}

template <class Format>
HRESULT ChunkFile<Format>::ReadBodyBounded(HANDLE file, MutableByteSpan buffer, int64_t size) {
    if (size < 0) return E_BAD_CHUNK_SIZE;
    // A buffer larger than the body is filled only in part, and its other bytes keep their values.
    const MutableByteSpan kept = buffer.first(static_cast<size_t>(std::min<int64_t>(size, buffer.size())));
    RETURN_IF_FAILED(ReadChunkBytes(file, kept));
    // The rest of the body goes with the padding: for size 5, a buffer of 3 and an alignment of 2,
    // 3 bytes are read and 6 - 3 = 3 skipped.
    return SkipChunkBytes(file, Padded(size) - kept.size());
}

template <class Format>
HRESULT ChunkFile<Format>::ReadBlock(HANDLE file, ChunkBlock& block) {
    // Emptied first and filled only after a complete read, so a failure never leaves old or
    // partial data in the block.
    block.data.Reset();
    if (block.size < 0) return E_BAD_CHUNK_SIZE;
    // Checked before the allocation, so that a false size in a small file can't ask for a huge
    // block.
    if (block.size > BytesLeftInFile(file)) return E_FILE_READ;
    GlobalBlock data;
    if (!data.Resize(block.size)) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(ReadBody(file, data));
    block.data = std::move(data);
    return S_OK;
}

template <class Format>
HRESULT ChunkFile<Format>::WriteBody(HANDLE file, ByteSpan body, int64_t* written) {
    RETURN_IF_FAILED(WriteChunkBytes(file, body));
    RETURN_IF_FAILED(WriteZeros(file, Padding(body.size())));
    // Counts the padding but not the header, which WriteChunk adds.
    if (written) *written = Padded(body.size());
    return S_OK;
}

template <class Format>
HRESULT ChunkFile<Format>::ReadId(HANDLE file, Id& id) {
    RETURN_IF_FAILED(ReadChunkBytes(file, MutableBytesOf(id)));
    id = InFileOrder<Format>(id);
    return S_OK;
}

// Takes the size as unsigned, which is right for a form.
template <class Format>
HRESULT ChunkFile<Format>::ReadRawHeader(HANDLE file, Id& id, int64_t& size) {
    uint8_t header[kHeaderSize];
    RETURN_IF_FAILED(ReadChunkBytes(file, header));
    id = InFileOrder<Format>(LoadLe<Id>(header));
    const uint64_t stored = InFileOrder<Format>(LoadLe<typename Format::StoredSize>(header + kIdSize));
    // A size that counts its header may be stored smaller than that header, and also comes out
    // negative.
    size = stored < kSizeLimit ? static_cast<int64_t>(stored) - kSizeBias<Format> : -1;
    return S_OK;
}

template <class Format>
HRESULT ChunkFile<Format>::ReadChunkHeader(HANDLE file, Id& id, int64_t& size) {
    RETURN_IF_FAILED(ReadRawHeader(file, id, size));
    // For a 32-bit field 0xFFFFFFFF becomes -1, which NextChunk refuses. Forms are read without
    // this step, so they may be larger than 2 GiB.
    size = static_cast<std::make_signed_t<typename Format::StoredSize>>(size);
    return S_OK;
}

template <class Format>
HRESULT ChunkFile<Format>::ReadListHeader(HANDLE file, Id& type, int64_t& size) {
    Id id;
    RETURN_IF_FAILED(ReadChunkHeader(file, id, size));
    if (id != Format::kListId) return E_NO_LIST_HEADER;
    // The type is the first part of a list's body, so what is left is the size of the chunks
    // behind it.
    size -= kIdSize;
    return size < 0 ? E_BAD_CHUNK_SIZE : ReadId(file, type);
}

template <class Format>
HRESULT ChunkFile<Format>::ReadFormHeader(HANDLE file, int64_t& size, Id* type) {
    Id id;
    RETURN_IF_FAILED(ReadRawHeader(file, id, size));
    // May go below 0 in a form too small for a type. It isn't refused here, but NextChunk then
    // finds no room for a header and ends the walk.
    size -= kIdSize;
    if (id != Format::kFormId) return E_NO_RIFF_HEADER;
    // The type is read even if nobody wants it, because that brings the file to the first chunk;
    // the id, no longer needed, takes it.
    return ReadId(file, type ? *type : id);
}

template <class Format>
HRESULT ChunkFile<Format>::WriteChunkHeader(HANDLE file, const Id& id, int64_t size) {
    RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(InFileOrder<Format>(id))));
    return WriteSize<Format>(file, size);
}

// The size must already count the type: with 4-byte ids, a form without chunks has size 4.
template <class Format>
HRESULT ChunkFile<Format>::WriteTypedHeader(HANDLE file, const Id& id, const Id& type, int64_t size) {
    RETURN_IF_FAILED(WriteChunkHeader(file, id, size));
    return WriteChunkBytes(file, BytesOf(InFileOrder<Format>(type)));
}

template <class Format>
HRESULT ChunkFile<Format>::WriteListHeader(HANDLE file, const Id& type, int64_t size) {
    return WriteTypedHeader(file, Format::kListId, type, size);
}

template <class Format>
HRESULT ChunkFile<Format>::WriteFormHeader(HANDLE file, const Id& type, int64_t size) {
    return WriteTypedHeader(file, Format::kFormId, type, size);
}

template <class Format>
HRESULT ChunkFile<Format>::WriteChunk(HANDLE file, const Id& id, ByteSpan body, int64_t* total) {
    // The header gets the size without padding, while the total counts everything written. With an
    // 8-byte header and an alignment of 2, a body of 5 is stored as 5 and gives a total of 14.
    RETURN_IF_FAILED(WriteChunkHeader(file, id, body.size()));
    RETURN_IF_FAILED(WriteBody(file, body, total));
    if (total) *total += kHeaderSize;
    return S_OK;
}

template <class Format>
HRESULT ChunkFile<Format>::SetChunkSize(HANDLE file, int64_t chunkStart, int64_t size) {
    const PositionKeeper keeper(file);
    return SeekTo(file, chunkStart + kIdSize) ? WriteSize<Format>(file, size) : E_FILE_WRITE;
}

template <class Format>
HRESULT ChunkFile<Format>::AddFormSize(HANDLE file, int64_t delta) {
    const PositionKeeper keeper(file);
    Id id;
    int64_t size = 0;
    RETURN_IF_FAILED(SetChunkPosition(file, 0));
    // The raw size still counts the type, just as SetFormSize expects it; the size from EnterForm
    // would be too small by the type.
    RETURN_IF_FAILED(ReadRawHeader(file, id, size));
    return SetFormSize(file, size + delta);
}

template <class Format>
HRESULT ChunkFile<Format>::EnterForm(HANDLE file, int64_t& remaining) {
    RETURN_IF_FAILED(SetChunkPosition(file, 0));
    return ReadFormHeader(file, remaining, nullptr);
}

template <class Format>
HRESULT ChunkFile<Format>::NextChunk(HANDLE file, Id& id, int64_t& size, int64_t* remaining) {
    // Without a count there is no such end: the walk runs on until the read below fails, and gives
    // that error.
    if (remaining && *remaining < kHeaderSize) return E_ITEM_NOT_FOUND;
    RETURN_IF_FAILED(ReadChunkHeader(file, id, size));
    if (remaining) *remaining -= kHeaderSize;
    return size < 0 ? E_BAD_CHUNK_SIZE : S_OK;
}

template <class Format>
HRESULT ChunkFile<Format>::PassBody(HANDLE file, int64_t size, int64_t* remaining) {
    // May go below 0 when the last chunk's padding isn't counted in the form. The next NextChunk
    // then ends the walk.
    if (remaining) *remaining -= Padded(size);
    return SkipChunkBytes(file, Padded(size));
}

template <class Format>
HRESULT ChunkFile<Format>::FindChunk(HANDLE file, const Id& id, int64_t& size, int64_t* remaining) {
    for (Id found;;) {
        RETURN_IF_FAILED(NextChunk(file, found, size, remaining));
        // The header is taken from `remaining` but the body is not, so a caller who wants the next
        // match must call PassBody first.
        if (found == id) return S_OK;
        RETURN_IF_FAILED(PassBody(file, size, remaining));
    }
}

template <class Format>
HRESULT ChunkFile<Format>::FindChunkFromStart(HANDLE file, const Id& id, int64_t& size, int64_t* remaining) {
    int64_t ownCount = 0;
    // A caller without a count still gets a walk that stops at the form's end.
    if (!remaining) remaining = &ownCount;
    RETURN_IF_FAILED(EnterForm(file, *remaining));
    return FindChunk(file, id, size, remaining);
}

template <class Format>
HRESULT ChunkFile<Format>::FindList(HANDLE file, const Id& type, int64_t& size, int64_t* remaining) {
    for (Id found;;) {
        RETURN_IF_FAILED(FindChunk(file, Format::kListId, size, remaining));
        if (remaining && *remaining < kIdSize) return E_ITEM_NOT_FOUND;
        // A list too small for a type is passed over like any other chunk.
        if (size >= kIdSize) {
            RETURN_IF_FAILED(ReadId(file, found));
            // From here the size is that of the list without its type, both for the caller and for
            // PassBody below. The padding stays right as long as the id's size is a multiple of
            // the alignment.
            size -= kIdSize;
            if (remaining) *remaining -= kIdSize;
            if (found == type) return S_OK;
        }
        RETURN_IF_FAILED(PassBody(file, size, remaining));
    }
}

template <class Format>
HRESULT ChunkFile<Format>::FindListFromStart(HANDLE file, const Id& type, int64_t& size) {
    int64_t remaining = 0;
    RETURN_IF_FAILED(EnterForm(file, remaining));
    return FindList(file, type, size, &remaining);
}

template <class Format>
HRESULT ChunkFile<Format>::LoadChunk(HANDLE file, const Id& id, GlobalBlock& body) {
    int64_t size = 0;
    RETURN_IF_FAILED(FindChunkFromStart(file, id, size, nullptr));
    // A body cut off by the file's end is loaded as far as it goes. The padding is not skipped.
    return body.Resize(std::min(size, BytesLeftInFile(file))) ? ReadChunkBytes(file, body) : E_OUTOFMEMORY;
}

template <class Format>
HRESULT ChunkFile<Format>::CountChunks(HANDLE file, int& count, int64_t* remaining) {
    const PositionKeeper keeper(file);
    for (count = 0;; ++count) {
        const HRESULT status = SkipChunks(file, 1, remaining);
        // A failure is the loop's only way out. Running out of `remaining` is the ordinary one,
        // and by then the count is complete. The position is restored, but `remaining` stays used
        // up.
        if (FAILED(status)) return IgnoreNotFound(status);
    }
}

template <class Format>
HRESULT ChunkFile<Format>::SkipChunks(HANDLE file, int count, int64_t* remaining) {
    // A count of 0 or less does nothing and succeeds.
    for (; count > 0; --count) {
        Id id;
        int64_t size = 0;
        RETURN_IF_FAILED(NextChunk(file, id, size, remaining));
        RETURN_IF_FAILED(PassBody(file, size, remaining));
    }
    return S_OK;
}

template <class Format>
HRESULT ChunkFile<Format>::FindRemovable(HANDLE file, const Id& id, bool list, int64_t& remaining, Extent& extent) {
    int64_t size = 0;
    RETURN_IF_FAILED((list ? FindList : FindChunk)(file, id, size, &remaining));
    // Cutting by a size that can't be true would take the chunks behind this one with it.
    if (size > std::min(remaining, BytesLeftInFile(file))) return E_BAD_CHUNK_SIZE;

    // A list's search ends behind its type, so the way back to its start is longer by one id.
    const int64_t headerSize = kHeaderSize + (list ? kIdSize : 0);
    // The last chunk's padding may be missing from the form. With a 12-byte list header at 100 and
    // 5 bytes behind it, the extent is 100 and 18 if padded to 6, but 100 and 17 if only 5 bytes
    // remain.
    extent = {GetFilePosition(file) - headerSize, headerSize + std::min(Padded(size), remaining)};
    remaining -= Padded(size);
    return S_OK;
}

template <class Format>
HRESULT ChunkFile<Format>::RemoveChunk(HANDLE file, const Id& id, int64_t* removed, bool list) {
    if (removed) *removed = 0;
    int64_t remaining = 0;
    Extent chunk;
    RETURN_IF_FAILED(EnterForm(file, remaining));
    RETURN_IF_FAILED(FindRemovable(file, id, list, remaining, chunk));
    RETURN_IF_FAILED(CutFileRange(file, chunk.start, chunk.size));
    // Given as soon as the bytes are gone, so it holds even if the form's size can't be written
    // afterwards. It counts header and padding.
    if (removed) *removed = chunk.size;
    return AddFormSize(file, -chunk.size);
}

// The gap that the removed chunks leave travels along the file, and is cut out once.
template <class Format>
HRESULT ChunkFile<Format>::RemoveEveryChunk(HANDLE file, const Id& id) {
    int64_t remaining = 0;
    Extent gap;
    RETURN_IF_FAILED(EnterForm(file, remaining));
    RETURN_IF_FAILED(FindRemovable(file, id, false, remaining, gap));
    for (Extent next;;) {
        const int64_t gapEnd = gap.start + gap.size;
        // The search left the file at a body, and the move below works on the same file, so each
        // round starts by going behind the gap. The bytes there haven't been moved yet.
        RETURN_IF_FAILED(SetChunkPosition(file, gapEnd));
        // Whatever ends the search, the gap is cut out and the form's size corrected before the
        // result is returned. After a full pass that result is E_ITEM_NOT_FOUND, even though
        // chunks were removed.
        if (const HRESULT found = FindRemovable(file, id, false, remaining, next); FAILED(found)) {
            RETURN_IF_FAILED(CutFileRange(file, gap.start, gap.size));
            RETURN_IF_FAILED(AddFormSize(file, -gap.size));
            return found;
        }
        RETURN_IF_FAILED(MoveFileRangeDown(file, gapEnd, next.start - gapEnd, gap.size));
        // With a gap at 100 of 20 bytes and the next match at 150, also of 20, bytes 120 to 150
        // move down to 100, and the gap is now at 130 with 40 bytes. Neighbouring matches move
        // nothing and only widen it.
        gap = {next.start - gap.size, gap.size + next.size};
    }
}

template <class Format>
HRESULT ChunkFile<Format>::SeekToFormEnd(HANDLE file) {
    int64_t size = 0;
    RETURN_IF_FAILED(EnterForm(file, size));
    // The form may claim a last padding that the file doesn't hold, hence the padded limit; more
    // than that is refused.
    if (size < 0 || size > Padded(BytesLeftInFile(file))) return E_BAD_CHUNK_SIZE;
    RETURN_IF_FAILED(SkipChunkBytes(file, size));
    if (Padding(size) == 0) return S_OK;
    RETURN_IF_FAILED(WriteZeros(file, Padding(size)));
    // With an alignment of 2, a form with 37 bytes behind its type gets one zero byte and grows by
    // 1, so that the next chunk starts aligned.
    return AddFormSize(file, Padding(size));
}

template <class Format>
HRESULT ChunkFile<Format>::AppendChunk(HANDLE file, const Id& id, ByteSpan body, int64_t* total) {
    int64_t added = 0;
    RETURN_IF_FAILED(SeekToFormEnd(file));
    RETURN_IF_FAILED(WriteChunk(file, id, body, &added));
    if (total) *total = added;
    // Comes last: until then the form's old size doesn't include the new chunk, and a bounded walk
    // doesn't see it.
    return AddFormSize(file, added);
}

template <class Format>
HRESULT ChunkFile<Format>::BeginChunk(HANDLE file, const Id& id, int64_t* sizePosition) {
    // Without this position EndChunk couldn't find the header again.
    if (!sizePosition) return E_INVALIDARG;
    RETURN_IF_FAILED(SeekToFormEnd(file));
    *sizePosition = GetFilePosition(file) + kIdSize;
    // The size of 0 holds the place until EndChunk writes the real one. The form's size is also
    // left until then.
    return WriteChunkHeader(file, id, 0);
}

template <class Format>
HRESULT ChunkFile<Format>::EndChunk(HANDLE file, int64_t sizePosition, int64_t size) {
    // The file must be at the body's end, as the zeros are written at the current position. A body
    // of 5 with an alignment of 2 gets one zero, is stored as 6, and with an 8-byte header lets
    // the form grow by 14.
    RETURN_IF_FAILED(WriteZeros(file, Padding(size)));
    RETURN_IF_FAILED(SetChunkSize(file, sizePosition - kIdSize, Padded(size)));
    return AddFormSize(file, kHeaderSize + Padded(size));
}

// The bodies of the templates are only in this file, so a format can be used elsewhere only if it
// is instantiated here.
template class ChunkFile<RiffFormat>;
template class ChunkFile<Wave64Format>;
template class ChunkFile<AiffFormat>;
