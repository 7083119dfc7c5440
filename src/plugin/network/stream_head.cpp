#include "plugin/network/stream_head.h"

#include "foundation/file.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/mpeg/file_scan.h"
#include "plugin/reading/tag_texts.h"
#include "sdk/fourcc.h"

#include <cstring>

namespace {

// A server is a stranger, and mustn't be able to fill the memory or the disk before a sound is heard.
constexpr size_t kLineCapacity = 4096;
constexpr size_t kMaxIcyBytes = 64 * 1024;
constexpr size_t kMaxTagBytes = 32 * 1024 * 1024;

constexpr size_t kTagHeaderBytes = 10;
constexpr uint8_t kFrameSyncByte = 0xFF;

struct HeaderLine {
    size_t start = 0;  // Where its first character stands in the buffer.
    size_t length = 0;
    char text[kLineCapacity] = {};
};

constexpr bool IsControl(uint8_t byte) { return byte < ' ' || byte == 0x7F; }

// Reads the next line that isn't empty, and moves the cursor past it. Where the audio begins or the
// download ends, it ends too, and may then be empty.
HRESULT ReadHeaderLine(HeadBuffer& buffer, size_t& cursor, HeaderLine& line) {
    for (; cursor < kMaxIcyBytes; ++cursor) {
        if (line.length == 0) line.start = cursor;
        RETURN_IF_FAILED(buffer.Gather(cursor + 1));
        if (cursor == buffer.Bytes().size()) return S_OK;

        const uint8_t byte = buffer.Bytes()[cursor];
        if (byte == kFrameSyncByte) return S_OK;
        if ((byte == '\n' || byte == '\0') && line.length > 0) {
            ++cursor;
            return S_OK;
        }
        if (IsControl(byte)) continue;
        if (line.length + 1 == kLineCapacity) break;
        line.text[line.length++] = byte;
    }
    return E_FILE_CORRUPT;
}

HeaderLine UpperCaseAnsi(HeaderLine line) {
    CharUpperA(line.text);
    return line;
}

bool FindSubstring(const HeaderLine& line, const char* part) { return std::strstr(line.text, part) != nullptr; }

// A line without a value changes nothing.
HRESULT CopyHeaderValue(const HeaderLine& line, GlobalArray<wchar_t>& value) {
    const char* colon = std::strchr(line.text, ':');
    if (!colon) return S_FALSE;
    if (!value.Resize(std::strlen(colon))) return E_OUTOFMEMORY;
    AnsiToWide(value.data(), colon + 1, value.size());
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

void HeadBuffer::StripIcyMetadata(uint32_t interval, int64_t audioStart) {
    metadata_.SetInterval(interval, dropped_ - audioStart);
    bytes_.Truncate(metadata_.Strip(bytes_).size());
}

void HeadBuffer::Drop(size_t count) {
    if (count == 0) return;
    std::copy(bytes_.begin() + count, bytes_.end(), bytes_.begin());
    bytes_.Truncate(bytes_.size() - count);
    dropped_ += count;
}

HRESULT StreamHead::ParseStreamHead(HeadBuffer& buffer) {
    RETURN_IF_FAILED(buffer.Gather(kTagHeaderBytes));
    const size_t tagLength = Id3v2TagLength(buffer.Bytes());
    return tagLength > 0 ? SaveTag(buffer, tagLength) : ReadIcyLines(buffer);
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

HRESULT StreamHead::ReadIcyLines(HeadBuffer& buffer) {
    for (size_t cursor = 0;;) {
        HeaderLine line;
        RETURN_IF_FAILED(ReadHeaderLine(buffer, cursor, line));
        const HeaderLine upper = UpperCaseAnsi(line);
        if (!FindSubstring(upper, "ICY")) {
            // The audio begins after the line feed that ends the head, although what follows it up to the
            // first line of sense is passed over.
            size_t audioStart = line.start;
            while (audioStart > 0 && buffer.Bytes()[audioStart - 1] != '\n') --audioStart;
            icyAudioStart_ = buffer.Offset() + audioStart;
            buffer.Drop(line.start);
            return S_OK;
        }
        if (FindSubstring(upper, "ICY-METAINT")) {
            GlobalArray<wchar_t> interval;
            RETURN_IF_FAILED(CopyHeaderValue(line, interval));
            if (!interval.empty()) icyMetadataInterval_ = ParseIcyMetadataInterval(interval.data());
            continue;
        }
        Text* value = FindSubstring(upper, "ICY-NAME")    ? &icyName_
                      : FindSubstring(upper, "ICY-GENRE") ? &icyGenre_
                      : FindSubstring(upper, "ICY-URL")   ? &icyUrl_
                                                          : nullptr;
        if (value)
            RETURN_IF_FAILED(CopyHeaderValue(line, *value));
        else if (FindSubstring(upper, "ICY 400 SERVER FULL"))
            return E_BUSY;
    }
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
    icyAudioStart_ = 0;
}
