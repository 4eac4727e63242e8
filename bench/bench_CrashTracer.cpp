#include <benchmark/benchmark.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

// A traced call as every engine function makes it: one push on entry, one pop on exit.
static void tracedCall (benchmark::State& state)
{
    for (auto _ : state)
    {
        FERVALINE_CRASH_TRACER
        benchmark::ClobberMemory();
    }
}

BENCHMARK (tracedCall)->Threads (1)->Threads (8)->UseRealTime();

// Three nested records, as a call chain of traced functions makes them.
static void nestedTracedCalls (benchmark::State& state)
{
    for (auto _ : state)
    {
        FERVALINE_CRASH_TRACER
        {
            FERVALINE_CRASH_TRACER
            {
                FERVALINE_CRASH_TRACER
                benchmark::ClobberMemory();
            }
        }
    }
}

BENCHMARK (nestedTracedCalls)->Threads (1)->Threads (8)->UseRealTime();

BENCHMARK_MAIN();
