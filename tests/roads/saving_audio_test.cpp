// What comes out of a save, as ffmpeg hears it and as a walk of its frames finds it.
#include "host/progress.h"
#include "sdk/wave_format_tags.h"
#include "tests/support/case_trace.h"
#include "tests/support/saving.h"
#include "tests/support/tools.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>

namespace {

using namespace test;

// The codec's delay, and the padding that fills the last frame.
constexpr int kDelay = 1105;
constexpr int kMostPadding = 1152 + 47;

class SavingAudio : public SaveTest {
protected:
    void ExpectTones(int sampleRate, int channels, double seconds) {
        const Heard heard = Listen(path);
        ASSERT_EQ(heard.sampleRate, sampleRate);
        ASSERT_EQ(heard.channels, channels);
        EXPECT_NEAR(heard.Frames() - kDelay - seconds * sampleRate, kMostPadding / 2, kMostPadding / 2 + 1);
        for (int channel = 0; channel < channels; ++channel) {
            EXPECT_NEAR(heard.Level(channel, kPitches[channel]), kToneLevel, 0.06);
            // The resampler's few samples of delay turn the phase a little, but never by half a period.
            EXPECT_GT(heard.SignedLevel(channel, kPitches[channel], kDelay), 0);
            EXPECT_LT(heard.Level(channel, kPitches[1 - channel]), 0.02);
        }
    }

    Bytes SavedBytes(IUnknown* source) {
        saver.Save(path, source);
        return ReadBytes(path);
    }
};

TEST_F(SavingAudio, EveryPresetGivesItsFormat) {
    // A variable bit rate resamples to its preset's rate as a constant one does; all are joint stereo.
    const std::pair<int, int> formats[] = {{128, 44100}, {64, 22050},  {96, 44100},  {128, 44100},
                                           {160, 44100}, {192, 44100}, {256, 44100}, {320, 44100},
                                           {0, 22050},   {0, 44100},   {0, 48000}};
    constexpr uint32_t kModeBits = 0xC0, kJointStereo = 0x40;
    const auto source = ToneSource(44100, 2, 13230);
    std::vector<size_t> vbrSizes;
    for (int preset = 0; const auto& [kilobits, rate] : formats) {
        const CaseTrace traced(preset);
        saver.SelectPreset(preset++);
        ASSERT_EQ(Write(source.Get()), S_FALSE);
        ExpectTones(rate, 2, 0.3);
        const Bytes file = ReadBytes(path);
        for (const WalkedFrame& frame : WalkAudioFrames(file)) {
            EXPECT_TRUE(kilobits == 0 || frame.kilobits == kilobits);
            EXPECT_EQ(frame.header & kModeBits, kJointStereo);
        }
        if (kilobits == 0) vbrSizes.push_back(file.size());
    }
    EXPECT_TRUE(vbrSizes[0] < vbrSizes[1] && vbrSizes[1] < vbrSizes[2]);
}

struct Layout {
    WORD tag;
    WORD bits;
};

// Integer words keep only their top `validBits`, when those are given.
Bytes Pack(const std::vector<float>& samples, Layout layout, int validBits = 0) {
    const uint64_t validMask = validBits ? ~uint64_t{0} << (layout.bits - validBits) : ~uint64_t{0};
    Bytes bytes;
    for (const float sample : samples) {
        uint64_t word = std::llround(std::ldexp(sample, layout.tag == WAVE_FORMAT_PCM_UNPACKED ? 23 : layout.bits - 1));
        word &= validMask;
        if (layout.tag == WAVE_FORMAT_PCM && layout.bits == 8) word += 128;
        if (layout.tag == WAVE_FORMAT_IEEE_FLOAT)
            word = layout.bits == 32 ? std::bit_cast<uint32_t>(sample) : std::bit_cast<uint64_t>(double{sample});
        for (int shift = 0; shift < layout.bits; shift += 8)
            bytes.push_back(word >> (layout.tag == WAVE_FORMAT_PCM_BIG_ENDIAN ? layout.bits - 8 - shift : shift));
    }
    return bytes;
}

TEST_F(SavingAudio, EverySampleFormatKeepsPitchLevelAndDuration) {
    const struct {
        Layout layout;
        int sourceRate;
        int savedRate;
    } cases[] = {
        {{WAVE_FORMAT_PCM, 8}, 8000, 8000},
        {{WAVE_FORMAT_PCM, 16}, 16000, 22050},
        {{WAVE_FORMAT_PCM, 24}, 96000, 48000},
        {{WAVE_FORMAT_PCM, 32}, 32000, 44100},
        {{WAVE_FORMAT_IEEE_FLOAT, 32}, 48000, 48000},
        {{WAVE_FORMAT_IEEE_FLOAT, 64}, 12000, 22050},
        {{WAVE_FORMAT_PCM_UNPACKED, 32}, 88200, 48000},
        {{WAVE_FORMAT_PCM_SIGNED, 8}, 11025, 11025},
        {{WAVE_FORMAT_PCM_BIG_ENDIAN, 16}, 44100, 44100},
        {{WAVE_FORMAT_PCM_BIG_ENDIAN, 24}, 24000, 44100},
        {{WAVE_FORMAT_PCM_BIG_ENDIAN, 32}, 22050, 22050},
    };
    Configure(0, {{kBitrate, 64000}, {kSampleRate, 0}});
    for (const auto& [layout, sourceRate, savedRate] : cases) {
        for (const int channels : {1, 2}) {
            const CaseTrace traced(testing::Message() << sourceRate << " Hz, " << channels << " channels");
            const int frames = sourceRate < 16000 ? sourceRate : sourceRate / 4;
            const auto source =
                MakeComObject<host::MemorySource>(host::PcmFormat(sourceRate, channels, layout.bits, layout.tag),
                                                  Pack(MakeTones(sourceRate, channels, frames), layout));
            saver.Save(path, source.Get());
            ExpectTones(savedRate, channels, static_cast<double>(frames) / sourceRate);
        }
    }
}

// As Windows hosts hand over samples of more than 16 bits. Our own converters read them, and the host is
// never asked for another format, which it may not have.
TEST_F(SavingAudio, ExtensibleSourcesAreReadAsTheyAre) {
    Configure(0, {{kSampleRate, 0}});
    // Valid bits stand at the top of a word, and those below them are zero, as every Windows host hands them
    // over; only 32 valid bits carry a signal in the low byte.
    const struct {
        Layout layout;
        WORD validBits;
    } cases[] = {{{WAVE_FORMAT_PCM, 24}, 0},  {{WAVE_FORMAT_IEEE_FLOAT, 32}, 0}, {{WAVE_FORMAT_PCM, 32}, 16},
                 {{WAVE_FORMAT_PCM, 32}, 20}, {{WAVE_FORMAT_PCM, 32}, 24},       {{WAVE_FORMAT_PCM, 32}, 32}};
    for (const auto& [layout, validBits] : cases) {
        for (const int channels : {1, 2}) {
            const CaseTrace traced(testing::Message()
                                   << layout.bits << " bits, " << validBits << " valid, " << channels << " channels");
            const WAVEFORMATEXTENSIBLE format =
                host::ExtensibleFormat(48000, channels, layout.bits, layout.tag, validBits);
            const auto source = MakeComObject<host::MemorySource>(
                format.Format, Pack(MakeTones(48000, channels, 12000), layout, validBits));
            saver.Save(path, source.Get());
            ExpectTones(48000, channels, 0.25);
            EXPECT_EQ(source->SetFormatCalls(), 0);
        }
    }

    // No reading of more valid bits than the word holds can be right, and the host isn't asked to make sense
    // of them either. The last save's file stays as it was.
    const Bytes saved = ReadBytes(path);
    const WAVEFORMATEXTENSIBLE format = host::ExtensibleFormat(48000, 2, 32, WAVE_FORMAT_PCM, 33);
    const auto source =
        MakeComObject<host::MemorySource>(format.Format, Pack(MakeTones(48000, 2, 4800), {WAVE_FORMAT_PCM, 32}));
    EXPECT_EQ(Write(source.Get()), E_UNSUPPORTED_FORMAT);
    EXPECT_EQ(source->SetFormatCalls(), 0);
    EXPECT_EQ(ReadBytes(path), saved);
}

TEST_F(SavingAudio, MixesEveryBlockDown) {
    Configure(0, {{kFlags, 0x1}});
    saver.Save(path, ToneSource(48000, 2, 14400).Get());
    const Heard heard = Listen(path);
    ASSERT_EQ(heard.channels, 1);
    for (const double pitch : kPitches) {
        EXPECT_NEAR(heard.Level(0, pitch), kToneLevel / 2, 0.03);
        EXPECT_GT(heard.SignedLevel(0, pitch, kDelay), 0);
    }
}

// Holds 16-bit samples in a record that our converters can't read, and hands them over as PCM when asked.
class ConvertingSource : public host::MemorySource {
public:
    using MemorySource::MemorySource;

    STDMETHODIMP SetFormat(const WAVEFORMATEX* format, const PcmFormatExtra* extra) override {
        MemorySource::SetFormat(format, extra);
        return format->wFormatTag == WAVE_FORMAT_PCM && format->wBitsPerSample == 16 ? S_OK : E_FAIL;
    }
};

// A source of more channels is saved as stereo, or as mono when that is ticked, with each side as ffmpeg folds
// the same speakers into it. Each channel has a pitch of its own, so that every one is heard apart. A record
// without a mask stands for the layout that its channel count usually has; only those with a low-frequency
// channel leave one out. A host that is asked to convert the samples can't keep the mask, but the fold does.
TEST_F(SavingAudio, FoldsMoreChannelsAsFfmpegDoes) {
    enum class Record { kMasked, kMaskZero, kPlain, kConverted };
    const struct {
        const char* layout;
        uint32_t mask;
        std::vector<Record> records;
    } cases[] = {
        {"3.0", 0x7, {Record::kMaskZero, Record::kPlain}},
        {"quad", 0x33, {Record::kMaskZero, Record::kPlain}},
        {"5.0", 0x37, {Record::kMaskZero, Record::kPlain}},
        {"5.1", 0x3F, {Record::kMaskZero, Record::kPlain}},
        {"6.1", 0x70F, {Record::kMaskZero, Record::kPlain}},
        {"7.1", 0x63F, {Record::kMaskZero, Record::kPlain}},
        {"2.1", 0xB, {Record::kMasked, Record::kConverted}},
        {"4.0", 0x107, {Record::kMasked, Record::kConverted}},
        {"5.0(side)", 0x607, {Record::kMasked, Record::kConverted}},
        {"5.1(side)", 0x60F, {Record::kMasked, Record::kConverted}},
        {"6.0", 0x707, {Record::kMasked, Record::kConverted}},
        {"7.0", 0x637, {Record::kMasked}},
        {"7.1(wide)", 0xFF, {Record::kMasked, Record::kConverted}},
    };
    constexpr int kRate = 48000, kFrames = kRate / 2;
    const auto pitchOf = [](int channel) { return 300.0 + 250 * channel; };
    for (const auto& [layout, mask, records] : cases) {
        const int channels = std::bitset<32>(mask).count();
        // The speakers come in the order of the mask's bits, and the low-frequency one is bit 3.
        const int lowFrequencyChannel = mask & 0x8 ? std::bitset<32>(mask & 0x7).count() : -1;
        std::vector<float> tones(kFrames * channels);
        for (int frame = 0; frame < kFrames; ++frame)
            for (int channel = 0; channel < channels; ++channel)
                tones[frame * channels + channel] = kToneLevel * std::sin(2 * M_PI * pitchOf(channel) * frame / kRate);
        const Bytes pcm = Pack(tones, {WAVE_FORMAT_PCM, 16});
        WriteBytes(folder / "source.raw", pcm);
        RunFfmpeg({"-f", "s16le", "-ar", std::to_string(kRate), "-ch_layout", layout, "-i", folder / "source.raw",
                   "-ac", "2", folder / "folded.wav"});
        const Heard folded = Listen(folder / "folded.wav");

        for (const Record record : records) {
            WAVEFORMATEXTENSIBLE format = host::ExtensibleFormat(kRate, channels, 16, WAVE_FORMAT_PCM);
            format.dwChannelMask = record == Record::kMaskZero ? 0 : mask;
            if (record == Record::kConverted) format.SubFormat.Data1 = WAVE_FORMAT_ALAW;
            const WAVEFORMATEX plain = host::PcmFormat(kRate, channels);
            const auto source = MakeComObject<ConvertingSource>(record == Record::kPlain ? plain : format.Format, pcm);
            for (const bool mono : {false, true}) {
                if (mono && record != Record::kMasked && record != Record::kPlain) continue;
                const CaseTrace traced(layout, " as record ", static_cast<int>(record), mono ? ", mono" : "");
                Configure(0, {{kSampleRate, 0}, {kFlags, mono ? 0x7 : 0x46}, {kChannelMode, mono ? 3 : 2}});
                ASSERT_EQ(Write(source.Get()), S_FALSE);
                EXPECT_EQ(source->SetFormatCalls(), record == Record::kConverted ? 1 : 0);
                const Heard heard = Listen(path);
                ASSERT_EQ(heard.channels, mono ? 1 : 2);
                ASSERT_EQ(heard.sampleRate, kRate);
                double sides[2] = {};
                for (int channel = 0; channel < channels; ++channel) {
                    const double pitch = pitchOf(channel);
                    const double ffmpegSides[] = {folded.Level(0, pitch), folded.Level(1, pitch)};
                    double reached = 0;
                    for (int side = 0; side < heard.channels; ++side) {
                        const double expected = mono ? (ffmpegSides[0] + ffmpegSides[1]) / 2 : ffmpegSides[side];
                        const double level = heard.Level(side, pitch);
                        EXPECT_NEAR(level, expected, 0.1 * expected + 0.01)
                            << "channel " << channel << ", side " << side;
                        reached = std::max(reached, level);
                        sides[side] += level;
                    }
                    // Whether the channel reached the file at all, which ffmpeg's layout can't show for a record
                    // without a mask.
                    if (channel == lowFrequencyChannel) {
                        EXPECT_LT(reached, 0.01) << "channel " << channel;
                    } else {
                        EXPECT_GT(reached, 0.02) << "channel " << channel;
                    }
                }
                if (!mono) {
                    EXPECT_NEAR(sides[0], sides[1], 0.02);
                }
            }
        }
    }
}

TEST_F(SavingAudio, FindsAFormatWhenTheTemplatesOwnDoesNotApply) {
    // No VBR below 16000 Hz, and the template has no bit rate.
    saver.SelectPreset(9);
    for (const WalkedFrame& frame : WalkFrames(SavedBytes(ToneSource(11025, 2, 3307).Get())))
        EXPECT_EQ(frame.kilobits, 128);
    ExpectTones(44100, 2, 3307.0 / 11025);

    // 320 kbit/s doesn't exist at 22050 Hz.
    Configure(7, {{kSampleRate, 22050}});
    EXPECT_EQ(WalkFrames(SavedBytes(ToneSource(22050, 2, 6615).Get()))[0].kilobits, 320);
    EXPECT_EQ(Listen(path).sampleRate, 32000);

    // A template from elsewhere may name a format that the encoder lacks: it gets the nearest, below its bit
    // rate and at its own rate where the encoder has that, instead of a refusal, as the page shows it.
    const struct {
        BlobChanges changes;
        int kilobits;
        int sampleRate;
    } foreign[] = {{{{kBitrate, 100000}}, 96, 44100},    {{{kBitrate, 150000}}, 128, 44100},
                   {{{kBitrate, 500000}}, 320, 44100},   {{{kBitrate, 4000}}, 32, 44100},
                   {{{kSampleRate, 96000}}, 128, 48000}, {{{kSampleRate, 12345}, {kBitrate, 64000}}, 64, 12000}};
    for (const auto& [changes, kilobits, sampleRate] : foreign) {
        const CaseTrace traced(kilobits, " kbit/s at ", sampleRate, " Hz");
        Configure(0, changes);
        for (const WalkedFrame& frame : WalkFrames(SavedBytes(ToneSource(44100, 2, 4410).Get())))
            EXPECT_EQ(frame.kilobits, kilobits);
        EXPECT_EQ(Listen(path).sampleRate, sampleRate);
    }
}

// A template whose bit rate the file's rate has only elsewhere is resampled once, to the rate that the file
// gets: what lies above the template's own Nyquist frequency and below the file's stays.
TEST_F(SavingAudio, ResamplesOnceToTheRateOfTheFile) {
    constexpr double kHighPitch = 12500;
    constexpr int kRate = 44100, kFrames = kRate / 2;
    std::vector<int16_t> samples(kFrames * 2);
    for (int frame = 0; frame < kFrames; ++frame)
        samples[frame * 2] = samples[frame * 2 + 1] = 16383 * std::sin(2 * M_PI * kHighPitch * frame / kRate);
    Configure(7, {{kSampleRate, 22050}});
    saver.Save(path, MakeComObject<host::MemorySource>(host::PcmFormat(kRate, 2), samples).Get());
    const Heard heard = Listen(path);
    ASSERT_EQ(heard.sampleRate, 32000);
    // The resampler's anti-alias filter and the encoder's low-pass take about 2 dB this close to the edge;
    // a second resampling through 22050 Hz took 62.
    for (int side = 0; side < 2; ++side) EXPECT_GT(heard.Level(side, kHighPitch), 0.3);
}

TEST_F(SavingAudio, StereoModesAndMarksReachEveryHeader) {
    // The private bit, the channel mode, and the copyright and original bits.
    constexpr uint32_t kBits = 0x1CC;
    const std::pair<BlobChanges, uint32_t> cases[] = {
        {{{kFlags, 0}}, 0x000},
        {{{kFlags, 0x20}, {kPrivate, 1}}, 0x180},
        {{{kFlags, 0x1C0}, {kCopyright, 1}}, 0x048},
        {{{kFlags, 0x40}, {kOriginal, 1}}, 0x044},
        {{{kFlags, 0x41}}, 0x0C0},
    };
    const auto source = ToneSource(44100, 2, 3000);
    for (const auto& [changes, bits] : cases) {
        Configure(0, changes);
        for (const WalkedFrame& frame : WalkFrames(SavedBytes(source.Get()))) EXPECT_EQ(frame.header & kBits, bits);
    }
}

TEST_F(SavingAudio, VbrHeadersCountWhatIsInTheFile) {
    const auto source = ToneSource(44100, 2, 13230);
    Configure(9, {{kFlags, 0x8}});
    const size_t audioFrames = WalkFrames(SavedBytes(source.Get())).size();

    saver.SelectPreset(9);
    Bytes file = SavedBytes(source.Get());
    auto frames = WalkFrames(file);
    size_t start = frames[0].offset;
    ASSERT_EQ(frames.size(), audioFrames + 1);
    EXPECT_EQ(BigEndianAt(file, start + 36, 4), BigEndianAt(ToBytes("VBRI"), 0, 4));
    EXPECT_EQ(BigEndianAt(file, start + 42, 2), 1152u + kDelay);
    EXPECT_EQ(BigEndianAt(file, start + 46, 4), frames.back().offset + frames.back().length - start);
    EXPECT_EQ(BigEndianAt(file, start + 50, 4), frames.size());
    ASSERT_EQ(BigEndianAt(file, start + 54, 2), audioFrames);
    for (size_t i = 0; i < audioFrames; ++i) EXPECT_EQ(BigEndianAt(file, start + 62 + 2 * i, 2), frames[i].length);

    Configure(9, {{kFlags, 0x10}, {kPrivate, 1}, {kCopyright, 1}, {kOriginal, 1}});
    ASSERT_EQ(Write(source.Get()), S_OK);
    file = ReadBytes(path);
    frames = WalkFrames(file);
    start = frames[0].offset;
    EXPECT_EQ(frames[0].header, 0xFFFB314Cu);
    EXPECT_EQ(BigEndianAt(file, start + 36, 4), BigEndianAt(ToBytes("Xing"), 0, 4));
    EXPECT_EQ(BigEndianAt(file, start + 44, 4), audioFrames + 1);
    EXPECT_EQ(BigEndianAt(file, start + 48, 4), frames.back().offset + frames.back().length - start);
    EXPECT_EQ(Listen(path).Frames(), static_cast<int>(audioFrames) * 1152);

    // Only 44100 Hz gets a Xing frame; a file at another rate gets a VBRI one in its place, and its length
    // reaches players all the same. A tone and then silence is the file whose first frame, which a player
    // without a header frame goes by, tells least of its length.
    for (const int rate : {48000, 32000, 22050, 16000, 12000, 8000}) {
        const CaseTrace traced(rate, " Hz");
        std::vector<float> samples = MakeTones(44100, 1, 8 * 44100);
        std::fill(samples.begin() + 44100, samples.end(), 0.0f);
        Configure(9, {{kFlags, 0x10}, {kSampleRate, rate}});
        file = SavedBytes(MakeComObject<host::MemorySource>(host::PcmFormat(44100, 1), ToPcm16(samples)).Get());
        frames = WalkFrames(file);
        EXPECT_EQ(BigEndianAt(file, frames[0].offset + 36, 4), BigEndianAt(ToBytes("VBRI"), 0, 4));
        const double seconds = std::stod(
            RunTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path}));
        // Beyond the source, the codec's delay, the padding and the header frame as a player counts them.
        EXPECT_GE(seconds, 8.0);
        EXPECT_LE(seconds, 8.0 + (kDelay + 2 * 1152.0) / rate);
    }
}

// Hands out a few frames at a time, says S_FALSE with the last ones, and knows neither its length nor its
// duration.
class AwkwardSource : public host::MemorySource {
public:
    using MemorySource::MemorySource;

    STDMETHODIMP GetLength(int64_t* frames) override { return StoreResult(frames, 0); }
    STDMETHODIMP GetDuration(int64_t*) override { return E_NOTIMPL; }
    STDMETHODIMP ReadSamples(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) override {
        EXPECT_EQ(position, next_);
        const HRESULT status =
            MemorySource::ReadSamples(position, buffer, std::min(frames, 1 + reads_++ % 9), framesRead);
        int64_t length = 0;
        MemorySource::GetLength(&length);
        next_ += *framesRead;
        return next_ == length ? S_FALSE : status;
    }

private:
    int64_t next_ = 0;
    uint32_t reads_ = 0;
};

TEST_F(SavingAudio, HowTheSourceDividesItsFramesChangesNothing) {
    saver.SelectPreset(1);
    const auto progress = MakeComObject<host::Progress>([](const std::wstring&, int percent) { return percent == 0; });
    for (const int rate : {8000, 22050, 44100, 96000}) {
        const CaseTrace traced(rate);
        const auto format = host::PcmFormat(rate, 2);
        const auto samples = ToPcm16(MakeTones(rate, 2, rate / 10));
        const Bytes expected = SavedBytes(MakeComObject<host::MemorySource>(format, samples).Get());
        EXPECT_EQ(Write(MakeComObject<AwkwardSource>(format, samples).Get(), progress.Get()), S_FALSE);
        EXPECT_TRUE(ReadBytes(path) == expected);
    }
}

// Holds 16-bit PCM, but calls it something else until it is asked for that.
class CompressedSource : public host::MemorySource {
public:
    explicit CompressedSource(bool decodes)
        : MemorySource(host::PcmFormat(22050, 1), ToPcm16(MakeTones(22050, 1, 6615))), decodes_(decodes) {}

    STDMETHODIMP GetFormat(WAVEFORMATEX* format, uint32_t, uint32_t* needed, PcmFormatExtra*, uint32_t,
                           uint32_t*) override {
        if (format) *format = host::PcmFormat(22050, 1, 0, WAVE_FORMAT_MPEGLAYER3);
        return StoreResult(needed, sizeof *format);
    }
    STDMETHODIMP SetFormat(const WAVEFORMATEX* format, const PcmFormatExtra*) override {
        return decodes_ && format->wFormatTag == WAVE_FORMAT_PCM && format->nBlockAlign == 2 ? S_OK : E_FAIL;
    }

private:
    bool decodes_;
};

TEST_F(SavingAudio, AsksACompressedSourceForPcm) {
    saver.SelectPreset(1);
    EXPECT_EQ(Write(MakeComObject<CompressedSource>(false).Get()), E_UNEXPECTED);
    EXPECT_EQ(Write(MakeComObject<CompressedSource>(true).Get()), S_FALSE);
    ExpectTones(22050, 1, 0.3);
}

// Tells its duration, and no length in frames.
class DurationSource : public host::MemorySource {
public:
    DurationSource() : MemorySource(host::PcmFormat(48000, 2), ToPcm16(MakeTones(48000, 2, 4000))) {}

    STDMETHODIMP GetLength(int64_t*) override { return E_NOTIMPL; }
};

TEST_F(SavingAudio, ReportsProgressToTheEndAndNoneForAnEmptySource) {
    std::vector<int> steps;
    const auto progress = MakeComObject<host::Progress>([&](const std::wstring& text, int percent) {
        steps.push_back(percent);
        return text == L"MP3 Encoding..";
    });
    EXPECT_EQ(Write(ToneSource(48000, 2, 0).Get(), progress.Get()), S_FALSE);
    EXPECT_TRUE(steps.empty());
    EXPECT_NO_THROW(Listen(path));
    for (const ComPtr<IAudioStream>& source :
         {ComPtr<IAudioStream>(ToneSource(48000, 2, 4000)), ComPtr<IAudioStream>(MakeComObject<DurationSource>())}) {
        steps.clear();
        EXPECT_EQ(Write(source.Get(), progress.Get()), S_FALSE);
        ASSERT_GT(steps.size(), 5u);
        EXPECT_TRUE(std::ranges::is_sorted(steps));
        EXPECT_EQ(steps.back(), 100);
    }
}

TEST_F(SavingAudio, TheCommandLineEncodesAWavFile) {
    const Path wav = folder / "in.wav";
    RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(440*2*PI*t)|0.5*sin(1000*2*PI*t):s=48000:d=0.3", "-c:a",
               "pcm_s24le", wav});
    const ToolResult done = RunHost({"encode", wav, path, "--preset", "1"});
    ASSERT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_NE(done.errors.find("100%"), std::string::npos);
    ExpectTones(22050, 2, 0.3);

    const ToolResult refused = RunHost({"encode", path, wav});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("not a WAV file"), std::string::npos);

    // A file of more channels keeps its speakers on the way, so that they are folded as ffmpeg folds them.
    const Path surround = folder / "surround.wav";
    RunFfmpeg({"-f", "lavfi", "-i",
               "aevalsrc=0.5*sin(300*2*PI*t)|0.5*sin(550*2*PI*t)|0.5*sin(800*2*PI*t)|0.5*sin(1050*2*PI*t)|"
               "0.5*sin(1300*2*PI*t)|0.5*sin(1550*2*PI*t):s=48000:d=0.5:c=5.1(side)",
               "-c:a", "pcm_s16le", surround});
    RunFfmpeg({"-i", surround, "-ac", "2", folder / "folded.wav"});
    const Heard folded = Listen(folder / "folded.wav");
    ASSERT_EQ(RunHost({"encode", surround, path, "--preset", "5"}).exitCode, 0);
    const Heard heard = Listen(path);
    ASSERT_EQ(heard.channels, 2);
    for (const double pitch : {300, 550, 800, 1050, 1300, 1550}) {
        for (int side = 0; side < 2; ++side)
            EXPECT_NEAR(heard.Level(side, pitch), folded.Level(side, pitch), 0.1 * folded.Level(side, pitch) + 0.01)
                << pitch << " Hz, side " << side;
    }

    const Path second = folder / "second.WAV";
    copy_file(wav, second);
    EXPECT_EQ(RunHost({"encode", wav, second}).exitCode, 2);
    EXPECT_EQ(ReadBytes(second), ReadBytes(wav));
}

}  // namespace
