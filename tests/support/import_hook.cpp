/*
 * Finds the slot in a loaded module's import table through which it calls a named function, and
 * swaps the pointer there. The constructor keeps the old pointer and the destructor puts it back,
 * so the module must stay loaded for as long as the hook lives.
 */
#include "tests/support/import_hook.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace test {
namespace {

template <class T>
T* At(HMODULE module, DWORD offset) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(module) + offset);
}

}  // namespace

void** ImportHook::FindSlot(HMODULE module, const char* name) {
    const auto* headers = At<IMAGE_NT_HEADERS>(module, At<IMAGE_DOS_HEADER>(module, 0)->e_lfanew);
    const DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (const auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports); library->Name; ++library) {
        // The names are looked up here because the loader overwrites the FirstThunk table with
        // addresses. Both tables run in parallel, so one index serves both.
        const auto* entries = At<DWORD>(module, library->OriginalFirstThunk);
        for (int i = 0; entries[i]; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(entries[i])) continue;
            if (std::strcmp(At<char>(module, entries[i] + offsetof(IMAGE_IMPORT_BY_NAME, Name)), name) == 0)
                return At<void*>(module, library->FirstThunk) + i;
        }
    }
    throw std::runtime_error(std::string("the module doesn't import ") + name);
}

void* ImportHook::Exchange(void* function) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    void* previous = std::exchange(*slot_, function);
    // VirtualProtect fails without a place for the old protection, hence the second use of the
    // variable.
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    return previous;
}

}  // namespace test
