#include "tags/metadata/tag_summary.h"

#include "foundation/strings.h"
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

// Any other item goes into the text frame that has its id.
std::optional<ItemFrame> FindItemFrame(MetadataItemId id) {
    const ItemFrame* mapped = std::ranges::find(MetadataItemFrameMap, id, &ItemFrame::id);
    if (mapped != std::end(MetadataItemFrameMap)) return *mapped;
    const Id3FrameInfo* row = FindId3FrameInfo({reinterpret_cast<const char*>(&id), sizeof id});
    if (!row || !row->supported || row->kind != Id3FrameKind::Text) return std::nullopt;
    return ItemFrame{id, row->index};
}

// An absent frame agrees with an empty text.
bool Agrees(const Id3Tag& tag, const ItemFrame& frame, const wchar_t* text) {
    wchar_t served[kServedTextCapacity] = {};
    if (frame.index == kId3Comment)
        tag.GetCommentAt(0, {}, served);
    else if (frame.index == kId3UserText)
        tag.GetUserText(frame.description, served);
    else
        tag.GetText(frame.index, served);
    return StrCompare(served, text) == 0;
}

HRESULT RemoveFrames(Id3Tag& tag, const ItemFrame& frame) {
    if (frame.index == kId3Comment) return tag.RemoveComments();
    if (frame.index == kId3UserText) return tag.RemoveUserText(frame.description);
    return tag.RemoveFrame(frame.index);
}

HRESULT SetFrame(Id3Tag& tag, const ItemFrame& frame, const wchar_t* text) {
    if (frame.index == kId3Comment) return tag.SetComment(frame.description, text);
    if (frame.index == kId3UserText) return tag.SetUserText(frame.description, text);
    return tag.SetText(frame.index, text);
}

}  // namespace

HRESULT ReadSummaryTexts(IStream* summary, SummaryTexts& texts) {
    uint32_t count = 0;
    RETURN_IF_FAILED(ReadListStreamHeader(summary, nullptr, &count));
    for (; count > 0; --count) {
        MetadataTextItem item;
        GlobalBlock bytes;
        RETURN_IF_FAILED(ReadSizedItem(summary, item));
        RETURN_IF_FAILED(AppendStreamBytes(summary, item.textBytes, bytes));
        const std::wstring_view text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        texts[MetadataItemId{item.id}] = text.substr(0, text.find(L'\0'));
    }
    return S_OK;
}

HRESULT RemoveManagedId3Frames(Id3Tag* tag, const SummaryTexts& texts) {
    if (!tag) return E_INVALIDARG;
    for (const ItemFrame& frame : MetadataItemFrameMap) {
        const auto given = texts.find(frame.id);
        if (!Agrees(*tag, frame, given == texts.end() ? L"" : given->second.c_str()))
            RETURN_IF_FAILED(RemoveFrames(*tag, frame));
    }
    return S_OK;
}

HRESULT StoreSummaryText(Id3Tag& tag, Id3v1Fields* fields, MetadataItemId id, const wchar_t* text) {
    const std::optional<ItemFrame> frame = FindItemFrame(id);
    if (!frame) return S_OK;
    if (fields && frame->field) StrCopyN(fields->*frame->field, text);
    return Agrees(tag, *frame, text) ? S_OK : SetFrame(tag, *frame, text);
}
