// An editor stays open for days and reads on many threads.
#include "host/document_metadata.h"
#include "host/opened_file.h"
#include "tests/support/process_use.h"
#include "tests/support/reading.h"
#include "tests/support/saving.h"

#include <future>
#include <random>

namespace {

using namespace test;

// Through objects of its own, from the class factory on.
void OpenSeekReadAndSave(const host::PluginLibrary& library, const Path& source, const Path& copy, int round) {
    // The site belongs to this round alone, so the count of outstanding objects at the end can't
    // be blurred by another round.
    const auto site = MakeComObject<host::Site>();
    site->SetOption(HOST_OPTION_MARKER_SIDECAR, round % 2);
    {
        const host::OpenedFile file(library, source, round % 2 ? MEDIA_OPEN_SEEK_INDEX : 0, site);
        // The remainder stays below the length minus 100, so the excerpt never runs past the end;
        // round 3 starts at frame 291. The file has to be longer than 100 frames.
        const Pcm excerpt = file.Read(round * 97 % (file.Length() - 100), 100);
        ComPtr<IMediaMetadata> metadata;
        host::Check(file.File().GetMetadata(metadata.GetAddressOf()), source);
        ASSERT_EQ(host::ReadMetadata(*metadata.Get(), source).markers.size(), 1u);

        host::Saver saver(library, site);
        saver.SelectPreset(round % 4 == 0 ? 9 : 1);
        saver.Save(copy, MakeComObject<host::MemorySource>(file.Format(), excerpt).Get(), metadata.Get());
    }
    // The block has released the file, the metadata and the saver by now; checked inside it, the
    // count would still include what they hold.
    ASSERT_EQ(site->Outstanding(), 0);
}

using LongUse = SaveTest;

TEST_F(LongUse, AThousandRoundsLeaveMemoryAndHandlesAsTheyWere) {
    const host::Metadata metadata = {.texts = {{FourCC("INAM"), L"Title"}}, .markers = {{1000, L"Start"}}};
    saver.Save(path, ToneSource(44100, 1, 6000).Get(), MakeComObject<host::DocumentMetadata>(metadata).Get());
    const auto runRounds = [&](int count) {
        for (int round = 0; round < count; ++round)
            ASSERT_NO_FATAL_FAILURE(OpenSeekReadAndSave(library, path, folder / "copy.mp3", round));
    };

    // The first rounds fill the caches.
    runRounds(4);
    // The warm-up runs one full cycle of four rounds: rounds 0 and 2 without the index and the
    // sidecar option, 1 and 3 with both, and round 0 with preset 9. What any of these sets up once
    // is therefore in the baseline.
    const size_t bytes = HeapBytesInUse();
    const int handles = CountOpenHandles();
    runRounds(1000);
    // Both figures are taken before the first check or print, whose own allocations would
    // otherwise count.
    const size_t bytesAfter = HeapBytesInUse();
    const int handlesAfter = CountOpenHandles();
    EXPECT_EQ(bytesAfter, bytes);
    EXPECT_EQ(handlesAfter, handles);
    std::printf("heap bytes %zu -> %zu, handles %d -> %d\n", bytes, bytesAfter, handles, handlesAfter);
}

// The largest difference from `whole` over reads at random places.
int ReadAtRandom(const host::OpenedFile& file, const Pcm& whole, unsigned seed) {
    constexpr int kFrames = 700;
    const int channels = file.Format().nChannels;
    std::mt19937 random(seed);
    int worst = 0;
    for (int read = 0; read < 30; ++read) {
        const int position = random() % (file.Length() - kFrames);
        const Pcm part = file.Read(position, kFrames);
        // A short read returns a value above any tolerance, so the callers' single comparison
        // catches it as well.
        if (std::ssize(part) != kFrames * channels) return INT_MAX;
        // Positions count frames and `whole` holds interleaved samples: in stereo, frame 500
        // begins at sample 1000.
        worst = std::max(worst, MaxDifference(part, std::span(whole).subspan(position * channels)));
    }
    return worst;
}

TEST_F(LongUse, TwoThreadsOnOneStreamGetTheirOwnSamples) {
    WriteBytes(path, MakeMp3({}));
    const host::OpenedFile file(library, path);
    const Pcm whole = file.Read(0, file.Length());
    // The async policy forces a second thread; a deferred call would run only inside get(), after
    // the other reads.
    auto other = std::async(std::launch::async, [&] { return ReadAtRandom(file, whole, 1); });
    EXPECT_LE(ReadAtRandom(file, whole, 2), 1);
    EXPECT_LE(other.get(), 1);
}

TEST_F(LongUse, EightThreadsWithAFileEachAgreeWithFfmpeg) {
    constexpr int kRates[] = {48000, 44100, 32000, 22050};
    std::vector<std::pair<Path, Pcm>> files;
    for (int i = 0; i < 8; ++i) {
        const Path own = folder / (std::to_string(i) + ".mp3");
        // Dividing by two gives each rate to two files, one mono and one stereo: file 5 is 32000
        // Hz with two channels.
        WriteBytes(own, MakeMp3({.sampleRate = kRates[i / 2], .channels = 1 + i % 2, .seconds = 1}));
        files.emplace_back(own, Listen(own).samples);
    }
    std::vector<std::future<int>> threads;
    for (const auto& file : files) {
        threads.push_back(std::async(std::launch::async, [&] {
            // The temporary file is opened inside the thread, so opening runs in parallel too.
            return ReadAtRandom({library, file.first}, file.second, file.second.size());
        }));
    }
    for (std::future<int>& thread : threads) EXPECT_LE(thread.get(), 2);
}

}  // namespace
