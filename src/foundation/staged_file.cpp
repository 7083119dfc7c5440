#include "foundation/staged_file.h"

#include "foundation/file.h"
#include "foundation/file_system.h"
#include "foundation/memory.h"
#include "foundation/paths.h"
#include "foundation/status.h"

namespace {

// Asked before the work begins, so that the user doesn't wait for a save that can't end well.
bool CanReplace(const wchar_t* path) {
    const UniqueFile file(CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if ((GetFileAttributesW(path) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0) return true;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// The name is short, so that it fits wherever the file's own does.
bool CreateFileBeside(const wchar_t* path, wchar_t (&name)[MAX_PATH]) {
    wchar_t folder[MAX_PATH];
    return GetFolderPart(path, folder, MAX_PATH) > 0 &&
           SUCCEEDED(CreateUniqueFile(folder, L"~mp", L"", nullptr, name, MAX_PATH));
}

// Empty when there is no file, or its file system has no such rights.
GlobalBlock ReadAccessRights(const wchar_t* path) {
    DWORD size = 0;
    GetFileSecurityW(path, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    GlobalBlock rights;
    if (!rights.Resize(size) || !GetFileSecurityW(path, DACL_SECURITY_INFORMATION, rights.data(), size, &size))
        return {};
    return rights;
}

// So that a private file stays private. Equal rights are left alone: Wine turns them into a coarser Unix mode.
void CopyAccessRights(const wchar_t* from, const wchar_t* to) {
    GlobalBlock rights = ReadAccessRights(from);
    if (!rights.empty() && !std::ranges::equal(rights, ReadAccessRights(to)))
        SetFileSecurityW(to, DACL_SECURITY_INFORMATION, rights.data());
}

bool FlushToDisk(const wchar_t* path) {
    const UniqueFile file = OpenForUpdate(path);
    return file && FlushFileBuffers(file.Get());
}

bool MoveOver(const wchar_t* from, const wchar_t* to) {
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

StagedFile::~StagedFile() {
    if (temporary_[0] != L'\0') DeleteFileW(Close());
}

HRESULT StagedFile::Create(const wchar_t* path) {
    // The host may change the current folder while the save runs.
    const DWORD length = GetFullPathNameW(path, MAX_PATH, target_, nullptr);
    if (length >= MAX_PATH) SetLastError(ERROR_FILENAME_EXCED_RANGE);
    if (length == 0 || length >= MAX_PATH) return E_FILE_OPEN;
    if (!CanReplace(target_) || !CreateFileBeside(target_, temporary_)) return E_FILE_OPEN;
    CopyAccessRights(target_, temporary_);
    file_ = OpenForUpdate(temporary_);
    return file_ ? S_OK : E_FILE_OPEN;
}

const wchar_t* StagedFile::Close() {
    file_.Reset();
    return temporary_;
}

HRESULT StagedFile::Commit() {
    // Otherwise a power cut could leave the name on a file whose data never reached the disk.
    if (!FlushToDisk(Close())) return E_FILE_WRITE;
    if (!MoveOver(temporary_, target_)) RETURN_IF_FAILED(ReplaceOpenFile());
    temporary_[0] = L'\0';
    return S_OK;
}

// Nothing can be moved over an open file, such as the very source of the save. If its holder shares the
// right to delete, it can step aside, and it goes when its last handle is closed.
HRESULT StagedFile::ReplaceOpenFile() {
    wchar_t aside[MAX_PATH];
    if (!CanReplace(target_) || !CreateFileBeside(target_, aside)) return E_FILE_OPEN;
    const bool steppedAside = MoveOver(target_, aside);
    if (steppedAside && !MoveOver(temporary_, target_)) {
        MoveOver(aside, target_);
        return E_FILE_OPEN;
    }
    DeleteFileW(aside);
    return steppedAside ? S_OK : E_FILE_OPEN;
}
