#include "tests/support/failing_write.h"

#include <windows.h>

#include <utility>

using WriteFunction = decltype(&WriteFile);

// The program's import slot, through which all of its calls go.
extern "C" WriteFunction g_writeFileSlot asm("__imp__WriteFile@20");

namespace test {
namespace {

WriteFunction g_realWrite = nullptr;
int g_goodWritesLeft = 0;

BOOL WINAPI CountingWrite(HANDLE file, const void* bytes, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
    return g_realWrite(file, bytes, g_goodWritesLeft-- == 0 ? size / 2 : size, written, overlapped);
}

WriteFunction ExchangeWrite(WriteFunction function) {
    DWORD protection = 0;
    VirtualProtect(&g_writeFileSlot, sizeof g_writeFileSlot, PAGE_READWRITE, &protection);
    const WriteFunction previous = std::exchange(g_writeFileSlot, function);
    VirtualProtect(&g_writeFileSlot, sizeof g_writeFileSlot, protection, &protection);
    return previous;
}

}  // namespace

FailingWrite::FailingWrite(int goodWrites) {
    g_goodWritesLeft = goodWrites;
    g_realWrite = ExchangeWrite(CountingWrite);
}

FailingWrite::~FailingWrite() { ExchangeWrite(g_realWrite); }

bool FailingWrite::Happened() const { return g_goodWritesLeft < 0; }

}  // namespace test
