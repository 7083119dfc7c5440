/*
 * Runs one property page, for either the encoder settings or the ID3 fields; a row of kPageKinds
 * supplies the dialog and the functions that fill, read and commit it. SetObjects binds a plug-in
 * object and borrows a template copy, Activate opens the dialog and fills it from a newer copy,
 * and Deactivate reads the controls back into that copy. Apply merges this page's fields into yet
 * another copy and hands it to the plug-in. A borrowed copy must go back through the plug-in that
 * lent it, which fixes the order of release.
 */
#include "plugin/pages/settings_page.h"

#include "foundation/resources.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/writing/template_blob.h"
#include "resources/page_ids.h"
#include "resources/plugin_ids.h"
#include "ui/dialog_controls.h"
#include "ui/geometry.h"
#include "ui/help.h"

namespace {

constexpr SIZE kFallbackSize = {300, 150};
constexpr int kHelpPathCapacity = 2 * MAX_PATH;

// The receiver of a PROPPAGEINFO frees its strings with CoTaskMemFree, so they must come from this
// allocator. The capacity counts characters, terminator included.
TaskText AllocTaskText(int capacity) {
    return TaskText(static_cast<wchar_t*>(CoTaskMemAlloc(capacity * sizeof(wchar_t))));
}

struct TemplateGiver {
    IWriterPlugin* plugin;

    void operator()(EncodeTemplate* lent) const {
        if (lent) plugin->FreeTemplate(lent);
    }
};

void GetPageHelpPath(wchar_t* path) { GetHelpFilePath(kWinHelp, path, MAX_PATH); }

// The encoder page has sliders, and a host need not have registered their class.
void RegisterPageControls() {
    const INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
}

}  // namespace

// Each handler gets its own window procedure. WM_INITDIALOG only stores the page pointer and
// doesn't reach the handler; Refresh fills the controls later. Messages that arrive earlier find
// no pointer and get the default treatment.
template <Mp3SettingsPage::MessageHandler Handler>
INT_PTR CALLBACK Mp3SettingsPage::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongW(dialog, GWL_USERDATA, lParam);
        return TRUE;
    }
    // A dialog that is only being measured has no page.
    auto* page = reinterpret_cast<Mp3SettingsPage*>(GetWindowLongW(dialog, GWL_USERDATA));
    if (!page) return FALSE;
    // The host may destroy its window, and the dialog with it, without a word to the page.
    if (message == WM_DESTROY) page->dialog_.Detach();
    return (page->*Handler)(dialog, message, wParam, lParam);
}

const DLGPROC Mp3SettingsPage::EncodePageDialogProc = DialogProc<&Mp3SettingsPage::EncodePageProc>;
const DLGPROC Mp3SettingsPage::Id3PageDialogProc = DialogProc<&Mp3SettingsPage::Id3PageProc>;

// The constructor's index picks the row: 0 for the encoder page, 1 for the ID3 page. A row needs
// all three functions, since they are called without a null check.
struct Mp3SettingsPage::PageKind {
    int dialogId;
    UINT titleId;
    const DLGPROC& procedure;
    HRESULT (Mp3SettingsPage::*init)(HWND dialog);
    HRESULT (Mp3SettingsPage::*read)(HWND dialog);
    HRESULT (Mp3SettingsPage::*commit)(EncodeTemplate& current);
};

const Mp3SettingsPage::PageKind Mp3SettingsPage::kPageKinds[] = {
    {IDD_ENCODE_PAGE, IDS_ENCODE_PAGE_TITLE, EncodePageDialogProc, &Mp3SettingsPage::InitEncodePage,
     &Mp3SettingsPage::ReadEncodePage, &Mp3SettingsPage::CommitEncodeFields},
    {IDD_ID3_PAGE, IDS_ID3_PAGE_TITLE, Id3PageDialogProc, &Mp3SettingsPage::InitId3Page, &Mp3SettingsPage::ReadId3Page,
     &Mp3SettingsPage::CommitId3Fields},
};

Mp3SettingsPage::Mp3SettingsPage(IUnknown* owner, uint32_t index, Mp3SettingsPage** cacheSlot)
    : owner_(owner), cacheSlot_(cacheSlot), kind_(kPageKinds[index]) {
    RegisterPageControls();
}

// The dialog goes while the members that its messages may reach still exist. owner_ is released
// only after this body, so the slot inside it can still be written.
Mp3SettingsPage::~Mp3SettingsPage() {
    *cacheSlot_ = nullptr;
    dialog_.Reset();
    ReleaseObjects();
}

HRESULT Mp3SettingsPage::QueryInterface(REFIID iid, void** out) {
    return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_IPropertyPage, this}, {IID_IHostSettingsPage, this}});
}

HRESULT Mp3SettingsPage::SetPageSite(IPropertyPageSite* site) {
    // True for setting a second site and for clearing one that isn't there; to change sites, a
    // host passes null first.
    if ((site != nullptr) == (pageSite_.Get() != nullptr)) return E_UNEXPECTED;
    pageSite_ = site;
    return S_OK;
}

HRESULT Mp3SettingsPage::Activate(HWND parent, const RECT* rect, BOOL) {
    if (!rect) return E_POINTER;
    if (!bound_ || dialog_) return E_UNEXPECTED;
    dialog_.Reset(
        g_resourceStrings->OpenDialog(kind_.dialogId, parent, kind_.procedure, reinterpret_cast<LPARAM>(this)));
    if (!dialog_) return E_OUTOFMEMORY;
    // This lets the Tab key and the mnemonics of the host's window reach the page's controls.
    SetExStyle(dialog_.Get(), GetExStyle(dialog_.Get()) | WS_EX_CONTROLPARENT);
    // Must follow the assignment of dialog_, or InitActivePage would find nothing to fill. It
    // replaces the working copy, along with what an earlier Deactivate read into it.
    CallRefresh();
    Move(rect);
    return Show(SW_SHOWNORMAL);
}

HRESULT Mp3SettingsPage::Deactivate() {
    if (!dialog_) return E_UNEXPECTED;
    SetExStyle(dialog_.Get(), GetExStyle(dialog_.Get()) & ~WS_EX_CONTROLPARENT);
    // Reads the controls while they exist, so that an Apply after this still has the edits.
    ReadActivePage();
    dialog_.Reset();
    return S_OK;
}

HRESULT Mp3SettingsPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    const wchar_t* text = g_resourceStrings->GetString(kind_.titleId);
    TaskText title = AllocTaskText(StrLen(text) + 1);
    TaskText helpFile = AllocTaskText(kHelpPathCapacity);
    // Nothing is written to info until both allocations have succeeded; Detach then passes the
    // strings to the caller.
    if (!title || !helpFile) return E_OUTOFMEMORY;
    StrCopy(title.Get(), text);
    GetPageHelpPath(helpFile.Get());

    SIZE size = kFallbackSize;
    g_resourceStrings->MeasureDialog(kind_.dialogId, kind_.procedure, 0, &size);
    *info = {sizeof *info, title.Detach(), size, nullptr, helpFile.Detach(), 0};
    return S_OK;
}

HRESULT Mp3SettingsPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count > 1) return E_UNEXPECTED;
    if (count == 1 && (!objects || !objects[0])) return E_POINTER;
    bound_ = count == 1;
    return bound_ ? BindObject(objects[0]) : ReleaseObjects();
}

HRESULT Mp3SettingsPage::Show(UINT command) {
    if (!dialog_) return E_UNEXPECTED;
    if (command != SW_HIDE && command != SW_SHOWNORMAL && command != SW_SHOW) return E_INVALIDARG;
    ShowWindow(dialog_.Get(), command);
    InvalidateRect(dialog_.Get(), nullptr, TRUE);
    return S_OK;
}

HRESULT Mp3SettingsPage::Move(const RECT* rect) {
    if (!rect) return E_POINTER;
    if (!dialog_) return E_UNEXPECTED;
    MoveWindow(dialog_.Get(), rect->left, rect->top, RectWidth(*rect), RectHeight(*rect), TRUE);
    return S_OK;
}

HRESULT Mp3SettingsPage::Apply() {
    if (!bound_ || !pageSite_) return E_UNEXPECTED;
    if (!dirty_) return S_OK;
    const HRESULT committed = CommitActivePage();
    // A failed commit leaves the page dirty, so a second Apply tries again.
    if (SUCCEEDED(committed)) dirty_ = false;
    return committed;
}

HRESULT Mp3SettingsPage::SetHostValues(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    hostValues_ = {a, b, c, d, e};
    return S_OK;
}

HRESULT Mp3SettingsPage::Refresh() {
    if (!plugin_) return E_UNEXPECTED;
    FreeWorkingTemplate();
    const HRESULT copied = plugin_->GetTemplateCopy(&working_);
    if (FAILED(copied)) {
        FreeWorkingTemplate();
        return copied;
    }
    GetId3Record(working_);  // The copy's record pointer still leads into the original.
    // Cleared after the fill, so a mark set while the controls are being filled goes too.
    if (InitActivePage()) dirty_ = false;
    return copied;
}

HRESULT Mp3SettingsPage::BindObject(IUnknown* object) {
    ComPtr<IWriterPlugin> plugin = QueryFor<IWriterPlugin>(object);
    // The old template must go back through the old plugin_, so this precedes the assignment. On a
    // first bind it answers E_UNEXPECTED, which is no failure here.
    ReleaseObjects();
    plugin_ = std::move(plugin);
    if (!plugin_) return E_NOINTERFACE;
    ComPtr<IPluginSite> site;
    plugin_->GetSite(site.GetAddressOf());
    templateService_ = QueryFor<ITemplateService>(site.Get());
    return templateService_ ? Refresh() : E_NOINTERFACE;
}

HRESULT Mp3SettingsPage::ReleaseObjects() {
    if (!plugin_) return E_UNEXPECTED;
    FreeWorkingTemplate();
    plugin_.Reset();
    return S_OK;
}

void Mp3SettingsPage::FreeWorkingTemplate() {
    if (working_) plugin_->FreeTemplate(std::exchange(working_, nullptr));
}

bool Mp3SettingsPage::InitActivePage() {
    if (!working_ || !dialog_) return false;
    (this->*kind_.init)(dialog_.Get());
    return true;
}

// Without a dialog, the working template already holds what the dialog showed last.
HRESULT Mp3SettingsPage::ReadActivePage() { return dialog_ ? (this->*kind_.read)(dialog_.Get()) : S_OK; }

HRESULT Mp3SettingsPage::CommitActivePage() {
    if (!working_) return E_POINTER;
    RETURN_IF_FAILED(ReadActivePage());
    // The other page may have been applied since this one took its copy.
    EncodeTemplate* lent = nullptr;
    const HRESULT copied = plugin_->GetTemplateCopy(&lent);
    // Takes charge before the status is checked, so a template that came with a failure is given
    // back too. On success it is given back after SetTemplate returns.
    const std::unique_ptr<EncodeTemplate, TemplateGiver> current(lent, {plugin_.Get()});
    RETURN_IF_FAILED(copied);
    RETURN_IF_FAILED((this->*kind_.commit)(*current));
    return plugin_->SetTemplate(current.get());
}

HRESULT Mp3SettingsPage::CommitId3Fields(EncodeTemplate& current) {
    const Mp3TemplateBlob* own = GetTemplateBlob(working_);
    if (!own || !GetEncodeSettings(&current)) return E_UNEXPECTED;
    if (!GetTemplateBlob(&current)) RETURN_IF_FAILED(GrowBlob(current));
    Mp3TemplateBlob& blob = *GetTemplateBlob(&current);
    blob.id3 = own->id3;
    // Only the tag setting crosses over. If ENCODE_TAGS were 4, current flags of 3 and own flags
    // of 13 would give 7.
    blob.settings.flags = (blob.settings.flags & ~ENCODE_TAGS) | (own->settings.flags & ENCODE_TAGS);
    // Called for its effect, as in Refresh: the record pointer must lead into this template before
    // SetTemplate receives it.
    GetId3Record(&current);
    return S_OK;
}
