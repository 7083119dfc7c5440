/*
 * Finds the test language file in the program's folder, and sets up a copy of the plug-in with
 * that file under the plug-in's own base name.
 */
#include "tests/support/language_file.h"

#include "host/plugin_library.h"

namespace test {

Path LanguageFilePath() { return host::ProgramFolder() / L"test_language.dll"; }

Path InstallTranslatedPlugin(const Path& folder) {
    const Path plugin = folder / L"kelmp3.dll";
    WriteBytes(plugin, ReadBytes(host::ProgramFolder() / plugin.filename()));
    WriteBytes(folder / L"kelmp3.LNG", ReadBytes(LanguageFilePath()));
    return plugin;
}

}  // namespace test
