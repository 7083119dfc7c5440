/*
 * Plays the host for the plug-in: it answers for options and makes, copies and frees templates. A
 * template and its settings block are separate allocations, and outstanding_ counts both, going up
 * when one is handed out and down when it is given back. The calls that carry a class only record
 * their arguments.
 */
#include "host/site.h"

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// A template with the records that it points to.
struct StoredTemplate : EncodeTemplate {
    // CreateTemplate points the base's format and hostRecord at these two, so one delete frees
    // them with the template.
    TemplateFormat ownFormat;
    TemplateHostRecord ownHostRecord;
};

}  // namespace

HRESULT Site::QueryInterface(REFIID iid, void** out) {
    // Each cast picks the pointer for that interface. IUnknown goes through one fixed base, so
    // that it is the same pointer at every query, as COM demands.
    return FindInterface(iid, out,
                         {{IID_IUnknown, static_cast<IPluginSite*>(this)},
                          {IID_IHostOptions, static_cast<IHostOptions*>(this)},
                          {IID_ITemplateService, static_cast<ITemplateService*>(this)}});
}

HRESULT Site::CallWithReaderClass(uint32_t value, REFGUID readerClass) {
    lastValue = value;
    lastClass = readerClass;
    return S_OK;
}

HRESULT Site::CallWithWriterClass(uint32_t value, REFGUID writerClass) {
    return CallWithReaderClass(value, writerClass);
}

int32_t Site::GetOptionInt(uint32_t id, int32_t defaultValue) {
    const auto option = options_.find(id);
    return option == options_.end() ? defaultValue : option->second;
}

BOOL Site::GetOptionData(uint32_t id, void* buffer, uint32_t size) {
    const auto option = options_.find(id);
    // A buffer that is too small is left untouched.
    if (option == options_.end() || size < sizeof option->second) return FALSE;
    std::memcpy(buffer, &option->second, sizeof option->second);
    return TRUE;
}

HRESULT Site::CreateTemplate(EncodeTemplate** out) {
    auto* stored = new (std::nothrow) StoredTemplate();
    *out = stored;
    if (!stored) return E_OUTOFMEMORY;
    stored->formatCode = FORMAT_CODE_MP3;
    stored->format = &stored->ownFormat;
    stored->hostRecord = &stored->ownHostRecord;
    ++outstanding_;
    return S_OK;
}

HRESULT Site::DestroyTemplate(EncodeTemplate* encodeTemplate) {
    // Holds only for a template that CreateTemplate made. Its settings are a block of their own
    // and have to go first.
    auto* stored = static_cast<StoredTemplate*>(encodeTemplate);
    FreeSettings(stored->ownFormat.settings);
    delete stored;
    --outstanding_;
    return S_OK;
}

HRESULT Site::CopyTemplate(EncodeTemplate* destination, const EncodeTemplate* source) {
    if (!destination || !source || !source->format) return E_INVALIDARG;
    if (destination == source) return S_OK;

    TemplateFormat format = *source->format;
    if (format.settings) {
        // The new block is made before the destination's old one is freed, so running out of
        // memory leaves the destination as it was.
        format.settings = AllocSettings(GMEM_ZEROINIT, format.settingsSize);
        if (!format.settings) return E_OUTOFMEMORY;
        std::memcpy(format.settings, source->format->settings, format.settingsSize);
    }
    FreeSettings(destination->format->settings);
    *destination->format = format;
    if (source->hostRecord) *destination->hostRecord = *source->hostRecord;
    // Stops short of the format pointer, so the destination keeps its own format record and the
    // two templates share none.
    std::memcpy(destination, source, offsetof(EncodeTemplate, format));
    return S_OK;
}

// This host knows no other file format to convert from.
HRESULT Site::ConvertTemplate(EncodeTemplate* destination, const EncodeTemplate* source, uint32_t) {
    return CopyTemplate(destination, source);
}

HRESULT Site::CommitTemplate(const EncodeTemplate* encodeTemplate, void* target) {
    return CopyTemplate(static_cast<EncodeTemplate*>(target), encodeTemplate);
}

void* Site::AllocSettings(uint32_t, uint32_t size) {
    // The block is zeroed whatever the flags ask.
    void* block = std::calloc(1, size);
    if (block) ++outstanding_;
    return block;
}

HRESULT Site::FreeSettings(void* block) {
    // Null isn't counted, just as a failed allocation wasn't.
    if (block) --outstanding_;
    std::free(block);
    return S_OK;
}

}  // namespace host
