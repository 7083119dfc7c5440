// A new file that takes the place of whatever stands at a path only once it is complete. Until then it is
// a temporary file in the same folder, which is removed unless it was committed.
#pragma once

#include "sdk/handles.h"

class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    // E_FILE_OPEN when the folder takes no file, or when the file at the path can't be replaced: it is
    // read-only, or another handle keeps it in place. GetLastError tells which.
    HRESULT Create(const wchar_t* path);
    HANDLE Handle() const { return file_.Get(); }
    // Closes the handle and returns the temporary path, for a last step that opens the file itself.
    const wchar_t* Close();
    HRESULT Commit();

private:
    HRESULT ReplaceOpenFile();

    wchar_t target_[MAX_PATH] = {};
    wchar_t temporary_[MAX_PATH] = {};
    UniqueFile file_;
};
