/*
 * Exercises a growable array in its two layouts: elements stored in place, or pointers to
 * separately allocated blocks. MakeArray and MakeNumbers build the arrays, and Contents turns
 * either layout back into a plain list of integers for comparison. The tests go through capacity
 * steps, moving of runs, ownership of blocks, sorting with searching, and locked use by several
 * threads. Refused calls are mixed in with successful ones, and the contents compared afterwards
 * show that they changed nothing.
 */
#include "foundation/dynarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <thread>

namespace {

using Numbers = std::vector<int>;

UniqueDynArray MakeArray(uint32_t flags, int elementSize = sizeof(int), int capacity = 0, int step = 0) {
    UniqueDynArray array;
    EXPECT_EQ(DynArray::Create(array.Put(), elementSize, capacity, step, flags), S_OK);
    return array;
}

UniqueDynArray MakeNumbers(const Numbers& numbers) {
    UniqueDynArray array = MakeArray(DA_INLINE);
    EXPECT_EQ(array->Insert(DynArray::kEnd, numbers.data(), numbers.size()), S_OK);
    return array;
}

Numbers Contents(const UniqueDynArray& array) {
    // In-place elements are the integers themselves; otherwise each element points to a block that
    // must hold at least one int.
    if (array->GetFlags() & DA_INLINE) return {array->Elements<int>().begin(), array->Elements<int>().end()};
    Numbers numbers;
    for (const int* block : array->Elements<int*>()) numbers.push_back(*block);
    return numbers;
}

int CompareNumbers(void*, const void* key, const void* element) {
    // The sign follows key minus element, so a negative result puts the key first. The values must
    // be close enough for their difference to fit an int.
    return *static_cast<const int*>(key) - *static_cast<const int*>(element);
}

TEST(DynArray, CapacityMovesInWholeSteps) {
    EXPECT_EQ(MakeArray(0)->Capacity(), 16);
    // Five elements in steps of four take two steps, hence 8.
    EXPECT_EQ(MakeArray(0, 4, 5, 4)->Capacity(), 8);
    EXPECT_EQ(MakeArray(0, 4, 1, 100000)->Capacity(), 66560);
    // Without DA_INLINE an element is a pointer, so the requested 8 is ignored and the size is 4.
    // In place, 5 is rounded up to 8.
    EXPECT_EQ(MakeArray(0, 8)->ElementSize(), 4);
    EXPECT_EQ(MakeArray(DA_INLINE, 5)->ElementSize(), 8);

    const UniqueDynArray array = MakeArray(DA_INLINE);
    ASSERT_EQ(array->SetCount(40, false), S_OK);
    // Forty elements need three steps of 16; the twenty left after the removal need two.
    EXPECT_EQ(array->Capacity(), 48);
    array->RemoveRange(0, 20, true);
    EXPECT_EQ(array->Capacity(), 32);
    array->RemoveRange(0, DynArray::kEnd, true);
    EXPECT_EQ(array->Capacity(), 0);
    // The failed growth must leave an array that can still be used, with new elements set to zero.
    EXPECT_EQ(array->Grow(INT32_MAX), E_OUTOFMEMORY);
    EXPECT_EQ(array->SetCount(3, false), S_OK);
    EXPECT_EQ(Contents(array), Numbers(3, 0));
}

TEST(DynArray, InsertsRemovesAndMovesRuns) {
    const UniqueDynArray array = MakeNumbers({1, 4, 5});
    const int middle[] = {2, 3};
    EXPECT_EQ(array->Insert(1, middle, 2), S_OK);
    // The target index counts in the finished array: taking 1, 2 out of 1 2 3 4 5 and placing them
    // at 3 gives 3 4 5 1 2.
    EXPECT_EQ(array->Move(0, 3, 2), S_OK);
    EXPECT_EQ(Contents(array), (Numbers{3, 4, 5, 1, 2}));
    // A target of -1 means the front, so this restores 1 2 3 4 5, and removing two elements at 1
    // leaves 1 4 5.
    EXPECT_EQ(array->Move(3, -1, DynArray::kEnd), S_OK);
    EXPECT_EQ(array->RemoveRange(1, 2), S_OK);
    // Index 3 is the end of the three elements, where an empty tail may be removed. Index 5 below
    // lies beyond it and is refused.
    EXPECT_EQ(array->RemoveRange(3, DynArray::kEnd), S_OK);

    EXPECT_EQ(array->Insert(0, nullptr, 1), E_FAIL);
    EXPECT_EQ(array->RemoveRange(5, 1), E_FAIL);
    EXPECT_EQ(array->RemoveRange(-1, -1), E_FAIL);
    EXPECT_EQ(array->Move(2, 0, 2), E_FAIL);
    EXPECT_EQ(array->Move(-1, 0, 1), E_INVALIDARG);
    EXPECT_EQ(Contents(array), (Numbers{1, 4, 5}));
}

TEST(DynArray, OwnsBlocksAndHandsThemOn) {
    const UniqueDynArray source = MakeArray(DA_OWNEDBLOCKS);
    const UniqueDynArray target = MakeArray(DA_OWNEDBLOCKS);
    const UniqueDynArray apart = MakeArray(DA_OWNEDBLOCKS | DA_PRIVATEHEAP);
    for (int number = 0; number < 4; ++number) {
        int position = -1;
        // Position 99 is past the end, so the copy is appended and its real index is reported.
        EXPECT_EQ(source->AddCopy(&number, sizeof number, 99, &position), S_OK);
        EXPECT_EQ(position, number);
    }
    void* block = nullptr;
    // An owning array does not take a pointer by value; a block enters it as a copy, through the
    // pending slot or from another array.
    EXPECT_EQ(target->InsertByValue(0, &block), E_FAIL);
    ASSERT_EQ(target->AllocPending(sizeof(int), &block), S_OK);
    *static_cast<int*>(block) = 9;
    // One block can be pending at a time, so a second request fails until InsertPending has placed
    // the first.
    EXPECT_EQ(target->AllocPending(1, &block), E_FAIL);
    EXPECT_EQ(target->InsertPending(0), S_OK);

    // Blocks change owner without being copied, which is refused when one side has a private heap.
    EXPECT_EQ(apart->MoveBlocksFrom(0, *source.Get(), 0, 1), E_FAIL);
    EXPECT_EQ(target->MoveBlocksFrom(0, *source.Get(), 1, 2), S_OK);
    // Growing a block keeps its contents: the 1 is still there in the comparison below.
    EXPECT_EQ(target->ReallocElement(0, 5000), S_OK);
    EXPECT_EQ(Contents(source), (Numbers{0, 3}));
    EXPECT_EQ(Contents(target), (Numbers{1, 2, 9}));
    EXPECT_EQ(target->MemorySize(0), 5000);
    EXPECT_EQ(apart->AddCopy(nullptr, 12), S_OK);
    EXPECT_EQ(apart->MemorySize(0), 12);
}

TEST(DynArray, SortsMergesAndSearches) {
    for (const auto sort : {&DynArray::Sort, &DynArray::HeapSort}) {
        const UniqueDynArray array = MakeNumbers({50, 10, 70, 30, 10, 20, 60});
        (array.Get()->*sort)(nullptr, CompareNumbers);
        // The merged array is handed over unsorted and the result must still be in order.
        array->MergeSorted(*MakeNumbers({80, 5, 40}).Get(), nullptr, CompareNumbers);
        const Numbers sorted = {5, 10, 10, 20, 30, 40, 50, 60, 70, 80};
        ASSERT_EQ(Contents(array), sorted);

        for (const int key : {0, 5, 25, 30, 75, 80, 99}) {
            // The expected place is the first element not less than the key: 25 gives 4 and 99
            // gives 10, the end.
            const int place = std::ranges::lower_bound(sorted, key) - sorted.begin();
            const int found = std::ranges::count(sorted, key) ? place : -1;
            EXPECT_EQ(array->FindInsertPos(&key, 0, DynArray::kEnd, CompareNumbers), place);
            EXPECT_EQ(array->BinarySearch(&key, 0, DynArray::kEnd, CompareNumbers), found);
            EXPECT_EQ(array->Find(0, DynArray::kEnd, &key), found);
            // The range starts at index 1 and holds nothing but 10s and at most the 20, so neither
            // 5 just before it nor 30 just behind it may be found.
            EXPECT_EQ(array->BinarySearch(&key, 1, 3, CompareNumbers), -1);
        }
    }
}

TEST(DynArray, ALockedArrayServesManyThreadsAlsoFromTheCallersHeader) {
    DynArray* onHeap = MakeArray(DA_THREADSAFE | DA_OWNEDBLOCKS).Detach();
    DynArray header;
    ASSERT_EQ(DynArray::DetachHeader(&onHeap, &header), S_OK);
    // The array now lives in the caller's header, which is declared first and so outlives its
    // owner.
    UniqueDynArray array(&header);
    EXPECT_TRUE(DynArray::CheckHeader(&header, sizeof header));

    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&] {
            // Inserting at the front moves the existing elements each time, so unlocked threads
            // would disturb each other. A lost or doubled insert changes the sum, which should be
            // 501000.
            for (int number = 1; number <= 500; ++number) header.AddCopy(&number, sizeof number, 0);
        });
    }
    // Contents takes no lock, so the threads must have ended before it reads.
    for (std::thread& thread : threads) thread.join();
    const Numbers numbers = Contents(array);
    EXPECT_EQ(std::accumulate(numbers.begin(), numbers.end(), 0), 4 * 500 * 501 / 2);
    array.Reset();
    EXPECT_FALSE(header.IsValid());
}

}  // namespace
