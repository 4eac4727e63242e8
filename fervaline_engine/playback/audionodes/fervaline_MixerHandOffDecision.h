#pragma once

#include <juce_core/juce_core.h>

namespace fervaline_engine
{

//==============================================================================
/**
    Decides, block by block, whether a mixer hands its inputs to the mixer threads, from what
    blocks measurably take each way: one thread until a block of its own takes longer than waking
    the threads costs (the work size worth a trial), the threads only while their blocks take
    clearly less than blocks on one thread. The way not taken is tried again now and then, less
    often each time it loses, and soon after the work of a block has doubled, so that the choice
    follows the work and the machine's load. A trial is a run of blocks whose first is not
    counted: the first block after a change of way wakes the sleeping threads (or finds the
    caller's caches cold), and a verdict on that block alone kept the threads from ever winning.

    Owned by one mixer; audio thread only; no allocation, no lock.
*/
class MixerHandOffDecision
{
public:
    MixerHandOffDecision() = default;

    /** Whether this block goes to the threads (numHelpers: the pool's threads besides the caller).
        A block without a deadline (an offline render's) is decided by trials too, but the threads
        keep such blocks while they are not slower than one thread (a slow block makes nothing
        late), and while they lose they are tried again at least every maxOfflineTrialInterval
        blocks: a few trials the threads lose to a moment of load must not keep the rest of a
        render on one thread, nor threads that lose every block (short blocks of plain clips)
        slow it down. */
    bool shouldHandOff (int numHelpers, bool withoutDeadline = false) noexcept;

    /** A block rendered on the calling thread alone took this long. */
    void renderedAlone (double seconds) noexcept;

    /** A block rendered with the threads took this long. */
    void renderedWithHelpers (double seconds) noexcept;

    /** Every block to the threads, whatever it measures (for checking the threads' path). */
    void setAlwaysHandOff (bool shouldAlways) noexcept  { alwaysHandOff = shouldAlways; }

    double getSecondsAlone() const noexcept         { return alone.typical(); }
    double getSecondsWithHelpers() const noexcept   { return withHelpers.typical(); }

    /** No block shorter than this is worth a trial: about what waking a sleeping thread and
        waiting for it costs. */
    static constexpr double minWorkForTrial = 50.0e-6;

    /** The threads are kept only while their blocks take less than this share of one thread's
        (blocks without a deadline: maxOfflineShareWithHelpers). */
    static constexpr double maxShareWithHelpers = 0.8, maxOfflineShareWithHelpers = 1.0;

    static constexpr int firstTrialInterval = 64, maxTrialInterval = 8192, maxOfflineTrialInterval = 256;

    /** The blocks of one trial, the first of which is not counted. */
    static constexpr int trialLength = 8;

    /** How many of the latest blocks each way make its typical time (their median). */
    static constexpr int blocksPerVerdict = trialLength - 1;

private:
    /** The latest blocks' times one way; their median is what that way typically takes, so that
        a block the system stalled (on a loaded machine, one thread of several preempted holds up
        the whole block) does not turn the verdict, while a lasting change does within a few. */
    class RecentTimes
    {
    public:
        void add (double seconds) noexcept;
        double typical() const noexcept;
        bool isEmpty() const noexcept   { return count == 0; }
        bool isFull() const noexcept    { return count == blocksPerVerdict; }

    private:
        double times[blocksPerVerdict] {};
        int count = 0, next = 0;
    };

    RecentTimes alone, withHelpers;
    double aloneAtLastTrial = 0.0;
    bool alwaysHandOff = false;
    int blocksUntilTrial = 0, trialInterval = firstTrialInterval;
    int trialBlocksLeft = 0;            // blocks of the running trial after this one
    bool trialHandsOff = false;         // the way the running trial goes
    bool lastHandedOff = false;         // the way the block before went
    bool skipMeasurement = false;       // the block now rendered is a trial's first
    bool offline = false;               // the latest block had no deadline

    bool decide() noexcept;

    bool helpersWin() const noexcept
    {
        return ! withHelpers.isEmpty()
                && withHelpers.typical() < (offline ? maxOfflineShareWithHelpers : maxShareWithHelpers) * alone.typical();
    }

    bool startTrial() noexcept;
    void restartTrials() noexcept;
};

} // namespace fervaline_engine
