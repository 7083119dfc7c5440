/*
 * Runs the pages of a property sheet with one dialog procedure template, instantiated for each
 * kind of page with a function that fills its controls and, for one of them, a function that
 * paints. The sheet's shared context arrives as the page's lParam in WM_INITDIALOG and is kept in
 * the window's user data, where later messages find it. Initialising also places the sheet once,
 * loads the regional logo and leaves OK as the closing button. After that, notifications record
 * which page is in front and follow link clicks, and edits mark the context as changed.
 */
#include "ui/about_pages.h"

#include "foundation/bytes.h"
#include "foundation/registry.h"
#include "foundation/resources.h"
#include "resources/about_ids.h"
#include "sdk/host_services.h"
#include "ui/bitmaps.h"
#include "ui/dialog_controls.h"
#include "ui/geometry.h"
#include "ui/system_info_text.h"
#include "ui/web_link.h"
#include "ui/window_placement.h"
#include "ui/window_text.h"

#include <algorithm>

namespace {

// A value-initialised one, with id 0 and false, stands for having no logo.
struct RegionalLogo {
    int bitmapId;
    bool onGeneralPage;
};

// By shared locale.
constexpr RegionalLogo g_regionalLogos[] = {{IDB_MAKER_REGION_0, true}, {IDB_MAKER_REGION_1, true}};

// In the page's client pixels. PaintLogo adds it to the offset it is given, so a zero offset means
// the place at the top.
constexpr POINT kLogoOrigin = {8, 13};

// The bound check covers locales beyond the table: with two entries, locale 1 picks the second and
// locale 2 gives the empty logo.
RegionalLogo CurrentRegionalLogo() {
    const DWORD locale = ReadSharedLocale();
    return locale < std::size(g_regionalLogos) ? g_regionalLogos[locale] : RegionalLogo{};
}

// Null for the messages that come before WM_INITDIALOG.
AboutPageContext* ContextOf(HWND page) {
    return reinterpret_cast<AboutPageContext*>(GetWindowLongW(page, GWL_USERDATA));
}

// The pointer goes into the user data first, because ContextOf reads it back from there. The
// context must outlive the page, which keeps only this pointer.
AboutPageContext& InitAboutPage(HWND page, const PROPSHEETPAGEW& description) {
    SetWindowLongW(page, GWL_USERDATA, description.lParam);
    AboutPageContext& context = *ContextOf(page);
    // A sheet creates a page when it is first shown, so this runs again as the user visits others.
    // The flag is cleared on its first use, or each new page would move the sheet back from where
    // the user dragged it.
    if (std::exchange(context.centreOnce, false))
        PlaceWindow(GetParent(page), nullptr, nullptr, PW_OVERPARENT | PW_UPPERTHIRD);
    context.regionalLogo = LoadBitmapResource(GetRegionalLogoId(), &context.regionalLogoSize);
    return context;
}

// Called by each page as it initialises, but only the first call has work to do: hiding Cancel
// clears its WS_VISIBLE style, and the next page returns at the check. OK then takes the place
// where Cancel stood.
void HideAboutCancelButton(HWND page) {
    const HWND sheet = GetParent(page);
    const HWND cancel = GetDlgItem(sheet, IDCANCEL);
    // IsWindowVisible would say no while the sheet itself is still hidden.
    if (!(GetWindowStyle(cancel) & WS_VISIBLE)) return;
    ShowWindow(cancel, SW_HIDE);
    RECT place;
    GetDlgItemRect(sheet, cancel, IDCANCEL, place);
    MoveWindowTo(GetDlgItem(sheet, IDOK), place.left, place.top);
    // Takes the question mark out of the sheet's caption.
    SetExStyle(sheet, GetExStyle(sheet) & ~WS_EX_CONTEXTHELP);
}

void ClearAboutPageChanged(AboutPageContext& context) { context.changed = false; }

// The result becomes the dialog procedure's: true means that the notification was handled and its
// answer set, false leaves it to the default handling.
bool HandleNotification(HWND page, AboutPageContext& context, const NMHDR& notification) {
    switch (notification.code) {
    case PSN_RESET:
        ClearAboutPageChanged(context);
        return false;
    case PSN_KILLACTIVE:
        ClearAboutPageChanged(context);
        // FALSE lets the page lose the focus to another page or to OK. The sheet sees this answer
        // only because the function then returns true.
        SetDialogResult(page, FALSE);
        return true;
    case PSN_SETACTIVE:
        // The index is -1 when the sheet doesn't know the window, which must not reach the array.
        // Positions follow the pages that the sheet really has, so dialogIds turns position 1 into
        // the dialog id of the second page present.
        if (const int position = PropSheet_HwndToIndex(GetParent(page), page); position >= 0)
            context.lastPage = context.dialogIds[position];
        return false;
    case kLinkClickedCode:
        if (notification.idFrom == IDC_ABOUT_LINK) OpenWebLink(page, context.info.linkTarget);
        return false;
    default:
        return false;
    }
}

using PageStep = void (*)(HWND page, const AboutPageContext& context);

// Pages differ in how they fill their controls, and in what they paint.
template <PageStep Fill, PageStep Paint = nullptr>
INT_PTR CALLBACK AboutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        AboutPageContext& context = InitAboutPage(page, *reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
        // Setting the text of an edit control sends EN_CHANGE just as typing does. While the flag
        // is set, the WM_COMMAND branch below ignores it, so filling a page doesn't count as a
        // change by the user.
        context.initialising = true;
        Fill(page, context);
        HideAboutCancelButton(page);
        context.initialising = false;
        // FALSE keeps the dialog manager from moving the focus to the page's first control.
        return FALSE;
    }
    AboutPageContext* context = ContextOf(page);
    if (!context) return FALSE;
    if (message == WM_NOTIFY) return HandleNotification(page, *context, *reinterpret_cast<const NMHDR*>(lParam));
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && !context->initialising) {
        PropSheet_Changed(GetParent(page), page);
        context->changed = true;
    }
    // Compiled only for a page with a painter, so the null default is never called. FALSE is
    // returned after painting too, and default processing goes on.
    if constexpr (Paint != nullptr) {
        if (message == WM_PAINT) Paint(page, *context);
    }
    return FALSE;
}

// Where a page lacks one of the controls, SetDlgItemTextW fails without effect and the other texts
// are still set.
void SetTexts(HWND page, std::initializer_list<std::pair<int, const wchar_t*>> texts) {
    for (const auto& [id, text] : texts) SetDlgItemTextW(page, id, text ? text : g_emptyString);
}

void FillGeneralPage(HWND page, const AboutPageContext& context) {
    const AboutBoxInfo& info = context.info;
    ApplyCodePageDialogFont(page, nullptr);
    SetTexts(page, {{IDC_ABOUT_NAME, info.appName},
                    {IDC_ABOUT_VERSION, info.versionText},
                    {IDC_ABOUT_COPYRIGHT, info.copyrightText},
                    {IDC_ABOUT_USER_TEXT, info.userText},
                    {IDC_ABOUT_COMMENTS, info.commentsText},
                    {IDC_ABOUT_LINK, info.linkText}});
    SetDlgItemTextF(page, IDC_ABOUT_LEGAL, L"%s %s", g_supportResources->GetString(IDS_LEGAL_NOTICE_1),
                    g_supportResources->GetString(IDS_LEGAL_NOTICE_2));

    // The bottom control only marks the place of the caller's logo. A translated page may lack it.
    const HWND bottomSlot = GetDlgItem(page, IDC_ABOUT_BOTTOM_LOGO);
    // Hidden, the control keeps its rectangle, which PaintGeneralPage measures later.
    ShowWindow(bottomSlot, SW_HIDE);
    // The control at the top gives way when a logo is to use its place: the caller's when there is
    // no bottom slot, or a regional one that was loaded.
    if ((info.logo && !bottomSlot) || context.regionalLogo) ShowWindow(GetDlgItem(page, IDC_ABOUT_TOP_LOGO), SW_HIDE);
}

// Source and destination have the same size, so nothing is scaled; a size smaller than the bitmap
// shows only part of it.
void PaintLogo(HDC dc, const BITMAPINFOHEADER* logo, POINT offset, SIZE size) {
    StretchDIBits(dc, kLogoOrigin.x + offset.x, kLogoOrigin.y + offset.y, size.cx, size.cy, 0, 0, size.cx, size.cy,
                  DibBits(logo), reinterpret_cast<const BITMAPINFO*>(logo), DIB_RGB_COLORS, SRCCOPY);
}

// Centred on the slot, and standing on its bottom edge.
POINT LogoOffsetInSlot(HWND page, HWND slot, SIZE logo) {
    // The offset counts from kLogoOrigin. For a slot 204 wide and a logo 100 wide, x is (204 - 100
    // - 4) / 2 = 50, and PaintLogo draws at 58.
    const RECT client = ClientRectOf(slot);
    // Both tops are screen coordinates; their difference is the slot's distance from the top of
    // the page.
    const int slotTop = WindowRectOf(slot).top - WindowRectOf(page).top;
    return {(client.right - logo.cx - 4) / 2, slotTop + client.bottom - logo.cy};
}

// With a bottom slot, the caller's logo goes there and the regional one to the top. Without a
// slot, the caller's logo takes the top and the regional one is left out. With no logo from the
// caller, only the regional one is drawn.
void PaintGeneralPage(HWND page, const AboutPageContext& context) {
    const PaintDc dc(page);
    const AboutBoxInfo& info = context.info;
    const HWND bottomSlot = GetDlgItem(page, IDC_ABOUT_BOTTOM_LOGO);
    if (info.logo) {
        const SIZE size = {info.logoWidth, info.logoHeight};
        PaintLogo(dc.Get(), info.logo, bottomSlot ? LogoOffsetInSlot(page, bottomSlot, size) : POINT{}, size);
    }
    if (context.regionalLogo && IsRegionalLogoShown() && (bottomSlot || !info.logo))
        PaintLogo(dc.Get(), context.regionalLogo, {}, context.regionalLogoSize);
}

void FillComputerPage(HWND page, const AboutPageContext& context) {
    // The sign bit tells that the key is down at this moment, whatever messages are still queued.
    const bool shiftHeld = GetAsyncKeyState(VK_SHIFT) < 0;
    FormatSystemInfoText(GetDlgItem(page, IDC_ABOUT_SYSTEM_INFO), context.info.computerExtraText, shiftHeld);
}

// Needed because the template calls its Fill unconditionally.
void FillPerformancePage(HWND, const AboutPageContext&) {}

void FillNoticePage(HWND page, const AboutPageContext&) { ApplyCodePageDialogFont(page, nullptr); }

void FillSkinPage(HWND page, const AboutPageContext& context) {
    const AboutBoxInfo& info = context.info;
    SetTexts(page, {{IDC_ABOUT_SKIN_TITLE, info.skinTitle},
                    {IDC_ABOUT_SKIN_AUTHOR, info.skinAuthor},
                    {IDC_ABOUT_SKIN_COPYRIGHT, info.skinCopyright},
                    {IDC_ABOUT_SKIN_ABOUT, info.skinAbout}});
}

void FillComponentsPage(HWND page, const AboutPageContext& context) {
    const HWND edit = GetDlgItem(page, IDC_ABOUT_COMPONENTS);
    StartListing(edit);
    // Not through the formatter, which would cut a long list short.
    AppendEditText(edit, context.info.componentsText);
    AppendEditText(edit, L"\r\n");
    RewindListing(edit);
}

void FillDevicesPage(HWND page, const AboutPageContext& context) {
    const HWND edit = GetDlgItem(page, IDC_ABOUT_DEVICES);
    StartListing(edit);
    AppendEditText(edit, context.info.devicesText);
    RewindListing(edit);
}

void FillTextFilePage(HWND page, const AboutPageContext&) {
    // The bytes are taken as UTF-16 text. An odd last byte is dropped by the division: 7 bytes
    // make 3 characters.
    const ByteSpan bytes = g_supportResources->GetResourceBytes(IDR_COPYRIGHTS_TEXT, L"TEXTFILE");
    const size_t length = bytes.size() / sizeof(wchar_t);
    GlobalArray<wchar_t> text;
    // The extra character is room for a terminator, which a resource need not contain. An empty
    // resource or a failed allocation leaves the control as the dialog template made it.
    if (length == 0 || !text.Resize(length + 1)) return;
    std::memcpy(text.data(), bytes.data(), length * sizeof(wchar_t));
    SetDlgItemTextW(page, IDC_ABOUT_COPYRIGHTS_TEXT, text.data());
}

}  // namespace

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be local to its source file.
const DLGPROC GeneralAboutPageProc = AboutPageProc<FillGeneralPage, PaintGeneralPage>;
const DLGPROC ComputerAboutPageProc = AboutPageProc<FillComputerPage>;
const DLGPROC PerformanceAboutPageProc = AboutPageProc<FillPerformancePage>;
const DLGPROC NoticeAboutPageProc = AboutPageProc<FillNoticePage>;
const DLGPROC SkinAboutPageProc = AboutPageProc<FillSkinPage>;
const DLGPROC ComponentsAboutPageProc = AboutPageProc<FillComponentsPage>;
const DLGPROC DevicesAboutPageProc = AboutPageProc<FillDevicesPage>;
const DLGPROC TextFileAboutPageProc = AboutPageProc<FillTextFilePage>;

// Reads the shared locale anew, as IsRegionalLogoShown does, so neither depends on an earlier
// call.
int GetRegionalLogoId() { return CurrentRegionalLogo().bitmapId; }

bool IsRegionalLogoShown() { return CurrentRegionalLogo().onGeneralPage; }
