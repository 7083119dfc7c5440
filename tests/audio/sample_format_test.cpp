/*
 * Checks how wave format records turn into sample format codes and back, how silence is written
 * and what single-sample conversions do with stored bits. StereoRecord builds records from free
 * tags and widths while FormatOf builds them from a code, so the mapping is followed in both
 * directions. Encode and Decode prepare and read the silence buffers without help from the
 * conversions being tested.
 */
#include <gtest/gtest.h>

#include "audio/sample_values.h"
#include "tests/audio/samples.h"

namespace {

using namespace test;

TEST(SampleFormat, MapsRecordsToCodes) {
    // Rows with two arguments declare no extension, so tag and width alone decide their code.
    const std::pair<WAVEFORMATEXTENSIBLE, uint32_t> cases[] = {
        {StereoRecord(1, 8), 0x10},
        {StereoRecord(1, 20), 0},
        {StereoRecord(3, 16), 0},
        {StereoRecord(3, 64), 0x21},
        {StereoRecord(0xFE00, 24), 0x30},
        {StereoRecord(0xFE01, 8), 0x31},
        {StereoRecord(0xFE01, 24), 0x12},
        {StereoRecord(0xFE02, 8), 0x10},
        {StereoRecord(0xFE02, 24), 0x41},
        {StereoRecord(0xFE03, 16), 0x80},
        {StereoRecord(0xFE03, 24), 0x81},
        // Valid bits stand at the top of the word, so any number that it holds reads as the word; more
        // than it holds is no format at all.
        {StereoRecord(0xFFFE, 24, 1, 20), 0x12},
        {StereoRecord(0xFFFE, 24, 1, 25), 0},
        {StereoRecord(0xFFFE, 16, 1, 17), 0},
        {StereoRecord(0xFFFE, 32, 1, 0), 0x13},
        {StereoRecord(0xFFFE, 32, 1, 16), 0x13},
        {StereoRecord(0xFFFE, 32, 1, 20), 0x13},
        {StereoRecord(0xFFFE, 32, 1, 24), 0x13},
        {StereoRecord(0xFFFE, 32, 1, 32), 0x13},
        {StereoRecord(0xFFFE, 32, 1, 33), 0},
        {StereoRecord(0xFFFE, 32, 3), 0x20},
        {StereoRecord(0xFFFE, 32, 3, 64), 0},
        {StereoRecord(0xFFFE, 16, 0xFE02), 0},
    };
    for (const auto& [record, code] : cases)
        EXPECT_EQ(GetSampleFormat(record.Format), code)
            << record.Format.wFormatTag << " " << record.Format.wBitsPerSample;
    // The way back: no two codes in the list may share a tag and width, or one of them would
    // return as the other.
    for (const SampleFormat code : kAllFormats) EXPECT_EQ(GetSampleFormat(FormatOf(code, 1)), code);
    EXPECT_EQ(GetSampleFormatBytes(SAMPLE_S24_IN_32), 4u);
    EXPECT_EQ(GetSampleFormatBytes(SAMPLE_UNKNOWN_16), 0u);
    EXPECT_EQ(GetSampleFormatTag(SAMPLE_UNKNOWN_24), 0);
}

TEST(SampleFormat, ReadsNoExtensionThatTheRecordDoesNotDeclare) {
    WAVEFORMATEXTENSIBLE record = StereoRecord(0xFFFE, 16, 1);
    // The subformat is still in memory, but a size of zero says that the record ends before it.
    // Reading on would overrun a caller's bare WAVEFORMATEX.
    record.Format.cbSize = 0;
    EXPECT_EQ(GetSampleFormat(record.Format), SAMPLE_NONE);
}

TEST(SampleFormat, ComparesOnlyTheDefiningFields) {
    const WAVEFORMATEX format = FormatOf(SAMPLE_S16, 2);
    WAVEFORMATEX other = format;
    other.nAvgBytesPerSec = other.nBlockAlign = other.cbSize = 1;
    EXPECT_TRUE(IsSameWaveFormat(format, other));
    other.nSamplesPerSec = 48000;
    EXPECT_FALSE(IsSameWaveFormat(format, other));
    for (const WAVEFORMATEX& different : {FormatOf(SAMPLE_S16, 1), FormatOf(SAMPLE_S24, 2), FormatOf(SAMPLE_S16_BE, 2)})
        EXPECT_FALSE(IsSameWaveFormat(format, different));
}

TEST(SampleFormat, FillsSilence) {
    for (const SampleFormat code : kAllFormats) {
        // Seven samples are three stereo frames and one sample over; that last one must keep its
        // 1, which shows that the fill stops at the frame count.
        SampleBytes bytes = Encode(code, Samples(7, 1));
        EXPECT_EQ(FillSilence(FormatOf(code, 2), bytes.data(), 3), S_OK);
        EXPECT_EQ(Decode(code, bytes), (Samples{0, 0, 0, 0, 0, 0, 1})) << code;
    }
    SampleBytes bytes(4, 1);
    // Two 16-bit channels would cover all four bytes, so the untouched last two below also show
    // that the refused call did not fill the buffer.
    EXPECT_EQ(FillSilence(StereoRecord(0xFE03, 16).Format, bytes.data(), 1), E_FAIL);
    EXPECT_EQ(FillSilence(StereoRecord(0xFFFE, 8, 1).Format, bytes.data(), 1), S_OK);
    EXPECT_EQ(bytes, (SampleBytes{0x80, 0x80, 1, 1}));
}

TEST(SampleValues, PassStoredBitPatterns) {
    // Scaling cuts toward zero and then clamps: 0.99999 * 32768 is 32767.67 and gives 32767,
    // -0.00002 * 32768 is -0.66 and gives 0, not -1.
    EXPECT_EQ(DoubleToS16Sample(0.99999), 32767);
    EXPECT_EQ(DoubleToS16Sample(-0.00002), 0);
    EXPECT_EQ(DoubleToU8Sample(1.0), 0xFF);
    EXPECT_EQ(DoubleToS16BeSample(0.5), 0x0040);
    EXPECT_EQ(S16BeToDoubleSample(0x0040), 0.5);
    EXPECT_EQ(FloatToS32Sample(1.0f), INT32_MAX);
    EXPECT_EQ(S24In32ToS16Sample(1 << 24), 32767);
    // The top byte is no part of a 24-bit sample: 0xFFFFFE is extended from bit 23 and gives -2.
    EXPECT_EQ(S24ToS24In32Sample(0x12FFFFFE), -2);

    SampleBytes bytes(3);
    EXPECT_EQ(DoubleToS24BeSample(bytes.data(), -0.5), bytes.data());
    EXPECT_EQ(bytes, (SampleBytes{0xC0, 0, 0}));
    EXPECT_EQ(S24BeToS24In32Sample(bytes.data()), -0x400000);
    // The same bytes read as little-endian are 0x0000C0, which moves up eight bits to 0xC000.
    EXPECT_EQ(S24ToS32Sample(bytes.data()), 0xC000);
}

}  // namespace
