// However a save fails, the file that stood at its path is as it was and nothing is left beside it.
#include "host/document_metadata.h"
#include "host/progress.h"
#include "sdk/handles.h"
#include "tests/support/case_trace.h"
#include "tests/support/failing_write.h"
#include "tests/support/import_hook.h"
#include "tests/support/saving.h"
#include "tests/support/tools.h"

#include <optional>

namespace {

using namespace test;

// Calls `onRead` before every read; a failure of that is the read's.
class ScriptedSource : public host::MemorySource {
public:
    using Script = std::function<HRESULT(int64_t position, uint32_t& frames)>;

    // The source holds 6000 stereo frames, and the positions that the scripts below compare
    // against count in those frames.
    explicit ScriptedSource(Script onRead)
        : MemorySource(host::PcmFormat(44100, 2), ToPcm16(MakeTones(44100, 2, 6000))), onRead_(std::move(onRead)) {}

    STDMETHODIMP ReadSamples(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) override {
        // The script gets the request by reference, so it can shorten the read, down to nothing,
        // before the base class serves it.
        const HRESULT status = onRead_(position, frames);
        return FAILED(status) ? status : MemorySource::ReadSamples(position, buffer, frames, framesRead);
    }

private:
    Script onRead_;
};

// Every test starts with known bytes at the save path, so a failed save is judged by comparing the
// file with them and by listing the folder.
class SavingFailures : public SaveTest {
protected:
    // `old` is set by its own initializer before this body runs, although it is declared further
    // down.
    SavingFailures() { WriteBytes(path, old); }

    void ExpectUntouched() {
        EXPECT_EQ(ReadBytes(path), old);
        ExpectAlone();
    }
    // The whole folder is listed, so a staging file left behind under any name fails the check.
    void ExpectAlone() { EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"saved.mp3"}); }

    // While the handle is open, `sharing` decides what others may do: without FILE_SHARE_DELETE,
    // Windows lets nobody rename, delete or replace the file.
    UniqueFile Hold(DWORD sharing) {
        return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    }

    const Bytes old = ToBytes("the only copy");
    const ComPtr<host::MemorySource> tone = ToneSource(44100, 2, 2500);
};

TEST_F(SavingFailures, Cancel) {
    // Returning false cancels, so the save runs until its progress reaches 80 percent and stops
    // with part of the audio encoded.
    const auto progress = MakeComObject<host::Progress>([](const std::wstring&, int percent) { return percent < 80; });
    EXPECT_EQ(Write(tone.Get(), progress.Get()), E_CANCELLED);
    ExpectUntouched();

    // With no old file to keep, a cancelled save must leave the folder empty and not a partial
    // file.
    std::filesystem::remove(path);
    EXPECT_EQ(Write(tone.Get(), progress.Get()), E_CANCELLED);
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(SavingFailures, ASuccessOpensTheFileToNobodyNew) {
    const auto mode = [&] { return RunTool({"stat", "--format=%A", path}); };
    const std::string usual = mode();
    ASSERT_TRUE(SUCCEEDED(Write(tone.Get())));
    EXPECT_EQ(mode(), usual);

    RunTool({"chmod", "600", path});
    ASSERT_TRUE(SUCCEEDED(Write(tone.Get())));
    // The last three characters before the newline are the rights of other users, which must stay
    // as empty as 600 made them.
    EXPECT_TRUE(mode().ends_with("---\n")) << mode();
}

TEST_F(SavingFailures, ASourceThatFailsOrCannotBeConverted) {
    // Reads up to frame 5000 succeed, so the failure comes after audio has already been handed
    // over.
    const auto failing = MakeComObject<ScriptedSource>(
        [](int64_t position, uint32_t&) { return position > 5000 ? E_STREAM_READ : S_OK; });
    EXPECT_EQ(Write(failing.Get()), E_STREAM_READ);

    const auto halfFloats = host::PcmFormat(44100, 2, 16, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(Write(MakeComObject<host::MemorySource>(halfFloats, Bytes(400)).Get()), E_NOTIMPL);
    EXPECT_EQ(Write(MakeComObject<host::MemorySource>(host::PcmFormat(0, 2), Bytes(400)).Get()), E_UNEXPECTED);
    EXPECT_EQ(Write(MakeComObject<host::MemorySource>(host::PcmFormat(44100, 2, 4), Bytes(400)).Get()), E_UNEXPECTED);
    EXPECT_EQ(Write(nullptr), E_UNEXPECTED);
    // One check covers all the refusals above, since none of the later ones would put the old
    // bytes back.
    ExpectUntouched();
}

// Hands over nothing with S_OK at its end, as some hosts do, and may tell no length at all.
class QuietEndSource : public host::MemorySource {
public:
    explicit QuietEndSource(bool statesLength)
        : MemorySource(host::PcmFormat(44100, 2), ToPcm16(MakeTones(44100, 2, 6000))), statesLength_(statesLength) {}

    STDMETHODIMP GetLength(int64_t* frames) override {
        return statesLength_ ? MemorySource::GetLength(frames) : E_NOTIMPL;
    }
    // The duration has to be withheld as well, because a length could be worked out from it.
    STDMETHODIMP GetDuration(int64_t* time) override {
        return statesLength_ ? MemorySource::GetDuration(time) : E_NOTIMPL;
    }
    STDMETHODIMP ReadSamples(int64_t position, void* buffer, uint32_t frames, uint32_t* framesRead) override {
        if (position < 6000) return MemorySource::ReadSamples(position, buffer, frames, framesRead);
        *framesRead = 0;
        return S_OK;
    }

private:
    bool statesLength_;
};

// A source that says all is well and hands over nothing has ended only where it states no more: short of
// that, the file would be cut, so the save fails and the old file stays.
TEST_F(SavingFailures, ASourceThatHandsOverNothingBeforeItsEnd) {
    // The source still states 6000 frames, so an empty read past frame 3000 comes short of the
    // stated end.
    const auto stops = MakeComObject<ScriptedSource>([](int64_t position, uint32_t& frames) {
        if (position > 3000) frames = 0;
        return S_OK;
    });
    EXPECT_EQ(Write(stops.Get()), E_STREAM_READ);
    ExpectUntouched();

    for (const bool statesLength : {true, false}) {
        const CaseTrace traced(statesLength ? "states its length" : "states none");
        ASSERT_EQ(Write(MakeComObject<QuietEndSource>(statesLength).Get()), S_OK);
        // 6000 samples take 7 frames with the encoder's delay and the padding of its flush.
        EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-count_packets", "-show_entries", "stream=nb_read_packets", "-of",
                           "csv=p=0", path}),
                  "7\n");
    }
}

void* FaultingCalloc(size_t, size_t) {
    // The exception leaves through the encoder's own call to calloc. The return is reached only if
    // a handler resumes execution here.
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    return nullptr;
}

TEST_F(SavingFailures, AFaultInsideTheEncoder) {
    // LAME allocates when a block is larger than any before it.
    std::optional<ImportHook> hook;
    const auto source = MakeComObject<ScriptedSource>([&](int64_t position, uint32_t& frames) {
        // Small reads keep the encoder's first blocks small. From frame 4000 on the request goes
        // through at full size, and the hook is in place just before that larger block arrives.
        if (position < 4000)
            frames = 100;
        else if (!hook)
            hook.emplace(library.Module(), "calloc", FaultingCalloc);
        return S_OK;
    });
    EXPECT_EQ(Write(source.Get()), E_CODEC_FAILED);
    // The hook must be gone before the next save, which has to succeed to show that the fault did
    // no lasting harm.
    hook.reset();
    ExpectUntouched();
    EXPECT_EQ(Write(tone.Get()), S_FALSE);
}

TEST_F(SavingFailures, AnyOneShortWrite) {
    for (const int flags : {0x0, 0x10}) {
        Configure(9, {{kFlags, flags}});
        // The round before this one ended with a successful save, which replaced the old bytes.
        WriteBytes(path, old);
        // Each pass fails one write later than the last. If a save made five writes, passes 0 to 4
        // would fail and pass 5 would find nothing to break, which ends the loop.
        for (int write = 0;; ++write) {
            const CaseTrace traced(testing::Message() << "flags " << flags << ", write " << write);
            const FailingWrite failure(write, library.Module());
            const HRESULT status = Write(tone.Get());
            // This holds both ways: a short write may not go unreported, and a save without one
            // may not fail.
            ASSERT_EQ(FAILED(status), failure.Happened());
            if (!failure.Happened()) break;
            ExpectUntouched();
        }
        // The last save succeeded, so only the folder's listing can be checked here, not the old
        // contents.
        ExpectAlone();
    }
}

HANDLE WINAPI CreateNothing(const wchar_t* name, DWORD access, DWORD sharing, SECURITY_ATTRIBUTES* security,
                            DWORD disposition, DWORD flags, HANDLE model) {
    // Opening what exists still works, so only the creation of a new file is refused.
    if (disposition == OPEN_EXISTING) return CreateFileW(name, access, sharing, security, disposition, flags, model);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

TEST_F(SavingFailures, APlaceThatCannotBeWritten) {
    {
        // Permissions wouldn't stop an administrator who runs the tests.
        const ImportHook unwritableFolder(library.Module(), "CreateFileW", CreateNothing);
        EXPECT_EQ(Write(tone.Get()), E_FILE_OPEN);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Write(tone.Get()), E_FILE_OPEN);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const Path& other : {folder / "missing" / "saved.mp3", folder.Get(), Path()})
        EXPECT_EQ(saver.CreateWriter(other, tone.Get())->Write(nullptr), E_FILE_OPEN) << other;
    ExpectUntouched();
}

TEST_F(SavingFailures, AnOpenFileIsReplacedOnlyIfItsHolderAllows) {
    UniqueFile holder;
    // The file is free when the save begins and is taken at the first read, so the refusal can
    // only come later. The second save finds it held from the start.
    const auto opensLate = MakeComObject<ScriptedSource>([&](int64_t, uint32_t&) {
        if (!holder) holder = Hold(FILE_SHARE_READ);
        return S_OK;
    });
    EXPECT_EQ(Write(opensLate.Get()), E_FILE_OPEN);
    EXPECT_EQ(Write(tone.Get()), E_FILE_OPEN);
    ExpectUntouched();

    // The new handle is opened while the old one still stands, which works because both only read
    // and both share reading.
    holder = Hold(FILE_SHARE_READ | FILE_SHARE_DELETE);
    EXPECT_EQ(Write(tone.Get()), S_FALSE);
    holder.Reset();
    EXPECT_FALSE(WalkFrames(ReadBytes(path)).empty());
    ExpectAlone();
}

// The sidecar of markers is staged with the audio: both replace their old files, or neither does.
TEST_F(SavingFailures, AFileAndItsSidecarReplaceTheirOldOnesTogether) {
    saver.GetSite().SetOption(HOST_OPTION_MARKER_SIDECAR, 1);
    const auto markers = MakeComObject<host::DocumentMetadata>(host::Metadata{.markers = {{5'000'000, L"Intro"}}});
    const auto save = [&](IUnknown* source) { return saver.CreateWriter(path, source, markers.Get())->Write(nullptr); };
    const Path sidecar = folder / "saved.mp3.mwl";
    const Bytes oldSidecar = ToBytes("the old sidecar");
    WriteBytes(sidecar, oldSidecar);
    // ExpectAlone doesn't fit here, since two files belong in the folder.
    const auto expectBothOld = [&] {
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(ReadBytes(sidecar), oldSidecar);
        EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"saved.mp3", L"saved.mp3.mwl"}));
    };

    // The audio file itself could be replaced, but a sidecar that can't be must hold it back.
    SetFileAttributesW(sidecar.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(save(tone.Get()), E_FILE_OPEN);
    SetFileAttributesW(sidecar.c_str(), FILE_ATTRIBUTE_NORMAL);
    expectBothOld();

    // The audio can't take its place once the sidecar has, so the old sidecar comes back.
    UniqueFile holder;
    const auto opensLate = MakeComObject<ScriptedSource>([&](int64_t, uint32_t&) {
        if (!holder) holder = Hold(FILE_SHARE_READ);
        return S_OK;
    });
    EXPECT_EQ(save(opensLate.Get()), E_FILE_OPEN);
    // A handle still open would keep the last save from replacing the audio.
    holder.Reset();
    expectBothOld();

    EXPECT_EQ(save(tone.Get()), S_OK);
    EXPECT_FALSE(WalkFrames(ReadBytes(path)).empty());
    EXPECT_EQ(BigEndianAt(ReadBytes(sidecar), 0, 4), BigEndianAt(ToBytes("RIFF"), 0, 4));
}

TEST_F(SavingFailures, APathThatIsTooLongWritesNoOtherFile) {
    // The long name begins with the real path and goes on in spaces. Cut to MAX_PATH it would end
    // in spaces, which Windows drops, and so would name the old file.
    const Path longPath = path.native() + std::wstring(MAX_PATH, L' ') + L"x";
    const auto writer = saver.CreateWriter(path, tone.Get());
    EXPECT_EQ(writer->SetFileName(longPath.c_str()), E_BAD_FILE_NAME);
    // After the refused name, the writer must not fall back on the path it was created with.
    EXPECT_EQ(writer->Write(nullptr), E_FILE_OPEN);
    ExpectUntouched();
}

}  // namespace
