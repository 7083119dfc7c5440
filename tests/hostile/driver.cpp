/*
 * Runs an entry point on sound samples and then on damaged copies of them, and ends the process at
 * the first fault. Each input is published in globals before it runs, because the exception
 * handler, the abort handler and the watching thread all report through Fail, which needs the seed
 * and the bytes. Heap figures taken before and after a run reveal leaks and excessive demand.
 */
#include "tests/hostile/driver.h"

#include <gtest/gtest.h>

#include "tests/hostile/checked_heap.h"
#include "tests/hostile/mutator.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <numeric>
#include <thread>

namespace test {
namespace {

constexpr uint32_t kBriefRun = 100;
// An input of 1000 bytes may demand 2097152 + 64 * 1000 = 2161152 bytes.
constexpr size_t kFixedMemory = 2 << 20;
constexpr size_t kMemoryPerInputByte = 64;
constexpr std::chrono::seconds kLongestInput(60);

std::atomic<uint32_t> g_seed = 0;
std::atomic<const Bytes*> g_input = nullptr;
// The watching thread compares this count and not g_input, since successive inputs can lie at the
// same address.
std::atomic<uint32_t> g_inputsStarted = 0;

uint32_t Setting(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    // Text that isn't a number gives 0, not the fallback.
    return text ? std::strtoul(text, nullptr, 10) : fallback;
}

// The addresses are for addr2line.
void PrintCallers(uintptr_t address, const void* frame) {
    const auto* thread = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    std::fprintf(stderr, "at %#x", address);
    // Each frame starts with the caller's frame pointer, followed by the return address. The
    // stack's limits end the walk when damage has overwritten a frame pointer, which would
    // otherwise cause a fault in here.
    for (int depth = 0; depth < 12 && frame >= thread->StackLimit && frame < thread->StackBase; ++depth) {
        const auto* words = static_cast<void* const*>(frame);
        std::fprintf(stderr, " %#x", reinterpret_cast<uintptr_t>(words[1]));
        frame = words[0];
    }
    std::fputc('\n', stderr);
}

[[noreturn]] void Fail(const std::string& fault) {
    // Taking the input away means that a second fault, perhaps while the file is being written,
    // doesn't try to write it again.
    const Bytes* input = g_input.exchange(nullptr);
    const Path kept = host::ProgramFolder() / "failed-input.bin";
    std::fprintf(stderr, "%s; seed %u, input kept as %s\n", fault.c_str(), g_seed.load(), kept.string().c_str());
    std::fflush(stderr);
    if (input) WriteBytes(kept, *input);
    TerminateProcess(GetCurrentProcess(), 1);
    std::abort();
}

LONG CALLBACK FailOnFault(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    // Only codes with both top bits set are errors. Milder ones go on to their own handlers.
    if ((code & ERROR_SEVERITY_ERROR) != ERROR_SEVERITY_ERROR) return EXCEPTION_CONTINUE_SEARCH;
    PrintCallers(exception->ContextRecord->Eip, reinterpret_cast<void*>(exception->ContextRecord->Ebp));
    Fail(code == kHeapDamaged                    ? "heap damaged"
         : code == EXCEPTION_ILLEGAL_INSTRUCTION ? "undefined behaviour"
         : code == EXCEPTION_ACCESS_VIOLATION    ? "access violation"
                                                 : "exception " + std::to_string(code));
}

void FailOnHang() {
    for (;;) {
        const uint32_t started = g_inputsStarted;
        std::this_thread::sleep_for(kLongestInput);
        // An input is caught after 60 to 120 seconds, depending on when in the interval it
        // started.
        if (g_input && g_inputsStarted == started) Fail("hang");
    }
}

bool StartWatching() {
    // Put first in line and called before any handler on the stack, so a fault is reported even
    // where the code would have caught it.
    AddVectoredExceptionHandler(TRUE, FailOnFault);
    // The standard library's own checks end in an abort.
    std::signal(SIGABRT, [](int) { Fail("failed assertion"); });
    std::thread(FailOnHang).detach();
    return true;
}

struct Outcome {
    bool accepted;
    bool leftBlocks;
};

Outcome RunOnce(const Bytes& input, const EntryPoint& entryPoint) {
    ++g_inputsStarted;
    ResetLargestDemand();
    const HeapUse before = GetHeapUse();
    bool accepted = true;
    try {
        entryPoint(input);
    } catch (const host::Failure&) {
        accepted = false;
    }
    if (testing::Test::HasFailure()) Fail("wrong result");
    const HeapUse after = GetHeapUse();
    // The peak starts at the bytes already held, so this is what the input added. Requests that
    // the heap turned down count too.
    const size_t demand = after.largestDemand - before.bytes;
    if (demand > kFixedMemory + kMemoryPerInputByte * input.size())
        Fail("demand for " + std::to_string(demand) + " bytes");
    return {accepted, after.blocks > before.blocks};
}

bool IsAccepted(const Bytes& input, const EntryPoint& entryPoint) {
    [[maybe_unused]] static const bool watching = StartWatching();
    g_input = &input;
    // A second run that again leaves blocks behind is a leak.
    const Outcome outcome = RunOnce(input, entryPoint);
    // A cache grows only the first time.
    if (outcome.leftBlocks && RunOnce(input, entryPoint).leftBlocks) Fail("leak");
    // Cleared before the caller can destroy the input.
    g_input = nullptr;
    return outcome.accepted;
}

}  // namespace

void TryInput(const Bytes& input, const EntryPoint& entryPoint) { IsAccepted(input, entryPoint); }

void TryDamaged(const std::vector<Bytes>& samples, const EntryPoint& entryPoint) {
    // Damage to a sample that is refused anyway would reach little of the code.
    for (const Bytes& sample : samples)
        ASSERT_TRUE(IsAccepted(sample, entryPoint)) << "sample " << &sample - samples.data();

    const uint32_t first = Setting("KELMP3_SEED", 0);
    const uint32_t count = Setting("KELMP3_INPUTS", kBriefRun);
    uint32_t accepted = 0;
    // The seed picks both the sample and the damage: with 5 samples, seed 7 damages sample 2. The
    // unsigned difference keeps the count right when seeds wrap past zero. There must be at least
    // one sample.
    for (g_seed = first; g_seed - first < count; ++g_seed)
        accepted += IsAccepted(Mutate(samples[g_seed % samples.size()], g_seed), entryPoint);
    std::printf("%u damaged inputs: %u accepted, %u refused\n", count, accepted, count - accepted);
}

// Bytes 200, 100 and 5 add up to 305, which is choice 1 of 2. An empty input gives 0, and ways
// must not be 0.
size_t ChoiceFor(const Bytes& input, size_t ways) { return std::accumulate(input.begin(), input.end(), 0u) % ways; }

const host::PluginLibrary& CheckedPlugin() {
    static const host::PluginLibrary library(host::ProgramFolder() / "hostile_tests.exe");
    return library;
}

}  // namespace test
