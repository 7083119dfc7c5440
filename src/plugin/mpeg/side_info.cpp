/*
 * Reads a Layer III frame's side information to tell whether its CRC matches and its main data is
 * at hand, and can blank it. LayoutOf supplies the bit positions, which depend on version and
 * channel count, and SideInfoOf cuts out the bytes they count from.
 */
#include "plugin/mpeg/side_info.h"

namespace {

constexpr uint16_t kCrcPolynomial = 0x8005;
constexpr int kGranuleLengthBits = 12;

// In bits.
struct SideInfoLayout {
    int mainDataBegin;
    int firstRecord;
    int record;  // One for each granule and channel; it begins with its length in the main data.
};

SideInfoLayout LayoutOf(const MpegFrameHeader& header) {
    const bool mono = header.mode == MPEG_MODE_MONO;
    // The records fill the side information exactly: 20 + 4 * 59 bits are 32 bytes in MPEG-1
    // stereo, and 9 + 63 bits are 9 bytes in MPEG-2 mono.
    if (header.version == MPEG_VERSION_1) return {9, mono ? 18 : 20, 59};
    return {8, mono ? 9 : 10, 63};
}

template <class Span>
Span SideInfoOf(Span frame, const MpegFrameHeader& header) {
    return frame.first(Layer3MainDataOffset(header)).last(Layer3SideInfoSize(header));
}

uint16_t UpdateCrc(uint16_t crc, ByteSpan bytes) {
    for (const uint8_t byte : bytes) {
        crc ^= byte << 8;
        for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc & 0x8000 ? kCrcPolynomial : 0);
    }
    return crc;
}

}  // namespace

bool HasCorrectCrc(ByteSpan frame, const MpegFrameHeader& header) {
    if (header.protection) return true;
    // Covers the last two header bytes and the side information, passing over the stored CRC
    // between them.
    const uint16_t crc = UpdateCrc(UpdateCrc(0xFFFF, frame.subspan(2, 2)), SideInfoOf(frame, header));
    return crc == LoadBe<uint16_t>(&frame[kFrameHeaderBytes]);
}

int MainDataBegin(ByteSpan frame, const MpegFrameHeader& header) {
    size_t position = 0;
    return ReadBits(SideInfoOf(frame, header), LayoutOf(header).mainDataBegin, position);
}

bool IsMainDataPresent(ByteSpan frame, const MpegFrameHeader& header, int reservoir) {
    const SideInfoLayout layout = LayoutOf(header);
    // An MPEG-1 stereo frame has 1152 / 576 * 2 = 4 records.
    const int records = header.samples / kGranuleSamples * FrameChannelCount(header);
    int bits = 0;
    for (int i = 0; i < records; ++i) {
        size_t position = layout.firstRecord + i * layout.record;
        bits += ReadBits(SideInfoOf(frame, header), kGranuleLengthBits, position);
    }
    const int begin = MainDataBegin(frame, header);
    // The claimed bits may use the bytes reached back for as well as the frame's own share.
    return begin <= reservoir && bits <= (begin + Layer3MainDataSize(header)) * 8;
}

void ClearSideInfo(MutableByteSpan frame, const MpegFrameHeader& header, int mainDataBegin) {
    const MutableByteSpan sideInfo = SideInfoOf(frame, header);
    std::ranges::fill(sideInfo, 0);
    // Moves the value to the top of the 16 bits, where the field lies: up by 7 for a 9-bit field,
    // by 8 for an 8-bit one.
    StoreBe<uint16_t>(sideInfo.data(), mainDataBegin << (16 - LayoutOf(header).mainDataBegin));
}
