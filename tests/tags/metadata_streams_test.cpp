/*
 * Reads metadata back through IStream objects and compares the exact HRESULT and bytes. The list
 * fixture builds its stream over a shared list that is filled afterwards, so later items must
 * still show up. The chunk fixture writes a file, reopens it and serves its chunks as records. The
 * two kinds end differently: a short read gives S_OK from a list stream but S_FALSE from a chunk
 * file stream.
 */
#include "tags/metadata/chunk_file_stream.h"
#include "tags/metadata/list_streams.h"
#include "tests/tags/chunk_fixtures.h"

namespace {

using namespace test;

using Answer = std::pair<HRESULT, Bytes>;

Answer Read(IStream& stream, size_t size) {
    Bytes bytes(size + 1);
    // A stream that fails must still store 0 here; an untouched 99 would leave 99 bytes in the
    // answer.
    ULONG bytesRead = 99;
    const HRESULT status = stream.Read(bytes.data(), size, &bytesRead);
    bytes.resize(bytesRead);
    return {status, bytes};
}

Bytes ReadInPieces(IStream& stream, size_t size) {
    Bytes all;
    // A default Answer holds S_OK, which starts the loop. The bytes are added before the status is
    // tested, so a last piece that comes with S_FALSE is kept.
    for (Answer answer; answer.first == S_OK; all = all + answer.second) answer = Read(stream, size);
    return all;
}

// The position, or the failure.
int64_t Seek(IStream& stream, int offset, DWORD origin) {
    ULARGE_INTEGER position = {};
    const HRESULT status = stream.Seek({.QuadPart = offset}, origin, &position);
    // A failed HRESULT is negative, so it can't pass for a position.
    return FAILED(status) ? status : static_cast<int64_t>(position.QuadPart);
}

class ListStreams : public testing::Test {
protected:
    void Fill() {
        AppendItem(*list, first);
        AppendItem(*list, second);
    }

    // The order of these members matters: the stream is built from the list, and the expected
    // bytes from both items.
    SharedList list = NewList();
    const ComPtr<IStream> stream = MakeComObject<SummaryListStream>(list);
    const Bytes first = TextBody(FourCC("INAM"), L"Title");
    const Bytes second = TextBody(FourCC("IART"), L"A");
    // Three 32-bit words come first: 12 is their own size in bytes, and the last one counts the
    // items.
    const Bytes whole = Words({12, 100, 2}) + first + second;
};

TEST_F(ListStreams, AnEmptyListIsItsHeader) {
    EXPECT_EQ(Read(*stream.Get(), 100), Answer(S_OK, Words({12, 100, 0})));
    EXPECT_EQ(Read(*stream.Get(), 1), Answer(E_INVALIDARG, {}));
    EXPECT_EQ(Read(*MakeComObject<MarkerListStream>(nullptr).Get(), 1), Answer(E_END_OF_DATA, {}));
}

TEST_F(ListStreams, PiecesOfAnySizeGiveTheSameBytesAndTheEndIsAFailure) {
    Fill();
    for (const size_t size : {1, 4, 13, 1000}) {
        // The offset 5 has no effect: the position is 0 and the reads start again at the first
        // byte.
        EXPECT_EQ(Seek(*stream.Get(), 5, STREAM_SEEK_SET), 0);
        EXPECT_EQ(ReadInPieces(*stream.Get(), size), whole) << size;
    }
    Seek(*stream.Get(), 0, STREAM_SEEK_SET);
    EXPECT_EQ(Read(*stream.Get(), 0), Answer(E_INVALIDARG, {}));
    // A read of the exact size doesn't notice the end. The next one finds nothing and gives
    // E_FAIL, and the one after that E_INVALIDARG.
    EXPECT_EQ(Read(*stream.Get(), whole.size()), Answer(S_OK, whole));
    EXPECT_EQ(Read(*stream.Get(), 1), Answer(E_FAIL, {}));
    EXPECT_EQ(Read(*stream.Get(), 1), Answer(E_INVALIDARG, {}));
}

TEST_F(ListStreams, SeeksSkipBytesAndReportItems) {
    Fill();
    Read(*stream.Get(), 12);
    // This stops at the end of the second item, 12 bytes in, and the result is the item's index.
    // Going back 4 reaches byte 8, where its text starts.
    EXPECT_EQ(Seek(*stream.Get(), first.size() + 12, STREAM_SEEK_CUR), 1);
    EXPECT_EQ(Seek(*stream.Get(), -4, STREAM_SEEK_CUR), 1);
    EXPECT_EQ(Read(*stream.Get(), 2), Answer(S_OK, {'A', 0}));
    EXPECT_EQ(Seek(*stream.Get(), 2, STREAM_SEEK_CUR), 1);
    EXPECT_EQ(Seek(*stream.Get(), 1, STREAM_SEEK_CUR), E_END_OF_DATA);
    EXPECT_EQ(Seek(*stream.Get(), -4, STREAM_SEEK_END), 2);
}

TEST_F(ListStreams, AStreamGoesOnAfterItsMakerHasDroppedTheList) {
    Fill();
    // The fixture's reference dies with this statement, so an unexpired list is one that the
    // stream holds.
    const std::weak_ptr<DynArray> watched = std::exchange(list, nullptr);
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(ReadInPieces(*stream.Get(), 7), whole);
}

TEST_F(ListStreams, AnItemThatOverstatesItsSizeExposesNoOtherMemory) {
    const Bytes item = Raw(MediaLibraryItem{.size = 0xFFFFFFF0, .firstBytes = 1000});
    AppendItem(*list, item);
    EXPECT_EQ(ReadInPieces(*MakeComObject<MediaLibraryListStream>(list).Get(), 4096), Words({12, 100, 1}) + item);
}

TEST_F(ListStreams, RecordsCarryTheirKind) {
    AppendRecord(*list, kKindMarkers, first);
    ComPtr<IStream> records;
    ASSERT_EQ(CreateRecordListStream(list, GuidOfKind(kKindMarkers), records.GetAddressOf()), S_OK);
    const Bytes guid = {0x56, 0x62, 0xF7, 0xAB, 0x2D, 0x39, 0xD2, 0x11, 0x86, 0xC7, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    // Both headers take 28 bytes: three words and a GUID for the stream, two words, a GUID and the
    // body size for the record.
    EXPECT_EQ(ReadInPieces(*records.Get(), 5),
              Words({28, 100, 1}) + guid + Words({28, 100}) + guid + Words({first.size()}) + first);
}

class ChunkFileStreams : public ChunkTest {
protected:
    ComPtr<IStream> Serve(const Bytes& contents) {
        WriteBytes(path, contents);
        ComPtr<IStream> stream;
        // True means that the chunk is left out.
        const ChunkFilter withoutSound = [](HANDLE, uint32_t id) { return id == FourCC("data"); };
        EXPECT_EQ(CreateChunkFileStream(OpenForReading(path.c_str()).Detach(), withoutSound, stream.GetAddressOf()),
                  S_OK);
        return stream;
    }

    static Bytes Header(uint32_t count) {
        return Raw(MetadataStreamHeader{.count = count, .kind = GuidOfKind(kKindRawChunks)});
    }

    static Bytes Record(const Bytes& body) {
        return Raw(MetadataRecordHeader{.kind = GuidOfKind(kKindRawChunks), .bodySize = body.size()}) + body;
    }
};

TEST_F(ChunkFileStreams, ServesTheChunksThatPassTheFilter) {
    const auto stream =
        Serve(Riff(Chunk("odd ", {1, 2, 3}) + Chunk("data", Bytes(3)) + Chunk("none", {}) + List("INFO", {})));
    // The record holds the real size 3 and no pad byte. The empty chunk is dropped, but the empty
    // list stays, as its type is a body of 4 bytes.
    const Bytes whole = Header(2) + Record(ToBytes("odd ") + Words({3}) + Bytes{1, 2, 3}) + Record(List("INFO", {}));
    EXPECT_EQ(Read(*stream.Get(), 1000), Answer(S_FALSE, whole));
    EXPECT_EQ(Seek(*stream.Get(), 1, STREAM_SEEK_CUR), E_NOTIMPL);
    Seek(*stream.Get(), 0, STREAM_SEEK_SET);
    EXPECT_EQ(ReadInPieces(*stream.Get(), 5), whole);
}

TEST_F(ChunkFileStreams, DamageEndsTheStream) {
    const Bytes real = Chunk("real", Bytes(2));
    // Sixty headers of 8 zero bytes stand before the real chunk, which is not reached.
    EXPECT_EQ(Read(*Serve(Riff(Bytes(60 * 8) + real)).Get(), 1000), Answer(S_FALSE, Header(0)));
    // With its 8 header bytes this size is exactly 2^32, which wraps to 0 in 32 bits and would
    // lead back to the same chunk.
    EXPECT_EQ(Read(*Serve(Riff(ToBytes("data") + Words({0xFFFFFFF8}) + real)).Get(), 1000), Answer(S_FALSE, Header(0)));
    EXPECT_EQ(Read(*Serve(Bytes(100)).Get(), 1000), Answer(E_FILE_READ, Header(0)));
}

}  // namespace
