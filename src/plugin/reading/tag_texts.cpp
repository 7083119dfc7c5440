/*
 * Copies the texts of ID3v1 and ID3v2 tags into the file info and a list of summary items, and
 * looks up single texts by item id. Both kinds of tag end in TakeText, which overwrites what an
 * earlier text left, so the order of the calls decides which text stays. The tables of id pairs
 * serve both directions: frame to item on import, item to frame on lookup. A missing or unreadable
 * tag is no error on import, but it fails a lookup.
 */
#include "plugin/reading/tag_texts.h"

#include "foundation/memory.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/mpeg/file_scan.h"
#include "sdk/fourcc.h"
#include "sdk/metadata_records.h"
#include "tags/id3/genres.h"
#include "tags/id3/id3_tag.h"
#include "tags/id3/id3v1.h"

#include <mutex>

namespace {

constexpr int kTextChars = 1024;

constexpr uint32_t kTitle = FourCC("INAM");
constexpr uint32_t kArtist = FourCC("IART");
// RIFF INFO means the source of a work by this id; the album goes there.
constexpr uint32_t kAlbum = FourCC("ISRC");
constexpr uint32_t kYear = FourCC("ICRD");
constexpr uint32_t kGenre = FourCC("IGNR");
constexpr uint32_t kComment = FourCC("ICMT");
constexpr uint32_t kCopyright = FourCC("ICOP");
constexpr uint32_t kTrack = FourCC("TRCK");

struct IdPair {
    uint32_t frame;
    uint32_t info;
};

// Searched from either side. TLEN is paired with itself so that the way back from item to frame
// finds it too.
constexpr IdPair kTextFrames[] = {
    {FourCC("TIT2"), kTitle}, {FourCC("TPE1"), kArtist},    {FourCC("TALB"), kAlbum},         {FourCC("TYER"), kYear},
    {FourCC("TCON"), kGenre}, {FourCC("TCOP"), kCopyright}, {FourCC("TLEN"), FourCC("TLEN")},
};
// Each counts only in a tag that lacks the frame above for the same item, as the writer takes it too. A
// recording code (TSRC) is no album, whatever the likeness of the ids.
constexpr IdPair kStandInFrames[] = {{FourCC("TOPE"), kArtist}, {FourCC("COMM"), kComment}};

struct UserText {
    const wchar_t* description;
    uint32_t info;
};

constexpr UserText kUserTexts[] = {{L"Engineer", FourCC("IENG")}, {L"Rating", FourCC("MRAT")}};

// `side` chooses the column that is compared, so one search serves both directions. The first
// match wins, and null means none.
const IdPair* FindPair(std::span<const IdPair> pairs, uint32_t IdPair::*side, uint32_t id) {
    const auto found = std::ranges::find(pairs, id, side);
    return found != pairs.end() ? &*found : nullptr;
}

// FourCC ids lie in memory as their four characters in reading order, so the number's own bytes
// serve as the name. No zero follows them, hence the explicit length.
int FrameIndexOf(uint32_t frameId) {
    return GetId3FrameIndex({reinterpret_cast<const char*>(&frameId), sizeof frameId});
}

using StandInIds = std::array<uint32_t, std::size(kStandInFrames)>;

// The stand-in frames that don't count in this tag, and zeros for the others.
StandInIds FindOutranked(const Id3Tag& tag) {
    StandInIds outranked;
    std::ranges::transform(kStandInFrames, outranked.begin(), [&](const IdPair& standIn) {
        // For TOPE this goes by way of IART to TPE1, and a tag with a TPE1 frame makes TOPE
        // outranked. COMM leads to ICMT, which no entry of kTextFrames has, so it is never
        // outranked.
        const IdPair* proper = FindPair(kTextFrames, &IdPair::info, standIn.info);
        return proper && tag.FindFrame(FrameIndexOf(proper->frame)) ? standIn.frame : 0;
    });
    return outranked;
}

// Four of the ids also have a field in `info`; the others reach only `items`. With null `items`
// just those fields are filled.
HRESULT TakeText(uint32_t id, const wchar_t* text, Mp3FileInfo& info, DynArray* items) {
    if (id == kTitle) StrCopyN(info.title, text);
    if (id == kArtist) StrCopyN(info.artist, text);
    if (id == kCopyright) StrCopyN(info.copyright, text);
    if (id == kComment) StrCopyN(info.comment, text);
    return items ? AddInfoTextItem(*items, text, id) : S_OK;
}

// Many taggers fill a field's room with spaces instead of zeros.
void TrimTrailingSpaces(wchar_t* text) {
    // Works from the end and stops at the first other character. A text of nothing but spaces
    // becomes empty, and AddInfoTextItem then adds no item for it.
    for (size_t length = StrLen(text); length > 0 && text[length - 1] == L' '; --length) text[length - 1] = L'\0';
}

HRESULT ImportId3v1(HANDLE file, Mp3FileInfo& info, DynArray* items) {
    Id3v1Fields fields;
    if (FAILED(ReadId3v1Tag(file, fields, &info.genre))) return S_OK;
    // The pointers lead into `fields`, so the trimming below changes the texts in place.
    const std::pair<uint32_t, wchar_t*> texts[] = {
        {kTitle, fields.title}, {kArtist, fields.artist}, {kComment, fields.comment}, {kAlbum, fields.album},
        {kYear, fields.year},   {kTrack, fields.track},   {kGenre, fields.genre},
    };
    for (const auto& [id, text] : texts) {
        TrimTrailingSpaces(text);
        RETURN_IF_FAILED(TakeText(id, text, info, items));
    }
    return S_OK;
}

HRESULT ImportTextFrames(const Id3Tag& tag, Mp3FileInfo& info, DynArray* items) {
    const StandInIds outranked = FindOutranked(tag);
    for (const Id3TextFrame* frame : tag.FramesOf<Id3TextFrame>()) {
        // The zeros in `outranked` equal no frame's id, so they pass over nothing.
        if (std::ranges::count(outranked, frame->GetId()) > 0) continue;
        wchar_t text[kTextChars];
        const uint32_t id = MapId3FrameToInfoId(frame->GetId());
        // A genre has two forms: the shown text goes on as an item, while `info` takes the ID3v1
        // genre for it.
        if (id == kGenre) {
            GetShownGenre(frame->GetText(), text, kTextChars);
            info.genre = GetId3v1Genre(frame->GetText());
        } else {
            StrCopyN(text, frame->GetText());
        }
        RETURN_IF_FAILED(TakeText(id, text, info, items));
    }
    return S_OK;
}

HRESULT ImportId3v2(HANDLE file, Mp3FileInfo& info, DynArray* items) {
    Id3Tag tag;
    // A tag of another version, or a damaged one, counts as none: a part of it could be any part.
    if (FAILED(tag.ReadFromHandle(file))) return S_OK;
    RETURN_IF_FAILED(ImportTextFrames(tag, info, items));

    wchar_t text[kTextChars];
    // Comes after the text frames, so the comment chosen here replaces one that they may have
    // left.
    if (SUCCEEDED(tag.GetShownComment(text))) RETURN_IF_FAILED(TakeText(kComment, text, info, items));
    for (const UserText& known : kUserTexts) {
        if (SUCCEEDED(tag.GetShownUserText(known.description, text)))
            RETURN_IF_FAILED(TakeText(known.info, text, info, items));
    }
    return S_OK;
}

}  // namespace

// ID3v1 must come first: each later text replaces the earlier one with its id. A title cut to the
// 30 characters of ID3v1 thus gives way to the full one in ID3v2, and stays where ID3v2 has none.
HRESULT ImportTagTexts(HANDLE file, uint32_t tagFlags, Mp3FileInfo& info, DynArray* items) {
    if (tagFlags & FILE_TAG_ID3V1) RETURN_IF_FAILED(ImportId3v1(file, info, items));
    return tagFlags & FILE_TAG_ID3V2 ? ImportId3v2(file, info, items) : S_OK;
}

HRESULT AddInfoTextItem(DynArray& items, const wchar_t* text, uint32_t id) {
    if (StrLen(text) == 0) return S_OK;
    // `textBytes` counts the closing zero: "Rock" takes (4 + 1) * 2 = 10 bytes. The text follows
    // the head directly in the same block.
    const MetadataTextItem head = {.id = id, .textBytes = (StrLen(text) + 1) * sizeof(wchar_t)};
    GlobalBlock item;
    if (!item.Append(BytesOf(head)) || !item.Append(AsBytes(text, head.textBytes))) return E_OUTOFMEMORY;

    // Held from the search to the addition, since the index found would be wrong if another thread
    // changed the list in between.
    const std::lock_guard lock(items);
    const auto present = items.Elements<const MetadataTextItem*>();
    const auto old = std::ranges::find(present, id, &MetadataTextItem::id);
    if (old != present.end()) items.RemoveRange(old - present.begin(), 1);
    return items.AddCopy(item.data(), item.size());
}

// Not reversible: TPE1 and TOPE both give IART, which MapInfoIdToId3Frame turns back into TPE1
// alone.
uint32_t MapId3FrameToInfoId(uint32_t frameId) {
    const IdPair* pair = FindPair(kTextFrames, &IdPair::frame, frameId);
    if (!pair) pair = FindPair(kStandInFrames, &IdPair::frame, frameId);
    return pair ? pair->info : frameId;
}

HRESULT MapInfoIdToId3Frame(uint32_t infoId, char (&frameId)[5]) {
    const IdPair* pair = FindPair(kTextFrames, &IdPair::info, infoId);
    if (!pair) return E_ITEM_NOT_FOUND;
    StoreLe<uint32_t>(frameId, pair->frame);
    frameId[4] = '\0';
    return S_OK;
}

// Looks only in the ID3v2 tag. An id without a counterpart is tried as a frame id itself, and
// index 0 means that no such frame is known.
HRESULT ReadId3TextByInfoId(const wchar_t* path, uint32_t infoId, wchar_t* buffer, int32_t& length) {
    Id3Tag tag;
    RETURN_IF_FAILED(tag.ReadFromFile(path));
    char frameId[5];
    const int index =
        SUCCEEDED(MapInfoIdToId3Frame(infoId, frameId)) ? GetId3FrameIndex(frameId) : FrameIndexOf(infoId);
    if (index == 0) return E_FAIL;
    wchar_t text[kTextChars];
    RETURN_IF_FAILED(tag.GetText(index, text));
    // As an opened file shows it.
    if (index == kId3Genre) GetShownGenre(std::wstring(text).c_str(), text, kTextChars);
    // A null buffer still gives S_OK, with a length of 0, when the text exists. On failure
    // `length` keeps the capacity that came in.
    length = buffer ? StrCopyNLen(buffer, text, length) : 0;
    return S_OK;
}
