#include "ui/exception_report.h"

#include "foundation/paths.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

constexpr int kWordSize = sizeof(uint32_t);
// With less room than this no further line is begun.
constexpr int kLineRoom = 50;
constexpr int kStackLineRoom = 56;
constexpr int kCodeBytes = 16;
constexpr int kStackTopWords = 16;
constexpr int kStackBottomWords = 4;
// Programs and their own DLLs load up to here; the system's lie above.
constexpr uintptr_t kLastApplicationBase = 0x10000000;

struct ExceptionName {
    DWORD code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {STATUS_GUARD_PAGE_VIOLATION, "guard page violation"},
    {STATUS_DATATYPE_MISALIGNMENT, "datatype misalignment"},
    {STATUS_BREAKPOINT, "breakpoint"},
    {STATUS_SINGLE_STEP, "single step"},
    {STATUS_ACCESS_VIOLATION, "access violation"},
    {STATUS_IN_PAGE_ERROR, "in page error"},
    {STATUS_INVALID_HANDLE, "invalid handle"},
    {STATUS_NO_MEMORY, "no memory"},
    {STATUS_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {STATUS_NONCONTINUABLE_EXCEPTION, "noncontinuable exception"},
    {STATUS_INVALID_DISPOSITION, "invalid disposition"},
    {STATUS_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"},
    {STATUS_FLOAT_DENORMAL_OPERAND, "float denormal operand"},
    {STATUS_FLOAT_DIVIDE_BY_ZERO, "float divide by zero"},
    {STATUS_FLOAT_INEXACT_RESULT, "float inexact result"},
    {STATUS_FLOAT_INVALID_OPERATION, "float invalid operation"},
    {STATUS_FLOAT_OVERFLOW, "float overflow"},
    {STATUS_FLOAT_STACK_CHECK, "float stack check"},
    {STATUS_FLOAT_UNDERFLOW, "float underflow"},
    {STATUS_INTEGER_DIVIDE_BY_ZERO, "integer divide by zero"},
    {STATUS_INTEGER_OVERFLOW, "integer overflow"},
    {STATUS_PRIVILEGED_INSTRUCTION, "privileged instruction"},
    {STATUS_STACK_OVERFLOW, "stack overflow"},
    {STATUS_CONTROL_C_EXIT, "control+c exit"},
};

class ReportWriter {
public:
    ReportWriter(char* buffer, int size) : buffer_(buffer), size_(size) {
        if (size > 0) *buffer = '\0';
    }

    // Sizes are those of 32-bit Windows, where "%X" also fits a DWORD and an address.
    void Print(const char* format, ...) {
        if (size_ <= 0) return;
        va_list arguments;
        va_start(arguments, format);
        const int count = std::vsnprintf(buffer_ + length_, size_ - length_, format, arguments);
        va_end(arguments);
        length_ = std::min(length_ + std::max(count, 0), size_ - 1);
    }

    bool HasRoom(int bytes = kLineRoom) const { return size_ - length_ >= bytes; }
    int Length() const { return length_; }

private:
    char* buffer_;
    int size_;
    int length_ = 0;
};

template <class T>
std::optional<T> Peek(uintptr_t address) {
    const auto* memory = reinterpret_cast<const void*>(address);
    if (IsBadReadPtr(memory, sizeof(T))) return {};
    T value;
    std::memcpy(&value, memory, sizeof(T));
    return value;
}

// What an address lies in.
struct Allocation {
    explicit Allocation(uintptr_t address) {
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof(region)) || region.State == MEM_FREE)
            return;
        base = reinterpret_cast<uintptr_t>(region.AllocationBase);
        regionStart = reinterpret_cast<uintptr_t>(region.BaseAddress);
        regionEnd = regionStart + region.RegionSize;
        // A null module would name the program.
        if (base) GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), modulePath, MAX_PATH - 1);
    }

    bool IsModule() const { return *modulePath; }
    const char* ModuleName() const { return FindFileNameA(modulePath); }

    // All are 0 for an address that nothing holds.
    uintptr_t base = 0;
    uintptr_t regionStart = 0;
    uintptr_t regionEnd = 0;
    char modulePath[MAX_PATH] = {};
};

void WriteHexDump(ReportWriter& out, uintptr_t address, int count) {
    constexpr int kColumns = 8;
    for (; count > 0 && out.HasRoom(); address += kColumns, count -= kColumns) {
        char characters[kColumns + 1] = {};
        out.Print(" %08X: ", address);
        for (int column = 0; column < kColumns; ++column) {
            if (column >= count) {
                out.Print("   ");
                continue;
            }
            const std::optional<uint8_t> byte = Peek<uint8_t>(address + column);
            out.Print(byte ? "%02X " : ".. ", byte.value_or(0));
            characters[column] = byte && *byte >= ' ' && *byte <= '~' ? *byte : '.';
        }
        out.Print("%s\r\n", characters);
    }
}

std::optional<uint32_t> WriteWord(ReportWriter& out, uintptr_t address) {
    const std::optional<uint32_t> value = Peek<uint32_t>(address);
    out.Print(value ? "%08X " : "........ ", value.value_or(0));
    return value;
}

// Returns the line's flag, or 0.
UINT WriteStackLine(ReportWriter& out, uintptr_t address) {
    out.Print(" %08X: ", address);
    const std::optional<uint32_t> value = WriteWord(out, address);
    UINT flag = value ? 0 : kStackUnreadable;
    const Allocation target(value.value_or(0));
    if (target.base) out.Print(" %08X + %X ", target.base, *value - target.base);
    if (target.IsModule()) {
        out.Print("(%s)", target.ModuleName());
        flag = target.base <= kLastApplicationBase ? kStackApplicationModule : kStackOtherModule;
    }
    out.Print("\r\n");
    return flag;
}

struct StackFindings {
    UINT flags = 0;
    int applicationHits = 0;
};

StackFindings WriteStackDump(ReportWriter& out, uintptr_t address, int count) {
    StackFindings findings;
    for (; count > 0 && out.HasRoom(kStackLineRoom); --count, address += kWordSize) {
        const UINT flag = WriteStackLine(out, address);
        findings.flags |= flag;
        findings.applicationHits += flag == kStackApplicationModule;
    }
    return findings;
}

// Deeper in the stack only what may be a return address is of interest, and, after one into the
// application, the few words that may be its arguments.
void WriteLikelyCalls(ReportWriter& out, uintptr_t address, uintptr_t end, int applicationHits) {
    constexpr int kEnoughHits = 6;
    constexpr int kArgumentsPerHit = 4;
    int argumentsWanted = 0;
    int argumentsLeft = 16;
    for (; address < end && applicationHits < kEnoughHits && out.HasRoom(); address += kWordSize) {
        char line[kStackLineRoom + MAX_PATH];
        ReportWriter lineWriter(line, sizeof(line));
        const UINT flag = WriteStackLine(lineWriter, address);
        if (flag) {
            out.Print(">%s", line);
        } else if (argumentsWanted > 0 && argumentsLeft > 0) {
            out.Print(" %s", line);
            --argumentsWanted;
            --argumentsLeft;
        }
        if (flag == kStackUnreadable) return;
        if (flag == kStackApplicationModule) {
            ++applicationHits;
            argumentsWanted = kArgumentsPerHit;
        }
    }
}

struct Crash {
    uintptr_t Address() const { return reinterpret_cast<uintptr_t>(record.ExceptionAddress); }

    const EXCEPTION_RECORD& record;
    const CONTEXT& context;
    const char* threadLabel;
    DWORD threadId;
};

void WriteException(ReportWriter& out, const Crash& crash) {
    const EXCEPTION_RECORD& record = crash.record;
    const ExceptionName* known = std::ranges::find(kExceptionNames, record.ExceptionCode, &ExceptionName::code);
    out.Print("Exception 0x%X (%s)", record.ExceptionCode,
              known != std::end(kExceptionNames) ? known->name : "Unknown Type");
    if (record.NumberParameters == 2)
        out.Print(" %s:0x%X", record.ExceptionInformation[0] ? "WRITE" : "READ", record.ExceptionInformation[1]);
    out.Print(" IP:0x%X\r\n", crash.Address());
}

void WriteModule(ReportWriter& out, const Crash& crash) {
    const Allocation code(crash.Address());
    if (!code.IsModule()) return;
    out.Print("In Module '%s' at Address 0x%X + 0x%X\r\n", code.ModuleName(), code.base, crash.Address() - code.base);
}

void WriteThread(ReportWriter& out, const Crash& crash) {
    const Allocation stack(crash.context.Esp);
    out.Print("Thread: %s ID=0x%X Stack=", crash.threadLabel ? crash.threadLabel : "", crash.threadId);
    if (stack.regionEnd) out.Print("0x%X-0x%X", stack.regionStart, stack.regionEnd);
    out.Print("\r\n");
}

void WriteRegisters(ReportWriter& out, const Crash& crash) {
    const CONTEXT& cpu = crash.context;
    const auto line = [&out](const char* format, DWORD first, DWORD segment, DWORD third, DWORD fourth) {
        if (out.HasRoom()) out.Print(format, first, segment, third, fourth);
    };
    out.Print("Registers:\r\n");
    line(" EAX=%08x CS=%04x EIP=%08x EFLGS=%08x\r\n", cpu.Eax, cpu.SegCs, cpu.Eip, cpu.EFlags);
    line(" EBX=%08x SS=%04x ESP=%08x EBP=%08x\r\n", cpu.Ebx, cpu.SegSs, cpu.Esp, cpu.Ebp);
    line(" ECX=%08x DS=%04x ESI=%08x FS=%04x\r\n", cpu.Ecx, cpu.SegDs, cpu.Esi, cpu.SegFs);
    line(" EDX=%08x ES=%04x EDI=%08x GS=%04x\r\n", cpu.Edx, cpu.SegEs, cpu.Edi, cpu.SegGs);
}

void WriteCodeBytes(ReportWriter& out, const Crash& crash) {
    out.Print("Bytes at CS:EIP:\r\n");
    WriteHexDump(out, crash.context.Eip, kCodeBytes);
}

void WriteStack(ReportWriter& out, const Crash& crash) {
    const uintptr_t top = crash.context.Esp;
    const uintptr_t end = Allocation(top).regionEnd;
    const uintptr_t words = end ? (end - top) / kWordSize : 0;
    const bool hasMiddle = words > kStackTopWords + kStackBottomWords;

    out.Print("Stack Dump:\r\n");
    const StackFindings findings =
        WriteStackDump(out, top, hasMiddle ? kStackTopWords : std::max<int>(words, kStackTopWords));
    if (!hasMiddle) return;

    const uintptr_t bottom = end - kStackBottomWords * kWordSize;
    WriteLikelyCalls(out, top + kStackTopWords * kWordSize, bottom, findings.applicationHits);
    if (!out.HasRoom()) return;
    out.Print("- - -\r\n");
    WriteStackDump(out, bottom, kStackBottomWords);
}

struct Section {
    UINT flag;
    void (*write)(ReportWriter&, const Crash&);
};

constexpr Section kSections[] = {
    {EXR_EXCEPTION, WriteException}, {EXR_MODULE, WriteModule},       {EXR_THREAD, WriteThread},
    {EXR_REGISTERS, WriteRegisters}, {EXR_CODEBYTES, WriteCodeBytes}, {EXR_STACK, WriteStack},
};

}  // namespace

void FormatExceptionReport(char* buffer, int size, const char* threadLabel, const EXCEPTION_POINTERS* exception,
                           UINT sections, DWORD threadId) {
    ReportWriter out(buffer, size);
    const Crash crash = {*exception->ExceptionRecord, *exception->ContextRecord, threadLabel, threadId};
    for (const Section& section : kSections) {
        if (sections != 0 && !(sections & section.flag)) continue;
        section.write(out, crash);
        if (!out.HasRoom()) return;
    }
}

int FormatHexDump(char* out, int size, uintptr_t address, int count) {
    ReportWriter writer(out, size);
    WriteHexDump(writer, address, count);
    return writer.Length();
}

int FormatDwordDump(char* out, int size, uintptr_t address, int count) {
    constexpr int kColumns = 4;
    ReportWriter writer(out, size);
    for (; count > 0 && writer.HasRoom(); address += kColumns * kWordSize, count -= kColumns) {
        writer.Print(" %08X: ", address);
        for (int column = 0; column < std::min(count, kColumns); ++column)
            WriteWord(writer, address + column * kWordSize);
        writer.Print("\r\n");
    }
    return writer.Length();
}

int FormatStackDump(char* out, int size, uintptr_t address, int count, UINT* flags, int* applicationHits) {
    ReportWriter writer(out, size);
    const StackFindings findings = WriteStackDump(writer, address, count);
    if (flags) *flags = findings.flags;
    if (applicationHits) *applicationHits = findings.applicationHits;
    return writer.Length();
}
