#include "ui/system_library.h"

#include "foundation/text_edit.h"

UniqueModule LoadSystemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    if (TextWriter(path + length, MAX_PATH - length).Append(L'\\').Append(name).WasCut()) return {};
    return UniqueModule(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}
