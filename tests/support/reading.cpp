#include "tests/support/reading.h"

#include "tests/support/saving.h"
#include "tests/support/tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace test {
namespace {

Bytes BigEndian(uint32_t value, int size) {
    Bytes bytes;
    while (size-- > 0) bytes.push_back(value >> 8 * size);
    return bytes;
}

uint16_t Crc16(const Bytes& bytes) {
    uint16_t crc = 0xFFFF;
    for (size_t bit = 0; bit < bytes.size() * 8; ++bit) {
        const bool differs = crc >> 15 != (bytes[bit / 8] >> (7 - bit % 8) & 1);
        crc = crc << 1 ^ (differs ? 0x8005 : 0);
    }
    return crc;
}

}  // namespace

Bytes MakeMp3(const Mp3Recipe& recipe) {
    using std::to_string;
    std::string sound = "aevalsrc=0.3*sin(1500*t+900*t*t)+0.2*random(0)*abs(sin(5*t))";
    if (recipe.channels == 2) sound += "|0.3*sin(4000*t-300*t*t)+0.05*random(1)";
    sound += ":s=" + to_string(recipe.sampleRate) + ":d=" + to_string(recipe.seconds);
    const TempFolder folder;
    const bool vbr = recipe.kilobits == 0;
    RunFfmpeg({"-f", "lavfi", "-i", sound, vbr ? "-q:a" : "-b:a", vbr ? "4" : to_string(recipe.kilobits) + "k",
               "-reservoir", to_string(recipe.reservoir), "-write_xing", to_string(recipe.xing), "-id3v2_version", "0",
               folder / "made.mp3"});
    return ReadBytes(folder / "made.mp3");
}

Pcm DecodeWithFfmpeg(const Path& path) {
    const std::string bytes = RunFfmpeg({"-i", path, "-f", "s16le", "-"});
    Pcm samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
}

Frames SplitFrames(const Bytes& file) {
    Frames frames;
    for (const WalkedFrame& frame : WalkFrames(file))
        frames.emplace_back(file.begin() + frame.offset, file.begin() + frame.offset + frame.length);
    return frames;
}

Bytes Join(std::span<const Bytes> frames) {
    Bytes file;
    for (const Bytes& frame : frames) file.insert(file.end(), frame.begin(), frame.end());
    return file;
}

Frames WithCrc(const Frames& frames, int sampleRate) {
    constexpr int kKilobits[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    Frames result;
    for (Bytes frame : frames) {
        frame[1] &= ~1;
        frame[2] = (frame[2] + 0x10) & ~2;
        const auto sideInfo = frame.begin() + 4;
        const Bytes covered = Bytes{frame[2], frame[3]} + Bytes(sideInfo, sideInfo + (frame[3] >> 6 == 3 ? 17 : 32));
        const Bytes crc = BigEndian(Crc16(covered), 2);
        frame.insert(sideInfo, crc.begin(), crc.end());
        frame.resize(144000 * kKilobits[frame[2] >> 4] / sampleRate);
        result.push_back(frame);
    }
    return result;
}

Bytes VbriFrameFor(const Frames& frames, int frameSamples, int encoderDelay) {
    constexpr size_t kFramesPerEntry = 4;
    const Bytes model = std::ranges::max(frames, {}, &Bytes::size);
    Frames all = {model};
    all.insert(all.end(), frames.begin(), frames.end());
    const size_t entries = (all.size() - 1) / kFramesPerEntry;

    Bytes frame = Bytes(model.begin(), model.begin() + 4) + Bytes(32) + ToBytes("VBRI") + BigEndian(1, 2) +
                  BigEndian(frameSamples + encoderDelay, 2) + BigEndian(50, 2) + BigEndian(Join(all).size(), 4) +
                  BigEndian(all.size(), 4) + BigEndian(entries, 2) + BigEndian(1, 2) + BigEndian(2, 2) +
                  BigEndian(kFramesPerEntry, 2);
    for (size_t i = 0; i < entries; ++i)
        frame = frame + BigEndian(Join({&all[i * kFramesPerEntry], kFramesPerEntry}).size(), 2);
    if (frame.size() > model.size()) throw std::length_error("no frame is large enough for the VBRI table");
    frame.resize(model.size());
    return frame;
}

Bytes Id3v2Tag(const Bytes& frames, size_t bodySize, uint8_t version) {
    bodySize = std::max(bodySize, frames.size());
    Bytes tag = {'I', 'D', '3', version, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(bodySize >> shift & 0x7F);
    return tag + frames + Bytes(bodySize - frames.size());
}

Bytes Id3TextFrame(std::string_view id, std::string_view text) {
    return ToBytes(id) + BigEndian(text.size() + 1, 4) + Bytes(3) + ToBytes(text);
}

Bytes Id3v1Tag(std::string_view title, std::string_view artist) {
    Bytes tag = ToBytes("TAG") + ToBytes(title) + Bytes(30 - title.size()) + ToBytes(artist);
    tag.resize(128);
    return tag;
}

Bytes RandomBytes(size_t count, unsigned seed) {
    Bytes bytes(count);
    std::ranges::generate(bytes, std::mt19937(seed));
    return bytes;
}

int MaxDifference(std::span<const int16_t> a, std::span<const int16_t> b) {
    int largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

double Rms(std::span<const int16_t> samples) {
    int64_t sum = 0;
    for (const int sample : samples) sum += sample * sample;
    return std::sqrt(static_cast<double>(sum) / samples.size());
}

}  // namespace test
