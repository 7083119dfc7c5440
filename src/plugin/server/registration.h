// The registry key through which hosts find a file-format plug-in. The numbers' meaning is the host's.
#pragma once

#include "sdk/iid.h"

struct FileFormatRegistration {
    HMODULE module = nullptr;
    CLSID classId = {};
    const wchar_t* name = nullptr;
    const wchar_t* fileFilter = nullptr;   // Not written to the registry.
    const wchar_t* description = nullptr;  // Not written to the registry.
    DWORD access = 0;
    DWORD streamType = 0;
    DWORD appLevel = 0;
    DWORD betaBuild = 0;
    DWORD flags = 0;
    DWORD languageId = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // Not written to the registry.
    const wchar_t* preloadModules = nullptr;
};

HRESULT RegisterFileFormat(const FileFormatRegistration& registration);
HRESULT RegisterFileFormatSimple(HMODULE module, REFCLSID classId, const wchar_t* name, DWORD access, DWORD streamType,
                                 DWORD appLevel);
// Also removes the parent key with the last plug-in. Always S_OK.
HRESULT UnregisterFileFormat(REFCLSID classId);

// Removes as much as the caller has the right to. Fails only for an empty name.
HRESULT DeleteRegistryTree(HKEY parent, const wchar_t* name);
