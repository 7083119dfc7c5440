#include "tests/support/failing_write.h"

#include "sdk/handles.h"

namespace test {
namespace {

// Not through the program's own import, which may be the one that is hooked.
const auto g_realWrite = FindExport<decltype(&WriteFile)>(GetModuleHandleW(L"kernel32.dll"), "WriteFile");
int g_goodWritesLeft = 0;

BOOL WINAPI CountingWrite(HANDLE file, const void* bytes, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
    return g_realWrite(file, bytes, g_goodWritesLeft-- == 0 ? size / 2 : size, written, overlapped);
}

}  // namespace

FailingWrite::FailingWrite(int goodWrites, HMODULE module) : hook_(module, "WriteFile", CountingWrite) {
    g_goodWritesLeft = goodWrites;
}

bool FailingWrite::Happened() const { return g_goodWritesLeft < 0; }

}  // namespace test
