// The plug-in's two sides together: reading what it saved, and saving what it reads.
#include "host/opened_file.h"
#include "tests/support/case_trace.h"
#include "tests/support/reading.h"
#include "tests/support/saving.h"

#include <cmath>

namespace {

using namespace test;

using RoundTrip = SaveTest;

TEST_F(RoundTrip, AVbrFileLinesUpWithItsSourceFromTheFirstSampleToTheLast) {
    // At each source's own rate, so that the samples can be compared.
    Configure(10, {{kSampleRate, 0}});
    // The last length leaves the least room in its last frame.
    for (const auto& [rate, channels, frames] : {std::tuple{44100, 2, 9000}, {22050, 1, 5000}, {48000, 1, 8112}}) {
        const CaseTrace traced(rate);
        const std::vector<int16_t> tones = ToPcm16(MakeTones(rate, channels, frames));
        saver.Save(path, MakeComObject<host::MemorySource>(host::PcmFormat(rate, channels), tones).Get());
        const std::vector<int16_t> decoded = host::OpenedFile(library, path).Read(0, frames);
        ASSERT_EQ(decoded.size(), tones.size());
        // One sample off would be about 700.
        double squares = 0;
        for (size_t i = 0; i < tones.size(); ++i) squares += std::pow(decoded[i] - tones[i], 2);
        EXPECT_LT(std::sqrt(squares / tones.size()), 100);
    }
}

// Our Xing frame counts itself, as other encoders' frames don't: the file must keep every frame, and
// no more, and no trimmed delay.
TEST_F(RoundTrip, OurOwnXingFileKeepsItsLengthAndItsStart) {
    Configure(9, {{kFlags, 0x10}});
    ASSERT_EQ(Write(ToneSource(44100, 2, 30000).Get()), S_OK);
    const Bytes file = ReadBytes(path);
    ASSERT_EQ(BigEndianAt(file, 36, 4), BigEndianAt(ToBytes("Xing"), 0, 4));
    const host::OpenedFile opened(library, path);
    EXPECT_EQ(opened.Length(), std::ssize(WalkFrames(file)) * 1152 - 1152);
    const std::vector<int16_t> ours = opened.Read(0, opened.Length() + 1000);
    const Pcm theirs = DecodeWithMpg123(path);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_LE(MaxDifference(ours, theirs), 1);
}

// A download of one of our VBRI files, broken off inside its last frame: the frame's counts are of more
// bytes than the file holds.
TEST_F(RoundTrip, OurOwnVbriFileCutShortTellsTheLengthThatItDelivers) {
    Configure(9);
    ASSERT_EQ(Write(ToneSource(44100, 2, 30000).Get()), S_FALSE);
    Bytes file = ReadBytes(path);
    ASSERT_EQ(BigEndianAt(file, 36, 4), BigEndianAt(ToBytes("VBRI"), 0, 4));
    file.resize(file.size() - 300);
    WriteBytes(path, file);
    const host::OpenedFile opened(library, path);
    EXPECT_EQ(std::ssize(opened.Read(0, opened.Length() + 1000)), opened.Length() * 2);
    EXPECT_EQ(host::OpenedFile(library, path).Read(opened.Length() - 100, 100).size(), 200u);
    // mpg123 plays the VBRI frame too, and passes over none of the delay that it declares.
    const int64_t delay = BigEndianAt(file, 42, 2);
    EXPECT_EQ(std::ssize(DecodeWithMpg123(path)), (opened.Length() + delay) * 2);
}

TEST_F(RoundTrip, AnOpenedMp3IsSavedAgainWithItsOwnSettingsButNotOverItself) {
    const Path original = folder / "original.mp3";
    RunFfmpeg(
        {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(440*2*PI*t):s=24000:d=1", "-b:a", "56k", "-write_xing", "0", original});
    const Bytes originalBytes = ReadBytes(original);
    const host::OpenedFile opened(library, original);

    const auto writer = saver.CreateWriter(path, &opened.Stream());
    ASSERT_EQ(QueryFor<ITemplateGenerator>(writer.Get())->GenerateTemplate(), S_OK);
    ASSERT_EQ(writer->Write(nullptr), S_FALSE);
    EXPECT_EQ(WalkFrames(ReadBytes(path))[0].kilobits, 56);
    const Heard heard = Listen(path);
    EXPECT_EQ(heard.sampleRate, 24000);
    EXPECT_NEAR(heard.Level(0, 440), kToneLevel, 0.07);
    EXPECT_NEAR(heard.Frames() - opened.Length(), 1105 + 300, 300);

    writer->SetFileName(original.c_str());
    EXPECT_EQ(writer->Write(nullptr), E_FILE_OPEN);
    EXPECT_EQ(ReadBytes(original), originalBytes);
    EXPECT_EQ(folder.Names().size(), 2u);
}

// The template that the user chose before may mix down to mono; one made for a stereo file keeps both sides.
TEST_F(RoundTrip, ATemplateMadeForAStereoFileSavesStereo) {
    const Path original = folder / "original.mp3";
    RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(440*2*PI*t)|0.5*sin(1000*2*PI*t):s=44100:d=1", "-b:a", "128k",
               original});
    const host::OpenedFile opened(library, original);
    Configure(3, {{kFlags, 0x47}, {kChannelMode, 3}});
    const auto writer = saver.CreateWriter(path, &opened.Stream());
    ASSERT_EQ(QueryFor<ITemplateGenerator>(writer.Get())->GenerateTemplate(), S_OK);
    ASSERT_TRUE(SUCCEEDED(writer->Write(nullptr)));
    const Heard heard = Listen(path);
    ASSERT_EQ(heard.channels, 2);
    EXPECT_NEAR(heard.Level(0, 440), kToneLevel, 0.07);
    EXPECT_NEAR(heard.Level(1, 1000), kToneLevel, 0.07);
    EXPECT_LT(heard.Level(0, 1000), 0.02);
}

TEST_F(RoundTrip, TheCommandLineDemonstratesItWithoutAVerb) {
    const ToolResult result = RunHost({});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find("Read 44100 samples back"), std::string::npos) << result.output;
}

}  // namespace
