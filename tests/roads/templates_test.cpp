// The save side's plug-in object and its writers, as a host uses them before a save.
#include "host/document_metadata.h"
#include "host/wav_reader.h"
#include "sdk/fourcc.h"
#include "tests/support/case_trace.h"
#include "tests/support/saving.h"
#include "tests/support/tools.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace test;

// Plays the host's part around the fixture's plug-in: hands it a source format, stores settings of
// a chosen size and content, and reads back what a save made of them.
class Templates : public SaveTest {
protected:
    // Puts the source's format into a copy of the current template and lets the plug-in build from
    // that. The call changes the plug-in's state: preset 0 and the list of visible presets follow
    // this format until the next call.
    HRESULT BuildFor(int sampleRate, int channels) {
        const Template source = CurrentTemplate();
        source->format->format = host::PcmFormat(sampleRate, channels);
        return plugin.BuildTemplateForFormat(source.get());
    }

    std::wstring Description(int index) {
        wchar_t text[kTemplateTextChars] = {};
        EXPECT_EQ(plugin.GetTemplateDescription(index, text, std::size(text)), S_OK);
        return text;
    }

    // A stored template with these bytes for its settings; none means no blob.
    Template WithBlob(const Bytes& blob, uint32_t formatCode = FORMAT_CODE_MP3) {
        const Template stored = CurrentTemplate();
        TemplateFormat& format = *stored->format;
        // The old blob goes back to the site that allocates the new one. With no bytes to copy,
        // the null pointer below is never written through.
        saver.GetSite().FreeSettings(format.settings);
        format.settings = blob.empty() ? nullptr : saver.GetSite().AllocSettings(0, blob.size());
        format.settingsSize = blob.size();
        std::ranges::copy(blob, static_cast<uint8_t*>(format.settings));
        stored->formatCode = formatCode;
        return stored;
    }

    // Returns a copy, since the template that owns the settings is gone when this returns.
    Bytes CurrentBlob() {
        const Template current = CurrentTemplate();
        const auto* bytes = static_cast<const uint8_t*>(current->format->settings);
        return {bytes, bytes + current->format->settingsSize};
    }

    // The title in the ID3v1 tag of a file saved with this template.
    std::string SavedTitle(const Template& stored) {
        host::Check(plugin.LoadTemplate(stored.get()), path);
        saver.Save(path, ToneSource(44100, 1, 1200).Get());
        const Bytes file = ReadBytes(path);
        const std::string tag(file.end() - 128, file.end());
        // Going through c_str() ends the title at its first zero byte, so a short one comes
        // without its padding.
        return tag.starts_with("TAG") ? tag.substr(3, 30).c_str() : "(no tag)";
    }
};

// Copies the word in the machine's own byte order, at an offset that needn't be aligned. The blob
// must reach at least four bytes past the offset.
void Put(Bytes& blob, size_t offset, uint32_t word) { std::memcpy(&blob[offset], &word, sizeof word); }

TEST_F(Templates, AMonoSourceHidesTheStereoOnlyPresets) {
    EXPECT_EQ(saver.PresetCount(), 11);
    EXPECT_EQ(saver.PresetName(4), L"160 Kbps, CD Transparent Audio");
    EXPECT_EQ(Description(0), L"Default Description");
    EXPECT_TRUE(Description(1).starts_with(L"Audio: 22,050 Hz, 16 Bit, Stereo.\r\n"));

    ASSERT_EQ(BuildFor(44100, 1), S_OK);
    EXPECT_EQ(saver.PresetCount(), 7);
    EXPECT_EQ(saver.PresetName(4), L"Low Quality VBR Stereo Audio");
    saver.SelectPreset(4);
    // The host's index counts visible presets, the template's counts all of them. Four of the
    // eleven are hidden, all below this one, so visible 4 is stored as 8.
    EXPECT_EQ(CurrentTemplate()->presetIndex, 8);
    EXPECT_EQ(Field(*CurrentTemplate(), kVbrQuality), 10);

    wchar_t name[8];
    uint32_t code = 0;
    // 7 is the first index past the mono list, though it would be valid in the full list of
    // eleven. So the limit has to be the visible count.
    for (const int invalid : {-1, 7, INT32_MAX}) {
        EXPECT_EQ(plugin.GetTemplateName(invalid, name, std::size(name)), S_FALSE);
        EXPECT_EQ(plugin.GetTemplateFormatCode(invalid, &code), E_FAIL);
        EXPECT_EQ(plugin.SelectTemplate(invalid), E_FAIL);
    }

    // More channels are saved as stereo, so all the presets suit them.
    ASSERT_EQ(BuildFor(48000, 6), S_OK);
    EXPECT_EQ(saver.PresetCount(), 11);
    EXPECT_EQ(saver.PresetName(4), L"160 Kbps, CD Transparent Audio");
    EXPECT_EQ(Description(0), L"Audio: 256 Kbps, 48,000 Hz, 16 Bit, Stereo.");
}

TEST_F(Templates, TheDefaultFollowsTheSourcesFormat) {
    const std::tuple<int, int, const wchar_t*> cases[] = {
        {44100, 6, L"Audio: 256 Kbps, 44,100 Hz, 16 Bit, Stereo."},
        {12345, 1, L"Audio: 128 Kbps, 44,100 Hz, 16 Bit, Mono."},
        {96000, 2, L"Audio: 256 Kbps, 48,000 Hz, 16 Bit, Stereo."},
        {16000, 2, L"Audio: 160 Kbps, 22,050 Hz, 16 Bit, Stereo."},
        {8000, 1, L"Audio: 64 Kbps, 8,000 Hz, 16 Bit, Mono."},
    };
    // Each build replaces the default of the one before. Rates that MP3 lacks are replaced too:
    // 12345 gives 44100, and 96000 gives 48000.
    for (const auto& [rate, channels, description] : cases) {
        ASSERT_EQ(BuildFor(rate, channels), S_OK);
        EXPECT_EQ(Description(0), description);
    }
    // Relies on the last row, 8000 Hz mono, still being the default. The field counts bits per
    // second, so 64 Kbps reads as 64000.
    saver.SelectPreset(0);
    EXPECT_EQ(Field(*CurrentTemplate(), kBitrate), 64000);
    EXPECT_EQ(Field(*CurrentTemplate(), kWriteTags), 1);
}

// A host that has chosen no template saves with the one built for its source, which writes the host's texts.
TEST_F(Templates, TheTemplateBuiltForAFormatSavesTheHostsTexts) {
    const auto site = MakeComObject<host::Site>();
    const auto fresh = library.Create<IWriterPlugin>();
    ASSERT_EQ(fresh->SetSite(site.Get()), S_OK);
    const Template given = CurrentTemplate();
    given->format->format = host::PcmFormat(22050, 1);
    // Texts of the template's own that another save left there.
    char* record = reinterpret_cast<char*>(&Field(*given, kId3Record));
    std::strcpy(record + 8, "Old title");
    std::strcpy(record + 773, "Old album");
    std::strcpy(record + 1033, "Old comment");
    record[2057] = 17;
    ASSERT_EQ(fresh->BuildTemplateForFormat(given.get()), S_OK);

    ComPtr<IFileWriter> writer;
    const auto source = ToneSource(22050, 1, 2205);
    IUnknown* tone = source.Get();
    // The sources come as an array with its count, here a single one. The metadata has to follow
    // before Write, which puts the tags into the file.
    ASSERT_EQ(fresh->CreateWriter(&writer, path.c_str(), 1, &tone), S_OK);
    const host::Metadata texts = {.texts = {{FourCC("INAM"), L"Built"}, {FourCC("IART"), L"Host"}}};
    ASSERT_EQ(writer->SetMetadata(MakeComObject<host::DocumentMetadata>(texts).Get()), S_OK);
    ASSERT_EQ(writer->Write(nullptr), S_FALSE);
    EXPECT_EQ(RunPython(R"(
import sys, mutagen.mp3
file = mutagen.mp3.MP3(sys.argv[1])
print(file.tags['TIT2'], file.tags['TPE1'], file.info.sample_rate, *(id in file.tags for id in ('TALB', 'TCON')),
      file.tags.getall('COMM')))",
                        {path}),
              "Built Host 22050 False False []\n");
}

TEST_F(Templates, TextsAndValuesDescribeATemplate) {
    const auto texts = QueryFor<ITemplateText>(&plugin);
    const std::tuple<int, int, const wchar_t*> cases[] = {
        {5, 1, L"MPEG Layer-3"},           {5, 2, L""},   {5, 3, L"192 Kbps, 44,100 Hz, Stereo"}, {5, 4, L"192 Kbps"},
        {9, 3, L"VBR, 44,100 Hz, Stereo"}, {9, 4, L"VBR"}};
    for (const auto& [preset, type, expected] : cases) {
        saver.SelectPreset(preset);
        // Filled beforehand, because a text that doesn't exist must give S_FALSE and also empty
        // the buffer, as type 2 does.
        wchar_t text[64] = L"stale";
        EXPECT_EQ(texts->GetTemplateText(CurrentTemplate().get(), text, 64, type), *expected ? S_OK : S_FALSE);
        EXPECT_STREQ(text, expected);
    }

    saver.SelectPreset(5);
    int64_t bitrate = 0;
    // This value takes eight bytes, so a buffer of four is refused. With room enough, "192 Kbps"
    // comes back as 192000. Three bytes of settings are too few to read it from.
    EXPECT_EQ(texts->GetTemplateValue(CurrentTemplate().get(), &bitrate, 4, 3), E_BUFFER_TOO_SMALL);
    EXPECT_EQ(texts->GetTemplateValue(CurrentTemplate().get(), &bitrate, 8, 3), S_OK);
    EXPECT_EQ(bitrate, 192000);
    EXPECT_EQ(texts->GetTemplateValue(WithBlob(Bytes(3)).get(), &bitrate, 8, 3), E_FAIL);
}

TEST_F(Templates, AStoredBlobCountsByItsOwnSize) {
    Bytes blob = CurrentBlob();
    ASSERT_EQ(blob.size(), 2166u);
    // A pointer and a size from the process that stored the blob mean nothing here. The save has
    // to take the record from the blob itself, whatever these two fields say.
    Put(blob, kId3Pointer, 0xDEADBEEF);
    Put(blob, kId3Size, 0x7FFFFFFF);
    // Leaves no zero byte up to the end of the blob, so the title must be cut by the width of its
    // field: 30 characters in the tag.
    std::fill(blob.begin() + kTitle, blob.end(), 'x');
    EXPECT_EQ(SavedTitle(WithBlob(blob)), std::string(30, 'x'));

    Put(blob, kId3Pointer, 0);
    Put(blob, kId3Size, 0);
    EXPECT_EQ(SavedTitle(WithBlob(blob)), std::string(30, 'x'));
    // One byte short of 2166, the record no longer counts and the file is saved without a tag.
    EXPECT_EQ(SavedTitle(WithBlob({blob.begin(), blob.begin() + 2165})), "(no tag)");
    Put(blob, kWriteTags, 0);
    EXPECT_EQ(SavedTitle(WithBlob(blob)), "(no tag)");

    // Without a blob the preset index counts.
    const Template bare = WithBlob({});
    bare->presetIndex = 5;
    EXPECT_EQ(SavedTitle(bare), "(no tag)");
    // Reads the file that the line above saved. Its first frame has the 192 kbit/s of preset 5.
    EXPECT_EQ(WalkFrames(ReadBytes(path))[0].kilobits, 192);
    // Loading accepts a blob this short, and the error shows only when a save needs the settings.
    ASSERT_EQ(plugin.LoadTemplate(WithBlob(Bytes(107)).get()), S_OK);
    EXPECT_EQ(Write(ToneSource(44100, 1, 100).Get()), E_UNEXPECTED);
}

TEST_F(Templates, TheOlderLayoutIsConverted) {
    constexpr uint32_t kOlderCode = 0x01000000;
    const Bytes current = CurrentBlob();
    // The older layout has the record right behind its first 76 bytes, without the fields that now
    // lie between. The title, 8 bytes into the record, is thus at 76 + 8 = 84, and the word at 72
    // gives the record's size.
    Bytes older = Bytes(current.begin(), current.begin() + 76) + Bytes(current.begin() + kId3Record, current.end());
    Put(older, kVbrQuality, 0);
    Put(older, kFlags, 0x1);
    Put(older, 72, 2058);
    std::memcpy(&older[84], "Old title", 9);
    EXPECT_EQ(SavedTitle(WithBlob(older, kOlderCode)), "Old title");
    const Template converted = CurrentTemplate();
    EXPECT_EQ(converted->formatCode, FORMAT_CODE_MP3);
    // One word used to hold both the switch and the quality of the variable bit rate. Zero there
    // turns it off and sets the quality to 50, while the 30 further down turns it on and is kept.
    for (const auto& [field, value] : BlobChanges{{kVbrOn, 0}, {kVbrQuality, 50}, {kChannelMode, 3}, {kFlags, 0x7}})
        EXPECT_EQ(Field(*converted, field), value) << field;

    // The record that this one claims to have is cut off.
    older.resize(200);
    Put(older, kVbrQuality, 30);
    EXPECT_EQ(SavedTitle(WithBlob(older, kOlderCode)), "(no tag)");
    EXPECT_EQ(plugin.LoadTemplate(WithBlob(Bytes(67), kOlderCode).get()), E_FILE_CORRUPT);
    EXPECT_EQ(plugin.LoadTemplate(WithBlob(current, 0x01020000).get()), E_FILE_CORRUPT);
    // Both failed loads, one too short and one with an unknown format code, must leave the
    // template from the last good load in place.
    EXPECT_EQ(Field(*CurrentTemplate(), kVbrOn), 1);
    EXPECT_EQ(Field(*CurrentTemplate(), kVbrQuality), 30);
}

TEST_F(Templates, CallsOutOfOrderGiveAStatusAndEverythingIsGivenBack) {
    const Template some = CurrentTemplate();
    const auto site = MakeComObject<host::Site>();
    auto fresh = library.Create<IWriterPlugin>();
    EncodeTemplate* copy = nullptr;
    ComPtr<IFileWriter> writer;
    // Without a site each of these calls is refused. The braces run them from left to right,
    // before the first status is checked.
    for (const HRESULT status :
         {fresh->SelectTemplate(1), fresh->SetTemplate(some.get()), fresh->LoadTemplate(some.get()),
          fresh->GetTemplateCopy(&copy), fresh->CommitTemplate(some.get(), TRUE),
          fresh->BuildTemplateForFormat(some.get()), fresh->CreateWriter(&writer, nullptr, 0, nullptr)})
        EXPECT_EQ(status, E_UNEXPECTED);

    ASSERT_EQ(fresh->SetSite(site.Get()), S_OK);
    ASSERT_EQ(fresh->GetTemplateCopy(&copy), S_OK);
    EXPECT_STREQ(copy->name, L"Default Template");
    EXPECT_EQ(fresh->IsDirty(), S_FALSE);
    EXPECT_EQ(fresh->SetTemplate(copy), S_OK);
    // Committing with FALSE leaves the object dirty, and committing with TRUE clears that.
    EXPECT_EQ(fresh->CommitTemplate(copy, FALSE), S_OK);
    EXPECT_EQ(fresh->IsDirty(), S_OK);
    EXPECT_EQ(fresh->CommitTemplate(copy, TRUE), S_OK);
    EXPECT_EQ(fresh->IsDirty(), S_FALSE);
    EXPECT_EQ(fresh->BuildTemplateForFormat(copy), S_OK);
    // A writer may be created with neither a path nor a source.
    EXPECT_EQ(fresh->CreateWriter(&writer, nullptr, 0, nullptr), S_OK);
    // The copy goes back through the plug-in object, so this has to come before that is released.
    // The writer is let go after the plug-in, which it must be able to outlive. Only then can the
    // site's count of outstanding items be zero.
    fresh->FreeTemplate(copy);
    fresh = nullptr;
    writer = nullptr;
    EXPECT_EQ(site->Outstanding(), 0);
}

TEST_F(Templates, ListsTheMetadataFieldsThatAreStored) {
    const auto fields = QueryFor<IMetadataFields>(&plugin);
    std::string ids;
    // Appends the four characters of each ID as they lie in memory. The walk ends at the first
    // status other than S_OK.
    for (uint32_t id = 0; fields->NextField(&id, nullptr) == S_OK;) ids.append(reinterpret_cast<char*>(&id), 4);
    EXPECT_EQ(ids, "INAMIARTIENGICOPISRCICRDIGNRTRCKICMT");
    // The walk above has used up the list, so it has to start again for a field to be found. Both
    // arguments may be null.
    fields->ResetFields();
    EXPECT_EQ(fields->NextField(nullptr, nullptr), S_OK);
}

TEST_F(Templates, AWriterKeepsItemsAndSourcesAndEstimatesTheSize) {
    const auto minute = MakeComObject<host::MemorySource>(host::PcmFormat(100, 1, 8), Bytes(6050));
    // The site is given where other tests give a source. The sound comes from AddSource below.
    const auto writer = saver.CreateWriter(path, static_cast<IPluginSite*>(&saver.GetSite()));
    ASSERT_EQ(writer->AddSource(minute.Get()), S_OK);
    // A minute and half a second at 100 Hz, counted by its samples and saved at 44100 Hz and 128 kbit/s: 2318
    // frames, with room, and the ID3v1 tag. The frames are those of the file, up to a padding byte.
    int64_t bytes = 0;
    EXPECT_EQ(writer->EstimateFileSize(&bytes), S_OK);
    // A frame of 1152 samples takes 144 * 128000 / 44100 = 417.96 bytes, and 2318 of them take
    // 968829. The estimate adds five percent to the frames, but not to the tag's 128 bytes.
    EXPECT_EQ(bytes, 968829 * 105 / 100 + 128);
    ASSERT_TRUE(SUCCEEDED(writer->Write(nullptr)));
    EXPECT_NEAR(std::filesystem::file_size(path), 968829 + 128, 1);
    EXPECT_EQ(QueryFor<ITemplateGenerator>(writer.Get())->GenerateTemplate(), E_NOINTERFACE);

    WriterItem items[2] = {{1}, {2}};
    // 44 times this count wraps to 40.
    EXPECT_EQ(writer->SetItems(items, 97612894), E_OUTOFMEMORY);
    EXPECT_EQ(writer->SetItems(items, 2), S_OK);
    // 1 + UINT32_MAX wraps to 0, so a check of the sum alone would let this range through.
    EXPECT_EQ(writer->GetItems(items, 1, UINT32_MAX), E_INVALIDARG);
    EXPECT_EQ(writer->GetItems(items, 1, 1), S_OK);
    // The item at position 1, whose first byte is 2, lands in the first element.
    EXPECT_EQ(items[0].bytes[0], 2);

    writer->Reset();
    EXPECT_EQ(writer->GetItems(items, 0, 0), E_INVALIDARG);
    // One reference is the test's own and one was just added, so the writer has let go of its
    // source. The Release below evens out the AddRef.
    EXPECT_EQ(minute->AddRef(), 2u);
    minute->Release();
}

// Half a second at 32 kbit/s takes less room than its tags, which the estimate counts as the save writes them:
// both ID3 tags, a marker and a long comment, or neither.
TEST_F(Templates, AnEstimateCountsTheTagsThatTheSaveWrites) {
    const auto source = ToneSource(44100, 1, 22050);
    const host::Metadata metadata = {.texts = {{FourCC("INAM"), L"Short"}, {FourCC("ICMT"), std::wstring(3000, L'c')}},
                                     .markers = {{2500000, L"Middle"}}};
    for (const int writeTags : {1, 0}) {
        const CaseTrace traced("tags ", writeTags);
        Configure(0, {{kBitrate, 32000}, {kWriteTags, writeTags}});
        const auto writer =
            saver.CreateWriter(path, source.Get(), MakeComObject<host::DocumentMetadata>(metadata).Get());
        int64_t estimate = 0;
        ASSERT_EQ(writer->EstimateFileSize(&estimate), S_OK);
        ASSERT_TRUE(SUCCEEDED(writer->Write(nullptr)));
        const auto size = static_cast<double>(std::filesystem::file_size(path));
        // Half a second at 32 kbit/s is 2000 bytes of audio, and the comment adds about 3000. The
        // lower bound thus shows that the tags were written or left out as asked.
        EXPECT_GT(size, writeTags ? 5000 : 2000);
        // Together with the next check this allows an estimate from the exact size up to five
        // percent above it, never below.
        EXPECT_GE(estimate, size);
        EXPECT_NEAR(estimate, size, size / 20);
    }
}

// The estimate counts a header frame where the save writes one: the VBRI frame of a variable bit rate, which a
// template may also ask to go without. The frames of the audio are the same in both files.
TEST_F(Templates, AnEstimateCountsTheHeaderFrameThatTheSaveWrites) {
    const auto source = ToneSource(44100, 2, 44100);
    int64_t estimates[2] = {};
    double sizes[2] = {};
    for (const int withHeader : {0, 1}) {
        const CaseTrace traced(withHeader ? "with" : "without", " a header frame");
        // The two flag words differ only in 0x8, which leaves the header frame out. With the tags
        // off as well, that frame is all that sets the two files apart.
        Configure(9, {{kFlags, withHeader ? 0x40 : 0x48}, {kWriteTags, 0}});
        const auto writer = saver.CreateWriter(path, source.Get());
        ASSERT_EQ(writer->EstimateFileSize(&estimates[withHeader]), S_OK);
        ASSERT_TRUE(SUCCEEDED(writer->Write(nullptr)));
        sizes[withHeader] = std::filesystem::file_size(path);
    }
    // The frame takes some hundred bytes, as a frame at the average bit rate is expected to.
    const double header = sizes[1] - sizes[0];
    EXPECT_GT(header, 100);
    EXPECT_NEAR(estimates[1] - estimates[0], header, header / 2);
}

// Loud noise, made by ffmpeg, with its two sides alike but not the same, as music has them.
TEST_F(Templates, AVariableSavesEstimateIsNearTheSizeOfTheFileThatItWrites) {
    const Path noise = folder / "noise.wav";
    // Two noises with different seeds are mixed so that each side has 0.8 of its own and 0.2 of
    // the other. Fixed seeds give the same sound in each run.
    RunFfmpeg({"-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.3:d=10:seed=1", "-f", "lavfi", "-i",
               "anoisesrc=c=pink:a=0.3:d=10:seed=2", "-filter_complex",
               "[0][1]amerge=inputs=2,pan=stereo|c0=0.8*c0+0.2*c1|c1=0.2*c0+0.8*c1", "-ar", "44100", noise});
    const auto source = host::OpenWavFile(noise);
    const struct {
        int quality;
        int sampleRate;
        bool mono;
    } cases[] = {{100, 44100, false}, {50, 44100, false}, {100, 22050, false},
                 {50, 22050, false},  {100, 44100, true},  {50, 22050, true}};
    for (const auto& [quality, sampleRate, mono] : cases) {
        const CaseTrace traced("quality ", quality, " at ", sampleRate, mono ? " Hz, mono" : " Hz");
        // The source stays at 44100 Hz stereo, so the cases at 22050 Hz also resample and the mono
        // ones also mix down.
        Configure(9, {{kVbrQuality, quality}, {kSampleRate, sampleRate}, {kFlags, mono ? 0x7 : 0x46}});
        const auto writer = saver.CreateWriter(path, source.Get());
        int64_t estimate = 0;
        ASSERT_EQ(writer->EstimateFileSize(&estimate), S_OK);
        ASSERT_TRUE(SUCCEEDED(writer->Write(nullptr)));
        const auto size = static_cast<double>(std::filesystem::file_size(path));
        // How many bits a variable rate spends depends on the sound, so a third either way is
        // allowed here.
        EXPECT_NEAR(estimate, size, size / 3) << size;
    }
}

}  // namespace
