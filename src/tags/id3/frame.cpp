/*
 * Turns the bytes of an ID3v2.3 frame into a payload and back. Parse reads the header, ParseBody
 * strips the extra fields and inflates, and the derived class's Decode then fills its own fields.
 * A change runs the other way: ChangeText or a setter calls RebuildPayload, whose Encode appends
 * to payload_ through the Put operations. While storedBody_ holds the original body, Serialize
 * writes that instead of the payload, and RebuildPayload drops it.
 */
#include "tags/id3/frame.h"

#include "foundation/status.h"
#include "foundation/strings.h"

#include <zlib.h>

namespace {

// Bits of the second flag byte. Each puts a field ahead of the data, in this order: four bytes of
// inflated size, one byte for encryption, one for the group.
constexpr uint8_t kCompressed = 0x80;
constexpr uint8_t kEncrypted = 0x40;
constexpr uint8_t kGrouped = 0x20;

constexpr int kCompressionLevel = 6;
// Deflate spends at least two bits on a run of 258 bytes.
constexpr uint64_t kMaxInflateRatio = 1032;

#pragma pack(push, 1)
// Packed, since alignment would otherwise round its 10 bytes up to 12. The size field doesn't
// count the header.
struct FrameHeader {
    uint32_t id;
    uint32_t bigEndianSize;
    uint8_t statusFlags;
    uint8_t formatFlags;
};
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == Id3Frame::kHeaderSize);

// Room for compress2's output: 100 bytes give 100 + 28 + 13 = 141, where zlib's compressBound asks
// for 113.
size_t DeflateWorstCase(size_t size) { return size + (size + 12) / 4 + 13; }

}  // namespace

void Id3Frame::SetKindAndIndex(Id3FrameKind kind, int index) {
    kind_ = kind;
    tableIndex_ = index;
}

void Id3Frame::FreeData() {
    payload_.Reset();
    storedBody_.Reset();
}

HRESULT Id3Frame::Parse(ByteReader& frames, uint32_t& inflateBudget) {
    // A virtual call, so a derived class drops its old fields too when the object is parsed again.
    FreeData();
    const auto header = frames.Read<FrameHeader>();
    id_ = header.id;
    statusFlags_ = header.statusFlags;
    formatFlags_ = header.formatFlags;
    RETURN_IF_FAILED(ParseBody(frames.TakeUpTo(ByteSwapped(header.bigEndianSize)), inflateBudget));
    ByteReader payload(payload_);
    return Decode(payload) ? S_OK : E_OUTOFMEMORY;
}

HRESULT Id3Frame::ParseBody(ByteSpan body, uint32_t& inflateBudget) {
    ByteReader reader(body);
    const uint32_t statedSize = formatFlags_ & kCompressed ? reader.ReadBe<uint32_t>() : 0;
    if (formatFlags_ & kEncrypted) reader.Skip(1);
    if (formatFlags_ & kGrouped) groupId_ = reader.Read<uint8_t>();

    // A body too short for the fields that its flags announce is kept as opaque, not refused.
    opaque_ = !reader.Ok() || (formatFlags_ & kEncrypted);
    if (!opaque_ && !(formatFlags_ & kCompressed)) return payload_.Assign(reader.Rest()) ? S_OK : E_OUTOFMEMORY;

    // The whole body is stored, extra fields included, because Serialize puts nothing but a header
    // before it.
    if (!storedBody_.Assign(body)) return E_OUTOFMEMORY;
    // Failure here, even for want of budget or memory, only makes the frame opaque; Parse goes on.
    if (!opaque_) opaque_ = FAILED(Inflate(reader.Rest(), statedSize, inflateBudget));
    return S_OK;
}

HRESULT Id3Frame::Inflate(ByteSpan deflated, uint32_t statedSize, uint32_t& budget) {
    // Ten deflated bytes can claim at most 10320, so a wild size is refused before it costs any
    // memory.
    if (statedSize == 0 || statedSize > deflated.size() * kMaxInflateRatio) return E_FILE_CORRUPT;
    if (statedSize > budget) return E_OUTOFMEMORY;
    // Charged before inflating, so a frame that turns out corrupt has used up its share as well.
    budget -= statedSize;
    GlobalBlock inflated;
    if (!inflated.Resize(statedSize)) return E_OUTOFMEMORY;
    uLongf size = statedSize;
    if (uncompress(inflated.data(), &size, deflated.data(), deflated.size()) != Z_OK) return E_FILE_CORRUPT;
    // Copied, so that an overstated size costs no memory for as long as the tag lives.
    return payload_.Assign(ByteSpan(inflated).first(size)) ? S_OK : E_OUTOFMEMORY;
}

// Has to branch as AppendBody does, or the result stops being an upper limit.
size_t Id3Frame::GetWrittenSize() const {
    if (opaque_ || !storedBody_.empty()) return kHeaderSize + storedBody_.size();
    const size_t data =
        formatFlags_ & kCompressed ? sizeof(uint32_t) + DeflateWorstCase(payload_.size()) : payload_.size();
    return kHeaderSize + (formatFlags_ & kGrouped ? 1 : 0) + data;
}

// A failure leaves the bytes appended so far in `out`.
HRESULT Id3Frame::Serialize(GlobalBlock& out) const {
    const size_t start = out.size();
    if (!out.Append(BytesOf(FrameHeader{id_, 0, statusFlags_, formatFlags_}))) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(AppendBody(out));
    // Known only now that the body may have been deflated. If the frame added 30 bytes, the field
    // gets 20.
    StoreBe<uint32_t>(&out[start + offsetof(FrameHeader, bigEndianSize)], out.size() - start - kHeaderSize);
    return S_OK;
}

HRESULT Id3Frame::AppendBody(GlobalBlock& out) const {
    if (opaque_ || !storedBody_.empty()) return out.Append(storedBody_) ? S_OK : E_OUTOFMEMORY;
    const bool compressed = formatFlags_ & kCompressed;
    // Size first, then group, as ParseBody reads them. An encrypted frame is opaque and has
    // already returned.
    if (compressed && !out.Append(BytesOf(ByteSwapped<uint32_t>(payload_.size())))) return E_OUTOFMEMORY;
    if ((formatFlags_ & kGrouped) && !out.Append(BytesOf(groupId_))) return E_OUTOFMEMORY;
    if (compressed) return AppendDeflated(out);
    return out.Append(payload_) ? S_OK : E_OUTOFMEMORY;
}

HRESULT Id3Frame::AppendDeflated(GlobalBlock& out) const {
    const size_t start = out.size();
    // Deflates straight into `out`: it grows by the worst case, compress2 lowers `size` to what it
    // used, and the rest is cut off.
    uLongf size = DeflateWorstCase(payload_.size());
    if (!out.Resize(uint64_t{start} + size) ||
        compress2(&out[start], &size, payload_.data(), payload_.size(), kCompressionLevel) != Z_OK)
        return E_OUTOFMEMORY;
    out.Truncate(start + size);
    return S_OK;
}

HRESULT Id3Frame::ChangeText(Id3Text& field, const wchar_t* text) {
    // An empty payload means a new or opaque frame, whose text reads as empty without being
    // stored; setting "" there must still build a payload.
    if (!payload_.empty() && StrCompare(field.Get(), text) == 0) return S_OK;
    return field.Set(text) ? RebuildPayload() : E_OUTOFMEMORY;
}

HRESULT Id3Frame::RebuildPayload() {
    // Gives Encode an empty payload to append to, and keeps the old one to put back.
    GlobalBlock previous = std::move(payload_);
    if (!Encode()) {
        payload_ = std::move(previous);
        return E_OUTOFMEMORY;
    }
    // Any other flag would describe bytes that are gone.
    formatFlags_ &= kCompressed | kGrouped;
    opaque_ = false;
    storedBody_.Reset();
    return S_OK;
}

bool Id3Frame::PutAnsiText(const wchar_t* text, Ending ending) {
    const size_t start = payload_.size();
    // With a length of -1 the count includes the terminator: 4 for "abc", of which Ending::Open
    // later drops one. A failed count of 0 becomes 1, leaving room for the terminator.
    const int size = std::max(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 1);
    if (!payload_.Resize(uint64_t{start} + size)) return false;
    WideToAnsi(reinterpret_cast<char*>(&payload_[start]), text, size);
    if (ending == Ending::Open) payload_.Truncate(payload_.size() - 1);
    return true;
}

bool Id3Frame::PutEncoding(std::initializer_list<const Id3Text*> texts) {
    // One encoding byte covers all the frame's texts, so a single text that needs UTF-16 takes the
    // others with it.
    encoding_ = std::ranges::any_of(texts, &Id3Text::NeedsUnicode) ? Id3Encoding::Utf16 : Id3Encoding::Ansi;
    return PutBytes(BytesOf(encoding_));
}

bool Id3Frame::PutText(const Id3Text& text, Ending ending) {
    const size_t units = StrLen(text.Get()) + (ending == Ending::Terminated ? 1 : 0);
    // Each text gets its own byte order mark: "Hi" takes 6 bytes open and 8 terminated.
    if (encoding_ == Id3Encoding::Utf16)
        return PutBytes(BytesOf(kByteOrderMark)) && PutBytes(AsBytes(text.Get(), units * sizeof(wchar_t)));
    // PutEncoding chose encoding 0 only for texts of ISO-8859-1, whose characters are their bytes.
    const size_t start = payload_.size();
    if (!payload_.Resize(uint64_t{start} + units)) return false;
    std::copy_n(text.Get(), units, &payload_[start]);
    return true;
}
