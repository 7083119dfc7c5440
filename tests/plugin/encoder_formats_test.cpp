#include "plugin/writing/encoder_formats.h"

#include <gtest/gtest.h>

#include "tests/support/case_trace.h"

namespace {

TEST(EncoderFormats, MatchesTheNearestOfferedFormat) {
    const struct {
        int32_t bitrate, rate;
        HRESULT status;
        int32_t matchedBitrate, matchedRate;
        bool exact;
    } cases[] = {
        {192000, 44100, S_OK, 192000, 44100, true},      {200000, 44100, S_OK, 192000, 44100, false},
        {320000, 22050, S_OK, 160000, 22050, false},     {128000, 32000, S_OK, 128000, 44100, false},
        {8000, 8000, S_OK, 8000, 22050, false},          {16000, 8000, S_OK, 16000, 8000, true},
        {8000, 48000, E_UNEXPECTED, 8000, 48000, false}, {128000, 0, E_INVALIDARG, 128000, 0, false},
    };
    for (const auto& expected : cases) {
        const test::CaseTrace traced(testing::Message() << expected.bitrate << " at " << expected.rate);
        Mp3EncodeSettings settings = {.bitrate = expected.bitrate, .sampleRate = expected.rate};
        bool exact = false;
        EXPECT_EQ(MatchEncoderFormat(2, &settings, true, &exact), expected.status);
        EXPECT_EQ(settings.bitrate, expected.matchedBitrate);
        EXPECT_EQ(settings.sampleRate, expected.matchedRate);
        EXPECT_EQ(exact, expected.exact);
    }
}

// One answer for the save, the page, the texts and the estimate; the saves themselves are judged through the
// DLL. A rate that the encoder has is kept unless only the bit rate's own rates have that bit rate.
TEST(EncoderFormats, PlansWhatASaveWrites) {
    const struct {
        SaveRequest request;
        uint32_t sourceRate;
        int sourceChannels;
        SavedFormat saved;
    } cases[] = {
        {{.bitrate = 150000, .sampleRate = 44100}, 44100, 2, {.channels = 2, .sampleRate = 44100, .bitrate = 128000}},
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
         {.vbrQuality = 50, .mode = ENCODER_HIGHEST, .channels = 2, .sampleRate = 12000}},
        {{.vbrQuality = 50}, 32000, 1, {.vbrQuality = 50, .channels = 1, .sampleRate = 44100}},
        {{.vbrQuality = 50, .sampleRate = 44100}, 8000, 1, {.channels = 1, .sampleRate = 44100, .bitrate = 64000}},
        {{.vbrQuality = 10, .sampleRate = 22050}, 11025, 2, {.channels = 2, .sampleRate = 22050, .bitrate = 64000}},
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
    }
}

}  // namespace
