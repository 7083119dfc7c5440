#include "plugin/network/temp_file.h"

#include "sdk/status_codes.h"

HRESULT TempFile::Create(const wchar_t* prefix) {
    Delete();
    wchar_t folder[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || !GetTempFileNameW(folder, prefix, 0, path_)) {
        *path_ = L'\0';
        return S_FALSE;
    }
    file_.Reset(CreateFileW(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_) return S_OK;
    Delete();
    return E_FILE_CREATE;
}

void TempFile::Delete() {
    CloseFile();
    if (Exists()) DeleteFileW(path_);
    *path_ = L'\0';
}
