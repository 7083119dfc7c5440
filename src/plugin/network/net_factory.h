// Describes the network side to the host, and opens URLs.
#pragma once

#include "sdk/com_object.h"
#include "sdk/net_source.h"

// For whoever is asked for INetMp3Factory: a new factory, or E_NOINTERFACE when memory runs out.
HRESULT CreateNetMp3Factory(void** out);

class NetMp3Factory : public ComObject<INetMp3Factory> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP SetStatusSink(INetStatusSink* sink) override;
    STDMETHODIMP OpenUrl(INetMp3Source** out, const wchar_t* url, uint32_t argument) override;
    STDMETHODIMP GetClassId(GUID* out) override;
    STDMETHODIMP GetDescription(wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity,
                                wchar_t* schemes, int32_t schemesCapacity, wchar_t* typeName,
                                int32_t typeNameCapacity) override;

private:
    ComPtr<INetStatusSink> statusSink_;
};
