#include "foundation/exception_guard.h"

#include <float.h>

namespace {

// Windows follows the first two fields from fs:[0].
struct GuardFrame {
    void* previous;
    EXCEPTION_DISPOSITION (*handler)(EXCEPTION_RECORD*, GuardFrame*, CONTEXT*, void*);
    ExceptionFilter filter;
    void* filterContext;
    void* jumpBuffer[5];
};

void* GetHandlerChain() {
    void* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetHandlerChain(void* head) { asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

// Lets the handlers between the fault and `frame` clean up, the system's own among them. RtlUnwind
// doesn't keep the registers that a callee should, hence the assembly.
[[gnu::noinline]] void UnwindTo(GuardFrame* frame) {
    auto unwind = &RtlUnwind;
    asm volatile(
        "pushl %%ebp\n\t"
        "pushl $0\n\t"
        "pushl $0\n\t"
        "pushl $1f\n\t"
        "pushl %0\n\t"
        "call *%1\n"
        "1:\n\t"
        "popl %%ebp"
        : "+a"(frame), "+c"(unwind)
        :
        : "ebx", "edx", "esi", "edi", "memory", "cc");
}

EXCEPTION_DISPOSITION HandleException(EXCEPTION_RECORD* record, GuardFrame* frame, CONTEXT* context, void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;

    EXCEPTION_POINTERS exception = {record, context};
    const LONG answer = frame->filter(&exception, frame->filterContext);
    if (answer == EXCEPTION_CONTINUE_SEARCH) return ExceptionContinueSearch;
    if (answer < 0) return ExceptionContinueExecution;

    UnwindTo(frame);
    __builtin_longjmp(frame->jumpBuffer, 1);
}

}  // namespace

// Opaque to the optimiser, which doesn't know that any instruction of the body may jump back here.
[[gnu::noipa]] bool CallGuarded(void (*body)(void*), void* bodyContext, ExceptionFilter filter, void* filterContext) {
    GuardFrame frame = {GetHandlerChain(), HandleException, filter, filterContext, {}};
    if (__builtin_setjmp(frame.jumpBuffer)) {
        SetHandlerChain(frame.previous);
        return false;
    }
    SetHandlerChain(&frame);
    try {
        body(bodyContext);
    } catch (...) {
        SetHandlerChain(frame.previous);
        throw;
    }
    SetHandlerChain(frame.previous);
    return true;
}

void ResetFpu() { _fpreset(); }
