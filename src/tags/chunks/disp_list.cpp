/*
 * Moves clipboard data between a stream, a list of at most two entries and the "DISP" chunks of a
 * file. The list's formats decide what is read from a file: a chunk of another format is passed
 * by. Writing goes on from the file's position, while reading walks the chunks ahead until no more
 * are found and then returns to where it began.
 */
#include "tags/chunks/disp_list.h"

#include "tags/chunks/stream_io.h"

namespace {

constexpr int64_t kFormatSize = sizeof(uint32_t);

HRESULT ReadEntry(IStream* stream, DispList::Entry& entry) {
    uint32_t format = 0;
    uint32_t size = 0;
    RETURN_IF_FAILED(ReadStreamRecord(stream, format));
    RETURN_IF_FAILED(ReadStreamRecord(stream, size));
    if (size == 0) return S_OK;
    entry.data.Reset();
    GlobalBlock data;
    RETURN_IF_FAILED(AppendStreamBytes(stream, size, data));
    entry = {format, std::move(data)};
    return S_OK;
}

// Keeps the file's position.
HRESULT ReadDispBody(HANDLE file, int64_t size, DispList& list) {
    const PositionKeeper keeper(file);
    uint32_t format = 0;
    RETURN_IF_FAILED(ReadChunkBytes(file, MutableBytesOf(format)));
    DispList::Entry* entry = list.Find(format);
    if (!entry) return S_OK;
    // Checked before memory is taken, so that a false size can't ask for more than the file holds.
    // The format's 4 bytes are already read and count on neither side.
    if (size - kFormatSize > BytesLeftInFile(file)) return E_FILE_READ;
    return entry->data.Resize(size - kFormatSize) ? ReadChunkBytes(file, entry->data) : E_OUTOFMEMORY;
}

// Ends with E_ITEM_NOT_FOUND when all went well.
template <class Format>
HRESULT WalkDispChunks(HANDLE file, DispList& list, int64_t* remaining) {
    using File = ChunkFile<Format>;
    // The loop ends only through a failed status. ReadDispBody puts the position back, so PassBody
    // starts at the body, and a later chunk of the same format replaces the data of an earlier
    // one.
    for (int64_t size = 0;;) {
        RETURN_IF_FAILED(File::FindChunk(file, Format::kDispId, size, remaining));
        if (size >= kFormatSize) RETURN_IF_FAILED(ReadDispBody(file, size, list));
        RETURN_IF_FAILED(File::PassBody(file, size, remaining));
    }
}

}  // namespace

DispList::Entry* DispList::Find(uint32_t format) {
    Entry* found = std::ranges::find(entries_, entries_ + count_, format, &Entry::format);
    return found == entries_ + count_ ? nullptr : found;
}

int DispList::SetData(uint32_t format, ByteSpan data) {
    Entry* entry = Find(format);
    GlobalBlock copy;
    // The copy is complete before the entry changes, so running out of memory keeps the old data.
    if (!entry || !copy.Assign(data)) return -1;
    entry->data = std::move(copy);
    return 0;
}

void DispList::FreeData() {
    for (Entry& entry : entries_) entry.data.Reset();
}

HRESULT DispList::ReadFromStream(IStream* stream) {
    uint32_t count = 0;
    RETURN_IF_FAILED(ReadStreamRecord(stream, count));
    // A count of 5 is cut to 2, and a count of 1 also hides the second entry from later searches.
    count_ = std::min<size_t>(count, std::size(entries_));
    for (Entry& entry : std::span(entries_, count_)) RETURN_IF_FAILED(ReadEntry(stream, entry));
    return S_OK;
}

template <class Format>
HRESULT DispList::WriteChunks(HANDLE file, const DispList& list, int64_t& total) {
    using File = ChunkFile<Format>;
    total = 0;
    for (const auto& [format, data] : list.Entries()) {
        if (data.empty()) continue;
        // Five bytes of data make 9 with the format: RIFF adds 1 zero to reach 10, and Wave64 adds
        // 7 to reach 16.
        const int64_t size = kFormatSize + data.size();
        // A Wave64 file has the padding inside this chunk's size.
        RETURN_IF_FAILED(
            File::WriteChunkHeader(file, Format::kDispId, Format::kSizeCountsHeader ? File::Padded(size) : size));
        RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(format)));
        RETURN_IF_FAILED(WriteChunkBytes(file, data));
        RETURN_IF_FAILED(WriteZeros(file, File::Padding(size)));
        total += File::kHeaderSize + File::Padded(size);
    }
    return S_OK;
}

template <class Format>
HRESULT DispList::ReadChunks(HANDLE file, DispList& list, int64_t* remaining) {
    if (list.Entries().empty()) return S_OK;
    const PositionKeeper keeper(file);
    // Finding no further chunk is how the walk normally ends, so that status becomes success.
    const HRESULT status = IgnoreNotFound(WalkDispChunks<Format>(file, list, remaining));
    if (FAILED(status)) list.FreeData();
    return status;
}

// The templates' bodies are visible only here, so another format needs its own lines.
template HRESULT DispList::WriteChunks<RiffFormat>(HANDLE, const DispList&, int64_t&);
template HRESULT DispList::WriteChunks<Wave64Format>(HANDLE, const DispList&, int64_t&);
template HRESULT DispList::ReadChunks<RiffFormat>(HANDLE, DispList&, int64_t*);
template HRESULT DispList::ReadChunks<Wave64Format>(HANDLE, DispList&, int64_t*);
