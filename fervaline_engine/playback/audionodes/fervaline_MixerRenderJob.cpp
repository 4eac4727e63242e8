#include "fervaline_MixerRenderJob.h"
#include "fervaline_MixerThreadPool.h"

namespace fervaline_engine::MultiCPU
{

void MixerRenderJob::prepare (AudioNode* const* inputsToRender, int n, int numChannels, int numSamples)
{
    inputs = inputsToRender;
    numInputs = numItems = juce::jlimit (0, 0xffff, n);
    maxChannels = juce::jmax (1, numChannels);
    maxSamples = juce::jmax (1, numSamples);

    results.resize ((size_t) numInputs);
    takenInRound = std::make_unique<std::atomic<std::uint32_t>[]> ((size_t) juce::jmax (1, numInputs));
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
    inputs = nullptr;
    numInputs = numItems = 0;
    takenInRound.reset();
}

void MixerRenderJob::startRound() noexcept
{
    // Round 0 is what a fresh table holds: after a wrap the table starts over.
    if (++round == 0)
    {
        for (int i = 0; i < numInputs; ++i)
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
    numItems = p == Pass::prepare ? juce::jlimit (juce::jmin (1, numInputs), numInputs, numShares) : numInputs;
}

void MixerRenderJob::runInput (int index) noexcept
{
    if (pass == Pass::prepare)
    {
        // The same runs of inputs as the render's shares (takeInput).
        for (int i = index * numInputs / numItems, end = (index + 1) * numInputs / numItems; i < end; ++i)
            inputs[i]->prepareForNextBlock (context);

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

    if (observer == nullptr)
    {
        inputs[index]->renderOver (rc);
        return;
    }

    const auto start = juce::Time::getHighResolutionTicks();
    inputs[index]->renderOver (rc);
    observer->inputRendered (MixerThreadPool::isMixerThread(), start, juce::Time::getHighResolutionTicks());
}

} // namespace fervaline_engine::MultiCPU
