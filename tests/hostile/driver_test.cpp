// A run without a report means something only if faults like these would have made one.
#include "tests/hostile/driver.h"

#include <gtest/gtest.h>

#include "foundation/bytes.h"
#include "foundation/exception_guard.h"
#include "foundation/memory.h"

namespace {

// A count of four bytes, and as many bytes after it. Each parser below trusts the count.
const test::Bytes kCounted = {4, 0, 0, 0, 'd', 'a', 't', 'a'};

volatile int g_sink;

int CountOf(const test::Bytes& input) { return ByteReader(input).Read<int32_t>(); }

void ReadsPastItsBlock(const test::Bytes& input) {
    GlobalBlock block;
    if (block.Assign(input)) RunGuarded([&] { g_sink = block.data()[std::clamp(CountOf(input), 0, 100)]; });
}

void WritesOneByteTooFar(const test::Bytes& input) {
    const auto block = std::make_unique<volatile uint8_t[]>(5);
    block[std::clamp(CountOf(input), 0, 5)] = 0;
}

void WritesAfterFreeing(const test::Bytes& input) {
    volatile uint8_t* volatile block = static_cast<uint8_t*>(AllocMemory(8));
    FreeMemory(const_cast<uint8_t*>(block));
    if (CountOf(input) > 4) block[0] = 1;
}

void Overflows(const test::Bytes& input) { g_sink = CountOf(input) * 1000; }

void AllocatesByTheCount(const test::Bytes& input) { FreeMemory(AllocMemory(CountOf(input))); }

void Leaks(const test::Bytes& input) {
    void* block = AllocMemory(1);
    if (CountOf(input) == 4) FreeMemory(block);
}

TEST(HostileDriver, ReportsPlantedFaults) {
    const std::pair<test::EntryPoint, const char*> kPlanted[] = {
        {ReadsPastItsBlock, "access violation"}, {WritesOneByteTooFar, "heap damaged"},
        {WritesAfterFreeing, "heap damaged"},    {Overflows, "undefined behaviour"},
        {AllocatesByTheCount, "demand for"},     {Leaks, "leak"},
    };
    for (const auto& [parser, report] : kPlanted) EXPECT_DEATH(test::TryDamaged({kCounted}, parser), report);
}

}  // namespace
