// An ID3v2.3 tag in memory, as an ordered list of frames: read from the start of a file, queried and
// changed, and written back there. Tags of other versions are refused. One thread at a time.
#pragma once

#include "foundation/dynarray.h"
#include "tags/id3/frame_classes.h"

#include <memory>
#include <ranges>

// Whether the file starts with an ID3v2 tag of any version; `totalSize` then counts its header too.
// Leaves the file at its start.
bool ProbeId3v2Tag(HANDLE file, int64_t fileSize, uint32_t& totalSize);

class Id3Tag {
public:
    Id3Tag() = default;
    Id3Tag(const Id3Tag&) = delete;
    Id3Tag& operator=(const Id3Tag&) = delete;
    ~Id3Tag() { Clear(); }

    HRESULT EnsureFrameList();
    void Clear();

    // Each adds to the frames that the tag has. E_ITEM_NOT_FOUND: there is no tag, or no file.
    HRESULT ReadFromFile(const wchar_t* path);
    HRESULT ReadFromHandle(HANDLE file);
    HRESULT Parse(ByteSpan image);

    // With padding, so that a small change needn't move the audio again.
    uint64_t GetWriteSize() const;
    // Makes `image` a whole tag of `size` bytes.
    HRESULT Render(GlobalBlock& image, uint64_t size) const;
    // Each replaces the file's tag or puts one in front. After a failure the file is as it was, as far as
    // the disk still allows; after a success its position is at the tag's end.
    HRESULT WriteToFile(const wchar_t* path) const;
    HRESULT WriteToHandle(HANDLE file) const;
    // Moves every byte of the file `growth` bytes towards its end.
    static HRESULT ShiftFileContents(HANDLE file, uint32_t growth);

    // The frames of one class, in their order. Asking for each by its number would walk the list each time.
    template <class Frame>
    auto FramesOf() const {
        return Frames() | std::views::filter([](const Id3Frame* frame) { return frame->GetKind() == Frame::kKind; }) |
               std::views::transform([](const Id3Frame* frame) { return static_cast<const Frame*>(frame); });
    }

    // Below, `index` is a row of the frame table and `n` counts the frames in question from 0. A frame
    // that isn't there gives null, -1 or E_ITEM_NOT_FOUND, and removing one is no failure.
    Id3Frame* FindFrameOfKind(Id3FrameKind kind, int n, int* index = nullptr) const;
    int FindFramePositionOfKind(Id3FrameKind kind, int n, int* index = nullptr) const;
    Id3Frame* FindFrame(int index, int n = 0) const;
    int FindFramePosition(int index, int n = 0) const;
    int CountFramesOfKind(Id3FrameKind kind) const;
    int CountFramesWithIndex(int index) const;
    // Of the frames with that index, the first.
    HRESULT RemoveFrame(int index);

    int CountTextFrames() const { return CountFramesOfKind(Id3FrameKind::Text); }
    HRESULT GetText(int index, TextBuffer text) const;
    HRESULT GetTextFrameAt(int n, int* index, TextBuffer text) const;
    // As a four-character code.
    HRESULT GetTextFrameIdAt(int n, uint32_t* id) const;
    HRESULT SetText(int index, const wchar_t* text);

    int CountUrlFrames() const { return CountFramesOfKind(Id3FrameKind::Url); }
    HRESULT GetUrl(int index, TextBuffer url) const;
    HRESULT GetUrlFrameAt(int n, int* index, TextBuffer url) const;
    HRESULT SetUrl(int index, const wchar_t* url);

    // Descriptions of comments match exactly.
    int CountComments() const { return CountFramesWithIndex(kId3Comment); }
    HRESULT GetCommentAt(int n, TextBuffer description, TextBuffer text) const;
    HRESULT GetComment(const wchar_t* description, TextBuffer text) const;
    HRESULT SetComment(const wchar_t* description, const wchar_t* text);
    // The comment that an opened file shows its host is the first one without a description, in any
    // language, as other players show it: comments with a description, such as the iTunNORM of some
    // programs, hold their data, and often come first. Later ones of its language and description are
    // copies, which other programs might show in its place, so they go when it changes; the comments of
    // other programs stay. Setting it changes only its text, or adds a comment without a description.
    HRESULT GetShownComment(TextBuffer text) const;
    HRESULT SetShownComment(const wchar_t* text);
    HRESULT RemoveShownComment();
    HRESULT RemoveComments();

    // GetUserText matches exactly; setting and removing ignore case, and removing takes every match.
    int CountUserTexts() const { return CountFramesWithIndex(kId3UserText); }
    HRESULT GetUserTextAt(int n, TextBuffer description, TextBuffer value) const;
    HRESULT GetUserText(const wchar_t* description, TextBuffer value) const;
    // What an opened file shows its host under the description: the value that SetUserText would change,
    // since other programs spell descriptions in their own case, as "ENGINEER".
    HRESULT GetShownUserText(const wchar_t* description, TextBuffer value) const;
    HRESULT SetUserText(const wchar_t* description, const wchar_t* value);
    HRESULT RemoveUserText(const wchar_t* description);

    // Descriptions of objects match in any case. `data` and `size` work as in
    // Id3ObjectFrame::GetDescriptionAndData, and setting an object that exists replaces only its data.
    int CountObjects() const { return CountFramesWithIndex(kId3Object); }
    HRESULT GetObjectAt(int n, TextBuffer description, void* data, size_t* size, TextBuffer mimeType = {},
                        TextBuffer fileName = {}) const;
    HRESULT GetObject(const wchar_t* description, void* data, size_t* size, TextBuffer mimeType = {},
                      TextBuffer fileName = {}) const;
    HRESULT SetObject(const wchar_t* description, ByteSpan data, const wchar_t* mimeType = nullptr,
                      const wchar_t* fileName = nullptr);
    HRESULT RemoveObject(const wchar_t* description);

private:
    using CompareTexts = int (*)(const wchar_t*, const wchar_t*);

    std::span<Id3Frame*> Frames() const { return frames_ ? frames_->Elements<Id3Frame*>() : std::span<Id3Frame*>(); }
    HRESULT ParseFrames(ByteReader frames);
    HRESULT Append(std::unique_ptr<Id3Frame> frame);
    HRESULT RemoveAt(int position);
    template <class Matches>
    HRESULT RemoveAll(Matches matches);
    int FindDescribed(int index, const wchar_t* description, CompareTexts compare) const;
    // The one rule of what is shown is also the one of what an edit replaces.
    int FindShownComment() const;
    HRESULT RemoveCopiesOf(const Id3CommentFrame& comment);
    // Null when there is no such position, or a frame of another class is there.
    template <class Frame>
    Frame* FrameAt(int position) const;
    // Makes a frame of the table's row `index`, has `fill` set it up and appends it.
    template <class Frame, class Fill>
    HRESULT AddFrame(int index, Fill fill);

    UniqueDynArray frames_;
};
