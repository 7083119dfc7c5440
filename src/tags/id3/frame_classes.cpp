/*
 * Translates between payloads and the fields of each frame class. Decode runs at the end of Parse
 * and Encode within RebuildPayload, so the two must agree on the order of the fields. Where a
 * payload starts with an encoding byte, PutEncoding has to come before the PutText calls that
 * depend on it. A FreeData override calls its base's version too, so that one virtual call clears
 * the whole chain.
 */
#include "tags/id3/frame_classes.h"

void Id3TextFrame::FreeData() {
    Id3Frame::FreeData();
    text_ = {};
}

bool Id3TextFrame::Decode(ByteReader& payload) { return text_.Read(payload, payload.Read<Id3Encoding>()); }

bool Id3TextFrame::Encode() { return PutEncoding({&text_}) && PutText(text_, Ending::Open); }

void Id3UrlFrame::FreeData() {
    Id3Frame::FreeData();
    url_ = {};
}

bool Id3UrlFrame::Decode(ByteReader& payload) { return url_.Read(payload, Id3Encoding::Ansi); }

bool Id3UrlFrame::Encode() { return PutAnsiText(url_.Get(), Ending::Terminated); }

void Id3DescribedFrame::FreeData() {
    Id3Frame::FreeData();
    description_ = {};
}

void Id3DescribedTextFrame::FreeData() {
    Id3DescribedFrame::FreeData();
    text_ = {};
}

void Id3DescribedTextFrame::GetTexts(TextBuffer description, TextBuffer text) const {
    description_.CopyTo(description);
    text_.CopyTo(text);
}

bool Id3DescribedTextFrame::DecodeTexts(ByteReader& payload, Id3Encoding encoding) {
    if (!description_.Read(payload, encoding)) return false;
    // A description that never ends is not one.
    if (!payload.Ok()) description_ = {};
    // After an unending description nothing is left, so both texts come out empty.
    return text_.Read(payload, encoding);
}

bool Id3CommentFrame::Decode(ByteReader& payload) {
    const auto encoding = payload.Read<Id3Encoding>();
    // Three raw bytes between the encoding and the description, untouched by either encoding.
    language_ = payload.Read<Language>();
    return DecodeTexts(payload, encoding);
}

bool Id3CommentFrame::Encode() {
    return PutEncoding({&description_, &text_}) && PutBytes(language_) && PutText(description_, Ending::Terminated) &&
           PutText(text_, Ending::Open);
}

bool Id3UserTextFrame::Decode(ByteReader& payload) { return DecodeTexts(payload, payload.Read<Id3Encoding>()); }

bool Id3UserTextFrame::Encode() {
    return PutEncoding({&description_, &text_}) && PutText(description_, Ending::Terminated) &&
           PutText(text_, Ending::Terminated);
}

void Id3ObjectFrame::FreeData() {
    Id3DescribedFrame::FreeData();
    mimeType_ = {};
    fileName_ = {};
    data_.Reset();
}

size_t Id3ObjectFrame::GetDescriptionAndData(TextBuffer description, void* data, size_t* size) const {
    description_.CopyTo(description);
    // Without `size` this only asks how large the object is, and `data` is ignored.
    if (!size) return data_.size();
    if (data && *size <= data_.size())
        std::copy_n(data_.begin(), *size, static_cast<uint8_t*>(data));
    else
        *size = data_.size();
    return *size;
}

HRESULT Id3ObjectFrame::SetData(ByteSpan data) {
    // Copied before data_ changes, so `data` may be a span from GetData, and want of memory leaves
    // the old object.
    GlobalBlock copy;
    if (!copy.Assign(data)) return E_OUTOFMEMORY;
    data_ = std::move(copy);
    return RebuildPayload();
}

// The frame's encoding doesn't apply to its MIME type.
bool Id3ObjectFrame::Decode(ByteReader& payload) {
    const auto encoding = payload.Read<Id3Encoding>();
    // The order of these operands is the layout of the payload. The object has no length of its
    // own: it is whatever follows the description.
    return mimeType_.Read(payload, Id3Encoding::Ansi) && fileName_.Read(payload, encoding) &&
           description_.Read(payload, encoding) && data_.Assign(payload.Rest());
}

bool Id3ObjectFrame::Encode() {
    return PutEncoding({&fileName_, &description_}) && PutAnsiText(mimeType_.Get(), Ending::Terminated) &&
           PutText(fileName_, Ending::Terminated) && PutText(description_, Ending::Terminated) && PutBytes(data_);
}
