// One frame of an ID3v2.3 tag: its header, its flags and its compression. A frame that nobody changes
// is written back with the bytes it came with, whether or not we understand them.
#pragma once

#include "tags/id3/frame_table.h"
#include "tags/id3/frame_text.h"

#include <initializer_list>

class Id3Frame {
public:
    static constexpr size_t kIdSize = 4;
    static constexpr size_t kHeaderSize = 10;

    Id3Frame() = default;
    Id3Frame(const Id3Frame&) = delete;
    Id3Frame& operator=(const Id3Frame&) = delete;
    virtual ~Id3Frame() = default;

    // Takes one frame from `frames`, or as much of it as is there. Fails only for want of memory.
    // A compressed frame uses up some of the budget, and stays opaque when that isn't enough.
    HRESULT Parse(ByteReader& frames, uint32_t& inflateBudget);
    // Appends the frame to `out`: GetWrittenSize bytes at most.
    HRESULT Serialize(GlobalBlock& out) const;
    // Before compression.
    size_t GetPayloadSize() const { return payload_.size(); }
    size_t GetWrittenSize() const;
    virtual void FreeData();

    // As a four-character code.
    uint32_t GetId() const { return id_; }
    void SetId(const char* id) { id_ = LoadLe<uint32_t>(id); }
    Id3FrameKind GetKind() const { return kind_; }
    int GetTableIndex() const { return tableIndex_; }
    void SetKindAndIndex(Id3FrameKind kind, int index);
    // Encrypted or damaged: the frame's texts read as empty, which says nothing about what it holds.
    bool IsOpaque() const { return opaque_; }

protected:
    enum class Ending { Open, Terminated };

    // Between the payload and a class's own fields. These and the Put operations answer false when
    // memory runs out.
    virtual bool Decode(ByteReader&) { return true; }
    virtual bool Encode() { return true; }

    // Setting the text that a field has already is no change, and so keeps the frame's encoding.
    HRESULT ChangeText(Id3Text& field, const wchar_t* text);
    HRESULT RebuildPayload();

    bool PutBytes(ByteSpan bytes) { return payload_.Append(bytes); }
    bool PutAnsiText(const wchar_t* text, Ending ending);
    // Chooses the encoding of the PutText calls that follow: 0, unless one of `texts` needs UTF-16.
    bool PutEncoding(std::initializer_list<const Id3Text*> texts);
    bool PutText(const Id3Text& text, Ending ending);

private:
    HRESULT ParseBody(ByteSpan body, uint32_t& inflateBudget);
    HRESULT Inflate(ByteSpan deflated, uint32_t statedSize, uint32_t& budget);
    HRESULT AppendDeflated(GlobalBlock& out) const;
    HRESULT AppendBody(GlobalBlock& out) const;

    uint32_t id_ = 0;
    Id3FrameKind kind_ = Id3FrameKind::Generic;
    int tableIndex_ = 0;
    uint8_t statusFlags_ = 0;
    uint8_t formatFlags_ = 0;
    uint8_t groupId_ = 0;
    bool opaque_ = false;
    Id3Encoding encoding_ = Id3Encoding::Ansi;
    GlobalBlock payload_;
    // All that followed the header of a compressed or opaque frame, until the frame is changed.
    GlobalBlock storedBody_;
};
