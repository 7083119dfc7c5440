/*
 * Shows the modal about box with texts from the resources and the build settings. The description
 * is composed first, from the module's path and the encoder's version, and one record then gathers
 * everything. That record borrows buffers on the stack of ShowAboutBox, which works because the
 * sheet closes before the function returns.
 */
#include "plugin/pages/plugin_about.h"

#include "build_settings.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/resources.h"
#include "plugin/codec/encoder.h"
#include "plugin/server/module.h"
#include "resources/page_ids.h"
#include "resources/plugin_ids.h"
#include "ui/about_box.h"
#include "ui/bitmaps.h"

namespace {

constexpr int kNameCapacity = 256;
constexpr int kTextCapacity = 512;

// 0 by 0 when the bitmap is missing.
SIZE GetBitmapSize(int id) {
    SIZE size;
    LoadPackedDib(g_resourceStrings, id, &size);
    return size;
}

// Where this copy of the plug-in lies, and what it encodes with.
void DescribeModule(std::span<wchar_t> text) {
    // Starts empty, so the text is well formed even if no path is written.
    wchar_t path[MAX_PATH] = {};
    GetModulePath(g_pluginModule, path, std::size(path));
    const int length = FormatText(text, L"%s\r\n", path);
    const EncoderVersion version = EncoderGetVersion();
    // Continues at the first text's terminator: a path of 20 characters plus CR and LF gives
    // length 22, so the encoder line starts at index 22.
    FormatText(text.subspan(length), g_resourceStrings->GetString(IDS_ABOUT_ENCODER), version.major, version.minor,
               version.patch);
}

}  // namespace

HRESULT ShowAboutBox(HWND parent) {
    wchar_t name[kNameCapacity], notice[kTextCapacity], description[kTextCapacity];
    g_resourceStrings->ReadString(IDS_ABOUT_NAME, name, std::size(name));
    g_resourceStrings->ReadString(IDS_ABOUT_NOTICE, notice, std::size(notice));
    DescribeModule(description);
    const wchar_t* address = g_resourceStrings->GetString(IDS_WEB_ADDRESS);
    const SIZE logoSize = GetBitmapSize(IDB_MP3_LOGO);

    const AboutBoxInfo info = {
        .appName = name,
        .versionText = L"Version " KELMP3_VERSION,
        .copyrightText = L"" KELMP3_COPYRIGHT,
        .userText = description,
        .commentsText = notice,
        .linkText = address,
        .linkTarget = address,
        .pages = ABOUT_PAGE_GENERAL,
        .logo = LoadPackedDib(g_resourceStrings, IDB_MP3_LOGO),
        .logoWidth = logoSize.cx,
        .logoHeight = logoSize.cy,
    };
    ShowAboutSheet(parent, &info, sizeof info);
    return S_OK;
}
