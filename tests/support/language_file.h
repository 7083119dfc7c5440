// The German language file of tests/language.
#pragma once

#include "tests/support/files.h"

#include <windows.h>

namespace test {

inline constexpr LANGID kGerman = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);

Path LanguageFilePath();
// Copies the plug-in into the folder with the language file beside it, and returns the copy's path.
Path InstallTranslatedPlugin(const Path& folder);

}  // namespace test
