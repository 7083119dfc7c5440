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

}  // namespace
