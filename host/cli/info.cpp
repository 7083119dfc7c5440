#include "host/cli/verbs.h"
#include "host/opened_file.h"

#include <cstdio>

namespace host {
namespace {

const char* VersionName(const Mp3FileInfo& info) {
    if (info.version == 1) return "1";
    return info.sampleRate >= 16000 ? "2" : "2.5";
}

}  // namespace

void PrintAudio(const OpenedFile& file) {
    const Mp3FileInfo info = file.Info();
    std::printf("Format:   MPEG-%s Layer %d, %d Hz, %s\n", VersionName(info), info.layer, info.sampleRate,
                info.channels == 1 ? "mono" : "stereo");
    const long long milliseconds = info.Length() * 1000 / info.sampleRate;
    std::printf("Length:   %lld:%02lld.%03lld (%lld samples)\n", milliseconds / 60000, milliseconds / 1000 % 60,
                milliseconds % 1000, info.Length());
    std::printf("Bit rate: %d kbit/s%s\n", info.bitrate / 1000, info.isVbr ? " (variable)" : "");
}

void RunInfo(Arguments& arguments) {
    const std::wstring path = arguments.TakeOperands(1)[0];
    const OpenedFile file(PluginLibrary(), path);
    PrintAudio(file);
}

}  // namespace host
