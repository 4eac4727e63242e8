#pragma once

#include "fervaline_MixerRenderJob.h"
#include <juce_events/juce_events.h>
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>
#include <fervaline_engine/utilities/fervaline_WaitableWord.h>

#include <atomic>
#include <vector>

namespace fervaline_engine::MultiCPU
{

//==============================================================================
/**
    The process-wide pool of "mixer" threads that mixer nodes hand their inputs to, so that the
    tracks' chains are processed on several cores while the thread that renders the mix works
    through them as well.

    Jobs sit in a fixed table of slots, one per open mixer call: a slot's state word holds its
    generation, the number of claims taken and the number of inputs, so a claim is one
    compare-and-swap and a stale look at a slot that has moved on takes nothing. A claim holds the
    job open until its input is done; the claimer then takes an input not yet taken, of its own
    share of the inputs first (MixerRenderJob::takeInput), so that a chain tends to render on the
    same thread every block. Mixers nest
    (a folder's or a fed track's mixer inside a track's chain): a job opened while an input is
    rendered belongs to that input's block one level deeper, the threads take the deepest inputs
    first (whoever waits on them is blocked), and a thread waiting for its own job helps only
    with the deeper jobs of the same block, so no block waits for another's work and no thread
    waits on itself. No lock is held while an input renders, nothing allocates.

    While any block is open the mixer threads look for work without sleeping (one that has found
    none for 200 us naps 20 us at a time unless it serves the audio callback, so that an ordinary
    thread it shares a core with, the job's owner or an offline render's, is not held off by its
    real-time priority); between blocks
    they sleep on a word that the next block wakes (and at most every 1000 ms they look anyway),
    a thread that opens a job waking one of them only when none is awake, and the first mixer
    thread to find a job open waking the rest (a wake can hold the waker for as long as the host
    holds the sleeper's virtual CPU: the audio thread leaves that to the mixer threads),
    and while the audio callback's blocks go to them, only until shortly before the next block
    is due (audioBlockStarting).
    They ask for real-time scheduling below the audio thread (RealtimeScheduling), and leave it
    while they serve an offline render's inputs (until a callback's input or their next sleep).

    Created on first use, deleted at shut-down. setNumThreads on the message thread (under the
    audio callback lock); the rest on the rendering threads. No lock is taken by the rendering
    threads: the thread list's lock is the message thread's alone.
*/
class MixerThreadPool  : private juce::DeletedAtShutdown
{
public:
    static MixerThreadPool& getInstance();

    /** Stops and replaces the threads when the count differs (each stop waits up to 5 s), the
        count kept within 0..maxThreads. A thread
        that cannot be started leaves the pool without threads (mixing stays on one thread) and
        logs an error. */
    void setNumThreads (int numThreads);
    int getNumThreads() const;

    /** Renders every input of the job, on the calling thread and the mixer threads, returning
        when all are done. False when the table of open jobs is full: nothing was rendered and the
        caller renders the inputs alone. */
    bool renderJob (MixerRenderJob&);

    /** Opens the job for the threads; false when no slot is free. */
    bool addJob (MixerRenderJob&);

    /** Closes the job once all its inputs are done. */
    void removeJob (MixerRenderJob&);

    /** Renders one input of the deepest open job that still has one; false when there is none. */
    bool runNextJob();

    /** The audio callback starts a block; the next one is due this long after (0: unknown).
        While the callback's blocks go to the threads, they wake a little before the next block
        is due instead of when its mixer opens a job: a sleeping thread takes 50-100 us to be
        scheduled, a third of a 64-track mix on four threads. Audio thread; no lock. */
    void audioBlockStarting (double secondsUntilNextBlock) noexcept;

    /** The pool, or null before its first use (for the audio thread, which must not create it). */
    static MixerThreadPool* getInstanceWithoutCreating() noexcept;

    /** How long before the audio callback's next block the threads wake, and how long after it
        was due they keep looking for it before they sleep again. */
    static constexpr double anticipationSeconds = 300.0e-6, lateBlockSeconds = 400.0e-6;

    /** The threads asleep now (between blocks). */
    int getNumSleepingThreads() const noexcept      { return sleepingThreads.load (std::memory_order_relaxed); }

    /** True while a mixer call is open on any thread (the threads do not sleep then). */
    bool isBlockInProgress() const noexcept         { return openBlocks.load() > 0; }

    /** True on the pool's own threads. */
    static bool isMixerThread() noexcept;

    /** Makes the next thread starts fail, as a system out of threads would (for tests). */
    static void setThreadStartsFailForTests (bool shouldFail) noexcept;

    /** How long a thread sleeps between blocks before it looks for work unwoken (1 s; for
        tests, so that only a wake brings a thread to a job). */
    static void setLongestSleepForTests (double seconds) noexcept;

    static constexpr int maxOpenJobs = 64;

    /** The most threads the pool starts, whatever it is asked for. */
    static constexpr int maxThreads = 64;

    ~MixerThreadPool() override;

private:
    //==============================================================================
    class MixerThread;

    struct Slot
    {
        /** generation (bits 32-63, odd while open) | claims taken (16-31) | number of inputs (0-15) */
        std::atomic<std::uint64_t> state { 0 };
        /** the block the job belongs to (bits 16-47) | its depth of nesting (0-15) */
        std::atomic<std::uint64_t> lineage { 0 };
        std::atomic<MixerRenderJob*> job { nullptr };
    };

    struct Claim
    {
        MixerRenderJob* job = nullptr;
        int index = -1;
        std::uint32_t block = 0;
        int depth = 0;
    };

    MixerThreadPool();

    bool claimFrom (int slot, std::uint32_t generation, Claim&) noexcept;
    bool claimDeepest (bool sameBlockOnly, std::uint32_t block, int minDepth, Claim&) noexcept;
    void run (const Claim&) noexcept;
    void waitForJob (MixerRenderJob&) noexcept;
    void wakeThreads() noexcept;
    void wakeAllThreads() noexcept;
    void passOnWake() noexcept;
    void threadLoop (MixerThread&);
    bool isHandingOffCallbackBlocks() const noexcept;
    juce::int64 getNextCallbackLook (juce::int64 ticks) const noexcept;

    Slot slots[maxOpenJobs];
    std::atomic<int> slotsInUse { 0 };              ///< one past the highest slot ever opened
    std::atomic<int> openBlocks { 0 };              ///< outermost jobs open now
    std::atomic<juce::int64> offlineLingerUntil { 0 };  ///< hi-res ticks: an offline render's next block is near
    std::atomic<juce::int64> callbackBlockStart { 0 };  ///< hi-res ticks: when the audio callback's last block began
    std::atomic<juce::int64> callbackBlockPeriod { 0 }; ///< hi-res ticks between the callback's blocks
    std::atomic<juce::int64> lastBlockOpened { 0 };     ///< hi-res ticks: when the last outermost job opened
    std::atomic<juce::int64> lastBlockClosed { 0 };     ///< hi-res ticks: when the last outermost job closed
    std::atomic<std::uint32_t> nextBlockId { 1 };
    WaitableWord wakeWord;
    std::atomic<int> sleepingThreads { 0 };
    std::atomic<bool> wakeOnItsWay { false };      ///< an opener woke a sleeper that has not run yet

    juce::CriticalSection threadListLock;           ///< message thread only
    juce::OwnedArray<MixerThread> threads;
    std::atomic<int> numThreads { 0 };          // written by the message thread (setNumThreads)

    static inline SingletonHolder<MixerThreadPool, SingletonPolicy::recreatable> singletonHolder;
    friend class SingletonHolder<MixerThreadPool, SingletonPolicy::recreatable>;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerThreadPool)
};

} // namespace fervaline_engine::MultiCPU
