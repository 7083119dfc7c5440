// The property page that a host embeds in its save dialog, for the encoder's settings or for the ID3 fields.
// It edits its own copy of the plug-in object's current template. A host applies every page at OK, each
// copy taken before any was applied, so Apply hands over only the page's own fields.
#pragma once

#include "sdk/com_object.h"
#include "sdk/gdi_handles.h"
#include "sdk/writer_plugin.h"

#include <array>

class Mp3SettingsPage : public ComObject<IHostSettingsPage> {
public:
    // `cacheSlot` lies in `owner` and is cleared when the page goes.
    Mp3SettingsPage(IUnknown* owner, uint32_t index, Mp3SettingsPage** cacheSlot);
    ~Mp3SettingsPage() override;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, const RECT* rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(const RECT* rect) override;
    STDMETHODIMP IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(const wchar_t*) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

    STDMETHODIMP SetHostValues(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) override;
    STDMETHODIMP Refresh() override;

private:
    struct PageKind;
    static const PageKind kPageKinds[];

    using MessageHandler = BOOL (Mp3SettingsPage::*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    template <MessageHandler Handler>
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static const DLGPROC EncodePageDialogProc;
    static const DLGPROC Id3PageDialogProc;

    HRESULT CallRefresh() { return Refresh(); }
    HRESULT BindObject(IUnknown* object);
    HRESULT ReleaseObjects();
    void FreeWorkingTemplate();
    bool InitActivePage();
    HRESULT ReadActivePage();
    HRESULT CommitActivePage();
    // Each of these puts the page's own fields of the working template into `current`.
    HRESULT CommitEncodeFields(EncodeTemplate& current);
    HRESULT CommitId3Fields(EncodeTemplate& current);

    // In encode_page.cpp.
    HRESULT InitEncodePage(HWND dialog);
    HRESULT ReadEncodePage(HWND dialog);
    BOOL EncodePageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnEncodeCommand(HWND dialog, int id, int notification);
    void OnSliderMoved(HWND dialog, HWND slider);

    // In id3_page.cpp.
    HRESULT InitId3Page(HWND dialog);
    HRESULT ReadId3Page(HWND dialog);
    BOOL Id3PageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnId3Command(HWND dialog, int id, int notification);
    HRESULT GrowBlob(EncodeTemplate& target);

    ComPtr<IUnknown> owner_;  // Keeps the cache slot alive.
    Mp3SettingsPage** cacheSlot_;
    const PageKind& kind_;
    ComPtr<IPropertyPageSite> pageSite_;
    UniqueWindow dialog_;
    bool bound_ = false;
    bool dirty_ = false;
    ComPtr<IWriterPlugin> plugin_;
    ComPtr<ITemplateService> templateService_;
    EncodeTemplate* working_ = nullptr;  // Lent by `plugin_`.
    std::array<int32_t, 5> hostValues_ = {0, 0, 200000, 64, 0};
};
