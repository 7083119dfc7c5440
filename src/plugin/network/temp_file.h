// A file in the temporary folder that is deleted with its owner.
#pragma once

#include "sdk/handles.h"

class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { Delete(); }

    // Makes the file and opens it for reading and writing. S_FALSE when no name can be had.
    HRESULT Create(const wchar_t* prefix);
    // The file stays, for whoever opens it by its path.
    void CloseFile() { file_.Reset(); }
    void Delete();

    bool Exists() const { return *path_; }
    const wchar_t* Path() const { return path_; }
    HANDLE Handle() const { return file_.Get(); }

private:
    wchar_t path_[MAX_PATH] = {};
    UniqueFile file_;
};
