// Damaged templates, as a host would load them from its own files, shown and used for a save.
#include "plugin/writing/template_blob.h"
#include "tests/hostile/driver.h"
#include "tests/hostile/samples.h"
#include "tests/support/case_trace.h"
#include "tests/support/saving.h"
#include "tests/tags/chunk_fixtures.h"

namespace {

using namespace test;

// Goes with the shorter settings in Blobs, which end before vbrOn.
constexpr uint32_t kOlderFormatCode = 0x01000000;

// An input is this, and then the settings.
struct StoredHead {
    uint32_t formatCode;
    int32_t presetIndex;
    WAVEFORMATEX format;
};

class HostileTemplate : public testing::Test {
protected:
    using Template = std::shared_ptr<EncodeTemplate>;

    // Gives the template back to the site it came from. The deleter uses saver, so no Template may
    // outlive the fixture.
    Template Owned(EncodeTemplate* borrowed) {
        return Template(borrowed, [this](EncodeTemplate* used) { saver.GetSite().DestroyTemplate(used); });
    }

    Template Current() {
        EncodeTemplate* copy = nullptr;
        host::Check(plugin.GetTemplateCopy(&copy), L"template");
        return Owned(copy);
    }

    Mp3TemplateBlob PresetBlob(int preset) {
        saver.SelectPreset(preset);
        // The temporary from Current lives only to the end of this statement, so the blob is
        // copied here; a pointer to it would dangle on the next line.
        Mp3TemplateBlob blob = *GetTemplateBlob(Current().get());
        // Raw would otherwise write an address into the sample's bytes, where it means nothing.
        blob.settings.id3Record = nullptr;
        blob.id3 = {.writeTags = 1, .title = "Title", .year = "1999", .comment = "Comment", .genre = 17};
        return blob;
    }

    void Load(const Bytes& input) {
        ByteReader reader(input);
        const auto head = reader.Read<StoredHead>();
        // This buffer is exactly as long as the rest of the input, and settingsSize below gives
        // its true length: damage reaches the head and the contents, not the stated size. Buffer,
        // format and stored all end with Load, so Describe and the save work from what the plugin
        // has kept.
        Bytes settings = Copied(reader.Rest());
        TemplateFormat format = {};
        format.format = head.format;
        format.settingsValid = 1;
        format.settingsSize = settings.size();
        format.settings = settings.data();
        EncodeTemplate stored = {};
        stored.formatCode = head.formatCode;
        stored.presetIndex = head.presetIndex;
        stored.format = &format;
        host::Check(plugin.BuildTemplateForFormat(&stored), L"template");
        host::Check(plugin.LoadTemplate(&stored), L"template");
    }

    void Describe() {
        const auto texts = QueryFor<ITemplateText>(&plugin);
        const Template current = Current();
        for (int type = 0; type < 5; ++type) {
            // GetTemplateText is given the room as 20 elements, GetTemplateValue as 40 bytes.
            // Their results are ignored, since a damaged template need not have a text for each
            // type.
            wchar_t text[20];
            texts->GetTemplateText(current.get(), text, std::size(text), type);
            texts->GetTemplateValue(current.get(), text, sizeof text, type);
        }
    }

    TempFolder folder;
    // Has to stand before plugin, which is bound to a reference taken from it. Members go in
    // reverse order, so the folder outlasts the saver.
    host::Saver saver{CheckedPlugin()};
    IWriterPlugin& plugin = saver.Plugin();
};

TEST_F(HostileTemplate, Blobs) {
    const auto head = [](uint32_t code) { return Raw(StoredHead{code, 0, host::PcmFormat(44100, 2)}); };
    const Mp3TemplateBlob constant = PresetBlob(1);
    const Mp3TemplateBlob variable = PresetBlob(9);
    // Counting from the start of the blob works only while settings is its first member. In the
    // fourth sample a zero, the size of the id3 part and the part itself follow the cut directly.
    const Bytes olderSettings = Copied(BytesOf(constant).first(offsetof(Mp3EncodeSettings, vbrOn)));
    const std::vector<Bytes> samples = {
        head(FORMAT_CODE_MP3) + Raw(constant),
        head(FORMAT_CODE_MP3) + Raw(PresetBlob(0).settings) + Bytes(8),
        head(FORMAT_CODE_MP3) + Raw(variable.settings) + Bytes(8),
        head(kOlderFormatCode) + olderSettings + Words({0, sizeof constant.id3}) + Raw(constant.id3),
    };
    // The undamaged heads say 44100 Hz stereo, so the second and third sources differ from them in
    // both rate and channels.
    const ComPtr<host::MemorySource> sources[] = {ToneSource(44100, 2, 50), ToneSource(32000, 1, 50),
                                                  ToneSource(8000, 1, 10)};
    const auto document = Document({.texts = {{FourCC("IART"), L"Artist"}}});

    TryDamaged(samples, [&](const Bytes& input) {
        Load(input);
        Describe();
        // The input itself picks the source, so no separate random state has to be known to repeat
        // a case.
        const auto writer = saver.CreateWriter(folder / "saved.mp3",
                                               sources[ChoiceFor(input, std::size(sources))].Get(), document.Get());
        int64_t estimate = 0;
        writer->EstimateFileSize(&estimate);
        host::Check(writer->Write(nullptr), L"save");
    });
}

// Damaged templates save a few samples only, which leaves most of the encoder and the resampler idle.
TEST_F(HostileTemplate, WholeSavesAtAnotherRateAndAtAVariableBitRatePassTheChecks) {
    for (const int preset : {1, 9}) {
        saver.SelectPreset(preset);
        // The input is empty and nothing is damaged, so here a save that fails also fails the
        // test. The source is 240 times as long as the longest in Blobs, 12000 against 50.
        TryInput({}, [&](const Bytes&) {
            const auto writer = saver.CreateWriter(folder / "saved.mp3", ToneSource(32000, 2, 12000).Get());
            EXPECT_HRESULT_SUCCEEDED(writer->Write(nullptr));
        });
    }
}

// A source of more channels than a block of the save has samples still fits its buffers.
TEST_F(HostileTemplate, SourcesOfManyChannelsPassTheChecks) {
    // 1153 is one more than the 1152 samples of an MPEG-1 Layer III frame.
    for (const int channels : {6, 1153, 4000}) {
        const CaseTrace traced(channels, " channels");
        const auto source = ToneSource(8000, channels, 200);
        TryInput({}, [&](const Bytes&) {
            const auto writer = saver.CreateWriter(folder / "saved.mp3", source.Get());
            EXPECT_HRESULT_SUCCEEDED(writer->Write(nullptr));
        });
    }
}

}  // namespace
