// The decoder stream in the modes that no file uses, and the concealment inside it.
#include "plugin/codec/decoder_stream.h"

#include <gtest/gtest.h>

#include "plugin/codec/error_concealment.h"
#include "tests/support/reading.h"

#include <cmath>
#include <numeric>

namespace {

using namespace test;

// Rate and channels are the same on both sides, so nothing is converted until a test changes a
// field.
DecoderStreamDesc StreamOf(uint32_t rate, uint32_t channels = 2) {
    return {.sourceBitrate = 128000,
            .sourceChannels = channels,
            .sourceRate = rate,
            .outputChannels = channels,
            .outputRate = rate,
            .outputBits = 16};
}

// The descriptor is taken by value, so each call opens and closes a stream of its own and the
// caller's stays unopened. The output has room for about 5.9 s of 16-bit stereo at 44100 Hz, far
// more than the inputs here need.
Bytes Decode(DecoderStreamDesc stream, Bytes input) {
    Bytes result(1 << 20);
    DecoderBufferHeader source = {.length = input.size(), .data = input.data()};
    DecoderBufferHeader output = {.length = result.size(), .data = result.data()};
    EXPECT_EQ(DecoderStreamOpen(stream, false), DECODER_STREAM_OK);
    EXPECT_EQ(DecoderStreamConvert(stream, source, output), DECODER_STREAM_OK);
    EXPECT_EQ(source.used, source.length);
    DecoderStreamClose(stream);
    result.resize(output.used);
    return result;
}

Pcm AsPcm(const Bytes& bytes) {
    // The byte count must be even: the number of samples is rounded down, but all the bytes are
    // copied.
    Pcm samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

std::span<const int16_t> StereoFrame(const Pcm& pcm, size_t index) {
    // A frame of 1152 samples in two channels is 2304 values, so frame 10 starts at value 23040.
    // The span only looks into pcm, which must outlive it.
    return std::span(pcm).subspan(index * 2304, 2304);
}

TEST(DecoderStream, ChecksItsArgumentsAndSizesBuffers) {
    DecoderStreamDesc stream = StreamOf(44100);
    DecoderBufferHeader source = {.length = 4096}, output;
    EXPECT_EQ(DecoderStreamSize(stream, source, output, DECODER_SIZE_OF_OUTPUT), DECODER_STREAM_OK);
    // At 128000 bits a second and 44100 Hz a frame takes 417 whole bytes. 4096 bytes are 9.8
    // frames, rounded up to 10, and each gives 1152 * 2 * 2 = 4608 bytes.
    EXPECT_EQ(output.length, 46080u);
    EXPECT_EQ(DecoderStreamSize(stream, source, output, DECODER_SIZE_OF_SOURCE), DECODER_STREAM_OK);
    // Back from 46080 bytes: 10 frames of 417. The answer replaces the 4096 that was there.
    EXPECT_EQ(source.length, 4170u);
    stream.sourceBitrate = 0;
    EXPECT_EQ(DecoderStreamSize(stream, source, output, DECODER_SIZE_OF_OUTPUT), DECODER_STREAM_UNSUPPORTED);

    // With true, Open only answers whether it could; the stream stays closed, as the next call
    // shows.
    EXPECT_EQ(DecoderStreamOpen(stream, true), DECODER_STREAM_OK);
    EXPECT_EQ(DecoderStreamConvert(stream, source, output), DECODER_STREAM_NOT_OPEN);
    // A wrong structure size is reported ahead of the stream not being open.
    source.size = 12;
    EXPECT_EQ(DecoderStreamConvert(stream, source, output), DECODER_STREAM_BAD_STRUCTURE);

    // One thing is wrong in each: a third of the rate, where halves and quarters work, 24 bits,
    // mono spread to stereo, and a rate of 0.
    DecoderStreamDesc refused[] = {StreamOf(48000), StreamOf(48000), StreamOf(48000, 1), StreamOf(0)};
    refused[0].outputRate = 16000;
    refused[1].outputBits = 24;
    refused[2].outputChannels = 2;
    for (DecoderStreamDesc& each : refused) EXPECT_EQ(DecoderStreamOpen(each, true), DECODER_STREAM_UNSUPPORTED);
}

TEST(DecoderStream, LowersRateBitsAndChannels) {
    for (const int rate : {44100, 11025}) {
        const Bytes input = MakeMp3({rate, 2, 64, 0.5});
        const Pcm full = AsPcm(Decode(StreamOf(rate), input));
        for (const int divisor : {2, 4}) {
            DecoderStreamDesc stream = StreamOf(rate);
            stream.outputRate = rate / divisor;
            const Pcm reduced = AsPcm(Decode(stream, input));
            EXPECT_EQ(reduced.size(), full.size() / divisor);
            EXPECT_NEAR(Rms(reduced) / Rms(full), 1, 0.1);
        }

        DecoderStreamDesc stream = StreamOf(rate);
        stream.outputChannels = 1;
        stream.outputBits = 8;
        const Bytes small = Decode(stream, input);
        ASSERT_EQ(small.size(), full.size() / 2);
        // 8-bit samples are unsigned around 128 and may be off by one step, which is 256. Channels
        // of 1000 and 3000 average 2000; byte 135 stands for 1792 and 136 for 2048, and both pass.
        for (size_t i = 0; i < small.size(); ++i)
            ASSERT_NEAR((small[i] - 128) * 256, (full[2 * i] + full[2 * i + 1]) / 2, 256);
    }
}

TEST(DecoderStream, GivesTheSameSamplesHoweverTheBytesArrive) {
    Bytes input = MakeMp3({.seconds = 0.5});
    DecoderStreamDesc stream = StreamOf(44100);
    const Bytes whole = Decode(stream, input);
    ASSERT_EQ(DecoderStreamOpen(stream, false), DECODER_STREAM_OK);
    uint8_t room[4608];

    DecoderBufferHeader source = {.length = 1000, .data = input.data()};
    // One byte short of a decoded frame. The 1000 bytes hold two whole frames, yet they are taken
    // in and no part of a frame is given out.
    DecoderBufferHeader output = {.length = sizeof room - 1, .data = room};
    EXPECT_EQ(DecoderStreamConvert(stream, source, output), DECODER_STREAM_OK);
    EXPECT_EQ(std::pair(source.used, output.used), std::pair(1000u, 0u));
    // Forgets those 1000 bytes, which the loop below sends again from the start.
    DecoderStreamReset(stream);

    Bytes pieces;
    output.length = sizeof room;
    for (uint8_t& byte : input) {
        source = {.length = 1, .data = &byte};
        ASSERT_EQ(DecoderStreamConvert(stream, source, output), DECODER_STREAM_OK);
        // Each call sets output.used afresh: 0 while a frame is incomplete, 4608 when one comes
        // out.
        pieces.insert(pieces.end(), room, room + output.used);
    }
    EXPECT_EQ(pieces, whole);
    DecoderStreamClose(stream);
}

TEST(DecoderStream, ConcealsLostBlocksAndFramesWhoseMainDataIsMissing) {
    const Frames frames = SplitFrames(MakeMp3({48000, 2, 128, 0.7}));
    DecoderStreamDesc stream = StreamOf(48000);
    // 144 * 128000 / 48000 is exactly 384, so no frame needs padding and each block is one frame.
    stream.blockSize = 384;
    stream.framesPerBlock = 1;
    const Pcm good = AsPcm(Decode(stream, Join(frames)));

    // Eight bytes with the closing zero. They cover the frame's header, so no frame can be found
    // there; overdraw leaves the header alone and spoils what comes after it.
    const auto lose = [](Bytes& frame) { std::memcpy(frame.data(), "ACM\0crc", 8); };
    // Every granule claims 4095 bits.
    const auto overdraw = [](Bytes& frame) { std::fill(frame.begin() + 6, frame.begin() + 36, 0xFF); };
    // The plus signs turn both lambdas into the same pointer type, without which the list has no
    // common type.
    for (const auto damage : {+lose, +overdraw}) {
        Frames damaged = frames;
        damage(damaged[10]);
        damage(damaged[11]);
        const Pcm concealed = AsPcm(Decode(stream, Join(damaged)));
        ASSERT_EQ(concealed.size(), good.size());
        // Frame 11 is the second damaged one in a row, so it is held against frame 9, the last
        // good one before them. Only the loudness has to be near.
        EXPECT_NEAR(Rms(StereoFrame(concealed, 11)) / Rms(StereoFrame(good, 9)), 1, 0.5);
        // Four good frames later, nothing carried over from the damage may remain.
        EXPECT_EQ(MaxDifference(StereoFrame(concealed, 16), StereoFrame(good, 16)), 0);
    }

    // Joined in mid-stream there is no good granule to go by.
    const Pcm joined = AsPcm(Decode(stream, Join(std::span(frames).subspan(10))));
    // A frame that can't be decoded still counts, as silence, so the sound keeps its timing.
    ASSERT_EQ(joined.size(), good.size() - 10 * 2304);
    EXPECT_EQ(Rms(StereoFrame(joined, 0)), 0);
}

TEST(DecoderStream, BuildsTheSmallestFrameOfEachRate) {
    const std::tuple<int, int, size_t, Bytes> cases[] = {{44100, 2, 104, {0xFF, 0xFA, 0x10, 0x00, 0xCA, 0xFE}},
                                                         {32000, 1, 144, {0xFF, 0xFA, 0x18, 0xC0, 0xCA, 0xFE}},
                                                         {24000, 2, 24, {0xFF, 0xF2, 0x14, 0x00, 0xCA, 0xFE}},
                                                         {11025, 1, 52, {0xFF, 0xE2, 0x10, 0xC0, 0xCA, 0xFE}},
                                                         {12345, 2, 0, {0xFF, 0xE2, 0x10, 0x00, 0xCA, 0xFE}}};
    for (const auto& [rate, channels, size, start] : cases) {
        uint8_t frame[kMaxFillFrameBytes];
        // The sizes follow from the lowest bit rates: 144 * 32000 / 44100 = 104 for the high
        // sample rates, 72 * 8000 / 11025 = 52 for the low ones. A rate that MP3 doesn't have
        // gives size 0, though the first six bytes are written all the same.
        EXPECT_EQ(BuildFillFrame(frame, channels, rate), size);
        EXPECT_EQ(Bytes(frame, frame + 6), start) << rate;
    }
}

// Feeds one granule at a time, with the same level on all lines, to an ErrorConcealment that
// remembers between the calls of a test. Each test gets a new one.
class Concealment : public testing::Test {
protected:
    using Spectrum = std::array<float, kGranuleSamples>;

    Spectrum Process(bool conceal, float level = 9, uint32_t blockType = 0, int channel = 0) {
        Spectrum spectrum;
        spectrum.fill(level);
        // Resets the other fields as well, so what a test finds in them afterwards was written by
        // Process.
        sideInfo[0][channel] = {.blockType = blockType};
        concealment.Process(conceal, MakeLayer3Header(44100, 9, MPEG_MODE_STEREO), sideInfo, spectrum, 0, channel);
        return spectrum;
    }

    static double Energy(const Spectrum& lines, int first, int end) {
        // The sum of the squares of the lines from first up to, but not including, end. The end is
        // reached by pointer because 576 is no valid index.
        return std::inner_product(&lines[first], lines.data() + end, &lines[first], 0.0);
    }

    ErrorConcealment concealment;
    FrameSideInfo sideInfo;
};

TEST_F(Concealment, MatchesTheMeanOfTheLastThreeLongGranulesBandByBand) {
    EXPECT_EQ(Process(true), Spectrum{});
    // The last three long granules will be 1, -2 and 3, whose magnitudes have a mean of 2. The 50
    // is too old by then, and the 100 doesn't count because its block is short.
    for (const float level : {50, 1, -2}) Process(false, level);
    Process(false, 3, 3);
    Process(false, 100, kShortBlockType);
    // Channel 1 has had no good granule, and what channel 0 remembers doesn't help it.
    EXPECT_EQ(Process(true, 9, 0, 1), Spectrum{});

    const Spectrum noise = Process(true, 9, kShortBlockType);
    EXPECT_EQ(noise[0], 0);
    EXPECT_NEAR(std::abs(noise[3]), 2, 1e-5);
    // The noise may differ from line to line, but a band's energy is that of its lines at level 2:
    // 4 lines * 4 here, 158 * 4 in the last band.
    EXPECT_NEAR(Energy(noise, 4, 8), 4 * 4, 1e-3);
    EXPECT_NEAR(Energy(noise, 418, 576), 158 * 4, 1e-2);
    // The granule came in as a short block and leaves as type 3, that of the last long one, with
    // all its lines in use.
    EXPECT_EQ(std::pair(sideInfo[0][0].blockType, sideInfo[0][0].lineLimit), std::pair(3u, 576u));
}

TEST_F(Concealment, DrawsFreshNoiseThatRepeatsAfterAReset) {
    Process(false);
    const Spectrum first = Process(true);
    EXPECT_NE(Process(true), first);
    concealment.Reset();
    // The same single good granule as before, so that only the noise could make a difference.
    Process(false);
    EXPECT_EQ(Process(true), first);

    // The generator's well-known first values for a seed of -1.
    NoiseState state;
    int32_t seed = -1;
    for (const double value : {0.298227348, 0.715119168, 0.033021107})
        EXPECT_NEAR(NoiseGenerator(state, seed), value, 1e-9);
}

}  // namespace
