/*
 * Keeps texts by id in the order they were added, and stores them as a RIFF list with one chunk
 * for each text. One writer and one reader serve both list types, and the encoding comes in as a
 * function. Reading clears the caller's list, fills a separate one and moves it over at the end,
 * so a failure can't leave half a list.
 */
#include "tags/chunks/info_list.h"

#include "foundation/strings.h"
#include "tags/chunks/chunk_texts.h"

namespace {

std::optional<std::wstring> TextOrNone(const wchar_t* text) {
    return text ? std::optional<std::wstring>(text) : std::nullopt;
}

HRESULT WriteUtf8Item(HANDLE file, uint32_t id, const wchar_t* text) {
    GlobalArray<char> body;
    if (!body.Resize(Utf8Length(text) + 1)) return E_OUTOFMEMORY;  // An item has two terminators.
    // The buffer is one longer than the text needs, and the conversion also clears the last byte,
    // which makes the second terminator: "ab" takes 2 + 1 + 1 = 4 bytes.
    WideToUtf8(body.data(), text, body.size());
    return RiffWriteChunk(file, id, AsBytes(body.data(), body.size()), nullptr);
}

HRESULT WriteUtf16Item(HANDLE file, uint32_t id, const wchar_t* text) {
    return RiffWriteChunk(file, id, BytesOfText(text), nullptr);
}

HRESULT WriteList(HANDLE file, uint32_t type, const InfoList& list, int64_t& total, decltype(WriteUtf8Item) writeItem) {
    total = 0;
    if (list.Entries().empty()) return S_OK;
    const int64_t start = GetFilePosition(file);
    // The size isn't known yet, so the header goes out with 0 and is patched after the items.
    // Entries without a text write no item, so a list of only those is a bare header.
    RETURN_IF_FAILED(RiffWriteListHeader(file, type, 0));
    for (const auto& [id, text] : list.Entries())
        if (text) RETURN_IF_FAILED(writeItem(file, id, text->c_str()));
    total = GetFilePosition(file) - start;
    return RiffFile::SetChunkSize(file, start, total - RiffFile::kHeaderSize);
}

std::wstring DecodeUtf8(ByteSpan body) {
    const std::string narrow = NarrowTextIn(body);
    // A UTF-8 byte gives at most one wide character, so the byte count plus a terminator is
    // enough. The resize then cuts the text to its real length.
    std::wstring text(narrow.size() + 1, L'\0');
    text.resize(Utf8ToWide(text.data(), narrow.c_str(), text.size()));
    return text;
}

HRESULT ReadList(HANDLE file, InfoList& list, int64_t* remaining, decltype(WideTextIn) decode) {
    list.Free();
    int count = 0;
    RETURN_IF_FAILED(RiffCountChunks(file, count, remaining));
    InfoList read;
    for (; count > 0; --count) {
        uint32_t id = 0;
        ChunkBlock body;
        RETURN_IF_FAILED(RiffReadChunkHeader(file, id, body.size));
        RETURN_IF_FAILED(RiffReadBlock(file, body));
        // Appends without looking for the id, so repeated ids stay separate entries, of which a
        // search by id finds the first.
        RETURN_IF_FAILED(CatchOutOfMemory([&] { return read.Append(id, decode(body.data).c_str()); }));
    }
    list = std::move(read);
    return S_OK;
}

}  // namespace

int InfoList::IndexOf(uint32_t id) const {
    const auto found = std::ranges::find(entries_, id, &Entry::id);
    // The status is negative as an int, so callers tell it from an index by its sign.
    return found == entries_.end() ? E_ITEM_NOT_FOUND : found - entries_.begin();
}

const wchar_t* InfoList::GetText(uint32_t id) const {
    const int index = IndexOf(id);
    return index >= 0 && entries_[index].text ? entries_[index].text->c_str() : nullptr;
}

HRESULT InfoList::Append(uint32_t id, const wchar_t* text) {
    return CatchOutOfMemory([&] {
        entries_.push_back({id, TextOrNone(text)});
        return S_OK;
    });
}

HRESULT InfoList::SetText(uint32_t id, const wchar_t* text) {
    const int index = IndexOf(id);
    if (index < 0) return Append(id, text);
    return CatchOutOfMemory([&] {
        // The new text is built before the old one goes, so the argument may point into this
        // entry, and running out of memory changes nothing.
        entries_[index].text = TextOrNone(text);
        return S_OK;
    });
}

HRESULT InfoList::Copy(const InfoList& source) {
    const HRESULT status = CatchOutOfMemory([&] {
        entries_ = source.entries_;
        return S_OK;
    });
    if (FAILED(status)) Free();
    return status;
}

bool InfoList::Equals(const InfoList* a, const InfoList* b) {
    // A null list equals nothing, not even another null.
    return a && b && std::ranges::equal(a->entries_, b->entries_, {}, &Entry::text, &Entry::text);
}

HRESULT RiffWriteInfoList(HANDLE file, const InfoList& list, int64_t& total) {
    return WriteList(file, kInfoListType, list, total, WriteUtf8Item);
}

HRESULT RiffWriteUnicodeInfoList(HANDLE file, const InfoList& list, int64_t& total) {
    return WriteList(file, kUnicodeInfoListType, list, total, WriteUtf16Item);
}

HRESULT RiffReadInfoList(HANDLE file, InfoList& list, int64_t* remaining) {
    return ReadList(file, list, remaining, DecodeUtf8);
}

HRESULT RiffReadUnicodeInfoList(HANDLE file, InfoList& list, int64_t* remaining) {
    return ReadList(file, list, remaining, WideTextIn);
}

HRESULT RiffReadInfoText(HANDLE file, uint32_t id, wchar_t* buffer, int capacity, int64_t* remaining) {
    const PositionKeeper keeper(file);
    int64_t listSize = 0;
    RETURN_IF_FAILED(RiffFindList(file, kInfoListType, listSize, remaining));
    ChunkBlock body;
    // The search gets the list's own size as its limit instead of the caller's count, which keeps
    // it to the items of this list.
    RETURN_IF_FAILED(RiffFindChunk(file, id, body.size, &listSize));
    RETURN_IF_FAILED(RiffReadBlock(file, body));
    return CatchOutOfMemory([&] {
        AnsiToWide(buffer, NarrowTextIn(body.data).c_str(), capacity);
        return S_OK;
    });
}
