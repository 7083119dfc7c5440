/*
 * Cuts MP3 files into frames from their headers alone, and builds frames that encoders seldom
 * make: silent ones, ones with a CRC, and a VBRI header. WalkFrames is the base of the reading
 * side: it goes from the end of the ID3v2 tag to the ID3v1 tag, and each frame's length gives the
 * place of the next. The building side takes and returns whole frames, which Join turns into a
 * stream.
 */
#include "tests/support/mp3_frames.h"

#include <algorithm>
#include <stdexcept>

namespace test {
namespace {

// Layer III bit rates by the header's index, with MPEG-2 and 2.5 in the first row and MPEG-1 in
// the second. Index 15 has no initializer and is 0, which WalkFrames rejects, as it does the free
// format at index 0.
constexpr int kKilobits[2][16] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                  {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
constexpr int kRates[] = {44100, 48000, 32000, 1};
// Indexed by the version bits: 0 is MPEG-2.5, 2 is MPEG-2 and 3 is MPEG-1. Version 2 at 44100
// gives 22050 Hz.
constexpr int kRateDivisors[] = {4, 1, 2, 1};

// Takes the bits from the highest down, starting from 0xFFFF with the polynomial 0x8005, as MPEG
// audio defines its CRC.
uint16_t Crc16(const Bytes& bytes) {
    uint16_t crc = 0xFFFF;
    for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        const bool differs = crc >> 15 != (bytes[bit / 8] >> (7 - bit % 8) & 1);
        crc = crc << 1 ^ (differs ? 0x8005 : 0);
    }
    return crc;
}

}  // namespace

std::vector<WalkedFrame> WalkFrames(const Bytes& file) {
    size_t offset = Id3v2TagEnd(file);
    const size_t end = offset + BytesBetweenTags(file).size();
    std::vector<WalkedFrame> frames;
    while (offset < end) {
        const uint32_t header = BigEndianAt(file, offset, 4);
        const int version = header >> 19 & 3;
        const int kilobits = kKilobits[version == 3][header >> 12 & 15];
        const int rate = kRates[header >> 10 & 3] / kRateDivisors[version];
        // 128 kbit/s at 44100 Hz gives 417 bytes, or 418 with the padding bit set. The division
        // must round down before the padding is added.
        const size_t length = (version == 3 ? 144000 : 72000) * kilobits / rate + (header >> 9 & 1);
        if (header >> 21 != 0x7FF || kilobits == 0 || offset + length > end)
            throw std::runtime_error("no whole frame at " + std::to_string(offset));
        frames.push_back({offset, header, kilobits, length});
        offset += length;
    }
    return frames;
}

std::vector<WalkedFrame> WalkAudioFrames(const Bytes& file) {
    std::vector<WalkedFrame> frames = WalkFrames(file);
    if (frames.empty()) return frames;
    // Where the mark lies depends on the version and the channels, but always well within the first 40 bytes.
    const auto first = file.begin() + frames[0].offset;
    // In MPEG-1 stereo the mark follows 4 bytes of header and 32 of side information, so it ends
    // at byte 40.
    const Bytes start(first, first + std::min<size_t>(frames[0].length, 40));
    for (const char* mark : {"VBRI", "Xing", "Info"}) {
        if (std::ranges::search(start, ToBytes(mark)).empty()) continue;
        frames.erase(frames.begin());
        break;
    }
    return frames;
}

Frames SplitFrames(const Bytes& file) {
    Frames frames;
    for (const WalkedFrame& frame : WalkFrames(file))
        frames.emplace_back(file.begin() + frame.offset, file.begin() + frame.offset + frame.length);
    return frames;
}

// The header says MPEG-1 Layer III without a CRC, and the zeroed side information declares no
// audio data for the frame.
Bytes SilentFrame(bool mono) { return Bytes{0xFF, 0xFB, 0x94, static_cast<uint8_t>(mono ? 0xC0 : 0)} + Bytes(380); }

Frames WithCrc(const Frames& frames, int sampleRate) {
    Frames result;
    for (Bytes frame : frames) {
        // A cleared bit here announces a CRC after the header.
        frame[1] &= ~1;
        // Raises the bit rate index by one and clears the padding bit: 0x94 becomes 0xA4, 128
        // becomes 160 kbit/s. The frames must be below 320, which has no next rate.
        frame[2] = (frame[2] + 0x10) & ~2;
        const auto sideInfo = frame.begin() + 4;
        // The CRC covers the last two header bytes and the side information, which is 17 bytes for
        // mono and 32 otherwise.
        const Bytes covered = Bytes{frame[2], frame[3]} + Bytes(sideInfo, sideInfo + (frame[3] >> 6 == 3 ? 17 : 32));
        const Bytes crc = BigEndian16(Crc16(covered));
        frame.insert(sideInfo, crc.begin(), crc.end());
        // At 48000 Hz the frame grows from 384 to 480 bytes; the space left after the two CRC
        // bytes is filled with zeros.
        frame.resize(144000 * kKilobits[1][frame[2] >> 4] / sampleRate);
        result.push_back(frame);
    }
    return result;
}

Bytes VbriFrameFor(const Frames& frames, int frameSamples, int encoderDelay) {
    constexpr size_t kFramesPerEntry = 4;
    // The largest frame lends its header and size, to give the table the most room. `frames` must
    // not be empty.
    const Bytes model = std::ranges::max(frames, {}, &Bytes::size);
    // The model stands in for the VBRI frame itself, which has the same size and counts in the
    // totals and the first table entry.
    Frames all = {model};
    all.insert(all.end(), frames.begin(), frames.end());
    // 100 frames make 101 with the model, and 25 entries that cover the first 100 of them.
    const size_t entries = (all.size() - 1) / kFramesPerEntry;

    Bytes frame = Bytes(model.begin(), model.begin() + 4) + Bytes(32) + ToBytes("VBRI") + BigEndian16(1) +
                  BigEndian16(frameSamples + encoderDelay) + BigEndian16(50) + BigEndian32(Join(all).size()) +
                  BigEndian32(all.size()) + BigEndian16(entries) + BigEndian16(1) + BigEndian16(2) +
                  BigEndian16(kFramesPerEntry);
    for (size_t i = 0; i < entries; ++i)
        frame = frame + BigEndian16(Join({&all[i * kFramesPerEntry], kFramesPerEntry}).size());
    if (frame.size() > model.size()) throw std::length_error("no frame is large enough for the VBRI table");
    frame.resize(model.size());
    return frame;
}

}  // namespace test
