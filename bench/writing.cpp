// A save through the plug-in against LAME alone.
#include "bench/bench.h"
#include "bench/lame_alone.h"
#include "bench/music.h"
#include "host/audio_source.h"
#include "host/progress.h"
#include "host/saver.h"
#include "tests/support/process_use.h"

namespace bench {
namespace {

constexpr int kRounds = 10;
constexpr int kRate = 44100;

std::vector<uint8_t> WidenTo24Bits(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (const int16_t sample : samples) bytes.insert(bytes.end(), {0, LOBYTE(sample), HIBYTE(sample)});
    return bytes;
}

// What the save holds at its end, over what it holds after a tenth of the way.
double MemoryGrowth(const host::Saver& saver, const std::filesystem::path& path, IAudioStream* source) {
    const double before = test::HeapBytesInUse();
    double early = 0;
    double late = 0;
    const auto progress = MakeComObject<host::Progress>([&](const std::wstring&, int percent) {
        if (percent >= 10 && early == 0) early = test::HeapBytesInUse() - before;
        if (percent == 100) late = test::HeapBytesInUse() - before;
        return true;
    });
    saver.Save(path, source, nullptr, progress.Get());
    return late / early;
}

void RunWriting() {
    // Either way a save takes most of a second, in which its fixed costs, such as flushing the file, get lost.
    const int seconds = IsEmulated() ? 6 : 90;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / L"kelmp3-bench-save.mp3";
    host::Saver saver{host::PluginLibrary()};
    std::vector<int16_t> music = MakeMusic(kRate, seconds);
    const auto plain = MakeComObject<host::MemorySource>(host::PcmFormat(kRate, 2), music);
    const auto studio =
        MakeComObject<host::MemorySource>(host::PcmFormat(48000, 2, 24), WidenTo24Bits(MakeMusic(48000, seconds)));
    const auto overLame = [&](IAudioStream* source) {
        return TimeRatio([&] { saver.Save(path, source); }, [&] { EncodeWithLameAlone(music, path); }, kRounds);
    };

    Report("saving 16-bit 44100 Hz / LAME alone", overLame(plain.Get()), 1.10);
    Report("saving 24-bit 48000 Hz / LAME alone", overLame(studio.Get()), 1.30);
    saver.SelectPreset(9);
    Report("memory at the end of a VBR save / after a tenth of it", MemoryGrowth(saver, path, studio.Get()), 1.01);
    std::filesystem::remove(path);
}

const Benchmark g_writing("writing", RunWriting);

}  // namespace
}  // namespace bench
