// What the open side's objects tell a host, and how long they live.
#include <gtest/gtest.h>

#include "host/opened_file.h"
#include "tests/support/reading.h"

namespace {

using namespace test;
using host::OpenedFile;

// Repeats one frame `count` times. Each stands for 1152 samples at 48 kHz, which the expected
// lengths below build on.
Bytes SilentFrames(int count, bool mono = false) { return Join(Frames(count, SilentFrame(mono))); }

class MediaFile : public testing::Test {
protected:
    // The body runs after the members are initialized, so `path` and its folder exist by now.
    MediaFile() { WriteBytes(path, SilentFrames(50)); }

    UniqueFile OpenHandle() {
        return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    }

    // The order of the members matters: `path` needs the folder and `plugin` needs the library.
    // Destruction runs backwards, so the plugin is released before its library goes, and the
    // folder goes last.
    TempFolder folder;
    Path path = folder / "song.mp3";
    host::PluginLibrary library;
    ComPtr<IReaderPlugin> plugin = library.Create<IReaderPlugin>();
};

TEST_F(MediaFile, SniffingAcceptsMpeg1And2Layer3AfterAnyTag) {
    const Bytes good = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0, 0};
    // The size in a tag's header leaves out the ten bytes of a footer, here "3DI" and seven more.
    // A sniffer that trusted the size alone would look for audio inside the footer.
    const Bytes withFooter = Id3TagBytes(Bytes(20), 0x10, 4) + ToBytes("3DI") + Bytes(7);
    const struct {
        const char* what;
        Bytes file;
        HRESULT expected;
    } cases[] = {
        {"MPEG-1", good, S_OK},
        {"MPEG-2", Bytes{0xFF, 0xF3, 0x90, 0xC4} + Bytes(5), S_OK},
        {"eight bytes", Bytes(good.begin(), good.end() - 1), E_FILE_OPEN},
        {"MPEG-2.5", Bytes{0xFF, 0xE3, 0x90, 0xC4} + Bytes(5), E_FILE_OPEN},
        {"Layer II", Bytes{0xFF, 0xFD, 0x90, 0x64} + Bytes(5), E_FILE_OPEN},
        {"free format", Bytes{0xFF, 0xFB, 0x00, 0x64} + Bytes(5), E_FILE_OPEN},
        {"short tag", Id3TagBytes(Bytes(20)) + good, S_OK},
        {"tag with a footer", withFooter + good, S_OK},
        {"long tag", Id3TagBytes(Bytes(5000)) + good, S_OK},
        {"tag alone", Id3TagBytes(Bytes(5000)), E_FILE_OPEN},
        {"thirteen bytes", Id3TagBytes(Bytes(3)), E_FILE_OPEN},
    };
    for (const auto& [what, file, expected] : cases) {
        WriteBytes(path, file);
        // The plugin gets at most 64 bytes in memory, so the frame behind the 5000-byte tag can be
        // found only through the handle. That handle closes with the statement, which lets the
        // next round rewrite the file.
        EXPECT_EQ(plugin->Sniff(OpenHandle().Get(), file.data(), std::min<int>(file.size(), 64)), expected) << what;
    }
}

// A host reads the first kilobyte and sniffs before it opens anything; the reader plays on past a
// tagger's padding, up to a megabyte, and a second tag, and past padding at the start of a file without a tag,
// and so must the sniffer, but refuse as before what follows them, and any other bytes before the audio.
TEST_F(MediaFile, SniffingLooksPastPaddingAndFurtherTagsToTheFramesThatTheReaderPlays) {
    const Bytes lame = MakeLameMp3({"-V2"}, 44100, 2, 1);
    const Bytes mpeg25 = MakeLameMp3({"-b32", "--resample", "8"}, 8000, 1, 1);
    WriteBytes(path, lame);
    SaveWithMutagen(path, "[TIT2(encoding=3, text='Tagged')]");
    const Bytes tagged = ReadBytes(path);
    // The tag is cut out with whatever padding mutagen gave it, so the zeros in the cases below
    // come on top of that. Dropping 15 bytes of the tagged file, as one case does, removes the
    // ten-byte header and half of the first frame's header.
    const Bytes tag(tagged.begin(), tagged.begin() + Id3v2TagEnd(tagged));
    const Bytes freeFormat = Bytes{0xFF, 0xFB, 0x04, 0x64} + Bytes(400);
    const struct {
        const char* what;
        Bytes file;
        HRESULT expected;
    } cases[] = {
        {"padding", tag + Bytes(200) + lame, S_OK},
        {"padding beyond the first bytes", tag + Bytes(2047) + lame, S_OK},
        {"padding beyond a search for a header", tag + Bytes(4096) + lame, S_OK},
        {"second tag", tag + Id3TagBytes(Bytes(5000)) + lame, S_OK},
        {"second tag and padding", tag + Id3TagBytes(Bytes(30)) + Bytes(10) + lame, S_OK},
        {"padding and a second tag", tag + Bytes(3000) + Id3TagBytes(Bytes(30)) + lame, S_OK},
        {"padding without a tag", Bytes(200) + lame, S_OK},
        {"padding without a tag beyond a search for a header", Bytes(2100) + lame, S_OK},
        {"padding without a tag ending just short of a read", Bytes(4094) + lame, S_OK},
        {"junk", tag + NoiseBytes(300) + lame, E_FILE_OPEN},
        {"junk without a tag", NoiseBytes(300) + lame, E_FILE_OPEN},
        {"padding, then junk", Bytes(5000) + NoiseBytes(300) + lame, E_FILE_OPEN},
        // The reader plays it; these bytes could begin a file of any kind.
        {"the end of a tag", Bytes(tagged.begin() + 15, tagged.end()), E_FILE_OPEN},
        {"padding before MPEG-2.5", tag + Bytes(200) + mpeg25, E_FILE_OPEN},
        {"padding before free format", tag + Bytes(200) + freeFormat, E_FILE_OPEN},
        {"padding alone", tag + Bytes(200), E_FILE_OPEN},
        // A look that answers for every file stays short: taggers pad with a few kilobytes.
        {"a megabyte of padding", tag + Bytes(1 << 20) + lame, S_OK},
        {"more than a megabyte of padding", tag + Bytes((1 << 20) + 1) + lame, E_FILE_OPEN},
    };
    for (const auto& [what, file, expected] : cases) {
        WriteBytes(path, file);
        EXPECT_EQ(plugin->Sniff(OpenHandle().Get(), file.data(), std::min<int>(file.size(), 1024)), expected) << what;
        // A file that the sniffer accepts must open as well. The reverse isn't asked, since the
        // reader plays some files that the sniffer refuses. The last two cases pin the limit:
        // 1,048,576 zeros pass and one more doesn't.
        if (expected == S_OK) {
            EXPECT_EQ(plugin->TryOpen(path.c_str()), S_OK) << what;
        }
    }
}

TEST_F(MediaFile, ThePluginDescribesItselfAndPassesCallsToItsSite) {
    // Four characters hold three letters and the terminator, so the filter text must come back cut
    // but terminated.
    wchar_t name[32], filter[4];
    plugin->GetDescription(name, 32, filter, 4, nullptr, 0);
    EXPECT_STREQ(name, L"Open MP3 Audio");
    EXPECT_STREQ(filter, L"*.m");
    uint32_t capabilities = 0;
    plugin->GetCapabilities(&capabilities);
    EXPECT_EQ(capabilities, 0x76u);
    EXPECT_EQ(QueryFor<IReaderPluginAux>(plugin.Get())->AuxCheck(0), S_FALSE);
    // Going to the other interface and back must end at the same pointer, which COM clients rely
    // on to compare objects.
    EXPECT_EQ(QueryFor<IReaderPlugin>(QueryFor<IPluginInfo>(plugin.Get()).Get()), plugin);

    // Without a site the call has nowhere to go and says so; the same call succeeds once a site is
    // set.
    EXPECT_EQ(plugin->CallSiteWithWriterClass(7), E_ITEM_NOT_FOUND);
    const auto site = MakeComObject<host::Site>();
    plugin->SetSite(site.Get());
    EXPECT_EQ(plugin->CallSiteWithWriterClass(7), S_OK);
    EXPECT_EQ(site->lastClass.Data1, 0xADFA6A4B);
}

TEST_F(MediaFile, KeepsTheHostsHandleOpenAfterAFailureAndRefusesAPathThatItWouldCut) {
    const UniqueFile handle = OpenHandle();
    ComPtr<IMediaFile> file;
    // MAX_PATH letters leave no room for the terminator in a buffer of that size.
    const std::wstring tooLong(MAX_PATH, L'x');
    EXPECT_EQ(plugin->CreateFileObject(&file, handle.Get(), tooLong.c_str(), FALSE), E_BAD_FILE_NAME);
    EXPECT_EQ(plugin->CreateFileObject(&file, handle.Get(), (folder / "missing").c_str(), TRUE), E_FILE_OPEN);
    EXPECT_FALSE(file);
    // A closed handle would no longer report a disk file, so this shows that neither failed call
    // closed what the host owns.
    EXPECT_EQ(GetFileType(handle.Get()), FILE_TYPE_DISK);

    ASSERT_EQ(plugin->CreateFileObject(&file, INVALID_HANDLE_VALUE, path.c_str(), FALSE), S_OK);
    // A value that no duration can have shows that the failed call leaves the output alone.
    int64_t duration = -5;
    EXPECT_EQ(file->IsOpen(), S_FALSE);
    EXPECT_EQ(file->GetDuration(&duration), E_INVALIDARG);
    EXPECT_EQ(duration, -5);
    ASSERT_EQ(file->Open(0, 0), S_OK);
    // An open file refuses a new path; the path read back afterwards must still be the first one.
    EXPECT_EQ(file->SetPath(L"other"), E_FAIL);
    wchar_t kept[MAX_PATH];
    file->GetPath(kept, MAX_PATH);
    EXPECT_EQ(kept, path.native());
}

TEST_F(MediaFile, DescribesItsOneStream) {
    const OpenedFile opened(library, path);
    IMediaFile& file = opened.File();
    EXPECT_EQ(opened.InfoText(MEDIA_INFO_TEXT_CODEC), L"MPEG Layer-3");
    EXPECT_EQ(opened.InfoText(MEDIA_INFO_TEXT_SUMMARY), L"128 Kbps, 48,000 Hz, Stereo");
    EXPECT_EQ(opened.InfoText(MEDIA_INFO_TEXT_BITRATE), L"128 Kbps");
    EXPECT_EQ(opened.InfoText(9), L"");
    int64_t value = 0;
    EXPECT_EQ(file.GetValue(&value, sizeof value, MEDIA_VALUE_BYTE_RATE), S_OK);
    // 128,000 bits per second are 16,000 bytes.
    EXPECT_EQ(value, 16000);
    file.GetDuration(&value);
    // 50 frames of 1152 samples at 48,000 Hz last 1.2 s, counted in units of 100 ns.
    EXPECT_EQ(value, 12'000'000);

    WAVEFORMATEX format = {};
    PcmFormatExtra extra = {};
    // The format size of 14 is too small on purpose. The first call fails but still fills in the
    // extra data and the size needed, with which the second call succeeds.
    StreamInfoEntry row = {0, &format, 14, 0, &extra, sizeof extra, 0, 0, {}};
    EXPECT_EQ(file.GetStreamInfo(&row, 0, 1), E_OUTOFMEMORY);
    EXPECT_EQ(extra.size, 32u);
    row.formatSize = row.formatNeeded;
    EXPECT_EQ(file.GetStreamInfo(&row, 0, 1), S_OK);
    EXPECT_EQ(row.length, 50 * 1152);
    EXPECT_EQ(format.nAvgBytesPerSec, 192000u);
    uint32_t index = 0;
    // In 32 bits, UINT32_MAX plus 2 wraps round to 1, so a range check on the sum alone would let
    // this through.
    EXPECT_EQ(file.GetStreamInfo(&row, UINT32_MAX, 2), E_INVALIDARG);
    EXPECT_EQ(file.GetStreamType(1, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(file.FindStream(1, STREAM_KIND_AUDIO, &index), E_INVALIDARG);

    EXPECT_EQ(opened.Stream().SetFormat(&format, nullptr), S_OK);
    // A rate other than the file's is declined with S_FALSE, which is no failure code, and the
    // stream's format has to stay as it was.
    format.nSamplesPerSec = 22050;
    EXPECT_EQ(opened.Stream().SetFormat(&format, nullptr), S_FALSE);
    EXPECT_EQ(opened.Format().nSamplesPerSec, 48000u);

    const Frames frames(50, SilentFrame(true));
    WriteBytes(folder / "vbr.mp3", VbriFrameFor(frames, 1152, 0) + Join(frames));
    EXPECT_EQ(OpenedFile(library, folder / "vbr.mp3").InfoText(MEDIA_INFO_TEXT_SUMMARY), L"VBR, 48,000 Hz, Mono");
}

TEST_F(MediaFile, ItsStreamFollowsTheFileThroughCloseAndOpen) {
    const OpenedFile opened(library, path);
    int16_t samples[2];
    opened.File().Close();
    EXPECT_EQ(opened.Stream().ReadSamples(0, samples, 1, nullptr), E_FILE_OPEN);

    // The file can be deleted here because Close gave up its handle. Opening then fails, and the
    // same objects must recover once a different file stands at the path.
    std::filesystem::remove(path);
    EXPECT_TRUE(FAILED(opened.File().Open(0, 0)));
    WriteBytes(path, SilentFrames(20, true));
    ASSERT_EQ(opened.File().Open(0, 0), S_OK);
    int64_t duration = 0;
    opened.Stream().GetDuration(&duration);
    // 20 frames of 1152 samples at 48,000 Hz last 0.48 s. The old stream object must report the
    // new file's length and its single channel.
    EXPECT_EQ(duration, 4'800'000);
    EXPECT_EQ(opened.Read(0, 100000).size(), 20u * 1152);
}

TEST_F(MediaFile, AStreamKeepsItsFileAliveAndTheLastReleaseClosesIt) {
    // The temporary OpenedFile dies at the end of this statement, which leaves the stream as the
    // test's one hold on the file.
    ComPtr<IAudioStream> stream = &OpenedFile(library, path).Stream();
    int16_t samples[2];
    EXPECT_EQ(stream->ReadSamples(5, samples, 1, nullptr), S_OK);
    ComPtr<IReaderPlugin> owner;
    ASSERT_EQ(stream->GetFormatObject(&owner), S_OK);
    EXPECT_EQ(owner->TryOpen(path.c_str()), S_OK);
    // Deleting fails while the reader still has the file open. After the stream's release it
    // works, although `owner` lives on: the plugin object doesn't hold the file.
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    stream.Reset();
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

}  // namespace
