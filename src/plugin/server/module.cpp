#include "plugin/server/module.h"

#include "foundation/resources.h"
#include "plugin/server/support_library.h"

HMODULE g_pluginModule = nullptr;

bool AttachModule(HMODULE module) {
    g_pluginModule = module;
    InitSupportLibrary(module);
    const bool hasTexts = SUCCEEDED(ResourceModule::Create(g_resourceStrings.Put(), module, 0, 0));
    return hasTexts;
}

void DetachModule(HMODULE module) {
    g_resourceStrings.Reset();
    TermSupportLibrary(module);
    g_pluginModule = nullptr;
}
