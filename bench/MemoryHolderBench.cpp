// Cost of the library's own allocators against the C heap:
//  - the temporary holder (MemoryHolderTmp: six bins of fixed-size chunks with a
//    bitmap of used chunks per page), a block taken and given back at once, and
//    a churn over many live blocks spread over several pages;
//  - the fixed holder (MemoryHolderFixed: blocks cut one after the other from
//    large pages, all given back at once with clear());
//  - UtMemory::malloc_exe, the front every buffer goes through, with a
//    MemoryParam over a fixed holder and with the temporary memory.
//
//   bench_MemoryHolderBench [--benchmark_filter=...]
//
// Argument: block size in bytes (16, 48, 100, 200, 400 fall into the five
// bins of shared pages; 2000 gets a page of its own). Items per second are
// blocks allocated per second.
//
// The library's pages come from an allocator that keeps the pages given back
// and hands them out again, as a host's pool would: with the C heap straight
// under the holders, every clear() of a large fixed holder gives the memory
// back to the system and the next batch pays page faults, which would hide the
// holders' own cost.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/BenchMain.h"
#include "kinemo/Kinemo.h"
#include "kinemo/memory/LDAllocator.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryHolderTmp.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"

namespace {

using kinemo::LDAllocator;
using kinemo::MemoryHolderFixed;
using kinemo::MemoryParam;
using kinemo::UtMemory;

const int WORD_ALIGN = (int)sizeof(void*);
// Page source that reuses pages given back (of the same size) before asking
// the C heap. Each page is preceded by a 16-byte field holding its size.
class RecyclingPageAllocator : public LDAllocator {
public:
    void* allocMemory(unsigned int size, Type) override {
        for (size_t i = 0; i < freePages.size(); ++i) {
            if (sizeOf(freePages[i]) != size) continue;
            void* page = freePages[i];
            freePages[i] = freePages.back();
            freePages.pop_back();
            return page;
        }
        char* memory = static_cast<char*>(std::malloc(SIZE_FIELD + (size_t)size));
        if (memory == nullptr) return nullptr;
        *reinterpret_cast<unsigned int*>(memory) = size;
        return memory + SIZE_FIELD;
    }
    void freeMemory(void* page, Type) override { freePages.push_back(page); }
    void dispose() override {
        for (void* page : freePages) std::free(static_cast<char*>(page) - SIZE_FIELD);
        freePages.clear();
    }

private:
    static const size_t SIZE_FIELD = 16;
    static unsigned int sizeOf(void* page) {
        return *reinterpret_cast<unsigned int*>(static_cast<char*>(page) - SIZE_FIELD);
    }
    std::vector<void*> freePages;
};

RecyclingPageAllocator pageAllocator;

// Blocks live at once in the churn benchmarks.
const int LIVE_BLOCKS = 512;
// Blocks cut from a fixed holder before it gives its pages back.
const int FIXED_BATCH = 1024;
// Page size of the benchmarked fixed holder, as the model definition uses.
const unsigned int FIXED_PAGE_SIZE = 8192;

void blockSizes(benchmark::internal::Benchmark* bench) {
    for (int size : {16, 48, 100, 200, 400, 2000}) bench->Arg(size);
}

// Goal: a temporary block taken and given back at once costs a constant bitmap
// scan and a bit flip, whatever its bin.
void BM_TmpMallocFree(benchmark::State& state) {
    const unsigned int size = (unsigned int)state.range(0);
    for (auto _ : state) {
        void* block = UtMemory::tmpMemoryHolderImpl->malloc_exe(size, WORD_ALIGN);
        benchmark::DoNotOptimize(block);
        UtMemory::free_exe(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TmpMallocFree)->Apply(blockSizes);

// The same with the C heap, for comparison.
void BM_HeapMallocFree(benchmark::State& state) {
    const size_t size = (size_t)state.range(0);
    for (auto _ : state) {
        void* block = std::malloc(size);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeapMallocFree)->Apply(blockSizes);

// Slot of the churn benchmarks freed and refilled at step i: a fixed scatter
// over all live blocks, so frees land on full and partly used pages alike.
int churnSlot(long long i) {
    return (int)((i * 193) % LIVE_BLOCKS);
}

// Goal: with many live blocks over several pages of a bin, freeing and taking
// a block stays constant time for the chosen page (full pages stay out of the
// search).
void BM_TmpChurn(benchmark::State& state) {
    const unsigned int size = (unsigned int)state.range(0);
    kinemo::MemoryHolderTmp* holder = UtMemory::tmpMemoryHolderImpl;
    std::vector<void*> live(LIVE_BLOCKS);
    for (void*& block : live) block = holder->malloc_exe(size, WORD_ALIGN);
    long long step = 0;
    for (auto _ : state) {
        void*& block = live[churnSlot(step++)];
        UtMemory::free_exe(block);
        block = holder->malloc_exe(size, WORD_ALIGN);
        benchmark::DoNotOptimize(block);
    }
    for (void* block : live) UtMemory::free_exe(block);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TmpChurn)->Apply(blockSizes);

// The same with the C heap, for comparison.
void BM_HeapChurn(benchmark::State& state) {
    const size_t size = (size_t)state.range(0);
    std::vector<void*> live(LIVE_BLOCKS);
    for (void*& block : live) block = std::malloc(size);
    long long step = 0;
    for (auto _ : state) {
        void*& block = live[churnSlot(step++)];
        std::free(block);
        block = std::malloc(size);
        benchmark::DoNotOptimize(block);
    }
    for (void* block : live) std::free(block);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeapChurn)->Apply(blockSizes);

// FIXED_BATCH blocks cut by allocate(), then all pages given back with clear();
// the page requests are part of the cost.
template <class Allocate>
void fixedBatches(benchmark::State& state, MemoryHolderFixed* holder, Allocate allocate) {
    const unsigned int size = (unsigned int)state.range(0);
    for (auto _ : state) {
        for (int i = 0; i < FIXED_BATCH; ++i) benchmark::DoNotOptimize(allocate(size));
        holder->clear();
    }
    state.SetItemsProcessed(state.iterations() * FIXED_BATCH);
}

// Goal: a fixed holder's allocation is a bump of the head page's pointer (a page
// request every page's worth of blocks), and freeing costs nothing.
void BM_FixedMalloc(benchmark::State& state) {
    MemoryHolderFixed* holder =
        new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "bench-fixed", FIXED_PAGE_SIZE);
    fixedBatches(state, holder, [holder](unsigned int size) { return holder->malloc_exe(size, WORD_ALIGN); });
    delete holder;
}
BENCHMARK(BM_FixedMalloc)->Apply(blockSizes);

// Goal: UtMemory::malloc_exe adds only the choice of the MemoryParam's current
// holder to the fixed holder's bump allocation.
void BM_MallocExeFixed(benchmark::State& state) {
    MemoryHolderFixed* holder =
        new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "bench-fixed", FIXED_PAGE_SIZE);
    MemoryParam* memParam = new (UtMemory::tmpMemoryParam) MemoryParam(holder, nullptr);
    fixedBatches(state, holder,
                 [memParam](unsigned int size) { return UtMemory::malloc_exe(memParam, size); });
    delete memParam;
    delete holder;
}
BENCHMARK(BM_MallocExeFixed)->Apply(blockSizes);

// Goal: UtMemory::malloc_exe and free_exe with no MemoryParam (the temporary
// memory) add only the holder choice and the page-header look-up to the bins.
void BM_MallocExeTmp(benchmark::State& state) {
    const unsigned int size = (unsigned int)state.range(0);
    for (auto _ : state) {
        void* block = UtMemory::malloc_exe(nullptr, size);
        benchmark::DoNotOptimize(block);
        UtMemory::free_exe(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocExeTmp)->Apply(blockSizes);

}  // namespace

int main(int argc, char** argv) {
    return kinemo::bench::runWithLibrary(argc, argv, &pageAllocator);
}
