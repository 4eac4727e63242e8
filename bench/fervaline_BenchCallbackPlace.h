#pragma once

// Where a block ran: the callback thread's id and the CPU it was on when the block began and when it
// ended, with the block's start on the monotonic clock in seconds (the clock `perf record -k
// CLOCK_MONOTONIC` stamps its samples with). A slow block's line carries them, so that a system-wide
// recording of the bench's cores shows what ran on that CPU meanwhile: samples of the callback all
// through the block (its own code ran), or a gap in every task's samples on that CPU (the host held
// the virtual CPU, while the thread's clock went on). scripts/slow-block-samples reads the two.

#include <cstdio>
#include <string>
#include <vector>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fervaline_bench
{

struct CallbackPlace
{
    int tid = 0, cpuAtStart = -1, cpuAtEnd = -1;
    double startSeconds = 0;

    /** At a block's start: the calling thread and its CPU (a cheap call: no system call for the CPU). */
    static CallbackPlace begin (double startMs) noexcept
    {
        thread_local const int ownTid = (int) ::syscall (SYS_gettid);
        return { ownTid, ::sched_getcpu(), -1, startMs / 1000.0 };
    }

    void end() noexcept     { cpuAtEnd = ::sched_getcpu(); }

    void print (std::FILE* f) const
    {
        std::fprintf (f, "    callback thread %d on cpu %d -> %d, block began at %.6f s (monotonic)\n",
                      tid, cpuAtStart, cpuAtEnd, startSeconds);
    }
};

/** Appends one line per block to a file: the label (e.g. the thread count), the block's start on
    the monotonic clock in seconds, its wall and CPU time in milliseconds, the callback's thread
    and whether the block went to the mixer threads (1) or not (0) (FERVALINE_BENCH_BLOCK_TIMES
    names the file; scripts/slow-block-samples --gaps reads it to tell the time inside the
    engine's blocks from the time around them). */
inline void appendBlockTimes (const std::string& path, const std::string& label, const std::vector<CallbackPlace>& places,
                              const std::vector<double>& wallMs, const std::vector<double>& cpuMs, const std::vector<int>& handedOff)
{
    if (auto* f = std::fopen (path.c_str(), "a"))
    {
        for (size_t i = 0; i < places.size() && i < wallMs.size() && i < cpuMs.size() && i < handedOff.size(); ++i)
            std::fprintf (f, "%s %.6f %.3f %.3f %d %d\n", label.c_str(), places[i].startSeconds, wallMs[i], cpuMs[i], places[i].tid, handedOff[i]);

        std::fclose (f);
    }
}

} // namespace fervaline_bench
