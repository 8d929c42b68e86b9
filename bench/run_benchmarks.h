#pragma once

#include "util/allocator_settings.h"

#include <benchmark/benchmark.h>

// The main() of a benchmark program run by the benchmark library: the allocator set as the program
// sets it, then every benchmark the arguments select.
inline int runBenchmarks(int argc, char **argv)
{
    AllocatorSettings::apply();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
