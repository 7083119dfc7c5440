// Decoding, random reads and opening through the plug-in, on 128 kbit/s stereo.
#include "bench/bench.h"
#include "bench/lame_alone.h"
#include "bench/music.h"
#include "host/opened_file.h"
#include "tests/support/process_use.h"

#include <mpg123.h>

#include <fstream>
#include <random>

namespace bench {
namespace {

using Path = std::filesystem::path;

constexpr int kRate = 44100;
constexpr int kLoopSeconds = 30;
constexpr int kRounds = 5;
constexpr uint32_t kLargeRead = 65536;
constexpr uint32_t kSmallRead = 4096;
// A small read and the pre-roll before it.
constexpr int64_t kSeekFrames = 15616;

// An "Info" frame, as encoders head a file of a constant bit rate, counting the frames and bytes after it.
std::string InfoFrame(int64_t frames, int64_t bytes) {
    constexpr size_t kFrameBytes = 417;  // At 128 kbit/s and 44100 Hz, unpadded.
    constexpr size_t kTag = 36;
    std::string frame(kFrameBytes, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\x64");
    frame.replace(kTag, 8, std::string("Info\0\0\0\x03", 8));
    for (int i = 0; i < 4; ++i) {
        frame[kTag + 8 + i] = static_cast<char>(frames >> (24 - 8 * i));
        frame[kTag + 12 + i] = static_cast<char>((bytes + kFrameBytes) >> (24 - 8 * i));
    }
    return frame;
}

// The frames of LAME's 128 kbit/s at 44100 Hz, which differ only in their padding.
int64_t CountFrames(const std::string& mp3) {
    int64_t frames = 0;
    for (size_t offset = 0; offset + 4 <= mp3.size(); ++frames) offset += 417 + ((mp3[offset + 2] >> 1) & 1);
    return frames;
}

// One piece of music over and over, which is quicker made than an hour of it; with a header frame, its
// length is known without a walk through its frames.
class LoopedFile {
public:
    LoopedFile(const std::string& loop, int minutes, bool headed = false)
        : path(std::filesystem::temp_directory_path() /
               ("kelmp3-bench-" + std::to_string(minutes) + (headed ? "-headed" : "") + ".mp3")) {
        std::ofstream file(path, std::ios::binary);
        const int loops = minutes * 60 / kLoopSeconds;
        if (headed) file << InfoFrame(CountFrames(loop) * loops, static_cast<int64_t>(loop.size()) * loops);
        for (int i = 0; i < loops; ++i) file << loop;
    }
    ~LoopedFile() { DeleteFileW(path.c_str()); }

    const Path path;
};

std::string EncodeLoop() {
    const LoopedFile scratch({}, 0);
    std::vector<int16_t> music = MakeMusic(kRate, kLoopSeconds);
    EncodeWithLameAlone(music, scratch.path);
    std::ifstream file(scratch.path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void DecodeWithMpg123Alone(const Path& path) {
    const UniqueResource<mpg123_handle*, mpg123_delete> decoder(mpg123_new(nullptr, nullptr));
    mpg123_open_feed(decoder.Get());
    std::ifstream file(path, std::ios::binary);
    std::vector<char> input(16384);
    std::vector<int16_t> output(2 * kLargeRead);
    while (file.read(input.data(), input.size()).gcount() > 0) {
        mpg123_feed(decoder.Get(), reinterpret_cast<unsigned char*>(input.data()), file.gcount());
        size_t bytes = 0;
        int result = MPG123_OK;
        while (result == MPG123_OK || result == MPG123_NEW_FORMAT)
            result = mpg123_read(decoder.Get(), output.data(), output.size() * sizeof(int16_t), &bytes);
    }
}

void DecodeStraight(const host::OpenedFile& file, int64_t frames) {
    std::vector<int16_t> output(2 * kLargeRead);
    for (int64_t position = 0; position < frames; position += kLargeRead) {
        const auto count = static_cast<uint32_t>(std::min<int64_t>(kLargeRead, frames - position));
        host::Check(file.Stream().ReadSamples(position, output.data(), count, nullptr), L"reading");
    }
}

void ReadAtRandom(const host::OpenedFile& file, int reads) {
    std::mt19937 random;
    std::vector<int16_t> output(2 * kSmallRead);
    const int64_t positions = file.Length() - kSmallRead;
    for (int i = 0; i < reads; ++i)
        host::Check(file.Stream().ReadSamples(random() % positions, output.data(), kSmallRead, nullptr), L"reading");
}

double DecodingRatio(const host::PluginLibrary& library, const Path& path) {
    const auto ours = [&] {
        const host::OpenedFile file(library, path);
        DecodeStraight(file, file.Length());
    };
    return TimeRatio(
        ours, [&] { DecodeWithMpg123Alone(path); }, kRounds);
}

// Each round opens the file anew, so the walks that fill the seek index are paid for.
double RandomReadRatio(const host::PluginLibrary& library, const Path& path) {
    constexpr int kReads = 200;
    return TimeRatio(
        [&] {
            ReadAtRandom({library, path}, kReads);
        },
        [&] {
            DecodeStraight({library, path}, kReads * kSeekFrames);
        },
        kRounds);
}

double OpeningRatio(const host::PluginLibrary& library, const Path& longer, const Path& shorter, uint32_t flags) {
    return TimeRatio([&] { host::OpenedFile(library, longer, flags); },
                     [&] { host::OpenedFile(library, shorter, flags); }, 100);
}

// Without a header frame the length is known only once every frame is counted, which the decoder has to
// find anyway.
double CountingRatio(const host::PluginLibrary& library, const Path& path) {
    return TimeRatio([&] { host::OpenedFile(library, path); }, [&] { DecodeWithMpg123Alone(path); }, 3);
}

// Four gigabytes of zeros, as a download written into a file of its full size leaves it before any of it
// came. The file system holds none of them.
class ZeroFile {
public:
    ZeroFile() : path(std::filesystem::temp_directory_path() / "kelmp3-bench-zeros.mp3") {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        SetFilePointerEx(file, LARGE_INTEGER{.QuadPart = int64_t{4} << 30}, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
    }
    ~ZeroFile() { DeleteFileW(path.c_str()); }

    const Path path;
};

// A host asks every plug-in about every file that it opens, so refusing any file is to take no longer
// than opening a short one does.
double SniffingRatio(const host::PluginLibrary& library, const Path& zeros, const Path& shorter) {
    const auto plugin = library.Create<IReaderPlugin>();
    const auto sniff = [&] {
        const HANDLE file =
            CreateFileW(zeros.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        uint8_t first[1024];
        DWORD size = 0;
        ReadFile(file, first, sizeof first, &size, nullptr);
        if (plugin->Sniff(file, first, static_cast<int32_t>(size)) == S_OK) throw std::runtime_error("zeros sniffed");
        CloseHandle(file);
    };
    return TimeRatio(
        sniff, [&] { host::OpenedFile(library, shorter); }, 20);
}

double MemoryHeld(const host::PluginLibrary& library, const Path& path) {
    const double before = test::HeapBytesInUse();
    const host::OpenedFile file(library, path);
    ReadAtRandom(file, 20);
    return test::HeapBytesInUse() - before;
}

void RunReading() {
    const host::PluginLibrary library;
    const std::string loop = EncodeLoop();
    const LoopedFile minute(loop, 1);
    const LoopedFile song(loop, 5);
    const LoopedFile hour(loop, 60);
    const LoopedFile headedMinute(loop, 1, true);
    const LoopedFile headedHour(loop, 60, true);

    const Path& decoded = (IsEmulated() ? minute : song).path;
    Report("decoding in reads of 65536 frames / mpg123 alone", DecodingRatio(library, decoded), 1.25);
    Report("reading 4096 frames at random / decoding 15616 straight", RandomReadRatio(library, song.path), 4);
    Report("opening an hour / a minute, with a header frame",
           OpeningRatio(library, headedHour.path, headedMinute.path, 0), 2);
    Report("opening an hour / a minute, with a header frame and a seek index",
           OpeningRatio(library, headedHour.path, headedMinute.path, MEDIA_OPEN_SEEK_INDEX), 2);
    Report("opening an hour without a header frame / mpg123 alone decoding it", CountingRatio(library, hour.path),
           0.05);
    const ZeroFile zeros;
    Report("sniffing 4 GB of zeros / opening a minute with a header frame",
           SniffingRatio(library, zeros.path, headedMinute.path), 1);
    Report("memory held for an hour / for a minute", MemoryHeld(library, hour.path) / MemoryHeld(library, minute.path),
           1.01);
}

const Benchmark g_reading("reading", RunReading);

}  // namespace
}  // namespace bench
