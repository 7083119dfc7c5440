/*
 * Writes and removes one key per class ID under HKEY_LOCAL_MACHINE. Registering and unregistering
 * both build the path with GetFormatKeyPath, so a format is removed from where it was written.
 * Registering over an existing key updates it: BetaBuild and PreloadModules are deleted when the
 * new registration lacks them.
 */
#include "plugin/server/registration.h"

#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/status.h"
#include "foundation/strings.h"

namespace {

constexpr wchar_t kFileFormatsKey[] = L"Software\\Vantrel Media Software\\File Formats 2";

void GetFormatKeyPath(REFCLSID classId, wchar_t (&path)[MAX_PATH]) {
    StrCopyN(path, kFileFormatsKey);
    // The length counts the backslash, so the GUID's text starts right behind it: 46 characters of
    // key and the backslash make 47, and the GUID's 38 with the final null end well inside
    // MAX_PATH.
    const int length = StrLen(StrAppendN(path, L"\\"));
    StringFromGUID2(classId, path + length, MAX_PATH - length);
}

HRESULT WriteText(HKEY key, const wchar_t* name, const wchar_t* text) {
    const LSTATUS error = WriteRegistryText(key, name, text);
    return HRESULT_FROM_WIN32(error);
}

}  // namespace

HRESULT RegisterFileFormat(const FileFormatRegistration& registration) {
    wchar_t keyPath[MAX_PATH];
    GetFormatKeyPath(registration.classId, keyPath);
    UniqueRegKey key;
    if (const LSTATUS error = RegCreateKeyW(HKEY_LOCAL_MACHINE, keyPath, key.Put())) return HRESULT_FROM_WIN32(error);
    RETURN_IF_FAILED(WriteText(key.Get(), nullptr, registration.name));

    wchar_t modulePath[MAX_PATH];
    if (!GetModulePath(registration.module, modulePath, MAX_PATH)) {
        // Read before another call can change it. A zero error would turn into S_OK and report a
        // key without its path as registered, hence E_FAIL.
        const DWORD error = GetLastError();
        return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    RETURN_IF_FAILED(WriteText(key.Get(), L"Path", modulePath));

    if (registration.betaBuild) {
        WriteRegistryDword(key.Get(), L"BetaBuild", registration.betaBuild);
    } else {
        RegDeleteValueW(key.Get(), L"BetaBuild");
    }
    WriteRegistryDword(key.Get(), L"Flags", registration.flags);
    WriteRegistryDword(key.Get(), L"Access", registration.access);
    WriteRegistryDword(key.Get(), L"StreamType", registration.streamType);
    if (registration.appLevel) WriteRegistryDword(key.Get(), L"AppLevel", registration.appLevel);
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
    // ERROR_NO_MORE_ITEMS at index 0 means that no other format is left; any other answer keeps
    // the parent. `path` is only scratch space here.
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, kFileFormatsKey, formats.Put()) == ERROR_SUCCESS &&
        RegEnumKeyW(formats.Get(), 0, path, MAX_PATH) == ERROR_NO_MORE_ITEMS) {
        // An open handle would keep the deleted key alive until it is closed.
        formats.Reset();
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kFileFormatsKey);
    }
    return S_OK;
}

HRESULT DeleteRegistryTree(HKEY parent, const wchar_t* name) {
    // The registry takes an empty subkey name for the key itself, so the tree to delete would be
    // all of `parent`.
    if (StrLen(name) == 0) return E_FAIL;
    DeleteKeyTree(parent, name);
    return S_OK;
}
