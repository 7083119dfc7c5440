// Writes 16-bit PCM as a WAV file, piece by piece.
#pragma once

#include "sdk/audio_stream.h"

#include <filesystem>
#include <fstream>
#include <span>

namespace host {

// Every operation throws Failure. A file that wasn't finished is deleted.
class WavWriter {
public:
    WavWriter(std::filesystem::path path, const WAVEFORMATEX& format);
    ~WavWriter();

    void Write(std::span<const int16_t> samples);
    void Finish();

private:
    void WriteHeader();

    std::filesystem::path path_;
    WAVEFORMATEX format_;
    std::ofstream file_;
    uint32_t dataBytes_ = 0;
    bool finished_ = false;
};

}  // namespace host
