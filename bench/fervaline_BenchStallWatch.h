#pragma once

// Catches the rendering threads inside a block that runs far too long: a watching thread sees the
// block still open after a set time and has each rendering thread print its own call stack to
// stderr (a signal whose handler writes the stack), so that a rare stall shows where it happens.
// Resolve the printed offsets with `addr2line -f -C -e <program> <offset>`.

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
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
    /** Reports blocks open longer than thresholdMs, at most maxReports of them. */
    StallWatch (double thresholdMs, int maxReports)  : threshold (thresholdMs), reportsLeft (maxReports)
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
    void blockStarted() noexcept    { blockStart = juce::Time::getMillisecondCounterHiRes(); ++blockNumber; inBlock = true; }
    void blockEnded() noexcept      { inBlock = false; }

    int getStallsSeen() const noexcept  { return stallsSeen.load(); }

private:
    static constexpr int maxThreads = 32;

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

            if (open < threshold)
                continue;

            reported = blockNumber.load();
            --reportsLeft;
            ++stallsSeen;
            std::fprintf (stderr, "stall: block %lld open for %.1f ms\n", (long long) reported, open);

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

    const double threshold;
    int reportsLeft;
    std::atomic<int> tids[maxThreads] {};
    std::atomic<int> numThreads { 0 }, stallsSeen { 0 };
    std::atomic<double> blockStart { 0.0 };
    std::atomic<juce::int64> blockNumber { 0 };
    std::atomic<bool> inBlock { false }, quit { false };
    static inline std::atomic<bool> stackPrinted { false };
    std::thread watcher;
};

} // namespace fervaline_bench
