/*
 * Converts between wide text in memory and the bytes a chunk holds. The two UTF-8 converters share
 * one step that terminates the result and drops the terminator from the count, and the ANSI pair
 * goes through a temporary buffer to or from a RIFF body. Text taken from raw bytes ends at the
 * first zero character or where the bytes run out.
 */
#include "tags/chunks/chunk_texts.h"

#include "foundation/strings.h"
#include "tags/chunks/riff.h"

namespace {

template <class Char>
std::basic_string<Char> TextIn(ByteSpan bytes) {
    std::basic_string<Char> text;
    ByteReader reader(bytes);
    while (const Char character = reader.Read<Char>()) text += character;
    return text;
}

// The converted count includes the terminator, so 6 comes back as 5. A failed conversion counts 0
// and may leave characters behind, which is why the first one is cleared.
template <class Char>
int Terminate(Char* dst, int capacity, int converted) {
    if (converted == 0) dst[0] = 0;
    dst[capacity - 1] = 0;
    return std::max(converted - 1, 0);
}

}  // namespace

int Utf8Length(const wchar_t* text) {
    return WideCharToMultiByte(CP_UTF8, 0, text ? text : L"", -1, nullptr, 0, nullptr, nullptr);
}

int WideToUtf8(char* dst, const wchar_t* text, int capacity) {
    if (capacity <= 0) return 0;
    return Terminate(dst, capacity, WideCharToMultiByte(CP_UTF8, 0, text, -1, dst, capacity, nullptr, nullptr));
}

int Utf8ToWide(wchar_t* dst, const char* text, int capacity) {
    if (capacity <= 0) return 0;
    return Terminate(dst, capacity, MultiByteToWideChar(CP_UTF8, 0, text, -1, dst, capacity));
}

std::string NarrowTextIn(ByteSpan bytes) { return TextIn<char>(bytes); }

std::wstring WideTextIn(ByteSpan bytes) { return TextIn<wchar_t>(bytes); }

HRESULT RiffWriteAnsiText(HANDLE file, const wchar_t* text, int64_t* written) {
    GlobalArray<char> ansi;
    // Room for the worst case and the terminator: 4 characters take 3 * 4 + 1 = 13 bytes.
    if (!ansi.Resize(uint64_t{kMaxAnsiBytesPerChar} * StrLen(text) + 1)) return E_OUTOFMEMORY;
    const int length = WideToAnsi(ansi.data(), text, ansi.size());
    return RiffFile::WriteBody(file, AsBytes(ansi.data(), length + 1), written);
}

HRESULT RiffReadAnsiText(HANDLE file, wchar_t* buffer, int capacity, int64_t size) {
    if (!buffer || capacity <= 0) return E_INVALIDARG;
    buffer[0] = L'\0';
    GlobalBlock ansi;
    // At least one byte, so that an empty body still has a place for the terminator set below, and
    // at most the buffer's capacity.
    if (!ansi.Resize(std::clamp<int64_t>(size, 1, capacity))) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(RiffReadBodyBounded(file, ansi, size));
    ansi[ansi.size() - 1] = 0;
    AnsiToWide(buffer, reinterpret_cast<const char*>(ansi.data()), capacity);
    return S_OK;
}
