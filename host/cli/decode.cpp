/*
 * Decodes a file, or the stretch of it chosen by --start and --frames, into a WAV file, one block
 * at a time.
 */
#include "host/cli/verbs.h"
#include "host/opened_file.h"
#include "host/wav_writer.h"

#include <cstdio>

namespace host {
namespace {

constexpr int64_t kBlockFrames = 65536;

}  // namespace

void RunDecode(Arguments& arguments) {
    const int64_t start = arguments.TakeNumber(L"--start").value_or(0);
    // Without --frames the loop below ends at the first empty block.
    const int64_t wanted = arguments.TakeNumber(L"--frames").value_or(INT64_MAX);
    const std::vector<std::wstring> files = arguments.TakeInputAndOutput();

    const OpenedFile source(PluginLibrary(), files[0]);
    // A start exactly at the end passes. The check comes before the writer is made, so a bad start
    // leaves the output alone.
    if (start > source.Length())
        throw Failure(files[0], "--start lies beyond its " + std::to_string(source.Length()) + " samples");
    const WAVEFORMATEX format = source.Format();
    WavWriter output(files[1], format);
    int64_t done = 0;
    while (done < wanted) {
        const std::vector<int16_t> samples = source.Read(start + done, std::min(kBlockFrames, wanted - done));
        if (samples.empty()) break;
        output.Write(samples);
        // Samples count each channel: 131072 stereo values are 65536 frames.
        done += samples.size() / format.nChannels;
    }
    output.Finish();
    std::printf("Wrote %s (%lld samples)\n", ToUtf8(files[1]).c_str(), done);
}

}  // namespace host
