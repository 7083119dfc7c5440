/*
 * Loads the file's version resource into a block, takes the first language and code page it lists,
 * and copies out the named text that belongs to them.
 */
#include "foundation/version_info.h"

#include "foundation/format.h"
#include "foundation/memory.h"
#include "foundation/text_edit.h"
#include "sdk/status_codes.h"

#include <cwchar>

HRESULT GetVersionInfoString(const wchar_t* file, const wchar_t* name, wchar_t* out, int capacity) {
    TextWriter text(out, capacity);
    const DWORD size = GetFileVersionInfoSizeW(file, nullptr);
    GlobalBlock block;
    if (size == 0 || !block.Resize(size) || !GetFileVersionInfoW(file, 0, size, block.data())) return E_ITEM_NOT_FOUND;

    struct Translation {
        WORD language;
        WORD codePage;
    };
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < sizeof(Translation))
        return E_ITEM_NOT_FOUND;
    const Translation first = *static_cast<const Translation*>(value);

    wchar_t path[MAX_PATH];
    // Language 0x0409 and code page 0x04B0 make the block name 040904B0.
    FormatText(path, L"\\StringFileInfo\\%04hX%04hX\\%s", first.language, first.codePage, name);
    if (!VerQueryValueW(block.data(), path, &value, &length)) return E_ITEM_NOT_FOUND;
    const auto* characters = static_cast<const wchar_t*>(value);
    // The value points into `block`, so it must be copied before that goes; the count stops at the
    // terminator or at `length`.
    text.Append({characters, wcsnlen(characters, length)});
    return S_OK;
}
