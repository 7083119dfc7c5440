// Structured exception handling, for which this compiler has no keywords.
#pragma once

#include <windows.h>

#include <type_traits>

// Runs on the faulting thread before anything is unwound, and answers as an __except expression does:
// EXCEPTION_EXECUTE_HANDLER, EXCEPTION_CONTINUE_SEARCH or EXCEPTION_CONTINUE_EXECUTION.
using ExceptionFilter = LONG (*)(EXCEPTION_POINTERS* exception, void* context);

// False when an exception that the filter took ended `body`. No destructor runs on that way out, so
// owners and locks belong outside the guarded call.
bool CallGuarded(void (*body)(void*), void* bodyContext, ExceptionFilter filter, void* filterContext);

// The same for callables: `body()` and `LONG filter(EXCEPTION_POINTERS*)`.
template <class Body, class Filter>
bool RunGuarded(Body body, Filter filter) {
    return CallGuarded([](void* callable) { (*static_cast<Body*>(callable))(); }, &body,
                       [](EXCEPTION_POINTERS* exception, void* callable) -> LONG {
                           return (*static_cast<Filter*>(callable))(exception);
                       },
                       &filter);
}

// Takes every exception.
template <class Body>
bool RunGuarded(Body body) {
    return RunGuarded(body, [](EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; });
}

// Puts the floating-point unit back into its default state, as is needed after a fault.
void ResetFpu();
