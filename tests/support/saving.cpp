/*
 * Lets a test save through the plug-in: Configure alters a copy of a preset's template and hands
 * it back, and Write then encodes a source, such as the sines built here, to the test's path.
 */
#include "tests/support/saving.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace test {

int32_t& Field(const EncodeTemplate& encodeTemplate, BlobField field) {
    // The settings are addressed as 32-bit elements, so the byte offset 64 becomes index 16.
    return static_cast<int32_t*>(encodeTemplate.format->settings)[field / sizeof(int32_t)];
}

void SaveTest::Configure(int preset, const BlobChanges& changes) {
    saver.SelectPreset(preset);
    // The preset has to be selected first, since this copies whatever template is current.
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
        // The point starts on the real axis and turns by one sample's angle each step, so its
        // imaginary part is a sine that begins at 0.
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

}  // namespace test
