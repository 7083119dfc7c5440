// The text of a crash report. Nothing here allocates or faults on unreadable memory, and a text that
// doesn't fit is cut and terminated. The dumps return the number of characters written.
#pragma once

#include <windows.h>

#include <cstdint>

// The sections of a report; 0 means all.
inline constexpr UINT EXR_EXCEPTION = 0x01;
inline constexpr UINT EXR_MODULE = 0x02;
inline constexpr UINT EXR_REGISTERS = 0x04;
inline constexpr UINT EXR_CODEBYTES = 0x08;
inline constexpr UINT EXR_STACK = 0x10;
inline constexpr UINT EXR_THREAD = 0x20;

// What FormatStackDump met.
inline constexpr UINT kStackUnreadable = 1;
inline constexpr UINT kStackApplicationModule = 2;
inline constexpr UINT kStackOtherModule = 4;

// `threadId` is that of the faulting thread, when another writes its report.
void FormatExceptionReport(char* buffer, int size, const char* threadLabel, const EXCEPTION_POINTERS* exception,
                           UINT sections, DWORD threadId = GetCurrentThreadId());

// `count` is in bytes for the first, in 32-bit words for the others.
int FormatHexDump(char* out, int size, uintptr_t address, int count);
int FormatDwordDump(char* out, int size, uintptr_t address, int count);
// One word a line, with the module that it points into. The last two arguments may be null.
int FormatStackDump(char* out, int size, uintptr_t address, int count, UINT* flags, int* applicationHits);
