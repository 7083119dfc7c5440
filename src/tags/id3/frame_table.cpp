/*
 * Builds a table of frame ids at compile time, giving each its class of frame and its row number,
 * and looks rows up by id or number. The table is static, so the pointers handed out stay valid
 * while the program runs. GetId3FrameId and GetId3FrameIndex go through the two row lookups.
 */
#include "tags/id3/frame_table.h"

#include <algorithm>
#include <array>

namespace {

// The position is the row number that Id3FrameIndex names, "TIT2" being 35, so an insertion or a
// sort would shift those constants. "PRIV" stands before "PCNT", which rules out a binary search.
constexpr const char* kFrameIds[] = {
    "AENC", "APIC", "COMM", "COMR", "ENCR", "EQUA", "ETCO", "GEOB", "GRID", "IPLS", "LINK", "MCDI", "MLLT",
    "OWNE", "PRIV", "PCNT", "POPM", "POSS", "RBUF", "RVAD", "RVRB", "SYLT", "SYTC", "TALB", "TBPM", "TCOM",
    "TCON", "TCOP", "TDAT", "TDLY", "TENC", "TEXT", "TFLT", "TIME", "TIT1", "TIT2", "TIT3", "TKEY", "TLAN",
    "TLEN", "TMED", "TOAL", "TOFN", "TOLY", "TOPE", "TORY", "TOWN", "TPE1", "TPE2", "TPE3", "TPE4", "TPOS",
    "TPUB", "TRCK", "TRDA", "TRSN", "TRSO", "TSIZ", "TSRC", "TSSE", "TYER", "TXXX", "UFID", "USER", "USLT",
    "WCOM", "WCOP", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB", "WXXX",
};

constexpr Id3FrameKind KindOf(std::string_view id) {
    // The exact ids come first, as "TXXX" would otherwise count as Text. `id` must not be empty.
    if (id == "COMM") return Id3FrameKind::Comment;
    if (id == "GEOB") return Id3FrameKind::Object;
    if (id == "TXXX") return Id3FrameKind::UserText;
    if (id[0] == 'T' || id == "IPLS") return Id3FrameKind::Text;
    if (id[0] == 'W' && id != "WXXX") return Id3FrameKind::Url;
    return Id3FrameKind::Generic;
}

constexpr auto Id3FrameTable = [] {
    std::array<Id3FrameInfo, std::size(kFrameIds)> table;
    for (int i = 0; i < std::ssize(table); ++i)
        table[i] = {.id = kFrameIds[i], .kind = KindOf(kFrameIds[i]), .index = i};
    return table;
}();
static_assert(Id3FrameTable.size() == 74);

}  // namespace

const Id3FrameInfo* FindId3FrameInfo(std::string_view id) {
    const auto row = std::ranges::find(Id3FrameTable, id, &Id3FrameInfo::id);
    return row == Id3FrameTable.end() ? nullptr : &*row;
}

const Id3FrameInfo* GetId3FrameInfo(int index) {
    return index >= 0 && index < std::ssize(Id3FrameTable) ? &Id3FrameTable[index] : nullptr;
}

const char* GetId3FrameId(int index) {
    const Id3FrameInfo* row = GetId3FrameInfo(index);
    return row ? row->id : nullptr;
}

int GetId3FrameIndex(std::string_view id) {
    const Id3FrameInfo* row = FindId3FrameInfo(id);
    return row ? row->index : 0;
}
