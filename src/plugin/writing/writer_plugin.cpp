/*
 * Answers the host's general calls on the plug-in object: interface lookup, site, class data,
 * property pages, the making of writers and the list of stored fields. SetSite comes first, since
 * it keeps the pointer through which templates are made and options are read, and builds the
 * default template. CreateWriter and CreateWriterWithTemplate share one path, which gives the new
 * writer its own copy of a template. Field listing is a cursor that ResetFields rewinds and
 * NextField moves on.
 */
#include "plugin/writing/writer_plugin.h"

#include "foundation/resources.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/pages/plugin_about.h"
#include "plugin/pages/settings_page.h"
#include "plugin/server/class_info.h"
#include "plugin/server/host_language.h"
#include "plugin/writing/writer.h"
#include "resources/plugin_ids.h"
#include "sdk/metadata_records.h"

// Starts at the same value that ReadTagOption falls back to, so a reader that comes before the
// first call sees the default.
std::atomic<int32_t> g_tagOption = 1;

namespace {

// NextField reports these in this order, one per call, each with the same length limit.
constexpr uint32_t kStoredFields[] = {FourCC("INAM"), FourCC("IART"), FourCC("IENG"), FourCC("ICOP"), FourCC("ISRC"),
                                      FourCC("ICRD"), FourCC("IGNR"), FourCC("TRCK"), FourCC("ICMT")};
constexpr uint32_t kStoredFieldLength = 1024;
// Some of the bits are kinds that only hosts have names for.
constexpr uint32_t kStoredKinds = 0x1F805;

}  // namespace

HRESULT Mp3WriterPlugin::Init() {
    readerClass_ = g_writerClassInfo.partnerGuid;
    return S_OK;
}

HRESULT Mp3WriterPlugin::QueryInterface(REFIID iid, void** out) {
    // One fixed base answers for IUnknown, so that queries for it give the same pointer, as COM
    // identity requires.
    IWriterPlugin* primary = this;
    IMetadataFields* fields = this;
    return FindInterface(iid, out,
                         {{IID_IUnknown, primary},
                          {IID_IWriterPlugin, primary},
                          {IID_IWriterPlugin2, primary},
                          {IID_IWriterPlugin3, primary},
                          {IID_IWriterPlugin4, primary},
                          {IID_IPluginAux, static_cast<IPluginAux*>(this)},
                          {IID_ITemplateText, static_cast<ITemplateText*>(this)},
                          {IID_ITemplatePresets, static_cast<ITemplatePresets*>(this)},
                          {IID_IMetadataFields, fields},
                          {IID_IMetadataFields2, fields}});
}

HRESULT Mp3WriterPlugin::SetHostData(uint32_t value) {
    hostData_ = value;
    return S_OK;
}

HRESULT Mp3WriterPlugin::SetSite(IPluginSite* site) {
    // Stored before anything else, because BuildDefaultTemplate gets the template service through
    // site_. A null site only clears the pointer.
    site_ = site;
    if (!site) return S_OK;
    AdoptHostLanguage(site);
    // A default template that is already there survives a change of site.
    return default_ ? S_OK : BuildDefaultTemplate();
}

HRESULT Mp3WriterPlugin::GetSite(IPluginSite** out) {
    // Without a site the caller's pointer is set to null and the answer is E_NOINTERFACE;
    // otherwise the caller gets a reference of its own to release.
    RETURN_IF_FAILED(StoreResult(out, site_.Get()));
    if (!site_) return E_NOINTERFACE;
    site_->AddRef();
    return S_OK;
}

HRESULT Mp3WriterPlugin::GetClassGuid(GUID* out) { return StoreResult(out, g_writerClassInfo.classGuid); }

HRESULT Mp3WriterPlugin::GetClassVersion(uint32_t* version) { return StoreResult(version, kPluginClassVersion); }

HRESULT Mp3WriterPlugin::GetCapabilities(uint32_t* capabilities) {
    return StoreResult(capabilities, g_writerClassInfo.capabilities);
}

HRESULT Mp3WriterPlugin::CallSiteWithReaderClass(uint32_t value) {
    return site_ ? site_->CallWithReaderClass(value, readerClass_) : E_FAIL;
}

HRESULT Mp3WriterPlugin::GetDescription(wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity,
                                        wchar_t* typeName, int32_t typeNameCapacity) {
    // Each text is optional: a null buffer skips that one alone.
    if (name) StrCopyN(name, g_resourceStrings->GetString(IDS_SAVE_NAME), nameCapacity);
    if (filter) StrCopyN(filter, g_resourceStrings->GetString(IDS_SAVE_FILTER), filterCapacity);
    if (typeName) StrCopyN(typeName, g_resourceStrings->GetString(IDS_TYPE_NAME), typeNameCapacity);
    return S_OK;
}

int32_t Mp3WriterPlugin::ReadTagOption() {
    // When the site offers no options, both variables keep what they last held. A host that lacks
    // this option counts as 1, so the method then returns 2.
    if (const auto options = QueryFor<IHostOptions>(site_.Get()))
        g_tagOption = tagOption_ = options->GetOptionInt(HOST_OPTION_KEEP_TEMPLATE_TAGS, 1);
    return tagOption_ ? 2 : 1;
}

HRESULT Mp3WriterPlugin::GetPropertyPage(uint32_t index, IPropertyPage** out) {
    RETURN_IF_FAILED(StoreResult(out, nullptr));
    if (index >= std::size(pages_)) return E_NOINTERFACE;
    // The entry is a bare pointer, so this takes a reference for the caller, and asking again for
    // a page that is still open gives the same object.
    ComPtr<Mp3SettingsPage> page = pages_[index];
    // The page gets the address of its entry so that it can clear it when it goes away; a stale
    // entry would be handed out here.
    if (!page) page = MakeComObject<Mp3SettingsPage>(static_cast<IWriterPlugin*>(this), index, &pages_[index]);
    if (!page) return E_OUTOFMEMORY;
    *out = pages_[index] = page.Detach();
    return S_OK;
}

HRESULT Mp3WriterPlugin::ShowAbout(HWND parent) { return ShowAboutBox(parent); }

HRESULT Mp3WriterPlugin::CreateWriter(IFileWriter** out, const wchar_t* path, int32_t sourceCount,
                                      IUnknown* const* sources) {
    return CreateWriterWithTemplate(out, path, sourceCount, sources, nullptr);
}

HRESULT Mp3WriterPlugin::CreateWriterWithTemplate(IFileWriter** out, const wchar_t* path, int32_t sourceCount,
                                                  IUnknown* const* sources, const EncodeTemplate* encodeTemplate) {
    RETURN_IF_FAILED(StoreResult(out, nullptr));
    if (sourceCount > 0 && !sources) return E_POINTER;
    // The writer gets a copy, so later changes to the current template don't reach a save that has
    // begun.
    UniqueTemplate copy;
    RETURN_IF_FAILED(NewTemplate(copy));
    // Refreshes the process-wide tag option before the writer is made.
    ReadTagOption();
    // Without a template from the caller, the current one is used, or the default one while none
    // is chosen.
    if (!encodeTemplate) encodeTemplate = ActiveTemplate();
    if (!encodeTemplate) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(CopyTemplate(copy.get(), encodeTemplate));

    ComPtr<Mp3Writer> writer = MakeComObject<Mp3Writer>(this, std::move(copy));
    if (!writer) return E_OUTOFMEMORY;
    if (path) RETURN_IF_FAILED(writer->SetFileName(path));
    // A source that is refused ends the call: the writer is released on return, and the caller's
    // pointer is still null.
    for (int32_t i = 0; i < sourceCount; ++i) RETURN_IF_FAILED(writer->AddSource(sources[i]));
    *out = writer.Detach();
    return S_OK;
}

HRESULT Mp3WriterPlugin::ResetFields() {
    fieldCursor_ = 0;
    return S_OK;
}

HRESULT Mp3WriterPlugin::NextField(uint32_t* id, uint32_t* maxLength) {
    // Nine calls succeed, then S_FALSE comes back until ResetFields. The cursor moves on even when
    // both pointers are null.
    if (fieldCursor_ >= std::size(kStoredFields)) return S_FALSE;
    if (id) *id = kStoredFields[fieldCursor_];
    if (maxLength) *maxLength = kStoredFieldLength;
    ++fieldCursor_;
    return S_OK;
}

HRESULT Mp3WriterPlugin::GetSupportedKinds(uint32_t* kinds, uint32_t* reserved) {
    if (kinds) *kinds = kStoredKinds;
    if (reserved) *reserved = 0;
    return S_OK;
}
