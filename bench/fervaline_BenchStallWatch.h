#pragma once

// Catches the rendering threads inside a block that runs far too long: a watching thread sees the
// block still open after a set time and has each rendering thread print its own call stack to
// stderr (a signal whose handler writes the stack), so that a rare stall shows where it happens.
// Resolve the printed offsets with `addr2line -f -C -e <program> <offset>`.
// With a CPU threshold it also catches a block whose callback thread has spent that much of its
// own CPU time in it, however long the block has been open: where a block's CPU time goes when it
// runs far over its usual cost (real work or a spin shows its place; a stall the thread's clock
// counts as its own shows an ordinary place in the render).

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <cstring>
#include <execinfo.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace fervaline_bench
{

class StallWatch
{
public:
    /** Reports blocks open longer than thresholdMs, or in which the callback's thread has spent
        more than cpuThresholdMs of CPU time (0: not watched), at most maxReports of them. */
    StallWatch (double thresholdMs, int maxReports, double cpuThresholdMs = 0.0)
        : threshold (thresholdMs), cpuThreshold (cpuThresholdMs), reportsLeft (maxReports)
    {
        void* frames[4];
        ::backtrace (frames, 4);    // loads the unwinder now, not inside the first signal

        struct sigaction action {};
        action.sa_handler = printOwnStack;
        action.sa_flags = SA_RESTART;
        ::sigemptyset (&action.sa_mask);
        ::sigaction (SIGUSR2, &action, nullptr);

        watcher = std::thread ([this] { watch(); });
    }

    ~StallWatch()
    {
        quit = true;
        watcher.join();
        ::signal (SIGUSR2, SIG_DFL);
    }

    /** The calling thread renders blocks: it is asked for its stack in a stall. Any thread, once
        (later calls do nothing); no allocation. */
    void registerCallingThread() noexcept
    {
        thread_local const StallWatch* registeredWith = nullptr;

        if (registeredWith == this)
            return;

        registeredWith = this;
        const auto i = numThreads.fetch_add (1);

        if (i < maxThreads)
            tids[i] = (int) ::syscall (SYS_gettid);
    }

    /** The callback's thread opens and closes each block. */
    void blockStarted() noexcept
    {
        if (cpuThreshold > 0.0)
        {
            if (! hasCallbackClock.load())
            {
                clockid_t c {};

                if (::pthread_getcpuclockid (::pthread_self(), &c) == 0)
                {
                    callbackClock = c;
                    hasCallbackClock = true;
                }
            }

            blockCpuStart = readClockMs (CLOCK_THREAD_CPUTIME_ID);
        }

        blockStart = juce::Time::getMillisecondCounterHiRes();
        ++blockNumber;
        inBlock = true;
    }

    void blockEnded() noexcept      { inBlock = false; }

    int getStallsSeen() const noexcept  { return stallsSeen.load(); }

private:
    static constexpr int maxThreads = 32;

    static double readClockMs (clockid_t c) noexcept
    {
        timespec t {};
        return ::clock_gettime (c, &t) == 0 ? (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6 : -1.0;
    }

    /** A thread's state, the CPU it last ran on, its scheduler figures (time on a CPU, time
        waiting for one, in ns; times it ran) and its kernel stack from /proc (the stack is readable
        by root only, and empty for a thread running now). */
    static void printKernelStack (int tid)
    {
        const auto task = juce::File ("/proc/self/task/" + juce::String (tid));
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto stack = task.getChildFile ("stack").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});
        const auto state = fields[0];
        const auto cpu = fields[36];     // field 39 of the whole line: the CPU it last ran on
        const auto schedstat = task.getChildFile ("schedstat").loadFileAsString().trim();
        std::fprintf (stderr, "stall: thread %d state %s cpu %s schedstat %s, kernel stack:\n%s", tid, state.toRawUTF8(),
                      cpu.toRawUTF8(), schedstat.toRawUTF8(), stack.toRawUTF8());
    }

    /** The callback thread's CPU time in the open block, or -1. */
    double callbackCpuInBlockMs() const noexcept
    {
        if (! hasCallbackClock.load())
            return -1.0;

        const auto now = readClockMs (callbackClock.load());
        return now < 0.0 ? -1.0 : now - blockCpuStart.load();
    }

    static void writeText (const char* text) noexcept
    {
        [[maybe_unused]] auto written = ::write (2, text, std::strlen (text));
    }

    static void printOwnStack (int) noexcept
    {
        const auto savedErrno = errno;
        char line[64] = "stall: stack of thread ";
        auto tid = (unsigned) ::syscall (SYS_gettid);
        char digits[16];
        int n = 0;

        do { digits[n++] = (char) ('0' + tid % 10); tid /= 10; } while (tid > 0 && n < 15);

        auto len = std::strlen (line);

        while (n > 0)
            line[len++] = digits[--n];

        line[len++] = '\n';
        line[len] = 0;
        writeText (line);

        void* frames[48];
        ::backtrace_symbols_fd (frames, ::backtrace (frames, 48), 2);
        stackPrinted = true;
        errno = savedErrno;
    }

    void watch()
    {
        juce::int64 reported = 0;

        while (! quit)
        {
            juce::Thread::sleep (2);

            if (! inBlock.load() || reported == blockNumber.load() || reportsLeft <= 0)
                continue;

            const auto open = juce::Time::getMillisecondCounterHiRes() - blockStart.load();
            const auto cpu = cpuThreshold > 0.0 ? callbackCpuInBlockMs() : -1.0;

            if (open < threshold && ! (cpuThreshold > 0.0 && cpu > cpuThreshold))
                continue;

            reported = blockNumber.load();
            --reportsLeft;
            ++stallsSeen;
            std::fprintf (stderr, "stall: block %lld open for %.1f ms, callback cpu %.2f ms, at %.6f s (monotonic)\n",
                          (long long) reported, open, cpu, juce::Time::getMillisecondCounterHiRes() / 1000.0);

            // First where each thread is in the kernel now (a thread asleep in a page fault or a
            // lock runs its signal handler only once it wakes), then the threads' own stacks.
            for (int i = 0; i < juce::jmin (maxThreads, numThreads.load()); ++i)
                printKernelStack (tids[i].load());

            for (int i = 0; i < juce::jmin (maxThreads, numThreads.load()); ++i)
            {
                stackPrinted = false;

                if (::syscall (SYS_tgkill, ::getpid(), tids[i].load(), SIGUSR2) != 0)
                    continue;   // that thread has ended

                for (int wait = 0; wait < 100 && ! stackPrinted.load(); ++wait)
                    juce::Thread::sleep (1);
            }
        }
    }

    const double threshold, cpuThreshold;
    int reportsLeft;
    std::atomic<clockid_t> callbackClock {};
    std::atomic<bool> hasCallbackClock { false };
    std::atomic<double> blockCpuStart { 0.0 };
    std::atomic<int> tids[maxThreads] {};
    std::atomic<int> numThreads { 0 }, stallsSeen { 0 };
    std::atomic<double> blockStart { 0.0 };
    std::atomic<juce::int64> blockNumber { 0 };
    std::atomic<bool> inBlock { false }, quit { false };
    static inline std::atomic<bool> stackPrinted { false };
    std::thread watcher;
};

} // namespace fervaline_bench
