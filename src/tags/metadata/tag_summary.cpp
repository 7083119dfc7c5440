/*
 * Maps a host's summary items to ID3v2 frames and ID3v1 fields, and changes a frame only where its
 * text differs from what the host was shown. ReadSummaryTexts fills a SummaryTexts from the
 * stream. RemoveManagedId3Frames then clears the frames whose text is gone or edited, and
 * StoreSummaryText sets the new ones. Both rely on Agrees, so a frame that one keeps isn't
 * rewritten by the other for the same text.
 */
#include "tags/metadata/tag_summary.h"

#include "foundation/strings.h"
#include "tags/id3/genres.h"
#include "tags/metadata/host_streams.h"

#include <optional>

namespace {

// As much of a frame's text as an opened file gives its host.
constexpr size_t kServedTextCapacity = 1024;

struct ItemFrame {
    MetadataItemId id;
    int index;
    Id3v1Fields::Text Id3v1Fields::*field = nullptr;
    const wchar_t* description = L"";
};

// Searched by id for a host's item and by index for an ID3v1 field. The user text rows share one
// index and differ only by description, so their field has to stay null.
constexpr ItemFrame MetadataItemFrameMap[] = {
    {FourCC("INAM"), kId3Title, &Id3v1Fields::title},
    {FourCC("IART"), kId3Artist, &Id3v1Fields::artist},
    {FourCC("ICOP"), kId3Copyright},
    {FourCC("ISRC"), kId3Album, &Id3v1Fields::album},
    {FourCC("ICRD"), kId3Year, &Id3v1Fields::year},
    {FourCC("IGNR"), kId3Genre, &Id3v1Fields::genre},
    {FourCC("TRCK"), kId3Track, &Id3v1Fields::track},
    {FourCC("TCOM"), kId3Composer},
    {FourCC("TPOS"), kId3PartOfSet},
    {FourCC("TLEN"), kId3Length},
    {FourCC("IENG"), kId3UserText, nullptr, L"Engineer"},
    {FourCC("MRAT"), kId3UserText, nullptr, L"Rating"},
    {FourCC("ICMT"), kId3Comment, &Id3v1Fields::comment},
};

// Any other item goes into the text frame that has its id, and into that frame's ID3v1 field, so that the
// two tags agree on whichever item came last.
std::optional<ItemFrame> FindItemFrame(MetadataItemId id) {
    const ItemFrame* mapped = std::ranges::find(MetadataItemFrameMap, id, &ItemFrame::id);
    if (mapped != std::end(MetadataItemFrameMap)) return *mapped;
    // The id's four bytes in memory are the frame's name. TIT2 isn't in the map, so it's looked up
    // here, and its index then leads to the INAM row and the title field.
    const Id3FrameInfo* row = FindId3FrameInfo({reinterpret_cast<const char*>(&id), sizeof id});
    if (!row || !row->supported || row->kind != Id3FrameKind::Text) return std::nullopt;
    const ItemFrame* sameFrame = std::ranges::find(MetadataItemFrameMap, row->index, &ItemFrame::index);
    return ItemFrame{id, row->index, sameFrame != std::end(MetadataItemFrameMap) ? sameFrame->field : nullptr};
}

// An absent frame agrees with an empty text.
bool Agrees(const Id3Tag& tag, const ItemFrame& frame, const wchar_t* text) {
    // Starts out empty, so a frame that can't be read compares as an empty text. The limit matters
    // as well: a longer text is cut here as it was for the host, and the unedited cut therefore
    // agrees and the frame keeps its end.
    wchar_t served[kServedTextCapacity] = {};
    if (frame.index == kId3Comment)
        tag.GetShownComment(served);
    else if (frame.index == kId3UserText)
        tag.GetShownUserText(frame.description, served);
    // An opened file shows the original artist where the artist is missing.
    else if (tag.GetText(frame.index, served) == E_ITEM_NOT_FOUND && frame.index == kId3Artist)
        tag.GetText(kId3OriginalArtist, served);
    // The genre is compared in its shown form. The copy keeps the input apart from the buffer that
    // the result goes into.
    if (frame.index == kId3Genre) GetShownGenre(std::wstring(served).c_str(), served, std::size(served));
    return StrCompare(served, text) == 0;
}

HRESULT RemoveFrames(Id3Tag& tag, const ItemFrame& frame, const wchar_t* text) {
    if (frame.index == kId3Comment) return text[0] == L'\0' ? tag.RemoveShownComment() : S_OK;
    // Goes by description, so user texts with other descriptions stay.
    if (frame.index == kId3UserText) return tag.RemoveUserText(frame.description);
    return tag.RemoveFrame(frame.index);
}

HRESULT SetFrame(Id3Tag& tag, const ItemFrame& frame, const wchar_t* text) {
    // An emptied comment went with the managed frames, and the one shown now is another, which the host never saw.
    if (frame.index == kId3Comment) return text[0] == L'\0' ? S_OK : tag.SetShownComment(text);
    if (frame.index == kId3UserText) return tag.SetUserText(frame.description, text);
    return tag.SetText(frame.index, text);
}

}  // namespace

void SummaryTexts::Add(MetadataItemId id, std::wstring text) {
    // Erasing and appending moves a repeated id to the end. After INAM "A", TIT2 "B", INAM "C" the
    // list is TIT2 "B", INAM "C", and the title ends as "C". Replacing "A" in its place would let
    // "B" win.
    std::erase_if(texts_, [&](const Text& given) { return given.first == id; });
    texts_.emplace_back(id, std::move(text));
}

const std::wstring* SummaryTexts::Find(MetadataItemId id) const {
    const auto found = std::ranges::find(texts_, id, &Text::first);
    return found == texts_.end() ? nullptr : &found->second;
}

HRESULT ReadSummaryTexts(IStream* summary, SummaryTexts& texts) {
    uint32_t count = 0;
    RETURN_IF_FAILED(ReadListStreamHeader(summary, nullptr, &count));
    for (; count > 0; --count) {
        MetadataTextItem item;
        GlobalBlock bytes;
        RETURN_IF_FAILED(ReadSizedItem(summary, item));
        RETURN_IF_FAILED(AppendStreamBytes(summary, item.textBytes, bytes));
        // An odd last byte is dropped: 7 bytes give 3 characters. The text ends at its first null,
        // or at the last character if it has none.
        const std::wstring_view text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        texts.Add(MetadataItemId{item.id}, std::wstring(text.substr(0, text.find(L'\0'))));
    }
    return S_OK;
}

HRESULT RemoveManagedId3Frames(Id3Tag* tag, const SummaryTexts& texts) {
    if (!tag) return E_INVALIDARG;
    for (const ItemFrame& frame : MetadataItemFrameMap) {
        const std::wstring* given = texts.Find(frame.id);
        // An item that the host left out counts as emptied, so its frame goes. The texts must
        // therefore come from a summary that was read to its end.
        const wchar_t* text = given ? given->c_str() : L"";
        if (!Agrees(*tag, frame, text)) RETURN_IF_FAILED(RemoveFrames(*tag, frame, text));
    }
    return S_OK;
}

HRESULT StoreSummaryText(Id3Tag& tag, Id3v1Fields* fields, MetadataItemId id, const wchar_t* text) {
    const std::optional<ItemFrame> frame = FindItemFrame(id);
    if (!frame) return S_OK;
    // Filled before the comparison, as the ID3v1 field needs the text even where the frame already
    // agrees.
    if (fields && frame->field) StrCopyN(fields->*frame->field, text);
    return Agrees(tag, *frame, text) ? S_OK : SetFrame(tag, *frame, text);
}
