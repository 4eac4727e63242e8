#include "fervaline_MixerRenderJob.h"
#include "fervaline_MixerThreadPool.h"

namespace fervaline_engine::MultiCPU
{

void MixerRenderJob::prepare (AudioNode* const* inputsToRender, int n, int numChannels, int numSamples)
{
    inputs = inputsToRender;
    numInputs = juce::jlimit (0, 0xffff, n);
    maxChannels = juce::jmax (1, numChannels);
    maxSamples = juce::jmax (1, numSamples);

    results.resize ((size_t) numInputs);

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
    numInputs = 0;
}

bool MixerRenderJob::fits (const NodeRenderContext& rc) const noexcept
{
    if (numInputs == 0)
        return false;

    return rc.destBuffer == nullptr
            || (rc.destBuffer->getNumChannels() <= maxChannels && rc.bufferNumSamples <= maxSamples);
}

void MixerRenderJob::setContext (const NodeRenderContext& rc) noexcept
{
    context = rc;
}

void MixerRenderJob::renderInput (int index) noexcept
{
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
