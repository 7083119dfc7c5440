#include "host/cli/interrupt.h"
#include "host/cli/tag_options.h"
#include "host/cli/verbs.h"
#include "host/progress.h"
#include "host/saver.h"
#include "host/wav_reader.h"

#include <cstdio>

namespace host {
namespace {

// One line on the standard error, rewritten as the percentage grows. Ctrl-C cancels while it lives.
class ProgressLine {
public:
    ProgressLine() = default;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() {
        if (shown_ >= 0) std::fputc('\n', stderr);
    }

    IHostProgress* Get() const { return progress_.Get(); }

private:
    bool Show(const std::wstring& text, int percent) {
        if (std::exchange(shown_, percent) != percent) {
            // The standard error has no buffer, so the line is handed over in one piece.
            const std::string line = "\r" + ToUtf8(text) + " " + std::to_string(percent) + "%";
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        }
        return !interrupt_.Requested();
    }

    Interrupt interrupt_;
    int shown_ = -1;
    ComPtr<Progress> progress_ = MakeComObject<Progress>(std::bind_front(&ProgressLine::Show, this));
};

}  // namespace

void RunEncode(Arguments& arguments) {
    const int64_t preset = arguments.TakeNumber(L"--preset").value_or(0);
    const bool showsSettings = arguments.TakeFlag(L"--settings");
    const TagOptions tags(arguments);
    const std::vector<std::wstring> files = arguments.TakeInputAndOutput();

    Saver saver{PluginLibrary()};
    if (preset >= saver.PresetCount())
        throw UsageError("--preset takes 0 to " + std::to_string(saver.PresetCount() - 1));
    saver.SelectPreset(preset);
    tags.Configure(saver);
    // The plug-in writes an ID3v2 tag, even one of the page's own texts, only for a host that has metadata.
    const ComPtr<DocumentMetadata> metadata = showsSettings || tags.ChangesMetadata() ? tags.ApplyTo({}) : nullptr;
    const ComPtr<IAudioStream> source = OpenWavFile(files[0]);
    if (showsSettings && !saver.EditSettings(*source.Get())) throw Failure(files[1], E_CANCELLED);
    saver.Save(files[1], source.Get(), metadata.Get(), ProgressLine().Get());
    tags.WarnOfLostCharacters();
    const std::string settings = showsSettings ? "your settings" : ToUtf8(saver.PresetName(preset));
    std::printf("Wrote %s (%s)\n", ToUtf8(files[1]).c_str(), settings.c_str());
}

}  // namespace host
