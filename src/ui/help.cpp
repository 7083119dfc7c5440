#include "ui/help.h"

#include "foundation/file_system.h"
#include "foundation/strings.h"
#include "foundation/text_edit.h"
#include "ui/system_library.h"

#include <htmlhelp.h>

namespace {

constexpr wchar_t kPopupTexts[] = L"::/Popup.txt";

wchar_t g_helpFilePaths[2][MAX_PATH];
// Never freed: its windows may outlive any of our objects.
HMODULE g_htmlHelpLibrary = nullptr;

bool IsKnown(HelpKind kind) { return kind == kWinHelp || kind == kHtmlHelp; }

// Null when there is no file to show.
const wchar_t* ChooseFile(HelpKind kind, const wchar_t* given) {
    if (!IsKnown(kind)) return nullptr;
    const wchar_t* file = given ? given : g_helpFilePaths[kind];
    return *file ? file : nullptr;
}

int FindHelpId(const HelpIdPair* table, int controlId, int fallback) {
    for (const HelpIdPair* row = table; row && row->controlId != 0; ++row) {
        if (row->controlId == controlId) return row->helpId;
    }
    return fallback;
}

bool ShowHtmlPopup(HWND window, const wchar_t* file, int helpId) {
    wchar_t topic[MAX_PATH + std::size(kPopupTexts)];
    if (TextWriter(topic).Append(file).Append(kPopupTexts).WasCut()) return false;

    // -1 leaves a colour or a margin to HTML Help.
    HH_POPUP popup = {};
    popup.cbStruct = sizeof(popup);
    popup.idString = helpId;
    GetCursorPos(&popup.pt);
    popup.clrForeground = popup.clrBackground = static_cast<COLORREF>(-1);
    popup.rcMargins = {-1, -1, -1, -1};
    popup.pszFont = L"MS Shell Dlg, 8";

    const HWND shown = CallHtmlHelp(window, topic, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<ULONG_PTR>(&popup));
    SetFocus(window);
    return shown != nullptr;
}

}  // namespace

void SetHelpFilePath(HelpKind kind, const wchar_t* path) {
    if (IsKnown(kind)) StrCopyN(g_helpFilePaths[kind], path);
}

void GetHelpFilePath(HelpKind kind, wchar_t* out, int capacity) {
    if (IsKnown(kind) && capacity > 0) StrCopyN(out, g_helpFilePaths[kind], capacity);
}

bool ShowControlHelpPopup(HelpKind kind, HWND window, int helpId, int controlId, const HelpIdPair* table,
                          const wchar_t* file) {
    file = ChooseFile(kind, file);
    if (!file) return false;
    if (kind == kWinHelp && !table) return WinHelpW(window, file, HELP_QUIT, 0);

    // These stand for the dialog itself and for its labels.
    if (controlId == 0 || controlId == -1) return false;
    helpId = FindHelpId(table, controlId, helpId);
    if (helpId == 0) return false;
    return kind == kWinHelp ? WinHelpW(window, file, HELP_CONTEXTPOPUP, helpId) : ShowHtmlPopup(window, file, helpId);
}

bool OpenHelp(HelpKind kind, HWND window, ULONG_PTR data, UINT command, const wchar_t* file) {
    file = ChooseFile(kind, file);
    if (!file) return false;
    if (kind == kWinHelp) {
        // WinHelp would start only to complain of the missing file.
        if ((command == 0 || command == HELP_QUIT) && !FileExists(file)) return false;
        return WinHelpW(window, file, command, data);
    }
    const HWND shown = CallHtmlHelp(GetDesktopWindow(), file, command, data);
    if (shown) BringWindowToTop(shown);
    return shown != nullptr;
}

HWND CallHtmlHelp(HWND window, const wchar_t* file, UINT command, ULONG_PTR data) {
    UniqueModule library = g_htmlHelpLibrary ? UniqueModule(g_htmlHelpLibrary) : LoadSystemLibrary(L"HHCTRL.OCX");
    const auto htmlHelp = FindExport<decltype(&HtmlHelpW)>(library.Get(), "HtmlHelpW");
    g_htmlHelpLibrary = htmlHelp ? library.Detach() : nullptr;
    return htmlHelp ? htmlHelp(window, file, command, data) : nullptr;
}
