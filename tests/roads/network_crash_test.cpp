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

// In the process that is to end: it plays a stream whose sink faults while it holds the lock.
void CrashHolding(const std::wstring& lock) {
    const test::LoopbackServer station(test::MakeMp3({.kilobits = 128, .seconds = 2}));
    Listener listener;
    listener.afterSamples = [&] {
        TakeLock(lock);
        asm volatile("movl $1, 0x10");
        return true;
    };
    ASSERT_EQ(listener.Open(station.Url()), S_OK);
    listener.Start();
    // Nothing here may need the lock: the process is ended while this thread sleeps.
    Sleep(120000);
}

// Each in a process of its own, which is this program run again for this test alone.
TEST(NetworkCrash, AFaultWhileHoldingALockThatTheReportNeedsEndsTheProcess) {
    wchar_t held[32] = {};
    if (GetEnvironmentVariableW(kHeldLockVariable, held, std::size(held)) > 0) return CrashHolding(held);

    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test.test_suite_name()) + "." + test.name();
    for (const wchar_t* lock : {L"process heap", L"runtime heap", L"loader"}) {
        std::wstring command =
            L"\"" + std::wstring(program) + L"\" --gtest_filter=" + std::wstring(filter.begin(), filter.end());
        SetEnvironmentVariableW(kHeldLockVariable, lock);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        const BOOL started =
            CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
        SetEnvironmentVariableW(kHeldLockVariable, nullptr);
        ASSERT_TRUE(started) << lock;
        const UniqueHandle child(process.hProcess);
        CloseHandle(process.hThread);

        const bool ended = WaitForSingleObject(child.Get(), 30000) == WAIT_OBJECT_0;
        EXPECT_TRUE(ended) << lock << ": the process still waits for the report";
        if (!ended) TerminateProcess(child.Get(), 1);
        DWORD exitCode = 0;
        GetExitCodeProcess(child.Get(), &exitCode);
        EXPECT_EQ(exitCode, EXCEPTION_ACCESS_VIOLATION) << lock;
    }
}

}  // namespace
