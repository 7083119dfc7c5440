// Chunk files and metadata streams put together by hand.
#pragma once

#include <gtest/gtest.h>

#include "host/document_metadata.h"
#include "tags/chunks/chunk_file.h"
#include "tags/metadata/item_list.h"
#include "tests/support/id3_bytes.h"
#include "tests/support/tools.h"

namespace test {

inline Bytes Copied(ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

template <PlainRecord T>
Bytes Raw(const T& record) {
    return Copied(BytesOf(record));
}

inline Bytes Words(std::initializer_list<uint32_t> words) { return Copied(AsBytes(words.begin(), words.size() * 4)); }
// The terminating zero is part of the bytes, so "abc" gives 4.
inline Bytes AnsiText(const std::string& text) { return Copied(AsBytes(text.c_str(), text.size() + 1)); }
// Two bytes a character and two for the terminator: L"ab" gives 6.
inline Bytes WideText(const std::wstring& text) { return Copied(AsBytes(text.c_str(), text.size() * 2 + 2)); }

// The size word counts the body alone, while an odd body is followed by one zero byte: 5 bytes
// give size 5 and a chunk of 14.
inline Bytes Chunk(std::string_view id, const Bytes& body) {
    return ToBytes(id) + Words({body.size()}) + body + Bytes(body.size() % 2);
}
inline Bytes List(std::string_view type, const Bytes& chunks) { return Chunk("LIST", ToBytes(type) + chunks); }
inline Bytes Riff(const Bytes& chunks, std::string_view type = "WAVE") { return Chunk("RIFF", ToBytes(type) + chunks); }

// Unlike in a RIFF chunk, the size takes in the 24 bytes of id and size. Padding to 8 stays
// uncounted, and the negation works because the size is unsigned: a body of 20 gives size 44 and 4
// bytes of padding.
inline Bytes Wave64Chunk(const GUID& id, const Bytes& body) {
    return Raw(id) + Raw<uint64_t>(body.size() + 24) + body + Bytes(-body.size() % 8);
}
inline Bytes Wave64(const Bytes& chunks) { return Wave64Chunk(Wave64Format::kFormId, Raw(GUID{}) + chunks); }

inline Bytes MarkerBody(uint32_t id, int64_t start, int64_t length, const std::wstring& name) {
    const Bytes text = WideText(name);
    return Raw(MarkerRecord{.id = id, .start = start, .length = length, .nameBytes = text.size()}) + text;
}
inline Bytes TextBody(uint32_t id, const std::wstring& text) {
    return Raw(MetadataTextItem{.id = id, .textBytes = WideText(text).size()}) + WideText(text);
}

inline SharedList NewList() {
    SharedList list;
    EXPECT_EQ(CreateSharedList(list), S_OK);
    return list;
}

// Copies each block whole or without its first bytes; no block may be shorter than from.
inline std::vector<Bytes> Blocks(const SharedList& list, size_t from = 0) {
    std::vector<Bytes> blocks;
    for (const void* block : list->Elements<void*>())
        blocks.push_back(Copied(AsBytes(block, list->BlockSize(block)).subspan(from)));
    return blocks;
}
inline std::vector<Bytes> Bodies(const SharedList& records) { return Blocks(records, kRecordBodyOffset); }

inline ComPtr<host::DocumentMetadata> Document(host::Metadata metadata) {
    return MakeComObject<host::DocumentMetadata>(std::move(metadata));
}

// A test that works on one file, kept open.
class ChunkTest : public testing::Test {
protected:
    // The handle stays with the fixture, so the next Open or Close ends its use. The old one goes
    // first, since the same path is written again.
    HANDLE Open(const Bytes& contents) {
        file_.Reset();
        WriteBytes(path, contents);
        file_ = OpenChunkFile(path.c_str(), kReadWrite);
        return file_.Get();
    }

    Bytes Contents() const {
        const PositionKeeper keeper(file_.Get());
        Bytes contents(GetFileSize64(file_.Get()));
        EXPECT_TRUE(ReadExactlyAt(file_.Get(), 0, contents));
        return contents;
    }

    void Close() { file_.Reset(); }

    // path is built from folder, and file_ is declared after both, so it is destroyed before the
    // folder.
    TempFolder folder;
    const Path path = folder / "media";

private:
    UniqueFile file_;
};

}  // namespace test
