#include "fervaline_MixerRenderJob.h"
#include "fervaline_MixerThreadPool.h"

#include <chrono>
#include <thread>

namespace fervaline_engine::MultiCPU
{

namespace
{
    // A run of the sum that waits for an input looks this long before it naps between looks:
    // the input may be rendering on an ordinary thread (an offline render's own) that this
    // real-time one would otherwise hold off its core.
    constexpr double spinBeforeNapSeconds = 200.0e-6;
}

void MixerRenderJob::prepare (AudioNode* const* inputsToRender, int n, int numChannels, int numSamples)
{
    inputs = inputsToRender;
    numInputs = juce::jlimit (0, 0xffff / 2, n);
    numSumRuns = 0;
    maxChannels = juce::jmax (1, numChannels);
    maxSamples = juce::jmax (1, numSamples);

    results.resize ((size_t) numInputs);
    rendered.assign ((size_t) numInputs, {});

    // More runs of samples than inputs may be handed out (two inputs, fifteen threads).
    maxSumRuns = juce::jlimit (1, 0xffff / 2, maxSamples / minSamplesPerSumRun);
    takenInRound = std::make_unique<std::atomic<std::uint32_t>[]> ((size_t) (numInputs + maxSumRuns));
    renderedInRound = std::make_unique<std::atomic<std::uint32_t>[]> ((size_t) juce::jmax (1, numInputs));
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
    numInputs = numSumRuns = maxSumRuns = 0;
    takenInRound.reset();
    renderedInRound.reset();
}

void MixerRenderJob::startRound() noexcept
{
    // Round 0 is what a fresh table holds: after a wrap the tables start over.
    if (++round == 0)
    {
        for (int i = 0; i < numInputs + maxSumRuns; ++i)
            takenInRound[(size_t) i].store (0, std::memory_order_relaxed);

        for (int i = 0; i < numInputs; ++i)
            renderedInRound[(size_t) i].store (0, std::memory_order_relaxed);

        round = 1;
    }
}

int MixerRenderJob::takeInput (int threadSlot, int numThreadSlots) noexcept
{
    const auto r = round;
    const int n = numInputs;
    numThreadSlots = juce::jmax (1, numThreadSlots);
    threadSlot = juce::jlimit (0, numThreadSlots - 1, threadSlot);
    const int begin = threadSlot * n / numThreadSlots, end = (threadSlot + 1) * n / numThreadSlots;

    auto take = [this, r] (int i)
    {
        auto& taken = takenInRound[(size_t) i];
        return taken.load (std::memory_order_relaxed) != r && taken.exchange (r, std::memory_order_acq_rel) != r;
    };

    for (int i = begin; i < end; ++i)
        if (take (i))
            return i;

    for (int i = n; --i >= 0;)
        if ((i < begin || i >= end) && take (i))
            return i;

    for (int k = 0; k < numSumRuns; ++k)
        if (const int i = n + (threadSlot + k) % numSumRuns; take (i))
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

void MixerRenderJob::setContext (const NodeRenderContext& rc, const NodeRenderContext* prepareFirst, int sumRuns) noexcept
{
    context = rc;
    preparesFirst = prepareFirst != nullptr;

    if (preparesFirst)
        prepareContext = *prepareFirst;

    numSumRuns = sumRuns <= 0 || rc.destBuffer == nullptr || adder == nullptr
                    ? 0 : juce::jlimit (1, juce::jmin (maxSumRuns, juce::jmax (1, rc.bufferNumSamples / minSamplesPerSumRun)), sumRuns);
}

int MixerRenderJob::getSumRunStart (int item, int numRuns, int numSamples) noexcept
{
    if (item >= numRuns)
        return numSamples;

    return (int) (((juce::int64) item * numSamples / juce::jmax (1, numRuns)) & ~(juce::int64) 15);
}

void MixerRenderJob::waitUntilRendered (int input) const noexcept
{
    if (isRendered (input))
        return;

    const auto spinUntil = juce::Time::getHighResolutionTicks() + juce::Time::secondsToHighResolutionTicks (spinBeforeNapSeconds);

    for (int spins = 1; ! isRendered (input); ++spins)
    {
        if ((spins & 63) != 0 || juce::Time::getHighResolutionTicks() < spinUntil)
            __builtin_ia32_pause();
        else
            std::this_thread::sleep_for (std::chrono::microseconds (20));
    }
}

void MixerRenderJob::addSumRun (int run) noexcept
{
    const auto ticks = observer != nullptr ? juce::Time::getHighResolutionTicks() : 0;
    const int n = juce::jmax (0, context.bufferNumSamples);
    const int start = getSumRunStart (run, numSumRuns, n), end = getSumRunStart (run + 1, numSumRuns, n);

    if (end > start)
        adder->addResults (start, end - start);

    if (observer != nullptr)
        observer->itemRan (MixObserver::Job::sum, MixerThreadPool::isMixerThread(), ticks, juce::Time::getHighResolutionTicks(), 0);
}

void MixerRenderJob::runInput (int index) noexcept
{
    if (index >= numInputs)
    {
        addSumRun (index - numInputs);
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

    rc.bufferStartSample = 0;
    rc.channelRoom = nullptr;
    r.midi.clearQuick();
    rc.midiBuffer = &r.midi;

    if (preparesFirst)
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

    auto& out = rendered[(size_t) index];
    out.channels = r.audio.getArrayOfReadPointers();
    out.numChannels = context.destBuffer != nullptr && ! r.audio.hasBeenCleared() ? r.audio.getNumChannels() : 0;
    out.hasMidi = ! r.midi.isEmpty();
    renderedInRound[(size_t) index].store (round, std::memory_order_release);

    if (observer != nullptr)
        observer->inputRendered (MixerThreadPool::isMixerThread(), start, juce::Time::getHighResolutionTicks());
}

} // namespace fervaline_engine::MultiCPU
