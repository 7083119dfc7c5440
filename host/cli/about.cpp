/*
 * Rejects leftover words, then registers the link control before calling the plug-in's ShowAbout,
 * whose failure is reported with the library's path.
 */
#include "host/cli/verbs.h"
#include "host/link_control.h"
#include "host/saver.h"

namespace host {

void RunAbout(Arguments& arguments) {
    arguments.TakeOperands(0);
    RegisterLinkControl();
    const PluginLibrary library;
    Check(Saver(library).Plugin().ShowAbout(nullptr), library.Path());
}

}  // namespace host
