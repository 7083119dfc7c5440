/*
 * Makes the object for the interface asked for, once the class id has proved to be the plug-in's.
 * A plug-in is handed out only after its Init succeeds.
 */
#include "plugin/server/class_factory.h"

#include "foundation/status.h"
#include "plugin/network/net_factory.h"
#include "plugin/reading/reader_plugin.h"
#include "plugin/writing/writer_plugin.h"

namespace {

LONG g_serverLocks = 0;

// The cast to `Interface` matters: a plug-in has several bases, and a void pointer must hold the
// address of the one asked for. If Init fails, the ComPtr releases the object.
template <class Plugin, class Interface>
HRESULT CreatePlugin(void** out) {
    ComPtr<Plugin> plugin = MakeComObject<Plugin>();
    if (!plugin) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(plugin->Init());
    *out = static_cast<Interface*>(plugin.Detach());
    return S_OK;
}

}  // namespace

HRESULT ClassFactory::QueryInterface(REFIID iid, void** out) {
    return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_IClassFactory, this}});
}

HRESULT ClassFactory::CreateInstance(IUnknown*, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (classId_ != CLSID_Mp3FileFormat) return E_NOINTERFACE;
    if (iid == IID_IWriterPlugin) return CreatePlugin<Mp3WriterPlugin, IWriterPlugin>(out);
    if (iid == IID_IReaderPlugin) return CreatePlugin<Mp3ReaderPlugin, IReaderPlugin>(out);
    if (iid == IID_INetMp3Factory) return CreateNetMp3Factory(out);
    return E_NOINTERFACE;
}

HRESULT ClassFactory::LockServer(BOOL lock) {
    // Interlocked because hosts may call from several threads.
    InterlockedExchangeAdd(&g_serverLocks, lock ? 1 : -1);
    return S_OK;
}
