#include "plugin/writing/encoder_formats.h"

#include <gtest/gtest.h>

#include "tests/support/case_trace.h"

namespace {

// One answer for the save, the page, the texts and the estimate; the saves themselves are judged through the
// DLL. A rate that the encoder has is kept unless only the bit rate's own rates have that bit rate.
TEST(EncoderFormats, PlansWhatASaveWrites) {
    using enum VbrHeader;
    const struct {
        SaveRequest request;
        uint32_t sourceRate;
        int sourceChannels;
        SavedFormat saved;
    } cases[] = {
        {{.bitrate = 150000, .sampleRate = 44100}, 44100, 2, {.channels = 2, .sampleRate = 44100, .bitrate = 128000}},
        {{.bitrate = 200000, .sampleRate = 44100}, 44100, 2, {.channels = 2, .sampleRate = 44100, .bitrate = 192000}},
        {{.bitrate = 100000, .sampleRate = 44100}, 44100, 2, {.channels = 2, .sampleRate = 44100, .bitrate = 96000}},
        {{.bitrate = 500000, .sampleRate = 44100}, 44100, 2, {.channels = 2, .sampleRate = 44100, .bitrate = 320000}},
        {{.bitrate = 4000, .sampleRate = 44100}, 44100, 2, {.channels = 2, .sampleRate = 44100, .bitrate = 32000}},
        {{.bitrate = 150000, .sampleRate = 22050}, 44100, 1, {.channels = 1, .sampleRate = 22050, .bitrate = 144000}},
        {{.bitrate = 320000, .sampleRate = 22050}, 44100, 2, {.channels = 2, .sampleRate = 32000, .bitrate = 320000}},
        {{.bitrate = 64000, .sampleRate = 12345}, 44100, 6, {.channels = 2, .sampleRate = 12000, .bitrate = 64000}},
        {{.bitrate = 128000, .flags = 0x1}, 96000, 6, {.channels = 1, .sampleRate = 48000, .bitrate = 128000}},
        // Variable, unless the source is too slow for that; then without a bit rate of its own.
        {{.quality = 7, .vbrQuality = 50, .sampleRate = 12345},
         44100,
         2,
         {.vbrQuality = 50, .mode = ENCODER_HIGHEST, .channels = 2, .sampleRate = 12000, .header = Vbri}},
        {{.vbrQuality = 50}, 32000, 1, {.vbrQuality = 50, .channels = 1, .sampleRate = 44100, .header = Vbri}},
        {{.vbrQuality = 50, .sampleRate = 44100}, 8000, 1, {.channels = 1, .sampleRate = 44100, .bitrate = 64000}},
        {{.vbrQuality = 10, .sampleRate = 22050}, 11025, 2, {.channels = 2, .sampleRate = 22050, .bitrate = 64000}},
        // Any quality that a template from elsewhere holds, as the encoder takes it.
        {{.vbrQuality = -1}, 44100, 2, {.vbrQuality = 1, .channels = 2, .sampleRate = 44100, .header = Vbri}},
        {{.vbrQuality = INT32_MIN}, 44100, 2, {.vbrQuality = 1, .channels = 2, .sampleRate = 44100, .header = Vbri}},
        {{.vbrQuality = 101}, 44100, 2, {.vbrQuality = 100, .channels = 2, .sampleRate = 44100, .header = Vbri}},
        {{.vbrQuality = INT32_MAX}, 22050, 1, {.vbrQuality = 100, .channels = 1, .sampleRate = 22050, .header = Vbri}},
        // The header frame that the template asks for: Xing only at 44100 Hz, else VBRI, or none.
        {{.vbrQuality = 50, .flags = 0x10},
         44100,
         2,
         {.vbrQuality = 50, .channels = 2, .sampleRate = 44100, .header = Xing}},
        {{.vbrQuality = 50, .sampleRate = 48000, .flags = 0x10},
         44100,
         2,
         {.vbrQuality = 50, .channels = 2, .sampleRate = 48000, .header = Vbri}},
        {{.vbrQuality = 50, .flags = 0x18}, 44100, 2, {.vbrQuality = 50, .channels = 2, .sampleRate = 44100}},
        {{.bitrate = 128000, .flags = 0x10}, 44100, 2, {.channels = 2, .sampleRate = 44100, .bitrate = 128000}},
    };
    for (const auto& [request, sourceRate, sourceChannels, expected] : cases) {
        const test::CaseTrace traced(testing::Message() << request.bitrate << " at " << request.sampleRate << " from "
                                                        << sourceRate << " Hz, " << sourceChannels << " channels");
        const SavedFormat saved = PlanSave(request, sourceRate, sourceChannels);
        EXPECT_EQ(saved.vbrQuality, expected.vbrQuality);
        EXPECT_EQ(saved.mode, expected.mode);
        EXPECT_EQ(saved.channels, expected.channels);
        EXPECT_EQ(saved.sampleRate, expected.sampleRate);
        EXPECT_EQ(saved.bitrate, expected.bitrate);
        EXPECT_EQ(saved.header, expected.header);
    }
}

// A constant bit rate's frames, as the encoder writes them for a tone of this many samples; the saves that
// show them are judged through the DLL.
TEST(EncoderFormats, CountsTheBytesOfTheFramesThatASaveWrites) {
    using enum VbrHeader;
    const struct {
        SavedFormat saved;
        int64_t sourceFrames;
        uint32_t sourceRate;
        int64_t bytes;
    } cases[] = {
        // 21 frames of 417.96 bytes for 0.5 s, 39 for 0.99 s and 767 for 20 s.
        {{.channels = 2, .sampleRate = 44100, .bitrate = 128000, .averageBitrate = 128000}, 22050, 44100, 8777},
        {{.channels = 2, .sampleRate = 44100, .bitrate = 128000, .averageBitrate = 128000}, 43659, 44100, 16300},
        {{.channels = 2, .sampleRate = 44100, .bitrate = 128000, .averageBitrate = 128000}, 882000, 44100, 320574},
        // Resampled to 22050 Hz, in frames of 576 samples: 22 for 0.5 s.
        {{.channels = 2, .sampleRate = 22050, .bitrate = 64000, .averageBitrate = 64000}, 22050, 44100, 4597},
        // The flush pads the last sample by at least 576 more: a sample takes 2 frames, 577 at 22050 Hz take 4,
        // and a minute and half a second at 100 Hz, raised to 2668050 samples at 44100 Hz, take 2318.
        {{.channels = 2, .sampleRate = 44100, .bitrate = 128000, .averageBitrate = 128000}, 1, 44100, 835},
        {{.channels = 2, .sampleRate = 22050, .bitrate = 64000, .averageBitrate = 64000}, 577, 22050, 835},
        {{.channels = 2, .sampleRate = 44100, .bitrate = 128000, .averageBitrate = 128000}, 6050, 100, 968829},
        // A variable bit rate has its header frame too, unless the template asks for none.
        {{.vbrQuality = 50, .channels = 2, .sampleRate = 44100, .averageBitrate = 128000, .header = Vbri},
         22050,
         44100,
         9195},
        {{.vbrQuality = 50, .channels = 2, .sampleRate = 44100, .averageBitrate = 128000}, 22050, 44100, 8777},
        {{.channels = 2, .sampleRate = 44100, .bitrate = 128000, .averageBitrate = 128000}, 0, 44100, 0},
    };
    for (const auto& [saved, sourceFrames, sourceRate, bytes] : cases) {
        const test::CaseTrace traced(testing::Message() << sourceFrames << " frames at " << sourceRate);
        EXPECT_EQ(SavedAudioBytes(saved, sourceFrames, sourceRate), bytes);
    }
}

// A host may state a length of no end; the estimate of it is the largest, never a wrapped or a tiny one.
TEST(EncoderFormats, CountsTheBytesOfALengthOfNoEnd) {
    const SavedFormat saved = {.channels = 2, .sampleRate = 44100, .bitrate = 320000, .averageBitrate = 320000};
    for (const uint32_t sourceRate : {8000u, 44100u}) {
        const int64_t longSource = SavedAudioBytes(saved, int64_t{1} << 40, sourceRate);
        for (const int64_t frames : {int64_t{100'000'000'000'000'000}, INT64_MAX / 2, INT64_MAX}) {
            const test::CaseTrace traced(testing::Message() << frames << " frames at " << sourceRate);
            EXPECT_GT(SavedAudioBytes(saved, frames, sourceRate), longSource);
        }
    }
}

}  // namespace
