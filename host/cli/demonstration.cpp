/*
 * Saves a generated tone as an MP3 file in the temporary folder, reads it back through the same
 * plug-in library, and prints how far the result is from the tone. The file is deleted at the end,
 * also when a step throws and the exception is caught further up.
 */
#include "host/audio_source.h"
#include "host/cli/verbs.h"
#include "host/opened_file.h"
#include "host/saver.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace host {
namespace {

constexpr int kRate = 44100;
constexpr int kPitch = 440;
constexpr int kLevel = 16000;
// A VBR file records the codec's delay, so it can be compared with its source sample by sample.
constexpr int kMediumVbrPreset = 9;

void RemoveFile(const std::filesystem::path* path) { DeleteFileW(path->c_str()); }

// One second of it.
std::vector<int16_t> MakeTone() {
    std::vector<int16_t> tone(kRate);
    // The pitch is a whole number, so the second holds 440 full cycles.
    for (int i = 0; i < kRate; ++i) tone[i] = kLevel * std::sin(2 * std::numbers::pi * kPitch * i / kRate);
    return tone;
}

void PrintComparison(const std::vector<int16_t>& tone, const std::vector<int16_t>& decoded) {
    double signal = 0;
    double noise = 0;
    // The decoded samples must not outnumber the tone's; the caller asks for no more than that.
    for (size_t i = 0; i < decoded.size(); ++i) {
        signal += std::pow(tone[i], 2);
        noise += std::pow(tone[i] - decoded[i], 2);
    }
    // A ratio of powers, hence the factor 10: noise with a thousandth of the signal's power lies
    // 30 dB below.
    std::printf("Read %zu samples back; what differs from the tone lies %.0f dB below it.\n", decoded.size(),
                10 * std::log10(signal / noise));
}

}  // namespace

void RunDemonstration() {
    // The process id keeps two runs at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (L"tone-" + std::to_wstring(GetCurrentProcessId()) + L".mp3");
    // Declared before the library, the saver and the opened file, so it is destroyed after them
    // and deletes the file once they have let go.
    const UniqueResource<const std::filesystem::path*, RemoveFile> remover(&path);
    const PluginLibrary library;
    const std::vector<int16_t> tone = MakeTone();

    Saver saver(library);
    saver.SelectPreset(kMediumVbrPreset);
    saver.Save(path, MakeComObject<MemorySource>(PcmFormat(kRate, 1), tone).Get());
    std::printf("Saved one second of a %d Hz tone as an MP3 file of %ju bytes.\n", kPitch, file_size(path));

    const OpenedFile file(library, path);
    PrintAudio(file);
    PrintComparison(tone, file.Read(0, tone.size()));
    std::puts("\n--help lists what else this program does.");
}

}  // namespace host
