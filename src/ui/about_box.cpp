/*
 * Shows a modal property sheet whose pages are picked by flags from a fixed table. ShowAboutSheet
 * copies the caller's info into a context on its stack, and RunSheet creates the pages, each with
 * a pointer to that context. The context has to live until PropertySheetW returns, and it then
 * yields the result and the last page.
 */
#include "ui/about_box.h"

#include "foundation/format.h"
#include "foundation/resources.h"
#include "foundation/sysinfo.h"
#include "resources/about_ids.h"
#include "ui/about_pages.h"
#include "ui/dialog_template.h"

#include <algorithm>
#include <cstring>

// A dialog id, not a position, so it still finds its page when the next call selects other pages.
// It's used when the caller names no start page.
int g_lastAboutPage = 0;

namespace {

struct PageKind {
    AboutPageFlags flag;
    int dialogId;
    const DLGPROC& procedure;
};

// In the sheet's order. A start page is a position in this table, counted from 1.
constexpr PageKind kPageKinds[kAboutPageCount] = {
    {ABOUT_PAGE_GENERAL, IDD_ABOUT_GENERAL, GeneralAboutPageProc},
    {ABOUT_PAGE_COMPUTER, IDD_ABOUT_COMPUTER, ComputerAboutPageProc},
    {ABOUT_PAGE_PERFORMANCE, IDD_ABOUT_PERFORMANCE, PerformanceAboutPageProc},
    {ABOUT_PAGE_CODEC_NOTICE, IDD_ABOUT_CODECS, NoticeAboutPageProc},
    {ABOUT_PAGE_CD_DATABASE_NOTICE, IDD_ABOUT_CD_DATABASE, NoticeAboutPageProc},
    {ABOUT_PAGE_PORTABLE_DEVICE_NOTICE, IDD_ABOUT_PORTABLE_DEVICES, NoticeAboutPageProc},
    {ABOUT_PAGE_COPYRIGHTS, IDD_ABOUT_COPYRIGHTS, NoticeAboutPageProc},
    {ABOUT_PAGE_SKIN, IDD_ABOUT_SKIN, SkinAboutPageProc},
    {ABOUT_PAGE_COPYRIGHTS_AND_PATENTS, IDD_ABOUT_PATENTS, NoticeAboutPageProc},
    {ABOUT_PAGE_COMPONENTS, IDD_ABOUT_COMPONENTS, ComponentsAboutPageProc},
    {ABOUT_PAGE_MULTIMEDIA_DEVICES, IDD_ABOUT_DEVICES, DevicesAboutPageProc},
    {ABOUT_PAGE_COPYRIGHTS_TEXT, IDD_ABOUT_COPYRIGHTS_TEXT, TextFileAboutPageProc},
};

// Stores the table indices of the pages that the flags select, and returns their number.
int ListPages(uint32_t flags, int (&indices)[kAboutPageCount]) {
    // Without flags the list is {1, 2}, the computer and performance entries.
    if (flags == 0) flags = ABOUT_PAGE_COMPUTER | ABOUT_PAGE_PERFORMANCE;
    int count = 0;
    for (int index = 0; index < kAboutPageCount; ++index) {
        // An index is stored at most once, so the array can't overflow, and the pages follow the
        // table's order whatever the flags' values.
        if (flags & kPageKinds[index].flag) indices[count++] = index;
    }
    return count;
}

// `n` counts from 1 and the indices from 0: a start page of 2 looks for index 1.
bool ContainsPageIndex(const int* indices, int count, int n) { return std::count(indices, indices + count, n - 1) > 0; }

HPROPSHEETPAGE CreateAboutPage(const PageKind& kind, AboutPageContext& context) {
    const ByteSpan dialog = LoadDialogResource(g_supportResources, MAKEINTRESOURCEW(kind.dialogId));
    if (dialog.empty()) return nullptr;
    PROPSHEETPAGEW page = {};
    page.dwSize = PROPSHEETPAGEW_V2_SIZE;
    // Makes pResource a template in memory instead of a resource name.
    page.dwFlags = PSP_DLGINDIRECT;
    page.hInstance = g_supportModule;
    page.pResource = AsDialogTemplate(dialog);
    page.pfnDlgProc = kind.procedure;
    page.lParam = reinterpret_cast<LPARAM>(&context);
    return CreatePropertySheetPageW(&page);
}

void RunSheet(AboutPageContext& context, std::span<const int> indices, int startDialogId) {
    wchar_t title[1024];
    const wchar_t* const appName = context.info.appName;
    FormatText(title, g_supportResources->GetString(IDS_ABOUT_TITLE), appName ? appName : g_emptyString);

    HPROPSHEETPAGE pages[kAboutPageCount];
    PROPSHEETHEADERW sheet = {};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_NOAPPLYNOW;
    sheet.hwndParent = context.owner;
    sheet.hInstance = g_supportModule;
    sheet.pszCaption = title;
    sheet.phpage = pages;
    for (const int index : indices) {
        const PageKind& kind = kPageKinds[index];
        pages[sheet.nPages] = CreateAboutPage(kind, context);
        // The page count doesn't advance, so the next page takes this slot and `pages` has no
        // gaps. If the first of two pages fails, the second lands in slot 0, and dialogIds keeps
        // the same positions.
        if (!pages[sheet.nPages]) continue;
        // If no created page has this id, nStartPage stays 0 and the sheet opens on its first
        // page.
        if (kind.dialogId == startDialogId) sheet.nStartPage = sheet.nPages;
        context.dialogIds[sheet.nPages++] = kind.dialogId;
    }
    if (sheet.nPages > 0) PropertySheetW(&sheet);  // It destroys the pages.
}

}  // namespace

int ShowAboutSheet(HWND owner, const AboutBoxInfo* info, size_t size) {
    AboutPageContext context;
    context.owner = owner;
    // A caller's shorter struct fills only the first members, and of a longer one the unknown end
    // is ignored.
    if (info) std::memcpy(static_cast<void*>(&context.info), info, std::min(size, sizeof context.info));

    int indices[kAboutPageCount];
    const int count = ListPages(context.info.pages, indices);
    const int startPage = context.info.startPage;
    const bool startIsGiven = startPage == kStartOnComputerPage || startPage == kStartOnPerformancePage;
    // A named start page that the flags don't select shows no sheet at all. Any other startPage
    // value isn't an error and falls back to the last page.
    if (startIsGiven && !ContainsPageIndex(indices, count, startPage)) return 0;

    RunSheet(context, std::span(indices, count), startIsGiven ? kPageKinds[startPage - 1].dialogId : g_lastAboutPage);
    g_lastAboutPage = context.lastPage;
    return context.result;
}
