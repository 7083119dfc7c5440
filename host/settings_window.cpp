/*
 * Shows the plug-in's property pages as tabs of a modal dialog and reports how it ended. The
 * constructor of SettingsWindow binds the pages to the plug-in before there is a window; Run then
 * opens the dialog, whose messages DialogProc hands to that object. A page makes its window when
 * its tab is first selected and is hidden, not destroyed, when another is chosen. OK, Cancel and a
 * page that can't be shown all lead to End, which stores the outcome for Run to return.
 */
#include "host/settings_window.h"

#include "host/failure.h"
#include "host/page_site.h"

#include <commctrl.h>

#include <algorithm>
#include <list>

namespace host {
namespace {

constexpr wchar_t kSubject[] = L"the plug-in's settings pages";

// A dialog without controls: their places depend on the pages, so they are made in code.
struct alignas(DWORD) EmptyDialog {
    // The system reads the fields after the header as one run of words: no menu, default class, no
    // title, then the point size and face that DS_SETFONT calls for. Their order must stay and no
    // gap may come between them.
    DLGTEMPLATE header = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 0, 0, 0};
    WORD menuClassAndTitle[3] = {};
    WORD pointSize = 8;
    wchar_t face[13] = L"MS Shell Dlg";
};

// A page that is bound to the plug-in object while this lives.
class BoundPage {
public:
    BoundPage(ComPtr<IPropertyPage> page, IUnknown* plugin) : page_(std::move(page)) {
        PROPPAGEINFO info = {};
        Check(page_->GetPageInfo(&info), kSubject);
        // The caller of GetPageInfo owns these strings, so all three are wrapped, though only the
        // title is used.
        const TaskText titleText(info.pszTitle), docText(info.pszDocString), helpFile(info.pszHelpFile);
        title = titleText.Get();
        size = info.size;
        Check(page_->SetPageSite(MakeComObject<PageSite>().Get()), kSubject);
        Check(page_->SetObjects(1, &plugin), kSubject);
    }
    BoundPage(const BoundPage&) = delete;
    BoundPage& operator=(const BoundPage&) = delete;
    // Undoes the binding in reverse: first the page's window, then the object, then the site.
    ~BoundPage() {
        Deactivate();
        page_->SetObjects(0, nullptr);
        page_->SetPageSite(nullptr);
    }

    IPropertyPage* Get() const { return page_.Get(); }

    // The first time, the page makes its window; after that it only shows it again.
    HRESULT Show(HWND parent, const RECT& area) {
        if (active_) return page_->Show(SW_SHOW);
        const HRESULT activated = page_->Activate(parent, &area, TRUE);
        // After a failure this stays false, so the next Show tries Activate again and Deactivate
        // leaves the page alone.
        active_ = SUCCEEDED(activated);
        return activated;
    }
    HRESULT Hide() { return active_ ? page_->Show(SW_HIDE) : S_OK; }
    void Deactivate() {
        // Clears the flag as it reads it, so the calls from End and from the destructor deactivate
        // a page once.
        if (std::exchange(active_, false)) page_->Deactivate();
    }

    std::wstring title;
    SIZE size = {};

private:
    ComPtr<IPropertyPage> page_;
    bool active_ = false;
};

class SettingsWindow {
public:
    explicit SettingsWindow(IWriterPlugin& plugin) {
        ComPtr<IPropertyPage> page;
        // The number of pages so far is also the next index. The first index that the plug-in
        // refuses ends the list.
        while (SUCCEEDED(plugin.GetPropertyPage(pages_.size(), page.ReleaseAndGetAddressOf())))
            pages_.emplace_back(page, &plugin);
        if (pages_.empty()) throw Failure(kSubject, "there are none");
    }

    // S_FALSE when the user cancels.
    HRESULT Run() {
        InitCommonControls();
        const EmptyDialog dialog;
        // Returns after End has closed the dialog. If the dialog can't be made, outcome_ keeps its
        // initial E_FAIL.
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialog.header, nullptr, DialogProc,
                                reinterpret_cast<LPARAM>(this));
        return outcome_;
    }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        // Some messages, such as WM_SETFONT, come before this one; the stored pointer is still
        // null then, and they are left to the default handling. DWL_USER and a LONG hold a pointer
        // in 32-bit builds only.
        if (message == WM_INITDIALOG) SetWindowLongW(dialog, DWL_USER, lParam);
        auto* window = reinterpret_cast<SettingsWindow*>(GetWindowLongW(dialog, DWL_USER));
        if (!window) return FALSE;
        if (message == WM_INITDIALOG) {
            window->Build(dialog);
        } else if (message == WM_NOTIFY && wParam == kSettingsTabsId) {
            if (reinterpret_cast<const NMHDR*>(lParam)->code == TCN_SELCHANGE) window->ShowSelectedPage();
        } else if (message == WM_COMMAND && wParam == IDOK) {
            window->End(window->ApplyPages());
        } else if (message == WM_COMMAND && wParam == IDCANCEL) {
            // Escape and the close box arrive here too, as the dialog manager turns both into
            // IDCANCEL.
            window->End(S_FALSE);
        }
        // TRUE lets the system set the first focus; for other messages FALSE leaves the default
        // handling in place.
        return message == WM_INITDIALOG;
    }

    HWND AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id) {
        // Made without a size, since LayOut places it once the pages' sizes are known.
        const HWND control = CreateWindowW(windowClass, text, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | style, 0,
                                           0, 0, 0, dialog_, reinterpret_cast<HMENU>(id), nullptr, nullptr);
        SendMessageW(control, WM_SETFONT, SendMessageW(dialog_, WM_GETFONT, 0, 0), FALSE);
        return control;
    }

    void Build(HWND dialog) {
        dialog_ = dialog;
        SetWindowTextW(dialog, kSettingsWindowTitle);
        AddControl(WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON, IDOK);
        AddControl(WC_BUTTONW, L"Cancel", BS_PUSHBUTTON, IDCANCEL);
        tabs_ = AddControl(WC_TABCONTROLW, L"", WS_CLIPSIBLINGS, kSettingsTabsId);
        for (BoundPage& page : pages_) {
            TCITEMW item = {};
            item.mask = TCIF_TEXT;
            item.pszText = page.title.data();
            TabCtrl_InsertItem(tabs_, TabCtrl_GetItemCount(tabs_), &item);
            // The area grows to hold the largest width and the largest height: pages of 200x150
            // and 180x220 give 200x220.
            pageArea_.right = std::max(pageArea_.right, page.size.cx);
            pageArea_.bottom = std::max(pageArea_.bottom, page.size.cy);
        }
        LayOut();
        ShowSelectedPage();
    }

    void LayOut() {
        RECT units = {4, 4, 50, 14};  // The margins, and a button's size.
        // Turns dialog units into pixels by the dialog's font. Left and right scale horizontally,
        // top and bottom vertically, so widths and heights must sit in those fields.
        MapDialogRect(dialog_, &units);
        const auto [marginX, marginY, buttonWidth, buttonHeight] = units;

        // The tabs' height is known only once the control has a size.
        MoveWindow(tabs_, 0, 0, pageArea_.right, pageArea_.bottom, FALSE);
        RECT tabs = pageArea_;
        TabCtrl_AdjustRect(tabs_, TRUE, &tabs);
        // The page area has to move first, while tabs still has its old corner. If a 200x220 area
        // needs tabs from (-4, -24) to (204, 224) and the margins are 8, both move by (12, 32):
        // the area starts at (12, 32) and the tabs at (8, 8).
        OffsetRect(&pageArea_, marginX - tabs.left, marginY - tabs.top);
        OffsetRect(&tabs, marginX - tabs.left, marginY - tabs.top);
        MoveWindow(tabs_, tabs.left, tabs.top, tabs.right - tabs.left, tabs.bottom - tabs.top, FALSE);

        const int buttonTop = tabs.bottom + marginY, cancelLeft = tabs.right - buttonWidth;
        MoveWindow(GetDlgItem(dialog_, IDOK), cancelLeft - marginX - buttonWidth, buttonTop, buttonWidth, buttonHeight,
                   FALSE);
        MoveWindow(GetDlgItem(dialog_, IDCANCEL), cancelLeft, buttonTop, buttonWidth, buttonHeight, FALSE);
        CentreWithClientSize(tabs.right + marginX, buttonTop + buttonHeight + marginY);
    }

    void CentreWithClientSize(int clientWidth, int clientHeight) {
        RECT frame = {0, 0, clientWidth, clientHeight};
        // The frame's left and top may turn negative, so the window's size is taken from the
        // differences.
        AdjustWindowRectEx(&frame, GetWindowLongW(dialog_, GWL_STYLE), FALSE, GetWindowLongW(dialog_, GWL_EXSTYLE));
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        MoveWindow(dialog_, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                   width, height, FALSE);
    }

    // As a standard property frame does: every page in turn, each of them perhaps changed since any was applied.
    HRESULT ApplyPages() {
        for (BoundPage& page : pages_) {
            // The first failure stops the loop and becomes the dialog's outcome.
            const HRESULT applied = page.Get()->Apply();
            if (FAILED(applied)) return applied;
        }
        return S_OK;
    }

    // The page that is left stays as it is, only hidden, until OK or Cancel.
    void ShowSelectedPage() {
        // Tabs were inserted in the order of pages_, so the selected index counts along the list.
        // The loop at the end sends each control to the bottom in turn, which leaves the page on
        // top, then OK, Cancel and the tabs.
        HRESULT status = shown_ ? shown_->Hide() : S_OK;
        shown_ = &*std::next(pages_.begin(), TabCtrl_GetCurSel(tabs_));
        if (SUCCEEDED(status)) status = shown_->Show(dialog_, pageArea_);
        if (FAILED(status)) return End(status);
        // The page has to lie above the tabs, and come before the buttons in the tab order.
        for (const int id : {IDOK, IDCANCEL, kSettingsTabsId})
            SetWindowPos(GetDlgItem(dialog_, id), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void End(HRESULT outcome) {
        // The pages' windows are children of the dialog, so they go while it still exists.
        for (BoundPage& page : pages_) page.Deactivate();
        shown_ = nullptr;
        outcome_ = outcome;
        EndDialog(dialog_, 0);
    }

    // A list, because a BoundPage can't be copied or moved and shown_ points at an element.
    std::list<BoundPage> pages_;
    BoundPage* shown_ = nullptr;
    HWND dialog_ = nullptr;
    HWND tabs_ = nullptr;
    RECT pageArea_ = {};
    HRESULT outcome_ = E_FAIL;
};

}  // namespace

// S_FALSE is a success code, so a cancel gets through Check and gives false.
bool ShowSettingsWindow(IWriterPlugin& plugin) { return Check(SettingsWindow(plugin).Run(), kSubject) == S_OK; }

}  // namespace host
