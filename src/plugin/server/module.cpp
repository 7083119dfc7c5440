#include "plugin/server/module.h"

HMODULE g_pluginModule = nullptr;

bool AttachModule(HMODULE module) {
    g_pluginModule = module;
    return true;
}

void DetachModule(HMODULE) { g_pluginModule = nullptr; }
