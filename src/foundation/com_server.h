// In-process COM servers: registering one, and making an object from one that isn't registered.
#pragma once

#include <windows.h>

#include <unknwn.h>

// S_OK when the file's version block says so, E_NOTIMPL when it doesn't, E_FAIL when there is none.
HRESULT IsSelfRegistering(const wchar_t* path);
HRESULT RegisterServerDll(const wchar_t* path, bool unregister);
// Writes the class's key under HKCR\CLSID, or removes it when `add` is false.
HRESULT RegisterInprocServer(HMODULE module, REFCLSID classId, const wchar_t* name, bool add);

HRESULT CreateObjectFromModule(HMODULE module, REFCLSID classId, IUnknown* outer, REFIID iid, void** out);
HRESULT LoadServerAndCreate(const wchar_t* path, REFCLSID classId, IUnknown* outer, REFIID iid, void** out);

// The form without braces, written in lower case.
HRESULT ParseGuid(const wchar_t* text, GUID* guid);
HRESULT FormatGuid(REFGUID guid, wchar_t* dst, int capacity);
