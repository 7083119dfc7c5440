// The frames whose payload we understand: texts, URLs, comments, user texts and embedded objects.
// A setter fails only for want of memory, and the frame is then written as it was.
#pragma once

#include "tags/id3/frame.h"

#include <array>

class Id3TextFrame : public Id3Frame {
public:
    static constexpr Id3FrameKind kKind = Id3FrameKind::Text;

    const wchar_t* GetText() const { return text_.Get(); }
    HRESULT SetText(const wchar_t* text) { return ChangeText(text_, text); }
    void FreeData() override;

private:
    bool Decode(ByteReader& payload) override;
    bool Encode() override;

    Id3Text text_;
};

class Id3UrlFrame : public Id3Frame {
public:
    static constexpr Id3FrameKind kKind = Id3FrameKind::Url;

    const wchar_t* GetUrl() const { return url_.Get(); }
    HRESULT SetUrl(const wchar_t* url) { return ChangeText(url_, url); }
    void FreeData() override;

private:
    bool Decode(ByteReader& payload) override;
    bool Encode() override;

    Id3Text url_;
};

// A tag may hold several frames of these classes, which their descriptions tell apart.
class Id3DescribedFrame : public Id3Frame {
public:
    const wchar_t* GetDescription() const { return description_.Get(); }
    HRESULT SetDescription(const wchar_t* description) { return ChangeText(description_, description); }
    void FreeData() override;

protected:
    Id3Text description_;
};

class Id3DescribedTextFrame : public Id3DescribedFrame {
public:
    const wchar_t* GetText() const { return text_.Get(); }
    void GetTexts(TextBuffer description, TextBuffer text) const;
    void FreeData() override;

protected:
    bool DecodeTexts(ByteReader& payload, Id3Encoding encoding);

    Id3Text text_;
};

class Id3CommentFrame : public Id3DescribedTextFrame {
public:
    static constexpr Id3FrameKind kKind = Id3FrameKind::Comment;
    using Language = std::array<uint8_t, 3>;

    Language GetLanguage() const { return language_; }
    HRESULT SetText(const wchar_t* text) { return ChangeText(text_, text); }

private:
    bool Decode(ByteReader& payload) override;
    bool Encode() override;

    Language language_ = {};
};

class Id3UserTextFrame : public Id3DescribedTextFrame {
public:
    static constexpr Id3FrameKind kKind = Id3FrameKind::UserText;

    HRESULT SetValue(const wchar_t* value) { return ChangeText(text_, value); }

private:
    bool Decode(ByteReader& payload) override;
    bool Encode() override;
};

class Id3ObjectFrame : public Id3DescribedFrame {
public:
    static constexpr Id3FrameKind kKind = Id3FrameKind::Object;

    ByteSpan GetData() const { return data_; }
    // Copies *size bytes when the object has as many. Otherwise, or without `data`, it copies nothing and
    // sets *size to the object's size. Returns that size in either case.
    size_t GetDescriptionAndData(TextBuffer description, void* data, size_t* size) const;
    void GetMimeType(TextBuffer buffer) const { mimeType_.CopyTo(buffer); }
    void GetFileName(TextBuffer buffer) const { fileName_.CopyTo(buffer); }

    HRESULT SetData(ByteSpan data);
    // A null text changes nothing.
    HRESULT SetMimeType(const wchar_t* text) { return text ? ChangeText(mimeType_, text) : S_OK; }
    HRESULT SetFileName(const wchar_t* text) { return text ? ChangeText(fileName_, text) : S_OK; }
    void FreeData() override;

private:
    bool Decode(ByteReader& payload) override;
    bool Encode() override;

    Id3Text mimeType_;
    Id3Text fileName_;
    GlobalBlock data_;
};
