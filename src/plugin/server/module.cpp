/*
 * Sets up the DLL's shared services on load and takes them down on unload. The texts must exist
 * before the message box service, whose caption is one of them.
 */
#include "plugin/server/module.h"

#include "foundation/resources.h"
#include "plugin/server/support_library.h"
#include "resources/plugin_ids.h"
#include "ui/help.h"
#include "ui/message_box.h"

HMODULE g_pluginModule = nullptr;

// The result tells only whether the texts loaded; the other steps don't affect it.
bool AttachModule(HMODULE module) {
    g_pluginModule = module;
    InitSupportLibrary(module);
    const bool hasTexts = SUCCEEDED(ResourceModule::Create(g_resourceStrings.Put(), module, 0, 0));
    InitMessageBoxService(module, nullptr, g_resourceStrings->GetString(IDS_MESSAGE_CAPTION));
    for (const HelpKind kind : {kWinHelp, kHtmlHelp}) {
        wchar_t path[MAX_PATH];
        LocateHelpFile(kind, module, path, MAX_PATH, true);
        SetHelpFilePath(kind, path);
    }
    return hasTexts;
}

void DetachModule(HMODULE module) {
    g_resourceStrings.Reset();
    TermSupportLibrary(module);
    g_pluginModule = nullptr;
}
