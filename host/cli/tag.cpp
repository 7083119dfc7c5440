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
    saver.UpdateTags(path, options.ApplyTo(present).Get());
    std::printf("Updated %s\n", ToUtf8(path).c_str());
}

}  // namespace host
