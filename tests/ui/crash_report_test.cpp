/*
 * Checks crash reports from two sides. The CrashReportGui tests cause real faults in code guarded
 * by RunWithCrashReport, then read the report box, close it and check the status that the guarded
 * call returns. The ExceptionReport tests fill in an exception record and a context by hand and
 * compare the formatted text, so no fault is needed. Both use the address of kFaultingInstruction
 * as a known place inside the test program.
 */
#include "ui/crash_report.h"

#include "resources/message_box_ids.h"
#include "tests/support/stack_overflow.h"
#include "tests/ui/box_fixture.h"
#include "ui/exception_report.h"

#include <regex>

// Defined by the label in the assembly of WriteToNowhere. The extra underscore there is the prefix
// that 32-bit Windows puts before C names.
extern "C" const char kFaultingInstruction[];

namespace {

using CrashReportGui = BoxFixture;

// Without noipa the compiler could inline or clone the body, and a second copy would define the
// label twice.
[[gnu::noipa]] HRESULT WriteToNowhere() {
    // Address 0x10 lies in the lowest page, which is never mapped, so the write faults. The
    // instruction is ten bytes long, C7 05, then the address, then the value; the test looks for
    // the first eight in the code dump.
    asm volatile("_kFaultingInstruction: movl $1, 0x10");
    return S_OK;
}

std::string Print(const char* format, auto... arguments) {
    char text[200];
    std::snprintf(text, sizeof(text), format, arguments...);
    return text;
}

uintptr_t AddressOf(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// A made-up exception whose stack is one page, followed by one that can't be read.
class ExceptionReport : public testing::Test {
protected:
    static constexpr int kWords = 1024;

    // Commits only the first 4096 of the 8192 reserved bytes. The second page stays inaccessible,
    // so reading on from the last word of the first one fails.
    ExceptionReport() { VirtualAlloc(stack_, kWords * 4, MEM_COMMIT, PAGE_READWRITE); }
    ~ExceptionReport() override { VirtualFree(stack_, 0, MEM_RELEASE); }

    // The buffer has one character more than the formatter is told of. That last '#' must survive,
    // which shows that nothing is written past `size`.
    std::string Report(UINT sections, int size = 4096) {
        std::string buffer(size + 1, '#');
        FormatExceptionReport(buffer.data(), size, nullptr, &pointers_, sections);
        EXPECT_EQ(buffer.back(), '#');
        return buffer.c_str();
    }

    uint32_t* stack_ = static_cast<uint32_t*>(VirtualAlloc(nullptr, kWords * 8, MEM_RESERVE, PAGE_NOACCESS));
    EXCEPTION_RECORD record_ = {};
    CONTEXT context_ = {};
    EXCEPTION_POINTERS pointers_ = {&record_, &context_};
};

TEST_F(CrashReportGui, AnAccessViolationOnAWorkerEndsInTheReportBox) {
    DWORD worker = 0;
    test::ModalWindow box(kCaption, [&] {
        worker = GetCurrentThreadId();
        // The label contains format characters on purpose: they must turn up unchanged in the
        // thread line of the report.
        return RunWithCrashReport("Worker 100%s $d", WriteToNowhere);
    });
    EXPECT_EQ(test::TextOf(box, IDC_XMB_TEXT),
              L"An error occurred during the current operation.\n\nAn Exception has occurred.");
    test::Click(box, IDC_XMB_DETAILS_BUTTON);
    EXPECT_EQ(test::FindLayoutFault(box), "");
    test::SaveScreenshot("crash_report");

    const std::wstring wide = test::TextOf(box, IDC_XMB_DETAILS_PANE);
    // Narrows character by character, which is enough for the plain ASCII pieces looked for here.
    const std::string details(wide.begin(), wide.end());
    const uintptr_t fault = AddressOf(kFaultingInstruction);
    const uintptr_t base = AddressOf(GetModuleHandleW(nullptr));
    const std::string head =
        Print("Box test\r\nException 0xC0000005 (access violation) WRITE:0x10 IP:0x%X\r\n", fault) +
        Print("In Module 'ui_tests.exe' at Address 0x%X + 0x%X\r\n", base, fault - base) +
        Print("Thread: Worker 100%%s $d ID=0x%X Stack=0x", worker);
    EXPECT_EQ(details.substr(0, head.size()), head);
    for (const std::string& piece : {Print("EIP=%08x", fault), Print(" %08X: C7 05 10 00 00 00 01 00 ", fault),
                                     std::string("(ui_tests.exe)\r\n"), std::string("- - -\r\n")})
        EXPECT_NE(details.find(piece), std::string::npos) << piece << " in\n" << details;

    test::Click(box, IDOK);
    EXPECT_EQ(box.Result(), E_EXCEPTION_OCCURRED);
}

// Guarded as the network threads are; the argument is the thread's label.
DWORD WINAPI RunOutOfStack(void* label) {
    // The HRESULT becomes the thread's exit code as a DWORD; the test casts it back before
    // comparing.
    return RunWithCrashReport(static_cast<const char*>(label), [] { return static_cast<HRESULT>(test::Recurse()); });
}

// After an overflow about a page of stack is left, far less than the report and its box need.
TEST_F(CrashReportGui, AThreadThatRunsOutOfStackIsReportedAndEndsAndTheProcessGoesOn) {
    const char* const labels[] = {"FileIO - MP3_StrmRead", "FileIO - MP3_NetRead"};
    // The second round shows that the process can still catch and report an overflow after the
    // first one.
    for (const char* label : labels) {
        DWORD worker = 0;
        const UniqueHandle thread(CreateThread(nullptr, 0, RunOutOfStack, const_cast<char*>(label), 0, &worker));
        ASSERT_TRUE(thread);
        const HWND box = test::WaitForWindow(kCaption);
        EXPECT_EQ(test::TextOf(box, IDC_XMB_TEXT),
                  L"An error occurred during the current operation.\n\nAn Exception has occurred.");
        test::Click(box, IDC_XMB_DETAILS_BUTTON);
        EXPECT_EQ(test::FindLayoutFault(box), "");
        // Compares pointers, not texts: true in the first round only, so one screenshot is taken.
        if (label == labels[0]) test::SaveScreenshot("crash_report_stack_overflow");

        const std::wstring wide = test::TextOf(box, IDC_XMB_DETAILS_PANE);
        const std::string details(wide.begin(), wide.end());
        for (const std::string& piece :
             {std::string("\r\nException 0xC00000FD (stack overflow) WRITE:0x"),
              Print("\r\nThread: %s ID=0x%X Stack=0x", label, worker), std::string("(ui_tests.exe)\r\n")})
            EXPECT_NE(details.find(piece), std::string::npos) << piece << " in\n" << details;

        test::Click(box, IDOK);
        // The exit code counts only once the thread has ended; before that GetExitCodeThread gives
        // STILL_ACTIVE.
        ASSERT_EQ(WaitForSingleObject(thread.Get(), 10000), WAIT_OBJECT_0);
        DWORD result = 0;
        GetExitCodeThread(thread.Get(), &result);
        EXPECT_EQ(static_cast<HRESULT>(result), E_EXCEPTION_OCCURRED);
    }
}

TEST_F(ExceptionReport, AMisalignmentIsPassedOn) {
    record_.ExceptionCode = EXCEPTION_DATATYPE_MISALIGNMENT;
    EXPECT_EQ(ExceptionReportFilter(&pointers_, nullptr), EXCEPTION_CONTINUE_SEARCH);
}

TEST_F(ExceptionReport, AJumpToNowhereNamesNoModuleAndFitsAnyBuffer) {
    record_.ExceptionCode = 0x1234;
    // The zeroed context has EIP 0. No module contains that address, so EXR_MODULE adds no line,
    // and none of the bytes there can be read.
    EXPECT_EQ(Report(EXR_EXCEPTION | EXR_MODULE | EXR_CODEBYTES),
              "Exception 0x1234 (Unknown Type) IP:0x0\r\n"
              "Bytes at CS:EIP:\r\n"
              " 00000000: .. .. .. .. .. .. .. .. ........\r\n"
              " 00000008: .. .. .. .. .. .. .. .. ........\r\n");
    const std::string whole = Report(0);
    // A report cut short must be the beginning of the whole one. At size 1 there is room for the
    // terminator alone.
    for (const int size : {1, 20, 95, 300, 600}) EXPECT_TRUE(whole.starts_with(Report(0, size))) << size;
}

TEST_F(ExceptionReport, DumpsStopAtTheCountAndMarkWhatCannotBeRead) {
    // Stored with the low byte first, as 41 42 43 0A: "ABC" and a line feed, which the text column
    // shows as a dot. It is the last readable word, so bytes five and six of the dump fall on the
    // inaccessible page.
    stack_[kWords - 1] = 0x0A434241;
    const uintptr_t last = AddressOf(&stack_[kWords - 1]);
    char text[200];
    const int length = FormatHexDump(text, sizeof(text), last, 6);
    EXPECT_EQ(std::string(text, length), Print(" %08X: 41 42 43 0A .. ..       ABC...\r\n", last));
    FormatDwordDump(text, sizeof(text), last, 2);
    EXPECT_EQ(text, Print(" %08X: 0A434241 ........ \r\n", last));

    // The three words dumped below are an address in kernel32, one in the test program and one
    // that can't be read. Each sets a flag of its own, but only one hit is counted.
    stack_[kWords - 2] = AddressOf(GetModuleHandleW(L"kernel32")) + 5;
    stack_[kWords - 1] = AddressOf(kFaultingInstruction);
    UINT flags = 0;
    int hits = 0;
    FormatStackDump(text, sizeof(text), last - 4, 3, &flags, &hits);
    EXPECT_EQ(flags, kStackUnreadable | kStackApplicationModule | kStackOtherModule);
    EXPECT_EQ(hits, 1);
}

TEST_F(ExceptionReport, TheDeepStackShowsOnlyLikelyCallsAndTheirArguments) {
    // One letter for each line: t(op or bottom), c(all), a(rgument), u(nreadable).
    const auto outline = [this] {
        std::string text = Report(EXR_STACK);
        // The order matters. The last pattern would also match unreadable lines, and argument
        // lines from their second space on, so the narrower patterns have to be replaced first.
        for (const auto& [line, letter] : {std::pair{">.*\r\n", "c"},
                                           {"  [0-9A-F]{8}:.*\r\n", "a"},
                                           {" [0-9A-F]{8}: \\..*\r\n", "u"},
                                           {" [0-9A-F]{8}:.*\r\n", "t"}})
            text = std::regex_replace(text, std::regex(line), letter);
        return text;
    };
    // Plants eight addresses that look like return addresses. In the outline below, four of them
    // appear with four argument lines each and two more without; the rest are left out.
    for (int word = 100; word < 900; word += 100) stack_[word] = AddressOf(kFaultingInstruction);
    context_.Esp = AddressOf(stack_);
    EXPECT_EQ(outline(), "Stack Dump:\r\nttttttttttttttttcaaaacaaaacaaaacaaaacc- - -\r\ntttt");
    // With only 18 words up to the end of the page, all of them are listed and no search for calls
    // follows.
    context_.Esp = AddressOf(&stack_[kWords - 18]);
    EXPECT_EQ(outline(), "Stack Dump:\r\n" + std::string(18, 't'));
    // Two readable words are left, and the other 14 lines of the top part are marked as
    // unreadable.
    context_.Esp = AddressOf(&stack_[kWords - 2]);
    EXPECT_EQ(outline(), "Stack Dump:\r\ntt" + std::string(14, 'u'));
}

}  // namespace
