/*
 * Prints the format, length, bit rate and tags of one MP3 file. RunInfo opens the file once and
 * hands it to both printers. The audio comes first, so its lines are already out if reading the
 * tags throws.
 */
#include "host/cli/tag_options.h"
#include "host/cli/verbs.h"
#include "host/opened_file.h"

#include <cstdio>

namespace host {
namespace {

const char* VersionName(const Mp3FileInfo& info) {
    if (info.version == 1) return "1";
    // Outside version 1 the sample rate decides: 22050 Hz gives 2, and 11025 Hz gives 2.5.
    return info.sampleRate >= 16000 ? "2" : "2.5";
}

// A tag that the plug-in can't read is nothing wrong with the file.
void PrintTags(const OpenedFile& file) {
    ComPtr<IStream> texts;
    // Only the status matters here. Other failures than the two below go on to ReadMetadata.
    const HRESULT status = file.MetadataObject()->GetSummaryStream(texts.GetAddressOf());
    if (status == E_UNSUPPORTED_VERSION)
        std::puts("Tags:     not shown, since of ID3v2 only version 2.3 is understood");
    else if (status == E_FILE_CORRUPT)
        std::puts("Tags:     not shown, since the ID3v2 tag is damaged");
    else
        PrintTextsAndMarkers(file.ReadMetadata());
}

}  // namespace

void PrintAudio(const OpenedFile& file) {
    const Mp3FileInfo info = file.Info();
    std::printf("Format:   MPEG-%s Layer %d, %d Hz, %s\n", VersionName(info), info.layer, info.sampleRate,
                info.channels == 1 ? "mono" : "stereo");
    // Multiplying first keeps the fraction: 66150 samples at 44100 Hz give 1500, printed as
    // 0:01.500.
    const long long milliseconds = info.Length() * 1000 / info.sampleRate;
    std::printf("Length:   %lld:%02lld.%03lld (%lld samples)\n", milliseconds / 60000, milliseconds / 1000 % 60,
                milliseconds % 1000, info.Length());
    std::printf("Bit rate: %d kbit/s%s\n", info.bitrate / 1000, info.isVbr ? " (variable)" : "");
}

void RunInfo(Arguments& arguments) {
    const std::wstring path = arguments.TakeOperands(1)[0];
    const OpenedFile file(PluginLibrary(), path);
    PrintAudio(file);
    PrintTags(file);
}

}  // namespace host
