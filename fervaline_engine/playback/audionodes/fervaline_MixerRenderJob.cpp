/*
 * Shares one block of a mixer out as numbered items, each an input to render into its own result
 * or a run of samples to sum. prepare sizes the tables; then, for each pass, setContext fixes the
 * item count before MixerThreadPool::addJob reads it and calls startRound. Threads that hold a
 * claim get an index from takeInput and hand it to runInput, which follows the pass set for the
 * job. A sum pass reads what the render pass before it left in the results.
 */
#include "fervaline_MixerRenderJob.h"
#include "fervaline_MixerThreadPool.h"

namespace fervaline_engine::MultiCPU
{

void MixerRenderJob::prepare (AudioNode* const* inputsToRender, int n, int numChannels, int numSamples)
{
    // Only the pointer is kept, so the caller's array must stay valid until release or the next
    // prepare.
    inputs = inputsToRender;
    // The pool packs the item count into 16 bits of its slot state, hence the limit of 0xffff.
    numInputs = numItems = juce::jlimit (0, 0xffff, n);
    maxChannels = juce::jmax (1, numChannels);
    maxSamples = juce::jmax (1, numSamples);

    results.resize ((size_t) numInputs);
    rendered.assign ((size_t) numInputs, {});

    // A sum pass may hand out more runs of samples than there are inputs (two inputs, fifteen
    // threads): the table holds an item of either pass.
    maxItems = juce::jlimit (1, 0xffff, juce::jmax (numInputs, maxSamples / minSamplesPerSumRun));
    takenInRound = std::make_unique<std::atomic<std::uint32_t>[]> ((size_t) maxItems);
    round = 0;

    for (auto& r : results)
    {
        r.audio.setSize (maxChannels, maxSamples);
        r.midi.ensureStorageAllocated (256);
    }
}

void MixerRenderJob::release()
{
    results.clear();
    results.shrink_to_fit();
    rendered.clear();
    rendered.shrink_to_fit();
    inputs = nullptr;
    numInputs = numItems = maxItems = 0;
    takenInRound.reset();
}

void MixerRenderJob::startRound() noexcept
{
    // Round 0 is what a fresh table holds: after a wrap the table starts over.
    if (++round == 0)
    {
        // Relaxed stores are enough: the pool opens the claims with a release store after this
        // returns, and a claiming thread acquires it.
        for (int i = 0; i < maxItems; ++i)
            takenInRound[(size_t) i].store (0, std::memory_order_relaxed);

        round = 1;
    }
}

int MixerRenderJob::takeInput (int threadSlot, int numThreadSlots) noexcept
{
    const auto r = round;
    const int n = numItems;
    numThreadSlots = juce::jmax (1, numThreadSlots);
    threadSlot = juce::jlimit (0, numThreadSlots - 1, threadSlot);
    // With 10 items and 4 slots, slot 1 owns items 2 to 4; if those are gone it tries 9 down to 5,
    // then 1 and 0.
    const int begin = threadSlot * n / numThreadSlots, end = (threadSlot + 1) * n / numThreadSlots;

    auto take = [this, r] (int i)
    {
        auto& taken = takenInRound[(size_t) i];
        // The plain load skips items already taken without writing to their cache line. Of several
        // threads that get past it, only the first to exchange sees an older round and wins the
        // item.
        return taken.load (std::memory_order_relaxed) != r && taken.exchange (r, std::memory_order_acq_rel) != r;
    };

    for (int i = begin; i < end; ++i)
        if (take (i))
            return i;

    for (int i = n; --i >= 0;)
        if ((i < begin || i >= end) && take (i))
            return i;

    return -1;
}

bool MixerRenderJob::fits (const NodeRenderContext& rc) const noexcept
{
    if (numInputs == 0)
        return false;

    return rc.destBuffer == nullptr
            || (rc.destBuffer->getNumChannels() <= maxChannels && rc.bufferNumSamples <= maxSamples);
}

void MixerRenderJob::setContext (const NodeRenderContext& rc, Pass p, int numShares) noexcept
{
    context = rc;
    pass = p;
    // A block of 100 samples allows 100 / 32 = 3 runs, even when 4 shares are asked for.
    if (p == Pass::sum)
        numItems = juce::jlimit (1, juce::jmax (1, rc.bufferNumSamples / minSamplesPerSumRun), numShares);
    else
        numItems = numInputs;

    // Each item taken is marked in the table (takeInput).
    numItems = juce::jmin (numItems, maxItems);
}

int MixerRenderJob::getSumRunStart (int item, int numRuns, int numSamples) noexcept
{
    if (item >= numRuns)
        return numSamples;

    // Three runs over 100 samples start at 0, 32 and 64, since 33 and 66 round down to multiples
    // of 16. The last ends at exactly 100, so the runs neither overlap nor leave a gap. The 64-bit
    // product cannot overflow.
    return (int) (((juce::int64) item * numSamples / juce::jmax (1, numRuns)) & ~(juce::int64) 15);
}

void MixerRenderJob::runInput (int index) noexcept
{
    if (pass == Pass::sum)
    {
        const auto ticks = observer != nullptr ? juce::Time::getHighResolutionTicks() : 0;
        const int n = juce::jmax (0, context.bufferNumSamples);
        const int start = getSumRunStart (index, numItems, n), end = getSumRunStart (index + 1, numItems, n);

        if (adder != nullptr && end > start)
            adder->addResults (start, end - start);

        if (observer != nullptr)
            observer->itemRan (MixObserver::Job::sum, MixerThreadPool::isMixerThread(), ticks, juce::Time::getHighResolutionTicks(), 0);

        return;
    }

    auto& r = results[(size_t) index];
    auto rc = context;

    if (context.destBuffer != nullptr)
    {
        // Within the prepared size: the buffer keeps its memory.
        r.audio.setSize (context.destBuffer->getNumChannels(), juce::jmax (0, context.bufferNumSamples), false, false, true);
        rc.destBuffer = &r.audio;
    }

    // The result holds just this block, so it starts at sample 0 wherever the block lies in the
    // destination.
    rc.bufferStartSample = 0;
    rc.channelRoom = nullptr;
    r.midi.clearQuick();
    rc.midiBuffer = &r.midi;

    if (pass == Pass::prepareAndRender)
    {
        const auto start = observer != nullptr ? juce::Time::getHighResolutionTicks() : 0;
        inputs[index]->prepareForNextBlock (prepareContext);

        if (observer != nullptr)
            observer->itemRan (MixObserver::Job::prepare, MixerThreadPool::isMixerThread(), start, juce::Time::getHighResolutionTicks(), 1);
    }

    if (observer != nullptr)
        observer->inputStarting (MixerThreadPool::isMixerThread());

    const auto start = observer != nullptr ? juce::Time::getHighResolutionTicks() : 0;
    inputs[index]->renderOver (rc);

    // Written before the pool counts the item as finished, so the owner can read it once the
    // unfinished count is zero.
    auto& out = rendered[(size_t) index];
    out.channels = r.audio.getArrayOfReadPointers();
    out.numChannels = context.destBuffer != nullptr && ! r.audio.hasBeenCleared() ? r.audio.getNumChannels() : 0;
    out.hasMidi = ! r.midi.isEmpty();

    if (observer != nullptr)
        observer->inputRendered (MixerThreadPool::isMixerThread(), start, juce::Time::getHighResolutionTicks());
}

} // namespace fervaline_engine::MultiCPU
