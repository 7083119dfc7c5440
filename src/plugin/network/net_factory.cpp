/*
 * Makes the factory and opens URLs through it. A status sink waits here until OpenUrl hands it to
 * a new source, which then connects within that same call. The describing texts come from the
 * string resources.
 */
#include "plugin/network/net_factory.h"

#include "foundation/resources.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/network/net_source.h"
#include "resources/plugin_ids.h"

HRESULT CreateNetMp3Factory(void** out) {
    // The cast fixes which interface the untyped pointer stands for, and Detach passes the
    // reference on to the caller.
    if (!out) return E_POINTER;
    *out = static_cast<INetMp3Factory*>(MakeComObject<NetMp3Factory>().Detach());
    return *out ? S_OK : E_NOINTERFACE;
}

HRESULT NetMp3Factory::QueryInterface(REFIID iid, void** out) {
    return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_INetMp3Factory, this}});
}

HRESULT NetMp3Factory::SetStatusSink(INetStatusSink* sink) {
    statusSink_ = sink;
    return S_OK;
}

HRESULT NetMp3Factory::OpenUrl(INetMp3Source** out, const wchar_t* url, uint32_t argument) {
    RETURN_IF_FAILED(StoreResult(out, nullptr));
    ComPtr<NetMp3Source> source = MakeComObject<NetMp3Source>();
    if (!source) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(source->SetUrl(url));
    source->SetStatusSink(statusSink_.Get());
    // The sink serves one open, so the next needs another SetStatusSink. A URL that SetUrl refuses
    // returns earlier and leaves it in place.
    statusSink_.Reset();

    // Statuses are sent during this call, so the sink must be set before it.
    const HRESULT status = source->Open(0, argument);
    if (SUCCEEDED(status)) *out = source.Detach();
    return status;
}

HRESULT NetMp3Factory::GetClassId(GUID* out) { return StoreResult(out, CLSID_NetMp3Source); }

HRESULT NetMp3Factory::GetDescription(wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity,
                                      wchar_t* schemes, int32_t schemesCapacity, wchar_t* typeName,
                                      int32_t typeNameCapacity) {
    const auto copy = [](wchar_t* buffer, int32_t capacity, UINT stringId) {
        // A null buffer is skipped, so a host can ask for some texts only.
        if (buffer) StrCopyNLen(buffer, g_resourceStrings->GetString(stringId), capacity);
    };
    copy(name, nameCapacity, IDS_OPEN_NAME);
    copy(filter, filterCapacity, IDS_OPEN_FILTER);
    copy(schemes, schemesCapacity, IDS_URL_SCHEMES);
    copy(typeName, typeNameCapacity, IDS_TYPE_NAME);
    return S_OK;
}
