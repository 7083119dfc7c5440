// The DLL's entry point and its five exports.
#include "plugin/server/class_factory.h"
#include "plugin/server/module.h"
#include "plugin/server/registration.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) AttachModule(module);
    if (reason == DLL_PROCESS_DETACH) DetachModule(module);
    return TRUE;
}

// Any class id gets a factory; the factory checks it when it is asked for an object.
STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    IClassFactory* factory = MakeComObject<ClassFactory>(classId).Detach();
    *out = factory;
    return factory ? S_OK : E_OUTOFMEMORY;
}

// Texts and threads that a host was given live in the DLL, so it stays for the life of the process.
STDAPI DllCanUnloadNow() { return S_FALSE; }

STDAPI_(void) DllInitClasses(uint32_t) {}

STDAPI DllRegisterServer() {
    return RegisterFileFormat({
        .module = g_pluginModule,
        .classId = CLSID_Mp3FileFormat,
        .name = L"Vantrel MP3 File Format",
        .fileFilter = L"*.mp3",
        .description = L"MP3 Audio",
        .access = 0x130,
        .streamType = 1,
        .appLevel = 0x3FF2BBF,
    });
}

STDAPI DllUnregisterServer() { return UnregisterFileFormat(CLSID_Mp3FileFormat); }
