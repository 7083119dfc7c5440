#include "foundation/status.h"

#include <cderr.h>

namespace {

struct Win32Status {
    DWORD error;
    HRESULT status;
};

// Only the errors that don't give E_FAIL need a row.
constexpr Win32Status g_win32StatusMap[] = {
    {ERROR_SUCCESS, S_OK},
    {ERROR_INVALID_FUNCTION, E_INVALIDARG},
    {ERROR_FILE_NOT_FOUND, E_ITEM_NOT_FOUND},
    {ERROR_PATH_NOT_FOUND, E_ITEM_NOT_FOUND},
    {ERROR_TOO_MANY_OPEN_FILES, E_TOO_MANY_FILES},
    {ERROR_INVALID_HANDLE, E_HANDLE},
    {ERROR_OUTOFMEMORY, E_OUTOFMEMORY},
    {ERROR_INVALID_DRIVE, E_INVALID_DEVICE},
    {ERROR_SHARING_VIOLATION, E_SHARING_VIOLATION},
    {ERROR_HANDLE_DISK_FULL, E_DISK_FULL},
    {ERROR_FILE_EXISTS, E_FILE_EXISTS},
    {ERROR_OUT_OF_STRUCTURES, E_OUTOFMEMORY},
    {ERROR_OPEN_FAILED, E_FILE_OPEN},
    {ERROR_DISK_FULL, E_DISK_FULL},
    {ERROR_CALL_NOT_IMPLEMENTED, E_NOTIMPL},
    {ERROR_INVALID_NAME, E_BAD_FILE_NAME},
    {ERROR_MOD_NOT_FOUND, E_ITEM_NOT_FOUND},
    {ERROR_PROC_NOT_FOUND, E_ITEM_NOT_FOUND},
    {ERROR_BUSY, E_BUSY},
};

}  // namespace

HRESULT Win32ErrorToStatus(DWORD error) {
    for (const Win32Status& row : g_win32StatusMap) {
        if (row.error == error) return row.status;
    }
    return E_FAIL;
}

HRESULT LastErrorToStatus() {
    const HRESULT status = Win32ErrorToStatus(GetLastError());
    return FAILED(status) ? status : E_FAIL;
}

HRESULT CommonDialogErrorToStatus(DWORD error) {
    switch (error) {
    case 0:
        return S_OK;
    case CDERR_STRUCTSIZE:
    case CDERR_NOTEMPLATE:
    case CDERR_NOHINSTANCE:
    case CDERR_NOHOOK:
    case FNERR_BUFFERTOOSMALL:
    case FRERR_BUFFERLENGTHZERO:
    case CDERR_DIALOGFAILURE:
        return E_INVALIDARG;
    case CDERR_INITIALIZATION:
    case CDERR_LOADSTRFAILURE:
    case CDERR_LOADRESFAILURE:
    case CDERR_LOCKRESFAILURE:
    case CDERR_MEMALLOCFAILURE:
    case CDERR_MEMLOCKFAILURE:
    case FNERR_SUBCLASSFAILURE:
        return E_OUTOFMEMORY;
    case CDERR_FINDRESFAILURE:
        return E_RESOURCE_MISSING;
    case FNERR_INVALIDFILENAME:
        return E_BAD_FILE_NAME;
    default:
        return E_FAIL;
    }
}
