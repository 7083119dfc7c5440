// The save side's plug-in object: it describes the format, manages the encoding templates and makes the
// writers. The host calls it one call at a time, and gives it a site before anything else.
#pragma once

#include "plugin/writing/template_blob.h"
#include "sdk/com_object.h"
#include "sdk/writer_plugin.h"

#include <atomic>
#include <memory>

class Mp3SettingsPage;
class Mp3WriterPlugin;

// Gives a template back to the host. The plug-in object must still be there.
struct TemplateReturner {
    Mp3WriterPlugin* plugin = nullptr;

    void operator()(EncodeTemplate* encodeTemplate) const;
};
using UniqueTemplate = std::unique_ptr<EncodeTemplate, TemplateReturner>;

// Whether a template's own ID3 texts are used, as any plug-in object of the process last read it.
extern std::atomic<int32_t> g_tagOption;

class Mp3WriterPlugin : public ComObject<IWriterPlugin, IPluginAux, ITemplateText, ITemplatePresets, IMetadataFields> {
public:
    HRESULT Init();

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP SetHostData(uint32_t value) override;
    STDMETHODIMP_(uint32_t) GetHostData() override { return hostData_; }
    STDMETHODIMP SetSite(IPluginSite* site) override;
    STDMETHODIMP GetSite(IPluginSite** out) override;
    STDMETHODIMP GetClassGuid(GUID* out) override;
    STDMETHODIMP GetClassVersion(uint32_t* version) override;
    STDMETHODIMP GetCapabilities(uint32_t* capabilities) override;
    STDMETHODIMP CallSiteWithReaderClass(uint32_t value) override;
    STDMETHODIMP GetDescription(wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity,
                                wchar_t* typeName, int32_t typeNameCapacity) override;
    STDMETHODIMP Reserved12(uint32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP CreateWriter(IFileWriter** out, const wchar_t* path, int32_t sourceCount,
                              IUnknown* const* sources) override;
    STDMETHODIMP GetTemplateCount(int32_t* count) override;
    STDMETHODIMP GetTemplateName(int32_t index, wchar_t* buffer, int32_t capacity) override;
    STDMETHODIMP GetTemplateDescription(int32_t index, wchar_t* buffer, int32_t capacity) override;
    STDMETHODIMP SelectTemplate(int32_t index) override;
    STDMETHODIMP GetTemplateFormatCode(int32_t index, uint32_t* formatCode) override;
    STDMETHODIMP CommitTemplate(void* target, BOOL clearDirty) override;
    STDMETHODIMP LoadTemplate(const EncodeTemplate* hostTemplate) override;
    STDMETHODIMP Reserved21(uint32_t, uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    STDMETHODIMP BuildTemplateForFormat(const EncodeTemplate* hostTemplate) override;
    STDMETHODIMP GetTemplateCopy(EncodeTemplate** out) override;
    STDMETHODIMP SetTemplate(const EncodeTemplate* encodeTemplate) override;
    STDMETHODIMP FreeTemplate(EncodeTemplate* encodeTemplate) override;
    STDMETHODIMP_(int32_t) ReadTagOption() override;
    STDMETHODIMP GetPropertyPage(uint32_t index, IPropertyPage** out) override;
    STDMETHODIMP Reserved29() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved30() override { return S_OK; }
    STDMETHODIMP ShowAbout(HWND parent) override;
    STDMETHODIMP Reserved32() override { return E_NOTIMPL; }
    STDMETHODIMP Reserved33() override { return E_NOTIMPL; }
    STDMETHODIMP CreateWriterWithTemplate(IFileWriter** out, const wchar_t* path, int32_t sourceCount,
                                          IUnknown* const* sources, const EncodeTemplate* encodeTemplate) override;

    STDMETHODIMP AuxQuery(uint32_t) override { return S_OK; }
    STDMETHODIMP AuxCheck() override { return S_FALSE; }

    STDMETHODIMP GetTemplateText(const EncodeTemplate* encodeTemplate, wchar_t* buffer, int32_t capacity,
                                 int32_t type) override;
    STDMETHODIMP GetTemplateValue(const EncodeTemplate* encodeTemplate, void* buffer, uint32_t size,
                                  int32_t type) override;

    STDMETHODIMP LoadPreset(EncodeTemplate* encodeTemplate, int32_t index) override;

    STDMETHODIMP ResetFields() override;
    STDMETHODIMP NextField(uint32_t* id, uint32_t* maxLength) override;
    STDMETHODIMP GetSupportedKinds(uint32_t* kinds, uint32_t* reserved) override;

    // These reach the host through the site. Without its template service they give E_UNEXPECTED or null.
    HRESULT NewTemplate(UniqueTemplate& out);
    HRESULT CopyTemplate(EncodeTemplate* destination, const EncodeTemplate* source);
    HRESULT HandOutCopy(const EncodeTemplate* source, EncodeTemplate** out);
    HRESULT ReleaseTemplate(EncodeTemplate* encodeTemplate);
    void* AllocSettings(uint32_t size, uint32_t flags = GMEM_ZEROINIT);
    // Gives the template's blob back, and attaches `blob` in its place.
    HRESULT ReplaceSettings(EncodeTemplate& encodeTemplate, void* blob, uint32_t size);

private:
    ComPtr<ITemplateService> TemplateService() const { return QueryFor<ITemplateService>(site_.Get()); }
    // Until the host has chosen a template, the default one stands in.
    const EncodeTemplate* ActiveTemplate() const { return (current_ ? current_ : default_).get(); }
    bool OffersStereoPresets() const;
    // The row of `g_mp3Presets` that a host's index names; not a row for an invalid index.
    int MapPresetIndex(int32_t index) const;
    HRESULT CloneTemplate(const EncodeTemplate* source, UniqueTemplate& out);
    HRESULT BuildDefaultTemplate();
    HRESULT AttachNewBlob(EncodeTemplate& encodeTemplate);
    HRESULT UpgradeOlderLayout(EncodeTemplate& encodeTemplate);
    template <class Fill>
    HRESULT FillCurrentTemplate(Fill fill);

    ComPtr<IPluginSite> site_;  // Outlives the templates, which are given back through it.
    uint32_t hostData_ = 0;
    GUID readerClass_ = {};
    UniqueTemplate current_;
    bool dirty_ = false;
    UniqueTemplate default_;
    int32_t tagOption_ = 1;
    size_t fieldCursor_ = 0;
    Mp3SettingsPage* pages_[2] = {};  // Those that the host still holds; each clears its own entry.
};
