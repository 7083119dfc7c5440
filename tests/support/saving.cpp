#include "tests/support/saving.h"

#include "tests/support/tools.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

namespace test {

int32_t& Field(const EncodeTemplate& encodeTemplate, BlobField field) {
    return static_cast<int32_t*>(encodeTemplate.format->settings)[field / sizeof(int32_t)];
}

void SaveTest::Configure(int preset, const BlobChanges& changes) {
    saver.SelectPreset(preset);
    const Template changed = CurrentTemplate();
    for (const auto& [field, value] : changes) Field(*changed, field) = value;
    host::Check(plugin.SetTemplate(changed.get()), L"template");
}

HRESULT SaveTest::Write(IUnknown* source, IHostProgress* progress) {
    return saver.CreateWriter(path, source)->Write(progress);
}

std::vector<float> MakeTones(int sampleRate, int channels, int frames) {
    std::vector<float> samples(frames * channels);
    for (int channel = 0; channel < channels; ++channel) {
        const auto turn = std::polar(1.0, 2 * std::numbers::pi * kPitches[channel % 2] / sampleRate);
        std::complex<double> point = kToneLevel;
        for (int i = 0; i < frames; ++i, point *= turn) samples[i * channels + channel] = point.imag();
    }
    return samples;
}

std::vector<int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<int16_t> pcm;
    for (const float sample : samples) pcm.push_back(sample * 32767);
    return pcm;
}

ComPtr<host::MemorySource> ToneSource(int sampleRate, int channels, int frames) {
    return MakeComObject<host::MemorySource>(host::PcmFormat(sampleRate, channels),
                                             ToPcm16(MakeTones(sampleRate, channels, frames)));
}

double Heard::Level(int channel, double pitch) const {
    const auto turn = std::polar(1.0, 2 * std::numbers::pi * pitch / sampleRate);
    std::complex<double> point = 1;
    std::complex<double> sum;
    const int count = Frames() / 2;
    for (int i = 0; i < count; ++i, point *= turn) sum += point * double{samples[(count / 2 + i) * channels + channel]};
    return 2 * std::abs(sum) / count;
}

// The AU format has a fixed header that names the rate and the channels.
Heard Listen(const Path& path) {
    const ToolResult result =
        TryTool({"ffmpeg", "-v", "error", "-f", "mp3", "-i", path, "-c:a", "pcm_s16be", "-f", "au", "-"});
    if (result.exitCode != 0 || !result.errors.empty()) throw std::runtime_error("ffmpeg: " + result.errors);
    const Bytes bytes = ToBytes(result.output);
    Heard heard = {static_cast<int>(BigEndianAt(bytes, 16, 4)), static_cast<int>(BigEndianAt(bytes, 20, 4)), {}};
    for (size_t at = BigEndianAt(bytes, 4, 4); at < bytes.size(); at += 2)
        heard.samples.push_back(static_cast<int16_t>(BigEndianAt(bytes, at, 2)) / 32768.0f);
    return heard;
}

uint32_t BigEndianAt(const Bytes& bytes, size_t offset, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes.at(offset + i);
    return value;
}

std::vector<WalkedFrame> WalkFrames(const Bytes& file) {
    constexpr int kKilobits[2][16] = {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    constexpr int kRates[] = {44100, 48000, 32000, 1};
    constexpr int kRateDivisors[] = {4, 1, 2, 1};

    size_t offset = 0;
    if (file.size() >= 10 && std::memcmp(file.data(), "ID3", 3) == 0)
        offset = 10 + (file[6] << 21 | file[7] << 14 | file[8] << 7 | file[9]);
    size_t end = file.size();
    if (end >= 128 && std::memcmp(&file[end - 128], "TAG", 3) == 0) end -= 128;

    std::vector<WalkedFrame> frames;
    while (offset < end) {
        const uint32_t header = BigEndianAt(file, offset, 4);
        const int version = header >> 19 & 3;
        const int kilobits = kKilobits[version == 3][header >> 12 & 15];
        const int rate = kRates[header >> 10 & 3] / kRateDivisors[version];
        const size_t length = (version == 3 ? 144000 : 72000) * kilobits / rate + (header >> 9 & 1);
        if (header >> 21 != 0x7FF || kilobits == 0 || offset + length > end)
            throw std::runtime_error("no whole frame at " + std::to_string(offset));
        frames.push_back({offset, header, kilobits, length});
        offset += length;
    }
    return frames;
}

}  // namespace test
