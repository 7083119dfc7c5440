#include "plugin/network/stream_head.h"

#include "foundation/file.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/mpeg/frame_sync.h"
#include "plugin/reading/tag_texts.h"
#include "sdk/fourcc.h"

#include <cstring>

namespace {

// A server is a stranger, and mustn't be able to fill the memory or the disk before a sound is heard. A
// line may be as long as a head, which bounds it, so that a field is read alike from either place.
constexpr size_t kLineCapacity = NetBlockRing::kLongestHead + 1;
// Room for the longest name of a field that is read, and for the start of a status line.
constexpr size_t kNameCapacity = 16;
constexpr size_t kMaxTagBytes = 32 * 1024 * 1024;

constexpr uint8_t kFrameSyncByte = 0xFF;

enum class LineKind { kStatus, kField, kContinued, kEmpty, kOther };

constexpr bool IsControl(uint8_t byte) { return byte < ' ' || byte == 0x7F; }
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The characters of a field's name, as HTTP has them.
constexpr bool IsTokenCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

}  // namespace

// One is made for all the lines of a head, since it has room for the longest.
struct HeaderLine {
    size_t start = 0;  // Where its first byte stands.
    size_t length = 0;
    bool isEnded = false;     // By a line feed or a zero byte, which it took in.
    bool isIndented = false;  // Its text begins after the blanks that it began with.
    GlobalArray<char> text;   // Terminated.

    [[nodiscard]] bool MakeRoom() { return text.Resize(kLineCapacity); }
    void Begin(size_t at) {
        start = at;
        length = 0;
        isEnded = false;
        isIndented = false;
        text[0] = '\0';
    }
};

namespace {

// Takes the bytes of a line from `cursor` on, dropping control characters, and moves the cursor past it: past
// the line feed or zero byte that ends it, or up to a frame's first byte, which no line of a head holds.
// False when the bytes end first; the scan then goes on from the cursor once more have come.
bool ReadHeaderLine(ByteSpan bytes, size_t& cursor, HeaderLine& line) {
    for (; cursor < bytes.size(); ++cursor) {
        const uint8_t byte = bytes[cursor];
        if (byte == kFrameSyncByte) return true;
        if (byte == '\n' || byte == '\0') {
            ++cursor;
            line.isEnded = true;
            return true;
        }
        if (line.length == 0 && IsBlank(static_cast<char>(byte))) {
            line.isIndented = true;
            continue;
        }
        if (IsControl(byte) || line.length + 1 == line.text.size()) continue;
        line.text[line.length++] = static_cast<char>(byte);
        line.text[line.length] = '\0';
    }
    return false;
}

// The start of the line up to its colon, if any, in upper case: as much as tells its kind and its name.
void UpperCaseName(const HeaderLine& line, char (&name)[kNameCapacity]) {
    size_t length = 0;
    for (; length + 1 < kNameCapacity && length < line.length && line.text[length] != ':'; ++length)
        name[length] = line.text[length];
    name[length] = '\0';
    CharUpperA(name);
}

bool StartsWithIcy(const HeaderLine& line) {
    char name[kNameCapacity];
    UpperCaseName(line, name);
    return std::strncmp(name, "ICY ", 4) == 0;
}

// A field is a name, a colon and its value, as "icy-metaint:8192", and WinINet takes blanks before the line and
// the colon too; a status line begins with "ICY ", as a station's own first line does. Another line that begins
// with a blank continues the field before it, as HTTP once allowed. Anything else is no line of a head: audio,
// or a page.
LineKind KindOf(const HeaderLine& line) {
    if (line.length == 0) return line.isEnded ? LineKind::kEmpty : LineKind::kOther;
    if (StartsWithIcy(line)) return LineKind::kStatus;
    size_t nameLength = 0;
    while (nameLength < line.length && IsTokenCharacter(line.text[nameLength])) ++nameLength;
    size_t colon = nameLength;
    while (colon < line.length && IsBlank(line.text[colon])) ++colon;
    if (nameLength > 0 && colon < line.length && line.text[colon] == ':') return LineKind::kField;
    return line.isIndented ? LineKind::kContinued : LineKind::kOther;
}

// The text after the field's colon. An HTTP head's value begins after the blanks that follow the colon, and
// WinINet adds one of its own; a station's own lines are kept as they came.
HRESULT CopyHeaderValue(const HeaderLine& line, GlobalArray<wchar_t>& value, bool skipsBlanks) {
    const char* text = std::strchr(line.text.data(), ':') + 1;
    while (skipsBlanks && IsBlank(*text)) ++text;
    if (!value.Resize(std::strlen(text) + 1)) return E_OUTOFMEMORY;
    AnsiToWide(value.data(), text, value.size());
    return S_OK;
}

}  // namespace

// The deadline is looked at before every block, since a server that keeps sending never lets a wait run out.
HRESULT HeadBuffer::Gather(size_t count) {
    while (bytes_.size() < count && !ended_) {
        MutableByteSpan block;
        timedOut_ = GetTickCount64() >= deadline_ || ring_.PopBlock(block, deadline_) == E_FILE_READ;
        if (timedOut_) return E_FILE_READ;
        const bool isEnd = block.empty();
        const bool copied = bytes_.Append(metadata_.Strip(block));
        ring_.ReleaseBlock();
        // To find the end by asking for another block would tell the host that we are buffering again.
        ended_ = isEnd || ring_.IsDrained();
        if (!copied) return E_OUTOFMEMORY;
    }
    return bytes_.size() < count ? ring_.GetResult() : S_OK;
}

void HeadBuffer::StripIcyMetadata(uint32_t interval) {
    metadata_.SetInterval(interval);
    bytes_.Truncate(metadata_.Strip(bytes_).size());
}

void HeadBuffer::Drop(size_t count) {
    if (count == 0) return;
    std::copy(bytes_.begin() + count, bytes_.end(), bytes_.begin());
    bytes_.Truncate(bytes_.size() - count);
    dropped_ += count;
}

HRESULT StreamHead::ParseStreamHead(HeadBuffer& buffer, ByteSpan serverHead) {
    HeaderLine line;
    if (!line.MakeRoom()) return E_OUTOFMEMORY;
    bool isBareStatus = false;
    RETURN_IF_FAILED(ReadServerHead(serverHead, line, isBareStatus));
    // An interval that the HTTP head states counts from the first byte of the body, whatever that holds.
    if (icyMetadataInterval_ > 0) buffer.StripIcyMetadata(icyMetadataInterval_);
    // WinINet reports a station's own status line as a bare "HTTP/1.0 200 OK", and hands on the rest of its
    // head as the start of the body.
    RETURN_IF_FAILED(ReadBodyHead(buffer, line, isBareStatus));

    RETURN_IF_FAILED(buffer.Gather(kId3v2HeaderBytes));
    // That status line is all there is to tell a station that is full from one that plays; so a station
    // that sends no more than a head has refused the listener.
    if (isBareStatus && buffer.Bytes().empty()) return E_BUSY;
    const size_t tagLength = Id3v2TagLength(buffer.Bytes());
    return tagLength > 0 ? SaveTag(buffer, tagLength) : S_OK;
}

HRESULT StreamHead::ReadServerHead(ByteSpan head, HeaderLine& line, bool& isBareStatus) {
    bool hasFields = false;
    for (size_t cursor = 0; cursor < head.size();) {
        line.Begin(cursor);
        // A frame's first byte in a line of WinINet's head would hold the cursor.
        if (ReadHeaderLine(head, cursor, line) && !line.isEnded) ++cursor;
        const LineKind kind = KindOf(line);
        if (kind == LineKind::kStatus || kind == LineKind::kField) RETURN_IF_FAILED(TakeLine(line, true));
        hasFields |= kind == LineKind::kField;
    }
    isBareStatus = !head.empty() && !hasFields;
    return S_OK;
}

// The head in the body is its lines up to the first empty one, and the audio begins right after that, with
// whatever byte it may begin. A station that runs its lines into the audio ends its head at the first that
// isn't one. A body that doesn't begin with a line of a head holds none, unless WinINet took in a station's
// status line, whose head may be no more than the empty line.
HRESULT StreamHead::ReadBodyHead(HeadBuffer& buffer, HeaderLine& line, bool isExpected) {
    bool isInHead = isExpected;
    for (size_t cursor = 0;;) {
        line.Begin(cursor);
        for (;;) {
            if (cursor >= NetBlockRing::kLongestHead) return E_FILE_CORRUPT;
            if (ReadHeaderLine(buffer.Bytes(), cursor, line)) break;
            RETURN_IF_FAILED(buffer.Gather(cursor + 1));
            if (cursor == buffer.Bytes().size()) break;
        }
        const LineKind kind = KindOf(line);
        const bool isHeadLine = kind == LineKind::kStatus || kind == LineKind::kField;
        if (isHeadLine) {
            isInHead = true;
            RETURN_IF_FAILED(TakeLine(line, false));
            continue;
        }
        // WinINet passes over what such a line adds to a field, and so does this.
        if (kind == LineKind::kContinued && isInHead) continue;
        if (!isInHead) return S_OK;
        buffer.Drop(kind == LineKind::kEmpty ? cursor : line.start);
        if (icyMetadataInterval_ > 0 && !buffer.MetadataFilter().IsActive())
            buffer.StripIcyMetadata(icyMetadataInterval_);
        return S_OK;
    }
}

HRESULT StreamHead::TakeLine(const HeaderLine& line, bool fromServer) {
    char upper[kNameCapacity];
    UpperCaseName(line, upper);
    if (KindOf(line) == LineKind::kStatus) return std::strstr(upper, "ICY 400") ? E_BUSY : S_OK;
    for (size_t end = std::strlen(upper); end > 0 && IsBlank(upper[end - 1]);) upper[--end] = '\0';

    if (std::strcmp(upper, "ICY-METAINT") == 0) {
        GlobalArray<wchar_t> interval;
        RETURN_IF_FAILED(CopyHeaderValue(line, interval, true));
        icyMetadataInterval_ = ParseIcyMetadataInterval(interval.data());
        return S_OK;
    }
    Text* value = std::strcmp(upper, "ICY-NAME") == 0    ? &icyName_
                  : std::strcmp(upper, "ICY-GENRE") == 0 ? &icyGenre_
                  : std::strcmp(upper, "ICY-URL") == 0   ? &icyUrl_
                                                         : nullptr;
    return value ? CopyHeaderValue(line, *value, fromServer) : S_OK;
}

HRESULT StreamHead::SaveTag(HeadBuffer& buffer, size_t length) {
    if (length > kMaxTagBytes) return E_FILE_CORRUPT;
    if (tagFile_.Create(L"ID3") != S_OK) return E_FILE_CREATE;
    while (length > 0) {
        RETURN_IF_FAILED(buffer.Gather(1));
        const ByteSpan piece = ByteReader(buffer.Bytes()).TakeUpTo(length);
        if (piece.empty()) return E_FILE_READ;
        if (!WriteAll(tagFile_.Handle(), piece)) return E_FILE_WRITE;
        length -= piece.size();
        buffer.Drop(piece.size());
    }
    tagFile_.CloseFile();
    return S_OK;
}

HRESULT StreamHead::GetInfoText(uint32_t id, wchar_t* buffer, int32_t& length) const {
    if (buffer && length > 0) *buffer = L'\0';
    const HRESULT fromTag = tagFile_.Exists() ? ReadId3TextByInfoId(tagFile_.Path(), id, buffer, length) : S_FALSE;
    if (fromTag == S_OK) return S_OK;

    const Text* text = id == FourCC("TURL")   ? &icyUrl_
                       : id == FourCC("INAM") ? &icyName_
                       : id == FourCC("IGNR") ? &icyGenre_
                                              : nullptr;
    if (!text) return E_ITEM_NOT_FOUND;
    if (text->empty()) return fromTag;
    if (buffer) StrCopyNLen(buffer, text->data(), length);
    length = StrLen(text->data()) + 1;
    return S_OK;
}

void StreamHead::Clear() {
    tagFile_.Delete();
    for (Text* text : {&icyName_, &icyGenre_, &icyUrl_}) text->Reset();
    icyMetadataInterval_ = 0;
}
