/*
 * Provokes faults inside RunGuarded and checks what the filter sees, who handles the exception and
 * what remains registered on the thread. WriteTo supplies the access violations, and the return
 * value tells whether the body ran to its end.
 */
#include "foundation/exception_guard.h"

#include <gtest/gtest.h>

namespace {

void WriteTo(uintptr_t address) {
    // Being volatile, the address is unknown to the compiler, which therefore has to perform the
    // write.
    volatile uintptr_t hidden = address;
    *reinterpret_cast<volatile int*>(hidden) = 1;
}

TEST(ExceptionGuard, ShowsAnAccessViolationToTheFilterAndGoesOn) {
    // Two rounds show that a handled fault leaves the guard usable for the next.
    for (uintptr_t address : {0x10, 0x20}) {
        EXCEPTION_RECORD seen = {};
        EXPECT_FALSE(RunGuarded([&] { WriteTo(address); },
                                [&](EXCEPTION_POINTERS* exception) {
                                    // The record is copied, since it is valid only while the
                                    // filter runs.
                                    seen = *exception->ExceptionRecord;
                                    return EXCEPTION_EXECUTE_HANDLER;
                                }));
        EXPECT_EQ(seen.ExceptionCode, EXCEPTION_ACCESS_VIOLATION);
        EXPECT_EQ(seen.ExceptionInformation[1], address);
    }
    EXPECT_TRUE(RunGuarded([] {}));
}

TEST(ExceptionGuard, ADecliningFilterPassesTheExceptionOutward) {
    bool declined = false;
    bool wentOn = false;
    EXPECT_FALSE(RunGuarded([&] {
        RunGuarded([] { WriteTo(0x10); },
                   [&](EXCEPTION_POINTERS*) {
                       // The inner guard declines, so the outer one, which has no filter, ends its
                       // body and the line after the inner call is not reached.
                       declined = true;
                       return EXCEPTION_CONTINUE_SEARCH;
                   });
        wentOn = true;
    }));
    EXPECT_TRUE(declined);
    EXPECT_FALSE(wentOn);
}

TEST(ExceptionGuard, LeavesNoHandlerBehindWhenTheBodyThrows) {
    // On 32-bit x86 this field heads the thread's chain of exception handlers. An entry left by an
    // unwound frame would point into dead stack.
    const void* before = reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList;
    EXPECT_THROW(RunGuarded([] { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_EQ(reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList, before);
}

}  // namespace
