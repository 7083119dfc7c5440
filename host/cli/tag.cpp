#include "host/cli/interrupt.h"
#include "host/cli/tag_options.h"
#include "host/cli/verbs.h"
#include "host/opened_file.h"

#include <cstdio>

namespace host {

void RunTag(Arguments& arguments) {
    const TagOptions options(arguments);
    const std::wstring path = arguments.TakeOperands(1)[0];

    const PluginLibrary library;
    const Metadata present = OpenedFile(library, path).ReadMetadata();
    Saver saver(library);
    options.Configure(saver);
    // Ctrl-C must wait: a tag that grows moves the audio, and half of that would ruin the file.
    const Interrupt heldBack;
    saver.UpdateTags(path, options.ApplyTo(present).Get());
    options.WarnOfLostCharacters();
    std::printf("Updated %s\n", ToUtf8(path).c_str());
}

}  // namespace host
