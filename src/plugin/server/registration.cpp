#include "plugin/server/registration.h"

#include "foundation/status.h"
#include "foundation/strings.h"
#include "sdk/handles.h"

namespace {

constexpr wchar_t kFileFormatsKey[] = L"Software\\Vantrel Media Software\\File Formats 2";

void GetFormatKeyPath(REFCLSID classId, wchar_t (&path)[MAX_PATH]) {
    StrCopyN(path, kFileFormatsKey);
    const int length = StrLen(StrAppendN(path, L"\\"));
    StringFromGUID2(classId, path + length, MAX_PATH - length);
}

HRESULT WriteText(HKEY key, const wchar_t* name, const wchar_t* text) {
    const DWORD size = (StrLen(text) + 1) * sizeof(wchar_t);
    const LSTATUS error = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text ? text : L""), size);
    return HRESULT_FROM_WIN32(error);
}

void WriteNumber(HKEY key, const wchar_t* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

HRESULT RegisterFileFormat(const FileFormatRegistration& registration) {
    wchar_t keyPath[MAX_PATH];
    GetFormatKeyPath(registration.classId, keyPath);
    UniqueRegKey key;
    if (const LSTATUS error = RegCreateKeyW(HKEY_LOCAL_MACHINE, keyPath, key.Put())) return HRESULT_FROM_WIN32(error);
    RETURN_IF_FAILED(WriteText(key.Get(), nullptr, registration.name));

    wchar_t modulePath[MAX_PATH];
    if (!GetModuleFileNameW(registration.module, modulePath, MAX_PATH)) {
        const DWORD error = GetLastError();
        return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    RETURN_IF_FAILED(WriteText(key.Get(), L"Path", modulePath));

    if (registration.betaBuild) {
        WriteNumber(key.Get(), L"BetaBuild", registration.betaBuild);
    } else {
        RegDeleteValueW(key.Get(), L"BetaBuild");
    }
    WriteNumber(key.Get(), L"Flags", registration.flags);
    WriteNumber(key.Get(), L"Access", registration.access);
    WriteNumber(key.Get(), L"StreamType", registration.streamType);
    if (registration.appLevel) WriteNumber(key.Get(), L"AppLevel", registration.appLevel);
    if (registration.preloadModules) return WriteText(key.Get(), L"PreloadModules", registration.preloadModules);
    RegDeleteValueW(key.Get(), L"PreloadModules");
    return S_OK;
}

HRESULT RegisterFileFormatSimple(HMODULE module, REFCLSID classId, const wchar_t* name, DWORD access, DWORD streamType,
                                 DWORD appLevel) {
    return RegisterFileFormat({.module = module,
                               .classId = classId,
                               .name = name,
                               .access = access,
                               .streamType = streamType,
                               .appLevel = appLevel});
}

HRESULT UnregisterFileFormat(REFCLSID classId) {
    wchar_t path[MAX_PATH];
    GetFormatKeyPath(classId, path);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, path);

    UniqueRegKey formats;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, kFileFormatsKey, formats.Put()) == ERROR_SUCCESS &&
        RegEnumKeyW(formats.Get(), 0, path, MAX_PATH) == ERROR_NO_MORE_ITEMS) {
        formats.Reset();
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kFileFormatsKey);
    }
    return S_OK;
}

HRESULT DeleteRegistryTree(HKEY parent, const wchar_t* name) {
    if (StrLen(name) == 0) return E_FAIL;
    UniqueRegKey key;
    if (RegOpenKeyExW(parent, name, 0, MAXIMUM_ALLOWED, key.Put()) != ERROR_SUCCESS) return S_OK;

    // From the last to the first, so that a subkey that can't be removed isn't met again.
    DWORD subkeys = 0;
    RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    while (subkeys-- > 0) {
        wchar_t subkey[MAX_PATH];
        if (RegEnumKeyW(key.Get(), subkeys, subkey, MAX_PATH) == ERROR_SUCCESS) DeleteRegistryTree(key.Get(), subkey);
    }
    key.Reset();
    RegDeleteKeyW(parent, name);
    return S_OK;
}
