// What a file shows of itself, by clipboard format: a title and a picture, each in a "DISP" chunk.
#pragma once

#include "tags/chunks/chunk_file.h"

class DispList {
public:
    struct Entry {
        uint32_t format = 0;
        GlobalBlock data;
    };

    // A list for text and a picture, or for one format alone.
    DispList() = default;
    explicit DispList(uint32_t format) : entries_{{format, {}}, {}}, count_(1) {}
    static DispList* Create() { return new (std::nothrow) DispList; }
    static void Destroy(DispList* list) { delete list; }

    std::span<const Entry> Entries() const { return {entries_, count_}; }
    Entry* Find(uint32_t format);
    // 0, or -1 when no entry has that format or memory runs out.
    int SetData(uint32_t format, ByteSpan data);
    void FreeData();

    // A count, then a format, a size and the data for each entry. Entries beyond our two aren't read.
    HRESULT ReadFromStream(IStream* stream);

    // One chunk for each entry with data, at the file's position.
    template <class Format>
    static HRESULT WriteChunks(HANDLE file, const DispList& list, int64_t& total);
    // Fills the entries from the chunks ahead, and keeps the file's position. A failure drops all data.
    template <class Format>
    static HRESULT ReadChunks(HANDLE file, DispList& list, int64_t* remaining);

private:
    Entry entries_[2] = {{CF_TEXT, {}}, {CF_DIB, {}}};
    size_t count_ = std::size(entries_);
};

inline constexpr auto RiffWriteDispChunks = DispList::WriteChunks<RiffFormat>;
inline constexpr auto RiffReadDispChunks = DispList::ReadChunks<RiffFormat>;
inline constexpr auto W64WriteDispChunks = DispList::WriteChunks<Wave64Format>;
inline constexpr auto W64ReadDispChunks = DispList::ReadChunks<Wave64Format>;
