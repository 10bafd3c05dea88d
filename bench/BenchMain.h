#pragma once

#include <benchmark/benchmark.h>

#include "kinemo/Kinemo.h"

namespace kinemo {
namespace bench {

// The main of a benchmark program: starts the library (its pages from
// allocator, or the C heap when null), runs the benchmarks the command line
// selects and stops the library again.
inline int runWithLibrary(int argc, char** argv, LDAllocator* allocator = nullptr) {
    Kinemo::init(allocator);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Kinemo::dispose();
    return 0;
}

}  // namespace bench
}  // namespace kinemo
