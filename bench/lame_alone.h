// An MP3 file made without the plug-in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// From stereo at 44100 Hz, with the settings of the default preset and no tags.
void EncodeWithLameAlone(std::vector<int16_t>& music, const std::filesystem::path& path);

}  // namespace bench
