#pragma once

// What the machine alone gives a JACK client: a plain client on the same server whose process
// callback runs a fixed loop of a chosen cost, counting the server's xruns and its own cycles over
// budget, to set beside the engine's figures. And a real-time hog that preempts a chosen thread for
// a while, the control that a block held up by the machine is told from one whose own work ran long.

#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>
#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <atomic>
#include <ctime>
#include <sched.h>
#include <semaphore.h>
#include <thread>
#include <vector>

namespace fervaline_bench
{

/** The calling thread's CPU time in milliseconds. */
inline double threadCpuMs() noexcept
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
}

/** Spends that many milliseconds of the calling thread's CPU time. */
inline void spendCpuMs (double ms) noexcept
{
    for (const auto end = threadCpuMs() + ms; threadCpuMs() < end;)
    {}
}

//==============================================================================
/** A thread at a real-time priority above the audio threads' that, when asked, takes the asking
    thread's core for a while: the asking thread is pinned to its core until it lets go, so it
    cannot escape to another one. For checks only (the asks are system calls). */
class PreemptingHog
{
public:
    explicit PreemptingHog (double holdMs)  : hold (holdMs)
    {
        ::sem_init (&wake, 0, 0);
        thread = std::thread ([this] { run(); });
    }

    ~PreemptingHog()
    {
        quit = true;
        ::sem_post (&wake);
        thread.join();
        ::sem_destroy (&wake);
    }

    /** Pins the calling thread to its core and sends the hog there. */
    void preemptCallingThread() noexcept
    {
        CPU_ZERO (&callerMask);
        ::sched_getaffinity (0, sizeof (callerMask), &callerMask);
        const auto cpu = ::sched_getcpu();
        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (cpu, &one);
        ::sched_setaffinity (0, sizeof (one), &one);
        target = cpu;
        ::sem_post (&wake);
    }

    /** Lets the calling thread, pinned by preemptCallingThread, go back to its cores. */
    void releaseCallingThread() noexcept
    {
        ::sched_setaffinity (0, sizeof (callerMask), &callerMask);
    }

    int getTimesHeld() const noexcept   { return timesHeld.load(); }

private:
    void run()
    {
        sched_param p {};
        p.sched_priority = 50;
        ::pthread_setschedparam (::pthread_self(), SCHED_FIFO, &p);
        cpu_set_t all;
        CPU_ZERO (&all);
        ::sched_getaffinity (0, sizeof (all), &all);

        for (;;)
        {
            while (::sem_wait (&wake) != 0)
            {}

            if (quit)
                return;

            cpu_set_t one;
            CPU_ZERO (&one);
            CPU_SET (target.load(), &one);
            ::sched_setaffinity (0, sizeof (one), &one);

            for (const auto end = juce::Time::getMillisecondCounterHiRes() + hold; juce::Time::getMillisecondCounterHiRes() < end;)
            {}

            ++timesHeld;
            ::sched_setaffinity (0, sizeof (all), &all);
        }
    }

    const double hold;
    sem_t wake;
    std::atomic<int> target { 0 }, timesHeld { 0 };
    std::atomic<bool> quit { false };
    cpu_set_t callerMask {};
    std::thread thread;
};

//==============================================================================
/** A JACK client of its own on the server that JACK_DEFAULT_SERVER names. While it plays, each
    process cycle runs a plain loop for a set number of rounds and is timed in wall and thread CPU
    time into a table made beforehand; the server's xruns meanwhile are counted. Its process thread
    asks for the engine's audio priority, so that both meet the machine alike. */
class PlainJackClient
{
public:
    explicit PlainJackClient (int maxCycles)  : wall ((size_t) maxCycles), cpu ((size_t) maxCycles)
    {
        client = ::jack_client_open ("fervaline-bench-control", JackNoStartServer, nullptr);

        if (client == nullptr)
            return;

        ::jack_set_process_callback (client, processCallback, this);
        ::jack_set_xrun_callback (client, xrunCallback, this);
        budgetMs = 1000.0 * ::jack_get_buffer_size (client) / (double) ::jack_get_sample_rate (client);
    }

    ~PlainJackClient()
    {
        if (client != nullptr)
            ::jack_client_close (client);
    }

    bool isOpen() const noexcept        { return client != nullptr; }
    double getBudgetMs() const noexcept { return budgetMs; }

    /** The plain loop's rounds that cost about that much CPU time, as measured on this thread. */
    static int roundsForCpuMs (double ms)
    {
        float data[loopLength] {};
        constexpr int rounds = 2000;
        const auto start = threadCpuMs();
        juce::ignoreUnused (plainLoop (data, rounds));
        const auto perRound = (threadCpuMs() - start) / rounds;
        return perRound > 0.0 ? juce::jmax (1, juce::roundToInt (ms / perRound)) : 1;
    }

    /** Plays for that long with that many rounds of the loop per cycle (the hog, when given,
        preempts one cycle in every injectEvery), adding each cycle's times to the tables. */
    void play (double seconds, int loopRounds, PreemptingHog* hogToUse, int injectEvery)
    {
        rounds = loopRounds;
        hog = hogToUse;
        injectInterval = injectEvery;
        recording = true;

        if (::jack_activate (client) == 0)
        {
            juce::Thread::sleep ((int) (seconds * 1000.0));
            recording = false;
            ::jack_deactivate (client);
        }

        recording = false;
    }

    std::vector<double> getWallTimes() const   { return { wall.begin(), wall.begin() + count.load() }; }
    std::vector<double> getCpuTimes() const    { return { cpu.begin(), cpu.begin() + count.load() }; }
    int getXruns() const noexcept              { return xruns.load(); }

    static constexpr int loopLength = 256;

    /** A chain of dependent multiply-adds over loopLength values, so the compiler cannot shorten it. */
    static float plainLoop (float* data, int numRounds) noexcept
    {
        float y = 0.0f;

        for (int r = 0; r < numRounds; ++r)
            for (int i = 0; i < loopLength; ++i)
                data[i] = y = y * 0.999f + (data[i] + 1.0e-3f) * 1.0e-3f;

        return y;
    }

private:
    static int processCallback (jack_nframes_t, void* arg)
    {
        static_cast<PlainJackClient*> (arg)->process();
        return 0;
    }

    static int xrunCallback (void* arg)
    {
        auto* self = static_cast<PlainJackClient*> (arg);

        if (self->recording.load())
            ++self->xruns;

        return 0;
    }

    void process() noexcept
    {
        if (! askedForPriority)
        {
            askedForPriority = true;
            fervaline_engine::RealtimeScheduling::requestForCurrentThread (fervaline_engine::RealtimeScheduling::audioThreadPriority);
        }

        if (! recording.load())
            return;

        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = threadCpuMs();
        const auto i = count.load();
        const bool inject = hog != nullptr && injectInterval > 0 && (i + 1) % injectInterval == 0;

        if (inject)
            hog->preemptCallingThread();

        sink = plainLoop (data, rounds);

        if (inject)
            hog->releaseCallingThread();

        if (i < (int) wall.size())
        {
            cpu[(size_t) i] = threadCpuMs() - cpuStart;
            wall[(size_t) i] = juce::Time::getMillisecondCounterHiRes() - wallStart;
            count.store (i + 1);
        }
    }

    jack_client_t* client = nullptr;
    double budgetMs = 0.0;
    int rounds = 1, injectInterval = 0;
    PreemptingHog* hog = nullptr;
    bool askedForPriority = false;
    float data[loopLength] {};
    volatile float sink = 0.0f;
    std::vector<double> wall, cpu;
    std::atomic<int> count { 0 }, xruns { 0 };
    std::atomic<bool> recording { false };
};

} // namespace fervaline_bench
