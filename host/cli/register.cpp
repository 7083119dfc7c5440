/*
 * Registers or unregisters the plug-in by calling the matching export of its library, then prints
 * the library's path.
 */
#include "host/cli/verbs.h"
#include "host/plugin_library.h"

#include <cstdio>

namespace host {
namespace {

void CallExport(Arguments& arguments, const char* exportName, const char* outcome) {
    arguments.TakeOperands(0);
    const PluginLibrary library;
    // Throws if the export returns a failure, so the line below appears only after a success.
    Check(library.Call(exportName), library.Path());
    std::printf("%s %s\n", outcome, ToUtf8(library.Path().native()).c_str());
}

}  // namespace

void RunRegister(Arguments& arguments) { CallExport(arguments, "DllRegisterServer", "Registered"); }

void RunUnregister(Arguments& arguments) { CallExport(arguments, "DllUnregisterServer", "Unregistered"); }

}  // namespace host
