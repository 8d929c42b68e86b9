#include "bench/each_benchmark_alone.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// Each says which process ran it.
void Pid(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    state.counters["pid"] = double(getpid());
}
BENCHMARK(Pid)->Name("First");
BENCHMARK(Pid)->Name("Second");

// Ends its process by a signal when EACH_ALONE_ABORT is set: the other results are still kept.
void Aborts(benchmark::State &state)
{
    if (std::getenv("EACH_ALONE_ABORT"))
        std::abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(Aborts);

} // namespace

int main(int argc, char **argv)
{
    if (const int alone = runEachBenchmarkAlone(argc, argv); alone >= 0)
        return alone;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
