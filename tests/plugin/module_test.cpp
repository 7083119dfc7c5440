/*
 * Detaches and reattaches the plug-in's module within the running test program, to show what the
 * global lookups answer in between and what attaching finds again. Both tests leave the module
 * attached for those that follow.
 */
#include "plugin/server/module.h"

#include <gtest/gtest.h>

#include "foundation/format.h"
#include "foundation/registry.h"
#include "foundation/resources.h"
#include "foundation/sysinfo.h"
#include "resources/plugin_ids.h"
#include "tests/support/files.h"
#include "tests/support/private_registry.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace {

TEST(Module, LookupsAreEmptyAfterDetachAndBackAfterAttach) {
    // Kept here because detaching clears the global, and attaching needs the handle.
    const HMODULE module = g_pluginModule;
    wchar_t text[64];
    DetachModule(module);
    EXPECT_EQ(g_pluginModule, nullptr);
    EXPECT_EQ(g_supportModule, nullptr);
    EXPECT_EQ(g_resourceStrings->GetString(IDS_MESSAGE_CAPTION), g_emptyString);
    EXPECT_FALSE(g_resourceStrings->SetLanguage(0));
    // With no strings to look in, the placeholder is left as it stands.
    FormatText(text, L"$(SMPTE.Label.Drop)");
    EXPECT_STREQ(text, L"$(SMPTE.Label.Drop)");

    ASSERT_TRUE(AttachModule(module));
    EXPECT_STREQ(GetMessageBoxService().defaultCaption, L"MP3 Plug-In");
    FormatText(text, L"$(SMPTE.Label.Drop)");
    EXPECT_STREQ(text, L"hr:mn:sc,fr");
}

TEST(Module, AttachFindsTheHelpFiles) {
    const HMODULE module = g_pluginModule;
    const auto reattach = [&] {
        DetachModule(module);
        AttachModule(module);
    };
    const test::TempFolder folder;
    test::WriteBytes(folder / L"plugin_tests.chm", {});
    {
        const test::PrivateRegistry registry;
        const UniqueRegKey shared =
            CreateRegistryKey(HKEY_LOCAL_MACHINE, L"Software\\Vantrel Media Software\\Shared Information", KEY_WRITE);
        WriteRegistryText(shared.Get(), L"HelpFolder", folder.Get().c_str());
        // Must run while the private registry is in place, since attaching is what looks up the
        // folder.
        reattach();
    }
    wchar_t path[MAX_PATH];
    GetHelpFilePath(kHtmlHelp, path, MAX_PATH);
    EXPECT_EQ(path, folder / L"plugin_tests.chm");

    // The private registry is gone now, so attaching again must also clear the path found before.
    reattach();
    GetHelpFilePath(kHtmlHelp, path, MAX_PATH);
    EXPECT_STREQ(path, L"");
}

}  // namespace
