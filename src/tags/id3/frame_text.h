// A text of an ID3v2 frame, and the encodings in which frames store texts.
#pragma once

#include "foundation/bytes.h"
#include "foundation/memory.h"

// Version 2.3 defines the first two; some taggers put the others into such tags all the same.
enum class Id3Encoding : uint8_t { Ansi = 0, Utf16 = 1, Utf16BigEndian = 2, Utf8 = 3 };

inline constexpr uint16_t kByteOrderMark = 0xFEFF;

// Other programs read encoding 0 as ISO-8859-1, and we read it in the ANSI code page, as the files that we
// wrote before hold it. A text is written so only where both give it back whole; elsewhere UTF-16 holds it.
bool FitsEncodingZero(const wchar_t* text);

// A caller's buffer for a text, which is cut to fit and terminated. An empty one asks for nothing.
using TextBuffer = std::span<wchar_t>;

// Every operation that answers false has run out of memory.
class Id3Text {
public:
    const wchar_t* Get() const { return chars_.empty() ? L"" : chars_.data(); }
    void CopyTo(TextBuffer buffer) const;
    [[nodiscard]] bool Set(const wchar_t* text);

    // Takes a text and its terminator from `payload`; without a terminator it takes all that is left,
    // and `payload` is no longer Ok.
    [[nodiscard]] bool Read(ByteReader& payload, Id3Encoding encoding);
    // Whether encoding 0 would not hold the text for every reader: see FitsEncodingZero.
    bool NeedsUnicode() const { return needsUnicode_; }

private:
    bool DecodeBytes(ByteSpan bytes, UINT codePage);
    bool DecodeUtf16(ByteSpan bytes, bool bigEndian);

    GlobalArray<wchar_t> chars_;
    bool needsUnicode_ = false;
};
