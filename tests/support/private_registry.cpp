/*
 * Points three predefined registry roots at fresh keys under a path named by the process id, and
 * undoes that on destruction.
 */
#include "tests/support/private_registry.h"

#include "sdk/handles.h"

#include <stdexcept>

namespace test {
namespace {

// HKEY_CURRENT_USER comes last, because the new keys are created beneath it and would otherwise
// land in its replacement.
const HKEY kRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER};

}  // namespace

PrivateRegistry::PrivateRegistry() : path_(L"Software\\kelmp3-test-" + std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    int number = 0;
    for (const HKEY root : kRoots) {
        const std::wstring path = path_ + L"\\" + std::to_wstring(number++);
        UniqueRegKey key;
        if (RegCreateKeyW(HKEY_CURRENT_USER, path.c_str(), key.Put()) || RegOverridePredefKey(root, key.Get())) {
            throw std::runtime_error("the registry can't be redirected");
        }
    }
}

PrivateRegistry::~PrivateRegistry() {
    // The real roots must be back first, or the delete would look for the path inside the
    // redirected one.
    for (const HKEY root : kRoots) RegOverridePredefKey(root, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

}  // namespace test
