// A WAV file as a source for a save. The audio is read as it is asked for, so the file may be of any length.
#pragma once

#include "sdk/audio_stream.h"
#include "sdk/com_object.h"

#include <filesystem>

namespace host {

// Integer or floating-point PCM. Throws Failure for anything else.
ComPtr<IAudioStream> OpenWavFile(const std::filesystem::path& path);

}  // namespace host
