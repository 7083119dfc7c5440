// Hosts whose sinks make the decode thread crash: the plug-in reports it, and the host goes on, unless
// the crash holds what the report needs, when the process ends as it would have without a report.
#include "resources/message_box_ids.h"
#include "tests/roads/listener.h"
#include "tests/support/stack_overflow.h"

#include <malloc.h>
#include <iterator>

namespace {

TEST(NetworkCrashGui, ADecodeThreadThatRunsOutOfStackIsReportedAndTheNextStreamPlays) {
    const test::LoopbackServer station(test::MakeMp3({.kilobits = 128, .seconds = 2}));
    for (int round = 0; round < 2; ++round) {
        Listener listener;
        listener.afterSamples = [] { return test::Recurse() == 0; };
        ASSERT_EQ(listener.Open(station.Url()), S_OK);
        listener.Start();
        const HWND box = test::WaitForWindow(L"MP3 Plug-In");
        test::Click(box, IDC_XMB_DETAILS_BUTTON);
        if (round == 0) test::SaveScreenshot("network_stack_overflow");
        const std::wstring details = test::TextOf(box, IDC_XMB_DETAILS_PANE);
        EXPECT_NE(details.find(L"\r\nException 0xC00000FD (stack overflow) "), std::wstring::npos) << details.c_str();
        EXPECT_NE(details.find(L"\r\nThread: FileIO - MP3_NetRead "), std::wstring::npos);
        test::Click(box, IDOK);
        listener.WaitFor(NET_STATUS_DECODING_ENDED);
    }

    Listener listener;
    EXPECT_EQ(listener.Open(station.Url()), S_OK);
    EXPECT_FALSE(listener.PlayToEnd().empty());
    EXPECT_EQ(listener.Milestones(), (Statuses{6, 1, 7, 3, 4}));
}

constexpr wchar_t kHeldLockVariable[] = L"KELMP3_TEST_HELD_LOCK";
// The exit code of a child whose fault was passed on instead of reported, or that ended in another way.
constexpr DWORD kFaultPassedOn = 0xFA17;

using LockLoaderFunction = LONG(WINAPI*)(ULONG flags, ULONG* disposition, ULONG_PTR* cookie);

void TakeLock(const std::wstring& lock) {
    if (lock == L"process heap") {
        HeapLock(GetProcessHeap());
    } else if (lock == L"runtime heap") {
        HeapLock(reinterpret_cast<HANDLE>(_get_heap_handle()));
    } else {
        static const auto lockLoader = FindExport<LockLoaderFunction>(GetModuleHandleW(L"ntdll"), "LdrLockLoaderLock");
        ULONG_PTR cookie = 0;
        lockLoader(0, nullptr, &cookie);
    }
}

// A fault that the report passes on reaches the process's last filter, which ends the process in a way of
// its own, so that it can't be taken for the reporter's end.
void EndAFaultPassedOnApart() {
    SetUnhandledExceptionFilter(+[](EXCEPTION_POINTERS*) WINAPI -> LONG {
        TerminateProcess(GetCurrentProcess(), kFaultPassedOn);
        return EXCEPTION_CONTINUE_SEARCH;
    });
}

void Fault() { asm volatile("movl $1, 0x10"); }

// In the process that is to end: it plays a stream whose sink faults while it holds the lock.
void CrashHolding(const std::wstring& lock) {
    EndAFaultPassedOnApart();
    const test::LoopbackServer station(test::MakeMp3({.kilobits = 128, .seconds = 2}));
    Listener listener;
    listener.afterSamples = [&] {
        TakeLock(lock);
        Fault();
        return true;
    };
    ASSERT_EQ(listener.Open(station.Url()), S_OK);
    listener.Start();
    // Nothing here may need the lock: the process is ended while this thread sleeps.
    Sleep(120000);
}

// In the process that is to end: one stream's sink faults, and while its report is shown, another's faults
// holding the process heap, without which the box can't close.
void CrashTwice() {
    EndAFaultPassedOnApart();
    const test::LoopbackServer station(test::MakeMp3({.kilobits = 128, .seconds = 2}));
    Listener first, second;
    first.afterSamples = [] {
        Fault();
        return true;
    };
    second.afterSamples = [] {
        while (!FindWindowW(nullptr, L"MP3 Plug-In")) Sleep(10);
        TakeLock(L"process heap");
        Fault();
        return true;
    };
    ASSERT_EQ(first.Open(station.Url()), S_OK);
    ASSERT_EQ(second.Open(station.Url()), S_OK);
    second.Start();
    first.Start();
    Sleep(120000);
}

// This test alone, run again in a process of its own that is told `what` through the variable; its exit code,
// or STILL_ACTIVE when it hadn't ended within 30 s.
DWORD RunAgainApart(const wchar_t* what) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test.test_suite_name()) + "." + test.name();
    std::wstring command =
        L"\"" + std::wstring(program) + L"\" --gtest_filter=" + std::wstring(filter.begin(), filter.end());
    SetEnvironmentVariableW(kHeldLockVariable, what);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(kHeldLockVariable, nullptr);
    if (!started) return 0;
    const UniqueHandle child(process.hProcess);
    CloseHandle(process.hThread);
    if (WaitForSingleObject(child.Get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(child.Get(), 1);
        return STILL_ACTIVE;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(child.Get(), &exitCode);
    return exitCode;
}

std::wstring ToldApart() {
    wchar_t told[32] = {};
    return GetEnvironmentVariableW(kHeldLockVariable, told, std::size(told)) > 0 ? told : L"";
}

// The process ends with the fault's own code, as it would have without a report.
TEST(NetworkCrash, AFaultWhileHoldingALockThatTheReportNeedsEndsTheProcess) {
    if (const std::wstring held = ToldApart(); !held.empty()) return CrashHolding(held);
    for (const wchar_t* lock : {L"process heap", L"runtime heap", L"loader"}) {
        const DWORD exitCode = RunAgainApart(lock);
        EXPECT_NE(exitCode, STILL_ACTIVE) << lock << ": the process still waits for the report";
        EXPECT_EQ(exitCode, EXCEPTION_ACCESS_VIOLATION) << lock;
    }
}

TEST(NetworkCrashGui, ASecondFaultThatHoldsTheHeapWhileTheFirstIsReportedEndsTheProcess) {
    if (!ToldApart().empty()) return CrashTwice();
    const DWORD exitCode = RunAgainApart(L"twice");
    EXPECT_NE(exitCode, STILL_ACTIVE) << "the process still waits for the first report";
    EXPECT_EQ(exitCode, EXCEPTION_ACCESS_VIOLATION);
}

}  // namespace
