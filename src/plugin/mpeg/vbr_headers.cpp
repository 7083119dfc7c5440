/*
 * Recognises a stream's silent first frame and decodes its totals and seek table. Parsing checks
 * for the name at its place, then takes big-endian fields in order through one reader, whose
 * position afterwards tells where a Xing frame's extension would begin. What stands there decides
 * whether the count includes the header frame, and XingAudioFrames goes by that verdict. The Find
 * functions add stricter conditions, while ReadXingFrameAt and ReadVbriFrameAt move a caller's
 * offset past the frame.
 */
#include "plugin/mpeg/vbr_headers.h"

#include "foundation/file.h"

namespace {

// Enough for a name at offset 36, 120 bytes from there to the end of the fields and 36 of
// extension, 192 together.
constexpr size_t kXingReadBytes = 256;
// The name, flags, two counts and quality take 4 bytes each, the table 100.
constexpr size_t kFullXingHeaderBytes = 120;
constexpr int kLowestXingSearchRate = 16000;

int FrameLengthOrZero(ByteSpan frame) {
    MpegFrameHeader header;
    return ParseFrameHeader(frame, header) ? header.length : 0;
}

// Encoders follow a Xing frame's fields with an extension that begins with their name. This system
// leaves zeros there, and its count takes in the header frame itself.
bool HasOnlyZerosAfter(ByteSpan frame, size_t fieldsEnd, int frameLength) {
    // With frames, bytes and table flagged and the name at 36, the fields end at 152, and a
    // 156-byte frame has four bytes left to look at. When none are left, nothing points to this
    // system and the answer is false.
    const size_t end = std::min<size_t>(frame.size(), std::max(frameLength, 0));
    if (fieldsEnd >= end) return false;
    return std::ranges::all_of(frame.subspan(fieldsEnd, end - fieldsEnd), [](uint8_t byte) { return byte == 0; });
}

// The extension that LAME writes, and ffmpeg after it, ends with a checksum of the frame up to there.
constexpr size_t kExtensionBytes = 36;
constexpr size_t kExtensionMethodOffset = 9;  // The low four bits; 0 is none.
constexpr uint8_t kExtensionMethodMask = 0x0F;
constexpr size_t kExtensionChecksumOffset = 34;

// A CRC-16 taken low bit first from a start of 0, where 0xA001 is the polynomial 0x8005 reversed.
// The single byte 0x01 gives 0xC0C1.
uint16_t ExtensionChecksum(ByteSpan bytes) {
    uint16_t sum = 0;
    for (const uint8_t byte : bytes) {
        sum ^= byte;
        for (int bit = 0; bit < 8; ++bit) sum = sum & 1 ? (sum >> 1) ^ 0xA001 : sum >> 1;
    }
    return sum;
}

bool HasWholeExtension(ByteSpan frame, size_t fieldsEnd, int frameLength) {
    return fieldsEnd + kExtensionBytes <= std::min<size_t>(frame.size(), std::max(frameLength, 0));
}

// Needs HasWholeExtension first, since the bytes are indexed directly. With fields that end at
// 156, the sum runs over bytes 0 to 189 and is compared with the two at 190.
bool HasStaleChecksum(ByteSpan frame, size_t fieldsEnd) {
    const size_t offset = fieldsEnd + kExtensionChecksumOffset;
    return ExtensionChecksum(frame.first(offset)) != LoadBe<uint16_t>(&frame[offset]);
}

// A number that is present is read even without `fill`, to keep the reader in step with the fields
// after it; the field then keeps its old value.
void ReadXingNumber(ByteReader& reader, bool present, bool fill, int32_t& field) {
    const int32_t value = present ? reader.ReadBe<int32_t>() : -1;
    if (fill || !present) field = value;
}

}  // namespace

size_t XingTagOffset(const MpegFrameHeader& header) { return kFrameHeaderBytes + Layer3SideInfoSize(header); }

bool ParseXingFrame(XingFrameInfo& info, ByteSpan frame, int* frameLength, bool fill) {
    // Cleared before the checks, so that after a false return the flags name no field.
    info.flags = 0;
    if (frame.size() < kFrameHeaderBytes) return false;
    MpegFrameHeader header;
    UnpackFrameHeader(header, frame.data());
    const size_t tagOffset = XingTagOffset(header);
    const bool isInfo = HasTextAt(frame, tagOffset, "Info");
    if (!isInfo && !HasTextAt(frame, tagOffset, "Xing")) return false;
    const int length = FrameLengthOrZero(frame);
    if (frameLength) *frameLength = length;

    info.isInfo = isInfo;
    info.isMpeg1 = header.version == MPEG_VERSION_1;
    info.sampleRate = FrameSampleRate(header);
    ByteReader reader(frame.subspan(tagOffset + 4));
    info.flags = reader.ReadBe<uint32_t>();
    ReadXingNumber(reader, info.flags & XING_HAS_FRAMES, fill, info.frames);
    ReadXingNumber(reader, info.flags & XING_HAS_BYTES, fill, info.bytes);
    if (info.flags & XING_HAS_TOC) {
        const ByteSpan toc = reader.Take(kXingTocSize);
        if (fill) std::ranges::copy(toc, info.toc);
    }
    // Read even without `fill`, as the end of the fields is taken from the reader. Unlike the two
    // counts, the quality then becomes -1.
    const int32_t quality = info.flags & XING_HAS_QUALITY ? reader.ReadBe<int32_t>() : -1;
    info.quality = fill ? quality : -1;

    // Position() starts behind the name and includes the flags: with the four fields flagged it is
    // 116, so a name at 36 gives 156.
    const size_t fieldsEnd = tagOffset + 4 + reader.Position();
    const bool hasExtension = reader.Ok() && !HasOnlyZerosAfter(frame, fieldsEnd, length);
    // Fields cut short prove nothing, so a failed reader leaves this and the three verdicts below
    // false.
    info.countsItself = !isInfo && reader.Ok() && !hasExtension;
    const bool hasWholeExtension = hasExtension && HasWholeExtension(frame, fieldsEnd, length);
    info.isRewritten = hasWholeExtension && HasStaleChecksum(frame, fieldsEnd);
    // The test for a whole extension has to come first, as it keeps the index inside the frame.
    info.isFromMuxer = hasWholeExtension && (frame[fieldsEnd + kExtensionMethodOffset] & kExtensionMethodMask) == 0;
    info.isMuxerCopy = info.isFromMuxer && !HasTextAt(frame, fieldsEnd, "Lavc");
    return true;
}

// The repair tool that leaves an extension's checksum stale, rewriting the fields before it, counts the
// header frame as well.
int32_t XingAudioFrames(const XingFrameInfo& info) {
    // A count of 1001 that includes the header gives 1000. A missing count of -1 becomes 0 on the
    // corrected path and stays -1 on the other.
    return info.countsItself || info.isRewritten ? std::max(info.frames - 1, 0) : info.frames;
}

bool ContradictsByteCount(int64_t declared, int64_t held) {
    return held < declared || held > declared + kMaxFrameBytes;
}

// The 62 bytes asked for cover the fixed fields, 36 + 4 + 22, so the reads below can't run short.
// They follow the layout's order, and a read moved or left out would shift the values after it.
bool ParseVbriFrame(VbriFrameBlock& block, ByteSpan frame) {
    // The version's high byte has to be zero.
    if (frame.size() < kVbriTableOffset || !HasTextAt(frame, kVbriTagOffset, {"VBRI\0", 5})) return false;
    ByteReader reader(frame);
    std::ranges::copy(reader.Take(sizeof block.frameStart), block.frameStart);
    std::ranges::copy(reader.Take(sizeof block.tag), block.tag);
    block.version = reader.ReadBe<uint16_t>();
    block.delay = reader.ReadBe<uint16_t>();
    block.quality = reader.ReadBe<uint16_t>();
    block.bytes = reader.ReadBe<uint32_t>();
    block.frames = reader.ReadBe<uint32_t>();
    block.entries = reader.ReadBe<uint16_t>();
    block.scale = reader.ReadBe<uint16_t>();
    block.entrySize = reader.ReadBe<uint16_t>();
    block.framesPerEntry = reader.ReadBe<uint16_t>();
    block.tableOffset = kVbriTableOffset;
    return true;
}

// The bytes 01 2C give 300. An entry longer than four bytes keeps its last four.
uint32_t ReadVbriEntry(ByteReader& table, size_t entrySize) {
    uint32_t value = 0;
    for (const uint8_t byte : table.Take(entrySize)) value = value << 8 | byte;
    return value;
}

// At 44100 Hz a frame has 1152 samples, so a delay of 2257 leaves 1105; a delay shorter than one
// frame gives 0.
int32_t VbriDecodedDelay(const VbriFrameBlock& block, int sampleRate) {
    return std::max(block.delay - Layer3SamplesPerFrame(sampleRate), 0);
}

// Count and delay both include the VBRI frame, so its samples cancel out: 1000 frames at 44100 Hz
// with a delay of 2257 play 1152000 - 2257 = 1149743.
int64_t VbriLength(const VbriFrameBlock& block, int sampleRate) {
    return std::max<int64_t>(int64_t{block.frames} * Layer3SamplesPerFrame(sampleRate) - block.delay, 0);
}

std::optional<VbriFrameBlock> FindVbriHeader(ByteSpan frame) {
    VbriFrameBlock block;
    if (!ParseVbriFrame(block, frame) || block.version != kVbriVersion) return std::nullopt;
    return block;
}

std::optional<XingFrameInfo> FindXingHeader(ByteSpan frame) {
    MpegFrameHeader header;
    XingFrameInfo info;
    // The header has to parse before its rate and tag offset are used. Room is asked for the full
    // 120 bytes whatever the flags say, so a name at 36 needs 156.
    if (!ParseFrameHeader(frame, header) || FrameSampleRate(header) < kLowestXingSearchRate ||
        frame.size() < XingTagOffset(header) + kFullXingHeaderBytes || !ParseXingFrame(info, frame, nullptr, true))
        return std::nullopt;
    return info;
}

bool IsVbrHeaderFrame(ByteSpan frame) {
    XingFrameInfo xing;
    VbriFrameBlock vbri;
    return ParseXingFrame(xing, frame, nullptr, false) || ParseVbriFrame(vbri, frame);
}

bool ReadXingFrameAt(int64_t& offset, ByteSpan bytes, XingFrameInfo* info) {
    int length = 0;
    XingFrameInfo unwanted;
    // On failure `offset` stays, but the flags of a given `info` have been cleared.
    if (!ParseXingFrame(info ? *info : unwanted, bytes.first(std::min(bytes.size(), kXingReadBytes)), &length, true))
        return false;
    offset += length;
    return true;
}

bool ReadVbriFrameAt(ByteSpan bytes, VbriFrameBlock* block, int64_t& offset) {
    VbriFrameBlock found;
    if (bytes.size() < sizeof(VbriFrameBlock) || !ParseVbriFrame(found, bytes.first(sizeof(VbriFrameBlock))))
        return false;
    // Has to come before `offset` moves on: a frame at 1000 has its table at 1062.
    found.tableOffset += offset;
    if (block) *block = found;
    offset += FrameLengthOrZero(bytes);
    return true;
}
