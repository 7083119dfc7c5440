// A disk that fills up at a chosen moment.
#pragma once

#include "tests/support/import_hook.h"

namespace test {

// While it lives, the module's write that follows `goodWrites` successful ones stores half of its bytes.
class FailingWrite {
public:
    explicit FailingWrite(int goodWrites, HMODULE module = GetModuleHandleW(nullptr));

    bool Happened() const;

private:
    ImportHook hook_;
};

}  // namespace test
