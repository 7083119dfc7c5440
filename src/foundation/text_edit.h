// Small operations on the characters of a text: white space, replacing, escaping, building.
#pragma once

#include <algorithm>
#include <cwctype>
#include <span>
#include <string_view>

inline bool IsWhiteSpace(wchar_t ch) { return std::iswspace(ch) != 0; }
constexpr bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

const wchar_t* SkipWhiteSpace(const wchar_t* text);
// The position after the last character that isn't white space. The text stays as it is.
const wchar_t* TrimTrailingWhiteSpace(const wchar_t* text);
// In place; returns the new length.
int TrimWhiteSpace(wchar_t* text);
// Null when nothing is left.
wchar_t* CopyTrimmed(const wchar_t* src, wchar_t* dst, int capacity);

// Both return the length of the result.
int ReplaceChar(wchar_t* text, wchar_t from, wchar_t to);
int EscapeAmpersands(wchar_t* dst, const wchar_t* src, int capacity);

// Over the first `count` characters.
int CompareNoCase(const wchar_t* a, const wchar_t* b, int count);
// Returns the position after what was written.
wchar_t* AppendOneChar(wchar_t* dst, const wchar_t* src);
// Stops at a digit, at white space or at the end.
const wchar_t* FindDigit(const wchar_t* text, bool& found);

// A pointer and a capacity as one destination. A null pointer or a negative capacity has no room.
inline std::span<wchar_t> TextRoom(wchar_t* dst, int capacity) {
    return {dst, static_cast<size_t>(dst ? std::max(capacity, 0) : 0)};
}

// Builds a text in a buffer, which is terminated after every step. What doesn't fit is dropped.
class TextWriter {
public:
    explicit TextWriter(std::span<wchar_t> buffer) : buffer_(buffer) { Terminate(); }
    TextWriter(wchar_t* buffer, int capacity) : TextWriter(TextRoom(buffer, capacity)) {}

    TextWriter& Append(std::wstring_view text) {
        const size_t count = std::min(text.size(), buffer_.empty() ? 0 : buffer_.size() - 1 - length_);
        std::copy_n(text.begin(), count, buffer_.begin() + length_);
        length_ += count;
        cut_ |= count < text.size();
        Terminate();
        return *this;
    }
    // A null text is an empty one.
    TextWriter& Append(const wchar_t* text) { return Append(std::wstring_view(text ? text : L"")); }
    TextWriter& Append(wchar_t ch) { return Append(std::wstring_view(&ch, 1)); }

    int Length() const { return static_cast<int>(length_); }
    bool WasCut() const { return cut_; }

private:
    void Terminate() {
        if (!buffer_.empty()) buffer_[length_] = L'\0';
    }

    std::span<wchar_t> buffer_;
    size_t length_ = 0;
    bool cut_ = false;
};
