/*
 * Encodes interleaved stereo samples straight through LAME, block by block, and writes what comes
 * out to a file, as the yardstick for the plug-in's own saves.
 */
#include "bench/lame_alone.h"

#include "sdk/handles.h"

#include <lame.h>

#include <fstream>

namespace bench {

void EncodeWithLameAlone(std::vector<int16_t>& music, const std::filesystem::path& path) {
    constexpr int kRate = 44100;
    const UniqueResource<lame_t, lame_close> lame(lame_init());
    lame_set_in_samplerate(lame.Get(), kRate);
    lame_set_out_samplerate(lame.Get(), kRate);
    lame_set_mode(lame.Get(), JOINT_STEREO);
    lame_set_brate(lame.Get(), 128);
    lame_set_quality(lame.Get(), 7);
    lame_set_bWriteVbrTag(lame.Get(), 0);
    lame_init_params(lame.Get());

    // 4608 stereo frames. LAME's worst case for them is 1.25 * 4608 + 7200 = 12960 bytes, which
    // the output buffer holds.
    constexpr size_t kBlockValues = 2 * 4608;
    std::ofstream file(path, std::ios::binary);
    unsigned char output[16384];
    const auto write = [&](int bytes) { file.write(reinterpret_cast<char*>(output), bytes); };
    for (size_t at = 0; at < music.size(); at += kBlockValues) {
        const int frames = std::min(kBlockValues, music.size() - at) / 2;
        write(lame_encode_buffer_interleaved(lame.Get(), &music[at], frames, output, sizeof output));
    }
    // LAME holds back samples until a frame is full, so the end of the music comes out only here.
    write(lame_encode_flush(lame.Get(), output, sizeof output));
}

}  // namespace bench
