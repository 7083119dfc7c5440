// The tag as a whole: between its image and its list of frames.
#include "tags/id3/id3_tag.h"

#include "foundation/status.h"
#include "tags/id3/tag_header.h"

namespace {

constexpr uint64_t kMaxPadding = 1536;
constexpr uint64_t kSizeStep = 1024;
// A small tag could otherwise inflate to gigabytes.
constexpr uint32_t kMaxInflatedBytes = 16 * 1024 * 1024;

// The class made here has to fit the kind that the frame later reports, since readers check
// GetKind and then cast. Null means that memory ran out.
std::unique_ptr<Id3Frame> CreateFrame(Id3FrameKind kind) {
    using Owner = std::unique_ptr<Id3Frame>;
    switch (kind) {
    case Id3FrameKind::Text:
        return Owner(new (std::nothrow) Id3TextFrame);
    case Id3FrameKind::UserText:
        return Owner(new (std::nothrow) Id3UserTextFrame);
    case Id3FrameKind::Url:
        return Owner(new (std::nothrow) Id3UrlFrame);
    case Id3FrameKind::Comment:
        return Owner(new (std::nothrow) Id3CommentFrame);
    case Id3FrameKind::Object:
        return Owner(new (std::nothrow) Id3ObjectFrame);
    default:
        return Owner(new (std::nothrow) Id3Frame);
    }
}

// An unsynchronised tag has a zero stuffed in behind 0xFF bytes, and its inner sizes don't count those.
bool UndoUnsynchronisation(ByteSpan stuffed, GlobalBlock& plain) {
    if (!plain.Resize(stuffed.size())) return false;
    size_t size = 0;
    uint8_t previous = 0;
    for (const uint8_t byte : stuffed) {
        // FF 00 E0 becomes FF E0. Of FF 00 00 only the first zero goes, because the dropped byte
        // still becomes `previous`.
        if (previous != 0xFF || byte != 0) plain[size++] = byte;
        previous = byte;
    }
    plain.Truncate(size);
    return true;
}

}  // namespace

// A missing list counts as an empty tag. Clear drops the list, and the next Append makes a new one
// through this call.
HRESULT Id3Tag::EnsureFrameList() {
    return frames_ ? S_OK : DynArray::Create(frames_.Put(), sizeof(Id3Frame*), 0, 0, DA_THREADSAFE);
}

void Id3Tag::Clear() {
    for (Id3Frame* frame : Frames()) delete frame;
    frames_.Reset();
}

// The list holds bare pointers that the tag owns. Ownership passes only after the insertion
// worked; until then a failure deletes the frame.
HRESULT Id3Tag::Append(std::unique_ptr<Id3Frame> frame) {
    RETURN_IF_FAILED(EnsureFrameList());
    RETURN_IF_FAILED(frames_->GrowAhead());
    RETURN_IF_FAILED(frames_->InsertByValue(DynArray::kEnd, frame.get()));
    frame.release();
    return S_OK;
}

HRESULT Id3Tag::Parse(ByteSpan image) {
    RETURN_IF_FAILED(EnsureFrameList());
    ByteReader reader(image);
    const auto header = reader.Read<Id3TagHeader>();
    if (!reader.Ok()) return E_FILE_READ;
    if (header.majorVersion != Id3TagHeader::kMajorVersion) return E_UNSUPPORTED_VERSION;

    // Lives as long as the function, because the reader may go on reading from it in ParseFrames.
    GlobalBlock plain;
    if (header.flags & Id3TagHeader::kUnsynchronised) {
        if (!UndoUnsynchronisation(reader.Rest(), plain)) return E_OUTOFMEMORY;
        reader = ByteReader(plain);
    }
    // Passing for an empty tag, this one would be overwritten with whatever frames it has.
    if ((header.flags & Id3TagHeader::kExtendedHeader) && !reader.Skip(reader.ReadBe<uint32_t>()))
        return E_FILE_CORRUPT;
    return ParseFrames(reader);
}

// Ends at padding, or when too little is left for a frame header. Frames appended before a failure
// stay in the list. The inflate budget is set once, outside the loop, so it covers the tag and not
// a single frame.
HRESULT Id3Tag::ParseFrames(ByteReader frames) {
    uint32_t inflateBudget = kMaxInflatedBytes;
    while (frames.Remaining() >= Id3Frame::kHeaderSize) {
        const std::string_view id(reinterpret_cast<const char*>(frames.Rest().data()), Id3Frame::kIdSize);
        const bool padding = id[0] == '\0';
        if (padding) break;

        const Id3FrameInfo* row = FindId3FrameInfo(id);
        std::unique_ptr<Id3Frame> frame = CreateFrame(row ? row->kind : Id3FrameKind::Generic);
        if (!frame) return E_OUTOFMEMORY;
        RETURN_IF_FAILED(frame->Parse(frames, inflateBudget));
        if (row) frame->SetKindAndIndex(row->kind, row->index);
        RETURN_IF_FAILED(Append(std::move(frame)));
    }
    return S_OK;
}

uint64_t Id3Tag::GetWriteSize() const {
    uint64_t content = sizeof(Id3TagHeader);
    for (const Id3Frame* frame : Frames()) content += frame->GetWrittenSize();
    // Leaves 513 to 1536 bytes of padding and rounds the whole to a multiple of 1024. Content of
    // 511 bytes gives 2047 / 1024 = 1 step, so 1024 bytes; content of 512 gives 2 steps, so 2048.
    return (content + kMaxPadding) / kSizeStep * kSizeStep;
}

HRESULT Id3Tag::Render(GlobalBlock& image, uint64_t size) const {
    // The first test keeps the subtraction from wrapping around, and the second makes the
    // narrowing cast below lossless.
    if (size < sizeof(Id3TagHeader) || size - sizeof(Id3TagHeader) > Id3TagHeader::kMaxBodySize) return E_INVALIDARG;
    Id3TagHeader header;
    header.SetBodySize(static_cast<uint32_t>(size - sizeof header));
    if (!image.Assign(BytesOf(header))) return E_OUTOFMEMORY;
    for (const Id3Frame* frame : Frames()) RETURN_IF_FAILED(frame->Serialize(image));
    // Checked before the resize, which would otherwise cut off the last frames. The header already
    // states the full size, padding included.
    if (image.size() > size) return E_BUFFER_TOO_SMALL;
    return image.Resize(size) ? S_OK : E_OUTOFMEMORY;
}
