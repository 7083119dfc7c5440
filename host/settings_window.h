// A window with a tab for each of the plug-in's property pages, as an editor's save dialog has.
#pragma once

#include "sdk/writer_plugin.h"

namespace host {

inline constexpr wchar_t kSettingsWindowTitle[] = L"MP3 Settings";
inline constexpr int kSettingsTabsId = 100;

// Lets the user edit the plug-in's current template; every page is applied at OK. False when the user
// cancels, and then no page was applied. Throws Failure.
bool ShowSettingsWindow(IWriterPlugin& plugin);

}  // namespace host
