#include "fervaline_MixerAudioNode.h"
#include "fervaline_MixerThreadPool.h"
#include <fervaline_engine/utilities/fervaline_AudioScratchBuffer.h>
#include <fervaline_engine/utilities/fervaline_CrashTracer.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_MidiScratchBuffer.h>

#include <immintrin.h>
#include <set>

namespace fervaline_engine
{

namespace
{
    // The 64-bit sum's loops, two lanes at a time: the same conversions and additions as one
    // sample at a time, so the sum is the same bit for bit.
    void addToSum (double* sum, const float* src, int n) noexcept
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const auto f = _mm_loadu_ps (src + i);
            _mm_storeu_pd (sum + i, _mm_add_pd (_mm_loadu_pd (sum + i), _mm_cvtps_pd (f)));
            _mm_storeu_pd (sum + i + 2, _mm_add_pd (_mm_loadu_pd (sum + i + 2), _mm_cvtps_pd (_mm_movehl_ps (f, f))));
        }

        for (; i < n; ++i)
            sum[i] += (double) src[i];
    }

    void copyToSum (double* sum, const float* src, int n) noexcept
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const auto f = _mm_loadu_ps (src + i);
            _mm_storeu_pd (sum + i, _mm_cvtps_pd (f));
            _mm_storeu_pd (sum + i + 2, _mm_cvtps_pd (_mm_movehl_ps (f, f)));
        }

        for (; i < n; ++i)
            sum[i] = (double) src[i];
    }

    void copyFromSum (float* dest, const double* sum, int n) noexcept
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
            _mm_storeu_ps (dest + i, _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (sum + i)),
                                                    _mm_cvtpd_ps (_mm_loadu_pd (sum + i + 2))));

        for (; i < n; ++i)
            dest[i] = (float) sum[i];
    }
}

MixerAudioNode::MixerAudioNode (bool doublePrecision, bool multipleCPUs)
    : useDoublePrecision (doublePrecision), allowMultipleCPUs (multipleCPUs)
{
    job.setResultAdder (this);
}

MixerAudioNode::~MixerAudioNode()
{
    // The job points into the inputs' array: it goes first.
    job.release();
    inputs.clear();
}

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

    // The threads' job points into the list: it waits for the next prepare.
    job.release();
    useMultipleCPUs = false;
    wayChosen = preparePending = false;
    inputs.add (node);
}

void MixerAudioNode::setObserver (MultiCPU::MixObserver* o) noexcept
{
    observer = o;
    job.setObserver (o);
}

void MixerAudioNode::updateNumCPUs (int numberOfCPUsToUse)
{
    // A count beyond the machine's processors (a hand-edited setting) only adds threads that
    // take turns on the same cores.
    const int cpus = juce::jlimit (1, juce::jmax (1, juce::SystemStats::getNumCpus()), numberOfCPUsToUse);
    MultiCPU::MixerThreadPool::getInstance().setNumThreads (cpus - 1);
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

MixerAudioNode::TreeCheck MixerAudioNode::checkInputs()
{
    struct Visitor  : public AudioNode::Visitor
    {
        void visit (AudioNode* n) override
        {
            check.reachesANodeTwice = check.reachesANodeTwice || ! seen.insert (n).second;
            check.preparesSharedState = check.preparesSharedState || n->preparesSharedState();
        }

        std::set<AudioNode*> seen;
        TreeCheck check;
    };

    Visitor v;

    for (auto* i : inputs)
        i->visitNodes (v);

    return v.check;
}

void MixerAudioNode::prepareAudioNodeToPlay (const NodePrepareInfo& info)
{
    FERVALINE_CRASH_TRACER

    for (auto* i : inputs)
        i->prepareAudioNodeToPlay (info);

    const int numChannels = juce::jmax (2, maxChannels), numSamples = juce::jmax (1, info.blockSizeSamples);

    if (useDoublePrecision)
        sumBuffer.setSize (numChannels, numSamples);

    useMultipleCPUs = allowMultipleCPUs && inputs.size() > 1
                       && MultiCPU::MixerThreadPool::getInstance().getNumThreads() > 0;

    const auto check = useMultipleCPUs ? checkInputs() : TreeCheck();

    // Two threads must never render one node at once: a tree that reaches a node twice (which no
    // Edit builds; a routing loop is refused when it loads) is mixed on one thread.
    if (check.reachesANodeTwice)
    {
        logError ("a playback graph reaches one of its nodes twice: it is mixed on one thread");
        useMultipleCPUs = false;
    }

    // The inputs' prepares run at once on the threads only where none reaches beyond its own
    // chain (a side-chain's send renders its source then, a shared meter starts its block).
    preparesOnThreads = ! check.preparesSharedState;

    if (useMultipleCPUs)
        job.prepare (inputs.data(), inputs.size(), numChannels, numSamples);
    else
        job.release();

    // Each input renders into a scratch block when the block stays on this thread, and inputs
    // borrow their own, several at once when the mixer threads help: size them now rather than
    // on the audio thread.
    AudioScratchBuffer::reserve (AudioScratchBuffer::numBuffersForRendering, numChannels, info.blockSizeSamples);
}

bool MixerAudioNode::purgeSubNodes (bool keepAudio, bool keepMidi)
{
    for (int i = inputs.size(); --i >= 0;)
        if (! inputs.getUnchecked (i)->purgeSubNodes (keepAudio, keepMidi))
            inputs.remove (i);

    inputs.minimiseStorageOverheads();
    job.release();
    useMultipleCPUs = false;
    wayChosen = preparePending = false;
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

bool MixerAudioNode::canHandOff (const NodeRenderContext& rc) const noexcept
{
    return useMultipleCPUs && inputs.size() > 1 && (hasAudio || hasMidi) && job.fits (rc);
}

void MixerAudioNode::prepareForNextBlock (const NodeRenderContext& rc)
{
    wayChosen = false;
    preparePending = false;

    if (! canHandOff (rc))
    {
        prepareInputsAlone (rc);
        return;
    }

    const auto start = juce::Time::getHighResolutionTicks();
    handOffChosen = handOffDecision.shouldHandOff (MultiCPU::MixerThreadPool::getInstance().getNumThreads(), rc.isRendering);
    wayChosen = true;

    // Each input is prepared by the thread that renders it, just before it renders (no input's
    // prepare reaches another's state): a pass of prepares of its own would end with its
    // slowest thread, and the render's threads would meet the prepared state in other cores.
    if (handOffChosen && preparesOnThreads)
    {
        pendingPrepare = rc;
        preparePending = true;
    }
    else
    {
        prepareInputsAlone (rc);
    }

    // Counted with the block's render: either way prepares the inputs.
    secondsPreparing = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
}

void MixerAudioNode::prepareInputsAlone (const NodeRenderContext& rc)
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

    const bool chosen = wayChosen, prepareFirst = preparePending;
    wayChosen = preparePending = false;

    if (inputs.isEmpty() || ! (hasAudio || hasMidi))
        return;

    if (! canHandOff (rc))
    {
        if (observer != nullptr)
            observer->mixStarted (false);

        if (prepareFirst)
            prepareInputsAlone (pendingPrepare);

        renderInputsAlone (rc);

        if (observer != nullptr)
            observer->mixEnded();

        return;
    }

    const auto start = juce::Time::getHighResolutionTicks();
    const auto preparing = chosen ? secondsPreparing : 0.0;
    auto elapsed = [start, preparing] { return preparing + juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start); };
    const bool handOff = chosen ? handOffChosen : handOffDecision.shouldHandOff (MultiCPU::MixerThreadPool::getInstance().getNumThreads(), rc.isRendering);

    if (observer != nullptr)
        observer->mixStarted (handOff);

    if (handOff && renderInputsOnThreads (rc, prepareFirst))
    {
        handOffDecision.renderedWithHelpers (elapsed());
    }
    else
    {
        if (prepareFirst)
            prepareInputsAlone (pendingPrepare);

        renderInputsAlone (rc);
        handOffDecision.renderedAlone (elapsed());
    }

    if (observer != nullptr)
        observer->mixEnded();
}

//==============================================================================
void MixerAudioNode::addInputResult (const NodeRenderContext& rc, bool intoSum, const juce::AudioBuffer<float>& audio,
                                     const juce::Array<juce::MidiMessage>& midi)
{
    const int numSamples = juce::jmax (0, rc.bufferNumSamples);

    if (rc.destBuffer != nullptr && numSamples > 0 && ! audio.hasBeenCleared())
    {
        if (intoSum)
        {
            for (int c = juce::jmin (sumBuffer.getNumChannels(), audio.getNumChannels()); --c >= 0;)
                addToSum (sumBuffer.getWritePointer (c), audio.getReadPointer (c), numSamples);
        }
        else
        {
            auto& dest = *rc.destBuffer;

            for (int c = juce::jmin (dest.getNumChannels(), audio.getNumChannels()); --c >= 0;)
                dest.addFrom (c, rc.bufferStartSample, audio, c, 0, numSamples);
        }
    }

    if (rc.midiBuffer != nullptr && ! midi.isEmpty())
        rc.midiBuffer->addArray (midi);
}

void MixerAudioNode::renderInputsAlone (const NodeRenderContext& rc)
{
    const bool intoSum = useDoublePrecision && rc.destBuffer != nullptr;

    if (intoSum)
        prepareSumBuffer (rc);

    const int numSamples = juce::jmax (0, rc.bufferNumSamples);
    AudioScratchBuffer scratch (rc.destBuffer != nullptr ? rc.destBuffer->getNumChannels() : 1, numSamples);
    MidiScratchBuffer midi;

    // As each input renders on a mixer thread: over, into a block of its own.
    auto inputContext = rc;
    inputContext.destBuffer = rc.destBuffer != nullptr ? &scratch.buffer : nullptr;
    inputContext.bufferStartSample = 0;
    inputContext.channelRoom = nullptr;
    inputContext.midiBuffer = &midi.messages;

    for (auto* input : inputs)
    {
        midi.messages.clearQuick();

        if (observer != nullptr)
            observer->inputStarting (false);

        const auto start = observer != nullptr ? juce::Time::getHighResolutionTicks() : 0;
        input->renderOver (inputContext);

        if (observer != nullptr)
            observer->inputRendered (false, start, juce::Time::getHighResolutionTicks());

        addInputResult (rc, intoSum, scratch.buffer, midi.messages);
    }

    if (intoSum)
        writeSumBack (rc);
}

bool MixerAudioNode::renderInputsOnThreads (const NodeRenderContext& rc, bool prepareFirst)
{
    job.setContext (rc, prepareFirst ? MultiCPU::MixerRenderJob::Pass::prepareAndRender : MultiCPU::MixerRenderJob::Pass::render);

    if (prepareFirst)
        job.setPrepareContext (pendingPrepare);

    if (! runJobOnThreads (MultiCPU::MixObserver::Job::render))
        return false;

    const int numSamples = juce::jmax (0, rc.bufferNumSamples);

    if (startAddingResults (rc))
    {
        // The results lie in the caches of the threads that rendered them: each thread adds all
        // of them over a run of the block, rather than this one reading every result alone.
        const bool share = inputs.size() * target.destChannels * numSamples >= minSamplesToShareTheSum;
        const int numShares = MultiCPU::MixerThreadPool::getInstance().getNumThreads() + 1;
        job.setContext (rc, MultiCPU::MixerRenderJob::Pass::sum, numShares);

        if (! (share && runJobOnThreads (MultiCPU::MixObserver::Job::sum)))
            addResults (0, numSamples);
    }

    if (rc.midiBuffer != nullptr)
        for (int i = 0; i < inputs.size(); ++i)
            if (job.getRendered (i).hasMidi)
                rc.midiBuffer->addArray (job.getMidi (i));

    return true;
}

bool MixerAudioNode::runJobOnThreads (MultiCPU::MixObserver::Job which)
{
    const auto open = observer != nullptr ? juce::Time::getHighResolutionTicks() : 0;

    if (! MultiCPU::MixerThreadPool::getInstance().renderJob (job))
        return false;

    if (observer != nullptr)
        observer->jobRan (which, open, juce::Time::getHighResolutionTicks());

    return true;
}

bool MixerAudioNode::startAddingResults (const NodeRenderContext& rc)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0)
        return false;

    auto& dest = *rc.destBuffer;
    target = {};
    target.destStart = rc.bufferStartSample;
    target.destChannels = dest.getNumChannels();

    if (useDoublePrecision)
    {
        growSumBuffer (target.destChannels, rc.bufferNumSamples);
        target.sum = sumBuffer.getArrayOfWritePointers();
        target.dest = dest.getArrayOfWritePointers();   // marked not clear, as writeSumBack does
        return true;
    }

    // As addFrom does it: the first channel added into a destination marked clear is copied,
    // and a destination that nothing is added to stays marked clear.
    for (int i = 0; i < inputs.size(); ++i)
    {
        const int channels = juce::jmin (target.destChannels, job.getRendered (i).numChannels);

        if (channels <= 0)
            continue;

        if (dest.hasBeenCleared())
        {
            target.copiedInput = i;
            target.copiedChannel = channels - 1;
        }

        target.dest = dest.getArrayOfWritePointers();
        return true;
    }

    return false;
}

void MixerAudioNode::addResults (int start, int numSamples) noexcept
{
    // Input by input in order for every sample, as addInputResult adds them: the same sum,
    // however the block's samples are shared out.
    const int numInputs = inputs.size();

    for (int c = 0; c < target.destChannels; ++c)
    {
        auto* dest = target.dest[c] + target.destStart + start;
        auto* sum = target.sum != nullptr ? target.sum[c] + start : nullptr;

        if (sum != nullptr)
            copyToSum (sum, dest, numSamples);

        // A run is a few lines of each result, too short for the core to stream them in on its
        // own, and most were written by other cores: asked for all at once first.
        for (int i = 0; i < numInputs; ++i)
            if (const auto& result = job.getRendered (i); c < result.numChannels)
                for (int s = 0; s < numSamples; s += 16)
                    __builtin_prefetch (result.channels[c] + start + s);

        for (int i = 0; i < numInputs; ++i)
        {
            const auto& result = job.getRendered (i);

            if (c >= result.numChannels)
                continue;

            const auto* src = result.channels[c] + start;

            if (sum != nullptr)
                addToSum (sum, src, numSamples);
            else if (i == target.copiedInput && c == target.copiedChannel)
                juce::FloatVectorOperations::copy (dest, src, numSamples);
            else
                juce::FloatVectorOperations::add (dest, src, numSamples);
        }

        if (sum != nullptr)
            copyFromSum (dest, sum, numSamples);
    }
}

//==============================================================================
void MixerAudioNode::prepareSumBuffer (const NodeRenderContext& rc)
{
    auto& dest = *rc.destBuffer;
    const int numSamples = juce::jmax (0, rc.bufferNumSamples);
    const int numChannels = juce::jmax (2, dest.getNumChannels());

    growSumBuffer (numChannels, numSamples);

    for (int c = 0; c < sumBuffer.getNumChannels(); ++c)
    {
        auto* sum = sumBuffer.getWritePointer (c);

        if (c < dest.getNumChannels())
            copyToSum (sum, dest.getReadPointer (c, rc.bufferStartSample), numSamples);
        else
            juce::FloatVectorOperations::clear (sum, numSamples);
    }
}

void MixerAudioNode::growSumBuffer (int numChannels, int numSamples)
{
    // Only when a block is larger than the one prepared for.
    if (sumBuffer.getNumChannels() < numChannels || sumBuffer.getNumSamples() < numSamples)
        sumBuffer.setSize (juce::jmax (numChannels, sumBuffer.getNumChannels()),
                           juce::jmax (numSamples, sumBuffer.getNumSamples()), false, false, true);
}

void MixerAudioNode::writeSumBack (const NodeRenderContext& rc)
{
    auto& dest = *rc.destBuffer;
    const int numSamples = juce::jmax (0, rc.bufferNumSamples);

    // getWritePointer marks the destination not clear.
    for (int c = 0; c < dest.getNumChannels(); ++c)
        copyFromSum (dest.getWritePointer (c, rc.bufferStartSample), sumBuffer.getReadPointer (c), numSamples);
}

} // namespace fervaline_engine
