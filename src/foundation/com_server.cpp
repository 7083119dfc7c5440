#include "foundation/com_server.h"

#include "foundation/exception_guard.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/status.h"
#include "foundation/version_info.h"
#include "sdk/com_object.h"

#include <objbase.h>

#include <algorithm>
#include <cwchar>

namespace {

constexpr int kBracedGuidCapacity = 39;

// A missing DLL is reported by a status, not by a box of the system's.
class QuietLoading {
public:
    QuietLoading() : previous_(SetErrorMode(SEM_NOOPENFILEERRORBOX)) {}
    QuietLoading(const QuietLoading&) = delete;
    QuietLoading& operator=(const QuietLoading&) = delete;
    ~QuietLoading() { SetErrorMode(previous_); }

private:
    UINT previous_;
};

class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const wchar_t* folder) {
        const DWORD length = GetCurrentDirectoryW(MAX_PATH, previous_);
        changed_ = length > 0 && length < MAX_PATH && SetCurrentDirectoryW(folder);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;
    ~ScopedCurrentFolder() {
        if (changed_) SetCurrentDirectoryW(previous_);
    }

private:
    wchar_t previous_[MAX_PATH];
    bool changed_;
};

class ScopedCom {
public:
    ScopedCom() : started_(SUCCEEDED(CoInitialize(nullptr))) {}
    ScopedCom(const ScopedCom&) = delete;
    ScopedCom& operator=(const ScopedCom&) = delete;
    ~ScopedCom() {
        if (started_) CoUninitialize();
    }

private:
    bool started_;
};

// From its own folder, where the DLLs that it needs lie too. False when loading raised an exception.
bool LoadServer(const wchar_t* path, HMODULE& module) {
    wchar_t folder[MAX_PATH];
    GetFolderPart(path, folder, MAX_PATH);
    // A relative path no longer leads to the file once the current folder has changed.
    wchar_t fullPath[MAX_PATH];
    if (folder[0] && IsFullPathValid(path, fullPath, MAX_PATH)) path = fullPath;

    const ScopedCurrentFolder current(folder);
    const QuietLoading quiet;
    return RunGuarded([&] { module = CoLoadLibrary(const_cast<wchar_t*>(path), TRUE); });
}

}  // namespace

HRESULT IsSelfRegistering(const wchar_t* path) {
    if (GetFileVersionInfoSizeW(path, nullptr) == 0) return E_FAIL;
    return SUCCEEDED(GetVersionInfoString(path, L"OLESelfRegister", nullptr, 0)) ? S_OK : E_NOTIMPL;
}

HRESULT RegisterServerDll(const wchar_t* path, bool unregister) {
    RETURN_IF_FAILED(IsSelfRegistering(path));
    const UniqueModule server = [&] {
        const QuietLoading quiet;
        return UniqueModule(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    }();
    if (!server) return E_FAIL;
    const auto entry =
        FindExport<HRESULT(WINAPI*)()>(server.Get(), unregister ? "DllUnregisterServer" : "DllRegisterServer");
    return entry ? entry() : E_NOTIMPL;
}

HRESULT RegisterInprocServer(HMODULE module, REFCLSID classId, const wchar_t* name, bool add) {
    const UniqueRegKey classes = OpenRegistryKey(HKEY_CLASSES_ROOT, L"CLSID", MAXIMUM_ALLOWED);
    wchar_t classText[kBracedGuidCapacity];
    if (!classes || !StringFromGUID2(classId, classText, kBracedGuidCapacity)) return E_FAIL;
    if (!add) {
        DeleteKeyTree(classes.Get(), classText);
        return S_OK;
    }

    const UniqueRegKey classKey = CreateRegistryKey(classes.Get(), classText, KEY_WRITE);
    if (!classKey) return E_FAIL;
    const UniqueRegKey serverKey = CreateRegistryKey(classKey.Get(), L"InProcServer32", KEY_WRITE);
    wchar_t path[MAX_PATH];
    GetModulePath(module, path, MAX_PATH);
    const bool written = WriteRegistryText(classKey.Get(), nullptr, name) == ERROR_SUCCESS &&
                         WriteRegistryText(serverKey.Get(), nullptr, path) == ERROR_SUCCESS &&
                         WriteRegistryText(serverKey.Get(), L"ThreadingModel", L"Both") == ERROR_SUCCESS;
    return written ? S_OK : E_FAIL;
}

HRESULT CreateObjectFromModule(HMODULE module, REFCLSID classId, IUnknown* outer, REFIID iid, void** out) {
    const auto getClassObject = FindExport<LPFNGETCLASSOBJECT>(module, "DllGetClassObject");
    if (!getClassObject) return E_FAIL;
    ComPtr<IClassFactory> factory;
    RETURN_IF_FAILED(getClassObject(classId, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf())));
    return factory->CreateInstance(outer, iid, out);
}

HRESULT LoadServerAndCreate(const wchar_t* path, REFCLSID classId, IUnknown* outer, REFIID iid, void** out) {
    const ScopedCom com;
    HMODULE loaded = nullptr;
    if (!LoadServer(path, loaded)) return E_UNEXPECTED;
    UniqueResource<HMODULE, CoFreeLibrary> server(loaded);
    const HRESULT status = CreateObjectFromModule(server.Get(), classId, outer, iid, out);
    // The object's code lives in the DLL.
    if (SUCCEEDED(status)) server.Detach();
    return status;
}

HRESULT ParseGuid(const wchar_t* text, GUID* guid) {
    unsigned field[10];
    if (std::swscanf(text, L"%08x-%04x-%04x-%04x-%02x%02x%02x%02x%02x%02x", &field[0], &field[1], &field[2], &field[3],
                     &field[4], &field[5], &field[6], &field[7], &field[8], &field[9]) != std::ssize(field))
        return E_FAIL;
    guid->Data1 = field[0];
    guid->Data2 = field[1];
    guid->Data3 = field[2];
    guid->Data4[0] = HIBYTE(field[3]);
    guid->Data4[1] = LOBYTE(field[3]);
    std::copy(field + 4, std::end(field), guid->Data4 + 2);
    return S_OK;
}

HRESULT FormatGuid(REFGUID guid, wchar_t* dst, int capacity) {
    const auto& bytes = guid.Data4;
    FormatText(dst, capacity, L"%08x-%04x-%04x-%04x-%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2, guid.Data3,
               bytes[0] << 8 | bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return S_OK;
}
