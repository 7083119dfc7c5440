// A save through the plug-in against LAME alone.
#include "bench/bench.h"
#include "bench/music.h"
#include "host/audio_source.h"
#include "host/progress.h"
#include "host/saver.h"

#include <lame.h>

#include <fstream>

namespace bench {
namespace {

constexpr int kSeconds = 120;
constexpr int kRounds = 6;
constexpr int kRate = 44100;

// With the settings of the default preset.
void EncodeWithLameAlone(std::vector<int16_t>& music, const std::filesystem::path& path) {
    const UniqueResource<lame_t, lame_close> lame(lame_init());
    lame_set_in_samplerate(lame.Get(), kRate);
    lame_set_out_samplerate(lame.Get(), kRate);
    lame_set_mode(lame.Get(), STEREO);
    lame_set_brate(lame.Get(), 128);
    lame_set_quality(lame.Get(), 7);
    lame_set_bWriteVbrTag(lame.Get(), 0);
    lame_init_params(lame.Get());

    constexpr size_t kBlockValues = 2 * 4608;
    std::ofstream file(path, std::ios::binary);
    unsigned char output[16384];
    const auto write = [&](int bytes) { file.write(reinterpret_cast<char*>(output), bytes); };
    for (size_t at = 0; at < music.size(); at += kBlockValues) {
        const int frames = std::min(kBlockValues, music.size() - at) / 2;
        write(lame_encode_buffer_interleaved(lame.Get(), &music[at], frames, output, sizeof output));
    }
    write(lame_encode_flush(lame.Get(), output, sizeof output));
}

std::vector<uint8_t> WidenTo24Bits(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (const int16_t sample : samples) bytes.insert(bytes.end(), {0, LOBYTE(sample), HIBYTE(sample)});
    return bytes;
}

double HeapBytesInUse() {
    HANDLE heaps[32];
    const DWORD count = std::min<DWORD>(GetProcessHeaps(std::size(heaps), heaps), std::size(heaps));
    double bytes = 0;
    for (const HANDLE heap : std::span(heaps, count)) {
        for (PROCESS_HEAP_ENTRY entry = {}; HeapWalk(heap, &entry);) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        }
    }
    return bytes;
}

// What the save holds at its end, over what it holds after a tenth of the way.
double MemoryGrowth(const host::Saver& saver, const std::filesystem::path& path, IAudioStream* source) {
    const double before = HeapBytesInUse();
    double early = 0;
    double late = 0;
    const auto progress = MakeComObject<host::Progress>([&](const std::wstring&, int percent) {
        if (percent >= 10 && early == 0) early = HeapBytesInUse() - before;
        if (percent == 100) late = HeapBytesInUse() - before;
        return true;
    });
    saver.Save(path, source, nullptr, progress.Get());
    return late / early;
}

void RunWriting() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / L"kelmp3-bench-save.mp3";
    host::Saver saver{host::PluginLibrary()};
    std::vector<int16_t> music = MakeMusic(kRate, kSeconds);
    const auto plain = MakeComObject<host::MemorySource>(host::PcmFormat(kRate, 2), music);
    const auto studio =
        MakeComObject<host::MemorySource>(host::PcmFormat(48000, 2, 24), WidenTo24Bits(MakeMusic(48000, kSeconds)));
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
