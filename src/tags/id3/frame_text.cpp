/*
 * Converts stored texts to wide characters and decides whether encoding 0 can hold them.
 * Id3Text::Read cuts one text out of the payload with TakeTerminated and passes it to DecodeBytes
 * or DecodeUtf16. Read and Set both work out needsUnicode_ afresh, which a frame consults when it
 * chooses its encoding.
 */
#include "tags/id3/frame_text.h"

#include "foundation/strings.h"

namespace {

// Steps by whole units, so the zero byte inside a UTF-16 "A" doesn't end the text. The terminator
// is skipped but not returned; if it is missing, the skip overruns and the reader stops being Ok.
template <class Unit>
ByteSpan TakeTerminated(ByteReader& payload) {
    const ByteSpan rest = payload.Rest();
    size_t length = 0;
    while (rest.size() - length >= sizeof(Unit) && LoadLe<Unit>(&rest[length]) != 0) length += sizeof(Unit);
    payload.Skip(length + sizeof(Unit));
    return rest.first(length);
}

}  // namespace

bool FitsEncodingZero(const wchar_t* text) {
    constexpr wchar_t kLastLatin1 = 0xFF;
    for (; *text != L'\0'; ++text) {
        if (*text < 0x80) continue;
        if (*text > kLastLatin1) return false;
        // A byte that the code page takes as the first of two fails alone.
        const char byte = static_cast<char>(*text);
        wchar_t read = 0;
        // In code page 1252 the byte 0xE9 reads back as U+00E9 and passes, while 0x80 reads as
        // U+20AC and fails.
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &read, 1) != 1 || read != *text) return false;
    }
    return true;
}

void Id3Text::CopyTo(TextBuffer buffer) const { StrCopyN(buffer.data(), Get(), static_cast<int>(buffer.size())); }

bool Id3Text::Set(const wchar_t* text) {
    const int capacity = StrLen(text) + 1;
    // Filled before chars_ is replaced, so a failure keeps the old text.
    GlobalArray<wchar_t> copy;
    if (!copy.Resize(capacity)) return false;
    StrCopyN(copy.data(), text, capacity);
    chars_ = std::move(copy);
    needsUnicode_ = !FitsEncodingZero(Get());
    return true;
}

bool Id3Text::Read(ByteReader& payload, Id3Encoding encoding) {
    *this = {};
    switch (encoding) {
    case Id3Encoding::Utf16:
    case Id3Encoding::Utf16BigEndian:
        if (!DecodeUtf16(TakeTerminated<uint16_t>(payload), encoding == Id3Encoding::Utf16BigEndian)) return false;
        break;
    case Id3Encoding::Utf8:
        if (!DecodeBytes(TakeTerminated<uint8_t>(payload), CP_UTF8)) return false;
        break;
    // An unknown encoding byte, such as 9, is read as ANSI.
    default:
        if (!DecodeBytes(TakeTerminated<uint8_t>(payload), CP_ACP)) return false;
    }
    needsUnicode_ = !FitsEncodingZero(Get());
    return true;
}

bool Id3Text::DecodeBytes(ByteSpan bytes, UINT codePage) {
    if (bytes.empty()) return true;
    // No code page makes more than one unit of a byte.
    if (!chars_.Resize(bytes.size() + 1)) return false;
    const int size = static_cast<int>(bytes.size());
    MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes.data()), size, chars_.data(), size);
    return true;
}

bool Id3Text::DecodeUtf16(ByteSpan bytes, bool bigEndian) {
    const uint16_t mark = ByteReader(bytes).Read<uint16_t>();
    // A mark in the bytes overrides the order that the encoding implies, and is not part of the
    // text.
    if (mark == kByteOrderMark || mark == ByteSwapped(kByteOrderMark)) {
        bigEndian = mark != kByteOrderMark;
        bytes = bytes.subspan(sizeof mark);
    }
    if (!chars_.Resize(bytes.size() / sizeof(wchar_t) + 1)) return false;
    ByteReader units(bytes);
    // Takes one unit more than `bytes` holds: 6 bytes make 4 units, the last of which is the
    // terminator.
    for (wchar_t& ch : chars_) ch = bigEndian ? units.ReadBe<uint16_t>() : units.Read<uint16_t>();
    return true;
}
