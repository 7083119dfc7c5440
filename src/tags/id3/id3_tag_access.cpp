// Finding, reading, setting and removing the frames of a tag in memory.
#include "foundation/status.h"
#include "foundation/strings.h"
#include "tags/id3/id3_tag.h"

namespace {

constexpr size_t kMatchedDescriptionCapacity = 256;

// `n` goes down only on a match, since && skips the right side otherwise. With matches at
// positions 2 and 5 and n = 1, position 2 lowers n to 0 and position 5 is returned. A negative n
// finds nothing.
template <class Matches>
int FindNth(std::span<Id3Frame*> frames, int n, Matches matches) {
    for (int position = 0; position < std::ssize(frames); ++position)
        if (matches(*frames[position]) && n-- == 0) return position;
    return -1;
}

// The cast needs a frame of a class with a description, so `index` must be the row of comments,
// user texts or objects. An opaque frame never matches, whatever it holds, so edits and removals
// by description pass it by.
bool IsDescribedAs(const Id3Frame& frame, int index, const wchar_t* description, auto compare) {
    if (frame.GetTableIndex() != index || frame.IsOpaque()) return false;
    wchar_t own[kMatchedDescriptionCapacity];
    StrCopyN(own, static_cast<const Id3DescribedFrame&>(frame).GetDescription());
    return compare(own, description) == 0;
}

HRESULT CopyText(const wchar_t* text, TextBuffer buffer) {
    StrCopyN(buffer.data(), text, static_cast<int>(buffer.size()));
    return S_OK;
}

// Takes the null that FrameAt gives for a missing frame, so callers can pass its result on
// unchecked.
HRESULT CopyTexts(const Id3DescribedTextFrame* frame, TextBuffer description, TextBuffer text) {
    if (!frame) return E_ITEM_NOT_FOUND;
    frame->GetTexts(description, text);
    return S_OK;
}

HRESULT CopyObject(const Id3ObjectFrame* frame, TextBuffer description, void* data, size_t* size, TextBuffer mimeType,
                   TextBuffer fileName) {
    if (!frame) return E_ITEM_NOT_FOUND;
    frame->GetDescriptionAndData(description, data, size);
    frame->GetMimeType(mimeType);
    frame->GetFileName(fileName);
    return S_OK;
}

}  // namespace

// Accepts the -1 of a failed search, but any other position must lie within the list. The kind is
// compared before the cast, because a caller's table index may belong to another class: GetText
// with the row of a comment finds a comment frame and gets null here.
template <class Frame>
Frame* Id3Tag::FrameAt(int position) const {
    if (position < 0 || Frames()[position]->GetKind() != Frame::kKind) return nullptr;
    return static_cast<Frame*>(Frames()[position]);
}

// A row of another kind is refused, which is also how SetText and SetUrl turn down an index that
// isn't theirs. The frame is appended only once `fill` has succeeded, so a failure leaves the tag
// without a half-made frame.
template <class Frame, class Fill>
HRESULT Id3Tag::AddFrame(int index, Fill fill) {
    const Id3FrameInfo* row = GetId3FrameInfo(index);
    if (!row || row->kind != Frame::kKind) return E_INVALIDARG;
    std::unique_ptr<Frame> frame(new (std::nothrow) Frame);
    if (!frame) return E_OUTOFMEMORY;
    frame->SetId(row->id);
    frame->SetKindAndIndex(row->kind, index);
    RETURN_IF_FAILED(fill(*frame));
    return Append(std::move(frame));
}

// Takes a search result as it is: -1 means nothing to remove and succeeds. The frame is deleted
// only after its slot is gone, so a failed removal leaves the list with a valid pointer.
HRESULT Id3Tag::RemoveAt(int position) {
    if (position < 0) return S_OK;
    const Id3Frame* frame = Frames()[position];
    RETURN_IF_FAILED(frames_->RemoveRange(position, 1));
    delete frame;
    return S_OK;
}

// Moves the kept frames forward over the removed ones, in one pass and in their order. With A B C
// D and a match on B, C and D move to slots 1 and 2, and the tail from slot 3 is cut. `kept` never
// passes the slot being read. `matches` must not look at a frame that an earlier step may have
// deleted.
template <class Matches>
HRESULT Id3Tag::RemoveAll(Matches matches) {
    int kept = 0;
    for (Id3Frame* frame : Frames()) {
        if (matches(*frame))
            delete frame;
        else
            Frames()[kept++] = frame;
    }
    return frames_ ? frames_->RemoveRange(kept, DynArray::kEnd) : S_OK;
}

// Gives the first match in list order, or -1.
int Id3Tag::FindDescribed(int index, const wchar_t* description, CompareTexts compare) const {
    return FindNth(Frames(), 0,
                   [&](const Id3Frame& frame) { return IsDescribedAs(frame, index, description, compare); });
}

// `index` is written only when a frame was found; otherwise it keeps the caller's value.
int Id3Tag::FindFramePositionOfKind(Id3FrameKind kind, int n, int* index) const {
    const int position = FindNth(Frames(), n, [&](const Id3Frame& frame) { return frame.GetKind() == kind; });
    if (position >= 0 && index) *index = Frames()[position]->GetTableIndex();
    return position;
}

Id3Frame* Id3Tag::FindFrameOfKind(Id3FrameKind kind, int n, int* index) const {
    const int position = FindFramePositionOfKind(kind, n, index);
    return position < 0 ? nullptr : Frames()[position];
}

int Id3Tag::FindFramePosition(int index, int n) const {
    return FindNth(Frames(), n, [&](const Id3Frame& frame) { return frame.GetTableIndex() == index; });
}

Id3Frame* Id3Tag::FindFrame(int index, int n) const {
    const int position = FindFramePosition(index, n);
    return position < 0 ? nullptr : Frames()[position];
}

int Id3Tag::CountFramesOfKind(Id3FrameKind kind) const {
    return std::ranges::count(Frames(), kind, &Id3Frame::GetKind);
}

int Id3Tag::CountFramesWithIndex(int index) const {
    return std::ranges::count(Frames(), index, &Id3Frame::GetTableIndex);
}

// With no such frame the position is -1, which RemoveAt takes as success.
HRESULT Id3Tag::RemoveFrame(int index) { return RemoveAt(FindFramePosition(index)); }

HRESULT Id3Tag::GetText(int index, TextBuffer text) const {
    const auto* frame = FrameAt<Id3TextFrame>(FindFramePosition(index));
    return frame ? CopyText(frame->GetText(), text) : E_ITEM_NOT_FOUND;
}

// The numbering runs over all text frames, whatever their row, and so fits CountTextFrames.
HRESULT Id3Tag::GetTextFrameAt(int n, int* index, TextBuffer text) const {
    const auto* frame = FrameAt<Id3TextFrame>(FindFramePositionOfKind(Id3FrameKind::Text, n, index));
    return frame ? CopyText(frame->GetText(), text) : E_ITEM_NOT_FOUND;
}

HRESULT Id3Tag::GetTextFrameIdAt(int n, uint32_t* id) const {
    const Id3Frame* frame = FindFrameOfKind(Id3FrameKind::Text, n);
    if (!frame) return E_ITEM_NOT_FOUND;
    if (id) *id = frame->GetId();
    return S_OK;
}

// Changes the first frame with this index in place, so it keeps its position; a new one goes to
// the end of the list. SetUrl works alike.
HRESULT Id3Tag::SetText(int index, const wchar_t* text) {
    if (auto* frame = FrameAt<Id3TextFrame>(FindFramePosition(index))) return frame->SetText(text);
    return AddFrame<Id3TextFrame>(index, [&](Id3TextFrame& frame) { return frame.SetText(text); });
}

HRESULT Id3Tag::GetUrl(int index, TextBuffer url) const {
    const auto* frame = FrameAt<Id3UrlFrame>(FindFramePosition(index));
    return frame ? CopyText(frame->GetUrl(), url) : E_ITEM_NOT_FOUND;
}

HRESULT Id3Tag::GetUrlFrameAt(int n, int* index, TextBuffer url) const {
    const auto* frame = FrameAt<Id3UrlFrame>(FindFramePositionOfKind(Id3FrameKind::Url, n, index));
    return frame ? CopyText(frame->GetUrl(), url) : E_ITEM_NOT_FOUND;
}

HRESULT Id3Tag::SetUrl(int index, const wchar_t* url) {
    if (auto* frame = FrameAt<Id3UrlFrame>(FindFramePosition(index))) return frame->SetUrl(url);
    return AddFrame<Id3UrlFrame>(index, [&](Id3UrlFrame& frame) { return frame.SetUrl(url); });
}

// Counts by table index, as CountComments does, so opaque comments have a number here too,
// although a search by description skips them.
HRESULT Id3Tag::GetCommentAt(int n, TextBuffer description, TextBuffer text) const {
    return CopyTexts(FrameAt<Id3CommentFrame>(FindFramePosition(kId3Comment, n)), description, text);
}

HRESULT Id3Tag::GetComment(const wchar_t* description, TextBuffer text) const {
    return CopyTexts(FrameAt<Id3CommentFrame>(FindDescribed(kId3Comment, description, StrCompare)), {}, text);
}

// An existing comment gets a new text and nothing else, so its language stays.
HRESULT Id3Tag::SetComment(const wchar_t* description, const wchar_t* text) {
    if (auto* frame = FrameAt<Id3CommentFrame>(FindDescribed(kId3Comment, description, StrCompare)))
        return frame->SetText(text);
    return AddFrame<Id3CommentFrame>(kId3Comment, [&](Id3CommentFrame& frame) {
        RETURN_IF_FAILED(frame.SetText(text));
        return frame.SetDescription(description);
    });
}

// The search compares in full and takes the first comment with an empty description, so one
// described as "iTunNORM" is passed over even when it comes first.
int Id3Tag::FindShownComment() const { return FindDescribed(kId3Comment, L"", StrCompare); }

HRESULT Id3Tag::GetShownComment(TextBuffer text) const {
    return CopyTexts(FrameAt<Id3CommentFrame>(FindShownComment()), {}, text);
}

// `shown` points to the frame itself and not to its slot, so it stays valid while the removal of
// copies closes gaps in the list.
HRESULT Id3Tag::SetShownComment(const wchar_t* text) {
    auto* shown = FrameAt<Id3CommentFrame>(FindShownComment());
    if (!shown) return SetComment(L"", text);
    RETURN_IF_FAILED(RemoveCopiesOf(*shown));
    return shown->SetText(text);
}

HRESULT Id3Tag::RemoveShownComment() {
    const int position = FindShownComment();
    const auto* shown = FrameAt<Id3CommentFrame>(position);
    if (!shown) return S_OK;
    // The copies all come later, so the shown one keeps its place.
    RETURN_IF_FAILED(RemoveCopiesOf(*shown));
    return RemoveAt(position);
}

// The comment itself is left out by its address, which also keeps the reference alive for the
// comparisons that follow. A copy must agree in description and language: beside an English
// comment, a German one without a description stays. The cast is reached only after IsDescribedAs
// has checked the table index.
HRESULT Id3Tag::RemoveCopiesOf(const Id3CommentFrame& comment) {
    return RemoveAll([&](const Id3Frame& frame) {
        return &frame != &comment && IsDescribedAs(frame, kId3Comment, comment.GetDescription(), StrCompare) &&
               static_cast<const Id3CommentFrame&>(frame).GetLanguage() == comment.GetLanguage();
    });
}

// Goes by kind alone, so opaque comments are removed as well, unlike in the removals by
// description.
HRESULT Id3Tag::RemoveComments() {
    return RemoveAll([](const Id3Frame& frame) { return frame.GetKind() == Id3FrameKind::Comment; });
}

HRESULT Id3Tag::GetUserTextAt(int n, TextBuffer description, TextBuffer value) const {
    return CopyTexts(FrameAt<Id3UserTextFrame>(FindFramePosition(kId3UserText, n)), description, value);
}

HRESULT Id3Tag::GetUserText(const wchar_t* description, TextBuffer value) const {
    return CopyTexts(FrameAt<Id3UserTextFrame>(FindDescribed(kId3UserText, description, StrCompare)), {}, value);
}

HRESULT Id3Tag::GetShownUserText(const wchar_t* description, TextBuffer value) const {
    return CopyTexts(FrameAt<Id3UserTextFrame>(FindDescribed(kId3UserText, description, StrCompareNoCase)), {}, value);
}

// Setting "Mood" where the tag holds "MOOD" changes the value of that frame and keeps its
// spelling. Of several such frames only the first changes, which is the one that GetShownUserText
// reads.
HRESULT Id3Tag::SetUserText(const wchar_t* description, const wchar_t* value) {
    if (auto* frame = FrameAt<Id3UserTextFrame>(FindDescribed(kId3UserText, description, StrCompareNoCase)))
        return frame->SetValue(value);
    return AddFrame<Id3UserTextFrame>(kId3UserText, [&](Id3UserTextFrame& frame) {
        RETURN_IF_FAILED(frame.SetValue(value));
        return frame.SetDescription(description);
    });
}

HRESULT Id3Tag::RemoveUserText(const wchar_t* description) {
    return RemoveAll(
        [&](const Id3Frame& frame) { return IsDescribedAs(frame, kId3UserText, description, StrCompareNoCase); });
}

HRESULT Id3Tag::GetObjectAt(int n, TextBuffer description, void* data, size_t* size, TextBuffer mimeType,
                            TextBuffer fileName) const {
    const auto* frame = FrameAt<Id3ObjectFrame>(FindFramePosition(kId3Object, n));
    return CopyObject(frame, description, data, size, mimeType, fileName);
}

HRESULT Id3Tag::GetObject(const wchar_t* description, void* data, size_t* size, TextBuffer mimeType,
                          TextBuffer fileName) const {
    const auto* frame = FrameAt<Id3ObjectFrame>(FindDescribed(kId3Object, description, StrCompareNoCase));
    return CopyObject(frame, {}, data, size, mimeType, fileName);
}

// `mimeType` and `fileName` matter only for a new object; one that is found keeps its own. A new
// object joins the tag after all four parts were set.
HRESULT Id3Tag::SetObject(const wchar_t* description, ByteSpan data, const wchar_t* mimeType, const wchar_t* fileName) {
    if (auto* frame = FrameAt<Id3ObjectFrame>(FindDescribed(kId3Object, description, StrCompareNoCase)))
        return frame->SetData(data);
    return AddFrame<Id3ObjectFrame>(kId3Object, [&](Id3ObjectFrame& frame) {
        RETURN_IF_FAILED(frame.SetDescription(description));
        RETURN_IF_FAILED(frame.SetMimeType(mimeType));
        RETURN_IF_FAILED(frame.SetFileName(fileName));
        return frame.SetData(data);
    });
}

// Removes the first match only, where RemoveUserText takes every one. A second object of the same
// description, as a parsed tag may hold, is then the one found next.
HRESULT Id3Tag::RemoveObject(const wchar_t* description) {
    return RemoveAt(FindDescribed(kId3Object, description, StrCompareNoCase));
}
