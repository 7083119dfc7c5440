// The site that the host gives the plug-in's objects: its options and its store of templates.
#pragma once

#include "sdk/com_object.h"
#include "sdk/host_services.h"

#include <atomic>
#include <map>

namespace host {

class Site : public ComObject<IPluginSite, IHostOptions, ITemplateService> {
public:
    // An option that was never set is not delivered.
    void SetOption(HostOption id, int32_t value) { options_[id] = value; }
    // Templates and settings blocks that were lent out and not given back.
    int Outstanding() const { return outstanding_; }

    // What the plug-in passed to the site last.
    uint32_t lastValue = 0;
    GUID lastClass = {};

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP CallWithReaderClass(uint32_t value, REFGUID readerClass) override;
    STDMETHODIMP CallWithWriterClass(uint32_t value, REFGUID writerClass) override;

    STDMETHODIMP_(int32_t) GetOptionInt(uint32_t id, int32_t defaultValue) override;
    STDMETHODIMP_(BOOL) GetOptionData(uint32_t id, void* buffer, uint32_t size) override;

    STDMETHODIMP CreateTemplate(EncodeTemplate** out) override;
    STDMETHODIMP DestroyTemplate(EncodeTemplate* encodeTemplate) override;
    STDMETHODIMP CopyTemplate(EncodeTemplate* destination, const EncodeTemplate* source) override;
    STDMETHODIMP ConvertTemplate(EncodeTemplate* destination, const EncodeTemplate* source,
                                 uint32_t formatCode) override;
    // This host's target is another template.
    STDMETHODIMP CommitTemplate(const EncodeTemplate* encodeTemplate, void* target) override;
    STDMETHODIMP_(void*) AllocSettings(uint32_t globalAllocFlags, uint32_t size) override;
    STDMETHODIMP FreeSettings(void* block) override;

private:
    STDMETHODIMP Unused3() override { return E_NOTIMPL; }
    STDMETHODIMP Unused4() override { return E_NOTIMPL; }
    STDMETHODIMP Unused5() override { return E_NOTIMPL; }
    STDMETHODIMP Unused6() override { return E_NOTIMPL; }
    STDMETHODIMP Unused7() override { return E_NOTIMPL; }
    STDMETHODIMP Unused8() override { return E_NOTIMPL; }
    STDMETHODIMP Unused9() override { return E_NOTIMPL; }
    STDMETHODIMP Unused10() override { return E_NOTIMPL; }
    STDMETHODIMP Unused11() override { return E_NOTIMPL; }
    STDMETHODIMP Unused12() override { return E_NOTIMPL; }
    STDMETHODIMP Unused13() override { return E_NOTIMPL; }

    std::map<uint32_t, int32_t> options_;
    std::atomic<int> outstanding_ = 0;
};

}  // namespace host
