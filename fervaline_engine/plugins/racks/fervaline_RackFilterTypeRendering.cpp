// The render side of RackFilterType: pin buffers, the node graph and process().

#include "fervaline_RackFilterType.h"
#include "fervaline_RackFilter.h"
#include "fervaline_RackFilterTypeLists.h"
#include "fervaline_RackRenderNode.h"
#include "../fervaline_AudioFilterCache.h"
#include "../../model/edit/fervaline_Edit.h"
#include "../../playback/audionodes/fervaline_NodeRenderContext.h"
#include "../../utilities/fervaline_WaitOrTryLock.h"

namespace fervaline_engine
{

namespace
{

    // Counts the names the filter lists for one side, so a filter with two named inputs gives 2
    // when inputs is true. buildRenderGraph() sizes its nodes from these counts.
    int countChannels (const AudioFilter& f, bool inputs)
    {
        juce::StringArray names;
        f.getChannelNames (inputs ? &names : nullptr, inputs ? nullptr : &names);
        return names.size();
    }

    // Both branches add to dest, so the caller must have cleared or filled it first. Unequal gains
    // glide over the block, so a level change makes no step: 0.5 to 1.0 over 100 samples is at
    // about 0.75 halfway.
    void addRamped (juce::AudioBuffer<float>& dest, int destChannel, int destStart,
                    const juce::AudioBuffer<float>& source, int sourceChannel, int sourceStart,
                    int numSamples, float startGain, float endGain)
    {
        if (startGain == endGain)
            dest.addFrom (destChannel, destStart, source, sourceChannel, sourceStart, numSamples, endGain);
        else
            dest.addFromWithRamp (destChannel, destStart, source.getReadPointer (sourceChannel, sourceStart),
                                  numSamples, startGain, endGain);
    }
}

//==============================================================================
RackFilterType::~RackFilterType()
{
    // The rack stops listening before its members go, so state changes can't reach it half torn
    // down. The graphs go before the lists because their nodes refer to the filters in filterList.
    state.removeListener (this);
    windowState.reset();
    renderGraphs.clear();
    connectionList.reset();
    filterList.reset();
}

// Both callers hold rackLock, since process() uses these buffers under it. One channel is kept
// even when a side has no pins, and both buffers are left silent.
void RackFilterType::sizePinBuffers (int numSamples)
{
    outputBuffer.setSize (juce::jmax (1, getNumPins (IDs::OUTPUT)), numSamples);
    outputBuffer.clear();
    inputBuffer.setSize (juce::jmax (1, getNumPins (IDs::INPUT)), numSamples);
    inputBuffer.clear();
}

void RackFilterType::registerInstance (RackFilter* r, const NodePrepareInfo& info)
{
    // graphBuildLock comes before rackLock, here and in deregisterInstance(); taking them in the
    // opposite order on another thread could deadlock.
    const juce::ScopedLock bl (graphBuildLock);

    {
        const juce::ScopedLock sl (rackLock);
        // Makes the next process() call render the graph rather than just mix in and out of the
        // buffers.
        renderPending = true;
        instances.addIfNotAlreadyThere (r);
        blockSize = info.blockSizeSamples;
        sampleRate = info.sampleRate;
        sizePinBuffers (blockSize);

        midiOut.clear();
        midiIn.clear();
        midiOut.ensureStorageAllocated (RackFilterType::RenderNode::initialMidiStorage);
        midiIn.ensureStorageAllocated (RackFilterType::RenderNode::initialMidiStorage);

        initialiseFilters (info);
    }

    countInstancesInEdit();
    // rackLock is free again by now, so blocks can go on while the graph is built. graphBuildLock
    // is still held, but a CriticalSection is re-entrant, so it can be taken again inside. The
    // instance must already be in the list, because buildRenderGraph() returns nothing for an
    // empty one.
    offerRenderGraph();
}

void RackFilterType::deregisterInstance (RackFilter* r)
{
    const juce::ScopedLock bl (graphBuildLock);
    const juce::ScopedLock sl (rackLock);
    instances.removeAllInstancesOf (r);

    if (instances.isEmpty())
    {
        // With no instance left process() returns early, so a token size is enough until
        // registerInstance() sizes the buffers again.
        sizePinBuffers (64);

        // process() reads the graph only under rackLock, so it can go at once.
        renderGraphs.clear();
    }

    midiOut.clear();
    midiIn.clear();

    if (instances.isEmpty())
        for (auto* f : getFilters())
            if (f->getNumActiveInitialisations() > 0)
                f->baseClassDeinitialise();

    countInstancesInEdit();
}

void RackFilterType::initialiseFilters (const NodePrepareInfo& info)
{
    // Filters that are already initialised are skipped, so three instances still give each filter
    // one initialisation. That matches deregisterInstance(), which deinitialises once, when the
    // last instance leaves.
    for (auto* f : getFilters())
        if (f->getNumActiveInitialisations() == 0)
            f->baseClassInitialise (info);
}

// Fits the channel counts to the pins and keeps the length: 2 outputs grown to 4 at 512 samples
// become 4 x 512, cleared. A buffer whose count already matches keeps its contents.
void RackFilterType::updateTempBuferSizes()
{
    const juce::ScopedLock sl (rackLock);

    for (auto* b : { &outputBuffer, &inputBuffer })
    {
        const int n = juce::jmax (1, getNumPins (b == &outputBuffer ? IDs::OUTPUT : IDs::INPUT));

        if (n != b->getNumChannels())
        {
            b->setSize (n, b->getNumSamples());
            b->clear();
        }
    }
}

void RackFilterType::offerRenderGraph()
{
    const juce::ScopedLock bl (graphBuildLock);

    if (auto graph = buildRenderGraph())
        renderGraphs.offer (std::move (graph));
}

std::unique_ptr<RackFilterType::RenderGraph> RackFilterType::buildRenderGraph()
{
    int numPassThroughChannels = 0, numSamples = 0;

    {
        // The sizes are copied out and the lock dropped, so process() isn't held up while the
        // nodes are allocated.
        const juce::ScopedLock sl (rackLock);

        if (instances.isEmpty())
            return {};

        // The larger side wins, so a pin number from either end fits: 2 inputs and 6 outputs give
        // 6 channels.
        numPassThroughChannels = juce::jmax (inputBuffer.getNumChannels(), outputBuffer.getNumChannels());
        numSamples = blockSize;
    }

    auto graph = std::make_unique<RenderGraph>();
    auto& nodes = graph->nodes;

    // Held until the function returns, because the connections array below borrows raw pointers
    // from connectionList. The links made by prepare() copy the pin numbers, so the finished graph
    // no longer needs the connection objects.
    const juce::ScopedLock filtersLock (filterList->arrayLock);
    const juce::ScopedLock connectionsLock (connectionList->arrayLock);

    for (auto* info : filterList->objects)
    {
        auto* n = nodes.add (new RenderNode());
        n->filter = info->filter;
        n->numInputChannels = countChannels (*info->filter, true);
        n->numOutputChannels = countChannels (*info->filter, false);
    }

    juce::Array<RackFilterConnection*> connections;
    connections.addArray (connectionList->objects);

    // A wire with no filter at either end runs straight from the rack's input to its output. One
    // node without a filter serves all of these wires, hence the break after the first match.
    for (auto* c : connections)
    {
        if (c->src.get().isInvalid() && c->dst.get().isInvalid())
        {
            auto* n = nodes.add (new RenderNode());
            n->numInputChannels = n->numOutputChannels = numPassThroughChannels;
            break;
        }
    }

    // This has to wait until every node exists, since prepare() turns wires into pointers to other
    // nodes.
    for (auto* n : nodes)
        n->prepare (nodes, connections, numSamples);

    return graph;
}

// Rendering is pulled from the output end: only nodes wired to the rack's output are started, and
// each renders its own sources first. A filter with no path to the output is therefore not run.
// The caller must have cleared outputBuffer and midiOut, as the results are added to them.
void RackFilterType::renderGraph (RenderGraph& graph, const NodeRenderContext& rc, juce::Range<double> editTime)
{
    const RenderNode::Inputs in { inputBuffer, midiIn, rc.playHead, editTime, rc.isRendering };
    auto& nodes = graph.nodes;

    for (int i = nodes.size(); --i >= 0;)
    {
        auto* n = nodes.getUnchecked (i);

        if (n->feedsRackOutput)
            for (int j = n->outputs.size(); --j >= 0;)
            {
                auto& link = n->outputs.getReference (j);
                n->renderInto (&outputBuffer, link.destPin, link.sourcePin, &midiOut, in);
            }
    }
}

// Pins count from 1, so leftTo = 1 means channel 0 of inputBuffer; a pin below 1 or beyond the
// last channel is ignored. The signal is added, which lets several instances sum into one buffer.
void RackFilterType::gatherInput (const NodeRenderContext& rc, bool monoFeedsBoth,
                                  int leftTo, float lastLeftIn, float leftIn,
                                  int rightTo, float lastRightIn, float rightIn)
{
    auto& source = *rc.destBuffer;
    const int num = juce::jmin (rc.bufferNumSamples, inputBuffer.getNumSamples());

    if (num <= 0 || source.getNumChannels() == 0)
        return;

    if (leftTo >= 1 && leftTo - 1 < inputBuffer.getNumChannels())
        addRamped (inputBuffer, leftTo - 1, 0, source, 0, rc.bufferStartSample, num, lastLeftIn, leftIn);

    // With monoFeedsBoth set, a one-channel source is sent to the right pin as well; otherwise the
    // right pin gets nothing from a mono source.
    if (monoFeedsBoth)
    {
        if (inputBuffer.getNumChannels() > 1 && rightTo >= 1 && rightTo - 1 < inputBuffer.getNumChannels())
            addRamped (inputBuffer, rightTo - 1, 0, source, source.getNumChannels() > 1 ? 1 : 0,
                       rc.bufferStartSample, num, lastRightIn, rightIn);
    }
    else if (source.getNumChannels() > 1 && rightTo >= 1 && rightTo - 1 < inputBuffer.getNumChannels())
    {
        addRamped (inputBuffer, rightTo - 1, 0, source, 1, rc.bufferStartSample, num, lastRightIn, rightIn);
    }
}

// Turns destBuffer from this instance's input into its output: the dry signal is delayed and
// scaled in place, then the wet signal is added. The input must have been gathered before this,
// because it is overwritten here.
void RackFilterType::writeOutput (const NodeRenderContext& rc, int leftFrom, float lastLeftOut, float leftOut,
                                  int rightFrom, float lastRightOut, float rightOut,
                                  float dryGain, juce::AudioBuffer<float>* delayLine, int* delayPosition)
{
    auto& dest = *rc.destBuffer;
    const int num = rc.bufferNumSamples;
    const int numChannels = dest.getNumChannels();

    if (delayLine != nullptr && delayPosition != nullptr && delayLine->getNumSamples() > 0)
    {
        const int length = delayLine->getNumSamples();
        const int delayChannels = juce::jmin (2, numChannels, delayLine->getNumChannels());
        int pos = *delayPosition;

        // Each swap stores the current dry sample and fetches the one stored a full line length
        // earlier. With length 4 and position 3, the next position is 0. Writing the position back
        // afterwards lets the next block carry on from there.
        for (int i = 0; i < num; ++i)
        {
            for (int c = 0; c < delayChannels; ++c)
                std::swap (*dest.getWritePointer (c, rc.bufferStartSample + i), *delayLine->getWritePointer (c, pos));

            if (++pos >= length)
                pos = 0;
        }

        *delayPosition = pos;
    }

    for (int c = 0; c < numChannels; ++c)
        dest.applyGain (c, rc.bufferStartSample, num, dryGain);

    // If the block is longer than outputBuffer, the samples beyond it carry only the dry signal.
    const int wetSamples = juce::jmin (num, outputBuffer.getNumSamples());

    if (numChannels > 0 && leftFrom >= 1 && leftFrom - 1 < outputBuffer.getNumChannels())
        addRamped (dest, 0, rc.bufferStartSample, outputBuffer, leftFrom - 1, 0, wetSamples, lastLeftOut, leftOut);

    if (numChannels > 1 && rightFrom >= 1 && rightFrom - 1 < outputBuffer.getNumChannels())
        addRamped (dest, 1, rc.bufferStartSample, outputBuffer, rightFrom - 1, 0, wetSamples, lastRightOut, rightOut);
}

void RackFilterType::process (const NodeRenderContext& rc,
                              int leftTo, float lastLeftIn, float leftIn,
                              int rightTo, float lastRightIn, float rightIn,
                              int leftFrom, float lastLeftOut, float leftOut,
                              int rightFrom, float lastRightOut, float rightOut,
                              float dryGain, juce::AudioBuffer<float>* delayLine, int* delayPosition)
{
    // A shared rack must wait for the lock, since another instance may be inside process() and
    // giving up would lose this instance's part of the mix. Offline rendering waits too; only a
    // lone live instance skips the block.
    const bool shared = instanceCount.load() > 1;

    if (shared || rc.isRendering)
        rackLock.enter();
    else if (! rackLock.tryEnter())
        return;     // the message thread is changing the rack: this block passes untouched

    // Leaves rackLock on each way out, including the early return below.
    struct Release  { const juce::CriticalSection& lock; ~Release() { lock.exit(); } } release { rackLock };

    auto* graph = renderGraphs.take();

    if (instances.isEmpty() || graph == nullptr)
        return;

    // Plug-ins inside see edit time.
    const auto editTime = rc.playHead != nullptr ? rc.getEditTime().first : rc.streamTime;
    const bool hasAudio = rc.destBuffer != nullptr && rc.bufferNumSamples > 0;

    auto writeOut = [&]
    {
        writeOutput (rc, leftFrom, lastLeftOut, leftOut, rightFrom, lastRightOut, rightOut, dryGain, delayLine, delayPosition);
    };

    auto gather = [&] (bool monoFeedsBoth)
    {
        gatherInput (rc, monoFeedsBoth, leftTo, lastLeftIn, leftIn, rightTo, lastRightIn, rightIn);
    };

    // The first call after the flag is set renders the graph; calls after that only exchange
    // signals with the shared buffers, until it is set again. The exchange tests and clears the
    // flag in one step.
    if (renderPending.exchange (false))
    {
        for (auto* n : graph->nodes)
            n->renderedThisBlock = false;

        // A lone instance gathers, renders and writes within one call, so the rack adds no block
        // of delay.
        if (! shared)
        {
            midiOut.clearQuick();
            midiIn.clearQuick();

            if (hasAudio)
            {
                inputBuffer.clear();
                outputBuffer.clear();
                gather (true);
            }

            if (rc.midiBuffer != nullptr)
                midiIn.addArray (*rc.midiBuffer);

            renderGraph (*graph, rc, editTime);

            if (hasAudio)
                writeOut();

            if (rc.midiBuffer != nullptr)
            {
                rc.midiBuffer->clearQuick();
                rc.midiBuffer->addArray (midiOut);
            }
        }
        else
        {
            // A shared rack renders what the instances gathered since the last render, before this
            // instance adds anything new. That makes the output one block late, which
            // getLatencySeconds (numSamples, rate) reports.
            outputBuffer.clear();
            midiOut.clearQuick();
            renderGraph (*graph, rc, editTime);

            if (hasAudio)
            {
                // The old input has been rendered, so it can be cleared for the next round.
                // Gathering precedes writeOut() because destBuffer still holds this instance's
                // input.
                inputBuffer.clear();
                gather (false);
                writeOut();
            }

            if (rc.midiBuffer != nullptr)
            {
                midiIn.clearQuick();
                midiIn.addArray (*rc.midiBuffer);
                rc.midiBuffer->clearQuick();
                rc.midiBuffer->addArray (midiOut);
            }
        }
    }
    else
    {
        if (hasAudio)
        {
            // Nothing is cleared here: the input joins what earlier instances gathered, and
            // outputBuffer still holds the render they all read.
            gather (! shared);
            writeOut();
        }

        if (rc.midiBuffer != nullptr)
        {
            // The incoming messages are saved first, as the same buffer is then reused for the
            // rack's output.
            midiIn.addArray (*rc.midiBuffer);
            rc.midiBuffer->clearQuick();
            rc.midiBuffer->addArray (midiOut);
        }
    }
}

//==============================================================================
double RackFilterType::getMaxUpstreamLatency (const AudioFilter* f, int depth) const
{
    // A null filter has an invalid ID, so the search starts from the wires into the rack's output.
    // Filters of 0.01 s and 0.02 s in series give 0.03 s; a parallel path of 0.025 s doesn't
    // change that. The depth limit ends the recursion when wires form a loop.
    const auto id = f != nullptr ? f->getID() : ProjectItemID();
    double upstream = 0.0;

    for (int i = connectionList->objects.size(); --i >= 0 && depth > 0;)
    {
        auto* c = connectionList->objects.getUnchecked (i);

        if (c->dst.get() == id && c->src.get().isValid())
            if (auto source = edit.getPluginCache().getFilterForID (c->src.get()))
                upstream = juce::jmax (upstream, getMaxUpstreamLatency (source.get(), depth - 1));
    }

    // Mended: the delays along a path add up, so the longest path is what the outputs lag by.
    return (f != nullptr ? f->getLatencySeconds() : 0.0) + upstream;
}

double RackFilterType::getLatencySeconds()
{
    const juce::ScopedLock sl (rackLock);
    return getMaxUpstreamLatency (nullptr, 50);
}

double RackFilterType::getLatencySeconds (int numSamples, double rate)
{
    // A shared rack adds one block: 480 samples at 48000 Hz are 0.01 s on top of the filters' own
    // latency. A rate of zero adds nothing, which avoids the division.
    return (instanceCount.load() > 1 && rate > 0.0 ? numSamples / rate : 0.0) + getLatencySeconds();
}

// buildRenderGraph() holds the same arrayLock for the whole of its node building, so a live call
// that meets a build on another thread updates no parameters.
void RackFilterType::updateFilterParametersAtTime (double editTime)
{
    // A list being changed on the message thread is skipped for this live block; an offline
    // block waits for it, as it does for the plug-ins' tables.
    const WaitOrTryLock<decltype (filterList->arrayLock)> listLock (filterList->arrayLock,
                                                                    AutomatableEditElement::OfflineBlockScope::isActive());

    if (! listLock.isLocked())
        return;

    for (auto* info : filterList->objects)
        info->filter->updateParametersAtTime (editTime);
}

} // namespace fervaline_engine
