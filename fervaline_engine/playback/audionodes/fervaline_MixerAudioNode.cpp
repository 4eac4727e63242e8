#include "fervaline_MixerAudioNode.h"
#include "fervaline_MixerThreadPool.h"
#include <fervaline_engine/utilities/fervaline_AudioScratchBuffer.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>

namespace fervaline_engine
{

MixerAudioNode::MixerAudioNode (bool doublePrecision, bool multipleCPUs)
    : useDoublePrecision (doublePrecision), allowMultipleCPUs (multipleCPUs)
{
}

MixerAudioNode::~MixerAudioNode() = default;

void MixerAudioNode::mergeProperties (AudioNode& node)
{
    NodeProperties p;
    node.getNodeProperties (p);
    hasAudio = hasAudio || p.hasAudio;
    hasMidi = hasMidi || p.hasMidi;
    maxChannels = juce::jmax (maxChannels, p.numberOfChannels);
}

void MixerAudioNode::addInput (AudioNode* node)
{
    if (node == nullptr)
        return;

    mergeProperties (*node);
    inputs.add (node);
}

void MixerAudioNode::updateNumCPUs (int numberOfCPUsToUse)
{
    MultiCPU::MixerThreadPool::getInstance().setNumThreads (juce::jmax (1, numberOfCPUsToUse) - 1);
}

void MixerAudioNode::getNodeProperties (NodeProperties& p)
{
    hasAudio = hasMidi = false;
    maxChannels = 0;

    for (int i = inputs.size(); --i >= 0;)
        mergeProperties (*inputs.getUnchecked (i));

    p.hasAudio = p.hasAudio || hasAudio;
    p.hasMidi = p.hasMidi || hasMidi;
    p.numberOfChannels = juce::jmax (p.numberOfChannels, maxChannels);
}

void MixerAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    FERVALINE_CRASH_TRACER

    for (auto* i : inputs)
        i->prepareAudioNodeToPlay (info);

    if (useDoublePrecision)
        sumBuffer.setSize (juce::jmax (2, maxChannels), juce::jmax (1, info.blockSizeSamples));

    useMultipleCPUs = allowMultipleCPUs && inputs.size() > 1
                       && MultiCPU::MixerThreadPool::getInstance().getNumThreads() > 0;

    // Inputs that render adding through their own renderOver borrow scratch blocks, several at
    // once when the mixer threads help: size them now rather than on the audio thread.
    AudioScratchBuffer::reserve (AudioScratchBuffer::numBuffersForRendering, juce::jmax (2, maxChannels),
                                 info.blockSizeSamples);
}

bool MixerAudioNode::purgeSubNodes (bool keepAudio, bool keepMidi)
{
    for (int i = inputs.size(); --i >= 0;)
        if (! inputs.getUnchecked (i)->purgeSubNodes (keepAudio, keepMidi))
            inputs.remove (i);

    inputs.minimiseStorageOverheads();
    return ! inputs.isEmpty();
}

void MixerAudioNode::releaseResources()
{
    for (auto* i : inputs)
        i->releaseResources();
}

void MixerAudioNode::visitNodes (Visitor& v)
{
    v.visit (this);

    for (auto* i : inputs)
        i->visitNodes (v);
}

void MixerAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    for (auto* i : inputs)
        i->prepareForNextBlock (rc);
}

bool MixerAudioNode::isReadyToRender()
{
    for (auto* i : inputs)
        if (! i->isReadyToRender())
            return false;

    return true;
}

void MixerAudioNode::renderOver (const NodeRenderContext& rc)
{
    if (inputs.size() == 1)
        inputs.getUnchecked (0)->renderOver (rc);
    else
        renderOverUsingRenderAdding (rc);
}

void MixerAudioNode::renderAdding (const NodeRenderContext& rc)
{
    if (inputs.size() == 1)
    {
        inputs.getUnchecked (0)->renderAdding (rc);
        return;
    }

    if (inputs.isEmpty() || ! (hasAudio || hasMidi))
        return;

    if (! useMultipleCPUs)
    {
        renderAddingOnThisThread (rc);
        return;
    }

    if (handOffDecision.shouldHandOff (MultiCPU::MixerThreadPool::getInstance().getNumThreads()))
    {
        renderAddingOnMultipleCPUs (rc);
        return;
    }

    auto start = juce::Time::getHighResolutionTicks();
    renderAddingOnThisThread (rc);
    handOffDecision.renderedAlone (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
}

void MixerAudioNode::renderAddingOnThisThread (const NodeRenderContext& rc)
{
    if (! useDoublePrecision || rc.destBuffer == nullptr)
        for (auto* i : inputs)
            i->renderAdding (rc);
    else
        renderAddingInDoublePrecision (rc);
}

//==============================================================================
void MixerAudioNode::prepareSumBuffer (const NodeRenderContext& rc)
{
    auto& dest = *rc.destBuffer;
    const int numSamples = juce::jmax (0, rc.bufferNumSamples);
    const int numChannels = juce::jmax (2, dest.getNumChannels());

    // Grows only when a block is larger than the one prepared for.
    if (sumBuffer.getNumChannels() < numChannels || sumBuffer.getNumSamples() < numSamples)
        sumBuffer.setSize (juce::jmax (numChannels, sumBuffer.getNumChannels()),
                           juce::jmax (numSamples, sumBuffer.getNumSamples()), false, false, true);

    for (int c = 0; c < sumBuffer.getNumChannels(); ++c)
    {
        auto* sum = sumBuffer.getWritePointer (c);

        if (c < dest.getNumChannels())
        {
            auto* src = dest.getReadPointer (c, rc.bufferStartSample);

            for (int i = 0; i < numSamples; ++i)
                sum[i] = (double) src[i];
        }
        else
        {
            juce::FloatVectorOperations::clear (sum, numSamples);
        }
    }
}

void MixerAudioNode::writeSumBack (const NodeRenderContext& rc)
{
    auto& dest = *rc.destBuffer;
    const int numSamples = juce::jmax (0, rc.bufferNumSamples);

    for (int c = 0; c < dest.getNumChannels(); ++c)
    {
        auto* sum = sumBuffer.getReadPointer (c);
        auto* d = dest.getWritePointer (c, rc.bufferStartSample);   // marks it not clear

        for (int i = 0; i < numSamples; ++i)
            d[i] = (float) sum[i];
    }
}

void MixerAudioNode::renderAddingInDoublePrecision (const NodeRenderContext& rc)
{
    prepareSumBuffer (rc);

    auto& dest = *rc.destBuffer;
    const int numSamples = juce::jmax (0, rc.bufferNumSamples);

    for (auto* input : inputs)
    {
        input->renderOverKeepingMidi (rc);

        if (dest.hasBeenCleared())
            continue;

        for (int c = 0; c < dest.getNumChannels(); ++c)
        {
            auto* src = dest.getReadPointer (c, rc.bufferStartSample);
            auto* sum = sumBuffer.getWritePointer (c);

            for (int i = 0; i < numSamples; ++i)
                sum[i] += (double) src[i];
        }
    }

    writeSumBack (rc);
}

void MixerAudioNode::renderAddingOnMultipleCPUs (const NodeRenderContext& rc)
{
    // The sum channel pointers live on the stack, as the job does: no allocation per block.
    constexpr int maxSumChannels = 64;
    double* sumChannels[maxSumChannels] = {};
    int numSumChannels = 0;

    const bool withSum = useDoublePrecision && rc.destBuffer != nullptr;

    if (withSum)
    {
        prepareSumBuffer (rc);
        numSumChannels = juce::jmin (maxSumChannels, sumBuffer.getNumChannels());

        for (int c = 0; c < numSumChannels; ++c)
            sumChannels[c] = sumBuffer.getWritePointer (c);
    }

    MultiCPU::MixerRenderJob job (inputs.data(), inputs.size(), rc,
                                  withSum ? sumChannels : nullptr, numSumChannels);

    auto& pool = MultiCPU::MixerThreadPool::getInstance();
    const auto start = juce::Time::getHighResolutionTicks();
    pool.addJob (job);

    {
        AudioScratchBuffer scratch (rc.destBuffer != nullptr ? rc.destBuffer->getNumChannels() : 256,
                                    rc.destBuffer != nullptr ? rc.destBuffer->getNumSamples() : 1);

        for (;;)
        {
            auto i = job.takeNextInput();

            if (i < 0)
                break;

            job.renderInput (i, scratch.buffer);
        }

        job.done.wait (-1);
        pool.removeJob (job);
    }

    handOffDecision.renderedWithHelpers (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));

    if (withSum)
        writeSumBack (rc);
}

} // namespace fervaline_engine
