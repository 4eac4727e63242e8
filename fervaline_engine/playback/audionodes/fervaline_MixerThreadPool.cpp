#include "fervaline_MixerThreadPool.h"
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_RealtimeScheduling.h>
#include <fervaline_engine/utilities/fervaline_ThreadPriority.h>

#include <sched.h>

namespace fervaline_engine::MultiCPU
{

namespace
{
    /** The block and depth of the input the calling thread renders, if it renders one: a job
        opened in there belongs to that block, one level deeper. */
    struct TaskScope
    {
        std::uint32_t block;
        int depth;
    };

    thread_local const TaskScope* currentTask = nullptr;
    thread_local bool onMixerThread = false;

    // Which share of a job's inputs the thread takes first: 0 for the thread that opens the
    // jobs (the audio or render thread), 1... for the mixer threads.
    thread_local int threadSlot = 0;

    std::atomic<bool> threadStartsFail { false };

    // How long a thread sleeps between blocks before it looks for work anyway.
    std::atomic<long> longestSleepMicroseconds { 1000000L };

    void pause() noexcept
    {
        __builtin_ia32_pause();
    }

    /** Seconds of the high-resolution clock, cheap enough to read in a spin loop now and then. */
    double now() noexcept
    {
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks());
    }

    // A thread that waits for the inputs of its own job looks for work this long before it
    // sleeps: longer than a block's last inputs take on the other threads, so that the owner's
    // core stays awake. A core left idle in mid-block can take milliseconds to be woken again
    // on a virtual machine (the host has to schedule it), and the wake comes just when the
    // inputs are done. Only an input stuck far longer puts the owner to sleep; meanwhile a
    // mixer thread that the owner preempted moves to a core running lower priority work.
    constexpr double ownerSpinSeconds = 1.0e-3;

    // A mixer thread goes on looking this long after the last block closed, so that the next
    // mixer of the same callback (another output, the MIDI graph) finds it awake.
    constexpr double lingerSeconds = 100.0e-6;

    // A thread that has spun this long without work lets others in between looks: of its own
    // priority while the threads serve the audio callback (it outranks them, and a nap would
    // make them late for a block's next job), and any thread by a short nap otherwise. A job's
    // owner or an offline render's thread may be an ordinary thread on this core, and a
    // real-time thread that spins holds it off until the system's real-time limit cuts in,
    // most of a second later.
    constexpr double yieldAfterSeconds = 200.0e-6;
    constexpr long napMicroseconds = 20;

    // Each nap that found nothing after it doubles the next, up to this: several threads that
    // share a core take turns, one looking while the others nap, and with 20-us naps three of them
    // kept the core full (an ordinary owner got to finish its block only when the system's
    // real-time limit cut in, a second later). At the longest the looks take a few percent.
    constexpr long longestNapMicroseconds = 160;

    // An offline render's blocks follow each other with only its own work between (dither, the
    // file): the threads stay awake this long after each, rather than sleeping and being woken
    // for every block (a wake-up left most inputs to the render's own thread, and 4 processors
    // rendered no faster than one).
    constexpr double offlineLingerSeconds = 1.0e-3;

    constexpr std::uint64_t makeState (std::uint32_t generation, int claimsTaken, int count) noexcept
    {
        return ((std::uint64_t) generation << 32) | ((std::uint64_t) (claimsTaken & 0xffff) << 16) | (std::uint64_t) (count & 0xffff);
    }

    constexpr std::uint32_t generationOf (std::uint64_t state) noexcept    { return (std::uint32_t) (state >> 32); }
    constexpr int claimsTakenOf (std::uint64_t state) noexcept             { return (int) ((state >> 16) & 0xffff); }
    constexpr int countOf (std::uint64_t state) noexcept                   { return (int) (state & 0xffff); }
    constexpr bool isOpen (std::uint64_t state) noexcept                   { return (generationOf (state) & 1) != 0; }
}

//==============================================================================
class MixerThreadPool::MixerThread  : public juce::Thread
{
public:
    MixerThread (MixerThreadPool& p, int slotIndex)  : juce::Thread ("mixer"), pool (p), slot (slotIndex) {}

    ~MixerThread() override
    {
        signalThreadShouldExit();
        pool.wakeAllThreads();
        stopThread (5000);
    }

    void run() override
    {
        // Also makes this thread's crash-trace stack now, not during its first job.
        FERVALINE_CRASH_TRACER

        // The audio thread's rule: denormals are flushed to zero on every thread that renders.
        juce::ScopedNoDenormals noDenormals;
        onMixerThread = true;
        threadSlot = slot;

        const int refusal = RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::mixerThreadPriority);
        realtimeGranted = refusal == 0;

        if (! realtimeGranted)
        {
            static std::atomic<bool> logged { false };

            if (! logged.exchange (true))
                juce::Logger::writeToLog ("Real-time scheduling refused for the mixer threads ("
                                            + RealtimeScheduling::errorText (refusal) + "): they run at the highest ordinary priority");
        }

        pool.threadLoop (*this);
    }

    /** Real-time only for work with a deadline. An offline render's threads spin between its
        blocks as they do for the callback's, and at real-time priority that spinning holds off
        the ordinary threads the render waits for (its own thread, the file cache's mapper)
        wherever they share a core: four processors on four cores rendered slower than one. */
    void matchPriorityTo (const MixerRenderJob& job) noexcept
    {
        const bool wantsRealtime = ! job.isOfflineRender();

        if (wantsRealtime && ! servingRender)
            return;

        setRealtime (wantsRealtime);
    }

    /** Between blocks: real-time again, ready for the callback's next one. */
    void restoreRealtime() noexcept
    {
        if (servingRender)
            setRealtime (true);
    }

private:
    void setRealtime (bool shouldBe) noexcept
    {
        if (! realtimeGranted || servingRender != shouldBe)
            return;

        const int failed = shouldBe ? RealtimeScheduling::requestForCurrentThread (RealtimeScheduling::mixerThreadPriority)
                                    : RealtimeScheduling::leaveForCurrentThread();

        if (failed == 0)
            servingRender = ! shouldBe;
    }

    MixerThreadPool& pool;
    const int slot;
    bool realtimeGranted = false, servingRender = false;   // this thread's own
};

//==============================================================================
MixerThreadPool::MixerThreadPool() = default;

MixerThreadPool::~MixerThreadPool()
{
    setNumThreads (0);

    singletonHolder.clear (this);
}

MixerThreadPool* MixerThreadPool::getInstanceWithoutCreating() noexcept
{
    return singletonHolder.getWithoutCreating();
}

MixerThreadPool& MixerThreadPool::getInstance()
{
    auto* p = singletonHolder.get();
    jassert (p != nullptr); // null only for a call from inside the constructor
    return *p;
}

bool MixerThreadPool::isMixerThread() noexcept
{
    return onMixerThread;
}

int MixerThreadPool::getNumThreads() const
{
    return numThreads.load();
}

void MixerThreadPool::setThreadStartsFailForTests (bool shouldFail) noexcept
{
    threadStartsFail = shouldFail;
}

void MixerThreadPool::setLongestSleepForTests (double seconds) noexcept
{
    longestSleepMicroseconds = (long) juce::jmax (1.0, seconds * 1.0e6);
}

void MixerThreadPool::setNumThreads (int n)
{
    FERVALINE_CRASH_TRACER
    n = juce::jlimit (0, maxThreads, n);

    const juce::ScopedLock sl (threadListLock);

    if (n == numThreads.load())
        return;

    numThreads = 0;
    threads.clear();    // each stops, woken first, within 5 s

    juce::OwnedArray<MixerThread> newThreads;

    for (int i = 0; i < n; ++i)
    {
        auto* t = newThreads.add (new MixerThread (*this, i + 1));

        if (threadStartsFail || ! t->startThread (getThreadPriority (9)))
        {
            logError ("couldn't start mixer thread " + juce::String (i + 1) + " of "
                      + juce::String (n) + ": mixing stays on one thread");
            newThreads.clear();
            return;
        }
    }

    threads.swapWith (newThreads);
    numThreads = n;
}

//==============================================================================
bool MixerThreadPool::addJob (MixerRenderJob& job)
{
    const int count = job.getNumItems();

    if (count <= 0)
        return false;

    const bool outermost = currentTask == nullptr;
    std::uint32_t block = 0;
    int depth = 0;

    if (outermost)
    {
        do { block = nextBlockId.fetch_add (1); } while (block == 0);
    }
    else
    {
        block = currentTask->block;
        depth = currentTask->depth + 1;
    }

    for (int s = 0; s < maxOpenJobs; ++s)
    {
        auto& slot = slots[s];
        auto state = slot.state.load (std::memory_order_relaxed);

        if (isOpen (state))
            continue;

        // Reserved with nothing to take until the job is filled in.
        const auto generation = generationOf (state) + 1;

        if (! slot.state.compare_exchange_strong (state, makeState (generation, 0, 0), std::memory_order_acquire))
            continue;

        slot.job.store (&job, std::memory_order_relaxed);
        slot.lineage.store (((std::uint64_t) block << 16) | (std::uint64_t) (depth & 0xffff), std::memory_order_relaxed);

        job.slotIndex = s;
        job.generation = generation;
        job.block = block;
        job.depth = depth;
        job.outermost = outermost;
        job.unfinished.value.store ((std::uint32_t) count);
        job.startRound();

        for (int used = slotsInUse.load(); used < s + 1 && ! slotsInUse.compare_exchange_weak (used, s + 1);)
        {}

        if (outermost)
        {
            ++openBlocks;
            lastBlockOpened.store (juce::Time::getHighResolutionTicks(), std::memory_order_relaxed);
        }

        slot.state.store (makeState (generation, 0, count), std::memory_order_release);
        wakeThreads();
        return true;
    }

    return false;
}

void MixerThreadPool::removeJob (MixerRenderJob& job)
{
    jassert (job.unfinished.value.load() == 0);
    slots[job.slotIndex].state.store (makeState (job.generation + 1, 0, 0), std::memory_order_release);

    if (job.outermost)
    {
        if (job.isOfflineRender())
            offlineLingerUntil.store (juce::Time::getHighResolutionTicks()
                                        + juce::Time::secondsToHighResolutionTicks (offlineLingerSeconds),
                                      std::memory_order_relaxed);

        lastBlockClosed.store (juce::Time::getHighResolutionTicks(), std::memory_order_relaxed);
        --openBlocks;
    }

    job.slotIndex = -1;
}

bool MixerThreadPool::claimFrom (int s, std::uint32_t generation, Claim& claim) noexcept
{
    auto& slot = slots[s];
    auto state = slot.state.load (std::memory_order_acquire);

    for (;;)
    {
        if (! isOpen (state) || generationOf (state) != generation || claimsTakenOf (state) >= countOf (state))
            return false;

        // The job and lineage were written before the state that made them open.
        if (slot.state.compare_exchange_weak (state, state + (1u << 16), std::memory_order_acquire))
        {
            // The claim holds the job open until its input is done: one of its inputs is still
            // untaken, preferably one of this thread's share.
            const auto lineage = slot.lineage.load (std::memory_order_relaxed);
            claim.job = slot.job.load (std::memory_order_relaxed);
            claim.index = claim.job->takeInput (threadSlot, numThreads.load (std::memory_order_relaxed) + 1);
            jassert (claim.index >= 0);
            claim.block = (std::uint32_t) (lineage >> 16);
            claim.depth = (int) (lineage & 0xffff);
            return true;
        }
    }
}

bool MixerThreadPool::claimDeepest (bool sameBlockOnly, std::uint32_t block, int minDepth, Claim& claim) noexcept
{
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        int best = -1, bestDepth = -1;
        std::uint32_t bestGeneration = 0;
        const int used = slotsInUse.load (std::memory_order_acquire);

        for (int s = 0; s < used; ++s)
        {
            auto& slot = slots[s];
            const auto state = slot.state.load (std::memory_order_acquire);

            if (! isOpen (state) || claimsTakenOf (state) >= countOf (state))
                continue;

            const auto lineage = slot.lineage.load (std::memory_order_acquire);

            // A slot that moved on between the two looks may have shown another job's lineage.
            if (generationOf (slot.state.load (std::memory_order_acquire)) != generationOf (state))
                continue;

            const int depth = (int) (lineage & 0xffff);

            if (sameBlockOnly && ((std::uint32_t) (lineage >> 16) != block || depth < minDepth))
                continue;

            if (depth > bestDepth)
            {
                best = s;
                bestDepth = depth;
                bestGeneration = generationOf (state);
            }
        }

        if (best < 0)
            return false;

        if (claimFrom (best, bestGeneration, claim))
            return true;
    }

    return false;
}

void MixerThreadPool::run (const Claim& claim) noexcept
{
    const TaskScope scope { claim.block, claim.depth };
    auto* previous = currentTask;
    currentTask = &scope;

    {
        // An offline render's input may wait for its files here as on the render's own thread.
        const RealtimeScheduling::ScopedWorkWithoutDeadline noDeadline (claim.job->isOfflineRender());
        claim.job->runInput (claim.index);
    }

    currentTask = previous;

    // After this the owner may close the job and its mixer may go: only the word's address is
    // used, and a wake on memory that has moved on wakes nobody who minds.
    auto& word = claim.job->unfinished;

    if (word.value.fetch_sub (1) == 1)
        word.wakeAll();
}

bool MixerThreadPool::runNextJob()
{
    Claim claim;

    if (! claimDeepest (false, 0, 0, claim))
        return false;

    run (claim);
    return true;
}

bool MixerThreadPool::renderJob (MixerRenderJob& job)
{
    if (! addJob (job))
        return false;

    Claim claim;

    while (claimFrom (job.slotIndex, job.generation, claim))
        run (claim);

    waitForJob (job);
    removeJob (job);
    return true;
}

void MixerThreadPool::waitForJob (MixerRenderJob& job) noexcept
{
    auto spinStart = now();

    for (int spins = 0;; ++spins)
    {
        const auto left = job.unfinished.value.load();

        if (left == 0)
            return;

        // Deeper jobs of this block hold up the inputs still running: help with those only.
        Claim claim;

        if (claimDeepest (true, job.block, job.depth + 1, claim))
        {
            run (claim);
            spinStart = now();
            continue;
        }

        if ((spins & 63) != 0 || now() - spinStart < ownerSpinSeconds)
        {
            pause();
            continue;
        }

        // The last input finishing wakes the word.
        job.unfinished.waitWhileEqual (left, 100000);
        spinStart = now();
    }
}

void MixerThreadPool::audioBlockStarting (double secondsUntilNextBlock) noexcept
{
    const auto now = juce::Time::getHighResolutionTicks();
    callbackBlockPeriod.store (juce::Time::secondsToHighResolutionTicks (juce::jmax (0.0, secondsUntilNextBlock)), std::memory_order_relaxed);
    callbackBlockStart.store (now, std::memory_order_relaxed);

    // A block later than the threads looked for it: they wake now, while the callback's work
    // before the mix runs, rather than when its mixer opens.
    if (isHandingOffCallbackBlocks() && sleepingThreads.load() > 0)
        wakeThreads();
}

bool MixerThreadPool::isHandingOffCallbackBlocks() const noexcept
{
    const auto start = callbackBlockStart.load (std::memory_order_relaxed);
    const auto period = callbackBlockPeriod.load (std::memory_order_relaxed);

    // The last job of the callback's opened within the last two blocks: a mixer that keeps
    // its blocks alone leaves the threads asleep.
    return period > 0 && start - lastBlockOpened.load (std::memory_order_relaxed) < 2 * period;
}

juce::int64 MixerThreadPool::getNextCallbackLook (juce::int64 ticks) const noexcept
{
    if (! isHandingOffCallbackBlocks())
        return 0;

    const auto start = callbackBlockStart.load (std::memory_order_relaxed);
    const auto due = start + callbackBlockPeriod.load (std::memory_order_relaxed);
    const auto anticipation = juce::Time::secondsToHighResolutionTicks (anticipationSeconds);
    const auto late = juce::Time::secondsToHighResolutionTicks (lateBlockSeconds);

    // The callback's block has begun and its mix is still to come, or the next one is near.
    if ((ticks < start + late && lastBlockOpened.load (std::memory_order_relaxed) < start)
         || (ticks >= due - anticipation && ticks < due + late))
        return ticks;

    return due - anticipation > ticks ? due - anticipation : 0;
}

void MixerThreadPool::wakeThreads() noexcept
{
    wakeWord.value.fetch_add (1);

    const auto sleeping = sleepingThreads.load();

    if (sleeping <= 0)
        return;

    // Waking a thread can hold the waker with interrupts off until the sleeper's CPU answers,
    // for milliseconds when the host holds that virtual CPU, and the time counts as the waker's
    // own. So a thread that opens a job (the audio thread) wakes one sleeper, and only when no
    // mixer thread is awake to find the job nor woken and not yet running (it counts as asleep
    // until it runs: a block's next job would wake another); the mixer threads wake the rest
    // (passOnWake). A mixer thread that opens a job inside its input wakes them all itself.
    if (onMixerThread)
        wakeWord.wakeAll();
    else if (sleeping >= numThreads.load() && ! wakeOnItsWay.exchange (true))
        wakeWord.wakeOne();
}

void MixerThreadPool::wakeAllThreads() noexcept
{
    wakeWord.value.fetch_add (1);
    wakeWord.wakeAll();
}

void MixerThreadPool::passOnWake() noexcept
{
    // Once per opened job and thread, while a job is open: the sleepers left. Before this thread
    // claims an input, so that a wake that holds it up holds up no input (the owner takes them).
    thread_local std::uint32_t lastPassedOn = 0;
    const auto generation = wakeWord.value.load();

    if (generation != lastPassedOn && sleepingThreads.load() > 0)
    {
        lastPassedOn = generation;
        wakeWord.wakeAll();
    }
}

void MixerThreadPool::threadLoop (MixerThread& thread)
{
    auto lastWork = now();
    long nap = napMicroseconds;

    for (int spins = 0; ! thread.threadShouldExit(); ++spins)
    {
        Claim claim;

        if (openBlocks.load() > 0)
            passOnWake();

        if (claimDeepest (false, 0, 0, claim))
        {
            thread.matchPriorityTo (*claim.job);
            run (claim);
            lastWork = now();
            nap = napMicroseconds;
            spins = 0;
            continue;
        }

        if ((spins & 63) != 0)
        {
            pause();
            continue;
        }

        const auto idle = now() - lastWork;
        const auto ticks = juce::Time::getHighResolutionTicks();
        const auto look = getNextCallbackLook (ticks);

        // Awake while a block is open, just after one (also for a thread that found nothing
        // left in it: a block's render job is soon followed by its sum job), and around the
        // audio callback's blocks.
        const auto sinceClosed = juce::Time::highResolutionTicksToSeconds (ticks - lastBlockClosed.load (std::memory_order_relaxed));

        const bool offlineBlockNear = ticks < offlineLingerUntil.load (std::memory_order_relaxed);

        if (openBlocks.load() > 0 || idle < lingerSeconds || sinceClosed < lingerSeconds || look == ticks || offlineBlockNear)
        {
            if (idle <= yieldAfterSeconds)
                pause();
            else if (isHandingOffCallbackBlocks() && ! offlineBlockNear)
                sched_yield();
            else
            {
                wakeWord.waitWhileEqual (wakeWord.value.load(), nap);
                nap = juce::jmin (2 * nap, longestNapMicroseconds);
            }

            continue;
        }

        // Between blocks: asleep until the next one opens or is nearly due (and now and then
        // to look anyway).
        const auto longestSleep = longestSleepMicroseconds.load (std::memory_order_relaxed);
        const auto timeoutMicroseconds = look > ticks ? (long) juce::jlimit (1.0, (double) longestSleep, 1.0e6 * juce::Time::highResolutionTicksToSeconds (look - ticks))
                                                      : longestSleep;
        thread.restoreRealtime();
        const auto seen = wakeWord.value.load();
        ++sleepingThreads;

        if (openBlocks.load() == 0 && ! thread.threadShouldExit())
            wakeWord.waitWhileEqual (seen, timeoutMicroseconds);

        --sleepingThreads;
        wakeOnItsWay = false;
        lastWork = now();
        nap = napMicroseconds;
    }
}

} // namespace fervaline_engine::MultiCPU
