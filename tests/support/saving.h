// What tests of a save share: a saver with a folder, and tones to save.
#pragma once

#include <gtest/gtest.h>

#include "host/audio_source.h"
#include "host/saver.h"
#include "tests/support/listening.h"
#include "tests/support/mp3_frames.h"

namespace test {

// Byte offsets in a template's stored settings.
enum BlobField {
    kBitrate = 0,
    kQuality = 4,
    kPrivate = 36,
    kCopyright = 40,
    kOriginal = 44,
    kVbrQuality = 52,
    kSampleRate = 56,
    kFlags = 64,
    kVbrOn = 68,
    kChannelMode = 80,
    kId3Pointer = 100,
    kId3Size = 104,
    kId3Record = 108,
    kWriteTags = 112,
    kTitle = 116,
};
using BlobChanges = std::vector<std::pair<BlobField, int32_t>>;

int32_t& Field(const EncodeTemplate& encodeTemplate, BlobField field);

class SaveTest : public testing::Test {
protected:
    using Template = std::shared_ptr<EncodeTemplate>;

    Template CurrentTemplate() { return saver.CopyCurrentTemplate(); }
    void Configure(int preset, const BlobChanges& changes = {});
    HRESULT Write(IUnknown* source, IHostProgress* progress = nullptr);

    TempFolder folder;
    Path path = folder / "saved.mp3";
    host::PluginLibrary library;
    host::Saver saver{library};
    IWriterPlugin& plugin = saver.Plugin();
};

// The tone of each channel, which differ so that a swap or a mix shows.
inline constexpr double kPitches[] = {440, 1000};
inline constexpr double kToneLevel = 0.5;

// Interleaved, with a full scale of 1.
std::vector<float> MakeTones(int sampleRate, int channels, int frames);
std::vector<int16_t> ToPcm16(const std::vector<float>& samples);
ComPtr<host::MemorySource> ToneSource(int sampleRate, int channels, int frames);

}  // namespace test
