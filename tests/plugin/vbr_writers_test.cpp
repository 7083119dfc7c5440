/*
 * Checks the VBRI and Xing header frames byte by byte, and the position table by its
 * interpolation. The VBRI tests create a writer, feed it the offset and size of each frame in
 * stream order, and parse what it writes; written before any frame is added, the result is a
 * placeholder of the same size. The Xing test works on a real file, whose first frame is
 * overwritten in place.
 */
#include <gtest/gtest.h>

#include "foundation/file.h"
#include "plugin/mpeg/vbri_writer.h"
#include "plugin/mpeg/xing_writer.h"
#include "tests/support/case_trace.h"
#include "tests/support/files.h"

namespace {

using test::Bytes;

Bytes FrameOf(const VbriWriter& writer) {
    // Filled with 0xEE, so that any byte the writer leaves untouched shows up in the comparison.
    Bytes frame(VbriFrameSize(writer), 0xEE);
    VbriWriteFrame(writer, frame.data(), {});
    return frame;
}

TEST(VbriWriter, ChoosesAFrameThatHoldsTheTableAndStartsAsAPlaceholder) {
    // Index 15 is no bit rate that a header can state, so the writer picks one: 160 kbit/s at
    // 44100 Hz gives 522 bytes. Index 1 is refused below, as its 104 bytes are too few for the
    // table.
    const std::pair<int, size_t> sizes[] = {{44100, 522}, {48000, 480}, {32000, 504}, {22050, 470}, {24000, 480},
                                            {16000, 504}, {11025, 522}, {12000, 480}, {8000, 504}};
    for (const auto& [rate, size] : sizes) EXPECT_EQ(VbriFrameSize(*CreateVbriWriter(15, rate, 2)), size) << rate;
    EXPECT_EQ(FrameOf(*CreateVbriWriter(15, 44100, 1)), (Bytes{0xFF, 0xFB, 0xA0, 0xC0} + Bytes(518)));
    EXPECT_FALSE(CreateVbriWriter(1, 44100, 2));
}

TEST(VbriWriter, EntriesAddUpToTheirFramesHoweverLongTheStream) {
    // Entries cover whole steps only: 199 frames at a step of 2 give 99. At a step of 32768,
    // 7000000 frames would still need 213 entries, and 65536 is more than 16 bits hold, so that
    // table is empty.
    const struct {
        int rate;
        uint32_t frameBytes, frames, entries, step;
    } cases[] = {
        {44100, 417, 198, 198, 1},        {44100, 417, 199, 99, 2},        {44100, 417, 1000, 125, 8},
        {32000, 1441, 140000, 136, 1024}, {16000, 721, 140000, 136, 1024}, {22050, 27, 7000000, 0, 65535},
    };
    for (const auto& [rate, frameBytes, frames, entries, step] : cases) {
        const test::CaseTrace traced(frames);
        const auto writer = CreateVbriWriter(kChooseBitrateIndex, rate, 2);
        // Every seventh frame is a byte short, so that the scale has something to round.
        const auto bytesBefore = [&](uint32_t frame) { return frame * frameBytes - frame / 7; };
        for (uint32_t i = 0; i < frames; ++i)
            VbriAddFrame(*writer, bytesBefore(i), bytesBefore(i + 1) - bytesBefore(i));

        const Bytes frame = FrameOf(*writer);
        VbriFrameBlock block;
        ASSERT_TRUE(ParseVbriFrame(block, frame));
        // The header counts its own frame and bytes too.
        EXPECT_EQ(+block.frames, frames + 1);
        EXPECT_EQ(+block.bytes, frame.size() + bytesBefore(frames));
        EXPECT_EQ(uint32_t{block.framesPerEntry}, step);
        ASSERT_EQ(uint32_t{block.entries}, entries);
        ByteReader table(ByteSpan(frame).subspan(kVbriTableOffset));
        uint32_t sum = 0;
        for (uint32_t i = 1; i <= entries; ++i) {
            sum += table.ReadBe<uint16_t>() * block.scale;
            // Entry i ends after i * step frames, the first of them the header frame, hence the -
            // 1. The subtraction is unsigned, so a sum beyond the true position wraps round and
            // fails as well: the sum may lag by less than one scale unit, but never lead, and
            // rounding must not pile up.
            ASSERT_LT(frame.size() + bytesBefore(i * step - 1) - sum, uint32_t{block.scale}) << i;
        }
    }
}

TEST(TocTable, InterpolatesPositions) {
    for (const uint32_t frames : {100, 1001}) {
        TocTable table;
        for (uint32_t i = 0; i < frames; ++i) table.AddFrame(100 * i);
        table.Finish();
        for (const double fraction : {0.0, 0.25, 0.5, 0.9})
            EXPECT_NEAR(table.PositionAt(fraction), 100 * frames * fraction, 1) << frames;
        // Beyond the end, the answer is the last frame's start, 9900 for 100 frames.
        EXPECT_EQ(table.PositionAt(7), 100 * (frames - 1));
    }
}

TEST(XingWriter, TakesItsCountsFromTheFileWhenAskedToScan) {
    const test::TempFolder folder;
    const test::Path path = folder / "scanned.mp3";
    const Bytes audio = Bytes{0xFF, 0xFB, 0x90, 0xC0} + Bytes(413) + Bytes{0xFF, 0xFB, 0x50, 0xC0} + Bytes(204);
    test::WriteBytes(path, Bytes{0xFF, 0xFB, 0x30, 0x40} + Bytes(152) + audio);
    // The frame and byte counts are left unset, since the scan supplies them.
    XingFrameInfo info = {.flags = XING_HAS_FRAMES | XING_HAS_BYTES | XING_HAS_TOC};
    info.toc[99] = 0xAB;
    ASSERT_EQ(WriteXingHeader(OpenForUpdate(path.c_str()).Get(), info, 2, {}, true), S_OK);

    // Flags 7, then 3 frames and 0x30D = 781 bytes: the header frame's 156 and the audio's 417 and
    // 208.
    const Bytes counts = {0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0x03, 0x0D};
    EXPECT_EQ(test::ReadBytes(path), (Bytes{0xFF, 0xFB, 0x30, 0xC0} + Bytes(17) + test::ToBytes("Xing") + counts +
                                      Bytes(99) + Bytes{0xAB} + Bytes(19) + audio));

    test::WriteBytes(path, Bytes(300));
    // Without a frame to overwrite, the call succeeds and changes nothing.
    EXPECT_EQ(WriteXingHeader(OpenForUpdate(path.c_str()).Get(), info, 2, {}, true), S_OK);
    EXPECT_EQ(test::ReadBytes(path), Bytes(300));
}

}  // namespace
