// Reroutes a module's calls of one imported function, to make a system call fail on cue.
#pragma once

#include <windows.h>

namespace test {

class ImportHook {
public:
    // Throws when the module doesn't import the function.
    template <class Function>
    ImportHook(HMODULE module, const char* name, Function* replacement) : slot_(FindSlot(module, name)) {
        original_ = Exchange(reinterpret_cast<void*>(replacement));
    }
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;
    ~ImportHook() { Exchange(original_); }

private:
    static void** FindSlot(HMODULE module, const char* name);
    void* Exchange(void* function);

    void** slot_;
    void* original_;
};

}  // namespace test
